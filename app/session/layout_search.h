#pragma once

#include "model/app_item.h"
#include "model/launcher_layout.h"
#include "model/layout_entry.h"
#include "model/ranked_matches.h"
#include "model/search.h"
#include "model/search_index.h"

#include <QList>
#include <QSet>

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
class LayoutSearch
{
public:
    // `layout` is the model's own, read at every search; it outlives this
    // search.
    explicit LayoutSearch(const LauncherLayout &layout);

    LayoutSearch(const LayoutSearch &) = delete;
    LayoutSearch &operator=(const LayoutSearch &) = delete;

    // The applications searched for, with the keys `madeBeside` holds when
    // they were made for these very applications (beside the reading that
    // found them, on its thread), else made here.
    void setApps(const QList<AppItem> &apps, const std::shared_ptr<const SearchIndex> &madeBeside = {});

    // How many entries match `typed`, which is not empty.
    qsizetype count(const Search::Text &typed) const;
    // The matching entries [from, from + count) in their order, best first
    // and equal scores in layout order; `typed` is not empty.
    QList<LayoutEntry> entries(const Search::Text &typed, qsizetype from, qsizetype count) const;

private:
    // What a search keeps for the next keystroke: the layout's top-level
    // entries with their keys looked up, for as long as the layout, the
    // hidden set and the keys are the ones they were made from, and what the
    // queries typed so far matched.
    struct Memo
    {
        struct Candidate
        {
            explicit Candidate(qsizetype entry);
            qsizetype entry;       // in `entries`
            qsizetype key = -1;    // an application's, in the search index
            std::optional<Search::Text> folderName;
            QList<qsizetype> memberKeys; // a folder's known members'
        };
        // One query's matches; a match's place is its candidate's.
        struct Step
        {
            Search::Text query;
            RankedMatches matches;
        };
        bool prepared = false;
        quint64 keysGeneration = 0;
        QList<LauncherLayout::Page> pages;
        QSet<QString> hiddenIDs;
        QList<LayoutEntry> entries;
        // Applications not hidden and known, and folders, in layout order.
        QList<Candidate> candidates;
        // The queries typed, each extending the one before: a Backspace
        // goes back to a query already answered.
        std::vector<Step> steps;
    };
    void prepare() const;
    std::optional<int> score(const Memo::Candidate &candidate, const Search::Text &typed) const;
    // The matches of a query that is not empty, from the memo when it holds them.
    RankedMatches &matches(const Search::Text &typed) const;

    const LauncherLayout &m_layout;
    // Brought up to date with the layout's renames at each search.
    mutable SearchIndex m_index;
    mutable Memo m_memo;
};
