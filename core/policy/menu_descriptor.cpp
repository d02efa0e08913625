/*
 * Builds a tile's context menu as a list of descriptors and lets actions() flatten it to its
 * commands. build clamps the selection count, returns a short open-and-rename menu for a single
 * folder, and otherwise adds the open and show commands, single-tile commands, favourites, hide or
 * unhide, and an uninstall section only when allowed.
 */
#include "menu_descriptor.h"

#include "localization/l10n.h"

QList<MenuAction> MenuDescriptor::actions() const
{
    QList<MenuAction> result;
    // Items without an action, such as separators, are skipped, so the commands keep menu order.
    for (const MenuItemDescriptor &item : items) {
        if (item.action)
            result.append(*item.action);
    }
    return result;
}

MenuDescriptor MenuDescriptor::build(int selectionCount, bool isFolder, bool isHidden, bool isInFolder,
                                     bool canUninstall)
{
    // A count of 0 or less is treated as one tile, so build(0, ...) gives the single-tile menu.
    const int count = selectionCount < 1 ? 1 : selectionCount;
    const bool multiple = count > 1;
    QList<MenuItemDescriptor> items;

    // A folder holds applications but is none: it has no file to show or
    // copy, nothing to pin, hide or uninstall (those commands act on the
    // selection's applications, and a folder's tile carries none). Its menu
    // offers what acts on the folder itself.
    if (isFolder && !multiple) {
        items.append(MenuItemDescriptor(MenuAction::open, L("打开文件夹")));
        items.append(MenuItemDescriptor::separator());
        items.append(MenuItemDescriptor(MenuAction::rename, L("重命名文件夹")));
        return MenuDescriptor(items, count);
    }

    // A multi-selection that includes a folder falls through to here, because the folder menu
    // needs exactly one tile.
    if (multiple) {
        items.append(MenuItemDescriptor(MenuAction::open, L("打开 %d 个项目", count)));
        items.append(MenuItemDescriptor(MenuAction::showInFinder, L("在文件管理器中显示 %d 个项目", count)));
    } else {
        items.append(MenuItemDescriptor(MenuAction::open, L("打开")));
        items.append(MenuItemDescriptor(MenuAction::showInFinder, L("在文件管理器中显示")));
    }
    items.append(MenuItemDescriptor::separator());

    // Rename and removal from a folder act on one tile only; removal appears only when isInFolder.
    if (!multiple) {
        items.append(MenuItemDescriptor(MenuAction::rename, L("自定义名称…")));
        if (isInFolder)
            items.append(MenuItemDescriptor(MenuAction::removeFromFolder, L("从文件夹移出")));
    }
    items.append(MenuItemDescriptor(MenuAction::addToFavorites, L("添加到托盘菜单")));
    items.append(MenuItemDescriptor::separator());

    if (isHidden)
        items.append(MenuItemDescriptor(MenuAction::unhide, L("取消隐藏")));
    else
        items.append(MenuItemDescriptor(MenuAction::hide, multiple ? L("隐藏 %d 个应用", count) : L("隐藏此应用")));
    if (!multiple)
        items.append(MenuItemDescriptor(MenuAction::copyPath, L("复制路径")));

    // Uninstall sits in its own section after a separator and appears only when canUninstall is
    // set.
    if (canUninstall) {
        items.append(MenuItemDescriptor::separator());
        items.append(MenuItemDescriptor(MenuAction::uninstall,
                                        multiple ? L("卸载 %d 个应用…", count) : L("卸载应用…"), true));
    }
    return MenuDescriptor(items, count);
}
