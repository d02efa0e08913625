#pragma once

#include "tiles/tile_pasteboard.h"

#include <QObject>

class QDrag;

// A member dragged out of an open folder, from the start of its drag to its
// end: the folder is the drag's source and a drop destination at once. Once
// the dragged member has been outside the panel, the drag stays a drag out
// of the folder (also back over the panel), the panel is hidden and a drop
// of the member is handed to the launcher. A drop handed off keeps the panel
// hidden past the drag's end; a drag that leaves the folder or ends without
// one shows the panel again. `draggingOutChanged` tells the owner to hide or
// show its panel.
class FolderDragOut final : public QObject
{
    Q_OBJECT

public:
    explicit FolderDragOut(QObject *parent = nullptr);

    bool isDraggingOut() const { return m_draggingOut; }
    // A drag of a member runs (inside its own event loop).
    bool isRunning() const { return m_running; }

    // Runs `drag` of a member with `runner` until it ends, offering what
    // every tile drag offers. Returns at once if this object is deleted
    // meanwhile.
    void run(QDrag &drag, TilePasteboard::DragRunner runner);

    // A tile drag moved over the folder; `outsidePanel`: its pointer is
    // outside the panel now.
    void moved(bool outsidePanel);
    // The drag left the folder.
    void left();
    // Whether a drop of one of the folder's members is taken here: only once
    // the drag has been out of the panel. Taking it hands it off.
    bool takeDrop();

signals:
    void draggingOutChanged(bool draggingOut);

private:
    void setDraggingOut(bool draggingOut);

    bool m_draggingOut = false;
    bool m_handedOffDrop = false;
    bool m_running = false;
};
