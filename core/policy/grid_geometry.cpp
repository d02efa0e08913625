/*
 * Lays out one page of the icon grid. The constructor turns a content rectangle into spacings, a
 * cell size and an origin that centres the grid, while withCells() takes those measures as given.
 * frame(), index() and insertionIndex() map between cell numbers and points using the same pitch
 * of cell plus spacing. contentRectIn() gives the rectangle a view passes to the constructor.
 */
#include "grid_geometry.h"

#include "foundation/finite.h"

#include <climits>
#include <cmath>

GridGeometry::GridGeometry(int columns_, int rows_, const QRectF &contentRect_, double iconScale_)
    : columns(std::max(1, columns_)), rows(std::max(1, rows_)), contentRect(contentRect_),
      iconScale(std::isnan(iconScale_) ? 1.0 : std::min(std::max(iconScale_, 0.75), 1.25))
{
    const double w = finiteLength(contentRect.width());
    const double h = finiteLength(contentRect.height());
    const double minX = finiteOr(contentRect.x(), 0);
    const double minY = finiteOr(contentRect.y(), 0);

    // Spacings grow with the rectangle but never fall below 12 and 14, so a content rectangle 1000
    // wide gets 18.
    horizontalSpacing = std::max(12.0, w * 0.018);
    verticalSpacing = std::max(14.0, h * 0.04);

    // A rectangle narrower than its spacings leaves no room for cells: they
    // shrink to nothing rather than turning inside out.
    const double cellWidth = std::max(0.0, (w - horizontalSpacing * (columns - 1)) / columns);
    // Height is capped at 1.36 times the width. For 1000 × 600 with 7 × 5 cells, the width is
    // (1000 − 108) / 7 ≈ 127.4 and the height is (600 − 96) / 5 = 100.8, which is under the cap.
    const double cellHeight =
        std::max(0.0, std::min((h - verticalSpacing * (rows - 1)) / rows, cellWidth * 1.36));
    cellSize = QSizeF(cellWidth, cellHeight);

    const double gridWidth = cellWidth * columns + horizontalSpacing * (columns - 1);
    const double gridHeight = cellHeight * rows + verticalSpacing * (rows - 1);
    // Whatever the height cap or zero-sized cells leave over is split evenly on both sides.
    origin = QPointF(minX + (w - gridWidth) / 2, minY + (h - gridHeight) / 2);
}

GridGeometry GridGeometry::withCells(int columns, int rows, const QPointF &origin, const QSizeF &cellSize,
                                     double horizontalSpacing, double verticalSpacing)
{
    // The constructor is used only to raise columns and rows to at least one; every measure is
    // overwritten below.
    GridGeometry grid(columns, rows, QRectF());
    grid.cellSize = cellSize;
    grid.horizontalSpacing = horizontalSpacing;
    grid.verticalSpacing = verticalSpacing;
    grid.origin = origin;
    grid.contentRect = QRectF(origin, QSizeF(cellSize.width() * grid.columns + horizontalSpacing * (grid.columns - 1),
                                             cellSize.height() * grid.rows + verticalSpacing * (grid.rows - 1)));
    return grid;
}

int GridGeometry::pageSize() const
{
    // Multiplied in 64 bits, so a huge grid saturates at INT_MAX instead of overflowing.
    const qint64 size = qint64(columns) * qint64(rows);
    return int(std::min<qint64>(std::max<qint64>(1, size), INT_MAX));
}

double GridGeometry::iconSide() const
{
    // With a 127.4 × 100.8 cell at scale 1, min(76.5, 132) = 76.5 is set against max(48, 50.8) =
    // 50.8, so the side is 50.8.
    return std::min(std::min(cellSize.width() * 0.6, systemIconSide) * iconScale,
                    std::max(48.0, cellSize.height() - 50));
}

QRectF GridGeometry::frame(int index) const
{
    const int row = index / columns;
    const int column = index % columns;
    return QRectF(origin.x() + column * (cellSize.width() + horizontalSpacing),
                  origin.y() + row * (cellSize.height() + verticalSpacing), cellSize.width(), cellSize.height());
}

