/*
 * Wires one grid's paging parts together and serves as the engine's timer. The slide clock calls
 * `slideTick` with the grid's current time on each frame. Idle checks run as single-shot timers
 * that hand the gesture token back to the engine.
 */
#include "paging/page_turner.h"

#include <QPointer>
#include <QTimer>

#include <cmath>
#include <utility>

PageTurner::PageTurner(PageTurnEngine::Grid &grid, PageTurnEngine::Configuration configuration)
    : PageTurner(grid, std::move(configuration), InputTuning())
{
}

// Members are declared so that the policies and the engine exist before the router, which binds
// them by reference.
PageTurner::PageTurner(PageTurnEngine::Grid &grid, PageTurnEngine::Configuration configuration, InputTuning input)
    : m_grid(grid)
    , m_wheelNavigator(input.wheel)
    , m_engine(grid, *this, configuration)
    , m_router(m_engine,
               {m_wheelNavigator, m_dragGesture, m_sideButtonPolicy, m_pointerDrag, m_lastPreciseWheelTime},
               configuration.dumpWindows, input.scrolling)
{
    m_slideClock.prepare();
}

PageTurner::~PageTurner()
{
    m_slideClock.stop();
}

void PageTurner::resetScrollInput()
{
    m_wheelNavigator.reset();
    m_dragGesture.reset();
    m_lastPreciseWheelTime = -1;
}

void PageTurner::scheduleGestureIdle()
{
    scheduleGestureIdle(m_engine.gestureToken(), PageTurnEngine::gestureIdleDelay);
}

void PageTurner::startSlideClock()
{
    m_slideClock.start([this](double) { m_engine.slideTick(m_grid.now()); });
}

void PageTurner::stopSlideClock()
{
    m_slideClock.stop();
}

// The delay is in seconds, rounded to whole milliseconds: 0.25 gives 250.
void PageTurner::scheduleGestureIdle(int token, double delay)
{
    // Bound to this object: a check never outlives the grid it belongs to.
    QTimer::singleShot(int(std::lround(delay * 1000)), this,
                       [this, token] { m_engine.idleCheck(token, m_dragGesture); });
}
