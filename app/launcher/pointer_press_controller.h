#pragma once

#include "model/layout_entry.h"
#include "paging/press_drag_tracker.h"

#include <QObject>
#include <QPointF>
#include <QString>
#include <Qt>

#include <functional>
#include <optional>

class QMouseEvent;

class EditModeController;
class GridSelection;
class LauncherGrid;
class PageTurner;
class TileDragController;

// The primary button on the launcher grid, from press to release: a press
// selects (or toggles with Ctrl or Shift) and arms the long press; moved
// far enough it starts a tile drag, or over empty space a page drag; a
// release opens what was clicked, taps a delete badge, leaves edit mode, or
// hides the launcher after a click on the background. The other buttons
// turn pages. It writes only the selection; what a click opens or dismisses
// is the view's, which hears of it by signal.
class PointerPressController : public QObject
{
    Q_OBJECT

public:
    // Whether a pointer drag over empty space (or a side button) may turn
    // the page now; asked at every press.
    using PagingAllowed = std::function<bool()>;

    // A background press released within this many points is a click.
    static constexpr double backgroundClickMaxDrift = 8;

    PointerPressController(const LauncherGrid &grid, GridSelection &selection, EditModeController &editMode,
                           TileDragController &tileDrag, PageTurner &turner, PagingAllowed pagingAllowed);

    PointerPressController(const PointerPressController &) = delete;
    PointerPressController &operator=(const PointerPressController &) = delete;

    // `eventTime` is the window system's time of the event in milliseconds
    // (0: none given).
    void press(const QPointF &point, Qt::KeyboardModifiers modifiers, quint64 eventTime);
    void move(const QPointF &point);
    void release(const QPointF &point, quint64 eventTime);
    // The side buttons (3 back, 4 forward) and the middle one (2), which
    // pages nowhere.
    void sideButton(int number);
    // The view's mouse events, taken whole: the primary button presses,
    // drags and releases; the side buttons page; the secondary button is
    // left to the context menu.
    void mousePressEvent(QMouseEvent *event);
    void mouseMoveEvent(QMouseEvent *event);
    void mouseReleaseEvent(QMouseEvent *event);

    // Ends the press: its tile's highlight and what its release would do.
    void clear();
    // Takes a plain press's highlight off its tile.
    void endHighlight();
    // Ends a tile drag in the window without a drop (Escape, hiding); false
    // when no drag runs.
    bool cancelTileDrag();
    // Forgets that a pointer drag over empty space was turning the page
    // (hiding, automation).
    void forgetPointerDrag();

    // The side buttons as numbered by the paging policy: 3 back, 4 forward
    // (0 for buttons that are no side button and no middle button).
    static int sideButtonNumber(Qt::MouseButton button);

signals:
    // A click on a tile: its folder or its application opens.
    void activated(const LayoutEntry &entry);
    // A click on the background, released where it was pressed.
    void backgroundClicked();
    void deleteBadgeTapped(int index, bool previewOnly);

private:
    // What releasing the press on `pressed` opens: the entry as the grid
    // holds it now, wherever it stands; nothing when it has left the grid.
    std::optional<LayoutEntry> entryToOpen(const LayoutEntry &pressed) const;

    bool pointerPagingAllowed() const { return !m_pagingAllowed || m_pagingAllowed(); }
    // Draws the delete badge of tile `index` pressed or not.
    void showBadgePressed(int index, bool pressed);

    const LauncherGrid &m_grid;
    GridSelection &m_selection;
    EditModeController &m_editMode;
    TileDragController &m_tileDrag;
    PageTurner &m_turner;
    PagingAllowed m_pagingAllowed;

    // The pressed tile's entry, until it is dragged (DragThreshold::grid).
    PressDragTracker<QString> m_drag{DragThreshold::grid};
    // The entry of the tile under the pointer when the press began; a page
    // turn that slides another tile under the pointer changes nothing.
    std::optional<LayoutEntry> m_clickedEntry;
    bool m_backgroundClick = false;
    std::optional<QPointF> m_backgroundPressPoint;
    // The window system's time of the press: how long a press was held is
    // measured between its events, not between the moments this thread got
    // round to them.
    quint64 m_pressEventTime = 0;
    // The selection is a plain press's highlight of its tile: it ends with
    // the press (release, drag, page turn, rebuild, hide).
    bool m_highlight = false;
    // A pointer drag over empty space is turning the page.
    bool m_pointerDragEngaged = false;
};
