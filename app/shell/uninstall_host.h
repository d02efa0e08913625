#pragma once

#include "uninstall/uninstall_flow.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class LauncherSession;
class LauncherView;
class ModalStepAside;
class QDialog;

// The uninstall flow behind the launcher view's delete badges and context
// menu: it takes the view's requests while it exists, runs its alerts with
// the launcher stepped aside, and ends the view's search before the report.
class UninstallHost
{
public:
    struct Environment
    {
        // Runs the uninstall confirmation modally and returns its response;
        // unset: the alert watchdog's run.
        std::function<int(QDialog &alert)> runAlert;
        // Shows the uninstall's result report and returns when it is
        // dismissed; unset: a modal alert.
        std::function<void(const QString &title, const QString &text, bool warning)> showReport;
        // The home, protected folders, Trash and clock of the uninstall;
        // unset: the user's own.
        std::function<UninstallFlow::Environment(const LauncherSession &session)> uninstallEnvironment;
    };

    // The session and the step-aside outlive the host; the view may not.
    UninstallHost(LauncherSession &session, LauncherView &view, ModalStepAside &stepAside,
                  const Environment &environment);
    // The view takes no more requests.
    ~UninstallHost();

    UninstallHost(const UninstallHost &) = delete;
    UninstallHost &operator=(const UninstallHost &) = delete;

    UninstallFlow &flow() { return *m_flow; }

private:
    QPointer<LauncherView> m_view;
    std::unique_ptr<UninstallFlow> m_flow;
};
