#pragma once

#include <algorithm>
#include <cmath>

// Numbers that come from outside (a device's deltas, a stored setting, a
// caller's rectangle) as the logic may use them: a NaN or an infinity let
// through would poison every comparison and sum that follows.

// `value` when it is a finite number, else `fallback`.
inline double finiteOr(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}

// A length or magnitude: finite and never negative; 0 for anything else.
inline double finiteLength(double value)
{
    return std::isfinite(value) ? std::max(0.0, value) : 0.0;
}
