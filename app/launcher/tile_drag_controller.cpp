/*
 * Runs a tile drag over the launcher grid, from the press through the hover to the drop. startDrag
 * records the dragged entry and puts a label carrying its image over the view. dragMoved feeds
 * each point to updateDropTarget, which drives edge paging, the merge hover, the merge-target tile
 * states, the insertion marker and the row reflow. When the pointer leaves the window, or passes
 * over another window, startSystemDrag hands the drag to the system. The event filter on the view
 * sends system drag events through the same hover and drop path. performDrop reads the committed
 * merge target or the insertion index and writes the change to the layout through session.commit.
 * dragSessionEnded then resets every piece of drag state and discards the transient pages.
 */
#include "launcher/tile_drag_controller.h"

#include "launcher/edge_paging.h"
#include "launcher/fill_view.h"
#include "launcher/launcher_grid.h"
#include "launcher/row_reflow.h"
#include "options/launch_options.h"
#include "session/launcher_session.h"
#include "tiles/app_tile.h"
#include "tiles/drag_image.h"
#include "tiles/folder_mosaic.h"
#include "tiles/icon_provider.h"
#include "tiles/tile_pasteboard.h"

#include "window_under_pointer.h"

#include "foundation/log.h"
#include "model/launcher_layout.h"
#include "model/settings.h"

#include <QDrag>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPixmap>
#include <QWidget>

#include <algorithm>

namespace {

QStringList idsOf(const QList<LayoutEntry> &entries)
{
    QStringList ids;
    for (const LayoutEntry &entry : entries)
        ids.append(entry.id);
    return ids;
}

QStringList idsOnPage(const QList<QList<LayoutEntry>> &pages, int page)
{
    // A page index out of range yields an empty list.
    return page >= 0 && page < pages.size() ? idsOf(pages.at(page)) : QStringList();
}

// Where the entry stands among the entries the grid shows, counted over all
// pages; none when it shows nowhere.
std::optional<qint64> shownIndex(const LauncherLayout &layout, const QString &entryID, bool showHidden)
{
    // Only entries the layout shows are counted, so the result is a position in the grid's flat
    // sequence across pages.
    qint64 index = 0;
    for (const LauncherLayout::Page &page : layout.pages()) {
        for (const LayoutEntry &entry : page) {
            if (!layout.isShown(entry, showHidden))
                continue;
            if (entry.id == entryID)
                return index;
            ++index;
        }
    }
    return std::nullopt;
}

} // namespace

TileDragController::TileDragController(const LauncherGrid &grid, LauncherSession &session, IconProvider &icons,
                                       QWidget &view, RowReflow &reflow, EdgePaging &edgePaging)
    : m_grid(grid), m_session(session), m_icons(icons), m_view(view), m_reflow(reflow), m_edgePaging(edgePaging)
{
    // Without this filter the view's drag and drop events would never reach eventFilter.
    m_view.installEventFilter(this);
}

TileDragController::~TileDragController() = default;

void TileDragController::setDropMarker(FillView *marker)
{
    m_dropMarker = marker;
}

void TileDragController::setWindowUnderPointer(std::shared_ptr<WindowUnderPointer> windowUnderPointer)
{
    m_windowUnderPointer = std::move(windowUnderPointer);
}

bool TileDragController::pointerOverOtherWindow() const
{
    // False when no WindowUnderPointer was set.
    return m_windowUnderPointer && m_windowUnderPointer->pointerOverOtherWindow(m_view.window());
}

// --- The drag ------------------------------------------------------------------------------

QImage TileDragController::dragImageFor(const LayoutEntry &entry, double side)
{
    const AppTile *tile = nullptr;
    for (const AppTile *candidate : m_grid.tiles())
        if (candidate && candidate->entry().id == entry.id)
            tile = candidate;
    // If no tile shows the entry, the last match being taken otherwise, the image is rendered at
    // scale 2.
    const double scale = tile ? tile->renderScale() : 2;
    DragImage::Content content;
    if (entry.isFolder()) {
        content.kind = DragImage::Kind::folder;
        const QStringList ids = entry.folder ? entry.folder->bundleIDs : QStringList();
        QList<std::optional<AppItem>> members;
        // Only the first FolderMosaic::shownMembers member IDs are looked up.
        for (const QString &id : ids.first(std::min<qsizetype>(FolderMosaic::shownMembers, ids.size())))
            members.append(m_session.app(id));
        const double previewSide = DragImage::Geometry::forIconSide(side).iconSide * 0.9;
        // A null mosaic leaves content.image empty.
        if (const QImage preview = FolderMosaic::draw(m_icons, members, previewSide, scale); !preview.isNull())
            content.image = preview;
        // The merge preview shows the folder as its tile does.
        m_dragIconImage = tile && tile->folderPreview() ? tile->folderPreview() : content.image;
    } else {
        if (tile && tile->icon() && !tile->icon()->isNull()) {
            content.image = tile->icon();
        } else if (const std::optional<AppItem> app = m_grid.session().appFor(entry)) {
            // Its icon is still on its way: the one picture of this drag
            // cannot wait for it.
            content.image = m_icons.iconNow(*app);
        }
        m_dragIconImage = content.image;
    }
    return DragImage::render(content, side, scale);
}

