#pragma once

#include "model/app_item.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class LauncherSession;
class MenuCommands;
class QMenu;
class QSystemTrayIcon;
class TrayWatcher;

// The status item: the tray icon with the status menu, its applications'
// submenu and its tooltip. The menu is built also without a tray (it is what
// a tray would show), and a tray that comes after start-up still gets the
// icon. The menu's commands are MenuCommands'.
class StatusItem : public QObject
{
    Q_OBJECT

public:
    struct Environment
    {
        // Whether the desktop shows tray icons; unset: Qt's answer.
        std::function<bool()> systemTrayAvailable;
        // Says when a tray comes after start-up; it outlives the item.
        // Null: a tray missing at start-up is never looked for again.
        TrayWatcher *trayWatcher = nullptr;
    };

    // The session and the commands outlive the item.
    StatusItem(const LauncherSession &session, MenuCommands &commands, Environment environment);
    ~StatusItem() override;

    StatusItem(const StatusItem &) = delete;
    StatusItem &operator=(const StatusItem &) = delete;

    // Builds the menu, follows the session's applications, and puts the icon
    // in the tray, now or when one comes. Once.
    void setupStatusItem();
    // The menu anew, in the current language, with the tooltip.
    void rebuildStatusMenu();
    // The tooltip from the hot key and whether it is held.
    void updateToolTip();

    // The menu (also without a tray to show it) and tooltip.
    QMenu *menu() const { return m_menu.get(); }
    QString toolTip() const { return m_toolTip; }
    bool hasTrayIcon() const { return m_trayIcon != nullptr; }
    // The tray icon that carries the menu; null while no tray is there.
    QSystemTrayIcon *trayIcon() const { return m_trayIcon.get(); }

private:
    bool systemTrayAvailable() const;
    void installTrayIcon();
    // Fills the menu's applications as the Dock menu shows them; unless
    // `always`, only when the pins, the applications or the user's names for
    // them changed since.
    void refreshApps(bool always = true);
    QString toolTipText() const;

    const LauncherSession &m_session;
    MenuCommands &m_commands;
    Environment m_environment;
    std::unique_ptr<QMenu> m_menu;
    // What the menu's applications were last filled from: most model
    // changes touch none of them, and the fill sorts every application by name.
    QStringList m_menuPins;
    QList<AppItem> m_menuApps;
    QHash<QString, QString> m_menuNames;
    QString m_toolTip;
    std::unique_ptr<QSystemTrayIcon> m_trayIcon;
    // Waits for a tray that was not there at start-up; cut once one is.
    QMetaObject::Connection m_trayArrival;
};
