#pragma once

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

// The one-shot timers of the drag's parts. Precise: the gates they wake
// compare elapsed time, and a coarse timer may fire a little early.
namespace PreciseOneShot {

template<typename Fired>
void prepare(QTimer &timer, Fired fired)
{
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &timer, std::move(fired));
}

inline void start(QTimer &timer, double seconds)
{
    timer.start(int(std::lround(std::max(0.02, seconds) * 1000)));
}

} // namespace PreciseOneShot
