#pragma once

#include "policy/edge_auto_page_policy.h"

#include <QPointF>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class GridPage;
class LauncherGrid;
class PageTurner;

// Paging at the screen's edges while a tile is dragged: held at an edge, the
// drag turns the page; held at the trailing edge of the last page, it opens
// an empty page at the end (a transient page: the grid shows it until the
// drag ends, and keeps it only when the drop lands there).
//
// It reads the grid, turns pages through the grid's turner and writes only
// the grid's transient pages, whose signal has the grid built again.
class EdgePaging
{
public:
    // Whether anything else holds the pages still (edit mode, a folder, a
    // search, the lock); asked at every hover.
    using Allowed = std::function<bool()>;

    EdgePaging(const LauncherGrid &grid, GridPage &page, PageTurner &turner, Allowed allowed);

    EdgePaging(const EdgePaging &) = delete;
    EdgePaging &operator=(const EdgePaging &) = delete;

    EdgeAutoPagePolicy &policy() { return m_policy; }

    // One hover of a drag at `point` (none without a dragged entry, which
    // pages nothing): a step now, and a wake-up while the pointer rests.
    void update(const QPointF &point, const std::optional<QString> &draggedID);
    // One step for a drag at `point` at `timestamp`: waits, turns the page or
    // opens an empty one at the end.
    EdgeAutoPagePolicy::Action apply(const QPointF &point, const std::optional<QString> &draggedID,
                                     double timestamp);
    // The pointer left the edge's reach: nothing waits any more.
    void cancel();
    void timerFired();

    void createTransientPage();
    // The grid is built again without the transient pages.
    void discardTransientPages();
    // A drop was committed: the rebuild that follows it already leaves the
    // transient pages out.
    void dropCommitted();

private:
    void scheduleTimer(double seconds);
    void cancelTimer();

    const LauncherGrid &m_grid;
    GridPage &m_page;
    PageTurner &m_turner;
    Allowed m_allowed;
    EdgeAutoPagePolicy m_policy;
    // Its own timer: it stops and goes with it.
    QTimer m_timer;
    double m_timerFireDate = 0;
    // Where the hover that armed the timer was, to go on from there.
    std::optional<QPointF> m_lastPoint;
    std::optional<QString> m_lastID;
};
