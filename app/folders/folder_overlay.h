#pragma once

#include "folders/folder_backdrop_pictures.h"
#include "folders/folder_drag_out.h"
#include "folders/folder_item.h"
#include "folders/folder_member_menu.h"
#include "folders/folder_overlay_geometry.h"
#include "folders/folder_pages.h"
#include "paging/press_drag_tracker.h"
#include "tiles/tile_pasteboard.h"

#include "model/layout_folder.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class FolderDotsView;
class FolderPanelView;
class FolderTilesView;
class FolderTitleField;

// An open folder laid over the whole launcher: the blurred desktop picture,
// dimmed, a glass panel with the members in pages of 7 × 5, the editable
// folder name above it and page dots along its lower edge. It changes nothing
// in the model: closing, opening, removing, renaming and dropping a member
// into the launcher grid are reported through its signals, and the
// launcher carries them out.
//
// The overlay lays out and shows its parts and routes its input to them: its
// pages turn through `FolderPages` (the grid's page turner), a press becomes
// a drag through the grid's `PressDragTracker` that carries what
// `FolderMemberDrag` builds, a member dragged out is `FolderDragOut`'s, its
// menu `FolderMemberMenu`'s. Every press, drag, release, context menu and
// wheel event over the overlay ends here (over the
// panel too); only the title field and the dots take their own clicks. The
// overlay is never destroyed by its owner while one of its handlers runs: a
// listener may close the folder, and the overlay goes on to return from its
// handler.
class FolderOverlay : public QWidget
{
    Q_OBJECT

public:
    // What the overlay asks of the launcher it is shown over.
    class Host
    {
    public:
        virtual ~Host() = default;
        // The member's bundle as a file URL for other applications, if known.
        virtual std::optional<QUrl> memberFileURL(const QString &appID) const = 0;
        // The launcher grid's current icon side and side inset ratio, asked
        // at every layout.
        virtual double gridIconSide() const = 0;
        virtual double sideInsetRatio() const = 0;
    };

    FolderOverlay(const QRect &frame, const LayoutFolder &folder, QList<FolderItem> items, int initialPage = 0,
                  QWidget *parent = nullptr);
    ~FolderOverlay() override;

    // Not owned; whoever sets it takes it back (null) before it goes. None:
    // members have no file URL, the icon side is gridIconSide and the side
    // inset the default.
    void setHost(const Host *host) { m_host = host; }

signals:
    // A press outside the panel.
    void closeRequested();
    // A click on a member, or the member menu's open item.
    void openRequested(const QString &appID);
    // The member menu's remove-from-folder item.
    void removeRequested(const QString &appID);
    // Editing of the title ended with this text (as typed): Return, or a
    // press anywhere ended it. Escape cancels the edit and reports nothing.
    void renameRequested(const QString &name);
    // A member dragged out of the panel was dropped; the point is in the
    // parent's coordinates.
    void draggedOut(const QString &appID, const QPointF &point);
    // Every drag move while a member is outside the panel (parent coordinates).
    void dragMovedOut(const QPointF &point);
    // A member dragged out came back or its drag ended without a drop.
    void dragOutEnded();

public:
    // --- Hooks for modal parts (tests replace them) ------------------------------------
    // Runs a started drag with what it offers; the default is QDrag::exec.
    TilePasteboard::DragRunner dragRunner;
    // Shows a member's menu at a global position and returns when it closes.
    FolderMemberMenu::Runner menuRunner;

    // --- Settings ----------------------------------------------------------------------
    bool locksPaging = false;
    // Used when no host is set.
    double gridIconSide = FolderOverlayGeometry::defaultGridIconSide;
    void setBackdropImage(const QImage &image);
    const QImage &backdropImage() const { return m_backdropImage; }
    // Where the picture under the members is looked for first and kept once
    // drawn: the host's, which outlive the overlay and are made ahead of
    // time. Without them the overlay keeps its own.
    void setPictures(std::shared_ptr<FolderBackdropPictures> pictures);

    // The folder's pages and their page turner.
    const FolderPages &pages() const { return m_pages; }

    // --- Reads ---------------------------------------------------------------------------
    const LayoutFolder &folder() const { return m_folder; }
    const QList<FolderItem> &items() const { return m_items; }
    // The folder's members changed while it is open (a rescan, a hide):
    // these show from now on, the page that shows kept as far as they reach.
    void setItems(QList<FolderItem> items);
    // A member's icon arrived after the folder opened (it shows a
    // placeholder until then).
    void setMemberIcon(const QString &id, const QImage &icon);
    int pageIndex() const { return m_pages.currentPage(); }
    int pageCount() const { return FolderOverlayGeometry::pageCount(int(m_items.size())); }
    FolderOverlayGeometry geometryModel() const;
    const QList<QRectF> &tileFrames() const { return m_tileFrames; }
    double tileIconSide() const { return m_tileIconSide; }
    // A member's icon square in overlay coordinates; empty for a cell that
    // does not exist on the page that shows.
    QRectF iconRect(int cell) const;
    bool isDraggingOut() const { return m_dragOut.isDraggingOut(); }
    FolderPanelView *panel() const { return m_panel; }
    FolderTilesView *tilesCanvas() const { return m_tilesCanvas; }
    FolderDotsView *dots() const { return m_dots; }
    FolderTitleField *titleField() const { return m_titleField; }

    // --- Operations ------------------------------------------------------------------------
    void setPage(int page);
    void refreshGeometry();
    // Hides the overlay and deletes it later, never under a running handler or
    // drag of its own: safe to call from a listener of any of its signals.
    void dispose();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // Tab and Shift+Tab, in the overlay or its title.
    bool focusNextPrevChild(bool next) override;

private:
    void buildSubviews();
    void rebuildLayout();
    void showPage(int page);
    QRectF panelFrame() const;
    std::optional<int> hitIndex(const QPointF &panelPoint) const;
    void beginDrag(int cell);
    // Hides the panel and the title while a member is dragged out, and shows
    // them again after.
    void showDraggingOut(bool draggingOut);
    void updateDragOutState(const QPointF &point);
    QPointF toParent(const QPointF &point) const;
    void titleEditingFinished();
    // Ends editing of the title before a press inside the overlay acts.
    void endTitleEditingForPress();

    const Host *m_host = nullptr;
    const LayoutFolder m_folder;
    QList<FolderItem> m_items;
    FolderPages m_pages;
    QImage m_backdropImage;
    std::shared_ptr<FolderBackdropPictures> m_pictures;
    // The picture painted last, with what it was drawn for.
    std::optional<std::pair<FolderBackdropPictures::Key, QImage>> m_picture;

    FolderPanelView *m_panel = nullptr;
    FolderTilesView *m_tilesCanvas = nullptr;
    FolderDotsView *m_dots = nullptr;
    FolderTitleField *m_titleField = nullptr;

    QList<QRectF> m_tileFrames;
    double m_tileIconSide = 74;

    // A left press inside the panel, on the cell of a member or on none.
    PressDragTracker<int> m_press{DragThreshold::folder};
    FolderDragOut m_dragOut;
    bool m_disposeAfterDrag = false;
};
