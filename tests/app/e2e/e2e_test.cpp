// The real tessellon binary on its own virtual X display: start-up, the log
// lines, the window, real key presses, the hand-over of a second start, and
// the state written on SIGTERM.
#include "app/e2e/e2e_support.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

using namespace e2e;

class EndToEndTest : public e2e::ThreeAppTest
{
public:
    bool launcherExists() const
    {
        return runTool(QStringLiteral("xdotool"),
                       {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Tessellon$")},
                       environment())
                   .exitCode == 0;
    }

    void pressKey(const QString &keys) const
    {
        const Outcome outcome = runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}, environment());
        ASSERT_EQ(outcome.exitCode, 0) << outcome.output.toStdString();
    }
};

TEST_F(EndToEndTest, StartsShowsItsWindowLogsReadyAndSavesTheLayoutOnSigterm)
{
    Launcher launcher(environment());
    ASSERT_TRUE(launcher.start(arguments({QStringLiteral("--show"), QStringLiteral("--dump-windows")})));
    ASSERT_TRUE(launcher.waitFor(QStringLiteral("[ready] "), 1, kStartTimeoutMs)) << launcher.output().toStdString();

    EXPECT_EQ(launcher.line(QStringLiteral("[language] startup=")),
              QStringLiteral("[language] startup=en preference=system override=none"));
    EXPECT_TRUE(launcher.line(QStringLiteral("[scan] ")).startsWith(QStringLiteral("[scan] apps=3 ")))
        << launcher.output().toStdString();
    EXPECT_TRUE(launcher.line(QStringLiteral("[ready] ")).contains(QStringLiteral(" apps=3 columns=7 rows=5 ")))
        << launcher.line(QStringLiteral("[ready] ")).toStdString();
    const QRegularExpression windowLine(QStringLiteral(R"(^\[windows\] launcher x=0 y=0 w=1280 h=800 id=(\S+)$)"));
    const QRegularExpressionMatch window = windowLine.match(launcher.line(QStringLiteral("[windows] launcher")));
    EXPECT_TRUE(window.hasMatch()) << launcher.output().toStdString();
    EXPECT_TRUE(launcher.line(QStringLiteral("[screens] ")).contains(QStringLiteral("main=true")));
    EXPECT_TRUE(eventually([&] { return launcherVisible(); }));
    // No compositing manager runs here: the window has no alpha channel the
    // server would only ignore.
    const Outcome info = runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window.captured(1)}, environment());
    EXPECT_TRUE(info.output.contains(QStringLiteral("Depth: 24"))) << info.output.toStdString();

    EXPECT_EQ(launcher.terminate(), 0) << launcher.output().toStdString();
    QFile layout(QDir(m_home.stateDirectory()).filePath(QStringLiteral("layout.json")));
    ASSERT_TRUE(layout.open(QIODevice::ReadOnly));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(layout.readAll(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    ASSERT_TRUE(document.isObject());
    const QByteArray text = document.toJson(QJsonDocument::Compact);
    for (const char *id : {"org.tessellon.e2e.atlas", "org.tessellon.e2e.beacon", "org.tessellon.e2e.canvas"})
        EXPECT_TRUE(text.contains(id)) << id;
}

// Toggles the launcher twice with real key presses of `keys`, waiting out
// the trigger debounce between the two.
void toggleTwice(EndToEndTest &test, Launcher &launcher, const QString &keys);

TEST_F(EndToEndTest, TheHotKeyPressedOnTheKeyboardTogglesTheLauncherWithoutTheEventTap)
{
    // Without the event tap only the global key grab can see the key.
    Launcher launcher(environment());
    ASSERT_TRUE(launcher.start(
        arguments({QStringLiteral("--show"), QStringLiteral("--dump-windows"), QStringLiteral("--no-event-tap")})));
    ASSERT_TRUE(launcher.waitFor(QStringLiteral("[ready] "), 1, kStartTimeoutMs)) << launcher.output().toStdString();
    ASSERT_TRUE(eventually([&] { return launcherVisible(); }));
    // Option-Space, the default preset: Alt and Space on this keyboard.
    toggleTwice(*this, launcher, QStringLiteral("alt+space"));
    EXPECT_EQ(launcher.terminate(), 0);
}

// A start on the display that "-display" names, while $DISPLAY names another
// (one where no server answers), grabs its hot key where it shows.
TEST_F(EndToEndTest, TheHotKeyIsGrabbedOnTheDisplayTheCommandLineNames)
{
    QProcessEnvironment elsewhere = environment();
    elsewhere.insert(QStringLiteral("DISPLAY"), QStringLiteral(":9871"));
    Launcher launcher(elsewhere);
    ASSERT_TRUE(launcher.start(arguments({QStringLiteral("-display"), m_display.display(), QStringLiteral("--show"),
                                          QStringLiteral("--dump-windows"), QStringLiteral("--no-event-tap")})));
    ASSERT_TRUE(launcher.waitFor(QStringLiteral("[ready] "), 1, kStartTimeoutMs)) << launcher.output().toStdString();
    ASSERT_TRUE(eventually([&] { return launcherVisible(); }));
    toggleTwice(*this, launcher, QStringLiteral("alt+space"));
    EXPECT_EQ(launcher.terminate(), 0);
}

// With the event tap on, a press of the hot key that the launcher holds
// reaches it twice, through the grab and through the tap: it toggles once.
TEST_F(EndToEndTest, TheHotKeyItHoldsTogglesOnceWithTheEventTapOn)
{
    Launcher launcher(environment());
    ASSERT_TRUE(launcher.start(arguments({QStringLiteral("--show"), QStringLiteral("--dump-windows")})));
    ASSERT_TRUE(launcher.waitFor(QStringLiteral("[ready] "), 1, kStartTimeoutMs)) << launcher.output().toStdString();
    ASSERT_TRUE(launcher.waitFor(QStringLiteral("keytap=1"))) << launcher.output().toStdString();
    ASSERT_EQ(launcher.count(QStringLiteral("taken=1")), 0) << launcher.output().toStdString();
    ASSERT_TRUE(eventually([&] { return launcherVisible(); }));
    toggleTwice(*this, launcher, QStringLiteral("alt+space"));
    EXPECT_EQ(launcher.terminate(), 0);
}

// Another X client that holds Alt+Space, the default hot key, for as long as
// it lives: with every lock variant, as a desktop's own shortcut handler
// grabs a key.
class AltSpaceHeldElsewhere
{
public:
    explicit AltSpaceHeldElsewhere(const QString &display)
        : m_display(XOpenDisplay(display.toLatin1().constData()))
    {
        if (!m_display)
            return;
        const KeyCode space = XKeysymToKeycode(m_display, XK_space);
        for (unsigned locks : {0u, unsigned(LockMask), unsigned(Mod2Mask), unsigned(LockMask | Mod2Mask)})
            XGrabKey(m_display, space, Mod1Mask | locks, DefaultRootWindow(m_display), False, GrabModeAsync,
                     GrabModeAsync);
        XSync(m_display, False);
    }
    ~AltSpaceHeldElsewhere()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    AltSpaceHeldElsewhere(const AltSpaceHeldElsewhere &) = delete;
    AltSpaceHeldElsewhere &operator=(const AltSpaceHeldElsewhere &) = delete;

    bool held() const { return m_display != nullptr; }

private:
    Display *m_display;
};

// Another X client holds Alt+Space, the default hot key: the X server refuses
// the launcher's grab. The start says so instead of going on as if it were set.
TEST_F(EndToEndTest, AHotKeyThatAnotherClientHoldsIsReportedAtStart)
{
    const AltSpaceHeldElsewhere other(m_display.display());
    ASSERT_TRUE(other.held());

    Launcher launcher(environment());
    ASSERT_TRUE(launcher.start(arguments({QStringLiteral("--show"), QStringLiteral("--no-event-tap")})));
    ASSERT_TRUE(launcher.waitFor(QStringLiteral("[ready] "), 1, kStartTimeoutMs)) << launcher.output().toStdString();
    EXPECT_EQ(launcher.count(QStringLiteral("[hotkey] preset=optionSpace taken=1")), 1)
        << launcher.output().toStdString();
    EXPECT_EQ(launcher.count(QStringLiteral("[hotkey] grab=failed keyCode=49 modifiers=2048 reason=taken")), 1)
        << launcher.output().toStdString();
    EXPECT_EQ(launcher.terminate(), 0) << launcher.output().toStdString();
}

// The event tap hears Alt+Space also while another client holds it (a
// window manager's window menu): that press is the other client's, and the
// launcher once toggled on it as well, coming up under that client's menu.
// F4, through the same tap, still toggles, once.
TEST_F(EndToEndTest, AHotKeyThatAnotherClientHoldsDoesNotToggleThroughTheTap)
{
    const AltSpaceHeldElsewhere other(m_display.display());
    ASSERT_TRUE(other.held());

    Launcher launcher(environment());
    ASSERT_TRUE(launcher.start(arguments({QStringLiteral("--show"), QStringLiteral("--dump-windows")})));
    ASSERT_TRUE(launcher.waitFor(QStringLiteral("[ready] "), 1, kStartTimeoutMs)) << launcher.output().toStdString();
    ASSERT_EQ(launcher.count(QStringLiteral("[hotkey] preset=optionSpace taken=1")), 1)
        << launcher.output().toStdString();
    ASSERT_TRUE(launcher.waitFor(QStringLiteral("keytap=1"))) << launcher.output().toStdString();
    ASSERT_TRUE(eventually([&] { return launcherVisible(); }));

    for (int round = 0; round < 3; ++round) {
        pressKey(QStringLiteral("alt+space"));
        // Apart by more than the trigger debounce, so that a toggle by the
        // held key would not swallow the one by F4.
        QThread::msleep(600);
        pressKey(QStringLiteral("F4"));
        ASSERT_TRUE(launcher.waitFor(QStringLiteral("[trigger] action=toggle"), round + 1))
            << launcher.output().toStdString();
        EXPECT_TRUE(eventually([&] { return launcherVisible() == (round % 2 == 1); }))
            << launcher.output().toStdString();
        QThread::msleep(600);
    }
    // A toggle by the held key would have come before F4's: well inside this.
    EXPECT_FALSE(launcher.waitFor(QStringLiteral("[trigger] "), 4, 1500)) << launcher.output().toStdString();
    EXPECT_EQ(launcher.terminate(), 0) << launcher.output().toStdString();
    EXPECT_EQ(launcher.count(QStringLiteral("[trigger] ")), 3) << launcher.output().toStdString();
}

// The visible windows named "Tessellon": the launcher, and an alert when one is up.
int visibleTessellonWindows(const EndToEndTest &test)
{
    return int(viewableWindowsNamed(test.m_display.display(), QStringLiteral("Tessellon")).size());
}

// The settings window's "Choose a layout source" dialog, opened over the
// launcher, closed itself 1.5 s later: the watchdog took it for covered by
// the launcher's level, though the X server had it on top.
TEST_F(EndToEndTest, AnAlertAboveTheLauncherOutlivesTheWatchdog)
{
    m_home.addFile(QStringLiteral("Library/Application Support/LaunchNext/Data.store"));
    Launcher launcher(environment());
    ASSERT_TRUE(launcher.start(arguments({QStringLiteral("--show"), QStringLiteral("--dump-windows"),
                                          QStringLiteral("--settings"), QStringLiteral("--settings-tab"),
                                          QStringLiteral("2")})));
    ASSERT_TRUE(launcher.waitFor(QStringLiteral("[ready] "), 1, kStartTimeoutMs)) << launcher.output().toStdString();
    ASSERT_TRUE(eventually([&] { return launcherVisible(); }));
    const QRegularExpressionMatch settings =
        QRegularExpression(QStringLiteral(R"(^\[windows\] settings x=(-?\d+) y=(-?\d+) )"))
            .match(launcher.line(QStringLiteral("[windows] settings ")));
    ASSERT_TRUE(settings.hasMatch()) << launcher.output().toStdString();

    // "Import from another launcher…" on the Apps page: below the tab bar
    // (118), the sources card (header and card, 255) and the row of
    // maintenance buttons (51), 9 into its own row; the button is 32 high and
    // at least 260 wide, 44 in from the window's left edge.
    const int x = settings.captured(1).toInt() + 44 + 130;
    const int y = settings.captured(2).toInt() + 118 + 348 + 9 + 16;
    xdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(y), QStringLiteral("click"),
             QStringLiteral("1")});
    ASSERT_TRUE(eventually([&] { return visibleTessellonWindows(*this) == 2; })) << launcher.output().toStdString();

    // The watchdog has looked, and the dialog is still there to be answered.
    ASSERT_TRUE(launcher.waitFor(QStringLiteral("[AppAlert] kept visible=1 covered=0 order=server")))
        << launcher.output().toStdString();
    EXPECT_EQ(visibleTessellonWindows(*this), 2);
    EXPECT_EQ(launcher.count(QStringLiteral("[AppAlert] 弹窗不可见")), 0) << launcher.output().toStdString();
    pressKey(QStringLiteral("Escape"));
    EXPECT_TRUE(eventually([&] { return visibleTessellonWindows(*this) == 1; })) << launcher.output().toStdString();
    EXPECT_TRUE(launcherVisible());
    EXPECT_EQ(launcher.terminate(), 0) << launcher.output().toStdString();
}

