#include "status_item.h"

#include "shell/dock_menu.h"
#include "shell/menu_commands.h"
#include "shell/status_menu.h"

#include "session/launcher_session.h"

#include "tray_watcher.h"

#include "foundation/log.h"

#include <QAction>
#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QSystemTrayIcon>

#include <algorithm>

namespace {

// A three-by-three grid of rounded squares, drawn for any tray size.
QIcon gridIcon()
{
    // White squares, each on a dark rim: a panel may be dark or light, and
    // the grid has to read plainly on both.
    QIcon icon;
    for (int side : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const double gap = side / 8.0;
        const double cell = (side - 4 * gap) / 3.0;
        const double rim = std::max(1.0, side / 16.0);
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                const QRectF square(gap + column * (cell + gap), gap + row * (cell + gap), cell, cell);
                const QRectF outer = square.adjusted(-rim * 0.75, -rim * 0.75, rim * 0.75, rim * 0.75);
                const QRectF inner = square.adjusted(rim * 0.25, rim * 0.25, -rim * 0.25, -rim * 0.25);
                painter.setBrush(QColor(24, 24, 24, 225));
                painter.drawRoundedRect(outer, cell * 0.3, cell * 0.3);
                painter.setBrush(QColor(255, 255, 255, 245));
                painter.drawRoundedRect(inner, cell * 0.2, cell * 0.2);
            }
        }
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

StatusItem::StatusItem(const LauncherSession &session, MenuCommands &commands, Environment environment)
    : m_session(session), m_commands(commands), m_environment(std::move(environment))
{
}

StatusItem::~StatusItem()
{
    // The tray refers to the menu; let it go first.
    m_trayIcon.reset();
}

void StatusItem::setupStatusItem()
{
    // The menu is built also without a tray: it is what a tray would show.
    rebuildStatusMenu();
    // Pins, names and applications come and go while the menu stays up.
    connect(&m_session, &LauncherSession::changed, this, [this] { refreshApps(false); });
    if (systemTrayAvailable()) {
        installTrayIcon();
        return;
    }
    Log::write("[status] tray=unavailable");
    // A panel that starts after the launcher (both started at login) brings
    // its tray later; without waiting for it the launcher would stay without
    // its status item for the whole session. The watcher says when it comes.
    if (!m_environment.trayWatcher)
        return;
    m_environment.trayWatcher->watch();
    // A tray that came between the look above and the start of watching is
    // no change to the watcher: it is there already.
    if (m_environment.trayWatcher->isTrayAvailable()) {
        Log::write("[status] tray=available");
        installTrayIcon();
        return;
    }
    m_trayArrival =
        connect(m_environment.trayWatcher, &TrayWatcher::trayAvailabilityChanged, this, [this](bool available) {
            if (!available || m_trayIcon)
                return;
            disconnect(m_trayArrival);
            Log::write("[status] tray=available");
            installTrayIcon();
        });
}

bool StatusItem::systemTrayAvailable() const
{
    return m_environment.systemTrayAvailable ? m_environment.systemTrayAvailable()
                                             : QSystemTrayIcon::isSystemTrayAvailable();
}

QString StatusItem::toolTipText() const
{
    const Settings::HotKeyPreset hotKey = m_session.settings().hotKey;
    return m_session.hotKeyStatus().heldElsewhere() ? StatusMenu::toolTipForHeldKey(hotKey) : StatusMenu::toolTip(hotKey);
}

void StatusItem::updateToolTip()
{
    m_toolTip = toolTipText();
    if (m_trayIcon)
        m_trayIcon->setToolTip(m_toolTip);
}

void StatusItem::installTrayIcon()
{
    m_trayIcon = std::make_unique<QSystemTrayIcon>(gridIcon());
    QPointer<StatusItem> self(this);
    // A plain click opens the same menu as the context click, as a
    // status-bar item does.
    connect(m_trayIcon.get(), &QSystemTrayIcon::activated, this, [self](QSystemTrayIcon::ActivationReason reason) {
        if (self && reason == QSystemTrayIcon::Trigger && self->m_menu)
            self->m_menu->popup(QCursor::pos());
    });
    m_trayIcon->setToolTip(m_toolTip);
    m_trayIcon->setContextMenu(m_menu.get());
    m_trayIcon->show();
}

void StatusItem::rebuildStatusMenu()
{
    std::unique_ptr<QMenu> menu = StatusMenu::build(m_commands.statusMenuActions());
    if (QMenu *apps = StatusMenu::appsMenu(*menu)) {
        // Icons load after the menu is filled: the items take those that
        // came in by the time the submenu opens.
        connect(apps, &QMenu::aboutToShow, this, [this] { refreshApps(); });
    }
    m_toolTip = toolTipText();
    if (m_trayIcon) {
        m_trayIcon->setToolTip(m_toolTip);
        m_trayIcon->setContextMenu(menu.get());
    }
    // The old menu may be the one being tracked right now (a language switch
    // from the settings window while it is open): let it go when idle.
    if (m_menu)
        m_menu.release()->deleteLater();
    m_menu = std::move(menu);
    refreshApps();
}

void StatusItem::refreshApps(bool always)
{
    QMenu *apps = m_menu ? StatusMenu::appsMenu(*m_menu) : nullptr;
    if (apps == nullptr)
        return;
    // Copies that share the session's lists while it leaves them alone, so
    // the comparison is then a look at two pointers.
    if (!always && m_menuPins == m_session.pinnedApps().ids() && m_menuApps == m_session.apps()
        && m_menuNames == m_session.layout().nameOverrides)
        return;
    m_menuPins = m_session.pinnedApps().ids();
    m_menuApps = m_session.apps();
    m_menuNames = m_session.layout().nameOverrides;
    QPointer<MenuCommands> commands(&m_commands);
    DockMenu::fillApps(*apps, m_commands.appsSource(), [commands](QAction *item) {
        if (commands)
            commands->openAppFromMenu(item);
    });
}
