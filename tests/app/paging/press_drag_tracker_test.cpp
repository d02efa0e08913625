#include "paging/press_drag_tracker.h"

#include <gtest/gtest.h>

#include <QString>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct ThresholdCase
{
    const char *name;
    double threshold;

    friend void PrintTo(const ThresholdCase &row, std::ostream *out) { *out << row.name; }
};

class PressDragThresholdTest : public ::testing::TestWithParam<ThresholdCase>
{
};

// The same rule on the launcher grid and in an open folder, each at its own
// distance: a move of exactly the threshold is still a click, anything
// farther (in any direction) starts the drag, once.
TEST_P(PressDragThresholdTest, AMoveFartherThanTheThresholdStartsOneDrag)
{
    const double threshold = GetParam().threshold;
    PressDragTracker<int> press(threshold);
    const QPointF start(100, 200);
    press.press(start, 3);

    EXPECT_FALSE(press.dragStartedBy(start + QPointF(threshold, 0)));
    EXPECT_FALSE(press.dragStartedBy(start - QPointF(0, threshold)));
    EXPECT_FALSE(press.hasDragged());

    // A diagonal whose sides are each below the threshold.
    const QPointF diagonal(threshold * 0.75, threshold * 0.75);
    EXPECT_EQ(press.dragStartedBy(start + diagonal), 3);
    EXPECT_TRUE(press.hasDragged());
    EXPECT_EQ(press.pressPoint(), start) << "the drag starts from where the press went down";
    EXPECT_FALSE(press.dragStartedBy(start + diagonal * 4)) << "one drag a press";

    press.release();
    EXPECT_FALSE(press.hasDragged());
    EXPECT_FALSE(press.pressPoint());
    EXPECT_FALSE(press.dragStartedBy(start + diagonal * 4)) << "no press, no drag";
}

INSTANTIATE_TEST_SUITE_P(Thresholds, PressDragThresholdTest,
                         ::testing::Values(ThresholdCase{"LauncherGrid", DragThreshold::grid},
                                           ThresholdCase{"OpenFolder", DragThreshold::folder}),
                         [](const ::testing::TestParamInfo<ThresholdCase> &info) { return std::string(info.param.name); });

TEST(PressDragTracker, AFolderMemberDragsSoonerThanAGridTile)
{
    // Between the two thresholds: a drag in the folder, a click on the grid.
    const QPointF start(0, 0);
    const QPointF moved(5, 0);
    PressDragTracker<int> folder(DragThreshold::folder);
    PressDragTracker<QString> grid(DragThreshold::grid);
    folder.press(start, 0);
    grid.press(start, QStringLiteral("app:a"));
    EXPECT_TRUE(folder.dragStartedBy(moved));
    EXPECT_FALSE(grid.dragStartedBy(moved));
}

struct PressCase
{
    const char *name;
    // What happens between the press and a move far past the threshold.
    void (*between)(PressDragTracker<QString> &);
    std::optional<QString> item;
    bool dragsOnMove;
    bool draggedAtRelease;

    friend void PrintTo(const PressCase &row, std::ostream *out) { *out << row.name; }
};

class PressDragTrackerTest : public ::testing::TestWithParam<PressCase>
{
};

TEST_P(PressDragTrackerTest, OnlyAPressOnAnItemThatWasNotDraggedYetStartsADrag)
{
    PressDragTracker<QString> press(DragThreshold::grid);
    press.press(QPointF(10, 10), GetParam().item);
    GetParam().between(press);
    EXPECT_EQ(press.dragStartedBy(QPointF(60, 60)).has_value(), GetParam().dragsOnMove);
    EXPECT_EQ(press.hasDragged(), GetParam().draggedAtRelease);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PressDragTrackerTest,
    ::testing::Values(
        PressCase{"OnAnItem", [](PressDragTracker<QString> &) {}, QStringLiteral("app:a"), true, true},
        PressCase{"OnNoItem", [](PressDragTracker<QString> &) {}, std::nullopt, false, false},
        // The page dragged over empty space: a drag of another kind.
        PressCase{"MarkedDragged", [](PressDragTracker<QString> &p) { p.markDragged(); }, QStringLiteral("app:a"),
                  false, true},
        // The press was ended early (a drag cancelled with Escape): the
        // release to come still knows whether it had dragged.
        PressCase{"ItemForgotten", [](PressDragTracker<QString> &p) { p.forgetItem(); }, QStringLiteral("app:a"),
                  false, false},
        PressCase{"DraggedThenForgotten",
                  [](PressDragTracker<QString> &p) {
                      p.markDragged();
                      p.forgetItem();
                  },
                  QStringLiteral("app:a"), false, true}),
    [](const ::testing::TestParamInfo<PressCase> &info) { return std::string(info.param.name); });

} // namespace
