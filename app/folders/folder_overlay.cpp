/*
 * Shows one open folder over the launcher as a single widget: a cached backdrop picture with its
 * glass panel, the members' tiles, the title field and the page dots. It also handles presses,
 * drags, menus, keys and the wheel. FolderPages decides the page and signals showPage(), which
 * recomputes the tile frames from FolderOverlayGeometry and gives them to the tiles view.
 * rebuildLayout() re-places every subview from the same geometry whenever the size or the members
 * change. A press on a member is tracked by m_press and either opens the member on release or
 * starts a drag run through m_dragOut. Results leave as signals to the owner.
 */
#include "folders/folder_overlay.h"

#include "folders/folder_backdrop_pictures.h"
#include "folders/folder_dots_view.h"
#include "folders/folder_member_drag.h"
#include "folders/folder_panel_view.h"
#include "folders/folder_tiles_view.h"
#include "folders/folder_title_field.h"
#include "tiles/tile_pasteboard.h"

#include "model/launcher_layout.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Rounds the edges rather than the origin and size, so adjoining frames keep sharing an edge. For
// example, x 10.4 and width 10.4 give left 10 and right lround(20.8) = 21, so the width is 11.
QRect roundedRect(const QRectF &rect)
{
    const int x = int(std::lround(rect.x()));
    const int y = int(std::lround(rect.y()));
    return QRect(x, y, int(std::lround(rect.right())) - x, int(std::lround(rect.bottom())) - y);
}

} // namespace

FolderOverlay::FolderOverlay(const QRect &frame, const LayoutFolder &folder, QList<FolderItem> items,
                             int initialPage, QWidget *parent)
    : QWidget(parent)
    , m_folder(folder)
    , m_items(std::move(items))
    , m_pages(FolderOverlayGeometry::pageCount(int(m_items.size())), initialPage)
{
    setGeometry(frame);
    connect(&m_pages, &FolderPages::pageShown, this, &FolderOverlay::showPage);
    connect(&m_dragOut, &FolderDragOut::draggingOutChanged, this, &FolderOverlay::showDraggingOut);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    setAttribute(Qt::WA_NoSystemBackground);
    // Every pixel is painted, opaque (see paintEvent): the launcher under it
    // is not painted with it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // These are the defaults used by beginDrag() and contextMenuEvent(): the system drag, and
    // QMenu::exec at the menu's global position.
    dragRunner = &TilePasteboard::runSystemDrag;
    menuRunner = [](QMenu &menu, const QPoint &globalPosition) { menu.exec(globalPosition); };
    // This is a private cache until setPictures() shares another one. paintEvent always
    // dereferences it, which is why setPictures() ignores null.
    m_pictures = std::make_shared<FolderBackdropPictures>();
    // The subviews must exist before rebuildLayout() places them and shows the current page
    // through setPage().
    buildSubviews();
    rebuildLayout();
}

FolderOverlay::~FolderOverlay() = default;

void FolderOverlay::setBackdropImage(const QImage &image)
{
    m_backdropImage = image;
    update();
}

void FolderOverlay::setPictures(std::shared_ptr<FolderBackdropPictures> pictures)
{
    if (!pictures)
        return;
    m_pictures = std::move(pictures);
    // The held picture came from the old cache. Dropping it makes the next paint look up its key
    // in the new one.
    m_picture.reset();
    update();
}

void FolderOverlay::setItems(QList<FolderItem> items)
{
    m_items = std::move(items);
    m_tilesCanvas->setItems(m_items);
    // There may be fewer pages now. rebuildLayout() below passes the current page through again,
    // and showPage() clamps it to the new count.
    m_pages.setPageCount(FolderOverlayGeometry::pageCount(int(m_items.size())));
    // The cell a press went down on may hold another member now: its release
    // opens none.
    m_press.forgetItem();
    rebuildLayout();
}

void FolderOverlay::setMemberIcon(const QString &id, const QImage &icon)
{
    // Every entry with this id is updated, and the tiles view is told as well, so the tile's next
    // paint shows the new icon.
    for (FolderItem &item : m_items) {
        if (item.id == id)
            item.icon = icon;
    }
    if (m_tilesCanvas)
        m_tilesCanvas->setIcon(id, icon);
}

