#include "termination_signals.h"

#include "support/temp_env.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <unistd.h>

namespace {

struct SignalRow
{
    const char *name;
    int signal;
};

class TerminationSignalsTest : public ::testing::TestWithParam<SignalRow>
{
};

// Sets what a signal does for one test and puts back what it did before.
class ScopedDisposition
{
public:
    ScopedDisposition(int signal, void (*handler)(int)) : m_signal(signal)
    {
        struct sigaction action = {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, &m_previous);
    }
    ~ScopedDisposition() { ::sigaction(m_signal, &m_previous, nullptr); }

    ScopedDisposition(const ScopedDisposition &) = delete;
    ScopedDisposition &operator=(const ScopedDisposition &) = delete;

private:
    int m_signal;
    struct sigaction m_previous = {};
};

void (*dispositionOf(int signal))(int)
{
    struct sigaction current = {};
    ::sigaction(signal, nullptr, &current);
    return current.sa_handler;
}

// Runs `send` with `handlers` installed, then the event loop until the
// callback's first call: the signals it received, none of them inside the
// signal handler itself.
QList<int> receivedThroughTheLoop(TerminationSignals &handlers, const std::function<void()> &send)
{
    QEventLoop loop;
    QList<int> received;
    handlers.onTerminate = [&](int signal) {
        received.append(signal);
        loop.quit();
    };
    send();
    EXPECT_TRUE(received.isEmpty()) << "nothing may run inside the signal handler";
    QTimer::singleShot(10000, &loop, [&] { loop.exit(1); }); // guard against a hang only
    EXPECT_EQ(loop.exec(), 0);
    return received;
}

// The signal is only noted by the handler; the callback runs from the event
// loop, where the application can save its session.
TEST_P(TerminationSignalsTest, SignalReachesCallbackThroughEventLoop)
{
    // As a launcher started from a terminal or the desktop has it.
    const ScopedDisposition asDefault(GetParam().signal, SIG_DFL);
    LogCapture log;
    TerminationSignals handlers;
    ASSERT_TRUE(handlers.install());
    EXPECT_EQ(receivedThroughTheLoop(handlers, [] { ASSERT_EQ(::kill(::getpid(), GetParam().signal), 0); }),
              QList<int>{GetParam().signal});
    EXPECT_TRUE(log.contains(QStringLiteral("[signals] received signal=%1").arg(GetParam().signal)));
}

// A launcher started under nohup has SIGHUP ignored, one started in the
// background of a script SIGINT and SIGQUIT: it was asked to outlive them
// (the terminal closing, a Ctrl-C meant for the script). Such a signal stays
// ignored; the others still end the launcher.
TEST_P(TerminationSignalsTest, SignalIgnoredAtStartStaysIgnored)
{
    const int ignored = GetParam().signal;
    const int other = ignored == SIGTERM ? SIGINT : SIGTERM;
    const ScopedDisposition asIgnored(ignored, SIG_IGN);
    const ScopedDisposition asDefault(other, SIG_DFL);
    {
        TerminationSignals handlers;
        ASSERT_TRUE(handlers.install());
        // Raised in this thread, each is delivered before raise() returns:
        // the ignored one would be in the pipe before the other.
        EXPECT_EQ(receivedThroughTheLoop(handlers,
                                         [&] {
                                             ASSERT_EQ(::raise(ignored), 0);
                                             ASSERT_EQ(::raise(other), 0);
                                         }),
                  QList<int>{other});
        EXPECT_EQ(dispositionOf(ignored), SIG_IGN);
    }
    EXPECT_EQ(dispositionOf(ignored), SIG_IGN);
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalsTest,
                         ::testing::Values(SignalRow{"SIGTERM", SIGTERM}, SignalRow{"SIGINT", SIGINT},
                                           SignalRow{"SIGHUP", SIGHUP}, SignalRow{"SIGQUIT", SIGQUIT}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TerminationSignals, DefaultCallbackQuitsTheApplication)
{
    TerminationSignals handlers;
    ASSERT_TRUE(handlers.install());
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    QObject guard;
    QTimer::singleShot(10000, &guard, [] { QCoreApplication::exit(7); }); // guard against a hang only
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

TEST(TerminationSignals, OneInstanceAtATimeAndHandlersRestored)
{
    struct sigaction before {};
    ::sigaction(SIGTERM, nullptr, &before);
    {
        LogCapture log;
        TerminationSignals first;
        TerminationSignals second;
        ASSERT_TRUE(first.install());
        EXPECT_FALSE(second.install());
        EXPECT_TRUE(log.contains(QStringLiteral("[signals] install failed reason=already-installed")));
        struct sigaction during {};
        ::sigaction(SIGTERM, nullptr, &during);
        EXPECT_NE(during.sa_handler, before.sa_handler);
    }
    struct sigaction after {};
    ::sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);

    // Installable again once the first is gone.
    TerminationSignals again;
    EXPECT_TRUE(again.install());
}

TEST(TerminationSignals, CallbackMayDestroyTheReceiver)
{
    auto *handlers = new TerminationSignals;
    ASSERT_TRUE(handlers->install());
    QEventLoop loop;
    int calls = 0;
    handlers->onTerminate = [&](int) {
        ++calls;
        delete handlers;
        loop.quit();
    };
    // Two signals arrive before the loop runs: the second must not reach a
    // deleted receiver.
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    ASSERT_EQ(::kill(::getpid(), SIGINT), 0);
    QTimer::singleShot(10000, &loop, [&] { loop.exit(1); });
    EXPECT_EQ(loop.exec(), 0);
    EXPECT_EQ(calls, 1);
}

} // namespace
