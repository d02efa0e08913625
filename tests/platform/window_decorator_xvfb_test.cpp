// The launcher window's desktop hints, fill and compositing check on a real X
// server: a private Xvfb, the probe program showing the window, xprop reading
// its properties.
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <memory>
#include <optional>
#include <unistd.h>

namespace {

constexpr int kWaitMs = 20000;

// Reads one line from `process`, waiting as long as needed (up to kWaitMs).
QString readLine(QProcess &process)
{
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(testCeilingMs(kWaitMs)))
            return {};
    }
    return QString::fromUtf8(process.readLine()).trimmed();
}

// What the process `pid` holds of its shared mapping of `bytes` (page
// aligned), in kB: nothing when it has no such mapping.
std::optional<qint64> residentKbOfSharedMapping(qint64 pid, qint64 bytes)
{
    QFile smaps(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (!smaps.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A mapping's first line ends its permissions with "s" when shared.
    static const QRegularExpression mapping(QStringLiteral("^[0-9a-f]+-[0-9a-f]+ \\S{3}(\\S) "));
    static const QRegularExpression field(QStringLiteral("^(Size|Rss):\\s+(\\d+) kB"));
    bool shared = false;
    qint64 size = -1;
    // A file of /proc has no size: read to its end, not to its size.
    const QStringList lines = QString::fromLatin1(smaps.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QRegularExpressionMatch start = mapping.match(line);
        if (start.hasMatch()) {
            shared = start.captured(1) == QLatin1String("s");
            size = -1;
            continue;
        }
        const QRegularExpressionMatch match = field.match(line);
        if (!shared || !match.hasMatch())
            continue;
        if (match.captured(1) == QLatin1String("Size"))
            size = match.captured(2).toLongLong();
        else if (size * 1024 == bytes)
            return match.captured(2).toLongLong();
    }
    return std::nullopt;
}

class XvfbWindowHints : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // -displayfd: the server picks a free display and prints its number
        // once it accepts connections, so there is neither a race nor a wait.
        // Without GLX, whose software renderer doubles the server's start.
        xvfb.setProgram(QStringLiteral("Xvfb"));
        xvfb.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                           QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                           QStringLiteral("tcp"), QStringLiteral("-extension"), QStringLiteral("GLX")});
        xvfb.setProcessChannelMode(QProcess::SeparateChannels);
        xvfb.start();
        ASSERT_TRUE(xvfb.waitForStarted(testCeilingMs(kWaitMs))) << "Xvfb is required (scripts/install-deps.sh installs it)";
        const QString number = readLine(xvfb);
        ASSERT_FALSE(number.isEmpty()) << "Xvfb did not report its display";
        display = QStringLiteral(":") + number;
    }

    void TearDown() override
    {
        if (probe.state() != QProcess::NotRunning) {
            probe.closeWriteChannel();
            if (!probe.waitForFinished(testCeilingMs(kWaitMs)))
                probe.kill();
            probe.waitForFinished();
        }
        if (xvfb.state() != QProcess::NotRunning) {
            xvfb.terminate();
            if (!xvfb.waitForFinished(testCeilingMs(kWaitMs)))
                xvfb.kill();
            xvfb.waitForFinished();
        }
    }

    QString startProbe()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        probe.setProcessEnvironment(environment);
        probe.setProgram(QStringLiteral(WINDOW_HINTS_PROBE));
        probe.start();
        if (!probe.waitForStarted(testCeilingMs(kWaitMs)))
            return {};
        const QString line = readLine(probe);
        if (!line.startsWith(QStringLiteral("window=")))
            return {};
        return line.mid(7);
    }

    QString command(const char *text)
    {
        probe.write(text);
        probe.write("\n");
        probe.waitForBytesWritten(testCeilingMs(kWaitMs));
        return readLine(probe);
    }

    QString xprop(const QStringList &arguments)
    {
        QProcess tool;
        tool.start(QStringLiteral("xprop"), QStringList{QStringLiteral("-display"), display} + arguments);
        if (!tool.waitForFinished(testCeilingMs(kWaitMs)))
            return {};
        return QString::fromUtf8(tool.readAllStandardOutput());
    }

    void expectOverlayHints(const QString &window)
    {
        const QString state = xprop({QStringLiteral("-id"), window, QStringLiteral("_NET_WM_STATE")});
        for (const char *atom : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR",
                                 "_NET_WM_STATE_SKIP_PAGER"})
            EXPECT_TRUE(state.contains(QLatin1String(atom))) << atom << " missing in: " << state.toStdString();
        const QString desktop = xprop({QStringLiteral("-id"), window, QStringLiteral("_NET_WM_DESKTOP")});
        EXPECT_TRUE(desktop.contains(QRegularExpression(QStringLiteral("_NET_WM_DESKTOP\\(CARDINAL\\) = 4294967295\\s*$"))))
            << desktop.toStdString();
    }

    QProcess xvfb;
    QProcess probe;
    QString display;
};

