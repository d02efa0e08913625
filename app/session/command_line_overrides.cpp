#include "command_line_overrides.h"

#include "foundation/log.h"

#include <cmath>

namespace {

// The same record passed through the settings' constructor, which keeps every
// numeric field inside its range.
Settings clampedToRanges(const Settings &s)
{
    return Settings(s.columns, s.rows, s.dim, s.viewMode, s.hotKey, s.hotCorner, s.showHidden, s.animate, s.showLabels,
                    s.useEventTap, s.enableF4Shortcut, s.pinchGesture, s.hideOnSystemEvents, s.adoptImportGrid,
                    s.sideInset, s.useLaunchpadNames, s.iconScale, s.pureUninstall, s.language);
}

} // namespace

CommandLineOverrides::CommandLineOverrides(const LaunchOptions &options) : m_options(options) {}

void CommandLineOverrides::applyTo(Settings &settings)
{
    m_language = AppLanguage::parse(m_options.language);
    if (m_options.language && !m_language)
        Log::write("[options] unreadable value option=--language value=%@; ignored", *m_options.language);

    // Every override lasts for this run only. The user's own value is kept
    // aside so that it, not the override, is what a later save writes; numbers
    // are held inside the settings' ranges, so that no reader sees a zero or
    // negative grid (a division by zero in the grid geometry) or a size whose
    // page capacity overflows. A value that is not a finite number is ignored.
    Settings wanted = settings;
    if (m_options.columns) {
        m_held.hold(settings, &Settings::columns);
        wanted.columns = *m_options.columns;
    }
    if (m_options.rows) {
        m_held.hold(settings, &Settings::rows);
        wanted.rows = *m_options.rows;
    }
    if (m_options.sideInset && std::isfinite(*m_options.sideInset)) {
        m_held.hold(settings, &Settings::sideInset);
        wanted.sideInset = *m_options.sideInset;
    }
    if (m_options.iconScale && std::isfinite(*m_options.iconScale)) {
        m_held.hold(settings, &Settings::iconScale);
        wanted.iconScale = *m_options.iconScale;
    }
    const Settings clamped = clampedToRanges(wanted);
    settings.columns = clamped.columns;
    settings.rows = clamped.rows;
    settings.sideInset = clamped.sideInset;
    settings.iconScale = clamped.iconScale;

    if (m_options.scroll) {
        m_held.hold(settings, &Settings::viewMode);
        settings.viewMode = Settings::ViewMode::scroll;
    }
    if (m_options.pinchOverride) {
        if (const std::optional<PinchGesture> pinch = PinchGesture::fromRawValue(*m_options.pinchOverride)) {
            m_held.hold(settings, &Settings::pinchGesture);
            settings.pinchGesture = *pinch;
        } else {
            Log::write("[options] unreadable value option=--pinch value=%@; ignored", *m_options.pinchOverride);
        }
    }
    if (m_options.noLaunchpadNames) {
        m_held.hold(settings, &Settings::useLaunchpadNames);
        settings.useLaunchpadNames = false;
    }
}

Settings CommandLineOverrides::userSettings(const Settings &inForce) const
{
    return m_held.userSettings(inForce);
}

bool CommandLineOverrides::changesPageSize(const Settings &inForce) const
{
    return userSettings(inForce).pageSize() != inForce.pageSize();
}

void CommandLineOverrides::releaseChanged(const Settings &before, const Settings &after)
{
    m_held.releaseChanged(before, after);
}

void CommandLineOverrides::releaseGrid()
{
    m_held.release(&Settings::columns);
    m_held.release(&Settings::rows);
}

AppLanguage CommandLineOverrides::language(const Settings &settings) const
{
    return m_language.value_or(settings.language);
}
