#include "session_bus_join.h"

#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>

namespace {

// Whether the bus library has a session bus to join: one named in the
// environment, or the user's bus in the runtime directory. With neither it
// would fork the process to try to start one, and a fork copies the whole
// address space while the main thread is building the window, which holds
// that thread up for as long; there the bridge is left to try on its own.
bool sessionBusNamed()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo(QDir(runtime).filePath(QStringLiteral("bus"))).exists();
}

} // namespace

SessionBusJoin::SessionBusJoin()
{
    if (!sessionBusNamed())
        return;
    m_worker = std::jthread([] {
        // Qt keeps the default session connection for the process, made
        // once whichever thread asks first; a caller that comes while it is
        // being made waits for it.
        QDBusConnection::sessionBus();
    });
}
