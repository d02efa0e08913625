/*
 * Tests GridLayouter, which turns the entries shown on the grid into tile frames and answers point
 * queries. For a point it finds the tile cell it lies in, the tile whose icon or label it hits,
 * where a drop there would insert, and where the drop marker stands. A table of points derived
 * from the layouter's own frames and geometry checks all four answers together on a full page, a
 * partial page and a lone search result. Other tests check that frames follow page and geometry
 * changes, that layoutChanged fires only when the frames really change, and how the marker is
 * clamped in a scrolling list.
 */
#include "launcher/grid_layouter.h"

#include "launcher_grid_fixture.h"

#include <QSignalSpy>

#include <functional>
#include <optional>

namespace {

// Fourteen applications on four columns and three rows: a full first page
// of twelve and a last page of two. The view's canvas lies at its origin and
// no turn offsets it, so view points are canvas points.
class GridLayouterTest : public LauncherGridTest
{
protected:
    // Shows `page` (or the results of `query`) as a rebuild does.
    void show(int page, const QString &query = {})
    {
        // The query is set before the page, and selectShownEntries then refills the grid from
        // both.
        grid->shownEntries().setQuery(query);
        grid->page().setCurrentPage(page);
        grid->selectShownEntries();
    }

    const GridLayouter &layout() const { return grid->layouter(); }
};

// A point placed from the frames, and every answer the layouter gives for it.
struct HitCase
{
    const char *name;
    int page;
    QString query;
    // Entries shown: the setting the row is about.
    int entries;
    // Computed from the layouter after show(), because the frames are known only then.
    std::function<QPointF(const GridLayouter &)> point;
    // tileIndex(): the frame the point lies in; hitTileIndex() is stricter and only answers on the
    // tile's icon or label.
    std::optional<int> tile;
    std::optional<int> hit;
    int insertion;
    // Where the drop marker stands for that insertion.
    int shownSlot;
};

void PrintTo(const HitCase &row, std::ostream *out)
{
    *out << row.name;
}

class GridLayouterHitTest : public GridLayouterTest, public testing::WithParamInterface<HitCase>
{
};

// The middle of the icon of the tile at `index`.
QPointF iconMiddle(const GridLayouter &layout, int index)
{
    const QRectF frame = layout.tileFrames().at(index);
    // The x is the frame's centre, and the y is half an icon side below its top.
    return QPointF(frame.center().x(), frame.top() + layout.geometry().iconSide() / 2);
}

// Where cell `index` of the page stands, whether a tile is there or not.
QRectF cell(const GridLayouter &layout, int index)
{
    // Comes from the geometry rather than the tile frames, so it can place empty cells of a
    // partial page.
    return layout.geometry().frame(index);
}

TEST_P(GridLayouterHitTest, AnswersWhereThePointFalls)
{
    makeGrid(14);
    show(GetParam().page, GetParam().query);
    ASSERT_EQ(grid->entries().size(), GetParam().entries);
    ASSERT_EQ(layout().tileFrames().size(), GetParam().entries) << "one frame per entry shown";

    const QPointF point = GetParam().point(layout());

    EXPECT_EQ(layout().tileIndex(point), GetParam().tile);
    EXPECT_EQ(layout().hitTileIndex(point), GetParam().hit);
    EXPECT_EQ(layout().insertionIndex(point), GetParam().insertion);
    EXPECT_EQ(layout().shownSlot(layout().insertionIndex(point)), GetParam().shownSlot);
}

// Rows on tile 5: its icon's middle inserts after it (6), twenty pixels left inserts before (5),
// and margins within its frame find the tile but hit nothing. Its frame's left() belongs to it,
// its right() does not. Points outside the grid snap to the nearest row end or the first row.
// Below a full page the insertion is 12, past every tile, while the marker stands on slot 11. On a
// partial page an empty cell inserts after the last tile (2). A lone result stands mid-row, so
// cell 0 is empty and inserts after it (1).
INSTANTIATE_TEST_SUITE_P(
    Points, GridLayouterHitTest,
    testing::Values(
        HitCase{"IconMiddleInsertsAfter", 0, {}, 12, [](const GridLayouter &l) { return iconMiddle(l, 5); }, 5, 5, 6,
                6},
        HitCase{"LeftHalfOfTheIconInsertsBefore", 0, {}, 12,
                [](const GridLayouter &l) { return iconMiddle(l, 5) - QPointF(20, 0); }, 5, 5, 5, 5},
        HitCase{"SideMarginOfTheCellIsEmptySpace", 0, {}, 12,
                [](const GridLayouter &l) { return l.tileFrames().at(5).topLeft() + QPointF(4, 10); }, 5,
                std::nullopt, 5, 5},
        HitCase{"BelowIconAndLabelIsEmptySpace", 0, {}, 12,
                [](const GridLayouter &l) {
                    const QRectF frame = l.tileFrames().at(5);
                    return QPointF(frame.center().x() - 20, frame.bottom() - 4);
                },
                5, std::nullopt, 5, 5},
        HitCase{"NearEdgeBelongsToTheTile", 0, {}, 12,
                [](const GridLayouter &l) { return QPointF(l.tileFrames().at(5).left(), iconMiddle(l, 5).y()); }, 5,
                std::nullopt, 5, 5},
        HitCase{"FarEdgeDoesNot", 0, {}, 12,
                [](const GridLayouter &l) { return QPointF(l.tileFrames().at(5).right(), iconMiddle(l, 5).y()); },
                std::nullopt, std::nullopt, 6, 6},
        HitCase{"SpacingBetweenColumns", 0, {}, 12,
                [](const GridLayouter &l) {
                    return QPointF(l.tileFrames().at(5).right() + l.geometry().horizontalSpacing / 2,
                                   iconMiddle(l, 5).y());
                },
                std::nullopt, std::nullopt, 6, 6},
        HitCase{"LeftOfTheGridStartsTheRow", 0, {}, 12,
                [](const GridLayouter &l) { return QPointF(l.gridRect().left() - 30, iconMiddle(l, 4).y()); },
                std::nullopt, std::nullopt, 4, 4},
        HitCase{"RightOfTheGridEndsTheRow", 0, {}, 12,
                [](const GridLayouter &l) { return QPointF(l.gridRect().right() + 30, iconMiddle(l, 0).y()); },
                std::nullopt, std::nullopt, 4, 4},
        HitCase{"AboveTheGridIsTheFirstRow", 0, {}, 12,
                [](const GridLayouter &l) { return QPointF(iconMiddle(l, 2).x() - 20, l.gridRect().top() - 30); },
                std::nullopt, std::nullopt, 2, 2},
        HitCase{"BelowAFullPageShowsOnItsLastTile", 0, {}, 12,
                [](const GridLayouter &l) { return QPointF(iconMiddle(l, 1).x(), l.gridRect().bottom() + 100); },
                std::nullopt, std::nullopt, 12, 11},
        HitCase{"LastTileOfAPartialPage", 1, {}, 2, [](const GridLayouter &l) { return iconMiddle(l, 1); }, 1, 1, 2,
                2},
        HitCase{"EmptyCellOfAPartialPageGoesAfterItsLastTile", 1, {}, 2,
                [](const GridLayouter &l) { return cell(l, 6).center(); }, std::nullopt, std::nullopt, 2, 2},
        HitCase{"EndOfTheFirstRowOfAPartialPage", 1, {}, 2,
                [](const GridLayouter &l) { return cell(l, 3).center(); }, std::nullopt, std::nullopt, 2, 2},
        HitCase{"ALoneResultStandsInTheMiddleOfItsRow", 0, "App13", 1,
                [](const GridLayouter &l) { return iconMiddle(l, 0); }, 0, 0, 0, 0},
        HitCase{"ALoneResultLeavesTheFirstCellEmpty", 0, "App13", 1,
                [](const GridLayouter &l) { return cell(l, 0).center(); }, std::nullopt, std::nullopt, 1, 1}),
    [](const testing::TestParamInfo<HitCase> &info) { return std::string(info.param.name); });

TEST_F(GridLayouterTest, TheFramesFollowTheEntriesShownAndTheGeometry)
{
    makeGrid(14);
    // Page 0 of fourteen entries shows a full page of twelve.
    ASSERT_EQ(layout().tileFrames().size(), 12);
    QSignalSpy changed(&layout(), &GridLayouter::layoutChanged);

    show(1);
    EXPECT_EQ(layout().tileFrames().size(), 2) << "the last page's two entries";
    EXPECT_EQ(changed.count(), 1);

    // The same four columns and three rows on a grid rect 200 wider, 100 on each side.
    const GridGeometry wider(4, 3, layout().gridRect().adjusted(-100, 0, 100, 0), 1);
    grid->setGeometry(wider);
    EXPECT_EQ(changed.count(), 2);
    // Each stored frame matches what tileFrame() gives for that index under the new geometry.
    for (int i = 0; i < layout().tileFrames().size(); ++i)
        EXPECT_EQ(layout().tileFrames().at(i), layout().tileFrame(i)) << "frame " << i << " laid out again";
    // The first frame starts within half a pixel of the wider grid's origin.
    EXPECT_NEAR(layout().tileFrames().at(0).left(), wider.origin.x(), 0.5) << "in the wider grid";
}

TEST_F(GridLayouterTest, NothingThatLeavesTheFramesAsTheyWereIsTold)
{
    makeGrid(14);
    QSignalSpy changed(&layout(), &GridLayouter::layoutChanged);

    // The same geometry and the page already shown give identical frames, so layoutChanged must
    // not fire.
    grid->setGeometry(layout().geometry());
    show(0);

    EXPECT_EQ(changed.count(), 0);
}

TEST_F(GridLayouterTest, TheMarkerOfAScrollingListGoesOnPastAPagesWorth)
{
    makeGrid(14, {"--scroll"});
    ASSERT_TRUE(grid->scrollMode());
    ASSERT_EQ(grid->entries().size(), 14);

    // A scrolling list shows all fourteen entries, and the marker slot is clamped to 0 through 13.
    EXPECT_EQ(layout().shownSlot(13), 13);
    EXPECT_EQ(layout().shownSlot(40), 13);
    EXPECT_EQ(layout().shownSlot(-2), 0);
}

} // namespace
