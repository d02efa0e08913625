#include "open_app_flow.h"

#include "session/launcher_session.h"

#include "foundation/log.h"
#include "localization/l10n.h"

OpenAppFlow::OpenAppFlow(const LauncherSession &session, Open open, Inform inform)
    : m_session(session), m_open(std::move(open)), m_inform(std::move(inform))
{
}

void OpenAppFlow::open(const AppItem &app)
{
    emit aboutToOpen();
    if (!m_open)
        return;
    // A tile whose bundle went away, or an app nothing can start, would
    // otherwise do nothing at all once the launcher has hidden.
    const AppOpener::Outcome outcome = m_open(app);
    if (outcome != AppOpener::Outcome::opened)
        tellOpenFailed(app, outcome);
}

void OpenAppFlow::tellOpenFailed(const AppItem &app, AppOpener::Outcome outcome)
{
    // The name the person sees on the tile, their own rename included.
    const QString name = displayName(app, m_session.layout().nameOverrides);
    const QString message = L(QStringLiteral("无法打开“%@”。"), name);
    const QString informative = outcome == AppOpener::Outcome::bundleMissing
                                    ? L(QStringLiteral("该应用已不在原来的位置，可能已被移动或删除。"))
                                    : L(QStringLiteral("该应用无法启动，桌面的默认打开方式也无法打开它。"));
    Log::write("[open] failed name=%@ reason=%@", app.name,
               outcome == AppOpener::Outcome::bundleMissing ? QStringLiteral("bundle-missing")
                                                            : QStringLiteral("not-started"));
    // Not inside the click or key that opened it: the alert's modal loop
    // would run in the middle of that event.
    QMetaObject::invokeMethod(
        this,
        [this, message, informative] {
            if (m_inform)
                m_inform(message, informative);
        },
        Qt::QueuedConnection);
}
