#include "launcher/pointer_press_controller.h"

#include "launcher/edit_mode_controller.h"
#include "launcher/grid_selection.h"
#include "launcher/launcher_grid.h"
#include "launcher/tile_drag_controller.h"
#include "options/launch_options.h"
#include "paging/page_turner.h"
#include "session/launcher_session.h"
#include "tiles/app_tile.h"

#include "foundation/log.h"

#include <QMouseEvent>

#include <cmath>
#include <utility>

PointerPressController::PointerPressController(const LauncherGrid &grid, GridSelection &selection,
                                               EditModeController &editMode, TileDragController &tileDrag,
                                               PageTurner &turner, PagingAllowed pagingAllowed)
    : m_grid(grid), m_selection(selection), m_editMode(editMode), m_tileDrag(tileDrag), m_turner(turner),
      m_pagingAllowed(std::move(pagingAllowed))
{
}

int PointerPressController::sideButtonNumber(Qt::MouseButton button)
{
    switch (button) {
    case Qt::MiddleButton:
        return 2;
    case Qt::BackButton:
        return 3;
    case Qt::ForwardButton:
        return 4;
    default:
        return 0;
    }
}

void PointerPressController::sideButton(int number)
{
    // Timed on the media clock, like the automation's presses: X event times
    // count from another origin, and the cooldown compares the two.
    m_turner.router().sideButton(number, m_grid.now(), number, pointerPagingAllowed());
}

void PointerPressController::press(const QPointF &p, Qt::KeyboardModifiers modifiers, quint64 eventTime)
{
    m_backgroundClick = false;
    m_backgroundPressPoint.reset();
    m_clickedEntry.reset();
    m_editMode.setPressedBadge(std::nullopt);
    m_editMode.setExitsOnRelease(false);
    m_turner.pointerDrag().reset();
    m_pointerDragEngaged = false;

    if (m_editMode.isEditing()) {
        // In edit mode a press only aims at a delete badge or leaves edit mode.
        if (const std::optional<int> badge = m_editMode.badgeTileIndex(p)) {
            m_editMode.setPressedBadge(badge);
            showBadgePressed(*badge, true);
        } else {
            m_editMode.setExitsOnRelease(true);
        }
        return;
    }

    // The tile the person sees under the pointer, also while a page slides:
    // a tile of the page entering where it is now, or one of the page
    // being left.
    const std::optional<LayoutEntry> pressed = m_grid.entrySeenAt(p);
    m_pressEventTime = eventTime;
    // Only a tile of the page shown arms the long press; one sliding away
    // is left for good.
    std::optional<int> shownIndex;
    if (pressed) {
        const QList<LayoutEntry> &entries = m_grid.entries();
        for (int i = 0; i < entries.size(); ++i) {
            if (entries.at(i).id == pressed->id) {
                shownIndex = i;
                break;
            }
        }
    }
    if (m_editMode.gate().press(shownIndex, p, m_grid.now()))
        m_editMode.scheduleLongPress();
    else
        m_editMode.cancelLongPress();

    if (pressed) {
        const LayoutEntry entry = *pressed;
        m_drag.press(p, entry.id);
        m_clickedEntry = entry;
        if (modifiers & (Qt::ControlModifier | Qt::ShiftModifier)) {
            // A click that changes the selection only selects.
            m_clickedEntry.reset();
            m_selection.toggle(entry.id);
            m_highlight = false;
        } else {
            m_selection.set({entry.id});
            m_highlight = true;
        }
        return;
    }

    m_selection.clear();
    m_highlight = false;
    m_drag.forgetItem();
    m_clickedEntry.reset();
    m_backgroundClick = true;
    m_backgroundPressPoint = p;
    if (pointerPagingAllowed())
        m_turner.router().armPointer(p.x(), m_grid.now());
}

void PointerPressController::move(const QPointF &p)
{
    if (m_tileDrag.isDragging()) {
        m_tileDrag.dragMoved(p);
        return;
    }
    if (m_editMode.gate().moved(p))
        m_editMode.cancelLongPress();

    if (m_turner.pointerDrag().isArmed()) {
        if (m_turner.router().pointerMoved(p.x(), m_grid.now(), m_grid.view().width())) {
            m_pointerDragEngaged = true;
            m_drag.markDragged();
            m_backgroundClick = false;
            m_clickedEntry.reset();
            m_editMode.cancelLongPress();
        }
        return;
    }

    if (m_editMode.isEditing()) {
        // A held badge looks pressed only while the pointer is over it, as a
        // button does: a release elsewhere calls the tap off.
        if (const std::optional<int> badge = m_editMode.pressedBadge())
            showBadgePressed(*badge, m_editMode.badgeTileIndex(p) == badge);
        return;
    }
    if (const std::optional<QString> dragged = m_drag.dragStartedBy(p)) {
        // The drag session may swallow the release: the highlight ends here.
        endHighlight();
        m_tileDrag.startDrag(*dragged, *m_drag.pressPoint());
    }
}

