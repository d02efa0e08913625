#include "status_menu.h"

#include "localization/key_words.h"
#include "localization/l10n.h"

#include <QAction>
#include <QMenu>

namespace {

const char kAppsMenuName[] = "statusAppsMenu";

void addItem(QMenu &menu, const QString &title, const std::function<void()> &action)
{
    QAction *item = menu.addAction(title);
    // The menu is rebuilt wholesale; its callbacks are copies and never
    // outlive it.
    QObject::connect(item, &QAction::triggered, &menu, [action] {
        if (action)
            action();
    });
}

} // namespace

QString StatusMenu::toolTip(Settings::HotKeyPreset hotKey)
{
    return KeyWords::forDisplay(L(QStringLiteral("Tessellon · %@ 唤起启动器"), hotKey.label()));
}

QString StatusMenu::toolTipForHeldKey(Settings::HotKeyPreset hotKey)
{
    return QStringLiteral("Tessellon · ")
        + L(QStringLiteral("全局快捷键 %@ 已被其他程序占用，未能设置"), KeyWords::forDisplay(hotKey.label()));
}

std::unique_ptr<QMenu> StatusMenu::build(const Actions &actions)
{
    auto menu = std::make_unique<QMenu>();
    addItem(*menu, L(QStringLiteral("显示 Tessellon")), actions.showLauncher);
    addItem(*menu, L(QStringLiteral("设置…")), actions.showSettings);
    menu->addSeparator();
    // The Dock menu's applications, under the Dock menu's title: this desktop
    // has no Dock to show that menu, and the tray is where it can be seen.
    auto *apps = new QMenu(L(QStringLiteral("常用应用")), menu.get());
    apps->setObjectName(QLatin1String(kAppsMenuName));
    menu->addMenu(apps);
    menu->addSeparator();
    addItem(*menu, L(QStringLiteral("导入系统启动器布局")), actions.importNative);
    addItem(*menu, L(QStringLiteral("重新扫描应用")), actions.rescan);
    menu->addSeparator();
    addItem(*menu, L(QStringLiteral("关于 Tessellon")), actions.showAbout);
    addItem(*menu, L(QStringLiteral("退出 Tessellon")), actions.quit);
    return menu;
}

QMenu *StatusMenu::appsMenu(const QMenu &menu)
{
    return menu.findChild<QMenu *>(QLatin1String(kAppsMenuName), Qt::FindDirectChildrenOnly);
}
