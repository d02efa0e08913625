#include "launcher/grid_tiles.h"

#include "launcher/edit_mode_controller.h"
#include "launcher/launcher_grid.h"
#include "launcher/launcher_layout_plan.h"
#include "launcher/page_canvas.h"
#include "launcher/tile_drag_controller.h"
#include "options/launch_options.h"
#include "session/launcher_session.h"
#include "tiles/app_tile.h"
#include "tiles/folder_mosaic.h"
#include "tiles/icon_provider.h"
#include "tiles/tile_rasters.h"

#include "foundation/log.h"
#include "policy/edit_mode_badge_placement.h"
#include "policy/jiggle_motion.h"
#include "policy/uninstall_eligibility.h"

#include <QHash>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// Pages on either side of the current one whose icons stay decoded: a turn
// to a neighbour shows icons at once; a jump further reads them back from
// the disk cache.
constexpr int nearPages = 1;

bool sameImage(const std::optional<QImage> &a, const std::optional<QImage> &b)
{
    const bool hasA = a && !a->isNull();
    const bool hasB = b && !b->isNull();
    return hasA == hasB && (!hasA || a->cacheKey() == b->cacheKey());
}

// Whether a tile that shows `shown` draws anything differently with `next`
// (a folder's preview is made anew each time).
bool drawsDifferently(const TileState &shown, const TileState &next)
{
    return shown.title != next.title || !sameImage(shown.icon, next.icon) || shown.folderPreview.has_value()
           || next.folderPreview.has_value() || shown.iconSide != next.iconSide || shown.showLabel != next.showLabel
           || shown.selected != next.selected || shown.mergeTarget != next.mergeTarget || shown.dimmed != next.dimmed
           || shown.dragging != next.dragging || !sameImage(shown.mergePreviewIcon, next.mergePreviewIcon)
           || shown.showsDeleteBadge != next.showsDeleteBadge || shown.deleteBadgePressed != next.deleteBadgePressed
           || shown.badgePlacement != next.badgePlacement;
}

} // namespace

GridTiles::GridTiles(LauncherGrid &grid, IconProvider &icons, EditModeController &editMode,
                     const TileDragController &tileDrag)
    : m_grid(grid), m_icons(icons), m_editMode(editMode), m_tileDrag(tileDrag)
{
    // Whoever changes the selection, the highlight follows it.
    m_selectionShown = QObject::connect(&grid.selection(), &GridSelection::changed, [this] { showSelection(); });
}

GridTiles::~GridTiles()
{
    QObject::disconnect(m_selectionShown);
}

