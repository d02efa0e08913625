/*
 * Tests that EdgePaging, fed drag points held at the view's trailing edge, first waits and then
 * either turns to the next page or adds one transient empty page and turns to it. It also tests
 * that discarding or committing a drop removes those pages. The fixture rebuilds the grid from its
 * shown entries whenever transient pages change, counts those rebuilds and records every page
 * change. Each test can then check how often the grid was built and which pages were shown.
 * Whether edge paging is allowed is read from a flag the test can flip.
 */
#include "launcher/edge_paging.h"

#include "launcher/launcher_pages.h"
#include "paging/page_turner.h"

#include "launcher_grid_fixture.h"

#include <QList>
#include <QSignalSpy>

namespace {

// Edge paging over a grid that is built again whenever its transient pages
// change, as the view builds it, and turned by the grid's own turner.
class EdgePagingTest : public LauncherGridTest
{
protected:
    void build(int apps)
    {
        makeGrid(apps, {"--dump-windows", "--no-animation"});
        // Connected before the pages and edge paging are made, so the rebuild runs as soon as
        // transient pages change; the first test relies on this when it finds two pages already
        // counted at the moment of the turn.
        QObject::connect(&grid->page(), &GridPage::transientPagesChanged, view.get(), [this] {
            ++rebuilds;
            grid->selectShownEntries();
        });
        QObject::connect(&grid->page(), &GridPage::pageChanged, view.get(), [this](int page) { pages.append(page); });
        launcherPages = std::make_unique<LauncherPages>(*grid);
        // The callback reads `allowed` on every call, so a test can forbid edge paging after
        // build().
        edge = std::make_unique<EdgePaging>(*grid, grid->page(), launcherPages->turner(), [this] { return allowed; });
    }
    // Four pixels in from the view's right side, at half its height.
    QPointF trailingEdge() const { return QPointF(view->width() - 4, view->height() / 2.0); }

    bool allowed = true;
    int rebuilds = 0;
    QList<int> pages;
    std::unique_ptr<LauncherPages> launcherPages;
    std::unique_ptr<EdgePaging> edge;
};

TEST_F(EdgePagingTest, HeldAtTheTrailingEdgeOfTheLastPageItOpensOneEmptyPageAndGoesThere)
{
    build(6);
    ASSERT_EQ(grid->pageCount(), 1);
    const QString id = grid->entries().first().id;

    // The first sample only starts the hold, so nothing is built; the second, five units later, is
    // acted on.
    EXPECT_EQ(edge->apply(trailingEdge(), id, now).kind, EdgeAutoPagePolicy::Action::wait);
    EXPECT_EQ(rebuilds, 0);
    const EdgeAutoPagePolicy::Action held = edge->apply(trailingEdge(), id, now + 5);

    EXPECT_EQ(held.kind, EdgeAutoPagePolicy::Action::createPage);
    EXPECT_EQ(grid->page().transientPages(), 1);
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(grid->pageCount(), 2) << "the grid was built with the empty page before the turn to it";
    EXPECT_EQ(pages, QList<int>{1});
    EXPECT_EQ(grid->currentPage(), 1);

    // Discarding the one transient page rebuilds once more and brings the count back to one.
    edge->discardTransientPages();
    EXPECT_EQ(grid->page().transientPages(), 0);
    EXPECT_EQ(rebuilds, 2) << "the grid is built again without the empty page";
    EXPECT_EQ(grid->pageCount(), 1);
    // With no transient pages left, a second discard emits nothing and the rebuild count stays at
    // two.
    edge->discardTransientPages();
    EXPECT_EQ(rebuilds, 2) << "none left: nothing to build again";
}

TEST_F(EdgePagingTest, ACommittedDropForgetsTheEmptyPagesWithoutBuildingTheGridAgain)
{
    build(6);
    const QString id = grid->entries().first().id;
    edge->apply(trailingEdge(), id, now);
    edge->apply(trailingEdge(), id, now + 5);
    ASSERT_EQ(grid->currentPage(), 1);

    // The commit's own rebuild leaves them out; one now would clamp the page
    // shown to the pages before the drop.
    edge->dropCommitted();
    // The empty page is forgotten without a rebuild, and the page shown stays on it.
    EXPECT_EQ(grid->page().transientPages(), 0);
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(grid->currentPage(), 1);
}

TEST_F(EdgePagingTest, HeldAtTheTrailingEdgeOfAnEarlierPageItTurnsThePage)
{
    build(14);
    ASSERT_EQ(grid->pageCount(), 2);
    const QString id = grid->entries().first().id;
    edge->apply(trailingEdge(), id, now);
    // With a real second page after the first, the hold turns to it instead of creating a page, so
    // nothing is rebuilt.
    EXPECT_EQ(edge->apply(trailingEdge(), id, now + 5).kind, EdgeAutoPagePolicy::Action::turn);
    EXPECT_EQ(pages, QList<int>{1});
    EXPECT_EQ(rebuilds, 0);
}

TEST_F(EdgePagingTest, AHoverWhereEdgePagingIsNotAllowedTurnsNothing)
{
    build(14);
    allowed = false;
    const QString id = grid->entries().first().id;
    // The hold goes through update() and the timer firing rather than apply(), and the policy's
    // refusal still stops both turning and page creation.
    edge->update(trailingEdge(), id);
    edge->timerFired();
    EXPECT_TRUE(pages.isEmpty());
    EXPECT_EQ(grid->page().transientPages(), 0);
}

} // namespace
