/*
 * Slides the tiles of the row under a drag half a cell sideways, each on its own damped spring
 * kept in a hash keyed by tile pointer. open and close only set each tile's target shift through
 * setTileShift, which starts the frame clock if it is idle. Each clock frame, tick integrates
 * every spring towards its target and passes the result to the tile's setSlide. Springs whose
 * tiles the grid no longer shows are dropped, and the clock stops once every remaining spring has
 * come to rest.
 */
#include "launcher/row_reflow.h"

#include "launcher/launcher_grid.h"
#include "tiles/app_tile.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

RowReflow::RowReflow(const LauncherGrid &grid) : m_grid(grid)
{
    m_clock.prepare();
}

RowReflow::~RowReflow()
{
    m_clock.stop();
}

double RowReflow::target(int index) const
{
    const QList<AppTile *> &tiles = m_grid.tiles();
    if (index < 0 || index >= tiles.size())
        return 0;
    // A tile without a spring yields a default Spring, so its target reads as 0.
    return m_springs.value(tiles.at(index)).target;
}

void RowReflow::open(int insertion, const std::optional<QString> &draggedID)
{
    const int n = insertion;
    const QList<AppTile *> &tiles = m_grid.tiles();
    const GridLayouter &layout = m_grid.layouter();
    const QList<QRectF> &frames = layout.tileFrames();
    const QList<LayoutEntry> &entries = m_grid.entries();
    // Vertical centre of the slot the insertion index shows in: a tile whose mapped centre lies
    // within 2 of it counts as being on the row.
    const double rowY = layout.slotFrame(layout.shownSlot(n)).center().y();
    const double shift = layout.geometry().cellSize.width() * 0.5;
    std::optional<int> d;
    // d is the dragged entry's index among the grid's entries; the last match wins, and d stays
    // empty when the drag is not the grid's own.
    for (int i = 0; i < entries.size(); ++i)
        if (draggedID && entries.at(i).id == *draggedID)
            d = i;
    const QWidget *surface = &m_grid.view();
    for (int k = 0; k < tiles.size() && k < frames.size(); ++k) {
        AppTile *tile = tiles.at(k);
        if (!tile)
            continue;
        double x = 0;
        // Frames are mapped into the view's coordinates, the same space as rowY, whenever the tile
        // has a parent.
        const double midY = tile->parentWidget()
                                ? tile->parentWidget()->mapTo(surface, frames.at(k).center()).y()
                                : frames.at(k).center().y();
        const bool dragged = draggedID && k < entries.size() && entries.at(k).id == *draggedID;
        if (std::abs(midY - rowY) < 2 && !dragged) {
            if (d) {
                // Dragged entry at 2, insertion at 5: tiles 3..5 shift left to close the gap it
                // left. Dragged at 5, insertion at 2: tiles 2..4 shift right. When d equals n,
                // nothing on the row moves.
                if (*d < n && *d < k && k <= n)
                    x = -shift;
                else if (n <= k && k < *d)
                    x = shift;
            } else if (k >= n) {
                // Without a dragged entry on the grid, every row tile from the insertion index on
                // moves right.
                x = shift;
            }
        }
        setTileShift(tile, x);
    }
}

void RowReflow::close()
{
    for (AppTile *tile : m_grid.tiles())
        if (tile)
            setTileShift(tile, 0);
}

void RowReflow::setTileShift(AppTile *tile, double x)
{
    Spring &spring = m_springs[tile];
    // An unchanged target is skipped, except that a zero target is reapplied while the tile is
    // still displaced, which restarts a stopped clock.
    if (std::abs(spring.target - x) <= 0.5 && (x != 0 || spring.x == 0))
        return;
    spring.target = x;
    if (!m_clock.isRunning()) {
        // Resetting the time base keeps the first tick from measuring dt against a stale frame.
        m_lastTime = m_clock.now();
        m_clock.start([this](double time) { tick(time); });
    }
}

void RowReflow::tick(double time)
{
    // Clamped to 0..0.1 s, so a stalled frame or a time going backwards cannot produce a huge or
    // negative step.
    double dt = std::clamp(time - m_lastTime, 0.0, 0.1);
    m_lastTime = time;
    const QList<AppTile *> &shown = m_grid.tiles();
    bool moving = false;
    for (auto it = m_springs.begin(); it != m_springs.end();) {
        AppTile *tile = it.key();
        if (!shown.contains(tile)) {
            // The grid was rebuilt: its tiles start without a shift.
            it = m_springs.erase(it);
            continue;
        }
        Spring &s = it.value();
        // Semi-implicit Euler in small steps keeps the stiff spring stable.
        for (double left = dt; left > 1e-9;) {
            // Substeps are at most 1/240 s: a 0.1 s frame runs 24 of them.
            const double h = std::min(left, 1.0 / 240);
            const double force = -springStiffness * (s.x - s.target) - springDamping * s.velocity;
            s.velocity += force / springMass * h;
            s.x += s.velocity * h;
            left -= h;
        }
        // Snaps to rest once within 0.05 of the target and slower than 0.5.
        if (std::abs(s.x - s.target) < 0.05 && std::abs(s.velocity) < 0.5) {
            s.x = s.target;
            s.velocity = 0;
        } else {
            moving = true;
        }
        tile->setSlide(s.x);
        ++it;
    }
    // The clock stops only when no spring is still moving; erased springs do not count.
    if (!moving)
        m_clock.stop();
}
