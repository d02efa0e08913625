/*
 * Answers the automation hooks' questions and carries out their actions on the live launcher,
 * session, icon provider and input monitor. Each of these is reached through a getter in Parts
 * that is called afresh on every query. host wraps one shared adapter in all the Host callbacks,
 * so the adapter lives as long as any copy of that Host. A getter that is unset or returns null
 * turns a query into a neutral answer and an action into nothing, which lets the readiness wait
 * finish instead of stalling.
 */
#include "automation_host_adapter.h"

#include "shell/launcher_controller.h"

#include "launcher/launcher_view.h"
#include "session/launcher_session.h"
#include "tiles/icon_provider.h"
#include "tiles/wallpaper_backdrop.h"
#include "triggers/input_event_monitor.h"

#include <memory>

AutomationHostAdapter::AutomationHostAdapter(Parts parts) : m_parts(std::move(parts))
{
}

AutomationHooks::Host AutomationHostAdapter::host(Parts parts)
{
    // Copied before parts is moved into the adapter; reading parts.uptime afterwards would read a
    // moved-from function.
    const std::function<double()> uptime = parts.uptime;
    // One const adapter is shared by every callback below; none of them copies Parts again.
    auto adapter = std::make_shared<const AutomationHostAdapter>(std::move(parts));
    AutomationHooks::Host host;
    host.pendingIcons = [adapter] { return adapter->pendingIcons(); };
    host.wallpaperReady = [adapter] { return adapter->wallpaperReady(); };
    host.startFinished = [adapter] { return adapter->startFinished(); };
    host.appCount = [adapter] { return adapter->appCount(); };
    host.settings = [adapter] { return adapter->settings(); };
    host.iconSide = [adapter] { return adapter->iconSide(); };
    host.launcherVisible = [adapter] { return adapter->launcherVisible(); };
    host.showLauncher = [adapter] { adapter->showLauncher(); };
    // Uptime needs no adapter and is passed on as given.
    host.uptime = uptime;
    host.simulate = [adapter](const InputTriggerEvent &event) { adapter->simulate(event); };
    host.switchLanguage = [adapter](AppLanguage language) { adapter->switchLanguage(language); };
    host.simulatePageInput = [adapter](const QString &input) { adapter->simulatePageInput(input); };
    host.simulateDrop = [adapter](const QString &drop) { adapter->simulateDrop(drop); };
    host.previewUninstall = [adapter](const QString &text) { adapter->previewUninstall(text); };
    host.previewUninstallFromFirstBadge = [adapter] { adapter->previewUninstallFromFirstBadge(); };
    host.enterEditMode = [adapter] { adapter->enterEditMode(); };
    host.simulateOptionKey = [adapter] { adapter->simulateOptionKey(); };
    host.releaseOption = [adapter] { adapter->releaseOption(); };
    return host;
}

// Every view action, and the wallpaper and icon-side queries, go through here, so a missing
// launcher or view makes them all fall back together.
LauncherView *AutomationHostAdapter::view() const
{
    LauncherController *launcher = m_parts.launcher ? m_parts.launcher() : nullptr;
    return launcher ? launcher->launcherView() : nullptr;
}

int AutomationHostAdapter::pendingIcons() const
{
    IconProvider *icons = m_parts.icons ? m_parts.icons() : nullptr;
    return icons ? icons->pendingCount() : 0;
}

bool AutomationHostAdapter::wallpaperReady() const
{
    const LauncherView *launcherView = view();
    const WallpaperBackdrop *backdrop = launcherView ? launcherView->backdrop() : nullptr;
    // No view or no backdrop counts as ready, so the readiness wait is not held up by a launcher
    // that has none.
    return backdrop == nullptr || backdrop->isReady();
}

bool AutomationHostAdapter::startFinished() const
{
    // A start that showed its first page before the whole reading has its
    // rescan still to come: what the hooks act on or report is the grid
    // after it.
    const LauncherSession *session = m_parts.session ? m_parts.session() : nullptr;
    // The session's pending start takes precedence. The Parts hook is asked only when no start is
    // pending, and an unset hook means finished.
    if (session && session->startPending())
        return false;
    return !m_parts.startFinished || m_parts.startFinished();
}

int AutomationHostAdapter::appCount() const
{
    LauncherSession *session = m_parts.session ? m_parts.session() : nullptr;
    // 0 without a session, which the ready line then reports as the app count.
    return session ? int(session->apps().size()) : 0;
}

Settings AutomationHostAdapter::settings() const
{
    LauncherSession *session = m_parts.session ? m_parts.session() : nullptr;
    // Default settings without a session, so the ready line prints their columns, rows and scales.
    return session ? session->settings() : Settings();
}

double AutomationHostAdapter::iconSide() const
{
    const LauncherView *launcherView = view();
    // 0.0 when no view exists.
    return launcherView ? launcherView->grid().layouter().geometry().iconSide() : 0.0;
}

bool AutomationHostAdapter::launcherVisible() const
{
    LauncherController *launcher = m_parts.launcher ? m_parts.launcher() : nullptr;
    // False without a launcher, so onShownLauncherWhenReady then calls showLauncher, which does
    // nothing.
    return launcher && launcher->isVisible();
}

void AutomationHostAdapter::showLauncher() const
{
    if (LauncherController *launcher = m_parts.launcher ? m_parts.launcher() : nullptr)
        launcher->show();
}

void AutomationHostAdapter::simulate(const InputTriggerEvent &event) const
{
    // With no monitor the event is dropped.
    if (InputEventMonitor *monitor = m_parts.inputMonitor ? m_parts.inputMonitor() : nullptr)
        monitor->simulate(event);
}

void AutomationHostAdapter::switchLanguage(AppLanguage language) const
{
    // Without a session nothing switches, and the hooks' log line then shows the unchanged current
    // language.
    if (LauncherSession *session = m_parts.session ? m_parts.session() : nullptr)
        session->switchLanguageForAutomation(language);
}

void AutomationHostAdapter::simulatePageInput(const QString &input) const
{
    if (LauncherView *launcherView = view())
        launcherView->simulatePageInputForAutomation(input);
}

void AutomationHostAdapter::simulateDrop(const QString &drop) const
{
    if (LauncherView *launcherView = view())
        launcherView->simulateDropForAutomation(drop);
}

void AutomationHostAdapter::previewUninstall(const QString &text) const
{
    if (LauncherView *launcherView = view())
        launcherView->previewUninstall(text);
}

void AutomationHostAdapter::previewUninstallFromFirstBadge() const
{
    if (LauncherView *launcherView = view())
        launcherView->previewUninstallFromFirstBadge();
}

void AutomationHostAdapter::enterEditMode() const
{
    if (LauncherView *launcherView = view())
        launcherView->enterEditModeForAutomation();
}

void AutomationHostAdapter::simulateOptionKey() const
{
    if (LauncherView *launcherView = view())
        launcherView->simulateOptionKeyForAutomation();
}

void AutomationHostAdapter::releaseOption() const
{
    if (LauncherView *launcherView = view())
        launcherView->releaseOptionForAutomation();
}
