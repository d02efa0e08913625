#include "folders/folder_drag_out.h"

#include <gtest/gtest.h>

#include <QDrag>
#include <QList>
#include <QObject>

#include <memory>
#include <ostream>
#include <string>

namespace {

// One step of a member's drag as the overlay reports it.
enum class Step { outside, inside, leave, drop, end };

struct DragOutCase
{
    const char *name;
    QList<Step> steps;
    // What takeDrop returned for the row's drop step; false when the row has no drop.
    bool dropTaken;
    // Whether the panel is hidden at the end, and every change on the way.
    bool draggingOutAtEnd;
    // Each value draggingOutChanged sent, in order. For example, OutAndCancelled gives {true,
    // false}: out on the first move, then back once the drag ends with no drop taken.
    QList<bool> changes;

    friend void PrintTo(const DragOutCase &row, std::ostream *out) { *out << row.name; }
};

class FolderDragOutTest : public testing::TestWithParam<DragOutCase>
{
};

TEST_P(FolderDragOutTest, HidesThePanelOnlyWhileAMemberIsOutOrHandedOff)
{
    FolderDragOut dragOut;
    QList<bool> changes;
    QObject::connect(&dragOut, &FolderDragOut::draggingOutChanged, [&](bool out) { changes.append(out); });
    bool dropTaken = false;
    QObject source;
    QDrag drag(&source);
    // The drag's own events arrive while it runs; `end` is its return.
    dragOut.run(drag, [&](QDrag &, Qt::DropActions, Qt::DropAction) {
        EXPECT_TRUE(dragOut.isRunning());
        for (const Step step : GetParam().steps) {
            switch (step) {
            case Step::outside:
                dragOut.moved(true);
                break;
            case Step::inside:
                dragOut.moved(false);
                break;
            case Step::leave:
                dragOut.left();
                break;
            case Step::drop:
                // Only a drop answers here: true once the member has been outside the panel, even
                // if it came back over it.
                dropTaken = dragOut.takeDrop();
                break;
            case Step::end:
                break;
            }
        }
        return Qt::IgnoreAction;
    });
    EXPECT_FALSE(dragOut.isRunning());
    EXPECT_EQ(dropTaken, GetParam().dropTaken);
    EXPECT_EQ(dragOut.isDraggingOut(), GetParam().draggingOutAtEnd);
    EXPECT_EQ(changes, GetParam().changes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FolderDragOutTest,
    testing::Values(
        DragOutCase{"DroppedOnThePanelWithoutLeavingIt", {Step::inside, Step::drop}, false, false, {}},
        DragOutCase{"DroppedOutside", {Step::inside, Step::outside, Step::drop}, true, true, {true}},
        // Once out, always out: back over the panel it still drops out.
        DragOutCase{"BackOverThePanelAndDropped", {Step::outside, Step::inside, Step::drop}, true, true, {true}},
        DragOutCase{"OutThenOffTheFolder", {Step::outside, Step::leave}, false, false, {true, false}},
        DragOutCase{"OutAndCancelled", {Step::outside}, false, false, {true, false}},
        DragOutCase{"HandedOffThenLeft", {Step::outside, Step::drop, Step::leave}, true, true, {true}}),
    [](const testing::TestParamInfo<DragOutCase> &info) { return std::string(info.param.name); });

TEST(FolderDragOut, ADeletedDragOutIsNotTouchedAfterItsDrag)
{
    auto dragOut = std::make_unique<FolderDragOut>();
    QObject source;
    QDrag drag(&source);
    // Keeps the raw pointer so that run is called on an object the unique_ptr frees in the middle
    // of the call.
    FolderDragOut *running = dragOut.get();
    running->run(drag, [&](QDrag &, Qt::DropActions, Qt::DropAction) {
        dragOut->moved(true);
        // The object is freed inside its own drag, so run must not touch its members after the
        // runner returns.
        dragOut.reset();
        return Qt::IgnoreAction;
    });
    EXPECT_FALSE(dragOut);
}

} // namespace
