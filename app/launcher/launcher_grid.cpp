/*
 * Carries out the grid's changes of state: the canvas that hosts the tiles, handing the tiles away
 * to be deleted or to a page being left, choosing the entries shown from the session's layout or
 * search, and hit tests against both pages. selectShownEntries consumes the command line's opening
 * page once, so only the first selection opens on it.
 */
#include "launcher/launcher_grid.h"

#include "launcher/launcher_layout_plan.h"
#include "launcher/page_canvas.h"
#include "options/launch_options.h"
#include "session/launcher_session.h"
#include "tiles/app_tile.h"

#include <algorithm>
#include <utility>

// A negative page from the command line becomes page 0.
LauncherGrid::LauncherGrid(QWidget &view, const LauncherSession &session, const LaunchOptions &options)
    : options(options), m_view(view), m_session(session), m_openingPage(std::max(0, options.page))
{
}

void LauncherGrid::setTilesHost(PageCanvas *canvas)
{
    m_tilesHost = canvas;
    // The layouter gets the same canvas, so its hit tests measure where the shown tiles stand.
    m_layouter.setCanvas(canvas);
}

QList<AppTile *> LauncherGrid::takeTiles()
{
    // Leaves no tiles shown; deleting the ones returned is the caller's.
    return std::exchange(m_tiles, {});
}

void LauncherGrid::moveTilesOut(PageCanvas *canvas)
{
    m_outgoingTiles = std::exchange(m_tiles, {});
    m_outgoingHost = canvas;
}

PageCanvas *LauncherGrid::takeOutgoingHost()
{
    m_outgoingTiles.clear();
    return std::exchange(m_outgoingHost, nullptr);
}

LauncherGrid::Shown LauncherGrid::selectShownEntries()
{
    // The first call takes the opening page (say 2) and clears it; every later call keeps the
    // current page.
    const int wanted = std::exchange(m_openingPage, std::nullopt).value_or(currentPage());
    QList<QList<LayoutEntry>> pages;
    if (query().isEmpty()) {
        pages = m_session.displayPages();
    } else if (scrollMode()) {
        pages = {m_session.searchEntries(query())};
    } else {
        // Only the page shown is put in order and filled; each other page of
        // results is when it is turned to.
        const qsizetype pageSize = std::max(1, m_session.settings().pageSize());
        const qsizetype count = m_session.searchCount(query());
        // Rounded up, at least one page: 25 results at 12 a page give 3 pages, and 0 results give
        // 1 empty page.
        pages.resize(std::max<qsizetype>(1, (count + pageSize - 1) / pageSize));
        const qsizetype shownPage = std::clamp<qsizetype>(wanted, 0, pages.size() - 1);
        pages[shownPage] = m_session.searchEntries(query(), shownPage * pageSize, pageSize);
    }

    // An entry that left the layout (uninstalled, merged into a folder) leaves
    // the selection too: coming back later, it must not be selected again.
    if (!m_selection.isEmpty()) {
        QSet<QString> present;
        // While searching, presence is checked against the whole layout, so an entry that is only
        // filtered out stays selected.
        for (const QList<LayoutEntry> &page : query().isEmpty() ? pages : m_session.displayPages()) {
            for (const LayoutEntry &entry : page)
                present.insert(entry.id);
        }
        m_selection.keepOnly(present);
    }

    const LauncherLayoutPlan::Selection shown =
        LauncherLayoutPlan::select(pages, scrollMode(), m_page.transientPages(), wanted);
    // The entries first: whoever hears of the page reads the page's entries.
    m_entries.setEntries(shown.entries);
    m_page.setPages(shown.pageCount, shown.currentPage);
    return Shown{pages, shown.dotsHidden};
}

std::optional<LayoutEntry> LauncherGrid::entrySeenAt(const QPointF &point) const
{
    if (const std::optional<int> index = m_layouter.seenTileIndex(point); index && *index < entries().size())
        return entries().at(*index);
    if (!m_outgoingHost)
        return std::nullopt;
    const QPointF p = m_outgoingHost->mapFrom(&m_view, point);
    for (const AppTile *tile : m_outgoingTiles) {
        if (!tile || !tile->geometry().contains(p.toPoint()))
            continue;
        const QRectF hit =
            GridGeometry::iconHitRect(QRectF(tile->geometry()), m_layouter.geometry().iconSide(), showsLabels(), 0);
        // A hit inside a tile's frame but outside its icon area ends the search: the tiles do not
        // overlap.
        if (!hit.contains(p))
            return std::nullopt;
        return tile->entry();
    }
    return std::nullopt;
}

double LauncherGrid::now() const
{
    return timeSource ? timeSource() : FrameClock::systemMediaTime();
}
