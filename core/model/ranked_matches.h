#pragma once

#include <QtGlobal>

#include <span>
#include <vector>

// The matches of one search, best first, ordered only as far as they are
// read. A grid shows one page of results at a time: ordering the page asked
// for costs time linear in the number of matches, where ordering every match
// on every keystroke would cost n log n. The pages after it are ordered when
// they are asked for, and any prefix read comes out exactly as a full sort
// would order it.
class RankedMatches
{
public:
    struct Match
    {
        int score;
        // Where the match stands among the candidates searched: equal scores
        // keep this order. Unique within one search.
        qsizetype place;

        friend bool operator==(const Match &, const Match &) = default;
    };

    // Higher score first; equal scores by place. A strict total order over
    // matches of distinct places, so that the order is the same however
    // much of it was worked out at a time.
    static bool before(const Match &a, const Match &b)
    {
        return a.score != b.score ? a.score > b.score : a.place < b.place;
    }

    RankedMatches() = default;
    // `matches` in any order.
    explicit RankedMatches(std::vector<Match> matches);

    qsizetype size() const { return qsizetype(m_matches.size()); }
    bool isEmpty() const { return m_matches.empty(); }
    // How many matches from the first on are in their final order.
    qsizetype orderedCount() const { return m_ordered; }

    // The matches in [from, from + count) of the final order (clipped to the
    // matches there are). Orders every match before the end of the range;
    // earlier reads' order stays as it was.
    std::span<const Match> range(qsizetype from, qsizetype count);
    // Every match: the first orderedCount() in order, the rest in none.
    std::span<const Match> unordered() const { return m_matches; }

private:
    // Orders the matches up to `end`. The first m_ordered are in order and
    // precede every later one, so only the rest is looked at.
    void orderUpTo(qsizetype end);

    std::vector<Match> m_matches;
    qsizetype m_ordered = 0;
};
