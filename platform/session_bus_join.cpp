#include "session_bus_join.h"

#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>

namespace {

const char kAddressVariable[] = "DBUS_SESSION_BUS_ADDRESS";

// Whether the bus library has a session bus to join: one named in the
// environment, or the user's bus in the runtime directory.
bool sessionBusNamed()
{
    if (!qEnvironmentVariableIsEmpty(kAddressVariable))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo(QDir(runtime).filePath(QStringLiteral("bus"))).exists();
}

// What the environment held before noStartedBus(): whether it named the
// variable at all (set but empty counts as unset to the bus library, and is
// put back as it was). Written once, before any other thread exists.
bool heldOff = false;
bool wasSet = false;

} // namespace

QByteArray SessionBusJoin::unreachableAddress()
{
    return QByteArrayLiteral("disabled:");
}

void SessionBusJoin::noStartedBus()
{
    if (heldOff || sessionBusNamed())
        return;
    heldOff = true;
    wasSet = qEnvironmentVariableIsSet(kAddressVariable);
    qputenv(kAddressVariable, unreachableAddress());
}

SessionBusJoin::SessionBusJoin()
{
    // With no bus named, and none held off, the bridge is left to try on
    // its own. Held off, the join fails at once; otherwise it waits for the
    // bus daemon, off the main thread.
    if (!sessionBusNamed())
        return;
    m_worker = std::jthread([] {
        // Qt keeps the default session connection for the process, made
        // once whichever thread asks first; a caller that comes while it is
        // being made waits for it.
        QDBusConnection::sessionBus();
    });
}

void SessionBusJoin::restoreEnvironment()
{
    if (!heldOff)
        return;
    if (m_worker.joinable())
        m_worker.join();
    heldOff = false;
    if (wasSet)
        qputenv(kAddressVariable, QByteArray());
    else
        qunsetenv(kAddressVariable);
}

SessionBusJoin::~SessionBusJoin()
{
    restoreEnvironment();
}
