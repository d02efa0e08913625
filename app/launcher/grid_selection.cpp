/*
 * Holds the selected entry ids, emitting changed only when the set really changes.
 */
#include "launcher/grid_selection.h"

GridSelection::GridSelection(QObject *parent) : QObject(parent) {}

void GridSelection::set(const QSet<QString> &ids)
{
    if (ids == m_ids)
        return;
    m_ids = ids;
    emit changed();
}

void GridSelection::toggle(const QString &id)
{
    // remove() is false when the id was absent, so it is inserted instead; either way the set
    // changes.
    if (!m_ids.remove(id))
        m_ids.insert(id);
    emit changed();
}

void GridSelection::clear()
{
    if (m_ids.isEmpty())
        return;
    m_ids.clear();
    emit changed();
}

void GridSelection::keepOnly(const QSet<QString> &present)
{
    const qsizetype before = m_ids.size();
    m_ids.intersect(present);
    if (m_ids.size() != before)
        emit changed();
}