bool GridTiles::build()
{
    m_pageDrawnLogged = false;
    bool changed = false;
    // A tile whose entry is shown again is kept: a keystroke that leaves an
    // application among the results, or a rescan that moved nothing, then
    // costs no new widget and no new label or icon raster. Not while a drag
    // is under way: the row making room knows the tiles it moves by their
    // widgets, and the grid's tiles start without a shift.
    const QList<AppTile *> old = m_grid.takeTiles();
    QHash<QString, AppTile *> reusable;
    if (!m_tileDrag.draggingEntryID()) {
        for (AppTile *tile : old) {
            if (tile->slide() == 0 && !reusable.contains(tile->entry().id))
                reusable.insert(tile->entry().id, tile);
        }
    }
    QSet<const AppTile *> kept;
    const bool showLabels = m_grid.showsLabels();
    const GridLayouter &layout = m_grid.layouter();
    for (int i = 0; i < m_grid.entries().size(); ++i) {
        const LayoutEntry &entry = m_grid.entries().at(i);
        const QRectF frame = layout.tileFrames().at(i);
        const QString title = m_grid.session().titleFor(entry);
        AppTile *tile = reusable.value(entry.id);
        // The same id may come back with other contents (a folder renamed
        // or refilled): that tile is made afresh.
        if (tile && tile->entry() == entry) {
            reusable.remove(entry.id);
            kept.insert(tile);
            if (tile->frame() != frame) {
                tile->setFrame(frame);
                changed = true;
            }
            if (!tile->layerTransform().isIdentity()) {
                tile->setLayerTransform(QTransform());
                changed = true;
            }
        } else {
            tile = new AppTile(frame, entry, title, m_grid.tilesHost());
            changed = true;
        }
        // Every field derived anew, as for a new tile.
        TileState state;
        state.title = title;
        state.iconSide = layout.geometry().iconSide();
        state.showLabel = showLabels;
        state.dimmed = m_grid.session().isHidden(entry);
        state.selected = m_grid.selection().contains(entry.id);
        state.dragging = m_tileDrag.draggingEntryID() && *m_tileDrag.draggingEntryID() == entry.id;
        const std::optional<AppItem> app = m_grid.session().appFor(entry);
        if (app)
            state.icon = m_icons.icon(*app);
        if (entry.isFolder())
            state.folderPreview = folderPreview(entry);
        state.badgePlacement = EditModeBadgePlacement::parse(m_grid.options.badgeSide);
        state.showsDeleteBadge = m_editMode.isEditing() && UninstallEligibility::canUninstall(entry.isFolder(), app);
        // A kept tile is painted again only when what it draws changed.
        if (kept.contains(tile) && drawsDifferently(tile->state(), state)) {
            // What setState() itself does not redraw.
            tile->update();
            changed = true;
        }
        tile->setState(state);
        // A page's canvas paints nothing, and lies over the backdrop with
        // nothing else under the grid; the scrolling list's does not.
        tile->setUnderlay(m_grid.scrollMode() ? nullptr : m_grid.backdrop);
        if (m_grid.options.dumpWindows)
            tile->onPainted = [this] { logWhenPageDrawn(); };
        if (!kept.contains(tile))
            tile->show();
        m_grid.addTile(tile);
    }
    for (AppTile *tile : old) {
        if (!kept.contains(tile)) {
            delete tile;
            changed = true;
        }
    }
    // A page of kept tiles that changed nothing paints nothing again: it is
    // drawn already when every tile is.
    if (m_grid.options.dumpWindows)
        logWhenPageDrawn();
    return changed;
}

void GridTiles::dressForEditMode(AppTile *tile) const
{
    if (!tile)
        return;
    TileState state = tile->state();
    state.badgePlacement = EditModeBadgePlacement::parse(m_grid.options.badgeSide);
    const LayoutEntry &entry = tile->entry();
    state.showsDeleteBadge =
        m_editMode.isEditing() && UninstallEligibility::canUninstall(entry.isFolder(), m_grid.session().appFor(entry));
    if (!state.showsDeleteBadge)
        state.deleteBadgePressed = false;
    tile->setState(state);
}

void GridTiles::dressAllForEditMode() const
{
    for (AppTile *tile : std::as_const(m_grid.tiles()))
        dressForEditMode(tile);
    for (AppTile *tile : std::as_const(m_grid.outgoingTiles()))
        dressForEditMode(tile);
}

void GridTiles::showSelection() const
{
    for (AppTile *tile : std::as_const(m_grid.tiles())) {
        TileState state = tile->state();
        state.selected = m_grid.selection().contains(tile->entry().id);
        tile->setState(state);
    }
}

void GridTiles::refreshIcons(const QString &appID) const
{
    const std::optional<AppItem> app = m_grid.session().app(appID);
    if (!app)
        return;
    const QList<AppTile *> all = m_grid.tiles() + m_grid.outgoingTiles();
    for (AppTile *tile : all) {
        if (tile->entry().appID == appID) {
            TileState state = tile->state();
            state.icon = m_icons.cachedIcon(*app);
            tile->setState(state);
            tile->update();
        }
    }
    // Folder previews draw from the icon cache, whichever member arrived.
    for (AppTile *tile : all) {
        if (tile->entry().isFolder()) {
            TileState state = tile->state();
            state.folderPreview = folderPreview(tile->entry());
            tile->setState(state);
            tile->update();
        }
    }
}

