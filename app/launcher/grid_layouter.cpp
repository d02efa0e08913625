#include "launcher/grid_layouter.h"

#include "launcher/grid_entries.h"
#include "launcher/launcher_layout_plan.h"
#include "paging/page_turner.h"
#include "session/launcher_session.h"

#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// NSRect containment: the far edges belong to the neighbour.
bool containsPoint(const QRectF &rect, const QPointF &point)
{
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top()
           && point.y() < rect.bottom();
}

} // namespace

GridLayouter::GridLayouter(const QWidget &view, const LauncherSession &session, const GridEntries &entries)
    : m_view(view), m_session(session), m_entries(entries)
{
    // Every index into the old entries is void now; so are their frames.
    connect(&entries, &GridEntries::entriesReset, this, [this] { layOut(); });
}

void GridLayouter::setGeometry(const GridGeometry &geometry)
{
    const bool moved = geometry != m_geometry;
    m_geometry = geometry;
    if (!layOut() && moved)
        emit layoutChanged();
}

bool GridLayouter::layOut()
{
    QList<QRectF> frames;
    const int count = int(m_entries.entries().size());
    frames.reserve(count);
    for (int i = 0; i < count; ++i)
        frames.append(tileFrame(i));
    if (frames == m_frames)
        return false;
    m_frames = frames;
    emit layoutChanged();
    return true;
}

bool GridLayouter::scrollMode() const
{
    return m_session.settings().viewMode == Settings::ViewMode::scroll;
}

bool GridLayouter::showsLabels() const
{
    return m_session.settings().showLabels;
}

int GridLayouter::columns() const
{
    return LauncherLayoutPlan::safeColumns(m_session.settings().columns);
}

int GridLayouter::pageCapacity() const
{
    return m_session.settings().pageSize();
}

QRectF GridLayouter::gridRect() const
{
    return GridGeometry::contentRectIn(QRectF(m_view.rect()), m_session.settings().sideInset);
}

double GridLayouter::backingScale() const
{
    // A view in no (native) window yet has no screen to ask.
    const QWidget *top = m_view.window();
    if (!top || !top->windowHandle())
        return 2;
    const double ratio = top->windowHandle()->devicePixelRatio();
    return ratio > 0 ? ratio : 2;
}

QRectF GridLayouter::tileFrame(int index) const
{
    LauncherLayoutPlan::TileContext context;
    context.geometry = m_geometry;
    context.scrollMode = scrollMode();
    context.columns = columns();
    context.searching = m_entries.searching();
    context.entryCount = int(m_entries.entries().size());
    context.gridRect = gridRect();
    context.scale = backingScale();
    return LauncherLayoutPlan::tileFrame(context, index);
}

QPointF GridLayouter::gridPoint(const QPointF &point) const
{
    const QPointF inHost = m_canvas ? m_canvas->mapFrom(&m_view, point) : point;
    if (scrollMode() || !m_turner)
        return inHost;
    return QPointF(inHost.x() + m_turner->gridOffset(), inHost.y());
}

std::optional<int> GridLayouter::tileIndex(const QPointF &point) const
{
    const QPointF p = gridPoint(point);
    for (int i = 0; i < m_frames.size(); ++i) {
        if (containsPoint(m_frames.at(i), p))
            return i;
    }
    return std::nullopt;
}

std::optional<int> GridLayouter::hitTileIndex(const QPointF &point) const
{
    return hitAt(gridPoint(point));
}

QPointF GridLayouter::seenPoint(const QPointF &point) const
{
    return m_canvas ? m_canvas->mapFrom(&m_view, point) : point;
}

std::optional<int> GridLayouter::seenTileIndex(const QPointF &point) const
{
    return hitAt(seenPoint(point));
}

std::optional<int> GridLayouter::hitAt(const QPointF &p) const
{
    for (int i = 0; i < m_frames.size(); ++i) {
        if (!containsPoint(m_frames.at(i), p))
            continue;
        // A press in a cell's margin is a press on empty space.
        const QRectF hit = GridGeometry::iconHitRect(m_frames.at(i), m_geometry.iconSide(), showsLabels(), 0);
        if (!containsPoint(hit, p))
            return std::nullopt;
        return i;
    }
    return std::nullopt;
}

int GridLayouter::insertionIndex(const QPointF &point) const
{
    const int count = int(m_entries.entries().size());
    if (scrollMode() || (m_entries.searching() && count < columns())) {
        const QPointF g = gridPoint(point);
        for (int i = 0; i < m_frames.size(); ++i)
            if (m_frames.at(i).center().y() > g.y())
                return i;
        return count;
    }
    return m_geometry.insertionIndex(point, count);
}

int GridLayouter::dropSlot(const QPointF &point) const
{
    const int index = insertionIndex(point);
    return scrollMode() ? index : shownSlot(index);
}

QRectF GridLayouter::slotFrame(int index) const
{
    // Tile frames are in the canvas's coordinates (scrolled, in scroll
    // mode); the marker and the pointer live in the view's. A sliding page's
    // slot is where it stands once the slide is over, as gridPoint() hits it:
    // a marker put where the canvas stands now would stay there, off its
    // slot, when the slide ends.
    const QRectF frame = tileFrame(index);
    QPointF origin = m_canvas ? m_canvas->mapTo(&m_view, QPointF(0, 0)) : QPointF(0, 0);
    if (!scrollMode() && m_turner)
        origin.rx() -= m_turner->gridOffset();
    return frame.translated(origin);
}

int GridLayouter::shownSlot(int index) const
{
    // A point past the last tile of a full page shows on that tile. A
    // scrolled grid is one page of every entry: its slots go on past a
    // page's worth, and clamping them to one would put the marker and the
    // opened row rows above where the drop lands.
    int slotCount = pageCapacity();
    if (scrollMode())
        slotCount = std::max(slotCount, int(m_entries.entries().size()));
    return std::clamp(index, 0, std::max(0, slotCount - 1));
}
