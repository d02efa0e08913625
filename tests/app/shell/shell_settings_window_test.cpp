/*
 * Each test starts the application through the AppDelegateTest fixture with command-line options,
 * then reaches the settings window controller, launcher, triggers and tray item through
 * delegate(). The tests drive widgets found by object name, tray menu actions or later starts,
 * then check the controller's state, the session's settings and the captured log lines. The
 * parameterized suites run one check against several routes to the same request: three ways of
 * importing the system launcher's layout, and two ways of asking for the window while a modal
 * dialog is open. Tests that look up buttons or tooltips by English text pass "--language en" so
 * the text matches.
 */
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
    // With --settings, --settings-tab 3 shows the window on tab 3. --dump-windows must write
    // exactly one "[windows] settings x=" line, and it must equal the controller's own
    // windowLine().
    start({QStringLiteral("--dump-windows"), QStringLiteral("--settings"), QStringLiteral("--settings-tab"),
           QStringLiteral("3")});
    EXPECT_TRUE(delegate().settingsWindow().isVisible());
    EXPECT_EQ(delegate().settingsWindow().selectedTab(), 3);
    EXPECT_TRUE(log.contains(QStringLiteral("[settings] tab=3 pages=5")));
    EXPECT_EQ(linesStartingWith(QStringLiteral("[windows] settings x=")), 1);
    EXPECT_TRUE(log.contains(delegate().settingsWindow().windowLine()));
}

// Without --settings the tab option does nothing: the window stays hidden, the tab stays at 0, and
// no "[settings]" line is logged.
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
    // The handle is asserted first, because the transient parent is read through it. That parent
    // being the launcher's window is what keeps the settings window above the launcher.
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

    // The index is set and then activated is emitted by hand, as a person's pick would do both.
    // Index 2 must grab key 49 with modifiers 768 and change the tray tooltip to match.
    hotKey->setCurrentIndex(2);
    emit hotKey->activated(2); // Command-Shift-Space
    EXPECT_EQ(keys.grabbed, (std::optional<QPair<quint32, quint32>>({49, 768})));
    EXPECT_EQ(delegate().statusItem().toolTip(), QStringLiteral(u"Tessellon · Super+Shift+Space opens the launcher"));

    // Index 4 of the corner pop-up must select bottomRight and leave the hot corner running.
    corner->setCurrentIndex(4);
    emit corner->activated(4);
    EXPECT_EQ(delegate().triggers().hotCorner().corner(), Settings::HotCorner::bottomRight);
    EXPECT_TRUE(delegate().triggers().hotCorner().isRunning());

    // Every settings change refreshes the window's input status line.
    auto *status = window->findChild<QLabel *>(QStringLiteral("inputStatusLabel"));
    ASSERT_NE(status, nullptr);
    // Both texts are lowercased, so a difference only in letter case still passes.
    EXPECT_EQ(status->text().toLower(), delegate().triggers().inputMonitor().statusText().toLower());
}

struct ElsewhereImportCase
{
    const char *name;
    // Imports the system launcher's layout.
    std::function<void(AppDelegate &delegate)> import;
};

// Lets gtest print a failing case by its name rather than by its raw bytes.
void PrintTo(const ElsewhereImportCase &row, std::ostream *out)
{
    *out << row.name;
}

class SettingsWindowFollowsImportsTest : public AppDelegateTest,
                                         public ::testing::WithParamInterface<ElsewhereImportCase>
{
};

// An import made while the window is open, from its own Apps page, the tray
// or a later start, may adopt its source's grid: the window's grid pop-ups
// show the grid the launcher now has, not the one the import replaced.
TEST_P(SettingsWindowFollowsImportsTest, TheOpenWindowShowsTheAdoptedGrid)
{
    // adoptImportGrid makes an import take its source's grid. The source grid is set to 9×6, while
    // the window starts at 7×5. So 9 and 6 in the pop-ups can only come from the import.
    defaults.setObject(Settings::key(u"adoptImportGrid"), true);
    makeNativeDatabase({NativePage{id(QStringLiteral("Canvas")), id(QStringLiteral("Atlas"))}});
    grid = DockGridPreference{9, 6};
    start({QStringLiteral("--language"), QStringLiteral("en")});
    SettingsWindowController &settings = delegate().settingsWindow();
    settings.showWindow();
    settings.selectTabForAutomation(1);
    QWidget *window = settings.window();
    auto *columns = window->findChild<PopupButton *>(QStringLiteral("columnsPopup"));
    auto *rows = window->findChild<PopupButton *>(QStringLiteral("rowsPopup"));
    ASSERT_TRUE(columns && rows);
    // Checked before the import, so a later 9 and 6 cannot be left over from the start.
    ASSERT_EQ(columns->currentText().toStdString(), "7");
    ASSERT_EQ(rows->currentText().toStdString(), "5");

    GetParam().import(delegate());
    // A summary and the 9×6 settings confirm that the import ran and adopted the grid. After these
    // checks, a pop-up still showing 7×5 is the only way this test can fail.
    ASSERT_TRUE(delegate().session().imports().lastSummary());
    ASSERT_EQ(delegate().session().settings().columns, 9);
    ASSERT_EQ(delegate().session().settings().rows, 6);

    ASSERT_TRUE(settings.isVisible());
    EXPECT_EQ(columns->currentText().toStdString(), "9");
    EXPECT_EQ(rows->currentText().toStdString(), "6");
}

