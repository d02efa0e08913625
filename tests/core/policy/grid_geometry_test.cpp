/*
 * Checks GridGeometry, which lays out a page of columns × rows cells, either over a content
 * rectangle or from cells the caller measured, together with its static helpers. The worked 7 × 5
 * page fixes the derived spacings, cell size, origin and icon side. Frames, point lookup and
 * drop-slot lookup are then checked against those numbers. Parameterised suites cover measured
 * grids, degenerate rectangles, counts and scales, the icon hit box, carving the content area out
 * of screen bounds, and splitting a list into pages. Each test builds its own grid, so no state
 * passes between them.
 */
#include "policy/grid_geometry.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QStringList>

#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

// NaN and infinity feed the degenerate cases below, each of which must still give finite origins
// and sizes that are not negative.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Compares a rectangle field by field within a tolerance, because cell widths such as 892 / 7 are
// not exact binary fractions.
void expectRect(const QRectF &got, double x, double y, double w, double h, double tolerance = 1e-9)
{
    EXPECT_NEAR(got.x(), x, tolerance);
    EXPECT_NEAR(got.y(), y, tolerance);
    EXPECT_NEAR(got.width(), w, tolerance);
    EXPECT_NEAR(got.height(), h, tolerance);
}

// The worked page: a 1000 × 600 content rectangle at (100, 50), 7 × 5.
class WorkedGridTest : public ::testing::Test
{
protected:
    // Seven columns by five rows: 1000 − 6 × 18 = 892 points of cells across and 600 − 4 × 24 =
    // 504 down, so each cell is 892 / 7 ≈ 127.43 by 504 / 5 = 100.8.
    GridGeometry grid{7, 5, QRectF(100, 50, 1000, 600)};
    const double cellWidth = 892.0 / 7;
    // A pitch is one cell plus one spacing, the step from one cell's left or top edge to the next
    // cell's.
    const double pitchX = 892.0 / 7 + 18;
    const double pitchY = 100.8 + 24;
};

TEST_F(WorkedGridTest, DerivedValues)
{
    EXPECT_EQ(grid.columns, 7);
    EXPECT_EQ(grid.rows, 5);
    EXPECT_EQ(grid.pageSize(), 35);
    EXPECT_DOUBLE_EQ(grid.horizontalSpacing, 18);
    EXPECT_DOUBLE_EQ(grid.verticalSpacing, 24);
    EXPECT_NEAR(grid.cellSize.width(), 127.428571, 1e-6);
    EXPECT_NEAR(grid.cellSize.height(), 100.8, 1e-9); // the height term, below 1.36 × width
    // 50.8 is the cell height less 50, which is below 0.6 × 127.43 ≈ 76.46, so the height bound
    // decides here.
    EXPECT_NEAR(grid.iconSide(), 50.8, 1e-9);
    // Cells fill the width exactly and the height here too.
    EXPECT_NEAR(grid.origin.x(), 100, 1e-9);
    EXPECT_NEAR(grid.origin.y(), 50, 1e-9);
    EXPECT_EQ(grid.contentRect, QRectF(100, 50, 1000, 600));
    EXPECT_EQ(grid.iconScale, 1);
}

TEST_F(WorkedGridTest, FramesRunRowByRow)
{
    // Frames run row by row: index 8 is row 1, column 1 (8 = 7 + 1), and index 34 is row 4, column
    // 6, the last cell of the page.
    expectRect(grid.frame(0), 100, 50, cellWidth, 100.8);
    expectRect(grid.frame(8), 100 + pitchX, 50 + pitchY, cellWidth, 100.8);
    expectRect(grid.frame(34), 100 + 6 * pitchX, 50 + 4 * pitchY, cellWidth, 100.8);
    // Past the last row: below the grid.
    expectRect(grid.frame(35), 100, 50 + 5 * pitchY, cellWidth, 100.8);
    // Column 6 ends at 100 + 6 × pitchX + cellWidth = 100 + 892 + 108 = 1100, which is the content
    // rectangle's right edge.
    EXPECT_NEAR(grid.frame(6).right(), 1100, 1e-9);
}

