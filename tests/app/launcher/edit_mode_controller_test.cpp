/*
 * Tests EditModeController: entering edit mode through the option key, which empties the grid's
 * selection and brings delete badges onto the tiles. It also covers taps on badges, passed on only
 * while editing and only for existing tiles, hit-testing badges in grid points, and a frozen
 * jiggle. EditListener stands in for the view. It counts editingChanged signals, records jiggle
 * frame times and badge taps, and spies on selection changes.
 */
#include "launcher/edit_mode_controller.h"

#include "launcher_grid_fixture.h"

#include <QList>
#include <QSignalSpy>

namespace {

// What edit mode told the view, heard from its signals.
struct EditListener
{
    EditListener(LauncherGrid &grid, EditModeController &controller)
        : selectionChanges(&grid.selection(), &GridSelection::changed)
    {
        // Only the badge flag is changed; each tile's other state is read back and kept.
        QObject::connect(&controller, &EditModeController::editingChanged, [this, &grid](bool editing) {
            ++appearances;
            // The view shows a badge on every tile while editing.
            for (AppTile *tile : grid.tiles()) {
                TileState state = tile->state();
                state.showsDeleteBadge = editing;
                tile->setState(state);
            }
        });
        QObject::connect(&controller, &EditModeController::jiggleFrame, [this](double time) { poses.append(time); });
        QObject::connect(&controller, &EditModeController::deleteBadgeTapped, [this](int index, bool previewOnly) {
            taps.append({index, previewOnly});
        });
    }

    int appearances = 0;
    QList<double> poses;
    QSignalSpy selectionChanges;
    QList<std::pair<int, bool>> taps;
};

class EditModeControllerTest : public LauncherGridTest
{
protected:
    void build(const QStringList &extra = {})
    {
        makeGrid(6, extra);
        controller = std::make_unique<EditModeController>(*grid, grid->selection());
        host = std::make_unique<EditListener>(*grid, *controller);
    }
    // Records the option key as released, then reports it pressed; the first test shows this
    // enters edit mode with source "option".
    void enter()
    {
        controller->syncOptionKeyBaseline(false);
        controller->handleOptionFlags(true, 58);
    }

    std::unique_ptr<EditModeController> controller;
    std::unique_ptr<EditListener> host;
};

TEST_F(EditModeControllerTest, EnteringEmptiesTheGridsSelectionAndLeavingDressesTheTilesAgain)
{
    build();
    grid->selection().set({grid->entries().at(1).id});
    // Clears the spy so only the change caused by entering is counted.
    host->selectionChanges.clear();

    enter();

    ASSERT_TRUE(controller->isEditing());
    EXPECT_EQ(controller->source(), "option");
    EXPECT_TRUE(grid->selection().isEmpty());
    EXPECT_EQ(host->selectionChanges.count(), 1);
    EXPECT_EQ(host->appearances, 1);

    // Releasing the same option key that entered edit mode leaves it, and editingChanged fires a
    // second time.
    controller->handleOptionFlags(false, 58);
    EXPECT_FALSE(controller->isEditing()) << "the key that started it ends it";
    EXPECT_EQ(host->appearances, 2);
}

TEST_F(EditModeControllerTest, OnlyABadgeThatIsShownIsTapped)
{
    build();
    // Before edit mode no badge is shown, so this tap is dropped.
    controller->handleBadgeTap(2, true);
    EXPECT_TRUE(host->taps.isEmpty()) << "no edit mode, no badge";

    enter();
    controller->handleBadgeTap(2, true);
    // An index equal to the tile count is one past the last tile, so this tap is dropped too.
    controller->handleBadgeTap(int(grid->tiles().size()), false);
    ASSERT_EQ(host->taps.size(), 1);
    EXPECT_EQ(host->taps.first(), std::make_pair(2, true));
}

TEST_F(EditModeControllerTest, ABadgeIsHitThroughTheGridsTilesWhereverTheyStand)
{
    build();
    enter();
    AppTile *tile = grid->tiles().at(3);
    // The badge rect is in the tile's own coordinates; adding the tile frame's top-left gives a
    // point in grid coordinates.
    const QPointF badge = tile->deleteBadgeRect().center() + grid->layouter().tileFrames().at(3).topLeft();
    EXPECT_EQ(controller->badgeTileIndex(badge), 3);
    // A point near the grid's corner lies on no badge.
    EXPECT_EQ(controller->badgeTileIndex(QPointF(1, 1)), std::nullopt);
}

TEST_F(EditModeControllerTest, AFrozenJiggleTakesOnePoseAtEntryAndTheClockStaysStill)
{
    build({"--freeze-jiggle"});
    enter();
    // A frozen jiggle emits one frame at time zero and never starts the clock.
    EXPECT_EQ(host->poses, QList<double>{0});
    EXPECT_FALSE(controller->clock().isRunning());
}

} // namespace
