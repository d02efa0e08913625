#include "launcher/edge_paging.h"

#include "launcher_grid_fixture.h"

#include <QList>

namespace {

// What edge paging asked of the view.
struct FakeEdgeHost : EdgePaging::Host
{
    explicit FakeEdgeHost(LauncherGrid &grid) : grid(grid) {}

    void rebuildGrid() override
    {
        ++rebuilds;
        grid.page().setPages(grid.pageCount() + 1, grid.currentPage());
    }
    void goToPage(int page) override
    {
        pages.append(page);
        grid.page().setCurrentPage(page);
    }
    bool edgePagingAllowed() const override { return edgePaging; }

    LauncherGrid &grid;
    bool edgePaging = true;
    int rebuilds = 0;
    QList<int> pages;
};

class EdgePagingTest : public LauncherGridTest
{
protected:
    void build(int apps)
    {
        makeGrid(apps, {"--dump-windows"});
        host = std::make_unique<FakeEdgeHost>(*grid);
        edge = std::make_unique<EdgePaging>(*grid, *host);
    }
    QPointF trailingEdge() const { return QPointF(view->width() - 4, view->height() / 2.0); }

    std::unique_ptr<FakeEdgeHost> host;
    std::unique_ptr<EdgePaging> edge;
};

TEST_F(EdgePagingTest, HeldAtTheTrailingEdgeOfTheLastPageItOpensOneEmptyPageAndGoesThere)
{
    build(6);
    ASSERT_EQ(grid->pageCount(), 1);
    const QString id = grid->entries().first().id;

    EXPECT_EQ(edge->apply(trailingEdge(), id, now).kind, EdgeAutoPagePolicy::Action::wait);
    EXPECT_EQ(host->rebuilds, 0);
    const EdgeAutoPagePolicy::Action held = edge->apply(trailingEdge(), id, now + 5);

    EXPECT_EQ(held.kind, EdgeAutoPagePolicy::Action::createPage);
    EXPECT_EQ(edge->transientPageCount(), 1);
    EXPECT_EQ(host->rebuilds, 1);
    EXPECT_EQ(host->pages, QList<int>{1});

    edge->discardTransientPages();
    EXPECT_EQ(edge->transientPageCount(), 0);
    EXPECT_EQ(host->rebuilds, 2) << "the grid is built again without the empty page";
}

TEST_F(EdgePagingTest, HeldAtTheTrailingEdgeOfAnEarlierPageItTurnsThePage)
{
    build(14);
    ASSERT_EQ(grid->pageCount(), 2);
    const QString id = grid->entries().first().id;
    edge->apply(trailingEdge(), id, now);
    EXPECT_EQ(edge->apply(trailingEdge(), id, now + 5).kind, EdgeAutoPagePolicy::Action::turn);
    EXPECT_EQ(host->pages, QList<int>{1});
    EXPECT_EQ(host->rebuilds, 0);
}

TEST_F(EdgePagingTest, AHoverWhereTheHostForbidsEdgePagingTurnsNothing)
{
    build(14);
    host->edgePaging = false;
    const QString id = grid->entries().first().id;
    edge->update(trailingEdge(), id);
    edge->timerFired();
    EXPECT_TRUE(host->pages.isEmpty());
    EXPECT_EQ(edge->transientPageCount(), 0);
}

} // namespace
