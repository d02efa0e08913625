#pragma once

#include "model/layout_entry.h"

#include <QList>
#include <QObject>
#include <QString>

// What the launcher grid shows: the entries of the page (or of the search,
// or the whole scrolling list) in grid order, and the query that chose them.
// Parts read them; only the grid's rebuild and the search field write, and
// through these methods, so that a new set of entries is always announced.
class GridEntries : public QObject
{
    Q_OBJECT

public:
    explicit GridEntries(QObject *parent = nullptr);

    const QList<LayoutEntry> &entries() const { return m_entries; }
    const QString &query() const { return m_query; }
    bool searching() const { return !m_query.isEmpty(); }

    // The entries a rebuild chose; tells `entriesReset`, since every index
    // into the old ones is void now.
    void setEntries(const QList<LayoutEntry> &entries);
    // The search typed; the entries follow it at the next rebuild.
    void setQuery(const QString &query);

signals:
    void entriesReset();

private:
    QList<LayoutEntry> m_entries;
    QString m_query;
};
