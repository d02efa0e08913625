// A later start of the real program against the running launcher when the
// hand-over cannot be the usual one: a command line too long for it, and a
// launcher that is ending. Never two launchers on one state, never a start
// that says it handed over to a launcher that is gone.
#include "app/e2e/e2e_support.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

using namespace e2e;

class HandOverEndToEndTest : public e2e::ThreeAppTest
{
};

// A start whose command line is longer than the running launcher takes is
// refused: it says so in one line and ends with status 1, and the running
// launcher keeps its socket (the next start still reaches it).
TEST_F(HandOverEndToEndTest, ACommandLineTooLongIsRefusedAndNoSecondLauncherStarts)
{
    Launcher first(environment());
    ASSERT_TRUE(first.start(arguments({QStringLiteral("--dump-windows")})));
    ASSERT_TRUE(first.waitFor(QStringLiteral("[ready] "), 1, kStartTimeoutMs)) << first.output().toStdString();

    const QString text(100000, QLatin1Char('a'));
    Launcher later(environment());
    ASSERT_TRUE(later.start(arguments({QStringLiteral("--show"), QStringLiteral("--search"), text,
                                       QStringLiteral("--search"), text, QStringLiteral("--search"), text})));
    EXPECT_EQ(later.waitForExit(kStartTimeoutMs), 1) << later.output().left(2000).toStdString();
    const QStringList lines = later.lines();
    ASSERT_EQ(lines.size(), 1) << later.output().left(2000).toStdString();
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("[instance] refused by the running launcher socket=")))
        << lines.first().toStdString();
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral(" reason=too-long limit=65536"))) << lines.first().toStdString();
    EXPECT_TRUE(first.waitFor(QStringLiteral("[instance] refused message bytes="))) << first.output().toStdString();

    Launcher next(environment());
    ASSERT_TRUE(next.start(arguments({QStringLiteral("--show")})));
    EXPECT_EQ(next.waitForExit(), 0) << next.output().toStdString();
    EXPECT_TRUE(next.output().contains(QStringLiteral("[instance] handed over"))) << next.output().toStdString();
    EXPECT_TRUE(first.waitFor(QStringLiteral("[instance] reopen"))) << first.output().toStdString();
    EXPECT_EQ(first.terminate(), 0) << first.output().toStdString();
}

// A start that comes while the launcher ends either reaches it (the launcher
// takes its line before it goes) or becomes the next launcher. The ending
// launcher is held (SIGSTOP) once it has heard SIGTERM, so that the start
// surely comes during its shutdown.
TEST_F(HandOverEndToEndTest, AStartDuringShutdownReachesTheLauncherOrBecomesTheNextOne)
{
    Launcher first(environment());
    ASSERT_TRUE(first.start(arguments({QStringLiteral("--dump-windows")})));
    ASSERT_TRUE(first.waitFor(QStringLiteral("[ready] "), 1, kStartTimeoutMs)) << first.output().toStdString();

    const pid_t firstProcess = pid_t(first.processId());
    ASSERT_EQ(::kill(firstProcess, SIGTERM), 0);
    ASSERT_TRUE(first.waitFor(QStringLiteral("[signals] received signal=15"))) << first.output().toStdString();
    ASSERT_EQ(::kill(firstProcess, SIGSTOP), 0);

    Launcher later(environment());
    ASSERT_TRUE(later.start(arguments({QStringLiteral("--show")})));
    const bool settled =
        eventually([&] { return !later.isRunning() || later.count(QStringLiteral("[ready] ")) > 0; }, kStartTimeoutMs);
    ::kill(firstProcess, SIGCONT);
    ASSERT_TRUE(settled) << later.output().toStdString();

    if (later.isRunning()) {
        // The next launcher: the ending one had let its socket go.
        EXPECT_EQ(first.waitForExit(), 0) << first.output().toStdString();
        EXPECT_EQ(first.count(QStringLiteral("[instance] reopen")), 0) << first.output().toStdString();
        EXPECT_EQ(later.terminate(), 0) << later.output().toStdString();
    } else {
        // Handed over: the ending launcher took the line before it went.
        EXPECT_EQ(later.waitForExit(), 0) << later.output().toStdString();
        EXPECT_TRUE(later.output().contains(QStringLiteral("[instance] handed over"))) << later.output().toStdString();
        EXPECT_EQ(first.waitForExit(), 0) << first.output().toStdString();
        EXPECT_EQ(first.count(QStringLiteral("[instance] reopen")), 1) << first.output().toStdString();
    }
}

} // namespace
