#include "app_delegate_fixture.h"

// The status item: the tray icon, its menu with the applications, and its
// tooltip.

namespace {

using namespace shell_test;

using StatusItemTest = AppDelegateTest;

// This desktop has no Dock to show the Dock menu: the pins once went nowhere
// to be seen. The tray's menu carries them, follows every pin and unpin,
// and opens the chosen one.
TEST_F(StatusItemTest, TheStatusMenuCarriesThePinnedAppsAndFollowsThem)
{
    start({QStringLiteral("--language"), QStringLiteral("en")});
    QMenu *apps = StatusMenu::appsMenu(*delegate().statusItem().menu());
    ASSERT_NE(apps, nullptr);
    QAction *holder = delegate().statusItem().menu()->actions().at(3);
    EXPECT_EQ(holder->menu(), apps);
    EXPECT_EQ(holder->text(), QStringLiteral("Frequent Apps"));
    // No pins: the first applications by name, as the Dock menu has them.
    EXPECT_EQ(menuTitles(*apps), (QStringList{QStringLiteral("Atlas"), QStringLiteral("beacon"), QStringLiteral("Canvas")}));

    delegate().session().pinnedApps().toggle(id(QStringLiteral("Canvas")));
    EXPECT_EQ(menuTitles(*apps), QStringList{QStringLiteral("Canvas")});
    delegate().session().pinnedApps().toggle(id(QStringLiteral("Atlas")));
    EXPECT_EQ(menuTitles(*apps), (QStringList{QStringLiteral("Canvas"), QStringLiteral("Atlas")}));
    delegate().session().pinnedApps().toggle(id(QStringLiteral("Canvas")));
    EXPECT_EQ(menuTitles(*apps), QStringList{QStringLiteral("Atlas")});

    // A language switch builds the menu anew, with the pins in it.
    delegate().session().pinnedApps().toggle(id(QStringLiteral("beacon")));
    delegate().session().switchLanguageForAutomation(AppLanguage::zhHans);
    EXPECT_EQ(delegate().statusItem().menu()->actions().at(3)->text(), QStringLiteral("常用应用"));
    apps = StatusMenu::appsMenu(*delegate().statusItem().menu());
    ASSERT_NE(apps, nullptr);
    EXPECT_EQ(menuTitles(*apps), (QStringList{QStringLiteral("Atlas"), QStringLiteral("beacon")}));

    ASSERT_TRUE(launcher().isVisible());
    apps->actions().at(1)->trigger();
    EXPECT_TRUE(launcher().isHiding());
    EXPECT_EQ(opened, QStringList{id(QStringLiteral("beacon"))});
}

// --- Tray -------------------------------------------------------------------------------

// The tray carries the status menu: its show command brings back a launcher
// that a trigger hid, and after a change of language the tray carries the
// rebuilt menu, whose commands work as well.
TEST_F(StatusItemTest, TheTrayMenuShowsTheLauncherThatATriggerHid)
{
    trayAvailable = true;
    start({QStringLiteral("--no-animation"), QStringLiteral("--language"), QStringLiteral("zh-Hans")});
    ASSERT_TRUE(delegate().statusItem().hasTrayIcon());
    QSystemTrayIcon *tray = delegate().statusItem().trayIcon();
    EXPECT_EQ(tray->contextMenu(), delegate().statusItem().menu());
    EXPECT_EQ(tray->toolTip(), QStringLiteral(u"Tessellon · Alt+空格 唤起启动器"));
    EXPECT_FALSE(log.contains(QStringLiteral("[status] tray=unavailable")));
    ASSERT_TRUE(launcher().isVisible());

    keys.press(49, 2048); // the hot key, Option-Space
    processPosted();
    ASSERT_FALSE(launcher().isVisible());
    tray->contextMenu()->actions().at(0)->trigger(); // 显示 Tessellon
    EXPECT_TRUE(launcher().isVisible());
    // Showing a shown launcher keeps it shown: the command never toggles.
    tray->contextMenu()->actions().at(0)->trigger();
    EXPECT_TRUE(launcher().isVisible());

    delegate().session().switchLanguageForAutomation(AppLanguage::en);
    EXPECT_EQ(tray->contextMenu(), delegate().statusItem().menu());
    EXPECT_EQ(menuTitles(*tray->contextMenu()).value(0), QStringLiteral("Show Tessellon"));
    EXPECT_EQ(tray->toolTip(), QStringLiteral(u"Tessellon · Alt+Space opens the launcher"));
    clock += 1.0; // past the trigger debounce
    keys.press(49, 2048);
    processPosted();
    ASSERT_FALSE(launcher().isVisible());
    tray->contextMenu()->actions().at(0)->trigger();
    EXPECT_TRUE(launcher().isVisible());
    tray->contextMenu()->actions().at(9)->trigger(); // Quit
    EXPECT_EQ(terminations, 1);
}

// A click on the tray icon opens the same menu as a context click.
TEST_F(StatusItemTest, AClickOnTheTrayIconOpensTheStatusMenu)
{
    trayAvailable = true;
    start();
    ASSERT_TRUE(delegate().statusItem().hasTrayIcon());
    emit delegate().statusItem().trayIcon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(delegate().statusItem().menu()->isVisible());
    delegate().statusItem().menu()->close();
}

// The tray icon's white grid would vanish on a light panel: a dark outline
// keeps it as plain there as on a dark one. Counted: the pixels that stand
// well apart from the panel behind them, at the sizes panels ask for.
TEST_F(StatusItemTest, TheTrayIconStandsOutOnALightPanelAsOnADarkOne)
{
    trayAvailable = true;
    start();
    ASSERT_TRUE(delegate().statusItem().hasTrayIcon());
    const QIcon icon = delegate().statusItem().trayIcon()->icon();
    const auto standingOut = [&](int side, const QColor &panel) {
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(panel);
        QPainter painter(&image);
        icon.paint(&painter, image.rect());
        painter.end();
        int count = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                count += std::abs(qGray(image.pixel(x, y)) - qGray(panel.rgb())) >= 96 ? 1 : 0;
        return count;
    };
    for (const int side : {16, 22, 24, 32}) {
        SCOPED_TRACE(side);
        const int onDark = standingOut(side, QColor(0x30, 0x30, 0x30));
        for (const QColor &light : {QColor(Qt::white), QColor(0xe6, 0xe6, 0xe6), QColor(0xc8, 0xc8, 0xc8)}) {
            SCOPED_TRACE(light.name().toStdString());
            const int onLight = standingOut(side, light);
            EXPECT_GE(onLight * 2, onDark) << onLight << " of " << onDark;
        }
    }
}

// A panel that comes up after the launcher (both started at login) still gets
// the icon, with the menu as it stands then: the tray watcher says when, and
// nothing polls for it meanwhile. A tray that goes and comes back keeps the
// one icon.
TEST_F(StatusItemTest, ATrayThatCameJustBeforeTheWatchStartedGetsTheIcon)
{
    // The desktop's first look saw no tray; by the time the watcher starts,
    // one is there, which to the watcher is no change.
    trayWatcher.available = true;
    start({QStringLiteral("--dump-windows")});
    EXPECT_TRUE(log.contains(QStringLiteral("[status] tray=unavailable")));
    EXPECT_TRUE(delegate().statusItem().hasTrayIcon());
    EXPECT_EQ(linesStartingWith(QStringLiteral("[status] tray=available")), 1);
}

TEST_F(StatusItemTest, ATrayThatAppearsAfterStartUpGetsTheIconAndTheCurrentMenu)
{
    start({QStringLiteral("--dump-windows"), QStringLiteral("--language"), QStringLiteral("zh-Hans")});
    EXPECT_FALSE(delegate().statusItem().hasTrayIcon());
    EXPECT_TRUE(log.contains(QStringLiteral("[status] tray=unavailable")));
    trayWatcher.set(false);
    EXPECT_FALSE(delegate().statusItem().hasTrayIcon());

    delegate().session().switchLanguageForAutomation(AppLanguage::en);
    trayAvailable = true;
    trayWatcher.set(true);
    ASSERT_TRUE(delegate().statusItem().hasTrayIcon());
    EXPECT_EQ(linesStartingWith(QStringLiteral("[status] tray=available")), 1);
    QSystemTrayIcon *tray = delegate().statusItem().trayIcon();
    trayWatcher.set(false);
    trayWatcher.set(true);
    EXPECT_EQ(delegate().statusItem().trayIcon(), tray);
    EXPECT_EQ(linesStartingWith(QStringLiteral("[status] tray=available")), 1);
    EXPECT_EQ(tray->contextMenu(), delegate().statusItem().menu());
    EXPECT_EQ(menuTitles(*tray->contextMenu()).value(0), QStringLiteral("Show Tessellon"));
    EXPECT_EQ(tray->toolTip(), delegate().statusItem().toolTip());
    ASSERT_FALSE(launcher().isVisible());
    tray->contextMenu()->actions().at(0)->trigger();
    EXPECT_TRUE(launcher().isVisible());
}

// The tray's applications are named as their tiles name them: the user's own
// name, and without a direction mark that would show the rest of the line
// reversed; without pins, the first ten come in the order of those names.
struct TrayAppNamesRow
{
    const char *name;
    // Scanned beside Atlas, beacon and Canvas; none when empty.
    QString scanned;
    // The application renamed after the start, and its new name.
    QString renamed;
    QString renamedTo;
    QStringList expected;
};

class TrayAppNamesTest : public StatusItemTest, public testing::WithParamInterface<TrayAppNamesRow>
{
};

TEST_P(TrayAppNamesTest, AreTheNamesTheTilesShow)
{
    if (!GetParam().scanned.isEmpty())
        makeApp(GetParam().scanned);
    start({QStringLiteral("--language"), QStringLiteral("en")});
    if (!GetParam().renamed.isEmpty()) {
        delegate().session().commit(
            [&](LauncherLayout &layout) { layout.renameApp(id(GetParam().renamed), GetParam().renamedTo); });
    }
    QMenu *apps = StatusMenu::appsMenu(*delegate().statusItem().menu());
    ASSERT_NE(apps, nullptr);
    EXPECT_EQ(menuTitles(*apps), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    StatusItem, TrayAppNamesTest,
    testing::Values(
        TrayAppNamesRow{"aRenamedApplication", QString(), QStringLiteral("Canvas"), QStringLiteral("Aurora"),
                        QStringList{QStringLiteral("Atlas"), QStringLiteral("Aurora"), QStringLiteral("beacon")}},
        TrayAppNamesRow{"aRenameWithADirectionMark", QString(), QStringLiteral("Atlas"), QStringLiteral(u"Zed\u202E"),
                        QStringList{QStringLiteral("beacon"), QStringLiteral("Canvas"), QStringLiteral("Zed")}},
        TrayAppNamesRow{"aScannedNameWithADirectionMark", QStringLiteral(u"Dune\u202Etxt"), QString(), QString(),
                        QStringList{QStringLiteral("Atlas"), QStringLiteral("beacon"), QStringLiteral("Canvas"),
                                    QStringLiteral("Dunetxt")}}),
    [](const testing::TestParamInfo<TrayAppNamesRow> &info) { return std::string(info.param.name); });

} // namespace
