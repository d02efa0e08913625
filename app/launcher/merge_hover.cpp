/*
 * Each pointer position of a tile drag becomes a candidate tile id, which goes to a MergeHoverGate
 * together with the clock and, once a merge is committed, that target's frame. The gate's outcome
 * either arms or cancels a one-shot dwell timer. When the timer runs out and a candidate is still
 * waiting uncommitted, the host is told, so that the drag asks for an update again. Calling update
 * without a dragged entry, or calling reset, clears both the gate and the timer.
 */
#include "launcher/merge_hover.h"

#include "launcher/launcher_grid.h"
#include "launcher/precise_one_shot.h"
#include "session/launcher_session.h"

#include "model/launcher_layout.h"
#include "policy/grid_geometry.h"

MergeHover::MergeHover(const LauncherGrid &grid, Host &host) : m_grid(grid), m_host(host)
{
    PreciseOneShot::prepare(m_dwellTimer, [this] { dwellFired(); });
}

std::optional<QString> MergeHover::candidateID(const QPointF &point, const std::optional<QString> &draggedID) const
{
    const GridLayouter &layout = m_grid.layouter();
    const QPointF g = layout.gridPoint(point);
    const QList<QRectF> &frames = layout.tileFrames();
    const QList<LayoutEntry> &entries = m_grid.entries();
    // Only the first frame that holds the point decides. Over the dragged tile itself there is no
    // candidate. Inside a frame but outside its icon's hit rect there is none either.
    for (int i = 0; i < frames.size() && i < entries.size(); ++i) {
        if (!frames.at(i).contains(g))
            continue;
        if (draggedID && entries.at(i).id == *draggedID)
            return std::nullopt;
        // A hidden application shown dimmed lies on no page: no folder is
        // made with it (LauncherLayout::merge), so none is offered.
        if (!m_grid.session().layout().location(entries.at(i).id))
            return std::nullopt;
        const QRectF hit =
            GridGeometry::iconHitRect(frames.at(i), layout.geometry().iconSide(), m_grid.showsLabels(), 0);
        return hit.contains(g) ? std::optional<QString>(entries.at(i).id) : std::nullopt;
    }
    return std::nullopt;
}

void MergeHover::update(const QPointF &point, const std::optional<QString> &draggedID, bool allowMerge)
{
    if (!allowMerge || !draggedID || !m_grid.session().layout().location(*draggedID)) {
        // Without a dragged entry there is nothing to merge, nor with one the
        // pages do not hold (a hidden application shown dimmed).
        cancelDwell();
        if (m_gate.candidate() || m_gate.committed())
            m_gate.reset();
        return;
    }
    // Stays empty when nothing is committed or the committed target has left the entries;
    // otherwise it is that target's frame.
    std::optional<QRectF> slack;
    if (const std::optional<QString> &target = m_gate.committed()) {
        const QList<LayoutEntry> &entries = m_grid.entries();
        const QList<QRectF> &frames = m_grid.layouter().tileFrames();
        for (int i = 0; i < entries.size() && i < frames.size(); ++i)
            if (entries.at(i).id == *target)
                slack = frames.at(i);
    }
    const MergeHoverGate::Outcome outcome =
        m_gate.update(m_grid.layouter().gridPoint(point), candidateID(point, draggedID), m_grid.now(), slack);
    if (outcome.needsDwellTimer)
        scheduleDwell(m_gate.candidateSince());
    else
        cancelDwell();
}

void MergeHover::reset()
{
    m_gate.reset();
    cancelDwell();
}

void MergeHover::scheduleDwell(double since)
{
    // A candidate that keeps the same start keeps its running timer, so moving the pointer over
    // one icon does not push the dwell back.
    if (m_dwellTimer.isActive() && m_dwellScheduledSince == since)
        return;
    cancelDwell();
    m_dwellScheduledSince = since;
    // With a candidate since 2.0 s, now at 2.3 s and a dwell of 0.5, the timer runs out in 0.2 s.
    PreciseOneShot::start(m_dwellTimer, since + tuning.dwell - m_grid.now());
}

void MergeHover::cancelDwell()
{
    m_dwellTimer.stop();
    m_dwellScheduledSince = 0;
}

void MergeHover::dwellFired()
{
    cancelDwell();
    // The gate may have dropped or committed the candidate since the timer was armed.
    if (m_gate.candidate() && !m_gate.committed())
        m_host.mergeDwellEnded();
}