std::optional<int> GridGeometry::index(const QPointF &point) const
{
    const double column = std::floor((point.x() - origin.x()) / (cellSize.width() + horizontalSpacing));
    const double row = std::floor((point.y() - origin.y()) / (cellSize.height() + verticalSpacing));
    // Written so that NaN fails every test before anything becomes an int.
    if (!(column >= 0 && column < columns && row >= 0 && row < rows))
        return std::nullopt;
    const qint64 cell = qint64(row) * columns + qint64(column);
    if (cell > INT_MAX)
        return std::nullopt;
    const int candidate = int(cell);
    const QRectF rect = frame(candidate);
    // floor() counts the spacing after a cell as part of that cell, so the point must also lie in
    // the cell's own frame. With a pitch of 145.4 and cells 127.4 wide, x = origin + 130 gives
    // column 0 but no cell.
    if (point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top() && point.y() < rect.bottom())
        return candidate;
    return std::nullopt;
}

int GridGeometry::insertionIndex(const QPointF &point, int entryCount) const
{
    const double pitchX = cellSize.width() + horizontalSpacing;
    const double pitchY = cellSize.height() + verticalSpacing;

    double column = std::floor((point.x() - origin.x()) / pitchX);
    if (std::isnan(column))
        column = 0;
    // A point left or right of the grid counts as being in the first or last column. Beyond the
    // right edge, it inserts after the last cell of its row.
    column = std::min(std::max(column, 0.0), double(columns - 1));
    const double centreX = origin.x() + column * pitchX + cellSize.width() / 2;
    // The half-unit margin lets a point just left of the centre already count as the right half.
    const double slot = point.x() >= centreX - 0.5 ? column + 1 : column;

    double row = std::floor((point.y() - origin.y()) / pitchY);
    if (std::isnan(row))
        row = 0;
    row = std::max(0.0, row);

    // In doubles: far below the grid the row is unbounded and must not
    // overflow an int before the clamp to the entry count.
    const double target = row * columns + slot;
    // A negative entryCount yields 0. With 7 columns, the right half of column 3 in row 2 gives 2
    // × 7 + 4 = 18, which is clamped to 10 when there are ten entries.
    const double clamped = std::max(0.0, std::min(target, double(entryCount)));
    return int(clamped);
}

QRectF GridGeometry::iconHitRect(const QRectF &cell, double iconSide, bool hasLabel, double slack)
{
    // NaN and non-positive sizes fail these tests, so such a cell comes back unchanged.
    if (!(cell.width() > 0) || !(cell.height() > 0))
        return cell;
    const double side = finiteLength(iconSide);
    const double reach = finiteOr(slack, 0);
    // A negative slack may narrow the box, but never past nothing.
    const double width = std::max(0.0, std::min(cell.width(), side + 2 * reach));
    // A label adds 26 below the icon and no label adds 2; both are capped by the cell height.
    const double height = std::min(cell.height(), side + (hasLabel ? 26 : 2));
    return QRectF(cell.center().x() - width / 2, cell.top(), width, height);
}

QRectF GridGeometry::contentRectIn(const QRectF &bounds, double sideInsetRatio, double topInset, double bottomInset)
{
    const double w = std::isfinite(bounds.width()) ? std::max(1.0, bounds.width()) : 1.0;
    const double h = std::isfinite(bounds.height()) ? std::max(1.0, bounds.height()) : 1.0;
    const double minX = finiteOr(bounds.x(), 0);
    const double minY = finiteOr(bounds.y(), 0);
    const double top = finiteOr(topInset, defaultTopInset);
    const double bottom = finiteOr(bottomInset, defaultBottomInset);

    const double r = std::min(std::max(finiteOr(sideInsetRatio, defaultSideInsetRatio), 0.02), 0.28);
    // On screens more than 1.9 times wider than tall, the width is capped at 1.35 × height. 3440 ×
    // 1440 gives 1944 instead of 3440 × 0.68 ≈ 2339.
    const double cap = w / h > 1.9 ? h * 1.35 : w;
    // The width never drops below 44% of the bounds. 1920 × 1080 with the default ratio gives 1920
    // × 0.68 = 1305.6.
    const double width = std::min(w, std::max(w * 0.44, std::min(w * (1 - 2 * r), cap)));
    // The height is at least 220 even when the insets leave less, so the rectangle can reach past
    // the bounds.
    const double height = std::max(220.0, h - top - bottom);
    return QRectF(minX + (w - width) / 2, minY + top, width, height);
}
