#include "launcher/context_menu_actions.h"

#include "launcher/folder_host.h"
#include "launcher/launcher_grid.h"
#include "launcher/rename_prompt.h"
#include "modal/modal_step_aside.h"
#include "modal/uninstall_requests.h"
#include "session/launcher_session.h"
#include "tiles/context_menu.h"

#include "file_manager.h"
#include "localization/l10n.h"
#include "model/launcher_layout.h"
#include "model/layout_folder.h"
#include "policy/uninstall_eligibility.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

ContextMenuActions::ContextMenuActions(const LauncherGrid &grid, GridSelection &selection, LauncherSession &session,
                                       QWidget &view, Host &host)
    : m_grid(grid), m_selection(selection), m_session(session), m_view(view), m_host(host)
{
    presentMenu = [this](const Request &request) {
        builder().show(request.selectionCount, request.isFolder, request.isHidden, request.isInFolder,
                       request.canUninstall, request.entryIDs, request.appIDs, request.globalPosition, &m_view);
    };
}

ContextMenuActions::~ContextMenuActions() = default;

ContextMenuBuilder &ContextMenuActions::builder()
{
    if (!m_builder)
        m_builder = std::make_shared<ContextMenuBuilder>(
            &m_view, [this](const ContextMenuBuilder::Payload &payload) { choose(payload); });
    return *m_builder;
}

FileManager &ContextMenuActions::fileManager()
{
    if (!m_fileManager)
        m_fileManager = FileManager::desktop();
    return *m_fileManager;
}

void ContextMenuActions::secondaryClick(const QPointF &point, const QPoint &globalPosition)
{
    if (m_host.menuIsEditing())
        return;
    // The tile seen under the pointer, as a press picks it: while a page
    // slides, a tile of the page coming in where it is at this moment, not
    // the one that will stand there once the slide ends. A tile of the page
    // going out is picked too, and opens no menu: it is on no page shown.
    if (const std::optional<LayoutEntry> seen = m_grid.entrySeenAt(point)) {
        if (!m_selection.contains(seen->id))
            m_selection.set({seen->id});
    }
    if (const std::optional<Request> request = requestForSelection(globalPosition); request && presentMenu)
        presentMenu(*request);
}

std::optional<ContextMenuActions::Request> ContextMenuActions::requestForSelection(const QPoint &globalPosition) const
{
    const QSet<QString> selection = m_selection.ids();
    if (selection.isEmpty())
        return std::nullopt;
    const LauncherSession &session = m_grid.session();
    QList<LayoutEntry> selected;
    for (const LayoutEntry &entry : m_grid.entries()) {
        if (selection.contains(entry.id))
            selected.append(entry);
    }
    // Picked on another page (the selection outlives a page turn): nothing
    // shown here for a menu to act on.
    if (selected.isEmpty())
        return std::nullopt;
    Request request;
    request.globalPosition = globalPosition;
    request.selectionCount = int(selected.size());
    QList<std::optional<AppItem>> apps;
    for (const LayoutEntry &entry : selected) {
        request.entryIDs.append(entry.id);
        if (entry.appID) {
            request.appIDs.append(*entry.appID);
            apps.append(session.app(*entry.appID));
        } else {
            // A folder among the selection is never uninstalled: the menu
            // offers no uninstall that would leave part of it behind.
            apps.append(std::nullopt);
        }
    }
    request.isFolder = selected.size() == 1 && selected.first().isFolder();
    request.isHidden = !selected.isEmpty() && session.isHidden(selected.first());
    request.canUninstall = UninstallEligibility::canUninstallAll(apps);
    return request;
}

std::unique_ptr<ContextMenu> ContextMenuActions::menuFor(const Request &request)
{
    return builder().makeMenu(request.selectionCount, request.isFolder, request.isHidden, request.isInFolder,
                              request.canUninstall, request.entryIDs, request.appIDs);
}

void ContextMenuActions::choose(const ContextMenuBuilder::Payload &payload)
{
    const QPointer<QWidget> view(&m_view);
    QTimer::singleShot(0, view, [this, view, payload] {
        if (view)
            perform(payload.action, payload.entryIDs, payload.appIDs);
    });
}