INSTANTIATE_TEST_SUITE_P(
    Imports, SettingsWindowFollowsImportsTest,
    ::testing::Values(ElsewhereImportCase{"AppsPage",
                                          [](AppDelegate &delegate) {
                                              // Goes to tab 2, clicks every button whose English
                                              // text is the import label, then returns to tab 1 so
                                              // the grid pop-ups are on the shown page again.
                                              SettingsWindowController &settings = delegate.settingsWindow();
                                              settings.selectTabForAutomation(2);
                                              for (QPushButton *button :
                                                   settings.window()->findChildren<QPushButton *>()) {
                                                  if (button->text() == QStringLiteral("Import system launcher layout"))
                                                      button->click();
                                              }
                                              settings.selectTabForAutomation(1);
                                          }},
                      ElsewhereImportCase{"TrayMenu",
                                          [](AppDelegate &delegate) {
                                              // Import System Launcher Layout
                                              delegate.statusItem().menu()->actions().at(5)->trigger();
                                          }},
                      ElsewhereImportCase{"LaterStart",
                                          [](AppDelegate &delegate) {
                                              // The options are parsed as a second launch would
                                              // pass them, with the program name first.
                                              delegate.handleLaterStart(LaunchOptions::parse(
                                                  {QStringLiteral("tessellon"), QStringLiteral("--import-native")}));
                                          }}),
    [](const ::testing::TestParamInfo<ElsewhereImportCase> &info) { return std::string(info.param.name); });

struct SettingsAskCase
{
    const char *name;
    // Asks for the settings window without a click in one of the windows.
    std::function<void(AppDelegate &delegate)> ask;
};

void PrintTo(const SettingsAskCase &row, std::ostream *out)
{
    *out << row.name;
}

class SettingsWhileAQuestionWaitsTest : public AppDelegateTest, public ::testing::WithParamInterface<SettingsAskCase>
{
};

// A question of the launcher's (a confirmation, a file chooser) takes every
// click and key until it is answered. The settings window asked for
// meanwhile (the desktop entry's action, a tray whose menu the panel draws)
// brings the question forward: the window put over it would cover it and
// answer nothing.
TEST_P(SettingsWhileAQuestionWaitsTest, TheQuestionComesForward)
{
    start({QStringLiteral("--language"), QStringLiteral("en")});
    // An application-modal dialog is shown before any ask. The assert confirms that Qt treats it
    // as the modal window; otherwise the focus checks below would prove nothing.
    QDialog question;
    question.setWindowModality(Qt::ApplicationModal);
    question.show();
    ASSERT_EQ(QGuiApplication::modalWindow(), question.windowHandle());

    // Asking twice shows that a second request, after a refused one, is also refused and again
    // leaves focus on the dialog.
    for (int ask = 0; ask < 2; ++ask) {
        GetParam().ask(delegate());
        // Lets any posted show or activation run before visibility and focus are read.
        QCoreApplication::processEvents();
        EXPECT_FALSE(delegate().settingsWindow().isVisible()) << "ask " << ask;
        EXPECT_EQ(QGuiApplication::focusWindow(), question.windowHandle()) << "ask " << ask;
    }

    // Answered, the settings window opens when asked for.
    question.hide();
    // Once the dialog is hidden there is no modal window, and the same ask shows the settings
    // window with no event processing in between.
    GetParam().ask(delegate());
    EXPECT_TRUE(delegate().settingsWindow().isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Asks, SettingsWhileAQuestionWaitsTest,
    ::testing::Values(SettingsAskCase{"LaterStart",
                                      [](AppDelegate &delegate) {
                                          // A later start with --settings asks for the window
                                          // without a click in any of the application's windows.
                                          delegate.handleLaterStart(LaunchOptions::parse(
                                              {QStringLiteral("tessellon"), QStringLiteral("--settings")}));
                                      }},
                      SettingsAskCase{"TrayMenu",
                                      [](AppDelegate &delegate) {
                                          // Settings…
                                          delegate.statusItem().menu()->actions().at(1)->trigger();
                                      }}),
    [](const ::testing::TestParamInfo<SettingsAskCase> &info) { return std::string(info.param.name); });

} // namespace
