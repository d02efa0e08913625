// The entry points of folder hosting (FolderHost) and of the context menu
// with its actions (ContextMenuActions), each reaching the view through a
// small adapter.

#include "launcher_view.h"

#include "folders/folder_overlay.h"
#include "launcher/context_menu_actions.h"
#include "launcher/folder_host.h"
#include "session/launcher_session.h"
#include "tiles/wallpaper_backdrop.h"

#include <QContextMenuEvent>
#include <QDialog>
#include <QLineEdit>

// --- Adapter --------------------------------------------------------------------------

struct LauncherView::FolderParts final : FolderHost::Host, ContextMenuActions::Host
{
    explicit FolderParts(LauncherView &view)
        : view(view), folders(view.m_grid, view.m_session, view.m_icons, view, *this),
          menu(view.m_grid, view.m_grid.selection(), view.m_session, view, *this)
    {
    }

    // FolderHost::Host
    std::optional<QImage> backdropImage() const override
    {
        return view.m_backdrop ? view.m_backdrop->blurredImage() : std::nullopt;
    }
    bool backdropReady() const override { return view.m_backdrop && view.m_backdrop->isReady(); }
    void dropPreview(const QPointF &point) override
    {
        // The marker and the row's reflow of a tile drag, without its merging
        // or edge paging: a member dragged out goes where dropFromFolder puts it.
        view.m_tileDrag.updateDropTarget(point, std::nullopt, false);
    }
    void clearDropIndicators() override { view.m_tileDrag.clearDropIndicators(); }
    void openApp(const AppItem &app) override { view.openApp(app); }
    void overlayChanged(FolderOverlay *overlay) override
    {
        // Typing filters the grid again once the folder is closed.
        if (!overlay && view.m_searchPlate->field())
            view.m_searchPlate->field()->setFocus(Qt::OtherFocusReason);
    }

    // ContextMenuActions::Host
    bool menuIsEditing() const override { return view.m_editMode.isEditing(); }
    void menuOpenFolder(const LayoutEntry &entry) override { view.openFolder(entry); }
    void menuOpenApp(const AppItem &app) override { openApp(app); }
    void menuDismissLauncher() override { view.hideLauncher(); }
    UninstallRequests *menuUninstallRequests() override { return view.m_uninstall.requests(); }
    int menuRunModal(QDialog &dialog) override { return view.runModal ? view.runModal(dialog) : dialog.exec(); }

    LauncherView &view;
    FolderHost folders;
    ContextMenuActions menu;
};

std::shared_ptr<LauncherView::FolderParts> LauncherView::makeFolderParts()
{
    return std::make_shared<FolderParts>(*this);
}

FolderHost &LauncherView::folderHost() const
{
    return m_folderParts->folders;
}

ContextMenuActions &LauncherView::contextMenuActions() const
{
    return m_folderParts->menu;
}

void LauncherView::openFolder(const LayoutEntry &entry)
{
    exitEditMode();
    if (entry.folder)
        folderHost().show(*entry.folder, std::nullopt);
}

void LauncherView::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    // The menu would take the release of a tile dragged with the primary
    // button, and the drag would hang over the grid until the next click;
    // so would a page dragged over empty space, half turned.
    if (m_tileDrag.isDragging() || m_pages.turner().pointerDrag().isActive())
        return;
    // Nor on a launcher fading out: the menu would stay on the desktop once
    // the launcher is gone.
    if (isFadingOut())
        return;
    m_folderParts->menu.secondaryClick(QPointF(event->pos()), event->globalPos());
}
