/*
 * Tests two menu builders against a global interface language. StatusMenu::build turns an Actions
 * struct of callbacks into an owned QMenu, and StatusMenu::toolTip turns a hot key preset into a
 * line of text. DockMenu::build takes a Source and its own Actions. The Source holds the app list,
 * the pinned IDs, a lookup by ID and an optional cached-icon callback, and the resulting menu puts
 * the applications submenu last. DockMenu::fillApps refills an existing menu in place, so a menu
 * that stays open can follow changes. Titles are fixed when a menu is built, so each test sets the
 * language through LanguageScope before building anything.
 */
#include "shell/dock_menu.h"
#include "shell/status_menu.h"

#include "localization/l10n.h"
#include "model/app_item.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

// Puts the interface language back after a test that changes it.
class LanguageScope
{
public:
    // Saves whatever language is current before overriding it, so destruction restores that
    // language rather than a fixed default.
    explicit LanguageScope(AppLanguage language) : m_saved(L10n::current()) { L10n::setForTesting(language); }
    // Restoring in the destructor means the language comes back even when an ASSERT leaves the
    // test body early.
    ~LanguageScope() { L10n::setForTesting(m_saved); }

private:
    AppLanguage m_saved;
};

// Flattens a menu into its item texts, with each separator written as "---", so an expected list
// also shows where the separators fall.
QStringList titles(const QMenu &menu)
{
    QStringList result;
    for (const QAction *action : menu.actions())
        result.append(action->isSeparator() ? QStringLiteral("---") : action->text());
    return result;
}

// --- Status menu ----------------------------------------------------------------------

struct StatusMenuTitles
{
    // Becomes the gtest name suffix through the generator lambda passed to
    // INSTANTIATE_TEST_SUITE_P.
    const char *name;
    AppLanguage language;
    QStringList expected;
};

class StatusMenuTitlesTest : public testing::TestWithParam<StatusMenuTitles>
{
};

TEST_P(StatusMenuTitlesTest, ItemsInOrderInTheCurrentLanguage)
{
    LanguageScope scope(GetParam().language);
    // A default-constructed Actions leaves every callback empty, which is enough to check titles
    // and layout.
    const std::unique_ptr<QMenu> menu = StatusMenu::build({});
    EXPECT_EQ(titles(*menu), GetParam().expected);
    // Every item, separators and the submenu holder included, must be enabled and must carry no
    // keyboard shortcut.
    for (const QAction *action : menu->actions()) {
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
        EXPECT_TRUE(action->shortcut().isEmpty()) << action->text().toStdString();
    }
    // The one submenu is the applications', left for the owner to fill.
    ASSERT_NE(StatusMenu::appsMenu(*menu), nullptr);
    // Index 3 comes after Show, Settings and the first separator, the same position the app-level
    // test reads.
    EXPECT_EQ(menu->actions().at(3)->menu(), StatusMenu::appsMenu(*menu));
    // build only creates the submenu; the caller fills it later, so it starts with no actions.
    EXPECT_TRUE(StatusMenu::appsMenu(*menu)->actions().isEmpty());
}

// Expected lists are index-aligned with the command rows below: 0 Show, 1 Settings, 3 the apps
// submenu, 5 Import, 6 Rescan, 8 About and 9 Quit, with separators at 2, 4 and 7.
INSTANTIATE_TEST_SUITE_P(
    Languages, StatusMenuTitlesTest,
    testing::Values(
        StatusMenuTitles{"English", AppLanguage::en,
                         {QStringLiteral("Show Tessellon"), QStringLiteral("Settings…"), QStringLiteral("---"),
                          QStringLiteral("Frequent Apps"), QStringLiteral("---"),
                          QStringLiteral("Import System Launcher Layout"), QStringLiteral("Rescan Apps"),
                          QStringLiteral("---"), QStringLiteral("About Tessellon"), QStringLiteral("Quit Tessellon")}},
        StatusMenuTitles{"Chinese", AppLanguage::zhHans,
                         {QStringLiteral("显示 Tessellon"), QStringLiteral("设置…"), QStringLiteral("---"),
                          QStringLiteral("常用应用"), QStringLiteral("---"), QStringLiteral("导入系统启动器布局"), QStringLiteral("重新扫描应用"), QStringLiteral("---"),
                          QStringLiteral("关于 Tessellon"), QStringLiteral("退出 Tessellon")}}),
    [](const testing::TestParamInfo<StatusMenuTitles> &info) { return std::string(info.param.name); });