TEST_F(EndToEndTest, F4PressedOnTheKeyboardTogglesTheLauncherThroughTheEventTap)
{
    Launcher launcher(environment());
    ASSERT_TRUE(launcher.start(arguments({QStringLiteral("--show"), QStringLiteral("--dump-windows")})));
    ASSERT_TRUE(launcher.waitFor(QStringLiteral("[ready] "), 1, kStartTimeoutMs)) << launcher.output().toStdString();
    ASSERT_TRUE(launcher.line(QStringLiteral("[input] trusted=1 keytap=1 ")).size() > 0)
        << launcher.output().toStdString();
    ASSERT_TRUE(eventually([&] { return launcherVisible(); }));
    toggleTwice(*this, launcher, QStringLiteral("F4"));
    EXPECT_EQ(launcher.terminate(), 0);
}

void toggleTwice(EndToEndTest &test, Launcher &launcher, const QString &keys)
{
    test.pressKey(keys);
    ASSERT_TRUE(launcher.waitFor(QStringLiteral("[trigger] action=toggle"), 1)) << launcher.output().toStdString();
    // Two toggles closer than the debounce count as one; keep them apart.
    // The debounce runs on the launcher's clock from when it took the press,
    // which on a busy machine is well after the press was sent: the wait
    // starts once its toggle is seen.
    QElapsedTimer sinceToggle;
    sinceToggle.start();
    EXPECT_TRUE(eventually([&] { return !test.launcherVisible(); })) << launcher.output().toStdString();

    const qint64 debounceLeft = 600 - sinceToggle.elapsed();
    if (debounceLeft > 0)
        QThread::msleep(quint64(debounceLeft));
    test.pressKey(keys);
    ASSERT_TRUE(launcher.waitFor(QStringLiteral("[trigger] action=toggle"), 2)) << launcher.output().toStdString();
    EXPECT_TRUE(eventually([&] { return test.launcherVisible(); })) << launcher.output().toStdString();
    // Each show writes the window line again. The window may be seen mapped
    // before the test has read that line, so wait for it rather than count.
    EXPECT_TRUE(launcher.waitFor(QStringLiteral("[windows] launcher x="), 3)) << launcher.output().toStdString();
    EXPECT_EQ(launcher.count(QStringLiteral("[windows] launcher x=")), 3);
    EXPECT_EQ(launcher.count(QStringLiteral("[trigger] ")), 2);
}

