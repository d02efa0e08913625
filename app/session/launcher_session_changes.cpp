#include "launcher_session.h"

#include "model/search.h"
#include "policy/display_paging.h"

#include <algorithm>
#include <limits>

// ---------------------------------------------------------------- signals

void LauncherSession::notifyChange()
{
    emit changed();
}

// ---------------------------------------------------------------- changes

LauncherLayout LauncherSession::layoutForDisk() const
{
    if (!hasGridOverride())
        return m_layout;
    // The grid shows the entries re-flowed into pages of its size, so cutting
    // the same order at the user's own page size stores exactly what was
    // shown, without leaving the file paged for a grid of one run.
    LauncherLayout stored = m_layout;
    stored.recut(persistentSettings().pageSize());
    return stored;
}

void LauncherSession::save()
{
    m_store.save(layoutForDisk());
}

void LauncherSession::commit(const LayoutChange &change)
{
    if (change)
        change(m_layout);
    save();
    notifyChange();
}

void LauncherSession::updateSettings(const SettingsChange &change, bool persist)
{
    changeSettings(change, persist ? SettingsWrites::defaultsAndLayout : SettingsWrites::layout);
}

void LauncherSession::previewSettings(const SettingsChange &change)
{
    changeSettings(change, SettingsWrites::none);
}

void LauncherSession::changeSettings(const SettingsChange &change, SettingsWrites writes)
{
    const Settings before = m_settings;
    if (change)
        change(m_settings);
    m_overrides.releaseChanged(before, m_settings);
    // A field set to the value the command line already gave it is the
    // user's choice too (the window's pop-up shows that value, and choosing
    // it again is how the user keeps it): what the change makes of the
    // user's own settings tells those fields apart.
    if (change && m_overrides.holdsAny()) {
        const Settings own = persistentSettings();
        Settings ownChanged = own;
        change(ownChanged);
        m_overrides.releaseChanged(own, ownChanged);
    }
    configureLanguage();
    if (writes == SettingsWrites::defaultsAndLayout)
        persistentSettings().save(userDefaults());
    m_layout.normalizePages(m_settings.pageSize());
    if (writes != SettingsWrites::none)
        save();
    emit settingsChanged();
    notifyChange();
}

void LauncherSession::adoptGrid(int columns, int rows)
{
    m_overrides.releaseGrid();
    updateSettings(
        [columns, rows](Settings &settings) {
            settings.columns = columns;
            settings.rows = rows;
        },
        true);
}

void LauncherSession::switchLanguageForAutomation(AppLanguage language)
{
    if (!language.isConcrete())
        return;
    m_overrides.releaseLanguage();
    updateSettings([language](Settings &settings) { settings.language = language; }, false);
}

void LauncherSession::reorganize()
{
    // Arranged from every application, not the first page's alone.
    finishStart();
    commit([this](LauncherLayout &layout) { layout.reorganize(m_apps, m_settings.pageSize()); });
}

void LauncherSession::addSource(const QString &path)
{
    if (m_layout.customSources.contains(path))
        return;
    commit([&path](LauncherLayout &layout) { layout.customSources.append(path); });
    rescan({});
}

void LauncherSession::removeSource(const QString &path)
{
    commit([&path](LauncherLayout &layout) { layout.customSources.removeAll(path); });
    rescan({});
}

// ---------------------------------------------------------------- queries

std::optional<AppItem> LauncherSession::appFor(const LayoutEntry &entry) const
{
    if (entry.isFolder() || !entry.appID)
        return std::nullopt;
    return app(*entry.appID);
}

std::optional<AppItem> LauncherSession::app(const QString &id) const
{
    const auto found = m_appIndexByID.constFind(id);
    if (found == m_appIndexByID.cend())
        return std::nullopt;
    return m_apps.at(*found);
}

QString LauncherSession::titleFor(const LayoutEntry &entry) const
{
    if (entry.folder)
        return entry.folder->name;
    if (entry.appID) {
        if (const std::optional<AppItem> known = app(*entry.appID))
            return displayName(*known, m_layout.nameOverrides);
        return *entry.appID;
    }
    return QString();
}

bool LauncherSession::isHidden(const LayoutEntry &entry) const
{
    return !m_layout.isShown(entry, false);
}

QList<QList<LayoutEntry>> LauncherSession::displayPages() const
{
    QList<LayoutEntry> hiddenEntries;
    if (m_settings.showHidden) {
        // Sorted identifiers first, so that equal names come out the same way
        // on every call whatever the set's order.
        QStringList ids(m_layout.hiddenIDs.cbegin(), m_layout.hiddenIDs.cend());
        ids.sort();
        QList<AppItem> hiddenApps;
        for (const QString &id : std::as_const(ids)) {
            if (std::optional<AppItem> known = app(id)) {
                // Ordered by the names their tiles show, a given one included.
                known->name = displayName(*known, m_layout.nameOverrides);
                hiddenApps.append(std::move(*known));
            }
        }
        for (const AppItem &hidden : LauncherLayout::sortedByName(hiddenApps))
            hiddenEntries.append(LayoutEntry::app(hidden.stableID()));
    }
    return DisplayPaging::pages(m_layout, m_settings.showHidden, hiddenEntries, m_settings.pageSize());
}

QList<LayoutEntry> LauncherSession::searchEntries(const QString &query) const
{
    return searchEntries(query, 0, std::numeric_limits<qsizetype>::max());
}

qsizetype LauncherSession::searchCount(const QString &query) const
{
    const Search::Text typed = Search::query(query);
    if (typed.isEmpty()) {
        qsizetype count = 0;
        for (const QList<LayoutEntry> &page : displayPages())
            count += page.size();
        return count;
    }
    return m_search.count(typed);
}

QList<LayoutEntry> LauncherSession::searchEntries(const QString &query, qsizetype from, qsizetype count) const
{
    const Search::Text typed = Search::query(query);
    if (typed.isEmpty()) {
        QList<LayoutEntry> all;
        for (const QList<LayoutEntry> &page : displayPages())
            all.append(page);
        return all.mid(std::max<qsizetype>(0, from), count < 0 ? 0 : count);
    }
    return m_search.entries(typed, from, count);
}
