// The real tessellon binary beyond one screen: two monitors of one X screen
// (RandR monitors on the test's own Xvfb), the picture an X wallpaper setter
// publishes on the root window, two X servers with a launcher each, a second
// start that hands over without starting the toolkit, and Xft.dpi.
#include "app/e2e/e2e_support.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <sstream>

namespace {

using e2e::eventually;
using e2e::kStartTimeoutMs;
using e2e::Launcher;
using e2e::runTool;

const QString kReady = QStringLiteral("[ready] ");
const QString kWindowLine = QStringLiteral("[windows] launcher x=");

// The geometry of the n-th "[windows] <which>" line, as "x=… y=… w=… h=…".
QString windowGeometry(Launcher &launcher, const QString &which, int index)
{
    const QStringList lines = launcher.linesStartingWith(QStringLiteral("[windows] ") + which + QLatin1Char(' '));
    if (index >= lines.size())
        return QString();
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral(R"((x=-?\d+ y=-?\d+ w=\d+ h=\d+))")).match(lines.at(index));
    return match.hasMatch() ? match.captured(1) : QString();
}

// A desktop of two monitors side by side, LEFT and RIGHT, each 1280x800, on
// one X screen, LEFT first (Qt's primary screen).
class TwoMonitorsTest : public testing::Test
{
protected:
    static constexpr int monitorWidth = 1280;
    static constexpr int monitorHeight = 800;

    void SetUp() override
    {
        const std::optional<QString> failure = m_display.start(2 * monitorWidth, monitorHeight);
        ASSERT_FALSE(failure) << failure->toStdString();
        for (const char *name : {"Atlas", "Beacon", "Canvas"})
            m_home.addBundle(QString::fromLatin1(name));
        // The server keeps these monitors until it ends (-noreset).
        tool(QStringLiteral("xrandr"), {QStringLiteral("--setmonitor"), QStringLiteral("LEFT"),
                                        QStringLiteral("1280/340x800/190+0+0"), QStringLiteral("none")});
        tool(QStringLiteral("xrandr"), {QStringLiteral("--setmonitor"), QStringLiteral("RIGHT"),
                                        QStringLiteral("1280/340x800/190+1280+0"), QStringLiteral("none")});
    }

    QProcessEnvironment environment() const { return m_home.environment(m_display.display()); }
    QStringList arguments(const QStringList &extra) const
    {
        return QStringList{QStringLiteral("--state-dir"), m_home.stateDirectory()} + extra;
    }
    void tool(const QString &program, const QStringList &arguments) const
    {
        const e2e::Outcome outcome = runTool(program, arguments, environment());
        ASSERT_EQ(outcome.exitCode, 0) << program.toStdString() << " " << arguments.join(' ').toStdString() << ": "
                                       << outcome.output.toStdString();
    }
    void movePointer(int x, int y) const
    {
        tool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(x), QString::number(y)});
    }

    // Starts `launcher` shown with the pointer on the right monitor, and
    // waits for its backdrop: the part of the desktop picture on that monitor.
    void showOnTheRightMonitor(Launcher &launcher) const
    {
        movePointer(monitorWidth + monitorWidth / 2, monitorHeight / 2);
        ASSERT_TRUE(launcher.start(
            arguments({QStringLiteral("--dump-windows"), QStringLiteral("--show"), QStringLiteral("--no-event-tap")})));
        ASSERT_TRUE(launcher.waitFor(QStringLiteral("[wallpaper] picture "), 1, kStartTimeoutMs))
            << launcher.output().toStdString();
        ASSERT_TRUE(
            launcher.line(QStringLiteral("[wallpaper] picture ")).endsWith(QStringLiteral("?x=1280&y=0&w=1280&h=800")))
            << launcher.output().toStdString();
    }

    void writeDefaults(const QByteArray &json) const
    {
        const QString path = m_home.filePath(QStringLiteral("config/Tessellon/defaults.json"));
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
    }

    static QString leftFrame() { return QStringLiteral("x=0 y=0 w=1280 h=800"); }
    static QString rightFrame() { return QStringLiteral("x=1280 y=0 w=1280 h=800"); }

    e2e::VirtualDisplay m_display;
    e2e::Home m_home;
};

