#include "layout_search.h"

#include <algorithm>
#include <span>

LayoutSearch::LayoutSearch(const LauncherLayout &layout) : m_layout(layout) {}

void LayoutSearch::setApps(const QList<AppItem> &apps, const std::shared_ptr<const SearchIndex> &madeBeside)
{
    // The keys made beside the reading serve when the system launcher's
    // catalog changed nothing of what was read.
    if (madeBeside && madeBeside->apps() == apps) {
        m_index.replaceWith(*madeBeside);
        m_index.setOverrides(m_layout.nameOverrides);
    } else {
        m_index.setApps(apps, m_layout.nameOverrides);
    }
}

LayoutSearch::Memo::Candidate::Candidate(qsizetype entry) : entry(entry) {}

void LayoutSearch::prepare() const
{
    Memo &memo = m_memo;
    memo.keysGeneration = m_index.generation();
    memo.pages = m_layout.pages();
    memo.hiddenIDs = m_layout.hiddenIDs;
    memo.entries = m_layout.allEntries();
    memo.candidates.clear();
    memo.candidates.reserve(memo.entries.size());
    for (qsizetype i = 0; i < memo.entries.size(); ++i) {
        const LayoutEntry &entry = memo.entries.at(i);
        if (entry.folder) {
            Memo::Candidate candidate(i);
            // Compared as the applications' names are: composed, and never
            // matching half of a character.
            candidate.folderName = Search::query(entry.folder->name);
            for (const QString &id : std::as_const(entry.folder->bundleIDs)) {
                if (const qsizetype key = m_index.indexOf(id); key >= 0)
                    candidate.memberKeys.append(key);
            }
            memo.candidates.append(std::move(candidate));
        } else if (entry.appID && !m_layout.hiddenIDs.contains(*entry.appID)) {
            // A hidden application is never a search result, even when a
            // stored page still lists it; an unknown one never matches.
            if (const qsizetype key = m_index.indexOf(*entry.appID); key >= 0) {
                Memo::Candidate candidate(i);
                candidate.key = key;
                memo.candidates.append(std::move(candidate));
            }
        }
    }
    memo.steps.clear();
    memo.prepared = true;
}

std::optional<int> LayoutSearch::score(const Memo::Candidate &candidate, const Search::Text &typed) const
{
    if (!candidate.folderName)
        return Search::score(m_index.keyAt(candidate.key), typed);
    if (candidate.folderName->contains(typed))
        return 700;
    const bool memberMatches =
        std::any_of(candidate.memberKeys.cbegin(), candidate.memberKeys.cend(),
                    [&](qsizetype key) { return Search::score(m_index.keyAt(key), typed).has_value(); });
    return memberMatches ? std::optional<int>(200) : std::nullopt;
}

RankedMatches &LayoutSearch::matches(const Search::Text &typed) const
{
    m_index.setOverrides(m_layout.nameOverrides);
    Memo &memo = m_memo;
    // Unchanged lists compare at once (shared data); anything else is made
    // again, keys looked up once for all the keystrokes that follow.
    if (!memo.prepared || memo.keysGeneration != m_index.generation() || memo.pages != m_layout.pages()
        || memo.hiddenIDs != m_layout.hiddenIDs)
        prepare();

    // Whatever matches a query also matches every query it extends by whole
    // characters (a prefix, an initials prefix, or a substring of the longer
    // one is one of the shorter), so typing on only looks at what the last
    // query matched, and a Backspace finds its query answered already. An
    // added combining mark changes the last character, so the query it
    // changed is no prefix of the new one.
    std::vector<Memo::Step> &steps = memo.steps;
    while (!steps.empty() && !typed.startsWith(steps.back().query))
        steps.pop_back();
    if (!steps.empty() && steps.back().query.equals(typed))
        return steps.back().matches;

    std::vector<RankedMatches::Match> scored;
    const auto consider = [&](qsizetype candidate) {
        if (const std::optional<int> found = score(memo.candidates.at(candidate), typed))
            scored.push_back({*found, candidate});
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

qsizetype LayoutSearch::count(const Search::Text &typed) const
{
    return matches(typed).size();
}

QList<LayoutEntry> LayoutSearch::entries(const Search::Text &typed, qsizetype from, qsizetype count) const
{
    const std::span<const RankedMatches::Match> shown = matches(typed).range(from, count);
    QList<LayoutEntry> result;
    result.reserve(qsizetype(shown.size()));
    for (const RankedMatches::Match &match : shown)
        result.append(m_memo.entries.at(m_memo.candidates.at(match.place).entry));
    return result;
}
