#pragma once

#include "shell/app_opener.h"

#include "model/app_item.h"

#include <QObject>
#include <QString>

#include <functional>

class LauncherSession;

// Opening an application that the person chose, from the launcher or a menu:
// the launcher goes first (aboutToOpen(), which the owner routes), then the
// application opens, and when nothing opened an alert says so and why.
class OpenAppFlow : public QObject
{
    Q_OBJECT

public:
    // Opens an application and says what came of it.
    using Open = std::function<AppOpener::Outcome(const AppItem &app)>;
    // A modal one-button information alert.
    using Inform = std::function<void(const QString &message, const QString &informative)>;

    // The session, for the names the person sees, outlives the flow. Unset
    // `open`: nothing opens and nothing is said.
    OpenAppFlow(const LauncherSession &session, Open open, Inform inform);

    void open(const AppItem &app);

signals:
    // Before the application opens: the launcher hides.
    void aboutToOpen();

private:
    // An alert saying that `app` could not be opened, and why; it comes once
    // the event that opened it is done.
    void tellOpenFailed(const AppItem &app, AppOpener::Outcome outcome);

    const LauncherSession &m_session;
    Open m_open;
    Inform m_inform;
};
