/*
 * Drives LauncherPages over a fixture grid of 14 applications, a full page of 12 and one of 2.
 * Pages are turned through the turner's engine and router, and the tests watch what the grid and a
 * listener on its page see. That covers the page shown, the outgoing canvas an animated turn
 * slides out on and its removal, and the point mapping during a slide. It also covers abandoning a
 * dragged turn and whether turns animate at all.
 */
#include "launcher/launcher_pages.h"

#include "launcher_grid_fixture.h"

namespace {

// The view as far as paging sees it: it shows each page the grid's page
// tells of.
struct PageListener
{
    // Records each page GridPage announces, in order, so a test sees which pages the view would
    // have shown.
    explicit PageListener(LauncherGrid &grid)
    {
        QObject::connect(&grid.page(), &GridPage::pageChanged, &listener, [this](int page) { shownPages.append(page); });
    }

    // The connection's context object: it is disconnected when the listener is destroyed, before
    // the captured this could dangle.
    QObject listener;
    QList<int> shownPages;
};

class LauncherPagesTest : public LauncherGridTest
{
protected:
    void build(bool animate)
    {
        // --no-animation turns slides off. The listener and LauncherPages are made after makeGrid,
        // so they attach to the grid it built.
        makeGrid(14, animate ? QStringList() : QStringList{"--no-animation"});
        host = std::make_unique<PageListener>(*grid);
        pages = std::make_unique<LauncherPages>(*grid);
    }

    std::unique_ptr<PageListener> host;
    std::unique_ptr<LauncherPages> pages;
};

TEST_F(LauncherPagesTest, WithoutAnimationATurnShowsThePageAtOnceAndLeavesNoOutgoingCanvas)
{
    build(false);
    pages->turner().engine().goToPage(1);
    EXPECT_EQ(grid->currentPage(), 1);
    EXPECT_EQ(host->shownPages, QList<int>{1});
    EXPECT_EQ(grid->outgoingHost(), nullptr);
    EXPECT_TRUE(grid->outgoingTiles().isEmpty());
}

TEST_F(LauncherPagesTest, AnAnimatedTurnSlidesTheLeftPagesTilesOutOnACanvasOfTheirOwn)
{
    build(true);
    const QList<AppTile *> left = grid->tiles();
    pages->turner().engine().goToPage(1);

    ASSERT_NE(grid->outgoingHost(), nullptr);
    EXPECT_EQ(grid->outgoingTiles(), left);
    for (AppTile *tile : left)
        EXPECT_EQ(tile->parentWidget(), grid->outgoingHost());
    EXPECT_TRUE(grid->tiles().isEmpty()) << "the page entered is built by the view";
    EXPECT_TRUE(pages->turner().isTurning());

    // Five seconds on the clock counts as past the slide's end, so one tick finishes the turn and
    // removes the outgoing canvas.
    now += 5;
    pages->turner().engine().slideTick(now);
    EXPECT_FALSE(pages->turner().isTurning());
    EXPECT_EQ(grid->outgoingHost(), nullptr);
    EXPECT_TRUE(grid->outgoingTiles().isEmpty());
    EXPECT_EQ(grid->tilesHost()->x(), 0);
}

TEST_F(LauncherPagesTest, TheGridPointCountsTheSlideBack)
{
    build(true);
    pages->turner().engine().preparePaging(1, 0.5);
    ASSERT_TRUE(pages->turner().isTurning());
    const double offset = pages->turner().gridOffset();
    ASSERT_NE(offset, 0);
    // A view point maps to the grid by undoing the canvas's shift and adding the turner's offset.
    EXPECT_DOUBLE_EQ(grid->layouter().gridPoint(QPointF(100, 50)).x(), 100 - grid->tilesHost()->x() + offset);
}

TEST_F(LauncherPagesTest, HidingAbandonsAHalfDraggedTurnOnThePageWhereTheDragBegan)
{
    build(true);
    PagingInputRouter &router = pages->turner().router();
    const double width = view->width();
    // From 70 % across, four moves left of 5 % of the width each, 50 ms apart. That is enough for
    // an interactive turn, and the pointer is never released.
    router.armPointer(width * 0.7, now);
    for (int i = 1; i <= 4; ++i)
        router.pointerMoved(width * 0.7 - width * 0.05 * i, now + i * 0.05, width);
    ASSERT_TRUE(pages->turner().engine().isInteractivePaging());
    ASSERT_TRUE(pages->turner().pointerDrag().isActive());

    pages->abandonPointerTurn();

    EXPECT_FALSE(pages->turner().isTurning());
    EXPECT_FALSE(pages->turner().pointerDrag().isActive());
    EXPECT_EQ(grid->currentPage(), 0);
    // The last page announced is 0, the one the drag began on.
    EXPECT_EQ(host->shownPages.last(), 0);
}

// Turns slide when the settings animate and the command line does not say
// otherwise.
TEST_F(LauncherPagesTest, TurnsAnimateOnlyWhenTheSettingsAndTheCommandLineBothLetThem)
{
    const struct
    {
        bool settingAnimates;
        bool noAnimationOption;
        bool expected;
    } cases[] = {{true, false, true}, {true, true, false}, {false, false, false}, {false, true, false}};
    // One build serves every case: launch.noAnimation and the animate setting change in place, so
    // pagingEnabled must read both on each call.
    build(true);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "animate=" << c.settingAnimates
                                        << " --no-animation=" << c.noAnimationOption);
        launch.noAnimation = c.noAnimationOption;
        session->updateSettings([&](Settings &settings) { settings.animate = c.settingAnimates; });
        EXPECT_EQ(pages->pagingEnabled(), c.expected);
    }
}

} // namespace