TEST_F(EndToEndTest, ASecondStartHandsOverShowsTheRunningLauncherAndEnds)
{
    Launcher first(environment());
    // Without "--show" a window dump run starts hidden.
    ASSERT_TRUE(first.start(arguments({QStringLiteral("--dump-windows")})));
    ASSERT_TRUE(first.waitFor(QStringLiteral("[ready] "), 1, kStartTimeoutMs)) << first.output().toStdString();
    EXPECT_TRUE(launcherExists());
    EXPECT_FALSE(launcherVisible());
    EXPECT_EQ(first.count(QStringLiteral("[windows] launcher x=")), 1);

    Launcher second(environment());
    ASSERT_TRUE(second.start(arguments({})));
    EXPECT_EQ(second.waitForExit(), 0) << second.output().toStdString();
    EXPECT_TRUE(second.output().contains(QStringLiteral("[instance] handed over"))) << second.output().toStdString();
    EXPECT_FALSE(second.output().contains(QStringLiteral("[ready]")));

    EXPECT_TRUE(first.waitFor(QStringLiteral("[windows] launcher x="), 2)) << first.output().toStdString();
    EXPECT_TRUE(eventually([&] { return launcherVisible(); }));
    EXPECT_EQ(first.terminate(), 0);
}

// "--help" prints every option on a line of its own and ends: no window, no
// state files, and a running launcher is neither reached nor shown.
TEST_F(EndToEndTest, HelpPrintsTheOptionsAndStartsNothing)
{
    const auto help = [&] {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(QStringLiteral(TESSELLON_BINARY), arguments({QStringLiteral("--help")}));
        EXPECT_TRUE(process.waitForFinished(testCeilingMs(kStepTimeoutMs)));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
        EXPECT_EQ(process.readAllStandardError(), QByteArray());
        return QString::fromUtf8(process.readAllStandardOutput());
    };

    const QString text = help();
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const char *option : {"--help", "--show", "--settings", "--settings-tab N", "--page N", "--state-dir DIR",
                               "--import-path FILE", "--language CODE", "--switch-language CODE"}) {
        const QString start = QStringLiteral("  ") + QLatin1String(option) + QLatin1Char(' ');
        EXPECT_EQ(lines.filter(start).size(), 1) << option << "\n" << text.toStdString();
    }
    // The 40 options of a start and "--help" itself.
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^  --[a-z-]+ "))).size(), 41) << text.toStdString();
    EXPECT_FALSE(launcherExists());
    EXPECT_FALSE(QFileInfo::exists(QDir(m_home.stateDirectory()).filePath(QStringLiteral("layout.json"))));

    // Beside a running, hidden launcher: the same text, and the launcher stays hidden.
    Launcher running(environment());
    ASSERT_TRUE(running.start(arguments({QStringLiteral("--dump-windows")})));
    ASSERT_TRUE(running.waitFor(QStringLiteral("[ready] "), 1, kStartTimeoutMs)) << running.output().toStdString();
    EXPECT_EQ(help(), text);
    EXPECT_FALSE(launcherVisible());
    // A plain second start after it: the running launcher takes connections
    // in order, so one reopen in all means the help start never reached it.
    ASSERT_EQ(runTool(QStringLiteral(TESSELLON_BINARY), arguments({}), environment()).exitCode, 0);
    ASSERT_TRUE(running.waitFor(QStringLiteral("[instance] reopen"))) << running.output().toStdString();
    EXPECT_EQ(running.count(QStringLiteral("[instance] reopen")), 1) << running.output().toStdString();
    EXPECT_EQ(running.terminate(), 0);
}

