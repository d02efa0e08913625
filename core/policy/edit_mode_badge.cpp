/*
 * Places a square badge at a top corner of an icon and keeps it inside its tile. The side is 16%
 * of the icon width, held within 14 ... 22. The artwork inset moves the centre in and the overhang
 * moves it out. The result is then clamped one unit inside the tile, and hitTest() and
 * crossLineWidth() work from that stored rect.
 */
#include "edit_mode_badge.h"

#include "foundation/finite.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSideRatio = 0.16;
constexpr double kMinimumSide = 14;
constexpr double kMaximumSide = 22;
// Margin that keeps the badge off the tile's very edge.
constexpr double kTileMargin = 1;

QRectF sanitized(const QRectF &rect)
{
    // Each coordinate passes through finiteOr with 0 as the fallback, and normalized() turns a
    // negative width or height around.
    return QRectF(finiteOr(rect.x(), 0), finiteOr(rect.y(), 0), finiteOr(rect.width(), 0), finiteOr(rect.height(), 0))
        .normalized();
}

} // namespace

EditModeBadge::EditModeBadge(const QRectF &iconRect, const QRectF &tileBounds, EditModeBadgePlacement placement)
{
    const QRectF icon = sanitized(iconRect);
    const QRectF tile = sanitized(tileBounds);
    const double width = icon.width();

    // An icon 100 wide gives 16. One 200 wide gives 32, capped to 22, and one 50 wide gives 8,
    // raised to 14.
    const double side = std::min(std::max(width * kSideRatio, kMinimumSide), kMaximumSide);
    const double inset = width * artworkInsetRatio;
    const double overhang = side * centerOverhangRatio;

    const double centerX = placement == EditModeBadgePlacement::topLeft ? icon.left() + inset - overhang
                                                                          : icon.right() - inset + overhang;
    const double centerY = icon.top() + inset - overhang;

    const double proposedX = centerX - side / 2;
    const double proposedY = centerY - side / 2;
    // The lower bound wins in a tile too small for the badge.
    const double x = std::max(tile.left() + kTileMargin, std::min(proposedX, tile.right() - side - kTileMargin));
    const double y = std::max(tile.top() + kTileMargin, std::min(proposedY, tile.bottom() - side - kTileMargin));
    rect = QRectF(x, y, side, side);
}

double EditModeBadge::crossLineWidth() const
{
    return std::max(crossLineWidthMinimum, rect.width() * crossLineWidthRatio);
}

bool EditModeBadge::hitTest(QPointF point, double slack) const
{
    const double left = rect.left() - slack;
    const double right = rect.right() + slack;
    const double top = rect.top() - slack;
    const double bottom = rect.bottom() + slack;
    // Points on the edges count as hits, and a negative slack shrinks the box.
    return point.x() >= left && point.x() <= right && point.y() >= top && point.y() <= bottom;
}