void ContextMenuActions::perform(MenuAction action, const QStringList &entryIDs, const QStringList &appIDs)
{
    LauncherSession &session = m_session;
    const std::optional<LayoutEntry> entry =
        entryIDs.isEmpty() ? std::nullopt : session.layout().entry(entryIDs.first());
    const QPointer<QWidget> view(&m_view);

    switch (MenuAction::Value(action)) {
    case MenuAction::open:
        if (entryIDs.size() == 1 && entry && entry->isFolder()) {
            m_host.menuOpenFolder(*entry);
            return;
        }
        for (int i = 0; i < std::min<qsizetype>(maxOpened, appIDs.size()); ++i) {
            if (const std::optional<AppItem> app = session.app(appIDs.at(i)))
                m_host.menuOpenApp(*app);
        }
        return;
    case MenuAction::showInFinder: {
        QStringList paths;
        for (const QString &id : appIDs) {
            if (const std::optional<AppItem> app = session.app(id))
                paths.append(app->path);
        }
        if (!paths.isEmpty()) {
            // The launcher stays above ordinary windows: the file manager's
            // would open out of sight behind it.
            m_host.menuDismissLauncher();
            // The answer may come after the launcher view is gone.
            fileManager().showItems(paths, [this, view](const QString &folder) {
                if (view)
                    reportShowFailure(folder);
            });
        }
        return;
    }
    case MenuAction::rename:
        if (entry && entry->isFolder()) {
            const QString entryID = entry->id;
            promptRename(L(QStringLiteral("重命名文件夹")), entry->folder ? entry->folder->name : QString(),
                         [this, view, entryID](const QString &name) {
                             if (!view)
                                 return;
                             // Empty restores the default name, as the prompt says;
                             // named as an edit of the open folder's title names it.
                             const QString stored = FolderHost::nameAfterEdit(name);
                             m_session.commit([&](LauncherLayout &layout) { layout.rename(entryID, stored); });
                         });
            return;
        }
        if (appIDs.isEmpty())
            return;
        if (const std::optional<AppItem> app = session.app(appIDs.first())) {
            const QString appID = appIDs.first();
            const QString shown = displayName(*app, session.layout().nameOverrides);
            promptRename(L(QStringLiteral("自定义应用名称")), shown, [this, view, appID, shown](const QString &name) {
                // Saved as shown, the name stays what it was: the application's
                // own name is not made a custom one that no longer follows it.
                if (!view || name == shown)
                    return;
                m_session.commit([&](LauncherLayout &layout) { layout.renameApp(appID, name); });
            });
        }
        return;
    case MenuAction::hide:
        session.commit([&](LauncherLayout &layout) { layout.hide(appIDs); });
        if (view)
            m_selection.clear();
        return;
    case MenuAction::unhide: {
        // Unhiding fits the layout to the applications known. A start that
        // showed its first page early knows only those read so far, and
        // every other one would leave the layout, folders and all.
        session.finishStart();
        const QList<AppItem> apps = session.apps();
        const int pageSize = session.settings().pageSize();
        session.commit([&](LauncherLayout &layout) { layout.unhide(appIDs, apps, pageSize); });
        return;
    }
    case MenuAction::removeFromFolder:
        // Members leave a folder through the folder's own menu.
        return;
    case MenuAction::uninstall:
        if (UninstallRequests *requests = m_host.menuUninstallRequests())
            requests->uninstall(appIDs, false);
        return;
    case MenuAction::copyPath:
        if (appIDs.isEmpty())
            return;
        if (const std::optional<AppItem> app = session.app(appIDs.first())) {
            QClipboard *clipboard = QGuiApplication::clipboard();
            clipboard->clear();
            clipboard->setText(app->path);
        }
        return;
    case MenuAction::addToFavorites:
        if (!appIDs.isEmpty())
            session.pinnedApps().toggle(appIDs.first());
        return;
    }
}

void ContextMenuActions::promptRename(const QString &title, const QString &current,
                                      const std::function<void(const QString &name)> &apply)
{
    RenamePrompt prompt(title, current);
    const QPointer<QWidget> view(&m_view);
    if (m_stepAside)
        m_stepAside->stepAside();
    const int response = m_host.menuRunModal(prompt);
    if (!view)
        return;
    if (response == QDialog::Accepted && apply)
        apply(prompt.text());
    if (m_stepAside)
        m_stepAside->comeBack();
}

void ContextMenuActions::reportShowFailure(const QString &folder)
{
    QMessageBox alert(QMessageBox::Warning, QStringLiteral("Tessellon"),
                      L(QStringLiteral("无法在文件管理器中显示“%@”。"), folder), QMessageBox::NoButton);
    alert.addButton(L(QStringLiteral("确定")), QMessageBox::AcceptRole);
    const QPointer<QWidget> view(&m_view);
    if (m_stepAside)
        m_stepAside->stepAside();
    m_host.menuRunModal(alert);
    if (view && m_stepAside)
        m_stepAside->comeBack();
}
