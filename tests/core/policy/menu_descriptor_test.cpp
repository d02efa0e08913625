/*
 * Checks MenuDescriptor::build, which turns a selection count and four flags about the clicked
 * item into an ordered list of actions, titles and separators. It also checks the MenuAction
 * raw-value round trip. describe flattens each menu into text lines, and the lines are compared as
 * one string, so a failure shows the whole menu. The parameterised cases force English titles, and
 * the Chinese test sets its own language.
 */
#include "localization/l10n.h"
#include "policy/menu_descriptor.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <string>

namespace {

// One line per item: "action|title" with a trailing "!" for a destructive
// item, "---" for a separator.
QStringList describe(const MenuDescriptor &menu)
{
    // Besides building the text, the EXPECTs check each item's shape: a separator has no action
    // and an empty title, and every other item has an action.
    QStringList lines;
    for (const MenuItemDescriptor &item : menu.items) {
        if (item.isSeparator) {
            EXPECT_FALSE(item.action.has_value());
            EXPECT_TRUE(item.title.isEmpty());
            lines << QStringLiteral("---");
            continue;
        }
        EXPECT_TRUE(item.action.has_value());
        lines << item.action->rawValue() + QLatin1Char('|') + item.title + (item.isDestructive ? "!" : "");
    }
    return lines;
}

// The five inputs go to build in this order. expectedCount is the selectionCount the built menu
// reports, which is 1 when the input count is 0 or -5.
struct MenuCase
{
    const char *name;
    int selectionCount;
    bool isFolder;
    bool isHidden;
    bool isInFolder;
    bool canUninstall;
    int expectedCount;
    QStringList expected;
};

class MenuDescriptorTest : public ::testing::TestWithParam<MenuCase>
{
protected:
    // Titles are English here. TearDown leaves zhHans set, and the Chinese test sets zhHans
    // itself, so neither depends on which suite runs first.
    void SetUp() override { L10n::setForTesting(AppLanguage::en); }
    void TearDown() override { L10n::setForTesting(AppLanguage::zhHans); }
};

TEST_P(MenuDescriptorTest, BuildsTheItems)
{
    const MenuCase &c = GetParam();
    const MenuDescriptor menu =
        MenuDescriptor::build(c.selectionCount, c.isFolder, c.isHidden, c.isInFolder, c.canUninstall);
    EXPECT_EQ(menu.selectionCount, c.expectedCount);
    const QStringList lines = describe(menu);
    EXPECT_EQ(lines.join(QLatin1Char('\n')).toStdString(), c.expected.join(QLatin1Char('\n')).toStdString());
}

// Across the cases: more than one item drops rename, removeFromFolder and copyPath and ignores the
// folder flags. A folder keeps only open and rename. A hidden app gets unhide in place of hide.
// removeFromFolder appears only for a single non-folder with isInFolder. uninstall needs
// canUninstall, comes last after a separator, and is the only destructive item.
INSTANTIATE_TEST_SUITE_P(
    English, MenuDescriptorTest,
    ::testing::Values(
        MenuCase{"PlainApp", 1, false, false, false, false, 1,
                 {"open|Open", "showInFinder|Show in File Manager", "---", "rename|Custom Name…",
                  "addToFavorites|Add to Tray Menu", "---", "hide|Hide This App", "copyPath|Copy Path"}},
        MenuCase{"AppInFolderThatMayBeUninstalled", 1, false, false, true, true, 1,
                 {"open|Open", "showInFinder|Show in File Manager", "---", "rename|Custom Name…",
                  "removeFromFolder|Remove from Folder", "addToFavorites|Add to Tray Menu", "---",
                  "hide|Hide This App", "copyPath|Copy Path", "---", "uninstall|Uninstall App…!"}},
        MenuCase{"ThreeHiddenApps", 3, false, true, false, true, 3,
                 {"open|Open 3 Items", "showInFinder|Show 3 Items in File Manager", "---",
                  "addToFavorites|Add to Tray Menu", "---", "unhide|Unhide", "---", "uninstall|Uninstall 3 Apps…!"}},
        MenuCase{"MultipleIgnoresFolderFlags", 2, true, false, true, false, 2,
                 {"open|Open 2 Items", "showInFinder|Show 2 Items in File Manager", "---",
                  "addToFavorites|Add to Tray Menu", "---", "hide|Hide 2 Apps"}},
        // Only opening and renaming act on a folder: it has no path, no pin
        // and is no application to hide.
        MenuCase{"Folder", 1, true, false, false, false, 1, {"open|Open Folder", "---", "rename|Rename Folder"}},
        MenuCase{"FolderInsideAFolderFlagged", 1, true, false, true, false, 1,
                 {"open|Open Folder", "---", "rename|Rename Folder"}},
        MenuCase{"HiddenSingleApp", 1, false, true, false, false, 1,
                 {"open|Open", "showInFinder|Show in File Manager", "---", "rename|Custom Name…",
                  "addToFavorites|Add to Tray Menu", "---", "unhide|Unhide", "copyPath|Copy Path"}},
        MenuCase{"ZeroSelectedCountsAsOne", 0, false, false, false, false, 1,
                 {"open|Open", "showInFinder|Show in File Manager", "---", "rename|Custom Name…",
                  "addToFavorites|Add to Tray Menu", "---", "hide|Hide This App", "copyPath|Copy Path"}},
        MenuCase{"NegativeSelectedCountsAsOne", -5, false, false, false, true, 1,
                 {"open|Open", "showInFinder|Show in File Manager", "---", "rename|Custom Name…",
                  "addToFavorites|Add to Tray Menu", "---", "hide|Hide This App", "copyPath|Copy Path", "---",
                  "uninstall|Uninstall App…!"}}),
    [](const ::testing::TestParamInfo<MenuCase> &info) { return std::string(info.param.name); });

// Four apps that may be uninstalled, under zhHans: the same items as the English multi-item menu,
// with the count placed into the plural titles.
TEST(MenuDescriptorChineseTest, TitlesAreTheCatalogKeys)
{
    L10n::setForTesting(AppLanguage::zhHans);
    const MenuDescriptor menu = MenuDescriptor::build(4, false, false, false, true);
    EXPECT_EQ(describe(menu).join(QLatin1Char('\n')).toStdString(),
              QStringList({"open|打开 4 个项目", "showInFinder|在文件管理器中显示 4 个项目", "---",
                           "addToFavorites|添加到托盘菜单", "---", "hide|隐藏 4 个应用", "---",
                           "uninstall|卸载 4 个应用…!"})
                  .join(QLatin1Char('\n'))
                  .toStdString());
}

TEST(MenuDescriptorActionsTest, SkipsSeparators)
{
    const MenuDescriptor menu = MenuDescriptor::build(1, false, false, false, false);
    // actions() keeps item order and drops the two separators, so six of the eight items remain.
    EXPECT_EQ(menu.actions(), QList<MenuAction>({MenuAction::open, MenuAction::showInFinder, MenuAction::rename,
                                                 MenuAction::addToFavorites, MenuAction::hide, MenuAction::copyPath}));
    // The constructor itself raises a count of 0 to 1, not just build.
    EXPECT_EQ(MenuDescriptor(menu.items, 0).selectionCount, 1);
    EXPECT_EQ(MenuItemDescriptor::separator(), MenuItemDescriptor::separator());
    EXPECT_TRUE(MenuItemDescriptor::separator().isSeparator);
    EXPECT_FALSE(MenuItemDescriptor(MenuAction::open, QString()).isSeparator);
    EXPECT_FALSE(MenuItemDescriptor(MenuAction::open, QString()) == MenuItemDescriptor::separator());
}

TEST(MenuActionTest, RawValuesInOrder)
{
    QStringList raw;
    for (MenuAction action : MenuAction::allCases()) {
        raw << action.rawValue();
        EXPECT_EQ(MenuAction::fromRawValue(action.rawValue()), action);
    }
    // The list fixes both the raw strings and the order allCases yields, which differs from the
    // order items appear in a menu.
    EXPECT_EQ(raw, QStringList({"open", "showInFinder", "rename", "hide", "unhide", "removeFromFolder", "uninstall",
                                "copyPath", "addToFavorites"}));
    // fromRawValue is case-sensitive and rejects unknown names.
    EXPECT_FALSE(MenuAction::fromRawValue("Open"));
    EXPECT_FALSE(MenuAction::fromRawValue("delete"));
}

} // namespace
