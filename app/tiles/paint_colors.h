#pragma once

#include <QColor>

#include <algorithm>
#include <cmath>

namespace PaintColors {

// White at `alpha` (0 to 1, clamped), rounded to the 8-bit alpha the
// surfaces are painted with, so that one opacity gives one pixel wherever the
// launcher, its tiles and the drag image paint it.
inline QColor white(double alpha)
{
    return QColor(255, 255, 255, int(std::lround(std::clamp(alpha, 0.0, 1.0) * 255)));
}

} // namespace PaintColors
