/*
 * Translates Qt scroll events into the policies' events, tracking across events whether a momentum
 * run is under way, and routes scroll, side-button and pointer input to the policies, applying
 * their answers to the engine. Under dragging routing, precise and phased scrolling goes to the
 * drag gesture and stamps the shared last-precise time, which then mutes wheel notches for
 * `notchSuppression` seconds. Plain notches, and every event under stepping routing, go to the
 * wheel navigator, which steps one page. Pointer drags apply their signals through `handlePointer`
 * and return them to the caller.
 */
#include "paging/paging_input_router.h"

#include "foundation/log.h"

#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// One wheel notch in angleDelta units, eighths of a degree.
constexpr int kAngleNotch = 120;
// libinput's default: 120 eighths of a degree for 15 points of travel.
constexpr double kAnglePerPoint = 8.0;

using Phase = WheelPageNavigator::Phase;

} // namespace

PagingInputRouter::PagingInputRouter(PageTurnEngine &engine, Policies policies, bool dumpWindows,
                                     ScrollRouting routing)
    : m_engine(engine)
    , m_policies(policies)
    , m_dumpWindows(dumpWindows)
    , m_routing(routing)
{
}

WheelPageNavigator::Event PagingInputRouter::translate(const QtScroll &scroll)
{
    WheelPageNavigator::Event event;
    event.inverted = scroll.inverted;
    event.timestamp = scroll.timestamp;
    const QPoint angle = scroll.angleDelta;
    // Phased events come from a device with fine-grained deltas even when
    // they report angles only.
    const bool wholeNotches = angle.x() % kAngleNotch == 0 && angle.y() % kAngleNotch == 0;
    // Precise when pixel deltas are given, a phase is set, or either axis is not a whole notch: an
    // angle of (0, 60) is precise, while (0, 240) is two notches.
    event.precise = !scroll.pixelDelta.isNull() || scroll.phase != Qt::NoScrollPhase || !wholeNotches;
    if (!scroll.pixelDelta.isNull()) {
        event.deltaX = scroll.pixelDelta.x();
        event.deltaY = scroll.pixelDelta.y();
    } else if (event.precise) {
        // Angle in points: 120 becomes 15, 60 becomes 7.5.
        event.deltaX = angle.x() / kAnglePerPoint;
        event.deltaY = angle.y() / kAnglePerPoint;
    } else {
        // Whole notches counted: -240 becomes -2.
        event.deltaX = double(angle.x()) / kAngleNotch;
        event.deltaY = double(angle.y()) / kAngleNotch;
    }

    switch (scroll.phase) {
    case Qt::NoScrollPhase:
        // Another device, or one without phases: no momentum run goes on.
        m_inMomentum = false;
        break;
    case Qt::ScrollBegin:
        // A new gesture begins, so any earlier momentum run is over.
        m_inMomentum = false;
        event.phase = Phase::began;
        break;
    case Qt::ScrollUpdate:
        event.phase = Phase::changed;
        break;
    case Qt::ScrollMomentum:
        // The first momentum event of a run begins it; the ones after it change it.
        event.momentumPhase = m_inMomentum ? Phase::changed : Phase::began;
        m_inMomentum = true;
        break;
    case Qt::ScrollEnd:
        if (m_inMomentum) {
            event.momentumPhase = Phase::ended;
            m_inMomentum = false;
        } else {
            event.phase = Phase::ended;
        }
        break;
    }
    return event;
}

WheelPageNavigator::Event PagingInputRouter::translate(const QWheelEvent &event)
{
    QtScroll scroll;
    scroll.pixelDelta = event.pixelDelta();
    scroll.angleDelta = event.angleDelta();
    scroll.phase = event.phase();
    scroll.inverted = event.inverted();
    // Qt's timestamp is in milliseconds and the policies take seconds: 12345 becomes 12.345.
    scroll.timestamp = double(event.timestamp()) / 1000.0;
    return translate(scroll);
}

// Any value outside the listed phases falls through to 0.
int PagingInputRouter::phaseBits(WheelPageNavigator::Phase phase)
{
    switch (phase) {
    case Phase::none:
        return 0;
    case Phase::began:
        return 1;
    case Phase::changed:
        return 4;
    case Phase::ended:
        return 8;
    case Phase::cancelled:
        return 16;
    case Phase::mayBegin:
        return 32;
    }
    return 0;
}