TEST_F(WorkedGridTest, IndexAtPoint)
{
    EXPECT_EQ(grid.index(grid.frame(8).center()), 8);
    EXPECT_EQ(grid.index(QPointF(100, 50)), 0); // minimum edges inclusive
    EXPECT_EQ(grid.index(grid.frame(34).center()), 34);
    // Maximum edge exclusive: the cell's right edge lies in the spacing.
    EXPECT_FALSE(grid.index(QPointF(grid.frame(0).right(), 60)).has_value());
    // These points fall in the 18-point column gap, in the 24-point row gap, left of or above the
    // origin, below the fifth row, or right of the grid, so none of them belongs to a cell.
    EXPECT_FALSE(grid.index(QPointF(100 + cellWidth + 5, 60)).has_value());
    EXPECT_FALSE(grid.index(QPointF(110, 50 + 100.8 + 10)).has_value());
    EXPECT_FALSE(grid.index(QPointF(99.9, 60)).has_value());
    EXPECT_FALSE(grid.index(QPointF(110, 49.9)).has_value());
    EXPECT_FALSE(grid.index(QPointF(110, 50 + 5 * pitchY + 1)).has_value());
    EXPECT_FALSE(grid.index(QPointF(1200, 60)).has_value());
}

// One drop position and entry count, with the slot insertionIndex must return; name labels the
// instance.
struct InsertionCase
{
    const char *name;
    double x;
    double y;
    int entryCount;
    int expected;
};

// Prints only the name, so a failing instance is reported by its case rather than by the struct's
// raw bytes.
void PrintTo(const InsertionCase &c, std::ostream *os)
{
    *os << c.name;
}

class InsertionIndexTest : public ::testing::TestWithParam<InsertionCase>
{
};

TEST_P(InsertionIndexTest, Slot)
{
    const InsertionCase &c = GetParam();
    // Each case is built on the worked 7 × 5 page, so the x positions in the cases refer to its
    // column layout.
    const GridGeometry grid(7, 5, QRectF(100, 50, 1000, 600));
    // A point takes a cell's own index left of that cell's centre less half a point, and the next
    // index from there rightwards: 163.71 − 0.5 = 163.21, so 163.3 gives 1 and 163.1 gives 0. At x
    // = 500 the point is in column 2, whose centre is about 454.6, hence slot 3 above the grid.
    // The point 1090, 560 lies right of column 6 in row 4, which is slot 35, cut down to the 12
    // entries.
    EXPECT_EQ(grid.insertionIndex(QPointF(c.x, c.y), c.entryCount), c.expected);
}

// Cell 0 spans x 100 ... 227.43 (centre 163.71), the spacing to 245.43.
INSTANTIATE_TEST_SUITE_P(
    Cases, InsertionIndexTest,
    ::testing::Values(InsertionCase{"LeftHalfOfFirstCell", 120, 60, 35, 0},
                      InsertionCase{"HalfPointLeftOfCentreIsRightHalf", 163.3, 60, 35, 1},
                      InsertionCase{"JustLeftOfThat", 163.1, 60, 35, 0},
                      InsertionCase{"SpacingRightOfCellIsStillASlot", 232, 60, 35, 1},
                      InsertionCase{"SecondRow", 120, 180, 35, 7},
                      InsertionCase{"RightHalfOfLastColumnIsNextRowStart", 1090, 60, 35, 7},
                      InsertionCase{"LeftOfGridOnRowZero", 10, 60, 35, 0},
                      InsertionCase{"AboveGrid", 500, -400, 35, 3},
                      InsertionCase{"RightOfGridClampsToLastColumn", 5000, 60, 35, 7},
                      InsertionCase{"FarBelowGridIsEntryCount", 500, 5000, 20, 20},
                      InsertionCase{"ClampedToEntryCount", 1090, 560, 12, 12},
                      InsertionCase{"NegativeEntryCountIsZero", 500, 300, -3, 0},
                      InsertionCase{"HugeRowDoesNotOverflow", 500, 1e300, 20, 20},
                      InsertionCase{"InfiniteRowDoesNotOverflow", 500, kInf, 20, 20},
                      InsertionCase{"InfiniteLeftIsFirstSlot", -kInf, 60, 20, 0},
                      InsertionCase{"NaNPointIsFirstSlot", kNaN, kNaN, 20, 0}),
    [](const ::testing::TestParamInfo<InsertionCase> &info) { return std::string(info.param.name); });

// A grid whose cells its owner measured: frames and the cell at a point come
// from the given origin, cell size and spacings, not from a content rectangle.
struct MeasuredCellCase
{
    const char *name;
    QPointF point;
    // Empty when the point lies in no cell.
    std::optional<int> cell;
};

