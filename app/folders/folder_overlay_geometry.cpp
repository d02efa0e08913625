/*
 * Works out an open folder's whole layout from the overlay size, the member count and the launcher
 * grid's side inset and icon side. The constructor sizes the panel to the rows the folder needs,
 * then derives cells, icon side, title and dot strip from that panel. Paging and hit testing are
 * small queries over the stored numbers. hitIndex is static and works only from a page's cell
 * list, so it needs cells laid out as tileFrames gives them.
 */
#include "folders/folder_overlay_geometry.h"

#include "policy/grid_geometry.h"

#include <algorithm>
#include <cmath>

FolderOverlayGeometry::FolderOverlayGeometry(const QSizeF &bounds, int itemCount, double sideInsetRatio,
                                             double gridIconSide)
    : m_itemCount(std::max(0, itemCount))
    , m_bounds(bounds)
{
    const double width = bounds.width();
    const double height = bounds.height();

    // Only the horizontal extent of the launcher grid's content is shared.
    const QRectF content = GridGeometry::contentRectIn(QRectF(QPointF(0, 0), bounds), sideInsetRatio);
    // Example at 1440 × 900 with 12 members: the row is max(96, 139.5) = 139.5, displayRows is 2,
    // and the panel is min(34 + 279 + 46, 792) = 359 high at y = (900 − 359) / 2 − 6 = 264.5.
    const double rowHeight = std::max(96.0, 0.155 * height);
    const double panelHeight = std::min(topPad + displayRows() * rowHeight + bottomPad, 0.88 * height);
    const double panelY = (height - panelHeight) / 2 - 6;
    m_panel = QRectF(content.x(), panelY, content.width(), panelHeight);

    // The radius follows the width but stays within 18 … 28; at a width of 1440 it is 25.92.
    m_cornerRadius = std::min(28.0, std::max(18.0, 0.018 * width));

    m_gridInset = m_panel.width() * gridInsetRatio;
    m_cellWidth = (m_panel.width() - 2 * m_gridInset) / columns;
    // Rows shrink to fit when the panel height is capped.
    m_cellRowHeight = std::max(60.0, (m_panel.height() - topPad - bottomPad) / displayRows());
    // The icon is bounded by the cell's width, by its row height, and by the launcher grid's icon
    // grown by 12%, whichever is smallest.
    m_tileIconSide = std::min({m_cellWidth * 0.55, m_cellRowHeight * 0.56, gridIconSide * 1.12});

    const double titleWidth = std::min(titleMaxWidth, m_panel.width());
    // The title line sits 34 above the panel, but never closer than 4 to the overlay's top edge.
    m_title = QRectF((width - titleWidth) / 2, std::max(4.0, m_panel.y() - 34), titleWidth, titleHeight);
    // The strip starts 10 into the bottom pad, so the dots lie below the last row.
    m_dots = QRectF(0, m_panel.height() - bottomPad + 10, m_panel.width(), 14);
}

int FolderOverlayGeometry::pageCount(int itemCount)
{
    // This is a ceiling division: 0 members give 1 page, 35 give 1 and 36 give 2.
    return std::max(1, (std::max(0, itemCount) + pageSize - 1) / pageSize);
}

int FolderOverlayGeometry::displayRows(int itemCount)
{
    // Rows are filled 7 at a time, so 8 members need 2 rows, and the count is kept within 1 …
    // rowsPerPage.
    return std::min(rowsPerPage, std::max(1, (std::max(0, itemCount) + columns - 1) / columns));
}

int FolderOverlayGeometry::clampPage(int page) const
{
    return std::clamp(page, 0, pageCount() - 1);
}

int FolderOverlayGeometry::cellCount(int page) const
{
    if (page < 0)
        return 0;
    // The start is held in 64 bits, so a large page index cannot overflow the multiplication. With
    // 40 members, page 1 holds 5 cells and page 2 holds 0.
    const qint64 start = qint64(page) * pageSize;
    return int(std::clamp<qint64>(m_itemCount - start, 0, pageSize));
}

GridGeometry FolderOverlayGeometry::cellGrid() const
{
    // The grid always has rowsPerPage rows; tileFrames takes only as many cells as the page has
    // members.
    return GridGeometry::withCells(columns, rowsPerPage, QPointF(m_gridInset, topPad),
                                   QSizeF(m_cellWidth, m_cellRowHeight));
}

QList<QRectF> FolderOverlayGeometry::tileFrames(int page) const
{
    const GridGeometry grid = cellGrid();
    QList<QRectF> frames;
    const int count = cellCount(page);
    frames.reserve(count);
    for (int i = 0; i < count; ++i)
        frames.append(grid.frame(i));
    return frames;
}

QRectF FolderOverlayGeometry::iconRect(const QRectF &cell, double iconSide)
{
    // The icon and its label line are centred together as one block, so the icon sits above the
    // middle of the cell.
    return QRectF(cell.x() + (cell.width() - iconSide) / 2,
                  cell.y() + (cell.height() - iconSide - labelHeight - labelGap) / 2, iconSide, iconSide);
}

QRectF FolderOverlayGeometry::hitRect(const QRectF &cell, double iconSide)
{
    const double w = std::min(cell.width(), iconSide);
    const double h = std::min(cell.height(), iconSide + 21);
    // The hit area starts at the icon's top, or at the cell's top when the icon block is taller
    // than the cell.
    const double top = std::max(cell.y(), cell.y() + (cell.height() - iconSide - labelHeight - labelGap) / 2);
    return QRectF(cell.center().x() - w / 2, top, w, h);
}

std::optional<int> FolderOverlayGeometry::hitIndex(const QList<QRectF> &cells, const QPointF &panelPoint,
                                                   double iconSide)
{
    if (cells.isEmpty())
        return std::nullopt;
    // The page's grid, found again from its first cell: which cell the point
    // falls in is the launcher grid's question, asked of the folder's numbers.
    const int rows = int((cells.size() + columns - 1) / columns);
    const GridGeometry grid = GridGeometry::withCells(columns, rows, cells.first().topLeft(), cells.first().size());
    const std::optional<int> cell = grid.index(panelPoint);
    // A point in an empty cell of a partly filled last row gets an index past the cell list and
    // counts as no hit.
    if (!cell || *cell >= cells.size())
        return std::nullopt;
    // The hit rectangle lies inside its cell, clear of the edges cells share,
    // and is tested closed, as the platform's point test: its edges count.
    const QRectF hit = hitRect(cells.at(*cell), iconSide);
    if (panelPoint.x() >= hit.left() && panelPoint.x() <= hit.right() && panelPoint.y() >= hit.top()
        && panelPoint.y() <= hit.bottom())
        return cell;
    return std::nullopt;
}

double FolderOverlayGeometry::labelFontSize(double iconSide)
{
    // A 74 icon gives 11.84; smaller icons stop at 10 and larger ones at 12.5.
    return std::min(12.5, std::max(10.0, 0.16 * iconSide));
}
