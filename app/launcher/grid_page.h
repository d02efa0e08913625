#pragma once

#include <QObject>

// The page of the launcher grid shown, and how many pages there are (the
// layout's, or the search's, and the empty ones a drag opened at the end).
// One owner for both: every write goes through these methods, which keep the
// page within the pages, and `pageChanged` tells whoever shows the page (the
// view builds its tiles, the dots light it) once per real change; a write
// that clamps to the page already shown tells nobody.
class GridPage : public QObject
{
    Q_OBJECT

public:
    explicit GridPage(QObject *parent = nullptr);

    int currentPage() const { return m_current; }
    int pageCount() const { return m_count; }

    // Shows `page`, clamped to the pages there are; true when the page
    // shown changed.
    bool setCurrentPage(int page);
    // A rebuild's pages: `count` of them (at least one), and `page` shown,
    // clamped to them.
    void setPages(int count, int page);

    // The empty pages a tile drag opened after the last one; the grid counts
    // them among its pages at every rebuild until they are discarded.
    int transientPages() const { return m_transient; }
    // Tells `transientPagesChanged` when the number changes: the grid is to
    // be built again with that many.
    void setTransientPages(int count);
    // A drop was committed: the rebuild that its commit brings already
    // leaves them out, so nobody is told (a rebuild now would clamp the page
    // shown to the pages before the commit).
    void forgetTransientPages() { m_transient = 0; }

signals:
    void pageChanged(int page);
    void pageCountChanged(int count);
    void transientPagesChanged(int count);

private:
    int m_count = 1;
    int m_current = 0;
    int m_transient = 0;
};