void TileDragController::startDrag(const QString &entryID, const QPointF &startPoint)
{
    const QList<LayoutEntry> &entries = m_grid.entries();
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const LayoutEntry &entry) { return entry.id == entryID; });
    // An ID the grid does not show starts no drag, and m_draggingEntryID stays as it was.
    if (found == entries.end())
        return;
    m_draggingEntryID = entryID;
    const QImage image = dragImageFor(*found, m_grid.layouter().geometry().iconSide());
    m_dragItemImage = image;
    // Only the first tile with this ID is marked as dragging.
    for (AppTile *tile : m_grid.tiles()) {
        if (tile && tile->entry().id == entryID) {
            TileState state = tile->state();
            state.dragging = true;
            tile->setState(state);
            break;
        }
    }
    auto *view = new QLabel(&m_view);
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    view->setPixmap(QPixmap::fromImage(image));
    // The label is sized in logical pixels: the image size is divided by its device pixel ratio.
    view->resize(image.size() / image.devicePixelRatio());
    view->show();
    view->raise();
    m_dragImageView = view;
    m_dragImageHidden = false;
    moveDragImage(startPoint);
}

void TileDragController::moveDragImage(const QPointF &point)
{
    if (QLabel *view = m_dragImageView.data())
        view->move((point - QPointF(view->width() / 2.0, view->height() / 2.0)).toPoint());
}

void TileDragController::dragMoved(const QPointF &point)
{
    // Ignored outside the grid's own drag, and while a system drag owns the pointer.
    if (!m_draggingEntryID || m_systemDragRunning)
        return;
    const QWidget *surface = &m_grid.view();
    if (!surface->rect().contains(point.toPoint()) || pointerOverOtherWindow()) {
        // Past the window's edge, or over a window stacked above the
        // launcher, only a system drag reaches the other application.
        endHover();
        startSystemDrag();
        return;
    }
    moveDragImage(point);
    updateDropTarget(point, m_draggingEntryID, true);
}

void TileDragController::dragReleased(const QPointF &point)
{
    if (!m_draggingEntryID || m_systemDragRunning)
        return;
    const QString id = *m_draggingEntryID;
    // A release outside the view drops nothing and only ends the session.
    if (m_grid.view().rect().contains(point.toPoint())) {
        updateDropTarget(point, id, true);
        performDrop(id);
    }
    dragSessionEnded();
}

void TileDragController::cancelDrag()
{
    if (!m_draggingEntryID)
        return;
    dragSessionEnded();
}

void TileDragController::startSystemDrag()
{
    // Precondition: a drag is running, as dragMoved checks before calling.
    const QString id = *m_draggingEntryID;
    LauncherSession &session = m_session;
    // When the session layout has no entry with this ID, the grid's shown entries are searched;
    // with no entry found at all, the session ends without a system drag.
    std::optional<LayoutEntry> entry = session.layout().entry(id);
    if (!entry) {
        for (const LayoutEntry &shown : m_grid.entries())
            if (shown.id == id)
                entry = shown;
    }
    if (!entry) {
        dragSessionEnded();
        return;
    }
    setDragImageHidden(true);
    auto *drag = new QDrag(&m_view);
    drag->setMimeData(TilePasteboard::makeMimeData(*entry, session.appFor(*entry)).release());
    if (m_dragItemImage) {
        DragImage::attach(*drag, *m_dragItemImage, &m_view);
        // The hot spot is the image centre in logical pixels, matching how moveDragImage centres
        // the label on the pointer.
        drag->setHotSpot(QPoint(int(m_dragItemImage->width() / m_dragItemImage->devicePixelRatio() / 2),
                                int(m_dragItemImage->height() / m_dragItemImage->devicePixelRatio() / 2)));
    }
    m_dragItem = drag;
    // The flag is set while the runner runs: the grid's own move and release handlers ignore
    // input, and setDragImageHidden keeps the label hidden. A drop back onto the view still
    // arrives through eventFilter.
    m_systemDragRunning = true;
    // Outside the launcher the bundle is only ever linked to, never copied or moved.
    if (m_dragRunner)
        m_dragRunner(*drag, TilePasteboard::offeredActions, TilePasteboard::proposedAction);
    m_systemDragRunning = false;
    // Once the runner returns, the session ends whatever the system drag did.
    dragSessionEnded();
}