enum class Trigger { hotKey, hotCorner, secondStart };

void PrintTo(Trigger trigger, std::ostream *os)
{
    *os << (trigger == Trigger::hotKey ? "hotKey" : trigger == Trigger::hotCorner ? "hotCorner" : "secondStart");
}

class UserMonitorTest : public TwoMonitorsTest, public testing::WithParamInterface<Trigger>
{
};

// The launcher opens on the monitor the pointer is on, whatever brings it
// up, and not on Qt's primary screen.
TEST_P(UserMonitorTest, TheLauncherShowsOnThePointersMonitor)
{
    if (GetParam() == Trigger::hotCorner)
        writeDefaults(R"({"Tessellon.hotCorner": "topLeft"})");
    movePointer(monitorWidth / 2, monitorHeight / 2);

    Launcher launcher(environment());
    // Hidden at start (a window dump without "--show"): every show writes a
    // window line after the one of start-up.
    ASSERT_TRUE(launcher.start(arguments({QStringLiteral("--dump-windows"), QStringLiteral("--no-event-tap")})));
    ASSERT_TRUE(launcher.waitFor(kReady, 1, kStartTimeoutMs)) << launcher.output().toStdString();
    EXPECT_EQ(windowGeometry(launcher, QStringLiteral("launcher"), 0), leftFrame());

    switch (GetParam()) {
    case Trigger::hotKey:
        movePointer(monitorWidth + monitorWidth / 2, monitorHeight / 2);
        tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+space")});
        break;
    case Trigger::hotCorner:
        // RIGHT's top left corner.
        movePointer(monitorWidth, 0);
        break;
    case Trigger::secondStart: {
        movePointer(monitorWidth + monitorWidth / 2, monitorHeight / 2);
        Launcher second(environment());
        ASSERT_TRUE(second.start(arguments({QStringLiteral("--show")})));
        EXPECT_EQ(second.waitForExit(), 0) << second.output().toStdString();
        break;
    }
    }
    // Each window line is followed by the screens as the launcher saw them.
    ASSERT_TRUE(launcher.waitFor(QStringLiteral("[screens] "), 2)) << launcher.output().toStdString();
    EXPECT_EQ(windowGeometry(launcher, QStringLiteral("launcher"), 1), rightFrame()) << launcher.output().toStdString();
    EXPECT_TRUE(launcher.linesStartingWith(QStringLiteral("[screens] ")).value(1).contains(
        QStringLiteral("\"frame=(1280.0, 0.0, 1280.0, 800.0) visible=(1280.0, 0.0, 1280.0, 800.0) main=true\"")))
        << launcher.output().toStdString();
    EXPECT_EQ(launcher.terminate(), 0) << launcher.output().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Triggers, UserMonitorTest,
                         testing::Values(Trigger::hotKey, Trigger::hotCorner, Trigger::secondStart),
                         [](const testing::TestParamInfo<Trigger> &info) {
                             std::ostringstream name;
                             PrintTo(info.param, &name);
                             return name.str();
                         });

// The settings window opens in the middle of the pointer's monitor, above
// the launcher there.
TEST_F(TwoMonitorsTest, TheSettingsWindowOpensOnThePointersMonitor)
{
    movePointer(monitorWidth + monitorWidth / 2, monitorHeight / 2);
    Launcher launcher(environment());
    ASSERT_TRUE(launcher.start(arguments({QStringLiteral("--dump-windows"), QStringLiteral("--show"),
                                          QStringLiteral("--settings"), QStringLiteral("--no-event-tap")})));
    ASSERT_TRUE(launcher.waitFor(QStringLiteral("[windows] settings "), 1, kStartTimeoutMs))
        << launcher.output().toStdString();
    EXPECT_EQ(windowGeometry(launcher, QStringLiteral("launcher"), 0), rightFrame());
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral(R"(x=(-?\d+) y=(-?\d+) w=(\d+) h=(\d+))"))
            .match(windowGeometry(launcher, QStringLiteral("settings"), 0));
    ASSERT_TRUE(match.hasMatch()) << launcher.output().toStdString();
    const int centre = match.captured(1).toInt() + match.captured(3).toInt() / 2;
    EXPECT_NEAR(centre, monitorWidth + monitorWidth / 2, 2) << launcher.output().toStdString();
    EXPECT_EQ(launcher.terminate(), 0) << launcher.output().toStdString();
}

