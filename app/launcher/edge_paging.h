#pragma once

#include "policy/edge_auto_page_policy.h"

#include <QPointF>
#include <QString>
#include <QTimer>

#include <optional>

class LauncherGrid;

// Paging at the screen's edges while a tile is dragged: held at an edge, the
// drag turns the page; held at the trailing edge of the last page, it opens
// an empty page at the end (a transient page: the grid shows it until the
// drag ends, and keeps it only when the drop lands there).
class EdgePaging
{
public:
    // What edge paging asks of the view that shows the grid.
    class Host
    {
    public:
        virtual ~Host() = default;
        // Builds the grid again (its page count follows the transient pages).
        virtual void rebuildGrid() = 0;
        virtual void goToPage(int page) = 0;
        // Nothing else holds the pages still: no edit mode, folder, search or lock.
        virtual bool edgePagingAllowed() const = 0;
    };

    EdgePaging(LauncherGrid &grid, Host &host);

    EdgePaging(const EdgePaging &) = delete;
    EdgePaging &operator=(const EdgePaging &) = delete;

    EdgeAutoPagePolicy &policy() { return m_policy; }
    // Empty pages opened at the end by a drag waiting at the trailing edge.
    int transientPageCount() const { return m_transientPageCount; }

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
    void dropCommitted() { m_transientPageCount = 0; }

private:
    void scheduleTimer(double seconds);
    void cancelTimer();

    LauncherGrid &m_grid;
    Host &m_host;
    EdgeAutoPagePolicy m_policy;
    // Its own timer: it stops and goes with it.
    QTimer m_timer;
    double m_timerFireDate = 0;
    // Where the hover that armed the timer was, to go on from there.
    std::optional<QPointF> m_lastPoint;
    std::optional<QString> m_lastID;
    int m_transientPageCount = 0;
};