void TileDragController::dragSessionEnded()
{
    m_dragItem.clear();
    m_dragItemImage.reset();
    m_dragImageHidden = false;
    // endHover runs before endDragVisual, so the hover state is cleared while the dragged ID is
    // still set.
    endHover();
    endDragVisual();
    // None left after a drop, whose commit built the grid without them.
    m_edgePaging.discardTransientPages();
}

void TileDragController::endDragVisual()
{
    if (m_draggingEntryID) {
        for (AppTile *tile : m_grid.tiles()) {
            if (tile && tile->entry().id == *m_draggingEntryID) {
                TileState state = tile->state();
                state.dragging = false;
                tile->setState(state);
                break;
            }
        }
    }
    if (QLabel *view = m_dragImageView.data())
        view->deleteLater();
    m_dragImageView.clear();
    m_lastDragPoint.reset();
    m_lastDragID.reset();
    m_draggingEntryID.reset();
    m_dragIconImage.reset();
    m_dragItem.clear();
    m_dragItemImage.reset();
    m_dragImageHidden = false;
}

void TileDragController::setDragImageHidden(bool hidden)
{
    // While the system drag runs it draws the picture under the pointer: the
    // grid's own would stand still where the pointer left the window.
    hidden = hidden || m_systemDragRunning;
    // No change when the state already matches or no label exists.
    if (hidden == m_dragImageHidden || !m_dragImageView)
        return;
    m_dragImageHidden = hidden;
    m_dragImageView->setVisible(!hidden);
}

// --- System drag destination ---------------------------------------------------------------

bool TileDragController::acceptsMimeData(const QMimeData *data) const
{
    // Only data carrying a tile entry ID is accepted.
    return TilePasteboard::entryID(data).has_value();
}

void TileDragController::systemDragMoved(const QMimeData *data, const QPointF &point)
{
    // System drags always allow merging.
    updateDropTarget(point, TilePasteboard::entryID(data), true);
}

void TileDragController::systemDragLeft()
{
    endHover();
}

bool TileDragController::systemDrop(const QMimeData *data)
{
    const std::optional<QString> id = TilePasteboard::entryID(data);
    if (!id)
        return false;
    return performDrop(*id);
}

// --- Hover -------------------------------------------------------------------------------------

void TileDragController::updateDropTarget(const QPointF &point, const std::optional<QString> &draggedID,
                                          bool allowMerge)
{
    // Kept so that mergeDwellEnded can replay this hover.
    m_lastDragPoint = point;
    m_lastDragID = draggedID;
    m_lastAllowMerge = allowMerge;
    m_edgePaging.update(point, draggedID);
    m_mergeHover.update(point, draggedID, allowMerge);

    // Only a committed merge target marks tiles and hides the drag image; a mere candidate only
    // hides the marker.
    const std::optional<QString> &target = m_mergeHover.gate().committed();
    for (AppTile *tile : m_grid.tiles()) {
        if (!tile)
            continue;
        TileState state = tile->state();
        state.mergeTarget = target && *target == tile->entry().id;
        state.mergePreviewIcon = state.mergeTarget ? m_dragIconImage : std::nullopt;
        tile->setState(state);
    }
    setDragImageHidden(target.has_value());

    // The slot the marker shows is the one the drop fills. A dragged entry
    // dropped among search results fills none (commitFlatDrop): none is shown.
    const bool fillsSlot = !(draggedID && m_grid.searching());
    const int index = m_grid.layouter().dropSlot(point);
    // No insertion index while a merge target is committed, so a drop then merges.
    m_insertionIndex = target ? std::nullopt : std::optional<int>(index);
    QWidget *marker = m_dropMarker.data();
    // The reflow is told of m_draggingEntryID, the grid's own dragged entry, not draggedID: a drag
    // without one shifts every tile from the slot on.
    if (fillsSlot && !m_mergeHover.gate().candidate() && !target) {
        showInsertionMarker(index);
        m_reflow.open(index, m_draggingEntryID);
    } else {
        if (marker)
            marker->hide();
        m_reflow.close();
    }
}