class MeasuredCellGridTest : public testing::TestWithParam<MeasuredCellCase>
{
protected:
    // Three columns by two rows of 20 x 30 cells at (5, 7), 10 apart across and 6 down.
    const GridGeometry grid = GridGeometry::withCells(3, 2, QPointF(5, 7), QSizeF(20, 30), 10, 6);
};

TEST_P(MeasuredCellGridTest, CellAtPoint)
{
    // Index 4 is row 1, column 1 of this three-column grid: x = 5 + (20 + 10) = 35 and y = 7 + (30
    // + 6) = 43.
    expectRect(grid.frame(4), 35, 43, 20, 30);
    // Cell 0 covers x 5 to 25 and y 7 to 37, row 1 starts at y 43, and cell 5 covers x 65 to 85
    // and y 43 to 73; these place each point of the cases below.
    EXPECT_EQ(grid.index(GetParam().point), GetParam().cell);
}

INSTANTIATE_TEST_SUITE_P(GridGeometryTest, MeasuredCellGridTest,
                         testing::Values(MeasuredCellCase{"firstCellCorner", {5, 7}, 0},
                                         MeasuredCellCase{"fifthCellCorner", {35, 43}, 4},
                                         MeasuredCellCase{"rightEdgeExclusive", {25, 20}, std::nullopt},
                                         MeasuredCellCase{"inTheRowSpacing", {15, 40}, std::nullopt},
                                         MeasuredCellCase{"lastCellInside", {84.5, 72.5}, 5},
                                         MeasuredCellCase{"belowTheGrid", {15, 80}, std::nullopt}),
                         [](const testing::TestParamInfo<MeasuredCellCase> &info) {
                             return std::string(info.param.name);
                         });

TEST(GridGeometryTest, MeasuredCellsWithoutSpacingTouch)
{
    // No spacings are passed and the frames abut, so shared edges are compared for exact equality
    // rather than within a tolerance.
    const GridGeometry grid = GridGeometry::withCells(7, 5, QPointF(24.48, 34), QSizeF(132.89142857142855, 139.5));
    EXPECT_EQ(grid.frame(1).left(), grid.frame(0).right());
    EXPECT_EQ(grid.frame(7).top(), grid.frame(0).bottom());
    EXPECT_EQ(grid.index(QPointF(grid.frame(1).left(), 40)), 1) << "a shared edge belongs to the cell on its right";
    EXPECT_EQ(grid.iconScale, 1);
}

TEST(GridGeometryTest, ColumnsAndRowsBelowOneCountAsOne)
{
    // Counts of zero or below are raised to one, which leaves a single cell that must still be
    // found at its own centre.
    const GridGeometry grid(0, 0, QRectF(0, 0, 500, 500));
    EXPECT_EQ(grid.columns, 1);
    EXPECT_EQ(grid.rows, 1);
    EXPECT_EQ(grid.pageSize(), 1);
    const GridGeometry negative(-4, -9, QRectF(0, 0, 500, 500));
    EXPECT_EQ(negative.pageSize(), 1);
    EXPECT_EQ(negative.index(negative.frame(0).center()), 0);
}

TEST(GridGeometryTest, DefaultsAreSevenByFiveAtScaleOne)
{
    // Only a content rectangle is given, so columns, rows and icon scale take their defaults.
    const GridGeometry grid(QRectF(0, 0, 1000, 600));
    EXPECT_EQ(grid.columns, 7);
    EXPECT_EQ(grid.rows, 5);
    EXPECT_EQ(grid.iconScale, 1);
    EXPECT_EQ(GridGeometry::systemIconSide, 132);
}

TEST(GridGeometryTest, IconScaleClamped)
{
    // The scale is held between 0.75 and 1.25; NaN falls back to 1 and infinity clamps to the top.
    EXPECT_EQ(GridGeometry(7, 5, QRectF(0, 0, 1000, 600), 2).iconScale, 1.25);
    EXPECT_EQ(GridGeometry(7, 5, QRectF(0, 0, 1000, 600), 0.5).iconScale, 0.75);
    EXPECT_EQ(GridGeometry(7, 5, QRectF(0, 0, 1000, 600), kNaN).iconScale, 1);
    EXPECT_EQ(GridGeometry(7, 5, QRectF(0, 0, 1000, 600), kInf).iconScale, 1.25);
}