void PagingInputRouter::scroll(const WheelPageNavigator::Event &event)
{
    const int pageCount = m_engine.pageCount();
    // A single page, or none, has nowhere to turn, so the event is dropped before it is even
    // logged.
    if (pageCount <= 1)
        return;
    if (m_dumpWindows)
        Log::write("[wheel-event] dx=%.1f dy=%.1f precise=%d inverted=%d phase=%d momentum=%d t=%.3f", event.deltaX,
                   event.deltaY, event.precise ? 1 : 0, event.inverted ? 1 : 0, phaseBits(event.phase),
                   phaseBits(event.momentumPhase), event.timestamp);

    if (m_routing == ScrollRouting::stepping) {
        stepWithWheelNavigator(event);
        return;
    }
    // A notch is coarse and phaseless, with neither a gesture nor a momentum phase set.
    const bool notch = !event.precise && event.phase == Phase::none && event.momentumPhase == Phase::none;
    if (!notch) {
        // Stamped before the animation check, so even events ignored during a turn keep muting the
        // notches that follow.
        m_policies.lastPreciseWheelTime = event.timestamp;
        if (m_engine.isPagingAnimating())
            return;
        // A turn this drag held was replaced by another (a key, a side
        // button) and is over: the drag lets go of it without a signal, as
        // nothing is left to settle, and the input that follows is judged
        // afresh instead of moving a turn that no longer exists.
        if (m_policies.dragGesture.isActive() && !m_engine.isInteractivePaging())
            m_policies.dragGesture.end(true);
        const int base = m_engine.basePage();
        // The flags tell the gesture whether a page after the base page and one before it exist:
        // base 0 of 3 pages allows next only.
        const auto signal = m_policies.dragGesture.consume(event, base + 1 < pageCount, base > 0);
        if (!signal)
            return;
        m_engine.handle(*signal);
        if (m_dumpWindows)
            Log::write("[page] %d", m_engine.currentPage());
        return;
    }

    const double lastPrecise = m_policies.lastPreciseWheelTime;
    // The absolute difference also covers timestamps that run backwards; with a suppression of
    // 1.2, a notch at 10.5 after a swipe at 10.0 is dropped.
    if (lastPrecise >= 0 && std::abs(event.timestamp - lastPrecise) < notchSuppression)
        return;
    stepWithWheelNavigator(event);
}

void PagingInputRouter::stepWithWheelNavigator(const WheelPageNavigator::Event &event)
{
    const int pageCount = m_engine.pageCount();
    const auto direction = m_policies.wheelNavigator.consume(event);
    if (!direction)
        return;
    const int from = m_engine.currentPage();
    // A next step from the last page clamps to that same page: page 4 of 5 stays 4.
    const int step = *direction == WheelPageNavigator::Direction::next ? 1 : -1;
    // During a running slide the engine queues the step instead of dropping it.
    m_engine.goToPage(std::clamp(from + step, 0, pageCount - 1));
    if (m_dumpWindows) {
        Log::write("[wheel] direction=%@ from=%d to=%d precise=0", direction->rawValue(), from,
                   m_engine.currentPage());
        Log::write("[page] %d", m_engine.currentPage());
    }
}

void PagingInputRouter::sideButton(int buttonNumber, double timestamp, int eventNumber, bool acceptsPointerPaging)
{
    // Refused presses do not consult the policy, so they use no cooldown.
    if (!acceptsPointerPaging || m_engine.isPagingAnimating())
        return;
    const auto direction = m_policies.sideButtonPolicy.consume(buttonNumber, timestamp);
    if (!direction)
        return;
    const int from = m_engine.currentPage();
    m_engine.goToPage(from + (*direction == SideButtonPagePolicy::Direction::next ? 1 : -1));
    if (m_dumpWindows) {
        Log::write("[side-button] button=%d direction=%@ from=%d to=%d", eventNumber, direction->rawValue(), from,
                   m_engine.currentPage());
        Log::write("[page] %d", m_engine.currentPage());
    }
}

void PagingInputRouter::armPointer(double x, double timestamp)
{
    m_policies.pointerDrag.arm(x, timestamp);
}

std::optional<PageDragGesture::Signal> PagingInputRouter::pointerMoved(double x, double timestamp, double width)
{
    // The same next and previous availability as for scrolling, measured from the engine's base
    // page.
    const int base = m_engine.basePage();
    const auto signal =
        m_policies.pointerDrag.move(x, timestamp, width, base + 1 < m_engine.pageCount(), base > 0);
    if (signal)
        m_engine.handlePointer(*signal);
    return signal;
}

std::optional<PageDragGesture::Signal> PagingInputRouter::pointerReleased(double timestamp)
{
    // A release may end the drag with a signal of its own, which is applied like a move's.
    const auto signal = m_policies.pointerDrag.end(timestamp);
    if (signal)
        m_engine.handlePointer(*signal);
    return signal;
}
