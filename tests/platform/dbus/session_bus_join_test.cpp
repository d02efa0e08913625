#include "session_bus_join.h"

#include "private_bus.h"
#include "support/temp_env.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The unique names of the bus's clients, as the bus daemon sees them.
QStringList clientsOf(const QDBusConnection &observer)
{
    QStringList unique = observer.interface()->registeredServiceNames().value();
    unique.erase(std::remove_if(unique.begin(), unique.end(), [](const QString &name) { return !name.startsWith(':'); }),
                 unique.end());
    return unique;
}

// The process keeps one default session connection, so this is the only test
// in its program that uses it.
TEST(SessionBusJoin, JoinsTheConnectionTheMainThreadThenUses)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    ScopedEnv env;
    env.set("DBUS_SESSION_BUS_ADDRESS", bus.address());

    { const SessionBusJoin join; }
    const QString observerName = QStringLiteral("observer");
    const QDBusConnection observer = QDBusConnection::connectToBus(bus.address(), observerName);
    ASSERT_TRUE(observer.isConnected());
    const QStringList joined = clientsOf(observer);
    EXPECT_EQ(joined.size(), 2) << "the worker's connection and the observer: " << qPrintable(joined.join(' '));

    // The main thread's first ask is answered with that connection, not a
    // new one.
    const QDBusConnection session = QDBusConnection::sessionBus();
    EXPECT_TRUE(session.isConnected());
    EXPECT_TRUE(joined.contains(session.baseService())) << qPrintable(session.baseService());
    EXPECT_EQ(clientsOf(observer).join(' ').toStdString(), joined.join(' ').toStdString());
    QDBusConnection::disconnectFromBus(observerName);
}

} // namespace