TEST_F(EndToEndTest, ListSourcesPrintsTheSourcesFoundInTheHome)
{
    m_home.addFile(QStringLiteral("Library/Application Support/LaunchNext/Data.store"));
    Launcher launcher(environment());
    ASSERT_TRUE(launcher.start(
        arguments({QStringLiteral("--list-sources"), QStringLiteral("--dump-windows"), QStringLiteral("--no-event-tap")})));
    ASSERT_TRUE(launcher.waitFor(QStringLiteral("[ready] "), 1, kStartTimeoutMs)) << launcher.output().toStdString();
    EXPECT_EQ(launcher.line(QStringLiteral("[sources] count=")), QStringLiteral("[sources] count=1"));
    EXPECT_EQ(launcher.line(QStringLiteral("[sources] launchNext ")),
              QStringLiteral("[sources] launchNext path=") + m_home.path() +
                  QStringLiteral("/Library/Application Support/LaunchNext/Data.store"));
    EXPECT_TRUE(launcher.line(QStringLiteral("[input] eventTap disabled by --no-event-tap · trusted=")).size() > 0)
        << launcher.output().toStdString();
    EXPECT_EQ(launcher.terminate(), 0);
}

TEST_F(EndToEndTest, SimulatedTriggerAndLanguageSwitchTakeTheRealPath)
{
    Launcher launcher(environment());
    ASSERT_TRUE(launcher.start(arguments({QStringLiteral("--show"), QStringLiteral("--dump-windows"),
                                          QStringLiteral("--simulate-trigger"), QStringLiteral("f4"),
                                          QStringLiteral("--language"), QStringLiteral("zh-Hans"),
                                          QStringLiteral("--switch-language"), QStringLiteral("fr")})));
    ASSERT_TRUE(launcher.waitFor(QStringLiteral("[trigger] action=toggle"), 1, kStartTimeoutMs))
        << launcher.output().toStdString();
    EXPECT_TRUE(eventually([&] { return !launcherVisible(); })) << launcher.output().toStdString();
    EXPECT_EQ(launcher.line(QStringLiteral("[language] startup=")),
              QStringLiteral("[language] startup=zh-Hans preference=system override=zh-Hans"));
    ASSERT_TRUE(launcher.waitFor(QStringLiteral("[language] switched="), 1)) << launcher.output().toStdString();
    EXPECT_EQ(launcher.line(QStringLiteral("[language] switched=")), QStringLiteral("[language] switched=fr current=fr"));
    EXPECT_EQ(launcher.terminate(), 0);
}

