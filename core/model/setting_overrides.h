#pragma once

#include "settings.h"

#include <algorithm>
#include <any>
#include <functional>
#include <vector>

// Settings given a value for one run (from the command line) over the user's
// own: the settings in force show the override, while userSettings() gives
// back what the user chose, so that a save never stores a value of one run.
// A held field that the user then sets to another value is the user's again.
class SettingOverrides
{
public:
    // Keeps `inForce.*field`, the user's own value, aside before the caller
    // overrides it. A field already held keeps the value first kept.
    template <typename T>
    void hold(const Settings &inForce, T Settings::*field)
    {
        if (holds(field))
            return;
        m_held.push_back({field, [field, value = inForce.*field](Settings &settings) { settings.*field = value; },
                          [field](const Settings &a, const Settings &b) { return !(a.*field == b.*field); }});
    }

    template <typename T>
    bool holds(T Settings::*field) const
    {
        return std::any_of(m_held.cbegin(), m_held.cend(), [field](const Held &held) { return held.is(field); });
    }

    // Lets go of `field`: the value in force is the user's from now on.
    template <typename T>
    void release(T Settings::*field)
    {
        std::erase_if(m_held, [field](const Held &held) { return held.is(field); });
    }

    // `inForce` with every held field back at the user's own value.
    Settings userSettings(Settings inForce) const
    {
        for (const Held &held : m_held)
            held.restore(inForce);
        return inForce;
    }

    // Lets go of the fields that differ between `before` and `after`: the
    // user has set them, and that value is the one to keep.
    void releaseChanged(const Settings &before, const Settings &after)
    {
        std::erase_if(m_held, [&](const Held &held) { return held.differs(before, after); });
    }

    bool isEmpty() const { return m_held.empty(); }

private:
    struct Held
    {
        // The field's member pointer.
        std::any field;
        std::function<void(Settings &)> restore;
        std::function<bool(const Settings &, const Settings &)> differs;

        template <typename T>
        bool is(T Settings::*other) const
        {
            const auto *mine = std::any_cast<T Settings::*>(&field);
            return mine && *mine == other;
        }
    };
    std::vector<Held> m_held;
};
