/*
 * Checks how PointerPressController turns presses and releases on a six-tile grid into selection
 * changes, edit-mode exits and the signals PressListener records. SetUp builds the collaborators
 * in dependency order (edit mode, row reflow, pages, edge paging, tile drag) and hands them to the
 * controller, and the listener connects last. Each test drives press() then release() at a tile
 * centre or at a point off the tiles, then reads the selection, edit mode and the listener's
 * tallies.
 */
#include "launcher/pointer_press_controller.h"

#include "launcher/edge_paging.h"
#include "launcher/edit_mode_controller.h"
#include "launcher/launcher_pages.h"
#include "launcher/row_reflow.h"
#include "launcher/tile_drag_controller.h"

#include "launcher_grid_fixture.h"

#include <QList>

namespace {

// What a press, a move and a release ended up telling the view.
struct PressListener
{
    explicit PressListener(PointerPressController &press)
    {
        // Only the entry id, a count and the badge index are kept; the badge signal's bool is
        // dropped, so no test here can see it.
        QObject::connect(&press, &PointerPressController::activated,
                         [this](const LayoutEntry &entry) { activated.append(entry.id); });
        QObject::connect(&press, &PointerPressController::backgroundClicked, [this] { ++backgroundClicks; });
        QObject::connect(&press, &PointerPressController::deleteBadgeTapped,
                         [this](int index, bool) { taps.append(index); });
    }

    QStringList activated;
    int backgroundClicks = 0;
    QList<int> taps;
};

class PointerPressControllerTest : public LauncherGridTest
{
protected:
    void SetUp() override
    {
        LauncherGridTest::SetUp();
        makeGrid(6, {"--no-animation"});
        editMode = std::make_unique<EditModeController>(*grid, grid->selection());
        reflow = std::make_unique<RowReflow>(*grid);
        pages = std::make_unique<LauncherPages>(*grid);
        edgePaging = std::make_unique<EdgePaging>(*grid, grid->page(), pages->turner(), [] { return false; });
        tileDrag = std::make_unique<TileDragController>(*grid, *session, icons, *view, *reflow, *edgePaging);
        // Edge paging gets a predicate that always answers false and the controller one that
        // always answers true.
        press = std::make_unique<PointerPressController>(*grid, grid->selection(), *editMode, *tileDrag,
                                                         pages->turner(), [] { return true; });
        host = std::make_unique<PressListener>(*press);
    }
    void TearDown() override
    {
        // Teardown runs in reverse order of construction, so the listener and controller go before
        // the objects they were built from.
        host.reset();
        press.reset();
        tileDrag.reset();
        edgePaging.reset();
        pages.reset();
        reflow.reset();
        editMode.reset();
        LauncherGridTest::TearDown();
    }
    // Halfway across the view and 8 pixels from its top; the tests use it as a point on no tile.
    QPointF background() const { return QPointF(view->width() / 2.0, 8); }

    std::unique_ptr<EditModeController> editMode;
    std::unique_ptr<RowReflow> reflow;
    std::unique_ptr<LauncherPages> pages;
    std::unique_ptr<EdgePaging> edgePaging;
    std::unique_ptr<TileDragController> tileDrag;
    std::unique_ptr<PointerPressController> press;
    std::unique_ptr<PressListener> host;
};

TEST_F(PointerPressControllerTest, AClickHighlightsTheTileWhilePressedAndActivatesItsEntryOnRelease)
{
    press->press(iconCentre(2), Qt::NoModifier, 0);
    EXPECT_EQ(grid->selection().ids(), QSet<QString>{grid->entries().at(2).id});

    press->release(iconCentre(2), 0);
    EXPECT_EQ(host->activated, QStringList{grid->entries().at(2).id});
    EXPECT_TRUE(grid->selection().isEmpty()) << "the highlight ends with the press";
}

TEST_F(PointerPressControllerTest, ACtrlClickTogglesTheSelectionAndOpensNothing)
{
    // Selection trace: {0}, a Ctrl-click on tile 2 gives {0, 2}, and a Ctrl-click on tile 0 gives
    // {2}.
    grid->selection().set({grid->entries().at(0).id});
    press->press(iconCentre(2), Qt::ControlModifier, 0);
    press->release(iconCentre(2), 0);
    press->press(iconCentre(0), Qt::ControlModifier, 0);
    press->release(iconCentre(0), 0);

    EXPECT_EQ(grid->selection().ids(), QSet<QString>{grid->entries().at(2).id});
    EXPECT_TRUE(host->activated.isEmpty());
}

TEST_F(PointerPressControllerTest, ABackgroundClickHidesOnlyWhenReleasedNearWhereItWasPressed)
{
    press->press(background(), Qt::NoModifier, 0);
    // A drift of exactly backgroundClickMaxDrift still counts as a click, while one pixel more,
    // vertically, does not, so the count stays at 1.
    press->release(background() + QPointF(PointerPressController::backgroundClickMaxDrift, 0), 0);
    EXPECT_EQ(host->backgroundClicks, 1);

    press->press(background(), Qt::NoModifier, 0);
    press->release(background() + QPointF(0, PointerPressController::backgroundClickMaxDrift + 1), 0);
    EXPECT_EQ(host->backgroundClicks, 1);
}

TEST_F(PointerPressControllerTest, InEditModeAPressBesideTheTilesLeavesItAndActivatesNothing)
{
    editMode->syncOptionKeyBaseline(false);
    editMode->enterEditModeViaOption();
    ASSERT_TRUE(editMode->isEditing());

    // While editing, a background press and release leaves edit mode and emits neither
    // backgroundClicked nor activated.
    press->press(background(), Qt::NoModifier, 0);
    press->release(background(), 0);

    EXPECT_FALSE(editMode->isEditing());
    EXPECT_EQ(host->backgroundClicks, 0);
    EXPECT_TRUE(host->activated.isEmpty());
}

} // namespace