// The layout is saved at start-up; removed behind the launcher's back, only
// the save on SIGTERM can bring it back.
TEST_F(EndToEndTest, SigtermWritesTheLayoutRemovedAfterStartUpAgain)
{
    Launcher launcher(environment());
    ASSERT_TRUE(launcher.start(arguments({QStringLiteral("--no-event-tap")})));
    ASSERT_TRUE(launcher.waitFor(QStringLiteral("[ready] "), 1, kStartTimeoutMs)) << launcher.output().toStdString();
    const QString path = QDir(m_home.stateDirectory()).filePath(QStringLiteral("layout.json"));
    QFile::remove(path);
    ASSERT_FALSE(QFileInfo::exists(path));

    EXPECT_EQ(launcher.terminate(), 0) << launcher.output().toStdString();
    QFile layout(path);
    ASSERT_TRUE(layout.open(QIODevice::ReadOnly)) << launcher.output().toStdString();
    const QByteArray text = QJsonDocument::fromJson(layout.readAll()).toJson(QJsonDocument::Compact);
    for (const char *id : {"org.tessellon.e2e.atlas", "org.tessellon.e2e.beacon", "org.tessellon.e2e.canvas"})
        EXPECT_TRUE(text.contains(id)) << id;
}

// The environment of a start in `home` that names no display and no
// platform: the toolkit would take X11.
QProcessEnvironment withoutAnyDisplay(const Home &home)
{
    QProcessEnvironment environment = home.environment(QString());
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return environment;
}

