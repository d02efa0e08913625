/*
 * Tests that the D-Bus watcher turns desktop and login-manager signals into SystemEvents signals,
 * each change posted once, and that buses it cannot reach are logged and skipped. One private bus
 * daemon serves the whole suite; each test gets a fresh SystemEvents whose signals SetUp records
 * as labels in `posted`, in arrival order. Tests hand the watcher a connection to that daemon,
 * while a separate named connection plays the desktop's services and sends the signals.
 */
#include "system_events_dbus.h"
#include "system_events.h"

#include "private_bus.h"
#include "support/temp_env.h"
#include "support/test_files.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {


class SystemEventsDBusTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_bus = new PrivateBus(); }
    static void TearDownTestSuite()
    {
        // Named connections stay registered with Qt between tests, since connecting again under a
        // known name returns the existing one; they are dropped here, before the daemon they reach
        // is deleted.
        QDBusConnection::disconnectFromBus(QStringLiteral("watcher"));
        QDBusConnection::disconnectFromBus(QStringLiteral("services"));
        delete s_bus;
        s_bus = nullptr;
    }

    void SetUp() override
    {
        ASSERT_FALSE(s_bus->address().isEmpty()) << "dbus-daemon did not start";
        // Each of the four signals appends its label, so the order of `posted` is the order the
        // watcher emitted them.
        const auto record = [this](void (SystemEvents::*signal)(), const char *name) {
            QObject::connect(&events, signal, [this, name] { posted.append(QString::fromLatin1(name)); });
        };
        record(&SystemEvents::screenIsLocked, "locked");
        record(&SystemEvents::screenIsUnlocked, "unlocked");
        record(&SystemEvents::willSleep, "sleep");
        record(&SystemEvents::didWake, "wake");
    }

    static QDBusConnection connection(const QString &name)
    {
        return QDBusConnection::connectToBus(s_bus->address(), name);
    }

    // The desktop's service announces a change.
    static void emitSignal(const QString &service, const QString &path, const QString &interface,
                           const QString &member, bool value)
    {
        // Reuses the one "services" connection on every call; the service name is claimed on it
        // before sending, so the signal comes from a connection that owns that name.
        QDBusConnection services = connection(QStringLiteral("services"));
        services.interface()->registerService(service);
        QDBusMessage message = QDBusMessage::createSignal(path, interface, member);
        message << value;
        services.send(message);
    }

    SystemEvents events;
    QStringList posted;
    static PrivateBus *s_bus;
};

PrivateBus *SystemEventsDBusTest::s_bus = nullptr;

TEST_F(SystemEventsDBusTest, LockSleepAndWakeArePostedOncePerChange)
{
    SystemEventsDBus watcher(events);
    const QDBusConnection bus = connection(QStringLiteral("watcher"));
    // With both connections reaching the bus, start() returns 2; the next test shows 0 when
    // neither does.
    ASSERT_EQ(watcher.start(bus, bus), 2);

    emitSignal("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver",
               "ActiveChanged", true);
    // The same lock announced on the second path is no new event.
    emitSignal("org.freedesktop.ScreenSaver", "/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged", true);
    // After the two lock announcements, false on the other service's path is the one unlock in the
    // expected list.
    emitSignal("org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver", "ActiveChanged", false);
    emitSignal("org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
               "PrepareForSleep", true);
    emitSignal("org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
               "PrepareForSleep", false);
    // Waits for at least four labels, then demands exactly these four in this order, so a repeated
    // lock would show up as a fifth entry.
    ASSERT_TRUE(waitFor([&] { return posted.size() >= 4; }));
    EXPECT_EQ(posted, (QStringList{"locked", "unlocked", "sleep", "wake"}));
}

TEST_F(SystemEventsDBusTest, MissingBusIsLoggedAndLeftOut)
{
    LogCapture log;
    SystemEventsDBus watcher(events);
    const QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                               QStringLiteral("nowhere"));
    EXPECT_EQ(watcher.start(none, none), 0);
    // Each bus is reported by name whether or not it connected.
    EXPECT_TRUE(log.contains("[input] systemEvents bus=system connected=0"));
    EXPECT_TRUE(log.contains("[input] systemEvents bus=session connected=0"));
    QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));
}

} // namespace