void PointerPressController::release(const QPointF &point, quint64 eventTime)
{
    if (!m_editMode.isEditing() && m_editMode.gate().pendingIndex()) {
        // A press still armed when it ends may have been held long enough
        // while its timer waited behind other work: judge it by the time
        // between its own events where the window system gives them.
        double releasedAt = m_grid.now();
        if (m_pressEventTime > 0 && eventTime >= m_pressEventTime)
            releasedAt = m_editMode.gate().startedAt() + double(eventTime - m_pressEventTime) / 1000.0;
        m_editMode.pressEndedAt(releasedAt);
    }
    m_editMode.cancelLongPress();
    if (m_tileDrag.isDragging())
        m_tileDrag.dragReleased(point);

    if (m_turner.pointerDrag().isArmed()) {
        m_turner.router().pointerReleased(m_grid.now());
        if (m_pointerDragEngaged) {
            m_drag.markDragged();
            m_backgroundClick = false;
            m_clickedEntry.reset();
        }
        m_pointerDragEngaged = false;
    }

    const auto clearPress = [this] {
        m_drag.release();
        m_clickedEntry.reset();
        m_backgroundClick = false;
        m_backgroundPressPoint.reset();
        m_editMode.cancelLongPress();
        m_editMode.setPressedBadge(std::nullopt);
        m_editMode.setExitsOnRelease(false);
        endHighlight();
    };

    if (m_editMode.isEditing()) {
        if (const std::optional<int> badge = m_editMode.pressedBadge()) {
            const int index = *badge;
            showBadgePressed(index, false);
            if (m_editMode.badgeTileIndex(point) == index)
                emit deleteBadgeTapped(index, m_grid.options.editSafeUninstall);
        } else if (m_editMode.exitsOnRelease()) {
            m_editMode.exit();
        }
        m_editMode.gate().release();
        clearPress();
        return;
    }

    // A long press that entered edit mode during this press opens nothing.
    if (m_editMode.gate().release() || m_drag.hasDragged()) {
        clearPress();
        return;
    }

    if (m_clickedEntry) {
        const std::optional<LayoutEntry> entry = entryToOpen(*m_clickedEntry);
        clearPress();
        if (entry)
            emit activated(*entry);
        return;
    }

    if (m_backgroundClick && m_backgroundPressPoint) {
        const QPointF q = point;
        const QPointF drift = q - *m_backgroundPressPoint;
        clearPress();
        if (std::hypot(drift.x(), drift.y()) <= backgroundClickMaxDrift) {
            Log::write("[dismiss] source=background-click x=%.1f y=%.1f page=%d", q.x(), q.y(), m_grid.currentPage());
            emit backgroundClicked();
        }
        return;
    }
    clearPress();
}

void PointerPressController::showBadgePressed(int index, bool pressed)
{
    if (index < 0 || index >= m_grid.tiles().size())
        return;
    AppTile *tile = m_grid.tiles().at(index);
    if (tile->deleteBadgePressed() == pressed)
        return;
    TileState state = tile->state();
    state.deleteBadgePressed = pressed;
    tile->setState(state);
}

std::optional<LayoutEntry> PointerPressController::entryToOpen(const LayoutEntry &pressed) const
{
    for (const LayoutEntry &entry : m_grid.entries()) {
        if (entry.id == pressed.id)
            return entry;
    }
    // Pressed on the page a turn was leaving, or the grid changed under the
    // press: the entry is opened as the layout holds it, if it still does.
    for (const QList<LayoutEntry> &page : m_grid.session().displayPages()) {
        for (const LayoutEntry &entry : page) {
            if (entry.id == pressed.id)
                return entry;
        }
    }
    return std::nullopt;
}

void PointerPressController::endHighlight()
{
    if (!m_highlight)
        return;
    m_highlight = false;
    m_selection.clear();
}

bool PointerPressController::cancelTileDrag()
{
    if (!m_tileDrag.isDragging())
        return false;
    // The tile goes back where it was: nothing is dropped, and the release
    // still to come neither drops nor opens.
    m_tileDrag.cancelDrag();
    clear();
    return true;
}

void PointerPressController::clear()
{
    // A release still to come opens nothing and hides nothing.
    m_drag.forgetItem();
    m_clickedEntry.reset();
    m_backgroundClick = false;
    m_backgroundPressPoint.reset();
    // A held badge names its tile by index, which may be another
    // application's once the tiles are built again.
    m_editMode.setPressedBadge(std::nullopt);
    endHighlight();
}

void PointerPressController::forgetPointerDrag()
{
    m_pointerDragEngaged = false;
}

void PointerPressController::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        event->ignore();
        return;
    }
    event->accept();
    if (event->button() == Qt::LeftButton) {
        press(event->position(), event->modifiers(), event->timestamp());
        return;
    }
    if (const int number = sideButtonNumber(event->button()); number > 0)
        sideButton(number);
}

void PointerPressController::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    event->accept();
    move(event->position());
}

void PointerPressController::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    release(event->position(), event->timestamp());
}