void TileDragController::showInsertionMarker(int index)
{
    FillView *marker = m_dropMarker.data();
    if (!marker)
        return;
    const GridLayouter &layout = m_grid.layouter();
    // The marker is a square of the icon side, centred horizontally in the slot, 2 below its top
    // and 2 taller than wide; a side of 64 gives a corner radius of 14.08.
    const QRectF f = layout.slotFrame(layout.shownSlot(index));
    const double s = layout.geometry().iconSide();
    marker->setGeometry(QRectF(f.left() + (f.width() - s) / 2, f.top() + 2, s, s + 2).toRect());
    marker->setCornerRadius(s * 0.22);
    marker->show();
    marker->raise();
    // Keeps the drag image above the freshly raised marker.
    if (m_dragImageView)
        m_dragImageView->raise();
}

void TileDragController::clearDropIndicators()
{
    if (QWidget *marker = m_dropMarker.data())
        marker->hide();
    m_insertionIndex.reset();
    m_mergeHover.reset();
    m_lastDragPoint.reset();
    m_lastDragID.reset();
    // Back to the default that allows merging.
    m_lastAllowMerge = true;
    for (AppTile *tile : m_grid.tiles()) {
        if (!tile)
            continue;
        TileState state = tile->state();
        state.mergeTarget = false;
        state.mergePreviewIcon.reset();
        tile->setState(state);
    }
    m_reflow.close();
    setDragImageHidden(false);
}

void TileDragController::endHover()
{
    m_edgePaging.cancel();
    clearDropIndicators();
}

void TileDragController::mergeDwellEnded()
{
    // Replays the last hover so a dwell that ended updates the marker and tiles without the
    // pointer moving.
    if (m_lastDragPoint)
        updateDropTarget(*m_lastDragPoint, m_lastDragID, m_lastAllowMerge);
}

// --- Drop ----------------------------------------------------------------------------------------

bool TileDragController::dropRefused()
{
    m_edgePaging.discardTransientPages();
    return false;
}

bool TileDragController::performDrop(const QString &draggedID)
{
    // Target, index and page are read before endHover, whose clearDropIndicators resets the
    // insertion index and the merge hover.
    const std::optional<QString> target = m_mergeHover.gate().committed();
    const std::optional<int> n = m_insertionIndex;
    const int page = m_grid.currentPage();
    endHover();

    if (target) {
        LauncherSession &session = m_session;
        const Settings settings = session.settings();
        const bool paged = !m_grid.flat();
        std::optional<QString> folderID;
        // Edge paging learns of the commit before the session commits.
        m_edgePaging.dropCommitted();
        session.commit([&](LauncherLayout &layout) {
            folderID = layout.merge(draggedID, *target);
            // The folder stays on the page shown, where it was made: a tile
            // from an earlier page leaves a gap there, which would pull a
            // folder first on this page back onto the page before.
            const std::optional<qint64> at =
                folderID && paged ? shownIndex(layout, *folderID, settings.showHidden) : std::nullopt;
            // With a page size of 20 and page 2 shown, a folder at shown index 35 lies before 40
            // and is moved to slot 0 of page 2. The std::max guards against a page size of 0.
            if (at && *at < qint64(page) * std::max(1, settings.pageSize()))
                layout.moveToSlot(*folderID, {page, 0, settings.pageSize(), settings.showHidden,
                                              LauncherLayout::SlotTarget::Paging::recut});
        });
        if (m_grid.options.dumpWindows)
            Log::write("[drop] merge id=%@ target=%@ folder=%@ ok=%d", draggedID, *target,
                       folderID.value_or(QStringLiteral("-")), folderID ? 1 : 0);
        if (!folderID)
            return false; // the layout refused: nothing was merged
        // The signal is emitted only when the committed layout holds the folder entry.
        if (const std::optional<LayoutEntry> folder = session.layout().entry(*folderID))
            emit mergedIntoFolder(*folder);
        return true;
    }
    // No insertion index, as when no hover was ever recorded, refuses the drop.
    if (!n)
        return dropRefused();
    if (m_grid.flat())
        return commitFlatDrop(draggedID, page, *n);
    return commitPagedDrop(draggedID, page, *n);
}

