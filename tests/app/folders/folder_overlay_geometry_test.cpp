/*
 * Checks the folder overlay's layout arithmetic. FolderOverlayGeometry turns an overlay size, a
 * member count and optionally a side inset ratio and the launcher grid's icon side into a panel,
 * title and dots frame, cell frames per page, icon squares and hit rectangles. FolderDotsGeometry
 * places the page dots and maps a click position to a page. The tolerant tables check values that
 * come from ratios, floors and caps, while the pinned tables compare frames exactly and probe
 * hitIndex on and just outside every edge. Each test builds its geometry fresh, and the static
 * iconRect, hitRect and hitIndex work on the frames from tileFrames together with tileIconSide.
 */
#include "folders/folder_dots_geometry.h"
#include "folders/folder_overlay_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

namespace {

// Absolute tolerance for values that come out of ratios and divisions, such as the 24.48 grid
// inset or a 930.24 / 7 cell width; the pinned tables further down compare exactly instead.
constexpr double kTolerance = 1e-3;

// Compares the four coordinates one by one, each as a non-fatal check, so a failure reports every
// coordinate that drifted and what names the rectangle in the output.
void expectRect(const QRectF &actual, const QRectF &expected, const char *what)
{
    EXPECT_NEAR(actual.x(), expected.x(), kTolerance) << what;
    EXPECT_NEAR(actual.y(), expected.y(), kTolerance) << what;
    EXPECT_NEAR(actual.width(), expected.width(), kTolerance) << what;
    EXPECT_NEAR(actual.height(), expected.height(), kTolerance) << what;
}

// --- The panel for a member count and an overlay size -------------------------------------

struct PanelRow
{
    const char *name;
    // Overlay size in points; the expected panel frame is in the same coordinates.
    QSizeF bounds;
    // Member count; zero is allowed and still yields one display row and one page.
    int items;
    // Rows the panel is sized for: one for 0 to 7 members, two for 12 and five for 35, and 36
    // members still show five rows while the rest spill onto a second page.
    int displayRows;
    int pages;
    // Expected panel frame. Its height is 34 + rows x row height + 46, e.g. 34 + 2 x 139.5 + 46 =
    // 359 for twelve members, and its top sits 6 points above the centred position: (900 - 359) /
    // 2 - 6 = 264.5.
    QRectF panel;
    // Height of one cell row, 139.5 on 1440 x 900 unless the panel height is capped and the rows
    // shrink.
    double cellRowHeight;
};

// Parameterised over PanelRow; the instantiation's name generator turns each row's name into the
// test's suffix.
class FolderPanelTable : public testing::TestWithParam<PanelRow>
{
};

TEST_P(FolderPanelTable, PanelRowsAndPagesFollowTheMemberCount)
{
    const PanelRow &row = GetParam();
    // The two-argument constructor, so the side inset ratio and the grid icon side take the values
    // the constructor falls back to.
    const FolderOverlayGeometry geometry(row.bounds, row.items);
    // Rows, pages, panel and row height all come from one constructor call, so they must agree for
    // the same member count.
    EXPECT_EQ(geometry.displayRows(), row.displayRows);
    EXPECT_EQ(geometry.pageCount(), row.pages);
    expectRect(geometry.panelFrame(), row.panel, "panel");
    EXPECT_NEAR(geometry.cellRowHeight(), row.cellRowHeight, kTolerance);
}

// The panel's x is 0.16 of the overlay width (230.4 of 1440), and its width is what the two equal
// sides leave, 1440 - 2 x 230.4 = 979.2, whatever the member count. In the capped row 0.88 x 700 =
// 616 becomes the height, the rows share what the 34 and 46 leave, (616 - 80) / 5 = 107.2, and the
// top is (700 - 616) / 2 - 6 = 36.
INSTANTIATE_TEST_SUITE_P(
    Folder, FolderPanelTable,
    testing::Values(PanelRow{"twelveMembers", {1440, 900}, 12, 2, 1, {230.4, 264.5, 979.2, 359}, 139.5},
                    PanelRow{"empty", {1440, 900}, 0, 1, 1, {230.4, 334.25, 979.2, 219.5}, 139.5},
                    PanelRow{"oneFullRow", {1440, 900}, 7, 1, 1, {230.4, 334.25, 979.2, 219.5}, 139.5},
                    PanelRow{"onePageFull", {1440, 900}, 35, 5, 1, {230.4, 55.25, 979.2, 777.5}, 139.5},
                    PanelRow{"twoPages", {1440, 900}, 36, 5, 2, {230.4, 55.25, 979.2, 777.5}, 139.5},
                    // 34 + 5 x 108.5 + 46 exceeds 0.88 x 700: the panel is capped and its rows shrink.
                    PanelRow{"cappedHeight", {1300, 700}, 35, 5, 1, {208, 36, 884, 616}, 107.2}),
    [](const testing::TestParamInfo<PanelRow> &info) { return std::string(info.param.name); });

// Frames derived from the same twelve-member panel as the first row of the panel table.
TEST(FolderOverlayGeometry, TwelveMembersOn1440By900)
{
    const FolderOverlayGeometry geometry(QSizeF(1440, 900), 12);
    // 0.018 x 1440 = 25.92; the radius table below covers its floor and cap.
    EXPECT_NEAR(geometry.cornerRadius(), 25.92, kTolerance);
    // The grid inset is 0.025 of the panel width, 0.025 x 979.2 = 24.48, kept on both sides of the
    // seven columns.
    EXPECT_NEAR(geometry.gridInset(), 24.48, kTolerance);
    // Seven columns share what the two insets leave: 930.24 / 7 ≈ 132.891.
    EXPECT_NEAR(geometry.cellWidth(), (979.2 - 2 * 24.48) / 7, kTolerance);
    // The cell-width term wins over the row and the grid icon.
    EXPECT_NEAR(geometry.tileIconSide(), (979.2 - 2 * 24.48) / 7 * 0.55, kTolerance);
    // The same value as a literal, so a formula change that stays self-consistent still trips this
    // check. The cell-width term gives 0.55 x 132.891 ≈ 73.090; the row term 0.56 x 139.5 = 78.12
    // and the grid icon term 1.12 x 88 = 98.56 are both larger.
    EXPECT_NEAR(geometry.tileIconSide(), 73.0903, 1e-3);
    // The title is 360 wide, a quarter of 1440, and centred, 540 = (1440 - 360) / 2. Its bottom at
    // 230.5 + 26 = 256.5 lies 8 points above the panel top of 264.5; these are overlay
    // coordinates.
    expectRect(geometry.titleFrame(), {540, 230.5, 360, 26}, "title");
    // The dots strip is given relative to the panel: x 0, the full 979.2 width, 14 high, with its
    // top 36 points above the panel's 359-point bottom.
    expectRect(geometry.dotsFrame(), {0, 323, 979.2, 14}, "dots");
}

struct RadiusRow
{
    const char *name;
    // Overlay width in points; only this varies between rows.
    double width;
    double radius;
};

class FolderCornerRadiusTable : public testing::TestWithParam<RadiusRow>
{
};

TEST_P(FolderCornerRadiusTable, DependsOnTheOverlayWidthWithinLimits)
{
    // The height of 900 and the three members stay fixed, so any change in the radius comes from
    // the width alone.
    EXPECT_NEAR(FolderOverlayGeometry(QSizeF(GetParam().width, 900), 3).cornerRadius(), GetParam().radius,
                kTolerance);
}

// The radius is 0.018 x width held between 18 and 28: 800 gives 14.4 and rises to the floor of 18,
// 1556 gives 28.008 and is cut to 28, and 2560 stays at the cap.
INSTANTIATE_TEST_SUITE_P(Folder, FolderCornerRadiusTable,
                         testing::Values(RadiusRow{"narrowFloor", 800, 18}, RadiusRow{"between", 1440, 25.92},
                                         RadiusRow{"capReached", 1556, 28}, RadiusRow{"wide", 2560, 28}),
                         [](const testing::TestParamInfo<RadiusRow> &info) { return std::string(info.param.name); });

TEST(FolderOverlayGeometry, ProvidersOfTheLauncherGridChangeThePanelAndTheIcons)
{
    // A narrow side inset widens the panel; a small grid icon caps the member icon.
    const FolderOverlayGeometry geometry(QSizeF(1440, 900), 12, 0.05, 40);
    // The third constructor argument is the side inset ratio: 0.05 x 1440 = 72.
    EXPECT_NEAR(geometry.panelFrame().x(), 72, kTolerance);
    // 1440 - 2 x 72 = 1296, the panel widening as the inset shrinks.
    EXPECT_NEAR(geometry.panelFrame().width(), 1296, kTolerance);
    // The fourth argument is the grid icon side, and with 40 that term wins: 1.12 x 40 = 44.8,
    // below 0.55 x (1296 - 2 x 32.4) / 7 ≈ 96.7 and 0.56 x 139.5 = 78.12.
    EXPECT_NEAR(geometry.tileIconSide(), 44.8, kTolerance);
}

TEST(FolderOverlayGeometry, ANarrowOverlayGetsATitleAsWideAsThePanelAndNeverAboveTheTop)
{
    // 300 x 120 cannot hold five rows of 35 members at any usual size, so both the title's width
    // and its position fall back to their limits.
    const FolderOverlayGeometry geometry(QSizeF(300, 120), 35);
    // Here the title takes the panel's width instead of the quarter-of-the-overlay width it has on
    // 1440 x 900.
    EXPECT_NEAR(geometry.titleFrame().width(), geometry.panelFrame().width(), kTolerance);
    EXPECT_GE(geometry.titleFrame().y(), 4);
    // Checks the title lands exactly on the 4-point top limit, not just somewhere below it.
    EXPECT_NEAR(geometry.titleFrame().y(), 4, kTolerance);
}

// --- Pages and cells -----------------------------------------------------------------------------

struct PageRow
{
    const char *name;
    int items;
    // Page index handed to clampPage, possibly negative or past the last page.
    int requested;
    int clamped;
    // Number of cell frames tileFrames returns for the clamped page.
    int cells;
};

class FolderPageTable : public testing::TestWithParam<PageRow>
{
};

TEST_P(FolderPageTable, StartPagesAreClampedAndTheLastPageHoldsTheRest)
{
    const PageRow &row = GetParam();
    const FolderOverlayGeometry geometry(QSizeF(1440, 900), row.items);
    EXPECT_EQ(geometry.clampPage(row.requested), row.clamped);
    // Uses the clamped page, so the count describes the page actually shown.
    EXPECT_EQ(geometry.tileFrames(geometry.clampPage(row.requested)).size(), row.cells);
}

// A page holds 35 members, seven columns by five rows: 36 members give pages of 35 and 1 cells,
// and 40 give 35 and 5. A request below 0 or past the last page is pulled to the nearest valid
// page, and an empty folder still has page 0 with no cells.
INSTANTIATE_TEST_SUITE_P(Folder, FolderPageTable,
                         testing::Values(PageRow{"negativeStart", 36, -3, 0, 35},
                                         PageRow{"beyondTheLast", 36, 9, 1, 1},
                                         PageRow{"lastOfForty", 40, 1, 1, 5}, PageRow{"emptyFolder", 0, 0, 0, 0}),
                         [](const testing::TestParamInfo<PageRow> &info) { return std::string(info.param.name); });

TEST(FolderOverlayGeometry, CellsTouchRowByRowAndHitOnlyTheIconAndTheLabelTop)
{
    const FolderOverlayGeometry geometry(QSizeF(1440, 900), 12);
    const QList<QRectF> cells = geometry.tileFrames(0);
    ASSERT_EQ(cells.size(), 12);
    // Cells have no gutter: each cell's left edge is the previous cell's right edge.
    EXPECT_NEAR(cells[1].left(), cells[0].right(), kTolerance);
    // Index 7 starts the second row directly below index 0, so each row holds seven cells.
    EXPECT_NEAR(cells[7].top(), cells[0].bottom(), kTolerance);
    EXPECT_NEAR(cells[7].left(), cells[0].left(), kTolerance);

    const double s = geometry.tileIconSide();
    // Called on the geometry with the cell alone, so the icon side comes from the geometry itself.
    const QRectF icon = geometry.iconRect(cells[0]);
    EXPECT_NEAR(icon.width(), s, kTolerance);
    // The icon is centred vertically in what the cell leaves after the icon and a 23-point label
    // band: 34 + (139.5 - 73.09 - 23) / 2 ≈ 55.705.
    EXPECT_NEAR(icon.y(), cells[0].y() + (cells[0].height() - s - 23) / 2, kTolerance);

    // On the icon: a hit. Three points right of the icon, still in the cell: none.
    EXPECT_EQ(FolderOverlayGeometry::hitIndex(cells, icon.center(), s), 0);
    EXPECT_EQ(FolderOverlayGeometry::hitIndex(cells, QPointF(icon.right() + 3, icon.center().y()), s),
              std::nullopt);
    // The x of cell 0's icon and the y of cell 8's centre, 243.25, land in cell 7, the first cell
    // of the second row, whose hit rectangle spans y 195.2 to 289.3.
    EXPECT_EQ(FolderOverlayGeometry::hitIndex(cells, QPointF(icon.center().x(), cells[8].center().y()), s), 7);
    // Past the last member of the page: nothing is there.
    EXPECT_EQ(FolderOverlayGeometry::hitIndex(cells, QPointF(cells[11].right() + 20, cells[11].center().y()), s),
              std::nullopt);
}

// --- Member cells, pinned ------------------------------------------------------------------------
// Today's cell frames, icon squares, hit rectangles and hit answers, recorded exactly, for several
// overlay sizes and member counts: a partial row, a full and a partial last page, a capped panel,
// a narrow inset with small grid icons and a large screen. The probes sit on the hit rectangles'
// closed edges, one representable step outside them, on the shared edges of cells and in the empty
// slots after the last member. Members must not move by a single bit when the arithmetic behind
// them changes.

struct CellLayoutCase
{
    const char *name;
    QSizeF bounds;
    int items;
    // Page whose cells are pinned; the forty-member cases use both pages, 0 and 1.
    int page;
    // The same two optional constructor arguments as in the providers test; 0.16 and 88 reproduce
    // the frames of the two-argument constructor on 1440 x 900.
    double sideInsetRatio;
    double gridIconSide;
    // Members the page shows, checked before any cell is indexed.
    int cells;
};

// Each name is the key PinnedCellRow and PinnedHitRow look up, and a name must hold no underscore
// because hit rows are split at the first one.
constexpr CellLayoutCase kCellLayoutCases[] = {
    {"twelveOn1440", {1440, 900}, 12, 0, 0.16, 88, 12},
    {"fortyCappedFirstPage", {1300, 700}, 40, 0, 0.16, 88, 35},
    {"fortyCappedLastPage", {1300, 700}, 40, 1, 0.16, 88, 5},
    {"threeNarrowSmallIcons", {800, 600}, 3, 0, 0.05, 40, 3},
    {"nineOn2560", {2560, 1440}, 9, 0, 0.16, 88, 9},
};

// Linear lookup by name. An unknown name records a non-fatal failure and falls back to the first
// case, so the calling test keeps running on a valid layout.
const CellLayoutCase &cellLayoutCase(const char *name)
{
    for (const CellLayoutCase &c : kCellLayoutCases) {
        if (std::string_view(c.name) == name)
            return c;
    }
    ADD_FAILURE() << "no layout case " << name;
    return kCellLayoutCases[0];
}

// Builds the case's geometry, writes its icon side through iconSide, which must point to a double,
// and returns the frames of the case's page. The geometry itself is dropped, so callers use the
// static iconRect, hitRect and hitIndex with the returned side.
QList<QRectF> pageCells(const CellLayoutCase &c, double *iconSide)
{
    const FolderOverlayGeometry geometry(c.bounds, c.items, c.sideInsetRatio, c.gridIconSide);
    *iconSide = geometry.tileIconSide();
    return geometry.tileFrames(c.page);
}

// Exact double equality, not kTolerance: a change in the last bit of any coordinate fails, which
// the pinned tables depend on.
void expectExactRect(const QRectF &actual, const QRectF &expected, const char *what)
{
    EXPECT_EQ(actual.x(), expected.x()) << what;
    EXPECT_EQ(actual.y(), expected.y()) << what;
    EXPECT_EQ(actual.width(), expected.width()) << what;
    EXPECT_EQ(actual.height(), expected.height()) << what;
}

struct PinnedCellRow
{
    // Key into kCellLayoutCases.
    const char *layout;
    int cell;
    // Cell frame relative to the panel. Cell 1 starts where cell 0 ends, 24.48 + 132.891 ≈
    // 157.371, and the second row starts 139.5 lower at 173.5.
    QRectF frame;
    QRectF icon;
    // The hit rectangle is the icon square extended 21 points down over the top of the label, e.g.
    // 73.0903 + 21 = 94.0903 high. Its x can differ from the icon's in the last bit (…422 against
    // …415 for cell 0), so both are pinned on their own.
    QRectF hit;
};

class FolderPinnedCellTable : public testing::TestWithParam<PinnedCellRow>
{
};

TEST_P(FolderPinnedCellTable, FrameIconAndHitRectangleStayPut)
{
    const PinnedCellRow &row = GetParam();
    const CellLayoutCase &layout = cellLayoutCase(row.layout);
    double side = 0;
    const QList<QRectF> cells = pageCells(layout, &side);
    // Checks the count first, so a layout that now shows a different number of members fails here
    // with a clear message.
    ASSERT_EQ(cells.size(), layout.cells) << "members shown on the page";
    // Stops the test before at() could be asked for an index past the page's cells.
    ASSERT_LT(row.cell, cells.size());
    expectExactRect(cells.at(row.cell), row.frame, "cell");
    expectExactRect(FolderOverlayGeometry::iconRect(cells.at(row.cell), side), row.icon, "icon");
    expectExactRect(FolderOverlayGeometry::hitRect(cells.at(row.cell), side), row.hit, "hit");
}

INSTANTIATE_TEST_SUITE_P(
    Folder, FolderPinnedCellTable,
    testing::Values(PinnedCellRow{"twelveOn1440",
                                  0,
                                  {24.48, 34, 132.89142857142855, 139.5},
                                  {54.380571428571415, 55.704857142857144, 73.090285714285713, 73.090285714285713},
                                  {54.380571428571422, 55.704857142857144, 73.090285714285713, 94.090285714285713}},
                    PinnedCellRow{"twelveOn1440",
                                  1,
                                  {157.37142857142854, 34, 132.89142857142855, 139.5},
                                  {187.27199999999996, 55.704857142857144, 73.090285714285713, 73.090285714285713},
                                  {187.27199999999996, 55.704857142857144, 73.090285714285713, 94.090285714285713}},
                    PinnedCellRow{"twelveOn1440",
                                  8,
                                  {157.37142857142854, 173.5, 132.89142857142855, 139.5},
                                  {187.27199999999996, 195.20485714285715, 73.090285714285713, 73.090285714285713},
                                  {187.27199999999996, 195.20485714285715, 73.090285714285713, 94.090285714285713}},
                    PinnedCellRow{"twelveOn1440",
                                  11,
                                  {556.04571428571421, 173.5, 132.89142857142855, 139.5},
                                  {585.94628571428564, 195.20485714285715, 73.090285714285713, 73.090285714285713},
                                  {585.94628571428564, 195.20485714285715, 73.090285714285713, 94.090285714285713}},
                    PinnedCellRow{"fortyCappedFirstPage",
                                  0,
                                  {22.099999999999998, 34, 119.97142857142855, 107.2},
                                  {52.069714285714269, 46.083999999999996, 60.032000000000011, 60.032000000000011},
                                  {52.069714285714269, 46.083999999999996, 60.032000000000011, 81.032000000000011}},
                    PinnedCellRow{"fortyCappedFirstPage",
                                  1,
                                  {142.07142857142856, 34, 119.97142857142855, 107.2},
                                  {172.04114285714283, 46.083999999999996, 60.032000000000011, 60.032000000000011},
                                  {172.0411428571428, 46.083999999999996, 60.032000000000011, 81.032000000000011}},
                    PinnedCellRow{"fortyCappedFirstPage",
                                  8,
                                  {142.07142857142856, 141.19999999999999, 119.97142857142855, 107.2},
                                  {172.04114285714283, 153.28399999999999, 60.032000000000011, 60.032000000000011},
                                  {172.0411428571428, 153.28399999999999, 60.032000000000011, 81.032000000000011}},
                    PinnedCellRow{"fortyCappedFirstPage",
                                  34,
                                  {741.92857142857133, 462.80000000000001, 119.97142857142855, 107.2},
                                  {771.89828571428563, 474.88400000000001, 60.032000000000011, 60.032000000000011},
                                  {771.89828571428563, 474.88400000000001, 60.032000000000011, 81.032000000000011}},
                    PinnedCellRow{"fortyCappedLastPage",
                                  0,
                                  {22.099999999999998, 34, 119.97142857142855, 107.2},
                                  {52.069714285714269, 46.083999999999996, 60.032000000000011, 60.032000000000011},
                                  {52.069714285714269, 46.083999999999996, 60.032000000000011, 81.032000000000011}},
                    PinnedCellRow{"fortyCappedLastPage",
                                  1,
                                  {142.07142857142856, 34, 119.97142857142855, 107.2},
                                  {172.04114285714283, 46.083999999999996, 60.032000000000011, 60.032000000000011},
                                  {172.0411428571428, 46.083999999999996, 60.032000000000011, 81.032000000000011}},
                    PinnedCellRow{"fortyCappedLastPage",
                                  4,
                                  {501.98571428571421, 34, 119.97142857142855, 107.2},
                                  {531.95542857142846, 46.083999999999996, 60.032000000000011, 60.032000000000011},
                                  {531.95542857142857, 46.083999999999996, 60.032000000000011, 81.032000000000011}},
                    PinnedCellRow{"threeNarrowSmallIcons",
                                  0,
                                  {18, 34, 97.714285714285708, 96},
                                  {44.457142857142856, 48.099999999999994, 44.800000000000004, 44.800000000000004},
                                  {44.457142857142856, 48.099999999999994, 44.800000000000004, 65.800000000000011}},
                    PinnedCellRow{"threeNarrowSmallIcons",
                                  1,
                                  {115.71428571428571, 34, 97.714285714285708, 96},
                                  {142.17142857142855, 48.099999999999994, 44.800000000000004, 44.800000000000004},
                                  {142.17142857142855, 48.099999999999994, 44.800000000000004, 65.800000000000011}},
                    PinnedCellRow{"threeNarrowSmallIcons",
                                  2,
                                  {213.42857142857142, 34, 97.714285714285708, 96},
                                  {239.88571428571427, 48.099999999999994, 44.800000000000004, 44.800000000000004},
                                  {239.88571428571427, 48.099999999999994, 44.800000000000004, 65.800000000000011}},
                    PinnedCellRow{"nineOn2560",
                                  0,
                                  {43.519999999999996, 34, 236.25142857142853, 223.19999999999999},
                                  {112.36571428571426, 84.819999999999993, 98.560000000000002, 98.560000000000002},
                                  {112.36571428571426, 84.819999999999993, 98.560000000000002, 119.56}},
                    PinnedCellRow{"nineOn2560",
                                  1,
                                  {279.77142857142854, 34, 236.25142857142853, 223.19999999999999},
                                  {348.61714285714282, 84.819999999999993, 98.560000000000002, 98.560000000000002},
                                  {348.61714285714277, 84.819999999999993, 98.560000000000002, 119.56}},
                    PinnedCellRow{"nineOn2560",
                                  8,
                                  {279.77142857142854, 257.19999999999999, 236.25142857142853, 223.19999999999999},
                                  {348.61714285714282, 308.01999999999998, 98.560000000000002, 98.560000000000002},
                                  {348.61714285714277, 308.01999999999998, 98.560000000000002, 119.56}}),
    [](const testing::TestParamInfo<PinnedCellRow> &info) {
        // Cell numbers repeat across layouts, so the layout name and the cell index together keep
        // each generated test name unique.
        return std::string(info.param.layout) + "_cell" + std::to_string(info.param.cell);
    });

struct PinnedHitRow
{
    const char *name;
    // Probe point in the same panel-relative coordinates as the cell frames.
    QPointF point;
    // Expected member index on the page, or nullopt where nothing is hit.
    std::optional<int> cell;
};

class FolderPinnedHitTable : public testing::TestWithParam<PinnedHitRow>
{
};

TEST_P(FolderPinnedHitTable, TheSamePointHitsTheSameMember)
{
    const PinnedHitRow &row = GetParam();
    // Everything before the first underscore is the layout name, e.g. "twelveOn1440" from
    // "twelveOn1440_cell0HitCentre"; a name with no underscore would be used whole.
    const std::string layoutName = std::string(row.name).substr(0, std::string(row.name).find('_'));
    double side = 0;
    const QList<QRectF> cells = pageCells(cellLayoutCase(layoutName.c_str()), &side);
    EXPECT_EQ(FolderOverlayGeometry::hitIndex(cells, row.point, side), row.cell);
}

// The HitTopLeft and HitBottomRight probes sit exactly on the hit rectangle's corners, x + width
// and y + height included, and still hit: 54.3806 + 73.0903 = 127.4709 and 55.7049 + 94.0903 =
// 149.7951. The other probes miss, even on the cell edges. These are the probes just outside each
// hit edge, the slot one cell width past the last member and the point one row height below it.
INSTANTIATE_TEST_SUITE_P(
    Folder, FolderPinnedHitTable,
    testing::Values(
        PinnedHitRow{"twelveOn1440_cell0HitCentre", {90.925714285714278, 102.75}, 0},
        PinnedHitRow{"twelveOn1440_cell0HitTopLeft", {54.380571428571422, 55.704857142857144}, 0},
        PinnedHitRow{"twelveOn1440_cell0HitBottomRight", {127.47085714285714, 149.79514285714285}, 0},
        PinnedHitRow{"twelveOn1440_cell0LeftOfHit", {54.380571428571415, 102.75}, std::nullopt},
        PinnedHitRow{"twelveOn1440_cell0RightOfHit", {127.47085714285716, 102.75}, std::nullopt},
        PinnedHitRow{"twelveOn1440_cell0AboveHit", {90.925714285714278, 55.704857142857136}, std::nullopt},
        PinnedHitRow{"twelveOn1440_cell0BelowHit", {90.925714285714278, 149.79514285714288}, std::nullopt},
        PinnedHitRow{"twelveOn1440_cell0CellLeftEdge", {24.48, 102.75}, std::nullopt},
        PinnedHitRow{"twelveOn1440_cell0CellRightEdge", {157.37142857142854, 102.75}, std::nullopt},
        PinnedHitRow{"twelveOn1440_cell0CellTopEdge", {90.925714285714278, 34}, std::nullopt},
        PinnedHitRow{"twelveOn1440_cell0CellBottomEdge", {90.925714285714278, 173.5}, std::nullopt},
        PinnedHitRow{"twelveOn1440_cell0CellCorner", {24.48, 34}, std::nullopt},
        PinnedHitRow{"twelveOn1440_cell11HitCentre", {622.49142857142851, 242.25}, 11},
        PinnedHitRow{"twelveOn1440_cell11HitTopLeft", {585.94628571428564, 195.20485714285715}, 11},
        PinnedHitRow{"twelveOn1440_cell11HitBottomRight", {659.03657142857139, 289.29514285714288}, 11},
        PinnedHitRow{"twelveOn1440_cell11LeftOfHit", {585.94628571428552, 242.25}, std::nullopt},
        PinnedHitRow{"twelveOn1440_cell11RightOfHit", {659.03657142857151, 242.25}, std::nullopt},
        PinnedHitRow{"twelveOn1440_cell11AboveHit", {622.49142857142851, 195.20485714285712}, std::nullopt},
        PinnedHitRow{"twelveOn1440_cell11BelowHit", {622.49142857142851, 289.29514285714293}, std::nullopt},
        PinnedHitRow{"twelveOn1440_cell11CellLeftEdge", {556.04571428571421, 242.25}, std::nullopt},
        PinnedHitRow{"twelveOn1440_cell11CellRightEdge", {688.93714285714282, 242.25}, std::nullopt},
        PinnedHitRow{"twelveOn1440_cell11CellTopEdge", {622.49142857142851, 173.5}, std::nullopt},
        PinnedHitRow{"twelveOn1440_cell11CellBottomEdge", {622.49142857142851, 313}, std::nullopt},
        PinnedHitRow{"twelveOn1440_cell11CellCorner", {556.04571428571421, 173.5}, std::nullopt},
        PinnedHitRow{"twelveOn1440_emptySlotAfterLast", {755.38285714285712, 242.25}, std::nullopt},
        PinnedHitRow{"twelveOn1440_belowLastRow", {622.49142857142851, 381.75}, std::nullopt},
        PinnedHitRow{"twelveOn1440_outside", {-1, -1}, std::nullopt},
        PinnedHitRow{"fortyCappedFirstPage_cell0HitCentre", {82.085714285714275, 86.599999999999994}, 0},
        PinnedHitRow{"fortyCappedFirstPage_cell0HitTopLeft", {52.069714285714269, 46.083999999999996}, 0},
        PinnedHitRow{"fortyCappedFirstPage_cell0HitBottomRight", {112.10171428571428, 127.11600000000001}, 0},
        PinnedHitRow{"fortyCappedFirstPage_cell0LeftOfHit", {52.069714285714262, 86.599999999999994}, std::nullopt},
        PinnedHitRow{"fortyCappedFirstPage_cell0RightOfHit", {112.10171428571429, 86.599999999999994}, std::nullopt},
        PinnedHitRow{"fortyCappedFirstPage_cell0AboveHit", {82.085714285714275, 46.083999999999989}, std::nullopt},
        PinnedHitRow{"fortyCappedFirstPage_cell0BelowHit", {82.085714285714275, 127.11600000000003}, std::nullopt},
        PinnedHitRow{"fortyCappedFirstPage_cell0CellLeftEdge", {22.099999999999998, 86.599999999999994}, std::nullopt},
        PinnedHitRow{"fortyCappedFirstPage_cell0CellRightEdge", {142.07142857142856, 86.599999999999994}, std::nullopt},
        PinnedHitRow{"fortyCappedFirstPage_cell0CellTopEdge", {82.085714285714275, 34}, std::nullopt},
        PinnedHitRow{
            "fortyCappedFirstPage_cell0CellBottomEdge", {82.085714285714275, 141.19999999999999}, std::nullopt},
        PinnedHitRow{"fortyCappedFirstPage_cell0CellCorner", {22.099999999999998, 34}, std::nullopt},
        PinnedHitRow{"fortyCappedFirstPage_cell34HitCentre", {801.9142857142856, 515.39999999999998}, 34},
        PinnedHitRow{"fortyCappedFirstPage_cell34HitTopLeft", {771.89828571428563, 474.88400000000001}, 34},
        PinnedHitRow{"fortyCappedFirstPage_cell34HitBottomRight", {831.93028571428567, 555.91600000000005}, 34},
        PinnedHitRow{"fortyCappedFirstPage_cell34LeftOfHit", {771.89828571428552, 515.39999999999998}, std::nullopt},
        PinnedHitRow{"fortyCappedFirstPage_cell34RightOfHit", {831.93028571428579, 515.39999999999998}, std::nullopt},
        PinnedHitRow{"fortyCappedFirstPage_cell34AboveHit", {801.9142857142856, 474.88399999999996}, std::nullopt},
        PinnedHitRow{"fortyCappedFirstPage_cell34BelowHit", {801.9142857142856, 555.91600000000017}, std::nullopt},
        PinnedHitRow{"fortyCappedFirstPage_cell34CellLeftEdge", {741.92857142857133, 515.39999999999998}, std::nullopt},
        PinnedHitRow{
            "fortyCappedFirstPage_cell34CellRightEdge", {861.89999999999986, 515.39999999999998}, std::nullopt},
        PinnedHitRow{"fortyCappedFirstPage_cell34CellTopEdge", {801.9142857142856, 462.80000000000001}, std::nullopt},
        PinnedHitRow{"fortyCappedFirstPage_cell34CellBottomEdge", {801.9142857142856, 570}, std::nullopt},
        PinnedHitRow{"fortyCappedFirstPage_cell34CellCorner", {741.92857142857133, 462.80000000000001}, std::nullopt},
        PinnedHitRow{"fortyCappedFirstPage_emptySlotAfterLast", {921.88571428571413, 515.39999999999998}, std::nullopt},
        PinnedHitRow{"fortyCappedFirstPage_belowLastRow", {801.9142857142856, 622.60000000000002}, std::nullopt},
        PinnedHitRow{"fortyCappedFirstPage_outside", {-1, -1}, std::nullopt},
        PinnedHitRow{"fortyCappedLastPage_cell0HitCentre", {82.085714285714275, 86.599999999999994}, 0},
        PinnedHitRow{"fortyCappedLastPage_cell0HitTopLeft", {52.069714285714269, 46.083999999999996}, 0},
        PinnedHitRow{"fortyCappedLastPage_cell0HitBottomRight", {112.10171428571428, 127.11600000000001}, 0},
        PinnedHitRow{"fortyCappedLastPage_cell0LeftOfHit", {52.069714285714262, 86.599999999999994}, std::nullopt},
        PinnedHitRow{"fortyCappedLastPage_cell0RightOfHit", {112.10171428571429, 86.599999999999994}, std::nullopt},
        PinnedHitRow{"fortyCappedLastPage_cell0AboveHit", {82.085714285714275, 46.083999999999989}, std::nullopt},
        PinnedHitRow{"fortyCappedLastPage_cell0BelowHit", {82.085714285714275, 127.11600000000003}, std::nullopt},
        PinnedHitRow{"fortyCappedLastPage_cell0CellLeftEdge", {22.099999999999998, 86.599999999999994}, std::nullopt},
        PinnedHitRow{"fortyCappedLastPage_cell0CellRightEdge", {142.07142857142856, 86.599999999999994}, std::nullopt},
        PinnedHitRow{"fortyCappedLastPage_cell0CellTopEdge", {82.085714285714275, 34}, std::nullopt},
        PinnedHitRow{"fortyCappedLastPage_cell0CellBottomEdge", {82.085714285714275, 141.19999999999999}, std::nullopt},
        PinnedHitRow{"fortyCappedLastPage_cell0CellCorner", {22.099999999999998, 34}, std::nullopt},
        PinnedHitRow{"fortyCappedLastPage_cell4HitCentre", {561.97142857142853, 86.599999999999994}, 4},
        PinnedHitRow{"fortyCappedLastPage_cell4HitTopLeft", {531.95542857142857, 46.083999999999996}, 4},
        PinnedHitRow{"fortyCappedLastPage_cell4HitBottomRight", {591.98742857142861, 127.11600000000001}, 4},
        PinnedHitRow{"fortyCappedLastPage_cell4LeftOfHit", {531.95542857142846, 86.599999999999994}, std::nullopt},
        PinnedHitRow{"fortyCappedLastPage_cell4RightOfHit", {591.98742857142872, 86.599999999999994}, std::nullopt},
        PinnedHitRow{"fortyCappedLastPage_cell4AboveHit", {561.97142857142853, 46.083999999999989}, std::nullopt},
        PinnedHitRow{"fortyCappedLastPage_cell4BelowHit", {561.97142857142853, 127.11600000000003}, std::nullopt},
        PinnedHitRow{"fortyCappedLastPage_cell4CellLeftEdge", {501.98571428571421, 86.599999999999994}, std::nullopt},
        PinnedHitRow{"fortyCappedLastPage_cell4CellRightEdge", {621.9571428571428, 86.599999999999994}, std::nullopt},
        PinnedHitRow{"fortyCappedLastPage_cell4CellTopEdge", {561.97142857142853, 34}, std::nullopt},
        PinnedHitRow{"fortyCappedLastPage_cell4CellBottomEdge", {561.97142857142853, 141.19999999999999}, std::nullopt},
        PinnedHitRow{"fortyCappedLastPage_cell4CellCorner", {501.98571428571421, 34}, std::nullopt},
        PinnedHitRow{"fortyCappedLastPage_emptySlotAfterLast", {681.94285714285706, 86.599999999999994}, std::nullopt},
        PinnedHitRow{"fortyCappedLastPage_belowLastRow", {561.97142857142853, 193.80000000000001}, std::nullopt},
        PinnedHitRow{"fortyCappedLastPage_outside", {-1, -1}, std::nullopt},
        PinnedHitRow{"threeNarrowSmallIcons_cell0HitCentre", {66.857142857142861, 81}, 0},
        PinnedHitRow{"threeNarrowSmallIcons_cell0HitTopLeft", {44.457142857142856, 48.099999999999994}, 0},
        PinnedHitRow{"threeNarrowSmallIcons_cell0HitBottomRight", {89.257142857142867, 113.90000000000001}, 0},
        PinnedHitRow{"threeNarrowSmallIcons_cell0LeftOfHit", {44.457142857142848, 81}, std::nullopt},
        PinnedHitRow{"threeNarrowSmallIcons_cell0RightOfHit", {89.257142857142881, 81}, std::nullopt},
        PinnedHitRow{"threeNarrowSmallIcons_cell0AboveHit", {66.857142857142861, 48.099999999999987}, std::nullopt},
        PinnedHitRow{"threeNarrowSmallIcons_cell0BelowHit", {66.857142857142861, 113.90000000000002}, std::nullopt},
        PinnedHitRow{"threeNarrowSmallIcons_cell0CellLeftEdge", {18, 81}, std::nullopt},
        PinnedHitRow{"threeNarrowSmallIcons_cell0CellRightEdge", {115.71428571428571, 81}, std::nullopt},
        PinnedHitRow{"threeNarrowSmallIcons_cell0CellTopEdge", {66.857142857142861, 34}, std::nullopt},
        PinnedHitRow{"threeNarrowSmallIcons_cell0CellBottomEdge", {66.857142857142861, 130}, std::nullopt},
        PinnedHitRow{"threeNarrowSmallIcons_cell0CellCorner", {18, 34}, std::nullopt},
        PinnedHitRow{"threeNarrowSmallIcons_cell2HitCentre", {262.28571428571428, 81}, 2},
        PinnedHitRow{"threeNarrowSmallIcons_cell2HitTopLeft", {239.88571428571427, 48.099999999999994}, 2},
        PinnedHitRow{"threeNarrowSmallIcons_cell2HitBottomRight", {284.68571428571425, 113.90000000000001}, 2},
        PinnedHitRow{"threeNarrowSmallIcons_cell2LeftOfHit", {239.88571428571424, 81}, std::nullopt},
        PinnedHitRow{"threeNarrowSmallIcons_cell2RightOfHit", {284.68571428571431, 81}, std::nullopt},
        PinnedHitRow{"threeNarrowSmallIcons_cell2AboveHit", {262.28571428571428, 48.099999999999987}, std::nullopt},
        PinnedHitRow{"threeNarrowSmallIcons_cell2BelowHit", {262.28571428571428, 113.90000000000002}, std::nullopt},
        PinnedHitRow{"threeNarrowSmallIcons_cell2CellLeftEdge", {213.42857142857142, 81}, std::nullopt},
        PinnedHitRow{"threeNarrowSmallIcons_cell2CellRightEdge", {311.14285714285711, 81}, std::nullopt},
        PinnedHitRow{"threeNarrowSmallIcons_cell2CellTopEdge", {262.28571428571428, 34}, std::nullopt},
        PinnedHitRow{"threeNarrowSmallIcons_cell2CellBottomEdge", {262.28571428571428, 130}, std::nullopt},
        PinnedHitRow{"threeNarrowSmallIcons_cell2CellCorner", {213.42857142857142, 34}, std::nullopt},
        PinnedHitRow{"threeNarrowSmallIcons_emptySlotAfterLast", {360, 81}, std::nullopt},
        PinnedHitRow{"threeNarrowSmallIcons_belowLastRow", {262.28571428571428, 177}, std::nullopt},
        PinnedHitRow{"threeNarrowSmallIcons_outside", {-1, -1}, std::nullopt},
        PinnedHitRow{"nineOn2560_cell0HitCentre", {161.64571428571426, 144.59999999999999}, 0},
        PinnedHitRow{"nineOn2560_cell0HitTopLeft", {112.36571428571426, 84.819999999999993}, 0},
        PinnedHitRow{"nineOn2560_cell0HitBottomRight", {210.92571428571426, 204.38}, 0},
        PinnedHitRow{"nineOn2560_cell0LeftOfHit", {112.36571428571425, 144.59999999999999}, std::nullopt},
        PinnedHitRow{"nineOn2560_cell0RightOfHit", {210.92571428571429, 144.59999999999999}, std::nullopt},
        PinnedHitRow{"nineOn2560_cell0AboveHit", {161.64571428571426, 84.819999999999979}, std::nullopt},
        PinnedHitRow{"nineOn2560_cell0BelowHit", {161.64571428571426, 204.38000000000002}, std::nullopt},
        PinnedHitRow{"nineOn2560_cell0CellLeftEdge", {43.519999999999996, 144.59999999999999}, std::nullopt},
        PinnedHitRow{"nineOn2560_cell0CellRightEdge", {279.77142857142854, 144.59999999999999}, std::nullopt},
        PinnedHitRow{"nineOn2560_cell0CellTopEdge", {161.64571428571426, 34}, std::nullopt},
        PinnedHitRow{"nineOn2560_cell0CellBottomEdge", {161.64571428571426, 257.19999999999999}, std::nullopt},
        PinnedHitRow{"nineOn2560_cell0CellCorner", {43.519999999999996, 34}, std::nullopt},
        PinnedHitRow{"nineOn2560_cell8HitCentre", {397.89714285714274, 367.79999999999995}, 8},
        PinnedHitRow{"nineOn2560_cell8HitTopLeft", {348.61714285714277, 308.01999999999998}, 8},
        PinnedHitRow{"nineOn2560_cell8HitBottomRight", {447.17714285714277, 427.57999999999998}, 8},
        PinnedHitRow{"nineOn2560_cell8LeftOfHit", {348.61714285714271, 367.79999999999995}, std::nullopt},
        PinnedHitRow{"nineOn2560_cell8RightOfHit", {447.17714285714283, 367.79999999999995}, std::nullopt},
        PinnedHitRow{"nineOn2560_cell8AboveHit", {397.89714285714274, 308.01999999999992}, std::nullopt},
        PinnedHitRow{"nineOn2560_cell8BelowHit", {397.89714285714274, 427.58000000000004}, std::nullopt},
        PinnedHitRow{"nineOn2560_cell8CellLeftEdge", {279.77142857142854, 367.79999999999995}, std::nullopt},
        PinnedHitRow{"nineOn2560_cell8CellRightEdge", {516.02285714285711, 367.79999999999995}, std::nullopt},
        PinnedHitRow{"nineOn2560_cell8CellTopEdge", {397.89714285714274, 257.19999999999999}, std::nullopt},
        PinnedHitRow{"nineOn2560_cell8CellBottomEdge", {397.89714285714274, 480.39999999999998}, std::nullopt},
        PinnedHitRow{"nineOn2560_cell8CellCorner", {279.77142857142854, 257.19999999999999}, std::nullopt},
        PinnedHitRow{"nineOn2560_emptySlotAfterLast", {634.14857142857124, 367.79999999999995}, std::nullopt},
        PinnedHitRow{"nineOn2560_belowLastRow", {397.89714285714274, 591}, std::nullopt},
        PinnedHitRow{"nineOn2560_outside", {-1, -1}, std::nullopt}),
    [](const testing::TestParamInfo<PinnedHitRow> &info) { return std::string(info.param.name); });

struct LabelRow
{
    const char *name;
    // Icon side in points that the label font is derived from.
    double iconSide;
    double fontSize;
};

class FolderLabelTable : public testing::TestWithParam<LabelRow>
{
};

TEST_P(FolderLabelTable, FontFollowsTheIconWithinLimits)
{
    // labelFontSize is static, so it depends on the icon side alone and not on any overlay size.
    EXPECT_NEAR(FolderOverlayGeometry::labelFontSize(GetParam().iconSide), GetParam().fontSize, kTolerance);
}

// The font is 0.16 x icon side held between 10 and 12.5: 74 gives 11.84, 50 gives 8 and rises to
// 10, and 90 gives 14.4 and is cut to 12.5.
INSTANTIATE_TEST_SUITE_P(Folder, FolderLabelTable,
                         testing::Values(LabelRow{"default", 74, 11.84}, LabelRow{"floor", 50, 10},
                                         LabelRow{"cap", 90, 12.5}),
                         [](const testing::TestParamInfo<LabelRow> &info) { return std::string(info.param.name); });

// --- Dots ------------------------------------------------------------------------------------------

struct DotClickRow
{
    const char *name;
    // Page count; with one page the strip selects nothing.
    int pages;
    // Click position along the strip, measured from its left edge.
    double x;
    std::optional<int> page;
};

class FolderDotsTable : public testing::TestWithParam<DotClickRow>
{
};

TEST_P(FolderDotsTable, TheWholeStripSelectsTheNearestPage)
{
    const DotClickRow &row = GetParam();
    // 200 is the same width the dotRect test below gives the strip, so the dot centres 84, 100 and
    // 116 hold here too.
    EXPECT_EQ(FolderDotsGeometry::pageAt(row.x, row.pages, 200), row.page);
}

// With centres at 84, 100 and 116, x = 70 lies left of every dot and picks page 0. x = 101 is one
// point from 100 and picks 1, and x = 190 lies past 116 and picks 2. A single page yields nullopt,
// so a click there changes nothing.
INSTANTIATE_TEST_SUITE_P(Folder, FolderDotsTable,
                         testing::Values(DotClickRow{"leftOfTheFirst", 3, 70, 0}, DotClickRow{"onTheMiddle", 3, 101, 1},
                                         DotClickRow{"rightOfTheLast", 3, 190, 2},
                                         DotClickRow{"onePageSelectsNothing", 1, 100, std::nullopt}),
                         [](const testing::TestParamInfo<DotClickRow> &info) { return std::string(info.param.name); });

TEST(FolderDotsGeometry, ThreeDotsAreCentredInTheStrip)
{
    // Dots are 16 points apart, and the middle centre is 100, half of the 200-point strip, so the
    // row is centred: 84 + 116 = 200.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(FolderDotsGeometry::dotRect(i, 3, QSizeF(200, 14)).center().x(), 84 + 16 * i, kTolerance);
    // The vertical centre is half the 14-point strip height.
    EXPECT_NEAR(FolderDotsGeometry::dotRect(0, 3, QSizeF(200, 14)).center().y(), 7, kTolerance);
}

} // namespace
