#include "layout_search.h"

#include <QHash>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <span>

namespace {

constexpr int kPageShift = 32;

qsizetype placeOf(size_t page, qsizetype candidate)
{
    return qsizetype(page) << kPageShift | candidate;
}

size_t pageOf(qsizetype place)
{
    return size_t(place >> kPageShift);
}

qsizetype candidateOf(qsizetype place)
{
    return place & ((qsizetype(1) << kPageShift) - 1);
}

template<typename Future>
bool isDone(const Future &future)
{
    return future.valid() && future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

} // namespace

LayoutSearch::LayoutSearch(const LauncherLayout &layout) : m_layout(layout) {}

LayoutSearch::~LayoutSearch() = default;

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
    ++m_appsGeneration;
    // Not at once: whoever set the applications fits the layout to them
    // next, and the pages to look up are the fitted ones.
    QTimer::singleShot(0, &m_context, [this] { prepareAhead(); });
}

LayoutSearch::PageLookup LayoutSearch::lookUpPage(const LauncherLayout::Page &page, const QSet<QString> &hiddenIDs,
                                                  const SearchIndex &index)
{
    PageLookup looked;
    looked.page = page;
    looked.candidates.reserve(page.size());
    for (qsizetype i = 0; i < page.size(); ++i) {
        const LayoutEntry &entry = page.at(i);
        if (entry.folder) {
            FolderCandidate folder;
            folder.name = Search::query(entry.folder->name);
            for (const QString &id : std::as_const(entry.folder->bundleIDs)) {
                if (const qsizetype key = index.indexOf(id); key >= 0)
                    folder.memberKeys.append(key);
            }
            looked.candidates.append(Candidate{int(i), -1, int(looked.folders.size())});
            looked.folders.append(std::move(folder));
        } else if (entry.appID && !hiddenIDs.contains(*entry.appID)) {
            // A hidden application is never a search result, even when a
            // stored page still lists it; an unknown one never matches.
            if (const qsizetype key = index.indexOf(*entry.appID); key >= 0)
                looked.candidates.append(Candidate{int(i), int(key), -1});
        }
    }
    return looked;
}

std::vector<LayoutSearch::PageLookup> LayoutSearch::lookUp(const QList<LauncherLayout::Page> &pages,
                                                           const QSet<QString> &hiddenIDs, const SearchIndex &index,
                                                           const std::vector<PageLookup> *kept)
{
    // A page the layout did not touch is the very list kept (shared data):
    // found by its data, wherever pages were added or removed before it, and
    // compared at once.
    QHash<const LayoutEntry *, size_t> keptAt;
    if (kept) {
        keptAt.reserve(qsizetype(kept->size()));
        for (size_t i = 0; i < kept->size(); ++i)
            keptAt.insert(kept->at(i).page.constData(), i);
    }
    std::vector<PageLookup> looked;
    looked.reserve(size_t(pages.size()));
    for (qsizetype p = 0; p < pages.size(); ++p) {
        const LauncherLayout::Page &page = pages.at(p);
        const PageLookup *same = nullptr;
        if (kept) {
            const auto found = keptAt.constFind(page.constData());
            if (found != keptAt.cend() && kept->at(*found).page == page)
                same = &kept->at(*found);
            else if (size_t(p) < kept->size() && kept->at(size_t(p)).page == page)
                same = &kept->at(size_t(p));
        }
        looked.push_back(same ? *same : lookUpPage(page, hiddenIDs, index));
    }
    return looked;
}

bool LayoutSearch::fits(const Lookup &lookup, bool andPages) const
{
    return lookup.apps == m_appsGeneration && lookup.hiddenIDs == m_layout.hiddenIDs
           && (!andPages || lookup.pages == m_layout.pages());
}

bool LayoutSearch::isPrepared() const
{
    return (m_memo.prepared && fits(m_memo.lookup, true)) || (isDone(m_ahead) && fits(m_ahead.get(), true));
}

void LayoutSearch::prepareAhead()
{
    if ((m_ahead.valid() && !isDone(m_ahead)) || isPrepared())
        return;
    // Copies of implicitly shared data: the worker reads them while this
    // thread changes its own.
    m_ahead = std::async(std::launch::async, [index = m_index, pages = m_layout.pages(),
                                              hiddenIDs = m_layout.hiddenIDs, apps = m_appsGeneration] {
                  Lookup lookup;
                  lookup.apps = apps;
                  lookup.hiddenIDs = hiddenIDs;
                  lookup.pages = pages;
                  lookup.looked = lookUp(pages, hiddenIDs, index, nullptr);
                  return lookup;
              }).share();
}