// A second start's "--settings" opens the window on the monitor the pointer
// is on by then.
TEST_F(TwoMonitorsTest, ASecondStartsSettingsWindowOpensOnThePointersMonitor)
{
    movePointer(monitorWidth / 2, monitorHeight / 2);
    Launcher launcher(environment());
    ASSERT_TRUE(launcher.start(
        arguments({QStringLiteral("--dump-windows"), QStringLiteral("--show"), QStringLiteral("--no-event-tap")})));
    ASSERT_TRUE(launcher.waitFor(kReady, 1, kStartTimeoutMs)) << launcher.output().toStdString();

    movePointer(monitorWidth + monitorWidth / 2, monitorHeight / 2);
    Launcher second(environment());
    ASSERT_TRUE(second.start(arguments({QStringLiteral("--settings")})));
    EXPECT_EQ(second.waitForExit(), 0) << second.output().toStdString();

    // The settings window is the one visible window named otherwise than the
    // launcher's.
    const auto settingsX = [&]() -> std::optional<int> {
        const e2e::Outcome found =
            runTool(QStringLiteral("xdotool"),
                    {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                     QStringLiteral("^Tessellon .+")},
                    environment());
        const QStringList ids = found.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (found.exitCode != 0 || ids.size() != 1)
            return std::nullopt;
        const e2e::Outcome geometry = runTool(QStringLiteral("xdotool"),
                                              {QStringLiteral("getwindowgeometry"), ids.first().trimmed()}, environment());
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral(R"(Position: (-?\d+),(-?\d+))")).match(geometry.output);
        if (!match.hasMatch())
            return std::nullopt;
        return match.captured(1).toInt();
    };
    std::optional<int> x;
    ASSERT_TRUE(eventually([&] { return (x = settingsX()).has_value(); })) << launcher.output().toStdString();
    EXPECT_GE(*x, monitorWidth) << launcher.output().toStdString();
    EXPECT_LT(*x, 2 * monitorWidth);
    EXPECT_EQ(launcher.terminate(), 0) << launcher.output().toStdString();
}

