// The real tessellon binary's windows as users have them: on a bare X server
// and under a window manager (openbox), which frames windows, stacks them in
// layers (a focused full-screen window above every "above" one) and moves
// the keyboard focus itself. The settings window and what it opens stay
// above the launcher, and the keyboard comes back to the launcher when the
// settings window closes.
#include "app/e2e/window_manager.h"

#include <X11/Xlib.h>

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

namespace {

using e2e::Desktop;
using e2e::eventually;
using e2e::kStartTimeoutMs;
using e2e::Launcher;
using e2e::runTool;

const QString kReady = QStringLiteral("[ready] ");
const QString kSettingsTitle = QStringLiteral("Tessellon Settings");
const QString kLauncherTitle = QStringLiteral("Tessellon");

struct DisplayCloser
{
    void operator()(::Display *display) const { XCloseDisplay(display); }
};

class WindowManagerEndToEndTest : public e2e::DesktopTest
{
protected:
    // The place of `window`'s top-level (its frame under a manager) in the
    // server's stacking order, 0 lowest; -1 when the server does not know it.
    int stackingPlace(qulonglong window) const
    {
        const std::unique_ptr<::Display, DisplayCloser> display(
            XOpenDisplay(m_display.display().toLocal8Bit().constData()));
        if (!display)
            return -1;
        const Window root = DefaultRootWindow(display.get());
        Window current = Window(window);
        while (true) {
            Window rootReturn = 0;
            Window parent = 0;
            Window *children = nullptr;
            unsigned int count = 0;
            if (XQueryTree(display.get(), current, &rootReturn, &parent, &children, &count) == 0)
                return -1;
            if (children)
                XFree(children);
            if (parent == root || parent == 0)
                break;
            current = parent;
        }
        Window rootReturn = 0;
        Window parent = 0;
        Window *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display.get(), root, &rootReturn, &parent, &children, &count) == 0)
            return -1;
        int place = -1;
        for (unsigned int i = 0; i < count; ++i) {
            if (children[i] == current)
                place = int(i);
        }
        if (children)
            XFree(children);
        return place;
    }

    // `upper` is stacked above `lower` by the server.
    bool stackedAbove(qulonglong upper, qulonglong lower) const
    {
        const int upperPlace = stackingPlace(upper);
        const int lowerPlace = stackingPlace(lower);
        return upperPlace >= 0 && lowerPlace >= 0 && upperPlace > lowerPlace;
    }

    // The one visible window titled `title`, once there is one.
    std::optional<qulonglong> waitForWindow(const QString &title) const
    {
        QList<qulonglong> windows;
        if (!eventually([&] {
                windows = windowsNamed(title);
                return windows.size() == 1;
            }))
            return std::nullopt;
        return windows.first();
    }

    QStringList launchArguments(const QStringList &extra) const
    {
        return arguments(QStringList{QStringLiteral("--no-event-tap"), QStringLiteral("--no-animation"),
                                     QStringLiteral("--language"), QStringLiteral("en")} +
                         extra);
    }

    // A bundle whose executable leaves a file behind: proof that the keys
    // typed reached the launcher's search and its Return.
    QString addMarkedBundle(const QString &name)
    {
        const QString marker = m_home.filePath(QStringLiteral("opened-") + name);
        m_home.addBundle(name, QStringLiteral("#!/bin/sh\npwd > '%1'\n").arg(marker).toUtf8());
        return marker;
    }
};

// Escape closes the settings window opened over the launcher; what is typed
// next searches the launcher and Return opens the match.
TEST_P(WindowManagerEndToEndTest, ClosingTheSettingsGivesTheKeyboardBackToTheLauncher)
{
    const QString marker = addMarkedBundle(QStringLiteral("Dune"));
    Launcher launcher(environment());
    ASSERT_TRUE(launcher.start(launchArguments({QStringLiteral("--show"), QStringLiteral("--settings")})));
    ASSERT_TRUE(launcher.waitFor(kReady, 1, kStartTimeoutMs)) << launcher.output().toStdString();
    const std::optional<qulonglong> settings = waitForWindow(kSettingsTitle);
    ASSERT_TRUE(settings) << launcher.output().toStdString();
    ASSERT_TRUE(eventually([&] { return focusedWindow() == settings; }));

    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(eventually([&] { return windowsNamed(kSettingsTitle).isEmpty(); }));
    const std::optional<qulonglong> shown = waitForWindow(kLauncherTitle);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(eventually([&] { return focusedWindow() == shown; }));

    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("Dune")});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    EXPECT_TRUE(eventually([&] { return QFileInfo(marker).size() > 0; })) << launcher.output().toStdString();
    EXPECT_EQ(launcher.terminate(), 0) << launcher.output().toStdString();
}