TEST(GridGeometryTest, TallCellsCappedAndCentredVertically)
{
    // Cells are 89.2 wide, (700 − 6 × 12.6) / 7. Their natural height, (2000 − 320) / 5 = 336, is
    // above 1.36 × 89.2 = 121.312, so the height is capped there. The five rows plus four 80-point
    // spacings, 926.56 in all, are centred: origin y = (2000 − 926.56) / 2 = 536.72.
    const GridGeometry grid(7, 5, QRectF(0, 0, 700, 2000));
    EXPECT_NEAR(grid.horizontalSpacing, 12.6, 1e-9);
    EXPECT_NEAR(grid.verticalSpacing, 80, 1e-9);
    EXPECT_NEAR(grid.cellSize.width(), 89.2, 1e-9);
    EXPECT_NEAR(grid.cellSize.height(), 89.2 * 1.36, 1e-9);
    EXPECT_NEAR(grid.origin.y(), (2000 - (89.2 * 1.36 * 5 + 320)) / 2, 1e-9);
    // The icon stays 50 points shorter than the cell, but never below 48.
    EXPECT_NEAR(grid.iconSide(), std::min(89.2 * 0.6, 89.2 * 1.36 - 50), 1e-9);
}

TEST(GridGeometryTest, LargeCellsCapIconAtSystemSide)
{
    // These cells are large enough that the icon stops at systemIconSide times the scale: 132 ×
    // 1.25 = 165.
    const GridGeometry grid(4, 3, QRectF(0, 0, 2000, 1400), 1.25);
    EXPECT_NEAR(grid.iconSide(), 132 * 1.25, 1e-9);
}

// One malformed set of inputs; every one must still give a grid whose answers stay in range.
struct DegenerateCase
{
    const char *name;
    int columns;
    int rows;
    QRectF rect;
    double iconScale;
};

void PrintTo(const DegenerateCase &c, std::ostream *os)
{
    *os << c.name;
}

class DegenerateGridTest : public ::testing::TestWithParam<DegenerateCase>
{
};

