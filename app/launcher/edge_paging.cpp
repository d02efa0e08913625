/*
 * Pages the grid while a tile is dragged against a screen edge. Each hover gives the policy the
 * edge under the pointer, the current page, the page count and whether a transient page exists.
 * The step it returns turns the page through the turner's engine, or adds a transient page and
 * turns to it. It also arms a one-shot timer whose firing replays the last hover, so a pointer
 * resting at the edge keeps paging. cancel clears the timer, the policy and the stored hover
 * together.
 */
#include "launcher/edge_paging.h"

#include "launcher/launcher_grid.h"
#include "launcher/precise_one_shot.h"
#include "options/launch_options.h"
#include "paging/page_turner.h"

#include "foundation/log.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>

EdgePaging::EdgePaging(const LauncherGrid &grid, GridPage &page, PageTurner &turner, Allowed allowed)
    : m_grid(grid), m_page(page), m_turner(turner), m_allowed(std::move(allowed))
{
    PreciseOneShot::prepare(m_timer, [this] { timerFired(); });
}

void EdgePaging::update(const QPointF &point, const std::optional<QString> &draggedID)
{
    // Without a dragged entry, or while paging is held still, the policy's progress is reset as
    // well as the timer, so a later hover starts its wait afresh.
    if (!draggedID || (m_allowed && !m_allowed())) {
        cancel();
        return;
    }
    // Stored before the step so that the timer's replay repeats this exact hover.
    m_lastPoint = point;
    m_lastID = draggedID;
    const EdgeAutoPagePolicy::Action action = apply(point, *draggedID, m_grid.now());
    switch (action.kind) {
    case EdgeAutoPagePolicy::Action::wait:
        scheduleTimer(action.seconds);
        break;
    case EdgeAutoPagePolicy::Action::turn:
    case EdgeAutoPagePolicy::Action::createPage:
        // After a turn or a new page, holding at the edge turns again once repeatDelay has passed.
        scheduleTimer(m_policy.configuration.repeatDelay);
        break;
    case EdgeAutoPagePolicy::Action::idle:
        cancelTimer();
        break;
    }
}

EdgeAutoPagePolicy::Action EdgePaging::apply(const QPointF &point, const std::optional<QString> &draggedID,
                                             double timestamp)
{
    const EdgeAutoPagePolicy::Edge edge = m_policy.edge(point.x(), m_grid.view().width());
    const EdgeAutoPagePolicy::Action action =
        m_policy.update(edge, m_grid.currentPage(), m_grid.pageCount(), m_page.transientPages() > 0, timestamp);
    switch (action.kind) {
    case EdgeAutoPagePolicy::Action::wait:
    case EdgeAutoPagePolicy::Action::idle:
        break;
    case EdgeAutoPagePolicy::Action::turn: {
        const int from = m_grid.currentPage();
        // The direction is added to the current page, so a direction of -1 from page 2 goes to
        // page 1.
        m_turner.engine().goToPage(m_grid.currentPage() + action.direction);
        if (m_grid.options.dumpWindows) {
            Log::write("[edge-page] turn direction=%d from=%d to=%d app=%@", action.direction, from,
                       m_grid.currentPage(), draggedID.value_or(QStringLiteral("-")));
            Log::write("[page] %d", m_grid.currentPage());
        }
        break;
    }
    case EdgeAutoPagePolicy::Action::createPage:
        createTransientPage();
        break;
    }
    return action;
}

void EdgePaging::scheduleTimer(double seconds)
{
    // Waits shorter than 0.02 s are stretched to it, so a wait of 0 is due at now + 0.02.
    const double due = m_grid.now() + std::max(0.02, seconds);
    // A running timer due within 0.04 s of the new date is kept: armed for 10.00 and asked for
    // 10.03, it is not restarted, so steady hovers do not keep pushing it back.
    if (m_timer.isActive() && std::abs(m_timerFireDate - due) < 0.04)
        return;
    m_timerFireDate = due;
    PreciseOneShot::start(m_timer, seconds);
}

void EdgePaging::cancelTimer()
{
    m_timer.stop();
    m_timerFireDate = 0;
}

void EdgePaging::timerFired()
{
    // Stopped first, so the replayed hover finds no active timer and arms it anew.
    cancelTimer();
    if (m_lastPoint && m_lastID)
        update(*m_lastPoint, m_lastID);
}

void EdgePaging::cancel()
{
    cancelTimer();
    m_policy.reset();
    m_lastPoint.reset();
    m_lastID.reset();
}

void EdgePaging::createTransientPage()
{
    // The page count before the increment is the index of the new last page: with 3 pages it turns
    // to page 3.
    const int page = m_grid.pageCount();
    // The grid is built again with one more page before the turn to it.
    m_page.setTransientPages(m_page.transientPages() + 1);
    m_turner.engine().goToPage(page);
    if (m_grid.options.dumpWindows) {
        Log::write("[edge-page] create page=%d transient=%d", page, m_page.transientPages());
        Log::write("[page] %d", m_grid.currentPage());
    }
}

void EdgePaging::discardTransientPages()
{
    m_page.setTransientPages(0);
}

void EdgePaging::dropCommitted()
{
    m_page.forgetTransientPages();
}