void FolderOverlay::buildSubviews()
{
    m_panel = new FolderPanelView(this);
    // The tiles and dots are children of the panel, so hiding the panel during a drag out hides
    // them too. The title is the overlay's child and is hidden on its own.
    m_tilesCanvas = new FolderTilesView(m_items, FolderOverlayGeometry::columns, FolderOverlayGeometry::rowsPerPage,
                                        m_panel);
    m_dots = new FolderDotsView(m_panel);
    // The callback holds the overlay weakly, so a selection that arrives after the overlay is gone
    // does nothing.
    const QPointer<FolderOverlay> weak(this);
    m_dots->onSelect = [weak](int page) {
        if (weak)
            weak->setPage(page);
    };

    m_titleField = new FolderTitleField(this);
    m_titleField->setText(m_folder.name);
    connect(m_titleField, &QLineEdit::editingFinished, this, &FolderOverlay::titleEditingFinished);
}

FolderOverlayGeometry FolderOverlay::geometryModel() const
{
    // Without a host the defaults stand in, so the geometry can be computed before a host is set.
    const double ratio = m_host ? m_host->sideInsetRatio() : FolderOverlayGeometry::defaultSideInsetRatio;
    const double side = m_host ? m_host->gridIconSide() : gridIconSide;
    return FolderOverlayGeometry(QSizeF(size()), int(m_items.size()), ratio, side);
}

QRectF FolderOverlay::panelFrame() const
{
    return geometryModel().panelFrame();
}

void FolderOverlay::refreshGeometry()
{
    rebuildLayout();
}

void FolderOverlay::rebuildLayout()
{
    const FolderOverlayGeometry geometry = geometryModel();
    const QRectF panel = geometry.panelFrame();
    // The panel frame is in overlay coordinates, while the canvas fills the panel in the panel's
    // own coordinates. This is why hits subtract the panel's top left and iconRect() adds it.
    m_panel->setGeometry(roundedRect(panel));
    m_tilesCanvas->setGeometry(m_panel->rect());
    m_titleField->setGeometry(roundedRect(geometry.titleFrame()));
    m_dots->setGeometry(roundedRect(geometry.dotsFrame()));
    m_tileIconSide = geometry.tileIconSide();
    m_tilesCanvas->setIconSide(m_tileIconSide);
    // Passes the current page back through FolderPages, which is the only path to showPage() and
    // its recomputed tile frames.
    setPage(pageIndex());
    update();
}

void FolderOverlay::setPage(int page)
{
    m_pages.jumpToPage(page);
}

void FolderOverlay::showPage(int page)
{
    const FolderOverlayGeometry geometry = geometryModel();
    const int shown = geometry.clampPage(page);
    m_tileFrames = geometry.tileFrames(shown);
    m_tilesCanvas->setTileFrames(m_tileFrames);
    m_tilesCanvas->setPage(shown);
    m_tilesCanvas->update();
    m_dots->setPages(geometry.pageCount(), shown);
    // A folder with a single page shows no dots.
    m_dots->setVisible(geometry.pageCount() >= 2);
}

QRectF FolderOverlay::iconRect(int cell) const
{
    // Returns an empty rectangle for a cell that is not shown.
    if (cell < 0 || cell >= m_tileFrames.size())
        return QRectF();
    const QRectF panel = panelFrame();
    // Tile frames are relative to the panel. Translating by the panel's top left gives overlay
    // coordinates, the ones presses and drags use.
    return FolderOverlayGeometry::iconRect(m_tileFrames.at(cell), m_tileIconSide).translated(panel.topLeft());
}

std::optional<int> FolderOverlay::hitIndex(const QPointF &panelPoint) const
{
    return FolderOverlayGeometry::hitIndex(m_tileFrames, panelPoint, m_tileIconSide);
}

void FolderOverlay::dispose()
{
    hide();
    // A running drag spins its own event loop inside beginDrag(), so deleting now would destroy
    // this object under it. beginDrag() deletes the overlay once the run returns instead.
    if (m_dragOut.isRunning())
        m_disposeAfterDrag = true;
    else
        deleteLater();
}

// --- Drawing ----------------------------------------------------------------------------

void FolderOverlay::paintEvent(QPaintEvent *)
{
    // Dragged out: nothing at all, the launcher grid below shows through.
    if (m_dragOut.isDraggingOut())
        return;
    const FolderOverlayGeometry geometry = geometryModel();
    const FolderBackdropPictures::Key key =
        FolderBackdropPictures::keyFor(m_backdropImage, size(), devicePixelRatioF(), geometry);
    // The picture is looked up only when the key changes, that is, the backdrop, size, device
    // pixel ratio, panel or corner radius. On a miss it is drawn here on the main thread and kept
    // for the next paint with the same key.
    if (!m_picture || m_picture->first != key) {
        std::optional<QImage> picture = m_pictures->find(key);
        if (!picture) {
            picture = FolderBackdropPictures::render(m_backdropImage, key);
            // A null picture (failed allocation) is not kept, because keep() refuses null.
            m_pictures->keep(key, *picture);
        }
        m_picture = {key, *picture};
    }
    QPainter painter(this);
    if (m_picture->second.isNull()) {
        // No memory for the picture: drawn in place.
        FolderBackdropPictures::paint(painter, rect(), m_backdropImage, geometry.panelFrame(),
                                      geometry.cornerRadius());
        return;
    }
    // Opaque, and pixel for pixel what drawing it here would leave.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPointF(0, 0), m_picture->second);
}

