#include "launcher/tile_drag_controller.h"

#include "launcher/fill_view.h"

#include "launcher_grid_fixture.h"

#include <QList>

namespace {

// What the drag asked of the view.
struct FakeDragHost : TileDragController::Host
{
    explicit FakeDragHost(LauncherGrid &grid) : grid(grid), marker(new FillView(&grid.view)) { marker->hide(); }

    void rebuildGrid() override
    {
        ++rebuilds;
        grid.pageCount = grid.pageCount + 1;
    }
    void goToPage(int page) override
    {
        pages.append(page);
        grid.currentPage = page;
    }
    bool edgePagingAllowed() const override { return edgePaging; }
    void openFolder(const LayoutEntry &entry) override { opened.append(entry.id); }
    FillView *dropMarker() override { return marker; }
    bool pointerOverOtherWindow() override { return false; }

    LauncherGrid &grid;
    FillView *marker;
    bool edgePaging = true;
    int rebuilds = 0;
    QList<int> pages;
    QStringList opened;
};

class TileDragControllerTest : public LauncherGridTest
{
protected:
    void build(int apps)
    {
        makeGrid(apps, {"--dump-windows"});
        host = std::make_unique<FakeDragHost>(*grid);
        drag = std::make_unique<TileDragController>(*grid, *host);
    }
    QPointF trailingEdge() const { return QPointF(view->width() - 4, view->height() / 2.0); }

