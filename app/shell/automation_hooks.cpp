/*
 * Turns command-line automation requests into delayed steps run through the injected scheduler. It
 * reads and acts on the launcher only through the Host callbacks, at the moment each step runs.
 * Steps that touch the view first go through the readiness poll in check, which reschedules itself
 * until icons, wallpaper and start are done or the poll budget runs out; the launcher is then
 * shown if it is hidden. Every step captures this, so the hooks object must outlive all steps the
 * scheduler still holds.
 */
#include "automation_hooks.h"

#include "simulated_trigger.h"

#include "foundation/format.h"
#include "foundation/log.h"
#include "localization/l10n.h"

AutomationHooks::AutomationHooks(Host host, Scheduler scheduler)
    : m_host(std::move(host)), m_scheduler(std::move(scheduler))
{
}

// Without a scheduler the step is dropped, so none of the hooks ever runs.
void AutomationHooks::after(int milliseconds, std::function<void()> step)
{
    if (m_scheduler)
        m_scheduler(milliseconds, std::move(step));
}

void AutomationHooks::scheduleSimulatedTrigger(const QString &word)
{
    after(triggerDelayMs, [this, word] {
        // Time and settings are read when the step fires, 350 ms after the call, so the events
        // carry the hotkey in force at that moment. Unset host hooks give 0 s and default
        // settings.
        const double time = m_host.uptime ? m_host.uptime() : 0.0;
        const Settings settings = m_host.settings ? m_host.settings() : Settings();
        const std::optional<QList<InputTriggerEvent>> events = SimulatedTrigger::events(word, time, settings.hotKey);
        if (!events) {
            Log::write("[trigger] unknown spec=%@", word);
            return;
        }
        for (const InputTriggerEvent &event : *events) {
            if (m_host.simulate)
                m_host.simulate(event);
        }
    });
}

void AutomationHooks::whenReady(std::function<void()> step)
{
    // Even with a zero delay, the first check runs from the scheduler and not inside the caller.
    after(0, [this, step = std::move(step)]() mutable { waitUntilReady(std::move(step)); });
}

void AutomationHooks::onShownLauncherWhenReady(std::function<void()> step)
{
    whenReady([this, step = std::move(step)] {
        const bool visible = m_host.launcherVisible && m_host.launcherVisible();
        if (!visible && m_host.showLauncher)
            m_host.showLauncher();
        step();
    });
}

void AutomationHooks::schedulePageInput(const QString &input)
{
    onShownLauncherWhenReady([this, input] {
        if (m_host.simulatePageInput)
            m_host.simulatePageInput(input);
    });
}

void AutomationHooks::scheduleDrop(const QString &drop)
{
    onShownLauncherWhenReady([this, drop] {
        if (m_host.simulateDrop)
            m_host.simulateDrop(drop);
    });
}

void AutomationHooks::scheduleUninstallPreview(const QString &text)
{
    after(uninstallPreviewDelayMs, [this, text] {
        if (m_host.previewUninstall)
            m_host.previewUninstall(text);
    });
}

void AutomationHooks::scheduleLanguageSwitch(const QString &languageName)
{
    const std::optional<AppLanguage> language = AppLanguage::parse(languageName);
    if (!language || !language->isConcrete()) {
        Log::write("[language] unknown spec=%@", languageName);
        return;
    }
    const AppLanguage chosen = *language;
    after(languageSwitchDelayMs, [this, chosen] {
        if (m_host.switchLanguage)
            m_host.switchLanguage(chosen);
        // current is read after the switch, so the line shows whether the session actually took
        // the requested language.
        Log::write("[language] switched=%@ current=%@", chosen.rawValue(), L10n::current().rawValue());
    });
}

void AutomationHooks::logReadyWhenIconsLoaded()
{
    whenReady([this] {
        const int pending = m_host.pendingIcons ? m_host.pendingIcons() : 0;
        // A missing wallpaper hook counts as ready, the same rule check applies.
        const bool wallpaper = !m_host.wallpaperReady || m_host.wallpaperReady();
        const int apps = m_host.appCount ? m_host.appCount() : 0;
        const Settings settings = m_host.settings ? m_host.settings() : Settings();
        const double side = m_host.iconSide ? m_host.iconSide() : 0.0;
        Log::writeLine(readyLine(pending, wallpaper, apps, settings, side));
    });
}

void AutomationHooks::scheduleEditMode(const EditModeFlags &flags)
{
    onShownLauncherWhenReady([this, flags] {
        // Examples: editViaOption alone, or editReleaseOption without editMode, presses the option
        // key. editMode alone, or editMode with editReleaseOption, enters edit mode directly.
        const bool viaOption = flags.editViaOption || (flags.editReleaseOption && !flags.editMode);
        if (viaOption) {
            if (m_host.simulateOptionKey)
                m_host.simulateOptionKey();
        } else if (m_host.enterEditMode) {
            m_host.enterEditMode();
        }
        auto release = [this] {
            if (m_host.releaseOption)
                m_host.releaseOption();
        };
        // With a badge tap, the option release follows the tap, so it comes 700 + 1500 = 2200 ms
        // after edit mode starts. Without a tap it comes 1500 ms after.
        if (flags.editTapFirstBadge) {
            after(badgeTapDelayMs, [this, flags, release] {
                if (m_host.previewUninstallFromFirstBadge)
                    m_host.previewUninstallFromFirstBadge();
                if (flags.editReleaseOption)
                    after(optionReleaseDelayMs, release);
            });
        } else if (flags.editReleaseOption) {
            after(optionReleaseDelayMs, release);
        }
    });
}

void AutomationHooks::waitUntilReady(std::function<void()> then)
{
    check(0, std::move(then));
}

void AutomationHooks::check(int done, std::function<void()> then)
{
    // With 120 checks 50 ms apart, then runs after about 6 s even if something is still loading.
    if (done >= readinessChecks) {
        then();
        return;
    }
    // The backdrop is only asked once no icon is pending.
    const bool iconsPending = m_host.pendingIcons && m_host.pendingIcons() > 0;
    // The && chain short-circuits, so startFinished is asked only once the wallpaper is ready. An
    // unset hook counts as done.
    const bool ready = !iconsPending && (!m_host.wallpaperReady || m_host.wallpaperReady()) &&
                       (!m_host.startFinished || m_host.startFinished());
    if (ready) {
        then();
        return;
    }
    // then is moved into each new step, so at most one copy is pending at a time and it runs at
    // most once.
    after(readinessPollMs, [this, done, then = std::move(then)]() mutable { check(done + 1, std::move(then)); });
}

QString AutomationHooks::readyLine(int pendingIcons, bool wallpaperReady, int appCount, const Settings &settings,
                                   double iconSide)
{
    return formatString(u"[ready] icons=%d wallpaper=%@ apps=%d columns=%d rows=%d sideInset=%.3f iconScale=%.3f "
                        u"iconSide=%.1f",
                        pendingIcons, wallpaperReady, appCount, settings.columns, settings.rows, settings.sideInset,
                        settings.iconScale, iconSide);
}
