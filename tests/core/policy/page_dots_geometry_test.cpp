/*
 * Tests PageDotsGeometry, which lays out a centred row of 7-wide page dots, 15 apart, in a strip
 * of given width and maps a click back to a dot index. totalWidth, centerX and dotRect give the
 * layout, and index is the hit test. The hit test is checked against that layout with hand-worked
 * numbers, with non-finite input, and with rows too long for the strip.
 */
#include "policy/page_dots_geometry.h"

#include <gtest/gtest.h>

#include <ostream>

#include <climits>
#include <limits>
#include <optional>
#include <string>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(PageDotsGeometryTest, TotalWidth)
{
    // Each dot adds 15 except the last, which needs no trailing 8-point gap: 3 dots give 3 × 15 −
    // 8 = 37. No dots, or a negative count, give 0.
    EXPECT_EQ(PageDotsGeometry::totalWidth(-3), 0);
    EXPECT_EQ(PageDotsGeometry::totalWidth(0), 0);
    EXPECT_EQ(PageDotsGeometry::totalWidth(1), 7);
    EXPECT_EQ(PageDotsGeometry::totalWidth(2), 22);
    EXPECT_EQ(PageDotsGeometry::totalWidth(3), 37);
    // The expected value is computed in double, where an int product would overflow.
    EXPECT_EQ(PageDotsGeometry::totalWidth(INT_MAX), double(INT_MAX) * 15 - 8);
}

TEST(PageDotsGeometryTest, CentresAndRects)
{
    // The 37-wide row starts at (100 − 37) / 2 = 31.5, so dot 0's centre is 31.5 + 3.5 = 35, and
    // each following centre is 15 further along.
    EXPECT_EQ(PageDotsGeometry::centerX(0, 3, 100), 35);
    EXPECT_EQ(PageDotsGeometry::centerX(1, 3, 100), 50);
    EXPECT_EQ(PageDotsGeometry::centerX(2, 3, 100), 65);
    EXPECT_EQ(PageDotsGeometry::centerX(0, 1, 100), 50);
    // A 7 × 7 square around centre (50, 10): 50 − 3.5 = 46.5 and 10 − 3.5 = 6.5.
    EXPECT_EQ(PageDotsGeometry::dotRect(1, 3, 100, 20), QRectF(46.5, 6.5, 7, 7));
}

struct HitCase
{
    const char *name;
    double x;
    int count;
    std::optional<int> expected;
};

void PrintTo(const HitCase &c, std::ostream *os)
{
    *os << c.name;
}

class PageDotsHitTest : public ::testing::TestWithParam<HitCase>
{
};

TEST_P(PageDotsHitTest, Index)
{
    const HitCase &c = GetParam();
    // The point's y is never looked at.
    EXPECT_EQ(PageDotsGeometry::index(QPointF(c.x, 1000), c.count, 100), c.expected);
}

// A click within 7 of a centre, edges included, hits that dot. With centres 35, 50 and 65 the
// zones are 28–42, 43–57 and 58–72, leaving 0.5-wide gaps such as 42.5. A lone dot is never a
// target.
INSTANTIATE_TEST_SUITE_P(Cases, PageDotsHitTest,
                         ::testing::Values(HitCase{"ExactlySevenRightOfFirst", 42, 3, 0},
                                           HitCase{"SevenLeftOfSecond", 43, 3, 1},
                                           HitCase{"BetweenDots", 42.5, 3, std::nullopt},
                                           HitCase{"PastLastDot", 80, 3, std::nullopt},
                                           HitCase{"LeftEdgeOfFirst", 28, 3, 0},
                                           HitCase{"RightEdgeOfLast", 72, 3, 2},
                                           HitCase{"JustPastLast", 72.5, 3, std::nullopt},
                                           HitCase{"SingleDotNotClickable", 50, 1, std::nullopt},
                                           HitCase{"NoDots", 50, 0, std::nullopt},
                                           HitCase{"NaN", kNaN, 3, std::nullopt},
                                           HitCase{"Infinite", kInf, 3, std::nullopt}),
                         [](const ::testing::TestParamInfo<HitCase> &info) { return std::string(info.param.name); });

TEST(PageDotsGeometryTest, HitTestMatchesEveryDotOfALongRow)
{
    // 40 dots need 40 × 15 − 8 = 592 points, so they fit 700 at full size and the ±7 reach holds
    // for every dot.
    const int count = 40;
    const double width = 700;
    for (int i = 0; i < count; ++i) {
        const double c = PageDotsGeometry::centerX(i, count, width);
        EXPECT_EQ(PageDotsGeometry::index(QPointF(c - 7, 0), count, width), i);
        EXPECT_EQ(PageDotsGeometry::index(QPointF(c + 7, 0), count, width), i);
        EXPECT_FALSE(PageDotsGeometry::index(QPointF(c + 7.5, 0), count, width).has_value());
    }
}

// More pages than the strip holds at full size: the row shrinks into the
// strip, down to dots narrower than a pixel, so that every page keeps a dot
// on screen that shows it and that a click reaches.
struct RowCase
{
    const char *name;
    int count;
    double width;

    friend void PrintTo(const RowCase &row, std::ostream *out) { *out << row.name; }
};

class PageDotsRowTest : public ::testing::TestWithParam<RowCase>
{
};

TEST_P(PageDotsRowTest, EveryDotIsInTheStripAndHitAtItsCentre)
{
    const RowCase &c = GetParam();
    // Centres must rise strictly, so no two pages share a position even when dots shrink.
    double previous = -kInf;
    for (int i = 0; i < c.count; ++i) {
        const QRectF dot = PageDotsGeometry::dotRect(i, c.count, c.width, 20);
        ASSERT_GE(dot.left(), 0) << "dot " << i;
        ASSERT_LE(dot.right(), c.width) << "dot " << i;
        ASSERT_GT(dot.center().x(), previous) << "dot " << i;
        previous = dot.center().x();
        ASSERT_EQ(PageDotsGeometry::index(QPointF(dot.center().x(), 0), c.count, c.width), i) << "dot " << i;
    }
}

// At full size the crowded rows would need 200 × 15 − 8 = 2992 and 74992 points. 5000 dots in 1920
// leave about 0.38 of a point each.
INSTANTIATE_TEST_SUITE_P(Cases, PageDotsRowTest,
                         ::testing::Values(RowCase{"FitsAtFullSize", 40, 700},
                                           RowCase{"TwiceTheStrip", 200, 1500},
                                           RowCase{"NarrowerThanAPixel", 5000, 1920}),
                         [](const ::testing::TestParamInfo<RowCase> &info) { return std::string(info.param.name); });

TEST(PageDotsGeometryTest, HugeCountAnswersAtOnce)
{
    // The middle of the strip lies on the middle dot (INT_MAX is odd).
    EXPECT_EQ(PageDotsGeometry::index(QPointF(50, 0), INT_MAX, 100), INT_MAX / 2);
    // A NaN width gives no hit, even for a valid point.
    EXPECT_FALSE(PageDotsGeometry::index(QPointF(50, 0), INT_MAX, kNaN).has_value());
}

} // namespace