bool TileDragController::commitFlatDrop(const QString &draggedID, int dropPage, int slot)
{
    LauncherSession &session = m_session;
    if (m_grid.searching()) {
        // Result slots are positions among the results, not in the layout;
        // moving the layout by them would scatter the user's pages.
        if (m_grid.options.dumpWindows)
            Log::write("[drop] flat id=%@ skipped=search", draggedID);
        return dropRefused();
    }
    // The move runs on a copy and is committed only if it succeeds, so a refused move leaves the
    // session's layout untouched.
    LauncherLayout moved = session.layout();
    // Only what the layout stores moves here: a hidden application shown at
    // the end of a scrolled grid stays hidden where it is.
    const std::optional<LauncherLayout::SlotMove> move = moved.moveToSlot(
        draggedID, {m_grid.scrollMode() ? 0 : dropPage, slot, session.settings().pageSize(), false,
                    LauncherLayout::SlotTarget::Paging::recut});
    if (!move)
        return dropRefused();
    m_edgePaging.dropCommitted();
    session.commit([&](LauncherLayout &layout) { layout = std::move(moved); });
    if (m_grid.options.dumpWindows)
        Log::write("[drop] flat id=%@ from=%d slot=%d landed=%d", draggedID, move->from.value_or(-1), slot,
                   move->landed);
    return true;
}

bool TileDragController::commitPagedDrop(const QString &draggedID, int dropPage, int slot)
{
    LauncherSession &session = m_session;
    const Settings settings = session.settings();
    // The before list is built only when the log is being written.
    const QStringList before = m_grid.options.dumpWindows ? idsOnPage(session.displayPages(), dropPage) : QStringList();
    LauncherLayout moved = session.layout();
    if (!moved.moveToSlot(draggedID, {dropPage, slot, settings.pageSize(), settings.showHidden,
                                      LauncherLayout::SlotTarget::Paging::recut}))
        return dropRefused();
    m_edgePaging.dropCommitted();
    session.commit([&](LauncherLayout &layout) { layout = std::move(moved); });
    if (m_grid.options.dumpWindows) {
        const QStringList after = idsOnPage(session.displayPages(), dropPage);
        // Landed is -1 when the entry is not on the drop page afterwards.
        Log::write("[drop] page=%d slot=%d id=%@ landed=%d", dropPage, slot, draggedID, int(after.indexOf(draggedID)));
        Log::write("[drop] before=%@", before.join(QLatin1Char(',')));
        Log::write("[drop] after=%@", after.join(QLatin1Char(',')));
    }
    return true;
}

bool TileDragController::eventFilter(QObject *watched, QEvent *event)
{
    // Events of any other object pass through unfiltered.
    if (watched != &m_view)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    // Returning true consumes the event, so the view itself never handles drag events.
    case QEvent::DragMove: systemDragEvent(static_cast<QDragMoveEvent *>(event)); return true;
    case QEvent::DragLeave: systemDragLeft(); return true;
    case QEvent::Drop: systemDropEvent(static_cast<QDropEvent *>(event)); return true;
    default: return false;
    }
}

void TileDragController::systemDragEvent(QDragMoveEvent *event)
{
    if (!acceptsMimeData(event->mimeData())) {
        event->ignore();
        return;
    }
    // The proposed action is set before accepting, so the source sees the link action.
    event->setDropAction(TilePasteboard::proposedAction);
    event->accept();
    systemDragMoved(event->mimeData(), event->position());
}

void TileDragController::systemDropEvent(QDropEvent *event)
{
    if (!acceptsMimeData(event->mimeData())) {
        event->ignore();
        return;
    }
    // Hovers first at the drop point, so performDrop reads the target and insertion index for that
    // position.
    systemDragMoved(event->mimeData(), event->position());
    systemDrop(event->mimeData());
    event->setDropAction(TilePasteboard::proposedAction);
    event->accept();
}

FillView *TileDragController::makeDropMarker(QWidget *parent)
{
    auto *marker = new FillView(parent);
    marker->setFillColor(QColor(255, 255, 255, 23));
    marker->setBorder(QColor(255, 255, 255, 97), 1.5);
    marker->setCornerRadius(14);
    // The marker starts hidden until a hover shows it.
    marker->hide();
    return marker;
}