// A window of another program over `area`, as a notification or a dialog
// is, until close() or the end of its connection.
class CoveringWindow
{
public:
    CoveringWindow(const QString &display, const QRect &area)
        : m_connection(xcb_connect(display.toLocal8Bit().constData(), nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        const uint32_t values[] = {screen->black_pixel};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, int16_t(area.x()),
                          int16_t(area.y()), uint16_t(area.width()), uint16_t(area.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, values);
        xcb_map_window(m_connection, m_window);
        roundTrip();
        m_shown = true;
    }
    ~CoveringWindow() { xcb_disconnect(m_connection); }
    bool shown() const { return m_shown; }

    // Gone, and what it covered exposed again, once this returns.
    void close()
    {
        xcb_destroy_window(m_connection, m_window);
        roundTrip();
    }

private:
    void roundTrip() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    xcb_connection_t *m_connection;
    xcb_window_t m_window = 0;
    bool m_shown = false;
};

// Where the settings window was placed, it stays while it is open: once the
// pointer has gone to the other monitor, neither a window of another program
// that covered part of it going away nor a later start that brings the
// launcher up on that monitor takes it there. A bare server frames no window.
TEST_F(TwoMonitorsTest, TheOpenSettingsWindowStaysOnItsMonitor)
{
    movePointer(monitorWidth / 2, monitorHeight / 2);
    Launcher launcher(environment());
    ASSERT_TRUE(launcher.start(
        arguments({QStringLiteral("--show"), QStringLiteral("--settings"), QStringLiteral("--no-event-tap"),
                   QStringLiteral("--language"), QStringLiteral("en")})));
    ASSERT_TRUE(launcher.waitFor(kReady, 1, kStartTimeoutMs)) << launcher.output().toStdString();
    QList<qulonglong> windows;
    ASSERT_TRUE(eventually([&] {
        windows = e2e::viewableWindowsNamed(m_display.display(), QStringLiteral("Tessellon Settings"));
        return windows.size() == 1;
    })) << launcher.output().toStdString();
    // A later start's page choice is logged once the launcher has taken the
    // start in; what the display told it before (the mapping, an exposure)
    // it has handled by then.
    const auto settle = [&](int tab) {
        Launcher second(environment());
        ASSERT_TRUE(second.start(
            arguments({QStringLiteral("--settings"), QStringLiteral("--settings-tab"), QString::number(tab)})));
        ASSERT_EQ(second.waitForExit(), 0) << second.output().toStdString();
        ASSERT_TRUE(launcher.waitForLine(QStringLiteral("[settings] tab=%1 pages=5").arg(tab)))
            << launcher.output().toStdString();
    };
    ASSERT_NO_FATAL_FAILURE(settle(1));
    const auto describe = [](const QRect &frame) {
        return QStringLiteral("%1,%2 %3x%4")
            .arg(frame.x())
            .arg(frame.y())
            .arg(frame.width())
            .arg(frame.height())
            .toStdString();
    };
    const QRect left(0, 0, monitorWidth, monitorHeight);
    const QRect placed = e2e::topLevelGeometry(m_display.display(), windows.first());
    ASSERT_TRUE(left.contains(placed)) << describe(placed);

    movePointer(monitorWidth + monitorWidth / 2, monitorHeight / 2);
    CoveringWindow cover(m_display.display(), QRect(placed.center(), QSize(200, 100)));
    ASSERT_TRUE(cover.shown());
    cover.close();
    ASSERT_NO_FATAL_FAILURE(settle(2));
    const QRect after = e2e::topLevelGeometry(m_display.display(), windows.first());
    EXPECT_TRUE(after == placed) << "placed at " << describe(placed) << ", then at " << describe(after);
    EXPECT_EQ(launcher.terminate(), 0) << launcher.output().toStdString();
}

// What an X wallpaper setter (feh, nitrogen, hsetroot) does: a pixmap over
// the whole root window, published as _XROOTPMAP_ID. The pixmap lives as
// long as this connection.
class RootPixmap
{
public:
    explicit RootPixmap(const QString &display)
        : m_connection(xcb_connect(display.toLocal8Bit().constData(), nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const xcb_pixmap_t pixmap = xcb_generate_id(m_connection);
        xcb_create_pixmap(m_connection, screen->root_depth, pixmap, screen->root, screen->width_in_pixels,
                          screen->height_in_pixels);
        const xcb_gcontext_t gc = xcb_generate_id(m_connection);
        const uint32_t green = 0x00ff00;
        xcb_create_gc(m_connection, gc, pixmap, XCB_GC_FOREGROUND, &green);
        const xcb_rectangle_t all{0, 0, screen->width_in_pixels, screen->height_in_pixels};
        xcb_poly_fill_rectangle(m_connection, pixmap, gc, 1, &all);
        xcb_free_gc(m_connection, gc);
        const char *name = "_XROOTPMAP_ID";
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        if (!atom)
            return;
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, screen->root, atom->atom, XCB_ATOM_PIXMAP, 32, 1,
                            &pixmap);
        std::free(atom);
        // A round trip: the property is set before anyone looks.
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        m_published = true;
    }
    ~RootPixmap() { xcb_disconnect(m_connection); }
    bool published() const { return m_published; }

private:
    xcb_connection_t *m_connection;
    bool m_published = false;
};

// The backdrop is the root window's picture, the part of it on the monitor
// the launcher opens on.
TEST_F(TwoMonitorsTest, TheRootWindowsPictureOfThePointersMonitorIsTheBackdrop)
{
    const RootPixmap setter(m_display.display());
    ASSERT_TRUE(setter.published());
    Launcher launcher(environment());
    ASSERT_NO_FATAL_FAILURE(showOnTheRightMonitor(launcher));
    EXPECT_TRUE(launcher.line(QStringLiteral("[wallpaper] picture "))
                    .startsWith(QStringLiteral("[wallpaper] picture url=x-root-pixmap:0x")))
        << launcher.output().toStdString();
    EXPECT_EQ(launcher.terminate(), 0) << launcher.output().toStdString();
}

// The monitor the launcher is shown on is unplugged while the pointer is on
// the other one: the launcher moves there, a monitor of the same size, and
// its backdrop is the part of the root window's picture on that monitor, not
// on the one it left.
TEST_F(TwoMonitorsTest, AShownLaunchersBackdropFollowsItToAnotherMonitorOfTheSameSize)
{
    const RootPixmap setter(m_display.display());
    ASSERT_TRUE(setter.published());
    Launcher launcher(environment());
    ASSERT_NO_FATAL_FAILURE(showOnTheRightMonitor(launcher));

    movePointer(monitorWidth / 2, monitorHeight / 2);
    tool(QStringLiteral("xrandr"), {QStringLiteral("--delmonitor"), QStringLiteral("RIGHT")});
    ASSERT_TRUE(eventually([&] {
        const QStringList windows = launcher.linesStartingWith(kWindowLine);
        return !windows.isEmpty() && windows.last().startsWith(kWindowLine + QStringLiteral("0 y=0 w=1280 h=800"));
    })) << launcher.output().toStdString();
    ASSERT_TRUE(launcher.waitFor(QStringLiteral("[wallpaper] picture "), 2)) << launcher.output().toStdString();
    EXPECT_TRUE(launcher.linesStartingWith(QStringLiteral("[wallpaper] picture "))
                    .value(1)
                    .endsWith(QStringLiteral("?x=0&y=0&w=1280&h=800")))
        << launcher.output().toStdString();
    EXPECT_EQ(launcher.terminate(), 0) << launcher.output().toStdString();
}

// Two X servers, one home: each display has a launcher of its own, and a
// later start reaches the one on its display.
TEST(TwoDisplaysTest, EachDisplayHasItsOwnLauncher)
{
    e2e::VirtualDisplay first;
    e2e::VirtualDisplay second;
    ASSERT_FALSE(first.start());
    ASSERT_FALSE(second.start());
    e2e::Home home;
    home.addBundle(QStringLiteral("Atlas"));
    const QStringList state{QStringLiteral("--state-dir"), home.stateDirectory()};
    const QStringList quiet = state + QStringList{QStringLiteral("--dump-windows"), QStringLiteral("--no-event-tap")};

    Launcher one(home.environment(first.display()));
    ASSERT_TRUE(one.start(quiet));
    ASSERT_TRUE(one.waitFor(kReady, 1, kStartTimeoutMs)) << one.output().toStdString();
    Launcher two(home.environment(second.display()));
    ASSERT_TRUE(two.start(quiet));
    ASSERT_TRUE(two.waitFor(kReady, 1, kStartTimeoutMs)) << two.output().toStdString();
    EXPECT_FALSE(two.output().contains(QStringLiteral("[instance] handed over"))) << two.output().toStdString();

    Launcher later(home.environment(second.display()));
    ASSERT_TRUE(later.start(state + QStringList{QStringLiteral("--show")}));
    EXPECT_EQ(later.waitForExit(), 0) << later.output().toStdString();
    EXPECT_TRUE(later.output().contains(QStringLiteral("[instance] handed over"))) << later.output().toStdString();
    ASSERT_TRUE(two.waitFor(kWindowLine, 2)) << two.output().toStdString();
    EXPECT_EQ(two.count(QStringLiteral("[instance] reopen")), 1);
    EXPECT_EQ(one.count(QStringLiteral("[instance] reopen")), 0) << one.output().toStdString();

    // A later start hands over before it starts the toolkit: a platform Qt
    // does not have, which would end it at once, is never loaded.
    QProcessEnvironment noToolkit = home.environment(first.display());
    noToolkit.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
    Launcher bare(noToolkit);
    ASSERT_TRUE(bare.start(state + QStringList{QStringLiteral("--show")}));
    EXPECT_EQ(bare.waitForExit(), 0) << bare.output().toStdString();
    EXPECT_TRUE(bare.output().contains(QStringLiteral("[instance] handed over"))) << bare.output().toStdString();
    ASSERT_TRUE(one.waitFor(kWindowLine, 2)) << one.output().toStdString();
    EXPECT_EQ(one.count(QStringLiteral("[instance] reopen")), 1);

    EXPECT_EQ(one.terminate(), 0) << one.output().toStdString();
    EXPECT_EQ(two.terminate(), 0) << two.output().toStdString();
}

// Xft.dpi 192, the way Xfce, i3 and openbox users ask for a high-density
// screen, doubles the interface, once: the scale comes from Qt alone (a
// factor of the launcher's own on top of it would double it again).
TEST(XftDpiTest, Dpi192GivesADevicePixelRatioOf2)
{
    e2e::VirtualDisplay display;
    ASSERT_FALSE(display.start());
    e2e::Home home;
    home.addBundle(QStringLiteral("Atlas"));
    const QString resources = home.filePath(QStringLiteral("resources"));
    {
        QFile file(resources);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Xft.dpi: 192\n");
    }
    QProcessEnvironment environment = home.environment(display.display());
    environment.remove(QStringLiteral("QT_SCALE_FACTOR"));
    environment.remove(QStringLiteral("QT_SCREEN_SCALE_FACTORS"));
    ASSERT_EQ(runTool(QStringLiteral("xrdb"), {QStringLiteral("-load"), resources}, environment).exitCode, 0);
    const QStringList arguments{QStringLiteral("--state-dir"), home.stateDirectory(), QStringLiteral("--dump-windows"),
                                QStringLiteral("--show"), QStringLiteral("--no-event-tap")};
    {
        Launcher launcher(environment);
        ASSERT_TRUE(launcher.start(arguments));
        ASSERT_TRUE(launcher.waitFor(kWindowLine, 1, kStartTimeoutMs)) << launcher.output().toStdString();
        EXPECT_TRUE(launcher.lines().contains(QStringLiteral("[display] dpr=2"))) << launcher.output().toStdString();
        // The screen's 1280x800 pixels are 640x400 logical pixels.
        EXPECT_EQ(windowGeometry(launcher, QStringLiteral("launcher"), 0), QStringLiteral("x=0 y=0 w=640 h=400"));
        EXPECT_EQ(launcher.terminate(), 0) << launcher.output().toStdString();
    }
    // Turned off, the screen's pixels are logical ones again.
    environment.insert(QStringLiteral("QT_ENABLE_HIGHDPI_SCALING"), QStringLiteral("0"));
    Launcher launcher(environment);
    ASSERT_TRUE(launcher.start(arguments));
    ASSERT_TRUE(launcher.waitFor(kWindowLine, 1, kStartTimeoutMs)) << launcher.output().toStdString();
    EXPECT_TRUE(launcher.lines().contains(QStringLiteral("[display] dpr=1"))) << launcher.output().toStdString();
    EXPECT_EQ(windowGeometry(launcher, QStringLiteral("launcher"), 0), QStringLiteral("x=0 y=0 w=1280 h=800"));
    EXPECT_EQ(launcher.terminate(), 0) << launcher.output().toStdString();
}

} // namespace