TEST_F(XvfbWindowHints, ShownWindowIsAboveStickyAndOutOfTaskBarAndPager)
{
    const QString window = startProbe();
    ASSERT_FALSE(window.isEmpty()) << "the probe did not show its window";
    expectOverlayHints(window);
}

// A window manager removes the state of a withdrawn window; the hints must be
// back after the next show.
TEST_F(XvfbWindowHints, HintsReturnAfterTheWindowManagerDroppedThem)
{
    const QString window = startProbe();
    ASSERT_FALSE(window.isEmpty());
    ASSERT_EQ(command("hide"), QStringLiteral("hidden"));
    xprop({QStringLiteral("-id"), window, QStringLiteral("-remove"), QStringLiteral("_NET_WM_STATE")});
    xprop({QStringLiteral("-id"), window, QStringLiteral("-remove"), QStringLiteral("_NET_WM_DESKTOP")});
    ASSERT_FALSE(xprop({QStringLiteral("-id"), window, QStringLiteral("_NET_WM_STATE")})
                     .contains(QStringLiteral("SKIP_PAGER")));
    ASSERT_EQ(command("show"), QStringLiteral("shown"));
    expectOverlayHints(window);
}

// A compositing manager is known by the selection it holds on its screen.
TEST_F(XvfbWindowHints, CompositingIsSeenWhileAManagerHoldsItsSelection)
{
    ASSERT_FALSE(startProbe().isEmpty());
    EXPECT_EQ(command("compositing"), QStringLiteral("compositing=0"));

    const auto closeDisplay = [](Display *d) { XCloseDisplay(d); };
    std::unique_ptr<Display, decltype(closeDisplay)> manager(XOpenDisplay(display.toLocal8Bit().constData()),
                                                             closeDisplay);
    ASSERT_NE(manager, nullptr);
    const Window owner = XCreateSimpleWindow(manager.get(), DefaultRootWindow(manager.get()), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(manager.get(), XInternAtom(manager.get(), "_NET_WM_CM_S0", False), owner, CurrentTime);
    XSync(manager.get(), False);
    EXPECT_EQ(command("compositing"), QStringLiteral("compositing=1"));

    manager.reset();
    EXPECT_EQ(command("compositing"), QStringLiteral("compositing=0"));
}

// With one monitor, the user's screen is known without asking the server
// where the pointer is: every show asks for that screen, while the server is
// busy putting the window up, and would wait for each answer.
TEST_F(XvfbWindowHints, OneMonitorIsTheUsersScreenWithoutAskingTheServer)
{
    ASSERT_FALSE(startProbe().isEmpty());
    EXPECT_EQ(command("user-screen").toStdString(), "screen=1280x800 requests=0");
}

// The server fills a window with its background as it maps, before the
// program paints: in the window's own pixel layout, premultiplied with alpha
// at depth 32 and as over black at depth 24.
TEST_F(XvfbWindowHints, TheServerFillsTheWindowBeforeItPaints)
{
    ASSERT_FALSE(startProbe().isEmpty());
    EXPECT_EQ(command("fill 24 #80c86432"), QStringLiteral("pixel=643219"));
    EXPECT_EQ(command("fill 32 #80c86432"), QStringLiteral("pixel=80643219"));
    EXPECT_EQ(command("fill 24 #ff0000ff"), QStringLiteral("pixel=ff"));
}

// The server maps the memory a window's frames are shared through as it
// first reads it: read ahead, the mapping is whole before the window's first
// frame, which then copies without waiting for thousands of page faults.
TEST_F(XvfbWindowHints, TheServerHoldsAWindowsWholeFrameMemoryBeforeItsFirstFrame)
{
    ASSERT_FALSE(startProbe().isEmpty());
    const QRegularExpressionMatch answer =
        QRegularExpression(QStringLiteral("^bytes=(\\d+) worker=1$")).match(command("store-ahead"));
    ASSERT_TRUE(answer.hasMatch()) << "no worker read the store ahead";
    const qint64 page = sysconf(_SC_PAGESIZE);
    const qint64 bytes = (answer.captured(1).toLongLong() + page - 1) / page * page;
    ASSERT_GT(bytes, 0);
    const std::optional<qint64> resident = residentKbOfSharedMapping(xvfb.processId(), bytes);
    ASSERT_TRUE(resident.has_value()) << "the server shares no memory of the store's size";
    EXPECT_EQ(*resident * 1024, bytes) << "pages of the store the server has not mapped";
}

} // namespace
