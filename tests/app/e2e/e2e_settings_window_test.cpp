// The settings window of the real binary on a bare X server and under two
// window managers.
// The keyboard after it closes over the shown launcher, as a person has it:
// the settings window is opened (by the launcher's button or by a second
// start with "--settings"), clicked into, so that the manager activates it,
// and closed by Escape or by the close button of the manager's frame; then
// a name is typed and Return opens the application. A manager that is left
// to choose a window when the focused one goes may choose none, and does so
// only now and then, so each sequence is repeated in one run.
// On a monitor lower than the window's own height, the whole frame is on
// the monitor, at its first show and at the next, and when a manager starts
// only after the window was first shown.
// A window the manager minimized comes back when a second start asks for it.
#include "app/e2e/window_manager.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace {

using e2e::Desktop;
using e2e::eventually;
using e2e::kStartTimeoutMs;
using e2e::Launcher;
using e2e::runTool;

const QString kReady = QStringLiteral("[ready] ");
const QString kSettingsTitle = QStringLiteral("Tessellon Settings");
const QString kLauncherTitle = QStringLiteral("Tessellon");
constexpr int kRounds = 10;

enum class Opener { button, secondStart };
enum class Closer { escape, closeButton };

struct FocusCase
{
    Desktop desktop;
    Opener opener;
    Closer closer;
};

std::string caseName(const testing::TestParamInfo<FocusCase> &info)
{
    return std::string(e2e::desktopName(info.param.desktop)) +
           (info.param.opener == Opener::button ? "_Button" : "_SecondStart") +
           (info.param.closer == Closer::escape ? "_Escape" : "_CloseButton");
}

void PrintTo(const FocusCase &row, std::ostream *out)
{
    *out << caseName(testing::TestParamInfo<FocusCase>(row, 0));
}

class SettingsFocusEndToEndTest : public e2e::ThreeAppTest, public testing::WithParamInterface<FocusCase>
{
protected:
    void SetUp() override
    {
        ThreeAppTest::SetUp();
        if (HasFatalFailure())
            return;
        if (GetParam().desktop != Desktop::bare) {
            const std::optional<QString> failure = m_windowManager.start(m_display.display(), GetParam().desktop);
            ASSERT_FALSE(failure) << failure->toStdString();
        }
    }

    void TearDown() override { m_windowManager.stop(); }

    // The window the server gives the keystrokes to (xdotool getwindowfocus).
    std::optional<qulonglong> focusedWindow() const
    {
        const e2e::Outcome outcome =
            runTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus"), QStringLiteral("-f")}, environment());
        bool ok = false;
        const qulonglong id = outcome.output.trimmed().toULongLong(&ok);
        return outcome.exitCode == 0 && ok ? std::optional<qulonglong>(id) : std::nullopt;
    }

    // The one visible window titled `title`, once there is one.
    std::optional<qulonglong> waitForWindow(const QString &title) const
    {
        QList<qulonglong> windows;
        if (!eventually([&] {
                windows = e2e::viewableWindowsNamed(m_display.display(), title);
                return windows.size() == 1;
            }))
            return std::nullopt;
        return windows.first();
    }

    bool run(const QStringList &arguments) const
    {
        return runTool(QStringLiteral("xdotool"), arguments, environment()).exitCode == 0;
    }

    // A click at `x`, `y` from the top-left corner of `window`.
    bool clickInto(qulonglong window, int x, int y) const
    {
        return run({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
                    QString::number(x), QString::number(y)}) &&
               run({QStringLiteral("click"), QStringLiteral("1")});
    }

    // Lines the bundle "Dune" has written: one for each time it was opened.
    int opened() const
    {
        QFile file(m_marker);
        return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
    }

    std::unique_ptr<Launcher> startLauncher() const
    {
        auto launcher = std::make_unique<Launcher>(environment());
        if (!launcher->start(arguments({QStringLiteral("--no-event-tap"), QStringLiteral("--no-animation"),
                                        QStringLiteral("--language"), QStringLiteral("en")}))
            || !launcher->waitFor(kReady, 1, kStartTimeoutMs)) {
            ADD_FAILURE() << "the launcher did not get ready:\n" << launcher->output().toStdString();
            return nullptr;
        }
        return launcher;
    }

