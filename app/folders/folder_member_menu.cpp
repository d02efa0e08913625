#include "folders/folder_member_menu.h"

#include "localization/l10n.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

std::optional<FolderMemberMenu::Command> FolderMemberMenu::run(QWidget &parent, const Runner &runner,
                                                               const QPoint &globalPosition, int member)
{
    QMenu menu(&parent);
    QAction *open = menu.addAction(L(QStringLiteral("打开")));
    QAction *remove = menu.addAction(L(QStringLiteral("从文件夹移出")));
    open->setData(member);
    remove->setData(member);
    QAction *chosen = nullptr;
    QObject::connect(&menu, &QMenu::triggered, &menu, [&chosen](QAction *action) { chosen = action; });
    const QPointer<QWidget> alive(&parent);
    if (runner)
        runner(menu, globalPosition);
    if (!alive || !chosen)
        return std::nullopt;
    if (chosen == open)
        return Command::open;
    if (chosen == remove)
        return Command::remove;
    return std::nullopt;
}
