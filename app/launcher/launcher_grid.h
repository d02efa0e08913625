#pragma once

#include "launcher/grid_entries.h"
#include "launcher/grid_selection.h"
#include "paging/frame_clock.h"

#include "model/layout_entry.h"
#include "policy/grid_geometry.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

class AppTile;
class IconProvider;
class LauncherSession;
class PageCanvas;
class WallpaperBackdrop;
class PageTurner;
class QWidget;
struct LaunchOptions;

// The grid on screen as every part of the launcher view sees it: the entries
// shown with their tiles and frames, the page, the query, the selection and
// the geometry, and the questions each part asks of them (where a point falls
// on the grid, where a slot lies). The view builds it; paging, edit mode, the
// tile drag, folder hosting and the context menu read it and change only what
// their job is, then tell the view through their own small host. The
// entries shown with their query, and the selection, are objects of their
// own, read-only here and written through their methods; their signals tell
// whoever shows them, with no host call to forget.
//
// Points are in the launcher view's coordinates; tile frames are in the page
// canvas's, which a turn may have slid sideways.
class LauncherGrid
{
public:
    // The view, the session, the icons and the options outlive the grid.
    LauncherGrid(QWidget &view, LauncherSession &session, IconProvider &icons, const LaunchOptions &options);

    LauncherGrid(const LauncherGrid &) = delete;
    LauncherGrid &operator=(const LauncherGrid &) = delete;

    // --- What the grid lives in -------------------------------------------------------
    QWidget &view;
    LauncherSession &session;
    IconProvider &icons;
    const LaunchOptions &options;
    // The canvas of the page shown (set once the view has built its subviews).
    PageCanvas *tilesHost = nullptr;
    // The backdrop under the pages (set with tilesHost).
    WallpaperBackdrop *backdrop = nullptr;
    // The turner whose slide offsets the canvas (none: never offset).
    const PageTurner *turner = nullptr;
    // Replaces the media time (tests); the system's when empty.
    FrameClock::TimeSource timeSource;

    // --- What it shows ----------------------------------------------------------------
    GridGeometry geometry{7, 5, QRectF(0, 0, 1200, 700), 1};
    QList<AppTile *> tiles;
    QList<QRectF> tileFrames;
    int pageCount = 1;
    int currentPage = 0;
    // The page a turn is leaving: its canvas below the shown one, and its tiles.
    PageCanvas *outgoingHost = nullptr;
    QList<AppTile *> outgoingTiles;

    // What the grid chose its entries from.
    struct Shown
    {
        // The layout's pages, or the search results cut into pages.
        QList<QList<LayoutEntry>> pages;
        bool dotsHidden = false;
    };
    // Takes what the grid shows from the session: the current page's entries
    // (the search results, or the whole list in scroll mode), with
    // `transientPages` empty pages opened at the end; clamps the page, and
    // drops from the selection what left the layout.
    Shown selectShownEntries(int transientPages);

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

    // --- Derived ------------------------------------------------------------------------
    double now() const;
    bool scrollMode() const;
    // The settings' column count, never below 1 (nothing divides by it otherwise).
    int columns() const;
    int pageCapacity() const;
    bool searching() const { return m_entries.searching(); }
    bool showsLabels() const;
    // Scroll mode or a search: one flat list instead of pages.
    bool flat() const { return scrollMode() || searching(); }
    QRectF gridRect() const;
    // The window's device pixel ratio; 2 when the view is in no window.
    double backingScale() const;

    // --- Geometry and hit tests ---------------------------------------------------------
    // Where tile `index` of the shown entries stands, in the canvas's coordinates.
    QRectF tileFrame(int index) const;
    // A view point on the grid at rest: a sliding page is hit where its
    // tiles stand once the slide is over.
    QPointF gridPoint(const QPointF &point) const;
    std::optional<int> tileIndex(const QPointF &point) const;
    // As tileIndex, but a point in a cell's margin hits nothing.
    std::optional<int> hitTileIndex(const QPointF &point) const;
    // The slot a point inserts at (never none).
    int insertionIndex(const QPointF &point) const;
    // The frame of slot `index` of the shown page, in the view's coordinates.
    QRectF slotFrame(int index) const;
    // The slot where the drop marker and the opened row stand for insertion
    // index `index`.
    int shownSlot(int index) const;

private:
    GridEntries m_entries;
    GridSelection m_selection;
};
