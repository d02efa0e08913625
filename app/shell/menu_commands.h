#pragma once

#include "shell/dock_menu.h"
#include "shell/status_menu.h"

#include "model/app_item.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class IconProvider;
class LauncherSession;
class QAction;
class QMenu;

// The commands of the status menu and the Dock menu, and the Dock menu
// itself. What the session and an alert answer is done here; showing the
// launcher or the settings and opening an application are reported to the
// owner, which routes them.
class MenuCommands : public QObject
{
    Q_OBJECT

public:
    struct Environment
    {
        // A modal one-button information alert.
        std::function<void(const QString &message, const QString &informative)> showInformation;
        // A modal one-button alert that something failed.
        std::function<void(const QString &message, const QString &informative)> showWarning;
        // Asks the application to end.
        std::function<void()> terminate;
    };

    // The session and the icons outlive the commands.
    MenuCommands(LauncherSession &session, const IconProvider &icons, Environment environment);

    void showLauncher();
    void showSettings();
    // Imports the system launcher's layout and says what came of it.
    void importNative();
    void rescan();
    // The about box: the name and the counts of applications and pages.
    void showAbout();
    void quit();
    // An application item of either menu; its data() is the application's
    // stable identifier. An application gone since the menu was built is
    // not opened.
    void openAppFromMenu(QAction *item);

    // The status menu's commands, each bound to these while they exist.
    StatusMenu::Actions statusMenuActions();
    // What the menus' applications are made of: the session's pins and
    // applications and the icons already cached.
    DockMenu::Source appsSource();
    // Built afresh on each call; the caller owns it.
    std::unique_ptr<QMenu> dockMenu();

signals:
    void launcherRequested();
    void settingsRequested();
    void openRequested(const AppItem &app);

private:
    LauncherSession &m_session;
    const IconProvider &m_icons;
    Environment m_environment;
};
