#include "uninstall_host.h"

#include "shell/app_alert.h"

#include "launcher/launcher_view.h"
#include "modal/modal_step_aside.h"

#include <QDialog>

UninstallHost::UninstallHost(LauncherSession &session, LauncherView &view, ModalStepAside &stepAside,
                             const Environment &environment)
    : m_view(&view)
{
    QPointer<LauncherView> guardedView(&view);
    UninstallFlow::Host host;
    host.exitEditMode = [guardedView] {
        if (guardedView)
            guardedView->exitEditMode();
    };
    host.stepAside = &stepAside;
    host.runAlert = environment.runAlert ? environment.runAlert : [](QDialog &alert) { return AppAlert::run(alert); };
    host.showReport = [guardedView, aside = &stepAside,
                       report = environment.showReport](const QString &title, const QString &text, bool warning) {
        // The search that found the removed apps would find nothing now:
        // the launcher comes back on the whole grid, not on an empty page
        // under the old query.
        if (guardedView)
            guardedView->clearSearch();
        // The launcher may have been asked back while the move ran; it floats
        // above every window and steps down while the report waits.
        QWidget *shown = guardedView && guardedView->window()->isVisible() ? guardedView->window() : nullptr;
        aside->runLowered(shown, [&] {
            if (report)
                report(title, text, warning);
            else
                AppAlert::information(title, text, warning ? AlertBox::Style::warning : AlertBox::Style::informational);
        });
    };
    m_flow = std::make_unique<UninstallFlow>(session, std::move(host),
                                             environment.uninstallEnvironment
                                                 ? environment.uninstallEnvironment(session)
                                                 : UninstallFlow::Environment::system());
    view.setUninstallRequests(m_flow.get());
}

UninstallHost::~UninstallHost()
{
    if (m_view)
        m_view->setUninstallRequests(nullptr);
}