struct StatusMenuCommand
{
    const char *name;
    // Index into menu->actions(), counting the separators and the submenu holder.
    int index;
    QString expected;
};

class StatusMenuCommandTest : public testing::TestWithParam<StatusMenuCommand>
{
};

TEST_P(StatusMenuCommandTest, EachItemRunsItsOwnCommandOnce)
{
    // Each callback appends its own name, so the list records both which callback ran and how many
    // times.
    QStringList calls;
    StatusMenu::Actions actions;
    actions.showLauncher = [&] { calls << QStringLiteral("showLauncher"); };
    actions.showSettings = [&] { calls << QStringLiteral("showSettings"); };
    actions.importNative = [&] { calls << QStringLiteral("importNative"); };
    actions.rescan = [&] { calls << QStringLiteral("rescan"); };
    actions.showAbout = [&] { calls << QStringLiteral("showAbout"); };
    actions.quit = [&] { calls << QStringLiteral("quit"); };
    const std::unique_ptr<QMenu> menu = StatusMenu::build(actions);
    // QAction::trigger emits triggered synchronously, so the callback has already run when the
    // next line checks it.
    menu->actions().at(GetParam().index)->trigger();
    // A one-element list passes only if exactly the expected callback ran, and only once. A second
    // call, or a call to a neighbouring item's callback, would show up as an extra entry.
    EXPECT_EQ(calls, QStringList{GetParam().expected});
}

// The indices skip 2, 4 and 7, which are separators, and 3, the submenu holder, which has no
// command of its own.
INSTANTIATE_TEST_SUITE_P(Items, StatusMenuCommandTest,
                         testing::Values(StatusMenuCommand{"Show", 0, QStringLiteral("showLauncher")},
                                         StatusMenuCommand{"Settings", 1, QStringLiteral("showSettings")},
                                         StatusMenuCommand{"Import", 5, QStringLiteral("importNative")},
                                         StatusMenuCommand{"Rescan", 6, QStringLiteral("rescan")},
                                         StatusMenuCommand{"About", 8, QStringLiteral("showAbout")},
                                         StatusMenuCommand{"Quit", 9, QStringLiteral("quit")}),
                         [](const testing::TestParamInfo<StatusMenuCommand> &info) {
                             return std::string(info.param.name);
                         });

TEST(StatusMenuTest, UnsetCommandsLeaveTheirItemsInert)
{
    // Every callback is empty here. Invoking an empty std::function throws std::bad_function_call,
    // so the test passes only if build connects nothing for an unset command.
    const std::unique_ptr<QMenu> menu = StatusMenu::build({});
    for (QAction *action : menu->actions())
        action->trigger(); // must not call an empty function
}

// The tooltip reads "Tessellon · <key> <phrase>". The disabled preset puts the localised word for
// off where a key name would go.
TEST(StatusMenuTest, ToolTipNamesTheHotKeyOrItsOffText)
{
    {
        LanguageScope scope(AppLanguage::en);
        EXPECT_EQ(StatusMenu::toolTip(Settings::HotKeyPreset::optionSpace), QStringLiteral(u"Tessellon · Alt+Space opens the launcher"));
        EXPECT_EQ(StatusMenu::toolTip(Settings::HotKeyPreset::disabled), QStringLiteral(u"Tessellon · Off opens the launcher"));
    }
    // The English scope closes first and restores the language before this one takes over. This
    // scope then restores the language when the test ends.
    LanguageScope scope(AppLanguage::zhHans);
    EXPECT_EQ(StatusMenu::toolTip(Settings::HotKeyPreset::f4), QStringLiteral(u"Tessellon · F4 唤起启动器"));
    EXPECT_EQ(StatusMenu::toolTip(Settings::HotKeyPreset::disabled), QStringLiteral(u"Tessellon · 关闭 唤起启动器"));
}

// --- Dock menu ------------------------------------------------------------------------

AppItem app(const QString &id, const QString &name)
{
    // The ID is passed separately from the name, and the bundle path is derived from the name.
    return AppItem(id, name, QStringLiteral("/Applications/") + name + QStringLiteral(".app"));
}

