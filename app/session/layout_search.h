#pragma once

#include "model/app_item.h"
#include "model/launcher_layout.h"
#include "model/layout_entry.h"
#include "model/ranked_matches.h"
#include "model/search.h"
#include "model/search_index.h"

#include <QList>
#include <QObject>
#include <QSet>

#include <future>
#include <memory>
#include <optional>
#include <vector>

// The search over the layout's top-level entries: applications by their
// display names (renames included), folders by their names or by a member's.
// It keeps the applications' search keys, and what it worked out for the
// queries typed so far, so that typing on only looks at what the last query
// matched and a Backspace finds its query answered already. A page of results
// costs time linear in the number of matches: only the entries asked for are
// put in their final order.
//
// What a search looks up for the entries of a layout page (their keys, a
// folder's name and members) is kept with the page: after a change of the
// layout only the pages that changed are looked up again. After new
// applications every page is, on a worker, once the event loop is idle, so
// that the first keystroke after a start or a rescan only scores them. A
// keystroke never waits for that worker: until it is done, the keystroke
// looks the pages up itself.
class LayoutSearch
{
public:
    // `layout` is the model's own, read at every search; it outlives this
    // search.
    explicit LayoutSearch(const LauncherLayout &layout);
    // Waits for the worker's lookup, when one is still under way.
    ~LayoutSearch();

    LayoutSearch(const LayoutSearch &) = delete;
    LayoutSearch &operator=(const LayoutSearch &) = delete;

    // The applications searched for, with the keys `madeBeside` holds when
    // they were made for these very applications (beside the reading that
    // found them, on its thread), else made here. The pages are looked up
    // for them on a worker once the event loop is idle.
    void setApps(const QList<AppItem> &apps, const std::shared_ptr<const SearchIndex> &madeBeside = {});

    // How many entries match `typed`, which is not empty.
    qsizetype count(const Search::Text &typed) const;
    // The matching entries [from, from + count) in their order, best first
    // and equal scores in layout order; `typed` is not empty.
    QList<LayoutEntry> entries(const Search::Text &typed, qsizetype from, qsizetype count) const;

    // Whether the next search finds every page looked up for the layout, the
    // hidden applications and the applications as they are now (kept from
    // the searches before, or made ahead by the worker), so that it only
    // scores the entries.
    bool isPrepared() const;
    // How many entries the last search scored: every one for a query that
    // extends no query kept, only the kept query's matches for one that
    // does, none for a query answered already.
    qsizetype lastScored() const { return m_lastScored; }

private:
    // An entry that can match: an application not hidden and known, or a
    // folder.
    struct Candidate
    {
        int entry;      // in its page
        int key = -1;   // an application's, in the search index
        int folder = -1; // a folder's, in its page's folders
    };
    struct FolderCandidate
    {
        // Compared as the applications' names are: composed, and never
        // matching half of a character.
        Search::Text name;
        QList<qsizetype> memberKeys; // the known members'
    };
    // One page of the layout with its candidates, in layout order.
    struct PageLookup
    {
        LauncherLayout::Page page;
        QList<Candidate> candidates;
        QList<FolderCandidate> folders;
    };
    // Every page looked up, and what for: the applications (their keys'
    // places hold until the next setApps()) and the hidden set.
    struct Lookup
    {
        quint64 apps = 0;
        QSet<QString> hiddenIDs;
        QList<LauncherLayout::Page> pages;
        std::vector<PageLookup> looked;
    };
    // One query's matches. A match's place is its page's index in the
    // high 32 bits and the candidate's in the low ones: places in layout
    // order.
    struct Step
    {
        Search::Text query;
        RankedMatches matches;
    };
    // What a search keeps for the next keystroke: the pages looked up, and
    // what the queries typed so far matched, for as long as the keys are
    // the ones they were scored with.
    struct Memo
    {
        bool prepared = false;
        quint64 keysGeneration = 0;
        Lookup lookup;
        // The queries typed, each extending the one before: a Backspace
        // goes back to a query already answered.
        std::vector<Step> steps;
    };

    // `pages` looked up against `index`, taking from `kept` (when given:
    // looked up for the same applications and hidden set) every page that
    // is the same.
    static std::vector<PageLookup> lookUp(const QList<LauncherLayout::Page> &pages, const QSet<QString> &hiddenIDs,
                                          const SearchIndex &index, const std::vector<PageLookup> *kept);
    static PageLookup lookUpPage(const LauncherLayout::Page &page, const QSet<QString> &hiddenIDs,
                                 const SearchIndex &index);
    // Whether `lookup` was made for the applications and hidden set now
    // (`andPages`: and the pages).
    bool fits(const Lookup &lookup, bool andPages) const;
    // Starts the worker's lookup, unless the pages are looked up already or
    // a lookup is under way.
    void prepareAhead();
    void prepare() const;
    std::optional<int> score(const PageLookup &page, const Candidate &candidate, const Search::Text &typed) const;
    // The matches of a query that is not empty, from the memo when it holds them.
    RankedMatches &matches(const Search::Text &typed) const;

    const LauncherLayout &m_layout;
    // Brought up to date with the layout's renames at each search.
    mutable SearchIndex m_index;
    quint64 m_appsGeneration = 0;
    mutable Memo m_memo;
    mutable qsizetype m_lastScored = 0;
    // The worker's lookup; the last copy of its future waits for it.
    mutable std::shared_future<Lookup> m_ahead;
    // The idle moment's call dies with the search.
    QObject m_context;
};
