#pragma once

#include <QPoint>

#include <functional>
#include <optional>

class QMenu;
class QWidget;

// The menu of a member of an open folder: open it, or take it out of the
// folder.
class FolderMemberMenu
{
public:
    enum class Command { open, remove };
    // Shows a menu at a global position and returns when it closes.
    using Runner = std::function<void(QMenu &menu, const QPoint &globalPosition)>;

    FolderMemberMenu() = delete;

    // Shows the menu of member `member` over `parent` at `globalPosition`
    // and answers what was chosen, once the menu's own event loop has ended:
    // whatever the command does then (closing the folder) never happens under
    // the menu. Nothing when it closed without a choice or `parent` was
    // deleted meanwhile.
    static std::optional<Command> run(QWidget &parent, const Runner &runner, const QPoint &globalPosition,
                                      int member);
};
