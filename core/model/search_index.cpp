/*
 * Holds the applications with one search key each, at the same index, plus a map from stable ID to
 * that index. setApps() builds everything and advances the generation; setOverrides() rebuilds
 * only the keys whose display name changed. ranked() caches the applications' name ranks for the
 * default locale in mutable members, remaking them when the locale differs or after setApps().
 */
#include "search_index.h"

#include <algorithm>
#include <utility>

SearchIndex::SearchIndex(QList<AppItem> apps, const QHash<QString, QString> &overrides)
{
    setApps(std::move(apps), overrides);
}

void SearchIndex::setApps(QList<AppItem> apps, const QHash<QString, QString> &overrides)
{
    m_apps = std::move(apps);
    m_overrides = overrides;
    ++m_generation;
    // Clearing the cached locale makes the next ranked() remake the name ranks for the new
    // applications.
    m_ranksLocale.reset();
    m_keys.clear();
    m_keys.reserve(m_apps.size());
    m_indexByID.clear();
    m_indexByID.reserve(m_apps.size());
    for (qsizetype i = 0; i < m_apps.size(); ++i) {
        const AppItem &app = m_apps.at(i);
        m_keys.append(Search::key(app, displayName(app, m_overrides)));
        // A repeated stable ID overwrites the earlier index, so the last application with it wins.
        m_indexByID.insert(app.stableID(), i);
    }
}

void SearchIndex::replaceWith(const SearchIndex &other)
{
    // Read before the copy overwrites ours: generations 3 and 5 give 6, newer than either.
    const quint64 generation = std::max(m_generation, other.m_generation) + 1;
    *this = other;
    m_generation = generation;
}

void SearchIndex::setOverrides(const QHash<QString, QString> &overrides)
{
    // Shared data compares equal at once: the usual case, no rename since.
    if (overrides == m_overrides) {
        // Assigning anyway shares the caller's data, so the next equal hash compares at once.
        m_overrides = overrides;
        return;
    }
    m_overrides = overrides;
    bool changed = false;
    for (qsizetype i = 0; i < m_apps.size(); ++i) {
        const AppItem &app = m_apps.at(i);
        const QString name = displayName(app, m_overrides);
        if (name != m_keys.at(i).displayName) {
            m_keys[i] = Search::key(app, name);
            changed = true;
        }
    }
    // No generation change when only unused overrides changed.
    if (changed)
        ++m_generation;
}

const Search::Key *SearchIndex::key(const QString &stableID) const
{
    const auto found = m_indexByID.constFind(stableID);
    return found == m_indexByID.cend() ? nullptr : &m_keys.at(*found);
}

qsizetype SearchIndex::indexOf(const QString &stableID) const
{
    return m_indexByID.value(stableID, -1);
}

std::optional<int> SearchIndex::score(const QString &stableID, const Search::Text &query) const
{
    const Search::Key *found = key(stableID);
    if (!found)
        return std::nullopt;
    return Search::score(*found, query);
}

QList<AppItem> SearchIndex::ranked(const QString &query) const
{
    const QLocale locale;
    if (m_ranksLocale != locale) {
        m_nameRanks = Search::nameRanks(m_apps);
        m_ranksLocale = locale;
    }
    return Search::ranked(m_apps, m_keys, Search::query(query), m_nameRanks);
}