// A press on empty space dragged 25 points (too far for a click that
// hides the launcher) moves the focus off the search field; what is typed
// next still searches and Return opens the match.
TEST_P(WindowManagerEndToEndTest, TypingAfterAPressOnTheGridStillSearches)
{
    const QString marker = addMarkedBundle(QStringLiteral("Dune"));
    Launcher launcher(environment());
    ASSERT_TRUE(launcher.start(launchArguments({QStringLiteral("--show")})));
    ASSERT_TRUE(launcher.waitFor(kReady, 1, kStartTimeoutMs)) << launcher.output().toStdString();
    const std::optional<qulonglong> shown = waitForWindow(kLauncherTitle);
    ASSERT_TRUE(shown);
    ASSERT_TRUE(eventually([&] { return focusedWindow() == shown; }));

    xdotool({QStringLiteral("mousemove"), QStringLiteral("40"), QStringLiteral("700")});
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    xdotool({QStringLiteral("mousemove"), QStringLiteral("40"), QStringLiteral("675")});
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("Dune")});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    EXPECT_TRUE(eventually([&] { return QFileInfo(marker).size() > 0; })) << launcher.output().toStdString();
    EXPECT_EQ(launcher.count(QStringLiteral("[dismiss]")), 0) << launcher.output().toStdString();
    EXPECT_EQ(launcher.terminate(), 0) << launcher.output().toStdString();
}

// The launcher comes up (a second start stands in for the hot key) while
// the settings window is open: the settings window stays above it.
TEST_P(WindowManagerEndToEndTest, ShowingTheLauncherLeavesTheOpenSettingsAbove)
{
    Launcher launcher(environment());
    // --dump-windows: the launcher stays hidden at start.
    ASSERT_TRUE(launcher.start(launchArguments({QStringLiteral("--dump-windows"), QStringLiteral("--settings")})));
    ASSERT_TRUE(launcher.waitFor(kReady, 1, kStartTimeoutMs)) << launcher.output().toStdString();
    const std::optional<qulonglong> settings = waitForWindow(kSettingsTitle);
    ASSERT_TRUE(settings) << launcher.output().toStdString();
    ASSERT_FALSE(launcherVisible());

    const e2e::Outcome second =
        runTool(QStringLiteral(TESSELLON_BINARY), arguments({QStringLiteral("--show")}), environment(),
                e2e::kStepTimeoutMs);
    ASSERT_EQ(second.exitCode, 0) << second.output.toStdString();
    const std::optional<qulonglong> shown = waitForWindow(kLauncherTitle);
    ASSERT_TRUE(shown) << launcher.output().toStdString();
    // The launcher has taken the keyboard: its show is over.
    ASSERT_TRUE(eventually([&] { return focusedWindow() == shown; })) << launcher.output().toStdString();

    EXPECT_TRUE(eventually([&] { return stackedAbove(*settings, *shown); }));
    EXPECT_EQ(windowsNamed(kSettingsTitle), QList<qulonglong>{*settings});
    EXPECT_EQ(launcher.terminate(), 0) << launcher.output().toStdString();
}

