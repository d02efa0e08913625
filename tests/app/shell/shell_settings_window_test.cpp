#include "app_delegate_fixture.h"

#include "app/launcher/launcher_view_subviews.h"

// The settings window in the running application: made when asked for,
// shown on its tab, above the launcher, re-arming the triggers.

namespace {

using namespace shell_test;
using namespace launcher_view_subviews;

using ShellSettingsWindowTest = AppDelegateTest;

// --- Settings window ------------------------------------------------------------------------

TEST_F(ShellSettingsWindowTest, SettingsOptionsShowTheWindowOnItsTabAndDumpIt)
{
    start({QStringLiteral("--dump-windows"), QStringLiteral("--settings"), QStringLiteral("--settings-tab"),
           QStringLiteral("3")});
    EXPECT_TRUE(delegate().settingsWindow().isVisible());
    EXPECT_EQ(delegate().settingsWindow().selectedTab(), 3);
    EXPECT_TRUE(log.contains(QStringLiteral("[settings] tab=3 pages=5")));
    EXPECT_EQ(linesStartingWith(QStringLiteral("[windows] settings x=")), 1);
    EXPECT_TRUE(log.contains(delegate().settingsWindow().windowLine()));
}

TEST_F(ShellSettingsWindowTest, ATabWithoutTheSettingsOptionSelectsNothing)
{
    start({QStringLiteral("--dump-windows"), QStringLiteral("--settings-tab"), QStringLiteral("3")});
    EXPECT_FALSE(delegate().settingsWindow().isVisible());
    EXPECT_EQ(delegate().settingsWindow().selectedTab(), 0);
    EXPECT_EQ(linesStartingWith(QStringLiteral("[settings]")), 0);
}

TEST_F(ShellSettingsWindowTest, TheLaunchersSettingsButtonOpensTheWindowAboveIt)
{
    start();
    ASSERT_NE(delegate().launcher().launcherView(), nullptr);
    QPushButton *button = settingsButton(*delegate().launcher().launcherView());
    ASSERT_NE(button, nullptr);
    button->click();
    SettingsWindowController &settings = delegate().settingsWindow();
    EXPECT_TRUE(settings.isVisible());
    ASSERT_NE(settings.window()->windowHandle(), nullptr);
    EXPECT_EQ(settings.window()->windowHandle()->transientParent(), launcher().window()->windowHandle());
}

TEST_F(ShellSettingsWindowTest, TheSettingsWindowReArmsTheHotKeyAndTheHotCorner)
{
    start({QStringLiteral("--language"), QStringLiteral("en")});
    QWidget *window = delegate().settingsWindow().window();
    auto *hotKey = window->findChild<PopupButton *>(QStringLiteral("hotKeyPopup"));
    auto *corner = window->findChild<PopupButton *>(QStringLiteral("cornerPopup"));
    ASSERT_TRUE(hotKey && corner);

    hotKey->setCurrentIndex(2);
    emit hotKey->activated(2); // Command-Shift-Space
    EXPECT_EQ(keys.grabbed, (std::optional<QPair<quint32, quint32>>({49, 768})));
    EXPECT_EQ(delegate().statusItem().toolTip(), QStringLiteral(u"Tessellon · Super+Shift+Space opens the launcher"));

    corner->setCurrentIndex(4);
    emit corner->activated(4);
    EXPECT_EQ(delegate().triggers().hotCorner().corner(), Settings::HotCorner::bottomRight);
    EXPECT_TRUE(delegate().triggers().hotCorner().isRunning());

    // Every settings change refreshes the window's input status line.
    auto *status = window->findChild<QLabel *>(QStringLiteral("inputStatusLabel"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text().toLower(), delegate().triggers().inputMonitor().statusText().toLower());
}

} // namespace