void FolderOverlay::resizeEvent(QResizeEvent *event)
{
    // The base handler runs first, then the subviews follow the new size.
    QWidget::resizeEvent(event);
    rebuildLayout();
}

// --- Pointer ------------------------------------------------------------------------------

void FolderOverlay::endTitleEditingForPress()
{
    // Qt usually moved the focus before the press arrived; a press delivered
    // without that (or one on a part that takes no focus) ends editing here.
    setFocus(Qt::MouseFocusReason);
}

void FolderOverlay::mousePressEvent(QMouseEvent *event)
{
    // The event is accepted for every button, so no press reaches the launcher grid beneath.
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    // Taking the focus can end a rename, which emits renameRequested synchronously. The QPointer
    // tells whether the overlay still exists once that returns.
    const QPointer<FolderOverlay> self(this);
    endTitleEditingForPress();
    if (!self)
        return;
    const QPointF p = event->position();
    const QRectF panel = panelFrame();
    if (panel.contains(p)) {
        // Inside the panel a press is only recorded, with the member cell under it if any, in
        // panel coordinates. The release opens that member, or a move starts a drag.
        m_press.press(p, hitIndex(p - panel.topLeft()));
        return;
    }
    // A press outside the panel, on the dimmed backdrop, asks the owner to close the folder.
    emit closeRequested();
}

void FolderOverlay::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click counts as another press, so it closes on the backdrop and is recorded on a
    // member like any press.
    mousePressEvent(event);
}

void FolderOverlay::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // dragStartedBy() yields the pressed cell only when this move starts a drag. The whole drag
    // then runs inside beginDrag().
    if (const std::optional<int> cell = m_press.dragStartedBy(event->position()))
        beginDrag(*cell);
}

void FolderOverlay::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const std::optional<int> index = m_press.item();
    // Both values are read before release() ends the press.
    const bool dragged = m_press.hasDragged();
    m_press.release();
    // A press that dragged opens nothing. The cell is checked against the current frames, because
    // setItems() may have changed the page meanwhile.
    if (dragged || !index || *index >= m_tileFrames.size())
        return;
    const int member = FolderOverlayGeometry::globalIndex(pageIndex(), *index);
    // The last page can have fewer members than cells.
    if (member < m_items.size())
        emit openRequested(m_items.at(member).id);
}

// --- Dragging members out -------------------------------------------------------------------

void FolderOverlay::beginDrag(int cell)
{
    const int member = FolderOverlayGeometry::globalIndex(pageIndex(), cell);
    if (member < 0 || member >= m_items.size())
        return;
    const FolderItem item = m_items.at(member);
    // With no file URL from the host, the drag carries only the tile data.
    const std::optional<QUrl> url = m_host ? m_host->memberFileURL(item.id) : std::nullopt;
    FolderMemberDrag memberDrag =
        FolderMemberDrag::make(item, url, iconRect(cell), m_tileIconSide, devicePixelRatioF(), m_press.pressPoint());

    // The drag is parented here and deleted later, after the run, so it outlives the event loop
    // that carries it.
    auto *drag = new QDrag(this);
    memberDrag.attach(*drag, this);

    const QPointer<FolderOverlay> self(this);
    // This blocks in the drag's event loop until the drag ends. The overlay may be deleted
    // meanwhile, so nothing here is touched unless the QPointer survives.
    m_dragOut.run(*drag, dragRunner);
    if (!self)
        return;
    drag->deleteLater();
    // A dispose() call made during the drag deferred the deletion to this point.
    if (m_disposeAfterDrag)
        deleteLater();
}

void FolderOverlay::showDraggingOut(bool draggingOut)
{
    // Opaque while it paints the whole of itself: what lies under it is not
    // painted at all.
    setAttribute(Qt::WA_OpaquePaintEvent, !draggingOut);
    m_panel->setVisible(!draggingOut);
    m_titleField->setVisible(!draggingOut);
    update();
    // Only the end of a drag out is signalled here. While one lasts, its moves go out as
    // dragMovedOut.
    if (!draggingOut)
        emit dragOutEnded();
}

QPointF FolderOverlay::toParent(const QPointF &point) const
{
    // Without a parent, the overlay's own coordinates are passed on unchanged.
    return parentWidget() ? mapToParent(point) : point;
}