// Builds a Source whose lookup matches stableID. It returns nullopt for any ID not in the list,
// which is how an uninstalled pin looks. cachedIcon stays unset.
DockMenu::Source sourceWith(const QList<AppItem> &apps, const QStringList &pinned = {})
{
    DockMenu::Source source;
    source.apps = apps;
    source.pinned = pinned;
    // The lambda captures apps by value, so the lookup stays valid after the caller's list is
    // gone.
    source.app = [apps](const QString &id) -> std::optional<AppItem> {
        for (const AppItem &candidate : apps) {
            if (candidate.stableID() == id)
                return candidate;
        }
        return std::nullopt;
    };
    return source;
}

// Depends on the dock menu keeping the apps submenu as its last action. Returns null for an empty
// menu or when that last action has no submenu.
QMenu *appsSubmenu(const QMenu &menu)
{
    const QList<QAction *> actions = menu.actions();
    return actions.isEmpty() ? nullptr : actions.last()->menu();
}

// Reads each item's data, which holds the ID that the open callback later receives.
QStringList submenuIDs(const QMenu &menu)
{
    QStringList ids;
    if (const QMenu *apps = appsSubmenu(menu)) {
        for (const QAction *action : apps->actions())
            ids.append(action->data().toString());
    }
    return ids;
}

// Zero-padding to two digits makes name order match numeric order: "App 02" sorts before "App 10",
// while "App 2" would sort after it.
QList<AppItem> numberedApps(int count)
{
    QList<AppItem> apps;
    for (int i = 0; i < count; ++i)
        apps.append(app(QStringLiteral("org.example.app%1").arg(i, 2, 10, QLatin1Char('0')),
                        QStringLiteral("App %1").arg(i, 2, 10, QLatin1Char('0'))));
    return apps;
}

TEST(DockMenuTest, ShowsLauncherSettingsSeparatorThenTheAppsSubmenuLast)
{
    LanguageScope scope(AppLanguage::en);
    // An empty Source and empty Actions give the four fixed items and an empty submenu.
    const std::unique_ptr<QMenu> menu = DockMenu::build(sourceWith({}), {});
    EXPECT_EQ(titles(*menu), (QStringList{QStringLiteral("Show Tessellon"), QStringLiteral("Settings…"),
                                          QStringLiteral("---"), QStringLiteral("Frequent Apps")}));
    // With no applications at all the submenu is still there, empty.
    ASSERT_NE(appsSubmenu(*menu), nullptr);
    EXPECT_TRUE(appsSubmenu(*menu)->actions().isEmpty());
}

TEST(DockMenuTest, TitlesFollowTheLanguageAtBuildTime)
{
    LanguageScope scope(AppLanguage::zhHans);
    const std::unique_ptr<QMenu> menu = DockMenu::build(sourceWith({}), {});
    EXPECT_EQ(titles(*menu), (QStringList{QStringLiteral("显示 Tessellon"), QStringLiteral("设置…"), QStringLiteral("---"),
                                          QStringLiteral("常用应用")}));
}

TEST(DockMenuTest, TwelvePinsGiveTheFirstTenInPinOrder)
{
    const QList<AppItem> apps = numberedApps(12);
    QStringList pinned;
    // Pins are added in reverse, from app11 down to app00, so pin order differs from name order.
    // The expected result, app11 down to app02, can only come from pin order.
    for (int i = 11; i >= 0; --i)
        pinned.append(apps.at(i).stableID());
    const std::unique_ptr<QMenu> menu = DockMenu::build(sourceWith(apps, pinned), {});
    EXPECT_EQ(submenuIDs(*menu), pinned.mid(0, 10));
}

TEST(DockMenuTest, WithoutPinsAppsAreSortedByNameWhateverTheirCase)
{
    // The apps are given out of order, as z, a, b, so the result must come from sorting by name.
    const QList<AppItem> apps{app(QStringLiteral("z"), QStringLiteral("zeta")),
                              app(QStringLiteral("a"), QStringLiteral("Alpha")),
                              app(QStringLiteral("b"), QStringLiteral("beta"))};
    const std::unique_ptr<QMenu> menu = DockMenu::build(sourceWith(apps), {});
    EXPECT_EQ(titles(*appsSubmenu(*menu)),
              (QStringList{QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("zeta")}));
    EXPECT_EQ(submenuIDs(*menu), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("z")}));
}

TEST(DockMenuTest, WithoutPinsAtMostTenApps)
{
    // Fourteen unpinned apps: the first ten by name, app00 to app09, are kept and app10 to app13
    // are dropped.
    const std::unique_ptr<QMenu> menu = DockMenu::build(sourceWith(numberedApps(14)), {});
    EXPECT_EQ(submenuIDs(*menu).size(), 10);
    EXPECT_EQ(submenuIDs(*menu).first(), QStringLiteral("org.example.app00"));
    EXPECT_EQ(submenuIDs(*menu).last(), QStringLiteral("org.example.app09"));
}

