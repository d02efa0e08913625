#include "folders/folder_drag_out.h"

#include <QPointer>

FolderDragOut::FolderDragOut(QObject *parent)
    : QObject(parent)
{
}

void FolderDragOut::run(QDrag &drag, TilePasteboard::DragRunner runner)
{
    const QPointer<FolderDragOut> self(this);
    m_running = true;
    // The same offer as a tile dragged from the grid: wherever the member is
    // dropped, in the launcher or in another application, it is linked to.
    if (runner)
        runner(drag, TilePasteboard::offeredActions, TilePasteboard::proposedAction);
    if (!self)
        return;
    m_running = false;
    // The session has ended.
    if (m_handedOffDrop)
        m_handedOffDrop = false;
    else
        setDraggingOut(false);
}

void FolderDragOut::moved(bool outsidePanel)
{
    if (!m_draggingOut && outsidePanel)
        setDraggingOut(true);
}

void FolderDragOut::left()
{
    if (!m_handedOffDrop)
        setDraggingOut(false);
}

bool FolderDragOut::takeDrop()
{
    // Back on the panel before ever leaving it: no reordering inside a folder.
    if (!m_draggingOut)
        return false;
    m_handedOffDrop = true;
    return true;
}

void FolderDragOut::setDraggingOut(bool draggingOut)
{
    if (draggingOut == m_draggingOut)
        return;
    m_draggingOut = draggingOut;
    emit draggingOutChanged(draggingOut);
}
