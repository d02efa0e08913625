#pragma once

#include <QPointF>

#include <cmath>
#include <optional>

// How far a pressed item must be moved before it is dragged: the one place
// that says so for every paged grid.
struct DragThreshold
{
    // A pressed tile of the launcher grid.
    static constexpr double grid = 7;
    // A member of an open folder: its cells are smaller and the folder has
    // no page drag over empty space to tell apart from a tile drag.
    static constexpr double folder = 4;
};

// One press of the primary button on a paged grid, from the press to the
// release: where it went down, the item under it (if any), and whether it
// has turned into a drag. The pressed item starts dragging on the first move
// that carries the pointer farther than the threshold from the press (a move
// of exactly the threshold does not), once per press. `Item` is whatever
// names an item on the grid: an entry's identifier, a cell's index.
template <typename Item>
class PressDragTracker
{
public:
    explicit PressDragTracker(double threshold)
        : m_threshold(threshold)
    {
    }

    double threshold() const { return m_threshold; }
    const std::optional<QPointF> &pressPoint() const { return m_point; }
    const std::optional<Item> &item() const { return m_item; }
    bool hasDragged() const { return m_dragged; }

    // A new press at `point` on `item` (none: on no item); not dragged yet.
    void press(const QPointF &point, std::optional<Item> item)
    {
        m_point = point;
        m_item = std::move(item);
        m_dragged = false;
    }

    // The pressed item, when this move starts its drag; then never again for
    // this press.
    std::optional<Item> dragStartedBy(const QPointF &point)
    {
        if (m_dragged || !m_point || !m_item)
            return std::nullopt;
        const QPointF delta = point - *m_point;
        if (!(std::hypot(delta.x(), delta.y()) > m_threshold))
            return std::nullopt;
        m_dragged = true;
        return m_item;
    }

    // The press became a drag of another kind (the page dragged over empty
    // space): its release opens nothing.
    void markDragged() { m_dragged = true; }

    // Forgets the press point and item: no move starts a drag any more. Whether
    // the press was dragged is kept until it is released.
    void forgetItem()
    {
        m_point.reset();
        m_item.reset();
    }

    // The press is over.
    void release()
    {
        forgetItem();
        m_dragged = false;
    }

private:
    double m_threshold = DragThreshold::grid;
    std::optional<QPointF> m_point;
    std::optional<Item> m_item;
    bool m_dragged = false;
};
