#pragma once

#include "paging/frame_clock.h"

#include <QHash>
#include <QString>

#include <optional>

class AppTile;
class LauncherGrid;

// The row under a dragged tile making room: the tiles of the row from the
// insertion slot on slide half a cell aside (towards the gap the dragged tile
// left, when it stands on that row), each on its own damped spring, and
// slide back once the row closes.
class RowReflow
{
public:
    static constexpr double springMass = 1;
    static constexpr double springStiffness = 260;
    static constexpr double springDamping = 26;

    explicit RowReflow(const LauncherGrid &grid);
    ~RowReflow();

    RowReflow(const RowReflow &) = delete;
    RowReflow &operator=(const RowReflow &) = delete;

    // Opens the row at insertion index `insertion`; `draggedID` is the grid's
    // own tile being dragged, whose place the row closes over.
    void open(int insertion, const std::optional<QString> &draggedID);
    // Every tile back to its place.
    void close();

    // The horizontal shift the reflow aims tile `index` at.
    double target(int index) const;
    FrameClock &clock() { return m_clock; }

private:
    struct Spring
    {
        double x = 0;
        double velocity = 0;
        double target = 0;
    };

    void setTileShift(AppTile *tile, double x);
    void tick(double time);

    const LauncherGrid &m_grid;
    QHash<AppTile *, Spring> m_springs;
    FrameClock m_clock;
    double m_lastTime = 0;
};