    std::unique_ptr<FakeDragHost> host;
    std::unique_ptr<TileDragController> drag;
};

TEST_F(TileDragControllerTest, HeldAtTheTrailingEdgeOfTheLastPageItOpensOneEmptyPageAndGoesThere)
{
    build(6);
    ASSERT_EQ(grid->pageCount, 1);
    const QString id = grid->entries.first().id;

    EXPECT_EQ(drag->applyEdgeAutoPage(trailingEdge(), id, now).kind, EdgeAutoPagePolicy::Action::wait);
    EXPECT_EQ(host->rebuilds, 0);
    const EdgeAutoPagePolicy::Action held = drag->applyEdgeAutoPage(trailingEdge(), id, now + 5);

    EXPECT_EQ(held.kind, EdgeAutoPagePolicy::Action::createPage);
    EXPECT_EQ(drag->transientPageCount(), 1);
    EXPECT_EQ(host->rebuilds, 1);
    EXPECT_EQ(host->pages, QList<int>{1});

    drag->discardTransientPages();
    EXPECT_EQ(drag->transientPageCount(), 0);
    EXPECT_EQ(host->rebuilds, 2) << "the grid is built again without the empty page";
}

TEST_F(TileDragControllerTest, HeldAtTheTrailingEdgeOfAnEarlierPageItTurnsThePage)
{
    build(14);
    ASSERT_EQ(grid->pageCount, 2);
    const QString id = grid->entries.first().id;
    drag->applyEdgeAutoPage(trailingEdge(), id, now);
    EXPECT_EQ(drag->applyEdgeAutoPage(trailingEdge(), id, now + 5).kind, EdgeAutoPagePolicy::Action::turn);
    EXPECT_EQ(host->pages, QList<int>{1});
    EXPECT_EQ(host->rebuilds, 0);
}

TEST_F(TileDragControllerTest, AHoverWhereTheHostForbidsEdgePagingTurnsNothing)
{
    build(14);
    host->edgePaging = false;
    const QString id = grid->entries.first().id;
    drag->updateDropTarget(trailingEdge(), id, true);
    drag->edgeTimerFired();
    EXPECT_TRUE(host->pages.isEmpty());
    EXPECT_EQ(drag->transientPageCount(), 0);
}

TEST_F(TileDragControllerTest, TheMarkerStandsOverTheSlotThePointInsertsAt)
{
    build(6);
    const QPointF point = iconCentre(2) - QPointF(grid->geometry.cellSize.width() / 2 - 2, 0);
    const int slot = grid->insertionIndex(point);
    ASSERT_EQ(slot, 2);

    drag->updateDropTarget(point, std::nullopt, false);

    ASSERT_FALSE(host->marker->isHidden());
    EXPECT_EQ(drag->insertionIndex(), slot);
    const QRectF frame = grid->slotFrame(slot);
    EXPECT_NEAR(host->marker->geometry().center().x(), frame.center().x(), 1.5);

    drag->clearDropIndicators();
    EXPECT_TRUE(host->marker->isHidden());
}

// A scrolled grid holds more than a page's worth of tiles: the marker and the
// row that opens stand where the drop lands, also past the first page's worth.
TEST_F(TileDragControllerTest, InAScrolledGridTheMarkerAndTheOpenedRowFollowThePointerPastAPage)
{
    makeGrid(22, {"--dump-windows", "--scroll"});
    host = std::make_unique<FakeDragHost>(*grid);
    drag = std::make_unique<TileDragController>(*grid, *host);
    ASSERT_EQ(grid->entries.size(), 22);
    ASSERT_LT(grid->pageCapacity(), 16);
    const QRectF first = grid->tileFrames.at(16); // the first tile of the fifth row
    const QPointF point(first.center().x(), first.top() + 2);
    ASSERT_EQ(grid->insertionIndex(point), 16);

    drag->updateDropTarget(point, std::nullopt, false);

    ASSERT_FALSE(host->marker->isHidden());
    EXPECT_EQ(drag->insertionIndex(), 16);
    const QRectF slot = grid->slotFrame(16);
    EXPECT_NEAR(host->marker->geometry().center().x(), slot.center().x(), 1.5);
    EXPECT_NEAR(host->marker->geometry().top(), slot.top() + 2, 1.5);
    const double shift = grid->geometry.cellSize.width() * 0.5;
    for (int k : {16, 17, 19})
        EXPECT_DOUBLE_EQ(drag->reflowTarget(k), shift) << "tile " << k << " of the row under the pointer makes room";
    for (int k : {8, 11, 12, 15})
        EXPECT_DOUBLE_EQ(drag->reflowTarget(k), 0) << "tile " << k << " of another row stays";
}

// With hidden applications shown, a hidden one's tile dropped on a page slot
// is hidden no more: it stays at that slot when hidden ones are no longer
// shown, and after a restart.
TEST_F(TileDragControllerTest, AHiddenApplicationDroppedOnASlotIsShownThereFromThenOn)
{
    build(6);
    const QString hidden = id(QStringLiteral("App05"));
    session->commit([&](LauncherLayout &layout) { layout.hide({hidden}); });
    session->updateSettings([](Settings &settings) { settings.showHidden = true; });
    const auto shownIDs = [](const LauncherSession &s) {
        QStringList ids;
        for (const QList<LayoutEntry> &page : s.displayPages())
            for (const LayoutEntry &entry : page)
                ids.append(entry.id);
        return ids;
    };
    ASSERT_EQ(shownIDs(*session).last(), QStringLiteral("app:") + hidden) << "shown last, after the others";

    ASSERT_TRUE(drag->commitPagedDrop(QStringLiteral("app:") + hidden, 0, 1));

    EXPECT_FALSE(session->layout().hiddenIDs.contains(hidden));
    EXPECT_EQ(shownIDs(*session).indexOf(QStringLiteral("app:") + hidden), 1);
    session->updateSettings([](Settings &settings) { settings.showHidden = false; });
    EXPECT_EQ(shownIDs(*session).indexOf(QStringLiteral("app:") + hidden), 1) << "hidden ones no longer shown";

    drag.reset();
    host.reset();
    grid.reset();
    session.reset();
    auto restarted = makeSession({"--columns", "4", "--rows", "3"});
    restarted->start();
    EXPECT_FALSE(restarted->layout().hiddenIDs.contains(hidden));
    EXPECT_FALSE(restarted->settings().showHidden);
    EXPECT_EQ(shownIDs(*restarted).indexOf(QStringLiteral("app:") + hidden), 1) << "after a restart";
}

} // namespace
