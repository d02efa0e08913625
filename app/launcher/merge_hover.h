#pragma once

#include "policy/merge_hover_gate.h"

#include <QPointF>
#include <QString>
#include <QTimer>

#include <optional>

class LauncherGrid;

// The hover that makes a folder: a dragged tile held over another tile's
// icon becomes the candidate, and once it has rested there for the dwell the
// merge is committed (a drop then merges the two).
class MergeHover
{
public:
    // What the hover asks of the drag it belongs to.
    class Host
    {
    public:
        virtual ~Host() = default;
        // A candidate rested for the dwell: the hover is to be looked at again.
        virtual void mergeDwellEnded() = 0;
    };

    // Hold-to-make-folder tuning.
    static inline const MergeHoverGate::Tuning tuning{0.5, 8, 12};

    MergeHover(const LauncherGrid &grid, Host &host);

    MergeHover(const MergeHover &) = delete;
    MergeHover &operator=(const MergeHover &) = delete;

    const MergeHoverGate &gate() const { return m_gate; }
    // Runs out when a candidate has rested for the dwell; active while one waits.
    const QTimer &dwellTimer() const { return m_dwellTimer; }

    // One hover at `point`; without a dragged entry, or where merging is
    // not allowed, nothing is a candidate.
    void update(const QPointF &point, const std::optional<QString> &draggedID, bool allowMerge);
    // No candidate, nothing committed, nothing waiting.
    void reset();
    void dwellFired();

private:
    std::optional<QString> candidateID(const QPointF &point, const std::optional<QString> &draggedID) const;
    void scheduleDwell(double since);
    void cancelDwell();

    const LauncherGrid &m_grid;
    Host &m_host;
    MergeHoverGate m_gate{tuning};
    // Its own timer: it stops and goes with it.
    QTimer m_dwellTimer;
    double m_dwellScheduledSince = 0;
};