TEST(DockMenuTest, UnknownPinsLeaveGapsAndAreNeverFilledWithOtherApps)
{
    const QList<AppItem> apps = numberedApps(3);
    // Both unknown pins drop out. Their places are not backfilled with app00 or app01, even though
    // those exist unpinned.
    const QStringList pinned{QStringLiteral("gone.one"), apps.at(2).stableID(), QStringLiteral("gone.two")};
    const std::unique_ptr<QMenu> menu = DockMenu::build(sourceWith(apps, pinned), {});
    EXPECT_EQ(submenuIDs(*menu), QStringList{apps.at(2).stableID()});
}

TEST(DockMenuTest, ItemsUseTheScannedNameWithAnAmpersandShownAsIs)
{
    const std::unique_ptr<QMenu> menu =
        DockMenu::build(sourceWith({app(QStringLiteral("tj"), QStringLiteral("Tom & Jerry"))}), {});
    const QAction *item = appsSubmenu(*menu)->actions().at(0);
    EXPECT_EQ(item->text(), QStringLiteral("Tom && Jerry"));
    EXPECT_EQ(item->iconText(), QStringLiteral("Tom & Jerry"));
}

TEST(DockMenuTest, OnlyCachedIconsAreShownAtSixteenPointsWithoutResizingTheCache)
{
    const QList<AppItem> apps{app(QStringLiteral("a"), QStringLiteral("Alpha")),
                              app(QStringLiteral("b"), QStringLiteral("Beta"))};
    // A 256-pixel image, which is much larger than the menu's icon side.
    QImage cached(256, 256, QImage::Format_ARGB32_Premultiplied);
    cached.fill(Qt::red);
    DockMenu::Source source = sourceWith(apps);
    QStringList asked;
    // Records every lookup. The callback is asked once per app, in menu order. Returning nullopt
    // for b must leave that item without an icon rather than loading one.
    source.cachedIcon = [&](const AppItem &item) -> std::optional<QImage> {
        asked << item.stableID();
        if (item.stableID() == QStringLiteral("a"))
            return cached;
        return std::nullopt;
    };
    const std::unique_ptr<QMenu> menu = DockMenu::build(source, {});
    const QList<QAction *> items = appsSubmenu(*menu)->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_FALSE(items.at(0)->icon().isNull());
    // The icon's first available size is DockMenu::iconSide square, so the menu stores a scaled
    // version of the cached image.
    EXPECT_EQ(items.at(0)->icon().availableSizes().value(0), QSize(DockMenu::iconSide, DockMenu::iconSide));
    EXPECT_TRUE(items.at(1)->icon().isNull());
    EXPECT_EQ(asked, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // The cached image keeps its 256-pixel size after build, so the scaling did not resize the
    // caller's image.
    EXPECT_EQ(cached.size(), QSize(256, 256));
}

TEST(DockMenuTest, ChoosingAnAppHandsTheChosenItemWithItsIdentifier)
{
    const QList<AppItem> apps = numberedApps(3);
    QStringList opened;
    QStringList shown;
    DockMenu::Actions actions;
    // The open callback receives the QAction itself, and that action's data holds the app's stable
    // ID.
    actions.openAppFromMenu = [&](QAction *item) { opened << item->data().toString(); };
    actions.showLauncher = [&] { shown << QStringLiteral("launcher"); };
    actions.showSettings = [&] { shown << QStringLiteral("settings"); };
    const std::unique_ptr<QMenu> menu = DockMenu::build(sourceWith(apps), actions);
    appsSubmenu(*menu)->actions().at(1)->trigger();
    EXPECT_EQ(opened, QStringList{apps.at(1).stableID()});
    menu->actions().at(0)->trigger();
    menu->actions().at(1)->trigger();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("launcher"), QStringLiteral("settings")}));
}