// "Add folder…" on the Apps page over the shown launcher: the folder chooser
// comes up above everything, with the keyboard, and Escape cancels it.
TEST_P(WindowManagerEndToEndTest, TheFolderChooserOpensAboveTheLauncherWithTheKeyboard)
{
    Launcher launcher(environment());
    ASSERT_TRUE(launcher.start(launchArguments(
        {QStringLiteral("--show"), QStringLiteral("--settings"), QStringLiteral("--settings-tab"), QStringLiteral("2")})));
    ASSERT_TRUE(launcher.waitFor(kReady, 1, kStartTimeoutMs)) << launcher.output().toStdString();
    const std::optional<qulonglong> settings = waitForWindow(kSettingsTitle);
    ASSERT_TRUE(settings) << launcher.output().toStdString();
    const std::optional<qulonglong> shown = waitForWindow(kLauncherTitle);
    ASSERT_TRUE(shown);
    ASSERT_TRUE(eventually([&] { return focusedWindow() == settings; }));

    // "Add folder…" sits under the sources list, near the page's left edge:
    // 98, 332 from the settings window's top-left corner.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(*settings), QStringLiteral("98"),
             QStringLiteral("332")});
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    const std::optional<qulonglong> chooser = waitForWindow(QStringLiteral("Choose a folder to scan"));
    ASSERT_TRUE(chooser) << launcher.output().toStdString();
    EXPECT_TRUE(eventually([&] { return focusedWindow() == chooser; }));
    EXPECT_TRUE(eventually([&] { return stackedAbove(*chooser, *shown) && stackedAbove(*chooser, *settings); }));

    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    EXPECT_TRUE(eventually([&] { return windowsNamed(QStringLiteral("Choose a folder to scan")).isEmpty(); }));
    EXPECT_TRUE(eventually([&] { return focusedWindow() == settings; }));
    EXPECT_EQ(launcher.terminate(), 0) << launcher.output().toStdString();
}

// "Import layout from another launcher…" over the shown launcher, with a
// LaunchNext store in the home: the source chooser (an alert) is stacked
// above everything, so its watchdog keeps it; Escape cancels it.
TEST_P(WindowManagerEndToEndTest, TheLayoutSourceChooserIsKeptAboveTheLauncher)
{
    const QString store = m_home.filePath(QStringLiteral("Library/Application Support/LaunchNext/Data.store"));
    QDir().mkpath(QFileInfo(store).path());
    const e2e::Outcome created = runTool(
        QStringLiteral("/usr/bin/sqlite3"),
        {store, QStringLiteral("CREATE TABLE items(bundleid TEXT, ordering INTEGER, page INTEGER, folder TEXT);"
                               "INSERT INTO items VALUES ('%1',1,0,'');")
                    .arg(e2e::id("atlas"))},
        environment());
    ASSERT_EQ(created.exitCode, 0) << created.output.toStdString();

    Launcher launcher(environment());
    ASSERT_TRUE(launcher.start(launchArguments(
        {QStringLiteral("--show"), QStringLiteral("--settings"), QStringLiteral("--settings-tab"), QStringLiteral("2")})));
    ASSERT_TRUE(launcher.waitFor(kReady, 1, kStartTimeoutMs)) << launcher.output().toStdString();
    const std::optional<qulonglong> settings = waitForWindow(kSettingsTitle);
    ASSERT_TRUE(settings) << launcher.output().toStdString();
    ASSERT_TRUE(waitForWindow(kLauncherTitle));
    ASSERT_TRUE(eventually([&] { return focusedWindow() == settings; }));

    // The import button: 183, 491 from the settings window's top-left corner.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(*settings), QStringLiteral("183"),
             QStringLiteral("491")});
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(launcher.waitFor(QStringLiteral("[AppAlert] "))) << launcher.output().toStdString();
    EXPECT_EQ(launcher.linesStartingWith(QStringLiteral("[AppAlert] ")),
              QStringList{QStringLiteral("[AppAlert] kept visible=1 covered=0 order=server")})
        << launcher.output().toStdString();
    EXPECT_TRUE(eventually([&] { return focusedWindow() != settings && focusedWindow().has_value(); }));

    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    EXPECT_TRUE(eventually([&] { return focusedWindow() == settings; }));
    EXPECT_EQ(launcher.count(QStringLiteral("[import] ")), 0) << launcher.output().toStdString();
    EXPECT_EQ(launcher.terminate(), 0) << launcher.output().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowManagerEndToEndTest, testing::Values(Desktop::bare, Desktop::openbox),
                         e2e::desktopTestName);

} // namespace
