/*
 * Runs one named automation input against the grid's paging and logs what came of it; a grid of
 * fewer than two pages skips every input. "page:N" steps one page at a time toward the clamped
 * page. "side-next" and "side-back" press side buttons on the press controller. "drag-next"
 * replays a leftward pointer swipe through the paging router. "edge-page" holds a point at the
 * right edge through EdgePaging. Any other text is only logged as unknown.
 */
#include "launcher/page_input_automation.h"

#include "launcher/launcher_grid.h"
#include "launcher/pointer_press_controller.h"
#include "launcher/edge_paging.h"
#include "paging/page_turner.h"
#include "options/launch_options.h"

#include "foundation/log.h"

#include <QWidget>

#include <algorithm>

namespace {

QString actionName(const EdgeAutoPagePolicy::Action &action)
{
    switch (action.kind) {
    case EdgeAutoPagePolicy::Action::wait:
        return QStringLiteral("wait");
    case EdgeAutoPagePolicy::Action::turn:
        return QStringLiteral("turn");
    case EdgeAutoPagePolicy::Action::idle:
        return QStringLiteral("idle");
    case EdgeAutoPagePolicy::Action::createPage:
        return QStringLiteral("createPage");
    }
    // Reached only for a kind outside the listed cases.
    return QStringLiteral("idle");
}

} // namespace

PageInputAutomation::PageInputAutomation(const LauncherGrid &grid, PageTurner &turner, EdgePaging &edgePaging,
                                         PointerPressController &press)
    : m_grid(grid), m_turner(turner), m_edgePaging(edgePaging), m_press(press)
{
}

void PageInputAutomation::run(const QString &input)
{
    if (m_grid.pageCount() < 2) {
        Log::write("[page-input] skip spec=%@ pages=%d", input, m_grid.pageCount());
        return;
    }

    if (input.startsWith(QStringLiteral("page:"))) {
        // A number that does not parse counts as 0; with 3 pages, "page:9" aims at page 2 and
        // "page:-1" at page 0.
        const qint64 requested = LaunchOptions::parseInteger(input.mid(5)).value_or(0);
        const int target = int(std::clamp<qint64>(requested, 0, m_grid.pageCount() - 1));
        // One page per call; with animation the first call slides and the
        // following ones only queue a step.
        int calls = 0;
        // The cap of 64 calls ends both loops if the current page stops moving.
        while (m_grid.currentPage() < target && calls < 64) {
            m_turner.engine().goToPage(m_grid.currentPage() + 1);
            ++calls;
        }
        while (m_grid.currentPage() > target && calls < 64) {
            m_turner.engine().goToPage(m_grid.currentPage() - 1);
            ++calls;
        }
        Log::write("[page-input] goto=%d current=%d pages=%d", target, m_grid.currentPage(), m_grid.pageCount());
        return;
    }

    if (input == QStringLiteral("side-next")) {
        m_press.sideButton(4);
        return;
    }

    if (input == QStringLiteral("side-back")) {
        // Starts from page 1, whatever page the grid was on.
        m_turner.engine().goToPage(1);
        m_press.sideButton(3);
        return;
    }

    if (input == QStringLiteral("drag-next")) {
        const double w = m_grid.view().width();
        // With a width of 1000 the swipe starts 220 right of the centre and moves left 45 per
        // step. It ends 230 left of the centre after ten 16 ms steps and is released at 0.18 s.
        const double x0 = m_grid.view().rect().center().x() + w * 0.22;
        const double t0 = m_grid.now();
        PagingInputRouter &router = m_turner.router();
        router.armPointer(x0, t0);
        for (int i = 1; i <= 10; ++i)
            router.pointerMoved(x0 - (w * 0.45) * i / 10.0, t0 + i * 0.016, w);
        router.pointerReleased(t0 + 0.18);
        // The swipe went straight to the router, so the press controller drops any pointer drag it
        // still holds.
        m_press.forgetPointerDrag();
        return;
    }

    if (input == QStringLiteral("edge-page")) {
        // 8 px inside the right edge, halfway down.
        const QPointF point(m_grid.view().width() - 8, m_grid.view().height() / 2.0);
        const QString id = QStringLiteral("automation.edge");
        const double t = m_grid.now();
        const EdgeAutoPagePolicy::Action a1 = m_edgePaging.apply(point, id, t);
        // A second look 0.6 s after the first, at the same point and with the same id.
        const EdgeAutoPagePolicy::Action a2 = m_edgePaging.apply(point, id, t + 0.6);
        const int turns = m_grid.pageCount();
        // Up to one step per page, stopping at the last page.
        for (int i = 0; i < turns; ++i) {
            if (m_grid.currentPage() < m_grid.pageCount() - 1)
                m_turner.engine().goToPage(m_grid.currentPage() + 1);
        }
        const EdgeAutoPagePolicy::Action a3 = m_edgePaging.apply(point, id, t + 1.4);
        Log::write("[page-input] edge actions=%@/%@/%@ pages=%d transient=%d current=%d", actionName(a1),
                   actionName(a2), actionName(a3), m_grid.pageCount(), m_grid.page().transientPages(),
                   m_grid.currentPage());
        // Leaves no edge wait running and no transient pages behind.
        m_edgePaging.cancel();
        m_edgePaging.discardTransientPages();
        return;
    }

    Log::write("[page-input] unknown spec=%@", input);
}