// A menu that stays up is filled again on every change: it then shows the
// pins of now, and keeps its very items while they would be the same.
TEST(DockMenuTest, FillingAgainFollowsThePinsAndKeepsUnchangedItems)
{
    const QList<AppItem> apps = numberedApps(3);
    // A plain QMenu on the stack: fillApps fills it in place, unlike build, which returns a new
    // menu.
    QMenu menu;
    QStringList opened;
    const auto open = [&](QAction *item) { opened << item->data().toString(); };
    DockMenu::fillApps(menu, sourceWith(apps, {apps.at(2).stableID()}), open);
    EXPECT_EQ(titles(menu), QStringList{QStringLiteral("App 02")});
    // Kept so the next fill can be checked for reusing the same QAction object.
    const QAction *first = menu.actions().at(0);
    DockMenu::fillApps(menu, sourceWith(apps, {apps.at(2).stableID()}), open);
    // value(0) returns null instead of asserting if the refill had emptied the menu.
    EXPECT_EQ(menu.actions().value(0), first);

    // Adding a pin appends its item after the existing one, in pin order.
    DockMenu::fillApps(menu, sourceWith(apps, {apps.at(2).stableID(), apps.at(0).stableID()}), open);
    EXPECT_EQ(titles(menu), (QStringList{QStringLiteral("App 02"), QStringLiteral("App 00")}));
    // Removing the first pin leaves only App 00.
    DockMenu::fillApps(menu, sourceWith(apps, {apps.at(0).stableID()}), open);
    EXPECT_EQ(titles(menu), QStringList{QStringLiteral("App 00")});
    // The surviving item is still wired to the open callback given to the last fill.
    menu.actions().at(0)->trigger();
    EXPECT_EQ(opened, QStringList{apps.at(0).stableID()});
}

// The applications' submenu stays in its place, and can be opened only while
// it has an application to offer: an empty one opened onto nothing.
struct AppsSubmenuRow
{
    const char *name;
    // Number of apps passed to numberedApps.
    int apps;
    QStringList pinned;
    bool enabled;
};

class AppsSubmenuTest : public testing::TestWithParam<AppsSubmenuRow>
{
};

TEST_P(AppsSubmenuTest, CanBeOpenedOnlyWithAnApplicationInIt)
{
    const QList<AppItem> apps = numberedApps(GetParam().apps);
    const std::unique_ptr<QMenu> menu = DockMenu::build(sourceWith(apps, GetParam().pinned), {});
    ASSERT_NE(appsSubmenu(*menu), nullptr);
    // The submenu holder, the last action, is enabled only when the submenu has at least one
    // application item.
    EXPECT_EQ(menu->actions().last()->isEnabled(), GetParam().enabled);

    // A menu that stays up follows what it is filled with.
    QMenu tray;
    // addMenu returns the new submenu, and its menuAction is the holder item inside tray.
    QMenu *submenu = tray.addMenu(QStringLiteral("apps"));
    // An empty open callback is enough here, because only the enabled state is checked.
    DockMenu::fillApps(*submenu, sourceWith(apps, GetParam().pinned), {});
    EXPECT_EQ(submenu->menuAction()->isEnabled(), GetParam().enabled);
    // One unpinned app re-enables the holder, and an empty source disables it again: each fill
    // re-decides the state.
    DockMenu::fillApps(*submenu, sourceWith(numberedApps(1)), {});
    EXPECT_TRUE(submenu->menuAction()->isEnabled());
    DockMenu::fillApps(*submenu, sourceWith({}), {});
    EXPECT_FALSE(submenu->menuAction()->isEnabled());
}

// In onlyPinsUninstalledSince two apps exist, but the only pin is unknown. Because pins are used
// instead of the name-sorted fallback, the submenu ends up empty and disabled.
INSTANTIATE_TEST_SUITE_P(
    DockMenu, AppsSubmenuTest,
    testing::Values(AppsSubmenuRow{"noApplication", 0, {}, false},
                    AppsSubmenuRow{"onlyPinsUninstalledSince", 2, {QStringLiteral("gone.one")}, false},
                    AppsSubmenuRow{"oneApplication", 1, {}, true},
                    AppsSubmenuRow{"onePinStillInstalled", 2, {QStringLiteral("org.example.app01")}, true}),
    [](const testing::TestParamInfo<AppsSubmenuRow> &info) { return std::string(info.param.name); });

TEST(DockMenuTest, AppIDsPreferPinsOfAnyLength)
{
    const QList<AppItem> apps = numberedApps(5);
    // Pins are returned as given, even an ID absent from the app list. Without pins, all five apps
    // come back.
    EXPECT_EQ(DockMenu::appIDs({QStringLiteral("x")}, apps), QStringList{QStringLiteral("x")});
    EXPECT_EQ(DockMenu::appIDs({}, apps).size(), 5);
    EXPECT_TRUE(DockMenu::appIDs({}, {}).isEmpty());
}

} // namespace
