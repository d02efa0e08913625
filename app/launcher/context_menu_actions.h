#pragma once

#include "tiles/context_menu_builder.h"

#include "model/app_item.h"
#include "model/layout_entry.h"
#include "policy/menu_action.h"

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class ContextMenu;
class FileManager;
class GridSelection;
class LauncherGrid;
class LauncherSession;
class ModalStepAside;
class QDialog;
class QWidget;
class UninstallRequests;

// The launcher grid's context menu: a secondary click picks the selection,
// the menu is built for it, and the chosen command runs on the selected
// entries one turn of the event loop later (after the menu has gone). Also
// the rename prompt and the alert of a failed "show in the file manager",
// each run with the launcher stepped aside (ModalStepAside), since the
// full-screen window would otherwise cover it.
class ContextMenuActions
{
public:
    // What the menu asks of the launcher view; the entries and the selection
    // it reads from the LauncherGrid.
    class Host
    {
    public:
        virtual ~Host() = default;
        virtual bool menuIsEditing() const = 0;
        virtual void menuOpenFolder(const LayoutEntry &entry) = 0;
        virtual void menuOpenApp(const AppItem &app) = 0;
        // The launcher goes away for a window that a command opened elsewhere
        // (the file manager), which it would otherwise cover.
        virtual void menuDismissLauncher() = 0;
        // Where the uninstall command goes; none: nowhere.
        virtual UninstallRequests *menuUninstallRequests() = 0;
        virtual int menuRunModal(QDialog &dialog) = 0;
    };

    // One menu to show, as the builder takes it.
    struct Request
    {
        int selectionCount = 0;
        bool isFolder = false;
        bool isHidden = false;
        bool isInFolder = false;
        bool canUninstall = false;
        QStringList entryIDs;
        QStringList appIDs;
        QPoint globalPosition;
    };

    // At most this many applications open from one menu command.
    static constexpr int maxOpened = 6;

    // The menu picks the selection, commits its commands to the session, and
    // shows its menus and prompts over `view`.
    ContextMenuActions(const LauncherGrid &grid, GridSelection &selection, LauncherSession &session, QWidget &view,
                       Host &host);
    ~ContextMenuActions();

    // Shows a request; the default runs the ContextMenuBuilder's menu on the
    // view and returns when it closes. Tests replace it.
    std::function<void(const Request &request)> presentMenu;

    // What the launcher steps aside through while a prompt or an alert of the
    // menu runs; set by the owner, not owned. None: the launcher stays.
    void setStepAside(ModalStepAside *stepAside) { m_stepAside = stepAside; }
    // Where "show in the file manager" goes; the desktop's when none is set.
    void setFileManager(std::shared_ptr<FileManager> fileManager) { m_fileManager = std::move(fileManager); }

    // A secondary click at a view point (global position for the menu).
    void secondaryClick(const QPointF &point, const QPoint &globalPosition);
    // The request a secondary click makes of the selection now: none when
    // nothing selected is among the entries shown.
    std::optional<Request> requestForSelection(const QPoint &globalPosition) const;
    // The menu for a request, its items wired to choose().
    std::unique_ptr<ContextMenu> menuFor(const Request &request);
    // A chosen menu item: performed a turn later, while the view lives.
    void choose(const ContextMenuBuilder::Payload &payload);
    void perform(MenuAction action, const QStringList &entryIDs, const QStringList &appIDs);
    // Asks for a new name with the launcher stepped aside; `apply` gets the
    // text as typed when the user saves.
    void promptRename(const QString &title, const QString &current,
                      const std::function<void(const QString &name)> &apply);

    // Nothing could show `folder`, neither the file manager nor the desktop's
    // handler for folders: one alert says so, with the launcher stepped aside.
    void reportShowFailure(const QString &folder);

private:
    ContextMenuBuilder &builder();
    FileManager &fileManager();

    const LauncherGrid &m_grid;
    GridSelection &m_selection;
    LauncherSession &m_session;
    QWidget &m_view;
    Host &m_host;
    ModalStepAside *m_stepAside = nullptr;
    std::shared_ptr<FileManager> m_fileManager;
    std::shared_ptr<ContextMenuBuilder> m_builder;
};
