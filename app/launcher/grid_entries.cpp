/*
 * Holds the grid's entries and search query; only setEntries signals.
 */
#include "launcher/grid_entries.h"

GridEntries::GridEntries(QObject *parent) : QObject(parent) {}

void GridEntries::setEntries(const QList<LayoutEntry> &entries)
{
    m_entries = entries;
    emit entriesReset();
}

void GridEntries::setQuery(const QString &query)
{
    // Silent: the entries follow at the next rebuild.
    m_query = query;
}