void LayoutSearch::prepare() const
{
    Memo &memo = m_memo;
    // The worker's lookup, once done, is kept in place of one made for
    // other applications or another hidden set.
    if (isDone(m_ahead)) {
        if (fits(m_ahead.get(), false) && !fits(memo.lookup, false))
            memo.lookup = m_ahead.get();
        m_ahead = {};
    }
    Lookup &lookup = memo.lookup;
    // Only renames since, or the worker's lookup of these very pages: every
    // page is looked up already.
    if (!fits(lookup, true)) {
        const bool keep = fits(lookup, false);
        lookup.looked = lookUp(m_layout.pages(), m_layout.hiddenIDs, m_index, keep ? &lookup.looked : nullptr);
    }
    lookup.apps = m_appsGeneration;
    lookup.hiddenIDs = m_layout.hiddenIDs;
    lookup.pages = m_layout.pages();
    memo.keysGeneration = m_index.generation();
    memo.steps.clear();
    memo.prepared = true;
}

std::optional<int> LayoutSearch::score(const PageLookup &page, const Candidate &candidate,
                                       const Search::Text &typed) const
{
    if (candidate.folder < 0)
        return Search::score(m_index.keyAt(candidate.key), typed);
    const FolderCandidate &folder = page.folders.at(candidate.folder);
    if (folder.name.contains(typed))
        return 700;
    const bool memberMatches =
        std::any_of(folder.memberKeys.cbegin(), folder.memberKeys.cend(),
                    [&](qsizetype key) { return Search::score(m_index.keyAt(key), typed).has_value(); });
    return memberMatches ? std::optional<int>(200) : std::nullopt;
}

RankedMatches &LayoutSearch::matches(const Search::Text &typed) const
{
    m_index.setOverrides(m_layout.nameOverrides);
    Memo &memo = m_memo;
    // Unchanged lists compare at once (shared data); anything else is looked
    // up again, as far as it changed, once for all the keystrokes that follow.
    if (!memo.prepared || memo.keysGeneration != m_index.generation() || !fits(memo.lookup, true))
        prepare();
    // Equal pages made anew (a layout read again) compare at once from here on.
    memo.lookup.pages = m_layout.pages();
    memo.lookup.hiddenIDs = m_layout.hiddenIDs;

    // Whatever matches a query also matches every query it extends by whole
    // characters (a prefix, an initials prefix, or a substring of the longer
    // one is one of the shorter), so typing on only looks at what the last
    // query matched, and a Backspace finds its query answered already. An
    // added combining mark changes the last character, so the query it
    // changed is no prefix of the new one.
    std::vector<Step> &steps = memo.steps;
    while (!steps.empty() && !typed.startsWith(steps.back().query))
        steps.pop_back();
    if (!steps.empty() && steps.back().query.equals(typed)) {
        m_lastScored = 0;
        return steps.back().matches;
    }

    const std::vector<PageLookup> &looked = memo.lookup.looked;
    std::vector<RankedMatches::Match> scored;
    qsizetype considered = 0;
    const auto consider = [&](const PageLookup &page, size_t pageIndex, qsizetype candidate) {
        ++considered;
        if (const std::optional<int> found = score(page, page.candidates.at(candidate), typed))
            scored.push_back({*found, placeOf(pageIndex, candidate)});
    };
    if (!steps.empty()) {
        const std::span<const RankedMatches::Match> last = steps.back().matches.unordered();
        scored.reserve(last.size());
        for (const RankedMatches::Match &match : last) {
            const size_t page = pageOf(match.place);
            consider(looked.at(page), page, candidateOf(match.place));
        }
    } else {
        size_t candidates = 0;
        for (const PageLookup &page : looked)
            candidates += size_t(page.candidates.size());
        scored.reserve(candidates);
        for (size_t page = 0; page < looked.size(); ++page) {
            for (qsizetype candidate = 0; candidate < looked.at(page).candidates.size(); ++candidate)
                consider(looked.at(page), page, candidate);
        }
    }
    m_lastScored = considered;
    // Best score first, equal scores in layout order: places are in layout
    // order, so they break the ties as a stable sort of the entries would.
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
    for (const RankedMatches::Match &match : shown) {
        const PageLookup &page = m_memo.lookup.looked.at(pageOf(match.place));
        result.append(page.page.at(page.candidates.at(candidateOf(match.place)).entry));
    }
    return result;
}