// Started for X11 (no platform named) where no X server answers: one line on
// standard error and status 1, not Qt's abort.
struct NoDisplayCase
{
    const char *name;
    const char *display; // null: DISPLAY unset
    const char *says;    // the start of the line
};

void PrintTo(const NoDisplayCase &row, std::ostream *out)
{
    *out << row.name;
}

class NoDisplayEndToEndTest : public testing::TestWithParam<NoDisplayCase>
{
};

TEST_P(NoDisplayEndToEndTest, SaysSoInOneLineAndExitsWithStatusOne)
{
    Home home;
    home.addBundle(QStringLiteral("Atlas"));
    QProcessEnvironment environment = withoutAnyDisplay(home);
    if (GetParam().display)
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(GetParam().display));

    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TESSELLON_BINARY), {QStringLiteral("--state-dir"), home.stateDirectory()});
    ASSERT_TRUE(process.waitForFinished(testCeilingMs(kStepTimeoutMs)));
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(process.exitCode(), 1) << errors.toStdString();
    const QStringList lines = errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << errors.toStdString();
    EXPECT_TRUE(lines.first().startsWith(QString::fromLatin1(GetParam().says))) << errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QDir(home.stateDirectory()).filePath(QStringLiteral("layout.json"))));
}

INSTANTIATE_TEST_SUITE_P(Display, NoDisplayEndToEndTest,
                         testing::Values(NoDisplayCase{"Unset", nullptr, "no X display: set DISPLAY to a running X "
                                                                         "server or run under Xvfb"},
                                         NoDisplayCase{"Empty", "", "no X display: set DISPLAY "},
                                         // Xvfb -displayfd takes the lowest free numbers; this one
                                         // is far above any a test run reaches.
                                         NoDisplayCase{"NoServerThere", ":9871", "cannot open X display :9871: "}),
                         [](const testing::TestParamInfo<NoDisplayCase> &info) { return std::string(info.param.name); });

