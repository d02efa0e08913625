#pragma once

#include "launcher/merge_hover.h"
#include "tiles/tile_pasteboard.h"

#include "model/layout_entry.h"

#include <QImage>
#include <QLabel>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QDragMoveEvent;
class QDropEvent;

class EdgePaging;
class FillView;
class IconProvider;
class LauncherGrid;
class LauncherSession;
class QDrag;
class QMimeData;
class QWidget;
class RowReflow;
class WindowUnderPointer;

// Dragging tiles over a grid: the drag itself with its image, the insertion
// marker, and the drop. Each hover also moves the parts beside it: the merge
// hover that makes a folder, the row reflow and the paging at the screen's
// edges.
//
// Inside the window the drag is the grid's own: the image is a child widget
// that follows the pointer (and hides while a folder preview shows). Once the
// pointer leaves the window, or comes over another application's window
// stacked above the full-screen launcher, a system drag takes over, so that a
// file manager or a dock can take the application as a link to its bundle;
// back over the launcher that drag is the grid's to take again.
//
// It reads the grid; to the model it writes only the drop, through the session.
class TileDragController : public QObject, private MergeHover::Host
{
    Q_OBJECT

public:
    // The drag draws its image over `view`, takes the dragged tile's icon
    // from `icons`, and moves the row beside it and the pages at the edges.
    // The view's system drag events (another application's drag, or a tile
    // back from outside) come here: it filters them out of the view.
    TileDragController(const LauncherGrid &grid, LauncherSession &session, IconProvider &icons, QWidget &view,
                       RowReflow &reflow, EdgePaging &edgePaging);
    ~TileDragController() override;

    TileDragController(const TileDragController &) = delete;
    TileDragController &operator=(const TileDragController &) = delete;

    // The entry being dragged, if any.
    const std::optional<QString> &draggingEntryID() const { return m_draggingEntryID; }
    bool isDragging() const { return m_draggingEntryID.has_value(); }
    MergeHover &mergeHover() { return m_mergeHover; }
    const MergeHover &mergeHover() const { return m_mergeHover; }
    std::optional<int> insertionIndex() const { return m_insertionIndex; }
    // The image that follows the pointer inside the window (none outside a drag).
    QLabel *dragImageView() const { return m_dragImageView; }
    bool dragImageHidden() const { return m_dragImageHidden; }

    // Runs the system drag that takes over outside the launcher (tests play one).
    void setDragRunner(TilePasteboard::DragRunner runner) { m_dragRunner = std::move(runner); }
    // The insertion marker (a child of the view; none: no marker is shown).
    void setDropMarker(FillView *marker);
    // Tells when the pointer is over another application's window stacked
    // above the launcher, where a system drag takes over; none: no other
    // window is ever seen.
    void setWindowUnderPointer(std::shared_ptr<WindowUnderPointer> windowUnderPointer);

    // A pressed tile moved past the drag threshold.
    void startDrag(const QString &entryID, const QPointF &startPoint);
    // The pointer moved during the grid's own drag.
    void dragMoved(const QPointF &point);
    // The button went up during the grid's own drag: the drop.
    void dragReleased(const QPointF &point);
    // The drag ended without a drop (Escape, hiding).
    void cancelDrag();

    // System drag destination: our tile data only.
    bool acceptsMimeData(const QMimeData *data) const;
    void systemDragMoved(const QMimeData *data, const QPointF &point);
    void systemDragLeft();
    bool systemDrop(const QMimeData *data);
    // The marker that shows where a dragged tile would land; hidden.
    static FillView *makeDropMarker(QWidget *parent);

    // One hover over the grid: edge paging, the merge hover, the marker and the
    // row's reflow. Without a dragged entry (a member dragged out of an open
    // folder) only the marker and the reflow, with every tile from the slot on
    // making room.
    void updateDropTarget(const QPointF &point, const std::optional<QString> &draggedID, bool allowMerge);
    void clearDropIndicators();
    // The hover is over: the indicators go and the edges page no more.
    void endHover();
    // The drop of `draggedID` at the last hover; true when the layout changed or a merge was tried.
    bool performDrop(const QString &draggedID);
    bool commitFlatDrop(const QString &draggedID, int dropPage, int slot);
    bool commitPagedDrop(const QString &draggedID, int dropPage, int slot);

signals:
    // A drop onto a tile made (or filled) this folder; it opens.
    void mergedIntoFolder(const LayoutEntry &folder);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The view's drag events, taken whole: a tile drag offers only a link
    // (other applications must never move or copy the bundle), so the grid
    // takes its own tiles back as links too.
    void systemDragEvent(QDragMoveEvent *event);
    void systemDropEvent(QDropEvent *event);

    // MergeHover::Host
    void mergeDwellEnded() override;

    // The insertion marker over slot `index` of the page shown.
    void showInsertionMarker(int index);
    void setDragImageHidden(bool hidden);
    void moveDragImage(const QPointF &point);
    void endDragVisual();
    void dragSessionEnded();
    void startSystemDrag();
    QImage dragImageFor(const LayoutEntry &entry, double side);
    // A refused drop: the transient pages go.
    bool dropRefused();
    bool pointerOverOtherWindow() const;

    const LauncherGrid &m_grid;
    LauncherSession &m_session;
    IconProvider &m_icons;
    QWidget &m_view;
    RowReflow &m_reflow;
    EdgePaging &m_edgePaging;
    QPointer<FillView> m_dropMarker;
    std::shared_ptr<WindowUnderPointer> m_windowUnderPointer;
    MergeHover m_mergeHover{m_grid, static_cast<MergeHover::Host &>(*this)};
    std::optional<QString> m_draggingEntryID;
    std::optional<QImage> m_dragIconImage;
    QPointer<QDrag> m_dragItem;
    TilePasteboard::DragRunner m_dragRunner = &TilePasteboard::runSystemDrag;
    std::optional<QImage> m_dragItemImage;
    QPointer<QLabel> m_dragImageView;
    bool m_dragImageHidden = false;
    bool m_systemDragRunning = false;
    std::optional<int> m_insertionIndex;
    // The last hover, for the merge hover to look at again once its dwell ends.
    std::optional<QPointF> m_lastDragPoint;
    std::optional<QString> m_lastDragID;
    bool m_lastAllowMerge = true;
};