void FolderOverlay::updateDragOutState(const QPointF &point)
{
    // Being outside the panel only ever switches the drag out on. Coming back over the panel does
    // not end it.
    m_dragOut.moved(!panelFrame().contains(point));
    if (m_dragOut.isDraggingOut() && parentWidget())
        emit dragMovedOut(toParent(point));
}

void FolderOverlay::dragEnterEvent(QDragEnterEvent *event)
{
    // Entering is a first move: the same tile check, drag-out state and action.
    dragMoveEvent(event);
}

void FolderOverlay::dragMoveEvent(QDragMoveEvent *event)
{
    // Anything but tile data is refused and leaves the drag-out state untouched.
    if (!TilePasteboard::entryID(event->mimeData())) {
        event->ignore();
        return;
    }
    updateDragOutState(event->position());
    event->setDropAction(TilePasteboard::proposedAction);
    event->accept();
}

void FolderOverlay::dragLeaveEvent(QDragLeaveEvent *event)
{
    event->accept();
    // A drop that was handed off keeps the panel hidden. Otherwise leaving shows the panel again.
    m_dragOut.left();
}

void FolderOverlay::dropEvent(QDropEvent *event)
{
    const std::optional<QString> dragged = TilePasteboard::entryID(event->mimeData());
    // A drag that never left the panel cannot drop here, so there is no reordering inside the
    // folder.
    if (!dragged || !m_dragOut.isDraggingOut()) {
        event->ignore();
        return;
    }
    // The dragged entry's id is brought to the form that the members' ids are compared in.
    const QString id = LauncherLayout::rawAppID(*dragged);
    const bool member = std::any_of(m_items.cbegin(), m_items.cend(), [&](const FolderItem &i) { return i.id == id; });
    // Only the folder's own members drop out of it.
    if (!member || !m_dragOut.takeDrop()) {
        event->ignore();
        return;
    }
    event->setDropAction(TilePasteboard::proposedAction);
    event->accept();
    // The owner gets the member and the drop point in its own coordinates.
    emit draggedOut(id, toParent(event->position()));
}

// --- Menu, keys, wheel ------------------------------------------------------------------------

void FolderOverlay::contextMenuEvent(QContextMenuEvent *event)
{
    // Never handed on: the launcher grid below must not open its own menu.
    event->accept();
    // The press that asked for the menu ended a rename, and the folder
    // closed on it (dispose() hid it): no menu for a member of a folder gone
    // from sight.
    if (isHidden())
        return;
    const QPointF p = event->pos();
    const QRectF panel = panelFrame();
    if (!panel.contains(p))
        return;
    const std::optional<int> cell = hitIndex(p - panel.topLeft());
    if (!cell)
        return;
    const int member = FolderOverlayGeometry::globalIndex(pageIndex(), *cell);
    if (member >= m_items.size())
        return;
    // The id is read before the menu runs, so the command names the member that was clicked, even
    // if the members change while the menu is open.
    const QString id = m_items.at(member).id;
    const std::optional<FolderMemberMenu::Command> command =
        FolderMemberMenu::run(*this, menuRunner, event->globalPos(), member);
    if (command == FolderMemberMenu::Command::open)
        emit openRequested(id);
    else if (command == FolderMemberMenu::Command::remove)
        emit removeRequested(id);
}

void FolderOverlay::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        // Left and right step one page through FolderPages. Every other key goes to QWidget's
        // default handling.
        m_pages.step(-1);
        event->accept();
        return;
    case Qt::Key_Right:
        m_pages.step(1);
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

bool FolderOverlay::focusNextPrevChild(bool next)
{
    // The keys stay in the folder: Tab goes between the members and the
    // title, never on to the launcher beneath, whose search field would
    // filter the grid out of sight. Leaving the title ends its editing as a
    // press does.
    if (m_titleField->hasFocus())
        setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    else
        m_titleField->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // Returning true tells Qt the focus has been moved, so it looks for no other widget.
    return true;
}

void FolderOverlay::wheelEvent(QWheelEvent *event)
{
    // Taken even when it turns nothing: the launcher grid below must not page.
    event->accept();
    // While paging is locked, the wheel is still taken but turns no page.
    if (locksPaging)
        return;
    m_pages.scroll(*event);
}

// --- Renaming -------------------------------------------------------------------------------------

void FolderOverlay::titleEditingFinished()
{
    // Return, or the focus taken by a press anywhere: the name as typed.
    if (m_titleField->isCancellingEdit())
        return;
    // This is sent even when the text is unchanged, because editingFinished fires on every Return
    // or loss of focus.
    emit renameRequested(m_titleField->text());
}
