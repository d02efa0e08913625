#include "app_delegate_fixture.h"

// The commands of the status menu and the Dock menu, as the running
// application carries them out.

namespace {

using namespace shell_test;

using MenuCommandsTest = AppDelegateTest;

// --- Status menu commands -----------------------------------------------------------------

TEST_F(MenuCommandsTest, StatusMenuCommandsReachTheLauncherTheSessionAndTheApplication)
{
    start({QStringLiteral("--dump-windows"), QStringLiteral("--language"), QStringLiteral("en")});
    ASSERT_FALSE(launcher().isVisible());
    statusItem(0)->trigger(); // Show Tessellon
    EXPECT_TRUE(launcher().isVisible());

    makeApp(QStringLiteral("Dune"));
    statusItem(6)->trigger(); // Rescan Apps
    EXPECT_EQ(linesStartingWith(QStringLiteral("[scan] apps=4 ")), 1);

    statusItem(8)->trigger(); // About
    EXPECT_EQ(alerts, QStringList{QStringLiteral("Tessellon | A full-screen app launcher with pages, folders, search "
                                                 "and layout import.\n\nApps:\u00a04 · Pages:\u00a01")});
    // The launcher on screen stepped down for the alert, and back up after it.
    EXPECT_EQ(alertCoverLevels, QList<int>{WindowLevel::normal});
    EXPECT_EQ(WindowLevel::of(launcher().window()), WindowLevel::launcher);

    statusItem(1)->trigger(); // Settings…
    EXPECT_TRUE(delegate().settingsWindow().isVisible());
    statusItem(9)->trigger(); // Quit
    EXPECT_EQ(terminations, 1);
}

// The about box counts the pages the launcher shows, which are the stored
// entries paged again for the grid: a stored page keeps a hidden
// application's place out of it, and a short one takes in what follows.
struct AboutPagesRow
{
    const char *name;
    QList<QStringList> storedPages;
    QStringList hidden;
};

class AboutPagesTest : public MenuCommandsTest, public testing::WithParamInterface<AboutPagesRow>
{
};

TEST_P(AboutPagesTest, CountsThePagesTheLauncherShows)
{
    start({QStringLiteral("--language"), QStringLiteral("en")});
    delegate().session().commit([&](LauncherLayout &layout) {
        QList<LauncherLayout::Page> pages;
        for (const QStringList &names : GetParam().storedPages) {
            LauncherLayout::Page page;
            for (const QString &name : names)
                page.append(LayoutEntry::app(id(name)));
            pages.append(page);
        }
        layout = LauncherLayout(pages, layout.hiddenIDs, layout.nameOverrides, layout.customSources);
        QStringList hidden;
        for (const QString &name : GetParam().hidden)
            hidden.append(id(name));
        layout.hide(hidden);
    });
    ASSERT_EQ(launcher().launcherView()->grid().pageCount(), 1);
    statusItem(8)->trigger(); // About
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().section(QLatin1Char('\n'), -1).toStdString(), "Apps:\u00a03 · Pages:\u00a01");
}

INSTANTIATE_TEST_SUITE_P(
    MenuCommands, AboutPagesTest,
    testing::Values(AboutPagesRow{"shortStoredPages",
                                  {{QStringLiteral("Atlas")}, {QStringLiteral("beacon")}, {QStringLiteral("Canvas")}},
                                  {}},
                    AboutPagesRow{"aPageOfHiddenApplications",
                                  {{QStringLiteral("Atlas"), QStringLiteral("beacon")}, {QStringLiteral("Canvas")}},
                                  {QStringLiteral("Canvas")}}),
    [](const testing::TestParamInfo<AboutPagesRow> &info) { return std::string(info.param.name); });