    // One round of the person's sequence from a hidden launcher; empty when
    // every step came as it should, else what did not.
    QString round(int openedBefore)
    {
        const e2e::Outcome shown = runTool(QStringLiteral(TESSELLON_BINARY), arguments({QStringLiteral("--show")}),
                                           environment(), e2e::kStepTimeoutMs);
        if (shown.exitCode != 0)
            return QStringLiteral("the launcher was not shown: ") + shown.output;
        const std::optional<qulonglong> launcherWindow = waitForWindow(kLauncherTitle);
        if (!launcherWindow || !eventually([&] { return focusedWindow() == launcherWindow; }))
            return QStringLiteral("the shown launcher did not get the keyboard");

        if (GetParam().opener == Opener::button) {
            // The settings button: 60 points from the right edge, 76 down.
            const QRect frame = e2e::topLevelGeometry(m_display.display(), *launcherWindow);
            if (!clickInto(*launcherWindow, frame.width() - 60, 76))
                return QStringLiteral("xdotool could not click the settings button");
        } else {
            const e2e::Outcome second = runTool(QStringLiteral(TESSELLON_BINARY),
                                                arguments({QStringLiteral("--settings")}), environment(),
                                                e2e::kStepTimeoutMs);
            if (second.exitCode != 0)
                return QStringLiteral("the second start failed: ") + second.output;
        }
        const std::optional<qulonglong> settings = waitForWindow(kSettingsTitle);
        if (!settings)
            return QStringLiteral("no settings window");
        // Empty space of the tab row, left of the first tab.
        if (!clickInto(*settings, 10, 20))
            return QStringLiteral("xdotool could not click into the settings window");
        if (!eventually([&] { return focusedWindow() == settings; }))
            return QStringLiteral("the settings window did not get the keyboard");

        if (GetParam().closer == Closer::escape) {
            if (!run({QStringLiteral("key"), QStringLiteral("Escape")}))
                return QStringLiteral("xdotool could not press Escape");
        } else {
            const std::optional<QPoint> button = e2e::closeButtonCentre(m_display.display(), *settings);
            if (!button)
                return QStringLiteral("the settings window's frame has no close button");
            if (!run({QStringLiteral("mousemove"), QString::number(button->x()), QString::number(button->y())}) ||
                !run({QStringLiteral("click"), QStringLiteral("1")}))
                return QStringLiteral("xdotool could not click the close button");
        }
        if (!eventually([&] { return e2e::viewableWindowsNamed(m_display.display(), kSettingsTitle).isEmpty(); }))
            return QStringLiteral("the settings window stayed");

        QString failure;
        if (!eventually([&] { return focusedWindow() == launcherWindow; }))
            failure = QStringLiteral("the keyboard went to %1, not to the launcher %2; ")
                          .arg(focusedWindow().value_or(0))
                          .arg(*launcherWindow);
        // The search field keeps the last round's name: it is selected, and
        // typed over.
        if (!run({QStringLiteral("key"), QStringLiteral("ctrl+a")}) ||
            !run({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("Dune")}) ||
            !run({QStringLiteral("key"), QStringLiteral("Return")}))
            return failure + QStringLiteral("xdotool could not type");
        if (!eventually([&] { return opened() > openedBefore; }))
            return failure + QStringLiteral("typing the name and Return opened nothing");
        if (!eventually([&] { return e2e::viewableWindowsNamed(m_display.display(), kLauncherTitle).isEmpty(); }))
            return failure + QStringLiteral("the launcher stayed after opening");
        return failure;
    }

    e2e::WindowManager m_windowManager;
    QString m_marker;
};