// Too small, empty, inside out or no number at all: cells shrink to nothing
// rather than turning negative, and no question about the page misbehaves.
TEST_P(DegenerateGridTest, EmptyFramesNeverNegative)
{
    const DegenerateCase &c = GetParam();
    const GridGeometry grid(c.columns, c.rows, c.rect, c.iconScale);
    EXPECT_GE(grid.cellSize.width(), 0);
    EXPECT_GE(grid.cellSize.height(), 0);
    EXPECT_TRUE(std::isfinite(grid.origin.x()));
    EXPECT_TRUE(std::isfinite(grid.origin.y()));
    EXPECT_GE(grid.iconSide(), 0);
    EXPECT_GE(grid.pageSize(), 1);
    // Probes the first cells, the last cell of the page and both int extremes, where index
    // arithmetic is most likely to go out of range.
    for (int i : {0, 1, grid.pageSize() - 1, INT_MAX, INT_MIN}) {
        const QRectF frame = grid.frame(i);
        EXPECT_GE(frame.width(), 0) << i;
        EXPECT_GE(frame.height(), 0) << i;
    }
    // Points at the origin, at NaN, at mixed infinities and at a huge finite value: any hit must
    // name a cell of the page, and any slot must lie from 0 to 10.
    for (const QPointF &p : {grid.origin, QPointF(kNaN, kNaN), QPointF(kInf, -kInf), QPointF(1e300, 1e300)}) {
        const std::optional<int> hit = grid.index(p);
        if (hit) {
            EXPECT_GE(*hit, 0);
            EXPECT_LT(*hit, grid.pageSize());
        }
        const int slot = grid.insertionIndex(p, 10);
        EXPECT_GE(slot, 0);
        EXPECT_LE(slot, 10);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DegenerateGridTest,
    ::testing::Values(DegenerateCase{"NarrowerThanSpacings", 7, 5, QRectF(0, 0, 50, 50), 1},
                      DegenerateCase{"ZeroSize", 7, 5, QRectF(10, 10, 0, 0), 1},
                      DegenerateCase{"NegativeSize", 7, 5, QRectF(0, 0, -300, -200), 1},
                      DegenerateCase{"NaNRect", 7, 5, QRectF(kNaN, kNaN, kNaN, kNaN), kNaN},
                      DegenerateCase{"InfiniteRect", 7, 5, QRectF(-kInf, 0, kInf, kInf), 1},
                      DegenerateCase{"HugeGrid", INT_MAX, INT_MAX, QRectF(0, 0, 1000, 600), 1},
                      DegenerateCase{"NegativeGrid", INT_MIN, -1, QRectF(0, 0, 1000, 600), 1}),
    [](const ::testing::TestParamInfo<DegenerateCase> &info) { return std::string(info.param.name); });

TEST(GridGeometryTest, ZeroSizedGridGivesEmptyFrames)
{
    // A 50 × 50 rectangle leaves no room once the spacings are taken, so cells collapse to 0 × 0
    // rather than going negative, and with no cell there is no icon.
    const GridGeometry grid(7, 5, QRectF(0, 0, 50, 50));
    EXPECT_EQ(grid.cellSize, QSizeF(0, 0));
    EXPECT_TRUE(grid.frame(3).isEmpty());
    EXPECT_EQ(grid.iconSide(), 0);
    // No cell to hit, but a drop still finds a slot.
    EXPECT_FALSE(grid.index(QPointF(10, 10)).has_value());
}

TEST(GridGeometryTest, HugeGridPageSizeSaturates)
{
    // INT_MAX × 2 does not fit in int; the page size is held at INT_MAX instead of wrapping.
    EXPECT_EQ(GridGeometry(INT_MAX, 2, QRectF(0, 0, 10, 10)).pageSize(), INT_MAX);
}

TEST(GridGeometryIconHitRectTest, BoxAtTopCentredHorizontally)
{
    const QRectF cell(10, 20, 100, 140);
    // A 100 × 140 cell at (10, 20) with a 60-point icon: the box is centred across, x = 10 + (100
    // − 60) / 2 = 30, and starts at the cell's top. It is 26 taller than the icon when the flag is
    // true and 2 taller when false.
    expectRect(GridGeometry::iconHitRect(cell, 60, true), 30, 20, 60, 86);
    expectRect(GridGeometry::iconHitRect(cell, 60, false), 30, 20, 60, 62);
    // Slack widens the box only horizontally, never past the cell.
    expectRect(GridGeometry::iconHitRect(cell, 60, true, 10), 20, 20, 80, 86);
    // A slack of 100 would make 60 + 200 = 260, which is cut to the cell's 100; a 200-point icon
    // fills the whole cell.
    expectRect(GridGeometry::iconHitRect(cell, 60, true, 100), 10, 20, 100, 86);
    expectRect(GridGeometry::iconHitRect(cell, 200, true), 10, 20, 100, 140);
}

TEST(GridGeometryIconHitRectTest, EmptyCellReturnedUnchanged)
{
    // A cell of zero width or negative height comes back exactly as given, with no box carved out
    // of it.
    EXPECT_EQ(GridGeometry::iconHitRect(QRectF(5, 5, 0, 80), 60, true), QRectF(5, 5, 0, 80));
    EXPECT_EQ(GridGeometry::iconHitRect(QRectF(5, 5, 80, -1), 60, true), QRectF(5, 5, 80, -1));
}

TEST(GridGeometryIconHitRectTest, DegenerateSidesNeverGiveNegativeBoxes)
{
    const QRectF cell(0, 0, 100, 140);
    // Every pairing of a negative, NaN or infinite side with a negative, zero or NaN slack must
    // give a box between empty and the full cell.
    for (double side : {-50.0, kNaN, kInf}) {
        for (double slack : {-100.0, 0.0, kNaN}) {
            const QRectF box = GridGeometry::iconHitRect(cell, side, true, slack);
            EXPECT_GE(box.width(), 0) << side << " " << slack;
            EXPECT_GE(box.height(), 0) << side << " " << slack;
            EXPECT_LE(box.width(), 100);
            EXPECT_LE(box.height(), 140);
        }
    }
}

struct ContentCase
{
    const char *name;
    QRectF bounds;
    double ratio;
    double x;
    double y;
    double width;
    double height;
};

void PrintTo(const ContentCase &c, std::ostream *os)
{
    *os << c.name;
}

class ContentRectTest : public ::testing::TestWithParam<ContentCase>
{
};

TEST_P(ContentRectTest, CarvesGridArea)
{
    const ContentCase &c = GetParam();
    // The side inset is the bounds width × ratio, with the ratio held between 0.02 and 0.28 and
    // NaN taken as 0.16. With the default insets the top is 138, the height loses 250, and 220 is
    // the least height. At 2560 wide the width is capped at 1458 and centred: (2560 − 1458) / 2 =
    // 551. Empty or NaN bounds count as 1 × 1, which gives x 0.16 and width 0.68.
    expectRect(GridGeometry::contentRectIn(c.bounds, c.ratio), c.x, c.y, c.width, c.height);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ContentRectTest,
    ::testing::Values(
        // 1440 × 900: 1440 × 0.68 = 979.2 wide, 900 - 250 high.
        ContentCase{"Ordinary", QRectF(0, 0, 1440, 900), 0.16, 230.4, 138, 979.2, 650},
        ContentCase{"OffsetBounds", QRectF(100, 40, 1440, 900), 0.16, 330.4, 178, 979.2, 650},
        ContentCase{"VeryWideScreenCapped", QRectF(0, 0, 2560, 1080), 0.16, 551, 138, 1458, 830},
        ContentCase{"LowScreenKeeps220", QRectF(0, 0, 1440, 400), 0.16, 403.2, 138, 633.6, 220},
        ContentCase{"RatioAbove028Uses028", QRectF(0, 0, 1000, 800), 0.4, 280, 138, 440, 550},
        ContentCase{"RatioZeroUses002", QRectF(0, 0, 1000, 800), 0, 20, 138, 960, 550},
        ContentCase{"ZeroBoundsCountAsOnePoint", QRectF(), 0.16, 0.16, 138, 0.68, 220},
        ContentCase{"NegativeBoundsCountAsOnePoint", QRectF(0, 0, -500, -500), 0.16, 0.16, 138, 0.68, 220},
        ContentCase{"NaNBounds", QRectF(kNaN, kNaN, kNaN, kNaN), 0.16, 0.16, 138, 0.68, 220},
        ContentCase{"NaNRatioTakesDefault", QRectF(0, 0, 1440, 900), kNaN, 230.4, 138, 979.2, 650}),
    [](const ::testing::TestParamInfo<ContentCase> &info) { return std::string(info.param.name); });

TEST(GridGeometryContentRectTest, CustomInsets)
{
    // Insets of 50 and 50 take 100 off 900, leaving 800; a NaN or infinite inset falls back to its
    // default, which gives the Ordinary rectangle again.
    expectRect(GridGeometry::contentRectIn(QRectF(0, 0, 1440, 900), 0.16, 50, 50), 230.4, 50, 979.2, 800);
    expectRect(GridGeometry::contentRectIn(QRectF(0, 0, 1440, 900), 0.16, kNaN, kInf), 230.4, 138, 979.2, 650);
}

struct ChunkCase
{
    const char *name;
    int items;
    int pageSize;
    // Expected page lengths, in order.
    std::vector<int> pageSizes;
};

void PrintTo(const ChunkCase &c, std::ostream *os)
{
    *os << c.name;
}

class ChunkTest : public ::testing::TestWithParam<ChunkCase>
{
};

TEST_P(ChunkTest, SplitsInOrder)
{
    const ChunkCase &c = GetParam();
    QStringList items;
    for (int i = 0; i < c.items; ++i)
        items.append(QString::number(i));
    // A page size below one acts as one, an exact multiple leaves no trailing empty page, and an
    // empty list still yields one empty page.
    const QList<QStringList> pages = GridGeometry::chunk(items, c.pageSize);
    std::vector<int> sizes;
    QStringList flat;
    for (const QStringList &page : pages) {
        sizes.push_back(int(page.size()));
        flat.append(page);
    }
    EXPECT_EQ(sizes, c.pageSizes);
    // Joining the pages back together must restore the list, so no item is lost, duplicated or
    // reordered.
    EXPECT_EQ(flat, items);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChunkTest,
                         ::testing::Values(ChunkCase{"SevenByThree", 7, 3, {3, 3, 1}},
                                           ChunkCase{"ExactMultipleHasNoEmptyPage", 6, 3, {3, 3}},
                                           ChunkCase{"PageSizeZeroActsAsOne", 7, 0, {1, 1, 1, 1, 1, 1, 1}},
                                           ChunkCase{"NegativePageSizeActsAsOne", 2, -5, {1, 1}},
                                           ChunkCase{"EmptyListIsOneEmptyPage", 0, 35, {0}},
                                           ChunkCase{"HugePageSize", 3, INT_MAX, {3}}),
                         [](const ::testing::TestParamInfo<ChunkCase> &info) { return std::string(info.param.name); });

} // namespace
