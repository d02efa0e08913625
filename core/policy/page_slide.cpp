/*
 * Stateless arithmetic for a page slide: drag distance to progress, the decision on release, the
 * length of the settle animation, and where the leaving and arriving pages sit.
 */
#include "page_slide.h"

#include "foundation/finite.h"

#include <algorithm>
#include <cmath>

double PageSlide::dragProgress(double displacement, double travel, bool atEdge, double resistance)
{
    // NaN would slip through max/min and reach the page's origin.
    const double distance = std::isnan(displacement) ? 0.0 : std::max(0.0, displacement);
    const double span = std::isnan(travel) ? 1.0 : std::max(1.0, travel);
    const double p = distance / span;
    if (!atEdge)
        return std::min(1.0, p);
    // At an edge the progress never reaches r, which is kept between 0.01 and 0.5. For example, r
    // 0.2 and p 0.5 give 0.2 × (1 − e^−1.2) ≈ 0.14.
    const double r = std::min(0.5, std::max(0.01, std::isnan(resistance) ? defaultResistance : resistance));
    return r * (1 - std::exp(-2.4 * p));
}

bool PageSlide::shouldCommit(double progress, double velocity, bool atEdge, double commitProgress,
                             double flickVelocity)
{
    if (atEdge)
        return false;
    return progress >= commitProgress || velocity >= flickVelocity;
}

double PageSlide::settleDuration(double from, double to, double base)
{
    const double b = std::isfinite(base) ? base : defaultSettleBase;
    const double gap = std::abs(to - from);
    const double distance = std::isnan(gap) ? 1.0 : std::min(1.0, gap);
    // Short gaps settle faster, with 0.12 as the floor. For example, base 0.3 and a gap of 0.8
    // give 0.3 × (0.38 + 0.496) ≈ 0.26.
    return std::max(0.12, std::min(b, b * (0.38 + 0.62 * distance)));
}

PageSlide::Origins PageSlide::origins(double width, double progress, int direction)
{
    const double p = std::isnan(progress) ? 0.0 : std::min(1.0, std::max(0.0, progress));
    const double w = finiteLength(width);
    const double s = direction < 0 ? -1.0 : 1.0;
    // For example, width 400, progress 0.25 and direction 1 put the current page at −100 and the
    // incoming one at 300.
    return {-s * w * p, s * w * (1 - p)};
}
