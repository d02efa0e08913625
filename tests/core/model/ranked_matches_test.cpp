#include "model/ranked_matches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <utility>
#include <vector>

namespace {

using Match = RankedMatches::Match;

// Reads of (from, count), made one after the other on the same matches.
using Reads = std::vector<std::pair<qsizetype, qsizetype>>;

struct RankCase
{
    const char *name;
    std::vector<int> scores; // the score of place 0, 1, ...
};

void PrintTo(const RankCase &c, std::ostream *os)
{
    *os << c.name;
}

// What ordering every match at once gives: best score first, equal scores
// in the order of their places.
std::vector<Match> fullOrder(const std::vector<int> &scores)
{
    std::vector<Match> matches;
    for (size_t place = 0; place < scores.size(); ++place)
        matches.push_back({scores[place], qsizetype(place)});
    std::stable_sort(matches.begin(), matches.end(), [](const Match &a, const Match &b) { return a.score > b.score; });
    return matches;
}

// The matches as a search hands them over: in no useful order.
RankedMatches shuffled(const std::vector<int> &scores)
{
    std::vector<Match> matches;
    for (size_t place = 0; place < scores.size(); ++place)
        matches.push_back({scores[place], qsizetype(place)});
    std::reverse(matches.begin(), matches.end());
    std::rotate(matches.begin(), matches.begin() + qsizetype(matches.size()) / 3, matches.end());
    return RankedMatches(std::move(matches));
}

std::vector<Match> slice(const std::vector<Match> &all, qsizetype from, qsizetype count)
{
    const qsizetype size = qsizetype(all.size());
    const qsizetype start = std::clamp<qsizetype>(from, 0, size);
    const qsizetype end = start + std::clamp<qsizetype>(count, 0, size - start);
    return std::vector<Match>(all.begin() + start, all.begin() + end);
}

std::vector<int> manyTies(int count, int distinctScores)
{
    std::vector<int> scores;
    quint32 state = 7;
    for (int i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        scores.push_back(int((state >> 8) % quint32(distinctScores)) * 100);
    }
    return scores;
}

class RankedMatchesTest : public ::testing::TestWithParam<RankCase>
{
protected:
    // Every read gives the full order's entries in its range, having ordered
    // no match past the furthest read yet, and once all pages were read, the
    // whole order is the full order.
    void expectReads(const Reads &reads)
    {
        const std::vector<int> &scores = GetParam().scores;
        const std::vector<Match> expected = fullOrder(scores);
        RankedMatches matches = shuffled(scores);
        ASSERT_EQ(matches.size(), qsizetype(scores.size()));
        qsizetype furthest = 0;
        for (const auto &[from, count] : reads) {
            const std::span<const Match> read = matches.range(from, count);
            EXPECT_EQ(std::vector<Match>(read.begin(), read.end()), slice(expected, from, count))
                << "read from " << from << ", " << count << " matches";
            const qsizetype start = std::clamp<qsizetype>(from, 0, matches.size());
            furthest = std::max(furthest, start + std::clamp<qsizetype>(count, 0, matches.size() - start));
            EXPECT_EQ(matches.orderedCount(), furthest) << "read from " << from << ", " << count << " matches";
        }
        const std::span<const Match> whole = matches.range(0, matches.size());
        EXPECT_EQ(std::vector<Match>(whole.begin(), whole.end()), expected);
    }
};

TEST_P(RankedMatchesTest, PagingOnGivesTheFullOrder)
{
    const qsizetype size = qsizetype(GetParam().scores.size());
    for (const qsizetype pageSize : {qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(7), size, size + 5}) {
        SCOPED_TRACE(pageSize);
        Reads reads;
        for (qsizetype from = 0; from < std::max<qsizetype>(1, size); from += std::max<qsizetype>(1, pageSize))
            reads.push_back({from, pageSize});
        expectReads(reads);
    }
}

TEST_P(RankedMatchesTest, PagesReadInAnyOrderGiveTheFullOrder)
{
    const qsizetype size = qsizetype(GetParam().scores.size());
    // A later page first, then back, a page again, past the end, before the start.
    expectReads({{6, 3}, {0, 3}, {3, 3}, {6, 3}, {size - 2, 10}, {size + 4, 3}, {-2, 4}, {1, 0}, {0, -1}});
}

INSTANTIATE_TEST_SUITE_P(
    Scores, RankedMatchesTest,
    ::testing::Values(RankCase{"NoMatches", {}}, RankCase{"OneMatch", {400}},
                      RankCase{"AllTied", {700, 700, 700, 700, 700, 700, 700, 700, 700, 700}},
                      RankCase{"BestLast", {100, 200, 300, 400, 500, 600, 700, 800, 900}},
                      RankCase{"TiesAcrossPageEdges", {300, 100, 300, 200, 300, 100, 200, 300, 200, 100, 300, 200}},
                      RankCase{"ManyTies", manyTies(257, 4)}, RankCase{"FewTies", manyTies(120, 90)}),
    [](const ::testing::TestParamInfo<RankCase> &info) { return std::string(info.param.name); });

} // namespace
