/*
 * Turns the press, moves and release of a pointer into the begin, move and settle signals of a
 * page drag. arm records where the press happened. move stays silent until the pointer has
 * travelled activationDistance; it then takes the direction from the sign of the travel and
 * restarts the progress tracker, marking an edge when the page in that direction is not allowed.
 * end asks the tracker whether to commit and how long to settle, then resets. A move with no arm
 * before it returns nothing.
 */
#include "pointer_page_drag.h"

#include "foundation/finite.h"

#include <algorithm>
#include <cmath>

PointerPageDrag::Configuration::Configuration(double activationDistance_, double travelFraction_,
                                              double commitProgress_, double flickVelocity_, double edgeResistance_,
                                              double settleBase_)
{
    activationDistance = std::max(0.0, finiteOr(activationDistance_, 8));
    // The tracker's travel is the view's width times this fraction. For example, 0.55 of an
    // 800-wide view is 440.
    travelFraction = std::min(2.0, std::max(0.05, finiteOr(travelFraction_, 0.55)));
    commitProgress = PageDragRelease::commitProgress(commitProgress_);
    flickVelocity = PageDragRelease::flickVelocity(flickVelocity_);
    edgeResistance = PageDragRelease::edgeResistance(edgeResistance_);
    settleBase = PageDragRelease::settleBase(settleBase_);
}

PointerPageDrag::PointerPageDrag(const Configuration &configuration_)
    : configuration(configuration_)
{
}

void PointerPageDrag::arm(double x, double timestamp)
{
    if (!std::isfinite(x)) {
        reset();
        return;
    }
    m_armed = true;
    m_active = false;
    m_startX = x;
    // The tracker starts with no direction until activation. A timestamp that is no number is
    // passed on as -1.
    m_progress.begin(0, false, std::isfinite(timestamp) ? timestamp : -1);
}

double PointerPageDrag::advance(double displacement, double timestamp, double width)
{
    // The page follows the pointer: the distance is always from the press.
    return m_progress.advance(displacement * m_progress.direction(), width * configuration.travelFraction,
                              configuration.edgeResistance, timestamp);
}

std::optional<PageDragGesture::Signal> PointerPageDrag::move(double x, double timestamp, double width,
                                                             bool allowsNext, bool allowsPrevious)
{
    if (!m_armed || !(width > 0) || !std::isfinite(width))
        return std::nullopt;
    if (!std::isfinite(x) || !std::isfinite(timestamp))
        return std::nullopt;

    // Positive when the pointer moved left of the press, which selects the next page (dir 1).
    const double displacement = m_startX - x;
    if (m_active)
        return PageDragGesture::Signal::move(advance(displacement, timestamp, width));

    if (std::abs(displacement) < configuration.activationDistance)
        return std::nullopt;

    const int dir = displacement > 0 ? 1 : -1;
    m_progress.begin(dir, !(dir == 1 ? allowsNext : allowsPrevious), timestamp);
    m_active = true;
    // The activation distance counts toward the progress: the page has been
    // under the pointer all along.
    return PageDragGesture::Signal::begin(dir, advance(displacement, timestamp, width));
}

std::optional<PageDragGesture::Signal> PointerPageDrag::end(double timestamp)
{
    if (!m_active) {
        reset();
        return std::nullopt;
    }
    const bool commit = m_progress.shouldCommit(configuration.commitProgress, configuration.flickVelocity, timestamp);
    const double duration = m_progress.settleDuration(commit, configuration.settleBase);
    reset();
    return PageDragGesture::Signal::settle(commit, duration);
}

void PointerPageDrag::reset()
{
    m_armed = false;
    m_active = false;
    m_progress.reset();
}
