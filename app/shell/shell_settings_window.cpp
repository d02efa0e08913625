/*
 * Makes the settings window on first use: controller() builds a SessionSettingsHost on the session
 * and a SettingsWindowController on that host. The host's delegate turns hot-key, hot-corner and
 * accessibility reports into this object's signals, and reads the input status from the triggers
 * and the window from the launcher. The controller's folder and layout-source choosers run through
 * SettingsDialogs with the step-aside. show() and selectTab() make the window if it is not there
 * yet, while the refreshes act only once it exists.
 */
#include "shell_settings_window.h"

#include "shell/launcher_controller.h"
#include "shell/settings_dialogs.h"
#include "shell/settings_host_adapter.h"

#include "session/launcher_session.h"
#include "settings/settings_window_controller.h"
#include "triggers/global_triggers.h"

#include "window_decorator.h"

#include <QPointer>
#include <QWidget>

ShellSettingsWindow::ShellSettingsWindow(LauncherSession &session, ModalStepAside &stepAside,
                                         const GlobalTriggers &triggers,
                                         std::function<LauncherController *()> launcher,
                                         std::shared_ptr<WindowDecorator> decorator)
    : m_session(session), m_stepAside(stepAside), m_triggers(triggers), m_launcher(std::move(launcher)),
      m_decorator(std::move(decorator))
{
}

ShellSettingsWindow::~ShellSettingsWindow() = default;

SettingsWindowController &ShellSettingsWindow::controller()
{
    if (m_controller)
        return *m_controller;
    // Each delegate function checks this guard, so a call that comes after this object is gone
    // does nothing.
    QPointer<ShellSettingsWindow> self(this);
    // The launcher is asked again at each call and never cached: null when this object is gone or
    // no launcher was given.
    const auto launcher = [self]() -> LauncherController * { return self && self->m_launcher ? self->m_launcher() : nullptr; };
    SessionSettingsHost::Delegate share;
    share.hotKeyChanged = [self] {
        if (self)
            emit self->hotKeyChanged();
    };
    share.hotCornerChanged = [self] {
        if (self)
            emit self->hotCornerChanged();
    };
    share.requestAccessibility = [self] {
        if (self)
            emit self->accessibilityRequested();
    };
    share.inputStatus = [self]() -> std::optional<QString> {
        if (!self)
            return std::nullopt;
        return self->m_triggers.inputStatusText();
    };
    share.launcherWindow = [launcher]() -> QWidget * {
        LauncherController *controller = launcher();
        return controller ? controller->window() : nullptr;
    };
    // It dereferences self only after launcher() has returned non-null, which already proves self
    // is alive.
    share.keepAboveLauncher = [self, launcher](QWidget *window) {
        LauncherController *controller = launcher();
        if (!controller || !self->m_decorator)
            return;
        QWidget *launcherWindow = controller->window();
        // The owner is set only while the launcher window is shown, so a hidden launcher does not
        // become the settings window's owner.
        if (launcherWindow && launcherWindow->isVisible())
            self->m_decorator->setOwner(window, launcherWindow);
    };
    // The host must exist before the controller, because the controller is given a reference to
    // it.
    m_host = std::make_unique<SessionSettingsHost>(m_session, std::move(share));
    // The system environment is the base, and only its two choosers are replaced by the step-aside
    // panels.
    SettingsWindowController::Environment environment = SettingsWindowController::Environment::system();
    // The lambdas capture a pointer, because the reference member itself cannot be captured by
    // copy.
    ModalStepAside *stepAside = &m_stepAside;
    environment.chooseFolder = [stepAside](QWidget *window) {
        return SettingsDialogs::chooseFolder(*stepAside, window);
    };
    environment.chooseLayoutSource = [stepAside](QWidget *window, const QStringList &labels) {
        return SettingsDialogs::chooseLayoutSource(*stepAside, window, labels);
    };
    m_controller = std::make_unique<SettingsWindowController>(*m_host, std::move(environment));
    // The window that had the keyboard is gone; a window manager would
    // leave the focus on nothing (its frame), so the launcher, when it
    // shows, takes the keyboard back into its search field.
    m_controller->onClose = [launcher] {
        LauncherController *controller = launcher();
        if (controller && controller->isVisible())
            controller->takeKeyboard();
    };
    return *m_controller;
}

void ShellSettingsWindow::show()
{
    // The first call to show builds the window and its controller, then shows it.
    controller().showWindow();
}

void ShellSettingsWindow::refreshInputStatus()
{
    if (m_controller)
        m_controller->refreshInputStatus();
}

void ShellSettingsWindow::refreshSettings()
{
    if (m_controller)
        m_controller->refreshSettings();
}

void ShellSettingsWindow::selectTab(int index)
{
    // Like show(), this builds the window if it does not exist yet.
    controller().selectTabForAutomation(index);
}