void GridTiles::applyJiggle(double time) const
{
    for (int i = 0; i < m_grid.tiles().size(); ++i) {
        const JiggleMotion motion(i, time);
        m_editMode.applyJiggle(m_grid.tiles().at(i), motion.rotationRadians, motion.translationX, motion.translationY);
    }
    // Outgoing tiles continue the numbering so no two share a phase.
    const int base = int(m_grid.tiles().size());
    for (int j = 0; j < m_grid.outgoingTiles().size(); ++j) {
        const JiggleMotion motion(base + j, time);
        m_editMode.applyJiggle(m_grid.outgoingTiles().at(j), motion.rotationRadians, motion.translationX,
                               motion.translationY);
    }
}

std::optional<QImage> GridTiles::folderPreview(const LayoutEntry &entry) const
{
    if (!entry.folder)
        return std::nullopt;
    const GridLayouter &layout = m_grid.layouter();
    QList<std::optional<AppItem>> members;
    for (const QString &id :
         entry.folder->bundleIDs.first(std::min<qsizetype>(FolderMosaic::shownMembers, entry.folder->bundleIDs.size())))
        members.append(m_grid.session().app(id));
    const QImage preview =
        FolderMosaic::draw(m_icons, members, layout.geometry().iconSide() * 0.86, layout.backingScale());
    if (preview.isNull())
        return std::nullopt;
    return preview;
}

bool GridTiles::waitsForImage(const AppTile &tile) const
{
    // One whose application is not known stays blank for good.
    return tile.entry().isFolder() || m_grid.session().appFor(tile.entry()).has_value();
}

bool GridTiles::holdsEveryImage() const
{
    const QList<AppTile *> &tiles = m_grid.tiles();
    return std::all_of(tiles.cbegin(), tiles.cend(), [this](const AppTile *tile) {
        const TileState &state = tile->state();
        return !waitsForImage(*tile) || state.icon.has_value() || state.folderPreview.has_value();
    });
}

void GridTiles::logWhenPageDrawn()
{
    if (m_pageDrawnLogged)
        return;
    for (const AppTile *tile : std::as_const(m_grid.tiles())) {
        if (!tile->painted() || (waitsForImage(*tile) && !tile->paintedImage()))
            return;
    }
    m_pageDrawnLogged = true;
    // Automation waits for this line before it reads the screen: on a busy
    // machine the icons of a page arrive long after the page is shown.
    Log::write("[icons] drawn page=%d tiles=%d", m_grid.currentPage(), int(m_grid.tiles().size()));
}

void GridTiles::prepareLabels()
{
    QList<TileRasters::LabelRequest> requests;
    for (const AppTile *tile : std::as_const(m_grid.tiles())) {
        if (std::optional<TileRasters::LabelRequest> request = tile->labelRequest())
            requests.append(std::move(*request));
    }
    // The last batch is closed (its worker stopped) before the next opens.
    m_labels.reset();
    if (!requests.isEmpty())
        m_labels = std::make_unique<TileRasters::LabelBatch>(requests);
}

