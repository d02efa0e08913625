/*
 * Simulates one tile drop from a spec string, for automated runs. The spec is parsed, the grid is
 * turned forward to the spec's page, and the entries at `from` and `to` on that displayed page are
 * taken as the dragged and displaced tiles. With a pointer spec, the tile drag controller's own
 * hit test chooses the insertion index; the drop is then committed and the log records where both
 * tiles landed.
 */
#include "launcher/drop_automation.h"

#include "launcher/launcher_grid.h"
#include "launcher/tile_drag_controller.h"
#include "paging/page_turner.h"
#include "options/launch_options.h"
#include "session/launcher_session.h"

#include "foundation/log.h"

DropAutomation::DropAutomation(const LauncherGrid &grid, PageTurner &turner, TileDragController &tileDrag)
    : m_grid(grid), m_turner(turner), m_tileDrag(tileDrag)
{
}

void DropAutomation::run(const QString &spec)
{
    // Scroll and search modes have no paged slots to drop into.
    if (m_grid.scrollMode() || m_grid.searching()) {
        Log::write("[drop] sim skip spec=%@ (scroll/search)", spec);
        return;
    }
    const std::optional<LaunchOptions::DropSimulation> drop = LaunchOptions::parseDropSimulation(spec);
    if (!drop) {
        Log::write("[drop] sim bad spec=%@", spec);
        return;
    }
    const int page = drop->page;
    const int from = drop->from;
    const int to = drop->to;
    // Only lower bounds are checked here; the upper bounds of `from` and `to` need the page's
    // entries, read once it is shown.
    if (page < 0 || page >= m_grid.pageCount() || from < 0 || to < 0) {
        Log::write("[drop] sim out of range spec=%@ pages=%d", spec, m_grid.pageCount());
        return;
    }
    // Turns only forward, one page a step, at most pageCount steps: a grid already past `page`
    // stays there and is rejected below.
    for (int i = m_grid.pageCount(); i > 0; --i)
        if (m_grid.currentPage() < page)
            m_turner.engine().goToPage(m_grid.currentPage() + 1);
    const LauncherSession &session = m_grid.session();
    const QList<QList<LayoutEntry>> pages = session.displayPages();
    if (m_grid.currentPage() != page || page >= pages.size() || from >= pages.at(page).size() ||
        to >= pages.at(page).size()) {
        Log::write("[drop] sim unavailable spec=%@ current=%d", spec, m_grid.currentPage());
        return;
    }
    const QString dragged = pages.at(page).at(from).id;
    const QString displaced = pages.at(page).at(to).id;
    int expected = to;
    if (drop->pointer) {
        const QRectF f = m_grid.layouter().slotFrame(to);
        // The pointer sits at `ratio` of the slot's width, vertically centred: a slot with left
        // 100 and width 80 at ratio 0.25 gives x = 120.
        const QPointF p(f.left() + f.width() * drop->ratio, f.center().y());
        m_tileDrag.updateDropTarget(p, dragged, false);
        if (!m_tileDrag.insertionIndex()) {
            Log::write("[drop] sim pointer no insertion spec=%@", spec);
            m_tileDrag.clearDropIndicators();
            return;
        }
        expected = *m_tileDrag.insertionIndex();
        Log::write("[drop] sim pointer target=%d ratio=%.2f insertion=%d indicator=%d", to, drop->ratio, expected,
                   m_grid.layouter().shownSlot(expected));
    }
    const bool ok = m_tileDrag.commitPagedDrop(dragged, page, expected);
    QStringList after;
    // Read after the commit; indexOf gives -1 for a tile no longer on the page.
    if (const QList<QList<LayoutEntry>> now = session.displayPages(); page < now.size())
        for (const LayoutEntry &entry : now.at(page))
            after.append(entry.id);
    Log::write("[drop] sim spec=%@ id=%@ ok=%d expected=%d landed=%d displaced=%d (was %d)", spec, dragged, ok ? 1 : 0,
               expected, int(after.indexOf(dragged)), int(after.indexOf(displaced)), to);
    m_tileDrag.endHover();
}
