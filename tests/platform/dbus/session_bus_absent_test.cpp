#include "session_bus_join.h"

#include "support/temp_env.h"
#include "support/test_files.h"

#include <QDBusConnection>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <pthread.h>
#include <thread>

namespace {

std::atomic<int> forks{0};

void countFork()
{
    forks.fetch_add(1);
}

// Without a session bus named, the bus library would start one: a fork of
// the whole process, and a wait for the child. The launcher goes without a
// bus instead, as the desktop has none, and the environment the
// applications it opens get is the one it got. The process keeps one default
// session connection, so this is the only test in its program.
TEST(SessionBusJoin, WithNoBusNamedTheProcessGoesWithoutOneAndForksNothing)
{
    ScopedEnv env;
    env.unset("DBUS_SESSION_BUS_ADDRESS");
    // No user bus in the runtime directory.
    const QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    env.set("XDG_RUNTIME_DIR", runtime.path());
    // The bus library tries to start a bus only for a display.
    env.set("DISPLAY", QStringLiteral(":9999"));
    ASSERT_EQ(::pthread_atfork(nullptr, &countFork, nullptr), 0);

    SessionBusJoin::noStartedBus();
    // On a thread of its own, failed at a deadline: a fork that waits for a
    // child that never ends would hang.
    std::promise<bool> connected;
    std::future<bool> joined = connected.get_future();
    std::thread([connected = std::move(connected)]() mutable {
        SessionBusJoin join;
        join.restoreEnvironment();
        // The accessibility bridge's ask, on the main thread, comes later.
        connected.set_value(QDBusConnection::sessionBus().isConnected());
    }).detach();
    ASSERT_EQ(joined.wait_for(std::chrono::milliseconds(testCeilingMs(10000))), std::future_status::ready);
    EXPECT_FALSE(joined.get());
    EXPECT_EQ(forks.load(), 0) << "no bus started";
    EXPECT_FALSE(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")) << "the environment is as it was";
    // Asked again, the toolkit keeps the connection it failed to make.
    EXPECT_FALSE(QDBusConnection::sessionBus().isConnected());
    EXPECT_EQ(forks.load(), 0);
}

} // namespace
