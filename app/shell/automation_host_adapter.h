#pragma once

#include "shell/automation_hooks.h"

#include <functional>

class IconProvider;
class InputEventMonitor;
class LauncherController;
class LauncherSession;
class LauncherView;

// The automation hooks' host in the running application: what a hook reads or
// does, answered from the delegate's parts at the moment the hook runs (the
// session and the launcher are made after the hooks). A part that is not
// there (the delegate is gone) reads as nothing and its step does nothing.
class AutomationHostAdapter
{
public:
    // The delegate's share: each returns its part, or null once it is gone.
    struct Parts
    {
        std::function<LauncherSession *()> session;
        std::function<IconProvider *()> icons;
        std::function<LauncherController *()> launcher;
        std::function<InputEventMonitor *()> inputMonitor;
        // The start's last steps are done (or there is no start left to wait for).
        std::function<bool()> startFinished;
        // Seconds of system uptime, the time base of trigger events.
        std::function<double()> uptime;
    };

    explicit AutomationHostAdapter(Parts parts);

    // The hooks' host: each of its functions calls one adapter, which they share.
    static AutomationHooks::Host host(Parts parts);

    int pendingIcons() const;
    // True without a backdrop to wait for.
    bool wallpaperReady() const;
    bool startFinished() const;
    int appCount() const;
    Settings settings() const;
    double iconSide() const;
    bool launcherVisible() const;
    void showLauncher() const;
    void simulate(const InputTriggerEvent &event) const;
    void switchLanguage(AppLanguage language) const;
    void simulatePageInput(const QString &input) const;
    void simulateDrop(const QString &drop) const;
    void previewUninstall(const QString &text) const;
    void previewUninstallFromFirstBadge() const;
    void enterEditMode() const;
    void simulateOptionKey() const;
    void releaseOption() const;

private:
    LauncherView *view() const;

    Parts m_parts;
};
