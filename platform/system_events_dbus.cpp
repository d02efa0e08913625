/*
 * Subscribes to logind's sleep signal and the screen savers' ActiveChanged on D-Bus and forwards
 * each change as the matching SystemEvents signal. start() connects both buses and counts those
 * with at least one subscription; the two slots then drop repeats of the last state, so each
 * transition is emitted once even when several services announce it.
 */
#include "system_events_dbus.h"

#include "system_events.h"

#include "foundation/log.h"

SystemEventsDBus::SystemEventsDBus(SystemEvents &events, QObject *parent)
    : QObject(parent), m_events(events) {}

int SystemEventsDBus::start()
{
    return start(QDBusConnection::systemBus(), QDBusConnection::sessionBus());
}

int SystemEventsDBus::start(const QDBusConnection &systemBus, const QDBusConnection &sessionBus)
{
    int watched = 0;
    // A bus without a subscription is logged and skipped rather than failing the start: with
    // neither, start() returns 0 and the launcher runs without these events.
    if (watchSystemBus(systemBus))
        ++watched;
    else
        Log::write("[input] systemEvents bus=system connected=0 events=sleep,wake");
    if (watchSessionBus(sessionBus))
        ++watched;
    else
        Log::write("[input] systemEvents bus=session connected=0 events=lock,unlock");
    return watched;
}

bool SystemEventsDBus::watchSystemBus(QDBusConnection bus)
{
    if (!bus.isConnected())
        return false;
    return bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                       QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                       SLOT(prepareForSleep(bool)));
}

bool SystemEventsDBus::watchSessionBus(QDBusConnection bus)
{
    if (!bus.isConnected())
        return false;
    struct Service
    {
        const char *name;
        const char *path;
        const char *interface;
    };
    // KDE announces on two paths; GNOME has its own interface.
    const Service services[] = {
        {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver"},
        {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver"},
        {"org.freedesktop.ScreenSaver", "/ScreenSaver", "org.freedesktop.ScreenSaver"},
    };
    bool any = false;
    for (const Service &service : services) {
        // Every service is tried even after one succeeds (|= rather than ||), so a desktop that
        // announces on more than one path is heard on each; the slot drops the duplicates.
        any |= bus.connect(QString::fromLatin1(service.name), QString::fromLatin1(service.path),
                           QString::fromLatin1(service.interface), QStringLiteral("ActiveChanged"), this,
                           SLOT(screenSaverActiveChanged(bool)));
    }
    return any;
}

void SystemEventsDBus::prepareForSleep(bool starting)
{
    // m_sleeping starts empty, and an empty optional equals neither true nor false, so the first
    // announcement is always emitted, whichever way it goes.
    if (m_sleeping == starting)
        return;
    m_sleeping = starting;
    if (starting)
        emit m_events.willSleep();
    else
        emit m_events.didWake();
}

void SystemEventsDBus::screenSaverActiveChanged(bool active)
{
    // With two services both announcing a lock, the first true emits screenIsLocked and the second
    // returns here unchanged.
    if (m_locked == active)
        return;
    m_locked = active;
    if (active)
        emit m_events.screenIsLocked();
    else
        emit m_events.screenIsUnlocked();
}