// The offscreen platform needs no display, named in the environment or by the
// toolkit's option, spelt with one dash or two: the start asks for none and
// takes the option as the toolkit's.
struct OffscreenCase
{
    const char *name;
    const char *option; // null: QT_QPA_PLATFORM names the platform
};

class OffscreenEndToEndTest : public testing::TestWithParam<OffscreenCase>
{
};

TEST_P(OffscreenEndToEndTest, StartsWithoutAnyDisplay)
{
    Home home;
    home.addBundle(QStringLiteral("Atlas"));
    QProcessEnvironment environment = withoutAnyDisplay(home);
    QStringList arguments{QStringLiteral("--state-dir"), home.stateDirectory(), QStringLiteral("--no-event-tap")};
    if (GetParam().option)
        arguments = QStringList{QString::fromLatin1(GetParam().option), QStringLiteral("offscreen")} + arguments;
    else
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    Launcher launcher(environment);
    ASSERT_TRUE(launcher.start(arguments));
    ASSERT_TRUE(launcher.waitFor(QStringLiteral("[ready] "), 1, kStartTimeoutMs)) << launcher.output().toStdString();
    EXPECT_FALSE(launcher.output().contains(QStringLiteral("no X display")));
    EXPECT_FALSE(launcher.output().contains(QStringLiteral("unknown option"))) << launcher.output().toStdString();
    EXPECT_EQ(launcher.terminate(), 0) << launcher.output().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Platform, OffscreenEndToEndTest,
                         testing::Values(OffscreenCase{"Environment", nullptr}, OffscreenCase{"OneDash", "-platform"},
                                         OffscreenCase{"TwoDashes", "--platform"}),
                         [](const testing::TestParamInfo<OffscreenCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
