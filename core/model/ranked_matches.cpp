#include "ranked_matches.h"

#include <algorithm>
#include <utility>

RankedMatches::RankedMatches(std::vector<Match> matches) : m_matches(std::move(matches)) {}

std::span<const RankedMatches::Match> RankedMatches::range(qsizetype from, qsizetype count)
{
    const qsizetype start = std::clamp<qsizetype>(from, 0, size());
    const qsizetype end = start + std::clamp<qsizetype>(count, 0, size() - start);
    orderUpTo(end);
    return std::span<const Match>(m_matches.data() + start, size_t(end - start));
}

void RankedMatches::orderUpTo(qsizetype end)
{
    if (end <= m_ordered)
        return;
    const auto first = m_matches.begin() + m_ordered;
    const auto last = m_matches.begin() + end;
    // The matches that belong before `end` are gathered in front, in any
    // order, in time linear in what is left; only they are then sorted.
    if (last != m_matches.end())
        std::nth_element(first, last, m_matches.end(), before);
    std::sort(first, last, before);
    m_ordered = end;
}
