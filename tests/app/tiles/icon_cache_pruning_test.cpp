#include "tiles/icon_cache_pruning.h"

#include <QList>

#include <gtest/gtest.h>

#include <optional>

namespace {

// What the disk cache keeps, step by step: a row is the sides loaded at
// before the burst ends, the bundles known then and the side drawn, and the
// sides kept (nothing: no prune yet).
struct PruneStep
{
    QList<int> loadedAt;
    QSet<QString> inUse;
    int sideDrawn;
    std::optional<QSet<int>> kept;
};

struct PruningCase
{
    const char *name;
    QList<PruneStep> steps;
};

class IconCachePruningTest : public ::testing::TestWithParam<PruningCase>
{
};

TEST_P(IconCachePruningTest, PrunesOnceARunWhenTheApplicationsAreKnown)
{
    IconCachePruning pruning;
    int step = 0;
    for (const PruneStep &s : GetParam().steps) {
        SCOPED_TRACE(step++);
        for (const int side : s.loadedAt)
            pruning.loadingAt(side);
        EXPECT_EQ(pruning.due(s.inUse, s.sideDrawn), s.kept);
    }
}

const QSet<QString> mail{QStringLiteral("/Apps/Mail.app")};

INSTANTIATE_TEST_SUITE_P(
    Cases, IconCachePruningTest,
    ::testing::Values(PruningCase{"KeepsTheSideLoadedAtAndTheSideDrawn", {{{128}, mail, 64, QSet<int>{128, 64}}}},
                      PruningCase{"KeepsEverySideLoadedAt", {{{128, 64, 48}, mail, 64, QSet<int>{128, 64, 48}}}},
                      PruningCase{"NothingLoadedYetPrunesNothing",
                                  {{{}, mail, 64, std::nullopt}, {{64}, mail, 64, QSet<int>{64}}}},
                      // The start's reading is not whole yet: the next burst's end asks again.
                      PruningCase{"NoApplicationKnownWaitsForTheNextBurst",
                                  {{{64}, {}, 64, std::nullopt}, {{128}, mail, 64, QSet<int>{64, 128}}}},
                      PruningCase{"OnceARun", {{{64}, mail, 64, QSet<int>{64}}, {{128}, mail, 128, std::nullopt}}}),
    [](const ::testing::TestParamInfo<PruningCase> &info) { return std::string(info.param.name); });

TEST(IconCachePruningTest, IsAwaitedFromTheFirstLoadUntilItRan)
{
    IconCachePruning pruning;
    EXPECT_FALSE(pruning.awaited());
    pruning.loadingAt(64);
    EXPECT_TRUE(pruning.awaited());
    ASSERT_FALSE(pruning.due({}, 64));
    EXPECT_TRUE(pruning.awaited());
    ASSERT_TRUE(pruning.due(mail, 64));
    EXPECT_FALSE(pruning.awaited());
}

} // namespace
