#pragma once

#include "launcher/grid_entries.h"
#include "launcher/grid_layouter.h"
#include "launcher/grid_page.h"
#include "launcher/grid_selection.h"
#include "paging/frame_clock.h"

#include "model/layout_entry.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <optional>

class AppTile;
class LauncherSession;
class PageCanvas;
class WallpaperBackdrop;
class PageTurner;
class QWidget;
struct LaunchOptions;

// The grid on screen as every part of the launcher view sees it: the entries
// shown with their query, the selection, the page, where the tiles stand, and
// the tiles. A part given the grid const reads all of it and writes none;
// what a part may change (the selection, the page, the model) it is given
// on its own.
class LauncherGrid
{
public:
    // The view, the session and the options outlive the grid.
    LauncherGrid(QWidget &view, const LauncherSession &session, const LaunchOptions &options);

    LauncherGrid(const LauncherGrid &) = delete;
    LauncherGrid &operator=(const LauncherGrid &) = delete;

    // --- What the grid lives in -------------------------------------------------------
    // The widget the grid is shown in; its children (the pages' canvases)
    // are made only by those that hold the grid itself.
    const QWidget &view() const { return m_view; }
    QWidget &view() { return m_view; }
    // The model the grid shows, read-only: a part that commits to it is
    // given the session on its own.
    const LauncherSession &session() const { return m_session; }
    const LaunchOptions &options;
    // The canvas of the page shown (set once the view has built its subviews).
    PageCanvas *tilesHost() const { return m_tilesHost; }
    void setTilesHost(PageCanvas *canvas);
    // The backdrop under the pages (set with the canvas).
    WallpaperBackdrop *backdrop = nullptr;
    // The turner whose slide offsets the canvas (none: never offset).
    void setTurner(const PageTurner *turner) { m_layouter.setTurner(turner); }
    // Replaces the media time (tests); the system's when empty.
    FrameClock::TimeSource timeSource;

    // --- What it shows ----------------------------------------------------------------
    // The tiles of the page shown, one per entry once built, in grid order.
    const QList<AppTile *> &tiles() const { return m_tiles; }
    // The page a turn is leaving: its canvas below the shown one, and its tiles.
    PageCanvas *outgoingHost() const { return m_outgoingHost; }
    const QList<AppTile *> &outgoingTiles() const { return m_outgoingTiles; }

    // Written by the tiles' maker (GridTiles) and the pages (LauncherPages) alone.
    void addTile(AppTile *tile) { m_tiles.append(tile); }
    // The tiles shown, taken away to be deleted.
    QList<AppTile *> takeTiles();
    // The tiles shown become the outgoing page's, on `canvas`.
    void moveTilesOut(PageCanvas *canvas);
    // The outgoing page is over: its tiles are forgotten, its canvas returned.
    PageCanvas *takeOutgoingHost();

    // What the grid chose its entries from.
    struct Shown
    {
        // The layout's pages, or the search results cut into pages (of
        // which only the page shown is filled, unless all are shown).
        QList<QList<LayoutEntry>> pages;
        bool dotsHidden = false;
    };
    // Takes what the grid shows from the session: the current page's entries
    // (the search results, or the whole list in scroll mode), with the
    // page's transient pages opened at the end; sets the pages (the
    // first time, on the page the command line asked for), and drops from
    // the selection what left the layout.
    Shown selectShownEntries();

    // The entries shown and the query that chose them, read-only; the
    // rebuild and the search write them through shownEntries().
    const QList<LayoutEntry> &entries() const { return m_entries.entries(); }
    const QString &query() const { return m_entries.query(); }
    GridEntries &shownEntries() { return m_entries; }
    const GridEntries &shownEntries() const { return m_entries; }

    // The entries picked; written only through its methods, shown by whoever
    // listens to its `changed`.
    GridSelection &selection() { return m_selection; }
    const GridSelection &selection() const { return m_selection; }

    // The page shown and the page count, read-only; turns write them
    // through page().
    int currentPage() const { return m_page.currentPage(); }
    int pageCount() const { return m_page.pageCount(); }
    GridPage &page() { return m_page; }
    const GridPage &page() const { return m_page; }

    // Where the tiles stand, and the hit tests on them, read-only; the
    // view's relayout gives it the geometry for its size.
    const GridLayouter &layouter() const { return m_layouter; }
    void setGeometry(const GridGeometry &geometry) { m_layouter.setGeometry(geometry); }

    // The entry of the tile seen under `point` (the view's coordinates): on
    // the page shown or, during a turn, on the page being left, each where
    // it stands at this moment of the slide. A point in a cell's margin hits
    // nothing.
    std::optional<LayoutEntry> entrySeenAt(const QPointF &point) const;

    // --- Derived ------------------------------------------------------------------------
    double now() const;
    bool scrollMode() const { return m_layouter.scrollMode(); }
    bool searching() const { return m_entries.searching(); }
    bool showsLabels() const { return m_layouter.showsLabels(); }
    // Scroll mode or a search: one flat list instead of pages.
    bool flat() const { return scrollMode() || searching(); }

private:
    QWidget &m_view;
    const LauncherSession &m_session;
    GridEntries m_entries;
    GridSelection m_selection;
    GridPage m_page;
    // The page the command line opens on, until the first selection knows
    // how many pages there are.
    std::optional<int> m_openingPage;
    PageCanvas *m_tilesHost = nullptr;
    // After the entries: it follows their resets.
    GridLayouter m_layouter{m_view, m_session, m_entries};
    QList<AppTile *> m_tiles;
    PageCanvas *m_outgoingHost = nullptr;
    QList<AppTile *> m_outgoingTiles;
};
