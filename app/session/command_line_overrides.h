#pragma once

#include "options/launch_options.h"

#include "localization/app_language.h"
#include "model/setting_overrides.h"
#include "model/settings.h"

#include <optional>

// The settings the command line gives for one run ("--columns", "--rows",
// "--side-inset", "--icon-scale", "--scroll", "--pinch",
// "--no-launchpad-names", "--language") over the user's own. They are kept
// inside the settings' ranges, never written to the user defaults (unless a
// later change sets that very field), and the layout file stays paged by the
// user's own grid while a grid override is in force.
class CommandLineOverrides
{
public:
    explicit CommandLineOverrides(const LaunchOptions &options);

    // Puts the overrides in force on `settings`, the user's own as loaded,
    // keeping each value it replaces aside. Names an unreadable "--language"
    // or "--pinch" in one line and ignores it.
    void applyTo(Settings &settings);

    // `inForce` with every field an override still shadows back at the
    // user's own value: what the user defaults hold.
    Settings userSettings(const Settings &inForce) const;
    // A "--columns" or "--rows" override is in force and changes the page size.
    bool changesPageSize(const Settings &inForce) const;

    // The fields that differ between `before` and `after` are the user's from
    // now on: a change the user made during the run ends their override.
    void releaseChanged(const Settings &before, const Settings &after);
    // Some field is still the command line's.
    bool holdsAny() const { return !m_held.isEmpty(); }
    // The grid is the user's from now on, even when it equals the override.
    void releaseGrid();

    // The interface language in force: the "--language" override's, else
    // the settings'.
    AppLanguage language(const Settings &settings) const;
    // The settings' language rules from now on.
    void releaseLanguage() { m_language.reset(); }

private:
    LaunchOptions m_options;
    // The user's own values of the settings an option overrides.
    SettingOverrides m_held;
    std::optional<AppLanguage> m_language;
};