TEST_P(SettingsFocusEndToEndTest, TypingAfterTheSettingsCloseSearchesTheLauncher)
{
    m_marker = m_home.filePath(QStringLiteral("opened-Dune"));
    m_home.addBundle(QStringLiteral("Dune"), QStringLiteral("#!/bin/sh\necho opened >> '%1'\n").arg(m_marker).toUtf8());
    std::unique_ptr<Launcher> launcher = startLauncher();
    ASSERT_TRUE(launcher);

    QStringList failures;
    for (int i = 1; i <= kRounds; ++i) {
        const QString failure = round(opened());
        if (failure.isEmpty())
            continue;
        failures << QStringLiteral("round %1: %2").arg(i).arg(failure);
        // The next round starts from a launcher that has the keyboard.
        launcher->terminate();
        launcher = startLauncher();
        ASSERT_TRUE(launcher) << failures.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " of " << kRounds << " rounds failed:\n"
                                    << failures.join(QLatin1Char('\n')).toStdString() << "\n"
                                    << launcher->output().toStdString();
    EXPECT_EQ(launcher->terminate(), 0) << launcher->output().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, SettingsFocusEndToEndTest,
    testing::Values(FocusCase{Desktop::bare, Opener::button, Closer::escape},
                    FocusCase{Desktop::bare, Opener::secondStart, Closer::escape},
                    FocusCase{Desktop::openbox, Opener::button, Closer::escape},
                    FocusCase{Desktop::openbox, Opener::button, Closer::closeButton},
                    FocusCase{Desktop::openbox, Opener::secondStart, Closer::escape},
                    FocusCase{Desktop::openbox, Opener::secondStart, Closer::closeButton},
                    FocusCase{Desktop::xfwm4, Opener::button, Closer::escape},
                    FocusCase{Desktop::xfwm4, Opener::button, Closer::closeButton},
                    FocusCase{Desktop::xfwm4, Opener::secondStart, Closer::escape},
                    FocusCase{Desktop::xfwm4, Opener::secondStart, Closer::closeButton}),
    caseName);

struct ScreenCase
{
    Desktop desktop;
    int width;
    int height;
    // The manager starts only after the window was first shown, unframed,
    // and closed: a session whose manager comes up after the launcher, or
    // replaces another.
    bool lateManager = false;
};

std::string screenCaseName(const testing::TestParamInfo<ScreenCase> &info)
{
    return std::string(e2e::desktopName(info.param.desktop)) + "_" + std::to_string(info.param.width) + "x" +
           std::to_string(info.param.height) + (info.param.lateManager ? "_lateManager" : "");
}

void PrintTo(const ScreenCase &row, std::ostream *out)
{
    *out << screenCaseName(testing::TestParamInfo<ScreenCase>(row, 0));
}

class SettingsOnScreenEndToEndTest : public testing::TestWithParam<ScreenCase>
{
protected:
    void SetUp() override
    {
        const std::optional<QString> failure = m_display.start(GetParam().width, GetParam().height);
        ASSERT_FALSE(failure) << failure->toStdString();
        m_environment = m_home.environment(m_display.display());
        if (!GetParam().lateManager && GetParam().desktop != Desktop::bare)
            startManager();
    }

    void TearDown() override { m_windowManager.stop(); }

    void startManager()
    {
        const std::optional<QString> managed = m_windowManager.start(m_display.display(), GetParam().desktop);
        ASSERT_FALSE(managed) << managed->toStdString();
    }

    // A launcher shown with its settings window over it.
    std::unique_ptr<Launcher> startWithSettings()
    {
        auto launcher = std::make_unique<Launcher>(m_environment);
        if (!launcher->start({QStringLiteral("--state-dir"), m_home.stateDirectory(), QStringLiteral("--no-event-tap"),
                              QStringLiteral("--no-animation"), QStringLiteral("--language"), QStringLiteral("en"),
                              QStringLiteral("--show"), QStringLiteral("--settings")})) {
            ADD_FAILURE() << "the launcher did not start";
            return nullptr;
        }
        if (!launcher->waitFor(kReady, 1, kStartTimeoutMs)) {
            ADD_FAILURE() << launcher->output().toStdString();
            return nullptr;
        }
        return launcher;
    }

    // Once the manager has framed and placed the one settings window, the
    // window and its frame lie wholly on the monitor.
    void expectFrameOnTheMonitor(const std::string &when, Launcher &launcher)
    {
        const QRect screen(0, 0, GetParam().width, GetParam().height);
        QList<qulonglong> windows;
        ASSERT_TRUE(eventually([&] {
            windows = e2e::viewableWindowsNamed(m_display.display(), kSettingsTitle);
            return windows.size() == 1;
        })) << when << "\n" << launcher.output().toStdString();
        QRect frame;
        EXPECT_TRUE(eventually([&] {
            frame = e2e::topLevelGeometry(m_display.display(), windows.first());
            return !frame.isEmpty() && screen.contains(frame);
        })) << when << ": frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
            << " on " << screen.width() << "x" << screen.height();
    }

    // Escape closes the settings window.
    void close()
    {
        ASSERT_EQ(runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")}, m_environment)
                      .exitCode,
                  0);
        ASSERT_TRUE(eventually([&] { return e2e::viewableWindowsNamed(m_display.display(), kSettingsTitle).isEmpty(); }));
    }

    // A second start with "--settings" opens it again.
    void reopen()
    {
        const e2e::Outcome second = runTool(
            QStringLiteral(TESSELLON_BINARY),
            {QStringLiteral("--state-dir"), m_home.stateDirectory(), QStringLiteral("--settings")}, m_environment,
            e2e::kStepTimeoutMs);
        ASSERT_EQ(second.exitCode, 0) << second.output.toStdString();
    }

    e2e::VirtualDisplay m_display;
    e2e::Home m_home;
    e2e::WindowManager m_windowManager;
    QProcessEnvironment m_environment;
};

// Opened over the launcher, as at the first show and again after a close,
// the settings window and its frame lie wholly on the monitor. A manager
// that starts late frames the window where it is asked to be, without
// moving it: the window is not moved into its frame by the manager then.
TEST_P(SettingsOnScreenEndToEndTest, TheWholeFrameIsOnTheMonitor)
{
    const bool late = GetParam().lateManager;
    const std::unique_ptr<Launcher> launcher = startWithSettings();
    ASSERT_TRUE(launcher);
    expectFrameOnTheMonitor(late ? "show 1, unmanaged" : "show 1", *launcher);
    for (int show = 2; show <= (late ? 3 : 2); ++show) {
        ASSERT_NO_FATAL_FAILURE(close());
        if (late && show == 2)
            ASSERT_NO_FATAL_FAILURE(startManager());
        ASSERT_NO_FATAL_FAILURE(reopen());
        expectFrameOnTheMonitor("show " + std::to_string(show), *launcher);
    }
    EXPECT_EQ(launcher->terminate(), 0) << launcher->output().toStdString();
}

INSTANTIATE_TEST_SUITE_P(LowMonitors, SettingsOnScreenEndToEndTest,
                         testing::Values(ScreenCase{Desktop::bare, 1280, 720}, ScreenCase{Desktop::openbox, 1280, 720},
                                         ScreenCase{Desktop::openbox, 1366, 768}, ScreenCase{Desktop::xfwm4, 1280, 720},
                                         ScreenCase{Desktop::xfwm4, 1366, 768},
                                         ScreenCase{Desktop::openbox, 1280, 720, true},
                                         ScreenCase{Desktop::xfwm4, 1280, 720, true}),
                         screenCaseName);

class SettingsMinimizedEndToEndTest : public e2e::ThreeAppTest, public testing::WithParamInterface<Desktop>
{
protected:
    void SetUp() override
    {
        ThreeAppTest::SetUp();
        if (HasFatalFailure())
            return;
        const std::optional<QString> failure = m_windowManager.start(m_display.display(), GetParam());
        ASSERT_FALSE(failure) << failure->toStdString();
    }

    void TearDown() override { m_windowManager.stop(); }

    int viewableSettingsWindows() const
    {
        return int(e2e::viewableWindowsNamed(m_display.display(), kSettingsTitle).size());
    }

    e2e::WindowManager m_windowManager;
};

// A settings window the person minimized comes back when a second start
// with "--settings" (the desktop entry's action) asks for it again.
TEST_P(SettingsMinimizedEndToEndTest, AMinimizedWindowAskedForAgainComesBack)
{
    Launcher launcher(environment());
    ASSERT_TRUE(
        launcher.start(arguments({QStringLiteral("--no-event-tap"), QStringLiteral("--no-animation"),
                                  QStringLiteral("--language"), QStringLiteral("en"), QStringLiteral("--settings")})));
    ASSERT_TRUE(launcher.waitFor(kReady, 1, kStartTimeoutMs)) << launcher.output().toStdString();
    QList<qulonglong> windows;
    ASSERT_TRUE(eventually([&] {
        windows = e2e::viewableWindowsNamed(m_display.display(), kSettingsTitle);
        return windows.size() == 1;
    })) << launcher.output().toStdString();
    ASSERT_NO_FATAL_FAILURE(
        xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"), QString::number(windows.first())}));
    ASSERT_TRUE(eventually([&] { return viewableSettingsWindows() == 0; }));

    const e2e::Outcome second = runTool(QStringLiteral(TESSELLON_BINARY), arguments({QStringLiteral("--settings")}),
                                        environment(), e2e::kStepTimeoutMs);
    ASSERT_EQ(second.exitCode, 0) << second.output.toStdString();
    EXPECT_TRUE(eventually([&] { return viewableSettingsWindows() == 1; })) << launcher.output().toStdString();
    EXPECT_EQ(launcher.terminate(), 0) << launcher.output().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Managers, SettingsMinimizedEndToEndTest, testing::Values(Desktop::openbox, Desktop::xfwm4),
                         [](const testing::TestParamInfo<Desktop> &info) {
                             return std::string(e2e::desktopName(info.param));
                         });

} // namespace