// A failed import once only beeped, which most desktops do not sound: the
// alert says why, as the settings window's status line does.
TEST_F(MenuCommandsTest, ImportWithoutTheSystemDatabaseSaysWhyInAnAlert)
{
    start({QStringLiteral("--language"), QStringLiteral("en")});
    const LauncherLayout before = delegate().session().layout();
    // Nothing is applied, so an earlier backup stays exactly as it was.
    const QString backup = LayoutBackup::pathFor(delegate().session().store().fileURL());
    writeFile(backup, "an earlier arrangement");
    statusItem(5)->trigger();
    EXPECT_EQ(warnings, QStringList{QStringLiteral("System launcher layout database not found (or it is empty). | ")});
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(delegate().session().layout(), before);
    EXPECT_EQ(readAll(backup), "an earlier arrangement");
}

// The tray's warning comes while the launcher may float over every window,
// as its other alerts do: the launcher steps down for it, else the warning
// would open under it, unseen, and the watchdog would end it.
TEST_F(MenuCommandsTest, TheLauncherStepsDownForTheImportsWarning)
{
    start({QStringLiteral("--language"), QStringLiteral("en")});
    ASSERT_TRUE(launcher().isVisible());
    statusItem(5)->trigger();
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warningCoverLevels, QList<int>{WindowLevel::normal});
    EXPECT_EQ(WindowLevel::of(launcher().window()), WindowLevel::launcher);
}

TEST_F(MenuCommandsTest, ImportOfTheSystemLayoutReportsItsSummary)
{
    makeNativeDatabase({NativePage{id(QStringLiteral("Canvas")),
                                   NativeFolder{QStringLiteral("Work"), {id(QStringLiteral("Atlas")), id(QStringLiteral("beacon"))}}}});
    start({QStringLiteral("--language"), QStringLiteral("en")});
    statusItem(5)->trigger();
    EXPECT_TRUE(warnings.isEmpty());
    ASSERT_EQ(alerts.size(), 1);
    ASSERT_TRUE(delegate().session().imports().lastSummary());
    EXPECT_EQ(alerts.at(0), QStringLiteral("System launcher layout imported | ") +
                                delegate().session().imports().lastSummary()->statusText());
}

TEST_F(MenuCommandsTest, ImportOfTheSystemLayoutKeepsThePreviousArrangementBeside)
{
    makeNativeDatabase({NativePage{id(QStringLiteral("Canvas")), id(QStringLiteral("Atlas"))}});
    start();
    const QString layoutFile = delegate().session().store().fileURL();
    QFile file(layoutFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    statusItem(5)->trigger();
    QFile kept(LayoutBackup::pathFor(layoutFile));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), before);
}

// --- Dock menu ----------------------------------------------------------------------------

TEST_F(MenuCommandsTest, DockMenuOpensTheChosenAppAfterHidingTheLauncher)
{
    start();
    delegate().session().pinnedApps().toggle(id(QStringLiteral("Canvas")));
    delegate().session().pinnedApps().toggle(id(QStringLiteral("Atlas")));
    const std::unique_ptr<QMenu> menu = delegate().applicationDockMenu();
    QMenu *apps = menu->actions().last()->menu();
    ASSERT_NE(apps, nullptr);
    EXPECT_EQ(menuTitles(*apps), (QStringList{QStringLiteral("Canvas"), QStringLiteral("Atlas")}));
    ASSERT_TRUE(launcher().isVisible());
    apps->actions().at(1)->trigger();
    EXPECT_TRUE(launcher().isHiding());
    EXPECT_EQ(opened, QStringList{id(QStringLiteral("Atlas"))});
}

TEST_F(MenuCommandsTest, DockItemOfAnAppGoneSinceTheMenuWasBuiltDoesNothing)
{
    start();
    const std::unique_ptr<QMenu> menu = delegate().applicationDockMenu();
    QMenu *apps = menu->actions().last()->menu();
    ASSERT_EQ(apps->actions().size(), 3);
    EXPECT_EQ(menuTitles(*apps), (QStringList{QStringLiteral("Atlas"), QStringLiteral("beacon"), QStringLiteral("Canvas")}));
    ASSERT_TRUE(QDir(appsDir() + QStringLiteral("/Atlas.app")).removeRecursively());
    delegate().session().rescan();
    apps->actions().at(0)->trigger();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(launcher().isHiding());
}

} // namespace
