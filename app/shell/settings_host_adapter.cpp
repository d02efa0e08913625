/*
 * Passes every SettingsHost call straight through: settings, applications, custom sources, the
 * layout store and imports go to the LauncherSession, and the triggers and the launcher window go
 * to the delegate's functions. The adapter keeps no state of its own beyond these two members.
 */
#include "settings_host_adapter.h"

#include "session/launcher_session.h"
#include "session/layout_imports.h"

SessionSettingsHost::SessionSettingsHost(LauncherSession &session, Delegate delegate)
    : m_session(session), m_delegate(std::move(delegate))
{
}

Settings SessionSettingsHost::settings() const
{
    return m_session.settings();
}

void SessionSettingsHost::updateSettings(const SettingsChange &change, bool persist)
{
    m_session.updateSettings(change, persist);
}

void SessionSettingsHost::previewSettings(const SettingsChange &change)
{
    m_session.previewSettings(change);
}

int SessionSettingsHost::appCount() const
{
    // The session's application list size is narrowed to int, the type the SettingsHost interface
    // reports.
    return int(m_session.apps().size());
}

QStringList SessionSettingsHost::customSources() const
{
    return m_session.layout().customSources;
}

void SessionSettingsHost::addSource(const QString &path)
{
    m_session.addSource(path);
}

void SessionSettingsHost::removeSource(const QString &path)
{
    m_session.removeSource(path);
}

void SessionSettingsHost::rescan()
{
    // The session's rescan is given a default-constructed argument.
    m_session.rescan({});
}

void SessionSettingsHost::reorganize()
{
    m_session.reorganize();
}

QString SessionSettingsHost::layoutFilePath() const
{
    return m_session.store().fileURL();
}

QList<LayoutSourceRecord> SessionSettingsHost::availableLayoutSources() const
{
    return m_session.imports().availableLayoutSources();
}

bool SessionSettingsHost::importLayout(const LayoutSourceRecord &record)
{
    return m_session.imports().importLayout(record);
}

bool SessionSettingsHost::importNativeLayout()
{
    return m_session.imports().importNativeLayout();
}

std::optional<ImportSummary> SessionSettingsHost::lastImportSummary() const
{
    return m_session.imports().lastSummary();
}

QString SessionSettingsHost::lastImportDetail() const
{
    return m_session.imports().lastDetail();
}

void SessionSettingsHost::hotKeyChanged()
{
    // An unset delegate function makes this call do nothing, so a host built with no delegate
    // still works for the model calls.
    if (m_delegate.hotKeyChanged)
        m_delegate.hotKeyChanged();
}

bool SessionSettingsHost::hotKeyHeldElsewhere() const
{
    return m_session.hotKeyStatus().heldElsewhere();
}

void SessionSettingsHost::hotCornerChanged()
{
    if (m_delegate.hotCornerChanged)
        m_delegate.hotCornerChanged();
}

void SessionSettingsHost::requestAccessibility()
{
    if (m_delegate.requestAccessibility)
        m_delegate.requestAccessibility();
}

std::optional<QString> SessionSettingsHost::inputStatus() const
{
    // No delegate function means no status line, the same as a delegate that reports none.
    return m_delegate.inputStatus ? m_delegate.inputStatus() : std::nullopt;
}

QWidget *SessionSettingsHost::launcherWindow() const
{
    // Null both when the delegate gives no function and when the function itself finds no
    // launcher.
    return m_delegate.launcherWindow ? m_delegate.launcherWindow() : nullptr;
}

void SessionSettingsHost::keepAboveLauncher(QWidget *window)
{
    // With no function the settings window is left as it is, with no owner set.
    if (m_delegate.keepAboveLauncher)
        m_delegate.keepAboveLauncher(window);
}