void GridTiles::retainNearPageIcons(const QList<QList<LayoutEntry>> &pages) const
{
    // A scrolling grid shows every entry; its icons all stay. Results of a
    // search change with every key: what they showed stays until the grid
    // pages again.
    if (m_grid.scrollMode() || m_grid.searching())
        return;
    QSet<QString> keep;
    QList<AppItem> later;
    const auto keepApp = [&](const std::optional<AppItem> &app, bool load) {
        if (!app)
            return;
        keep.insert(app->path);
        if (load)
            later.append(*app);
    };
    // `load`: the entries' icons are asked for here (a neighbour's page);
    // `shown`: the page that shows, whose folders may open at the next click.
    const auto keepEntries = [&](const QList<LayoutEntry> &entries, bool load, bool shown) {
        for (const LayoutEntry &entry : entries) {
            keepApp(m_grid.session().appFor(entry), load);
            if (!entry.folder)
                continue;
            // The preview shows the first nine members (their icons are read
            // with it); an opening folder of the page shown all of them, in
            // its first frame.
            const QStringList &members = entry.folder->bundleIDs;
            const qsizetype kept = shown ? members.size() : std::min<qsizetype>(9, members.size());
            for (qsizetype i = 0; i < kept; ++i)
                keepApp(m_grid.session().app(members.at(i)), i >= 9);
        }
    };
    // What shows now, whatever page it came from (a page being left, a drag's
    // transient page).
    keepEntries(m_grid.entries(), false, true);
    for (const AppTile *tile : std::as_const(m_grid.outgoingTiles()))
        keepEntries({tile->entry()}, false, false);
    for (int page = m_grid.currentPage() - nearPages; page <= m_grid.currentPage() + nearPages; ++page) {
        if (page != m_grid.currentPage() && page >= 0 && page < pages.size())
            keepEntries(pages.at(page), true, false);
    }
    m_icons.retainOnly(keep);
    TileRasters::keepIconsOf(m_icons.cachedImageKeys());
    // The shown folders' further members and the neighbours' icons load
    // behind the page shown (it asked first), so that an opening folder and
    // a turn show them at once.
    for (const AppItem &app : std::as_const(later))
        m_icons.icon(app);
}

QScrollArea *GridTiles::makeScrollContainer(QWidget *parent)
{
    auto *container = new QScrollArea(parent);
    container->setFrameShape(QFrame::NoFrame);
    container->setWidgetResizable(false);
    container->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    container->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    container->setAutoFillBackground(false);
    container->viewport()->setAutoFillBackground(false);
    QPalette palette = container->palette();
    palette.setColor(QPalette::Window, Qt::transparent);
    palette.setColor(QPalette::Base, Qt::transparent);
    container->setPalette(palette);
    // The style's own bar is a light trough across the dark launcher.
    container->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: %1px; margin: 0; border: none; }"
                       "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 80); border-radius: 3px;"
                       " min-height: 40px; margin: 2px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
            .arg(scrollBarWidth));
    container->hide();
    return container;
}

void GridTiles::placeCanvas(QWidget &view, QScrollArea &scrollContainer, QWidget &searchPlate, bool turning) const
{
    QWidget *canvas = m_grid.tilesHost();
    if (!m_grid.scrollMode()) {
        if (scrollContainer.widget() == canvas) {
            scrollContainer.takeWidget();
            // What QScrollArea::setWidget did to the canvas, undone: it turned
            // the background fill on, and with the view's opaque palette
            // that makes Qt take the canvas (which draws nothing) for opaque
            // and stop repainting the view beneath it; and it watches the
            // canvas's events.
            canvas->setAutoFillBackground(false);
            canvas->removeEventFilter(&scrollContainer);
        }
        scrollContainer.hide();
        if (canvas->parentWidget() != &view)
            canvas->setParent(&view);
        // A turn in progress keeps the canvas where the slide has put it.
        QRect frame = view.rect();
        if (turning)
            frame.moveLeft(canvas->x());
        canvas->setGeometry(frame);
        // Under the search plate: the full-size canvas must not take the
        // presses meant for the search field.
        canvas->stackUnder(&searchPlate);
        canvas->show();
        return;
    }
    scrollContainer.show();
    const double visible = scrollContainer.viewport()->height();
    const GridLayouter &layout = m_grid.layouter();
    const double height = LauncherLayoutPlan::scrollDocumentHeight(int(m_grid.entries().size()), layout.columns(),
                                                                   layout.geometry(), visible);
    canvas->setGeometry(QRect(0, 0, int(std::lround(layout.gridRect().width())), int(std::ceil(height))));
    if (scrollContainer.widget() != canvas)
        scrollContainer.setWidget(canvas);
    canvas->show();
}
