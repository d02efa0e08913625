#pragma once

#include <QObject>

#include <functional>
#include <memory>

class GlobalTriggers;
class LauncherController;
class LauncherSession;
class ModalStepAside;
class SessionSettingsHost;
class SettingsWindowController;
class WindowDecorator;

// The running application's settings window: made when first asked for, on
// the session, with the input channels' status and the launcher's window to
// stay above. A new hot key, a new hot corner and the request for the input
// permission are reported by signal: the triggers and the status item follow
// them. Main thread only.
class ShellSettingsWindow : public QObject
{
    Q_OBJECT

public:
    // The session, the step-aside and the triggers outlive this. `launcher`
    // is asked at each use and never makes the launcher (null: none yet).
    ShellSettingsWindow(LauncherSession &session, ModalStepAside &stepAside, const GlobalTriggers &triggers,
                        std::function<LauncherController *()> launcher, std::shared_ptr<WindowDecorator> decorator);
    ~ShellSettingsWindow() override;

    ShellSettingsWindow(const ShellSettingsWindow &) = delete;
    ShellSettingsWindow &operator=(const ShellSettingsWindow &) = delete;

    // The window's controller, made (hidden) on first use.
    SettingsWindowController &controller();
    // Whether controller() made it already.
    bool isMade() const { return m_controller != nullptr; }

    void show();
    // The input status line anew, when the window was made.
    void refreshInputStatus();
    // The controls anew from the settings in force, when the window was made.
    void refreshSettings();
    // "--settings-tab".
    void selectTab(int index);

signals:
    void hotKeyChanged();
    void hotCornerChanged();
    void accessibilityRequested();

private:
    LauncherSession &m_session;
    ModalStepAside &m_stepAside;
    const GlobalTriggers &m_triggers;
    std::function<LauncherController *()> m_launcher;
    std::shared_ptr<WindowDecorator> m_decorator;
    // Before the controller, which holds it: destroyed after it.
    std::unique_ptr<SessionSettingsHost> m_host;
    std::unique_ptr<SettingsWindowController> m_controller;
};
