#include "folders/folder_member_menu.h"

#include "localization/l10n.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include <memory>

std::optional<FolderMemberMenu::Command> FolderMemberMenu::run(QWidget &parent, const Runner &runner,
                                                               const QPoint &globalPosition, int member)
{
    // On the heap: the folder may close while the menu runs (the launcher
    // hides, a rescan leaves it one member), and the menu then goes with it.
    auto menu = std::make_unique<QMenu>(&parent);
    QAction *open = menu->addAction(L(QStringLiteral("打开")));
    QAction *remove = menu->addAction(L(QStringLiteral("从文件夹移出")));
    open->setData(member);
    remove->setData(member);
    QAction *chosen = nullptr;
    QObject::connect(menu.get(), &QMenu::triggered, menu.get(), [&chosen](QAction *action) { chosen = action; });
    const QPointer<QWidget> alive(&parent);
    const QPointer<QMenu> menuAlive(menu.get());
    if (runner)
        runner(*menu, globalPosition);
    if (!menuAlive)
        (void)menu.release();
    if (!alive || !menuAlive || !chosen)
        return std::nullopt;
    if (chosen == open)
        return Command::open;
    if (chosen == remove)
        return Command::remove;
    return std::nullopt;
}
