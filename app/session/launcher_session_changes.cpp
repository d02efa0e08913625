#include "launcher_session.h"

#include "model/search.h"
#include "policy/display_paging.h"

#include <algorithm>
#include <limits>
#include <span>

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
            if (const std::optional<AppItem> known = app(id))
                hiddenApps.append(*known);
        }
        for (const AppItem &hidden : LauncherLayout::sortedByName(hiddenApps))
            hiddenEntries.append(LayoutEntry::app(hidden.stableID()));
    }
    return DisplayPaging::pages(m_layout, m_settings.showHidden, hiddenEntries, m_settings.pageSize());
}

LauncherSession::SearchMemo::Candidate::Candidate(qsizetype entry) : entry(entry) {}

void LauncherSession::prepareSearch() const
{
    SearchMemo &memo = m_searchMemo;
    memo.keysGeneration = m_searchIndex.generation();
    memo.pages = m_layout.pages();
    memo.hiddenIDs = m_layout.hiddenIDs;
    memo.entries = m_layout.allEntries();
    memo.candidates.clear();
    memo.candidates.reserve(memo.entries.size());
    for (qsizetype i = 0; i < memo.entries.size(); ++i) {
        const LayoutEntry &entry = memo.entries.at(i);
        if (entry.folder) {
            SearchMemo::Candidate candidate(i);
            // Compared as the applications' names are: composed, and never
            // matching half of a character.
            candidate.folderName = Search::query(entry.folder->name);
            for (const QString &id : std::as_const(entry.folder->bundleIDs)) {
                if (const qsizetype key = m_searchIndex.indexOf(id); key >= 0)
                    candidate.memberKeys.append(key);
            }
            memo.candidates.append(std::move(candidate));
        } else if (entry.appID && !m_layout.hiddenIDs.contains(*entry.appID)) {
            // A hidden application is never a search result, even when a
            // stored page still lists it; an unknown one never matches.
            if (const qsizetype key = m_searchIndex.indexOf(*entry.appID); key >= 0) {
                SearchMemo::Candidate candidate(i);
                candidate.key = key;
                memo.candidates.append(std::move(candidate));
            }
        }
    }
    memo.steps.clear();
    memo.prepared = true;
}

std::optional<int> LauncherSession::searchScore(const SearchMemo::Candidate &candidate,
                                                const Search::Text &typed) const
{
    if (!candidate.folderName)
        return Search::score(m_searchIndex.keyAt(candidate.key), typed);
    if (candidate.folderName->contains(typed))
        return 700;
    const bool memberMatches =
        std::any_of(candidate.memberKeys.cbegin(), candidate.memberKeys.cend(),
                    [&](qsizetype key) { return Search::score(m_searchIndex.keyAt(key), typed).has_value(); });
    return memberMatches ? std::optional<int>(200) : std::nullopt;
}

RankedMatches &LauncherSession::searchMatches(const Search::Text &typed) const
{
    m_searchIndex.setOverrides(m_layout.nameOverrides);
    SearchMemo &memo = m_searchMemo;
    // Unchanged lists compare at once (shared data); anything else is made
    // again, keys looked up once for all the keystrokes that follow.
    if (!memo.prepared || memo.keysGeneration != m_searchIndex.generation() || memo.pages != m_layout.pages()
        || memo.hiddenIDs != m_layout.hiddenIDs)
        prepareSearch();

    // Whatever matches a query also matches every query it extends by whole
    // characters (a prefix, an initials prefix, or a substring of the longer
    // one is one of the shorter), so typing on only looks at what the last
    // query matched, and a Backspace finds its query answered already. An
    // added combining mark changes the last character, so the query it
    // changed is no prefix of the new one.
    std::vector<SearchMemo::Step> &steps = memo.steps;
    while (!steps.empty() && !typed.startsWith(steps.back().query))
        steps.pop_back();
    if (!steps.empty() && steps.back().query.equals(typed))
        return steps.back().matches;

    std::vector<RankedMatches::Match> scored;
    const auto consider = [&](qsizetype candidate) {
        if (const std::optional<int> score = searchScore(memo.candidates.at(candidate), typed))
            scored.push_back({*score, candidate});
    };
    if (!steps.empty()) {
        const std::span<const RankedMatches::Match> last = steps.back().matches.unordered();
        scored.reserve(last.size());
        for (const RankedMatches::Match &match : last)
            consider(match.place);
    } else {
        scored.reserve(size_t(memo.candidates.size()));
        for (qsizetype candidate = 0; candidate < memo.candidates.size(); ++candidate)
            consider(candidate);
    }
    // Best score first, equal scores in layout order: the candidates are in
    // layout order, so their places break the ties as a stable sort of the
    // entries would.
    steps.push_back({typed, RankedMatches(std::move(scored))});
    return steps.back().matches;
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
    return searchMatches(typed).size();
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

    const std::span<const RankedMatches::Match> shown = searchMatches(typed).range(from, count);
    QList<LayoutEntry> result;
    result.reserve(qsizetype(shown.size()));
    for (const RankedMatches::Match &match : shown)
        result.append(m_searchMemo.entries.at(m_searchMemo.candidates.at(match.place).entry));
    return result;
}
