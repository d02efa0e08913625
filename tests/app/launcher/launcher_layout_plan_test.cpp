/*
 * Checks the launcher's layout and key functions, each a static call with no widget. They cover
 * the chrome frames around the grid for a view size, and when the wallpaper must be rendered
 * again. They also cover which pages and entries are shown for a requested page, device-pixel
 * snapping, and each tile's frame in paged, search and scroll modes. The last group is the action
 * a key takes in the search field or the view. Rows of inputs and expected outputs are fed
 * straight through the calls.
 */
#include "launcher/launcher_key_routing.h"
#include "launcher/launcher_layout_plan.h"

#include <gtest/gtest.h>

#include <QSet>

#include <cmath>
#include <limits>

namespace {

// Makes `count` application entries named app<first>, app<first+1>, and so on; the list is empty
// when count is 0 or less. With first = 3p, page p of the select rows holds app(3p) to app(3p+2).
QList<LayoutEntry> apps(int first, int count)
{
    QList<LayoutEntry> entries;
    for (int i = first; i < first + count; ++i)
        entries.append(LayoutEntry::app(QStringLiteral("app%1").arg(i)));
    return entries;
}

// The ids in order, so that two entry lists compare by what they hold and where.
QStringList ids(const QList<LayoutEntry> &entries)
{
    QStringList result;
    for (const LayoutEntry &entry : entries)
        result.append(entry.id);
    return result;
}

TEST(LauncherLayoutPlanTest, ChromeFramesForTheViewSize)
{
    // Both plates stand centred, 56 down and 42 high. At 1000 wide the plate is 400 wide, so x =
    // (1000 − 400) / 2 = 300; at 2000 wide it is 440, so x = 780. The plate widens with the view,
    // but far less than in proportion.
    const auto narrow = LauncherLayoutPlan::chrome(QSizeF(1000, 800), 0.16);
    EXPECT_EQ(narrow.searchPlate, QRectF(300, 56, 400, 42));
    const auto wide = LauncherLayoutPlan::chrome(QSizeF(2000, 1200), 0.16);
    EXPECT_EQ(wide.searchPlate, QRectF(780, 56, 440, 42));

    // At 1920 × 1080 the dots row ends at 1020 and the hint line at 1060, 20 above the bottom. The
    // settings button ends 24 in from the right. The grid frame is the one GridGeometry derives
    // for the whole view with inset 0.16.
    const auto hd = LauncherLayoutPlan::chrome(QSizeF(1920, 1080), 0.16);
    EXPECT_EQ(hd.pageDots, QRectF(0, 996, 1920, 24));
    EXPECT_EQ(hd.hintLabel, QRectF(0, 1040, 1920, 20));
    EXPECT_EQ(hd.settingsButton, QRectF(1824, 62, 72, 28));
    EXPECT_EQ(hd.grid, GridGeometry::contentRectIn(QRectF(0, 0, 1920, 1080), 0.16));
}

TEST(LauncherLayoutPlanTest, WallpaperIsRenderedAgainOnlyForRealSizeChanges)
{
    // Any real size after an empty one renders. A change of up to one pixel in either dimension
    // renders nothing, while a change of two in a single dimension does.
    EXPECT_TRUE(LauncherLayoutPlan::backdropNeedsRefresh(QSizeF(0, 0), QSizeF(1920, 1080)));
    EXPECT_FALSE(LauncherLayoutPlan::backdropNeedsRefresh(QSizeF(1920, 1080), QSizeF(1920.5, 1080.5)));
    EXPECT_FALSE(LauncherLayoutPlan::backdropNeedsRefresh(QSizeF(1920, 1080), QSizeF(1921, 1079)));
    EXPECT_TRUE(LauncherLayoutPlan::backdropNeedsRefresh(QSizeF(1920, 1080), QSizeF(1922, 1082)));
    EXPECT_TRUE(LauncherLayoutPlan::backdropNeedsRefresh(QSizeF(1920, 1080), QSizeF(1920, 1078)));
}

struct SelectRow
{
    const char *name;
    int pages;      // model pages of 3 entries each
    bool scroll;
    // Empty pages a drag added after the model's pages; a negative count counts as none.
    int transient;
    int requestedPage;
    // The expected page count, current page, number of entries shown, and whether the page dots
    // are hidden.
    int pageCount;
    int currentPage;
    int entryCount;
    bool dotsHidden;
};

class LauncherLayoutPlanSelectTest : public ::testing::TestWithParam<SelectRow>
{
};

TEST_P(LauncherLayoutPlanSelectTest, PagesCurrentPageAndEntries)
{
    const SelectRow &row = GetParam();
    QList<QList<LayoutEntry>> pages;
    for (int p = 0; p < row.pages; ++p)
        pages.append(apps(p * 3, 3));
    const auto shown = LauncherLayoutPlan::select(pages, row.scroll, row.transient, row.requestedPage);
    EXPECT_EQ(shown.pageCount, row.pageCount);
    EXPECT_EQ(shown.currentPage, row.currentPage);
    EXPECT_EQ(shown.entries.size(), row.entryCount);
    EXPECT_EQ(shown.dotsHidden, row.dotsHidden);
    // In paged mode a model page must show that page's entries in order; a transient page, past
    // the model's pages, is skipped here because it holds none.
    if (!row.scroll && row.currentPage < row.pages) {
        EXPECT_EQ(ids(shown.entries), ids(pages[row.currentPage]));
    }
}

// A requested page is clamped to 0 … pageCount − 1, so 9 with three pages gives 2. One page, or
// none, hides the dots. Scroll mode makes a single page of all nine entries and ignores the
// transient page.
INSTANTIATE_TEST_SUITE_P(
    Rows, LauncherLayoutPlanSelectTest,
    ::testing::Values(SelectRow{"firstPage", 3, false, 0, 0, 3, 0, 3, false},
                      SelectRow{"negativePageStartsAtZero", 3, false, 0, -3, 3, 0, 3, false},
                      SelectRow{"pageBeyondTheLastIsClamped", 3, false, 0, 9, 3, 2, 3, false},
                      SelectRow{"onePageHidesTheDots", 1, false, 0, 0, 1, 0, 3, true},
                      SelectRow{"noPagesStillOnePage", 0, false, 0, 4, 1, 0, 0, true},
                      // A drag added an empty page after the three model pages.
                      SelectRow{"transientPageIsEmpty", 3, false, 1, 3, 4, 3, 0, false},
                      SelectRow{"negativeTransientCountIgnored", 2, false, -5, 1, 2, 1, 3, false},
                      SelectRow{"scrollJoinsEveryPage", 3, true, 1, 2, 1, 0, 9, true}),
    [](const ::testing::TestParamInfo<SelectRow> &info) { return std::string(info.param.name); });

TEST(LauncherLayoutPlanTest, DevicePixelSnapping)
{
    // 10.26 × 2 = 20.52 device pixels rounds to 21, which is 10.5 points; at scale 1 it rounds to
    // 10.
    EXPECT_DOUBLE_EQ(LauncherLayoutPlan::snap(10.26, 2), 10.5);
    EXPECT_DOUBLE_EQ(LauncherLayoutPlan::snap(10.26, 1), 10);
    // Halves go away from zero: 2.5 device pixels become 3, -2.5 become -3.
    EXPECT_DOUBLE_EQ(LauncherLayoutPlan::snap(1.25, 2), 1.5);
    EXPECT_DOUBLE_EQ(LauncherLayoutPlan::snap(-1.25, 2), -1.5);
    // A scale of 0 or NaN snaps as scale 1 does.
    EXPECT_DOUBLE_EQ(LauncherLayoutPlan::snap(10.26, 0), 10);
    EXPECT_DOUBLE_EQ(LauncherLayoutPlan::snap(10.26, std::numeric_limits<double>::quiet_NaN()), 10);

    // A size snaps to at least one device pixel: width 0.1 and height 0 both become 0.5 at scale 2
    // and 1 at scale 1, while y = 3.1 snaps to 3.
    EXPECT_EQ(LauncherLayoutPlan::snapRect(QRectF(10.26, 3.1, 0.1, 0), 2), QRectF(10.5, 3, 0.5, 0.5));
    EXPECT_EQ(LauncherLayoutPlan::snapRect(QRectF(10.26, 3.1, 0.1, 0), 1), QRectF(10, 3, 1, 1));
}

class LauncherTileFrameTest : public ::testing::Test
{
protected:
    // A context on the grid area of a 1920 × 1080 view with side inset 0.16, at device scale 2
    // unless another scale is given.
    LauncherLayoutPlan::TileContext context(int columns, int rows, bool scroll, bool searching, int entryCount,
                                            double scale = 2)
    {
        LauncherLayoutPlan::TileContext c;
        c.gridRect = GridGeometry::contentRectIn(QRectF(0, 0, 1920, 1080), 0.16);
        c.geometry = GridGeometry(columns, rows, c.gridRect, 1);
        c.scrollMode = scroll;
        c.columns = columns;
        c.searching = searching;
        c.entryCount = entryCount;
        c.scale = scale;
        return c;
    }
};

TEST_F(LauncherTileFrameTest, SevenByFiveAtFullHd)
{
    // Paged mode without search: each of the 35 frames must be the geometry's own frame for that
    // index, snapped at scale 2, and must overlap no other.
    const auto c = context(7, 5, false, false, 35);
    const GridGeometry &g = c.geometry;
    QList<QRectF> frames;
    for (int i = 0; i < 35; ++i) {
        const QRectF frame = LauncherLayoutPlan::tileFrame(c, i);
        EXPECT_EQ(frame, LauncherLayoutPlan::snapRect(g.frame(i), 2)) << i;
        // Every edge lies on the device-pixel grid.
        EXPECT_DOUBLE_EQ(frame.x() * 2, std::round(frame.x() * 2));
        EXPECT_DOUBLE_EQ(frame.width() * 2, std::round(frame.width() * 2));
        // Snapping can move an edge slightly past the grid rect, so one point of slack is allowed.
        EXPECT_TRUE(c.gridRect.adjusted(-1, -1, 1, 1).contains(frame)) << i;
        frames.append(frame);
    }
    for (int i = 0; i < frames.size(); ++i)
        for (int j = i + 1; j < frames.size(); ++j)
            EXPECT_FALSE(frames[i].intersects(frames[j])) << i << " " << j;
    // Row by row: index 7 starts the second row under index 0.
    EXPECT_DOUBLE_EQ(frames[7].x(), frames[0].x());
    EXPECT_GT(frames[7].y(), frames[0].bottom());
    EXPECT_DOUBLE_EQ(frames[6].y(), frames[0].y());
    EXPECT_GT(frames[6].x(), frames[5].right());
}

TEST_F(LauncherTileFrameTest, ShortSearchRowIsCentred)
{
    const auto three = context(7, 5, false, true, 3, 1);
    const GridGeometry &g = three.geometry;
    const double pitch = g.cellSize.width() + g.horizontalSpacing;
    // Three results in seven columns leave four columns empty. Centring puts two pitches (cell
    // width plus spacing) before the first result, so each result moves right by 2 × pitch.
    EXPECT_NEAR(LauncherLayoutPlan::tileFrame(three, 0).x(), g.frame(0).x() + 2 * pitch, 0.5);
    EXPECT_NEAR(LauncherLayoutPlan::tileFrame(three, 2).x(), g.frame(2).x() + 2 * pitch, 0.5);

    // A full row of seven results, or three entries when not searching, stays where the geometry
    // puts it.
    for (const auto &c : {context(7, 5, false, true, 7, 1), context(7, 5, false, false, 3, 1)})
        EXPECT_EQ(LauncherLayoutPlan::tileFrame(c, 0), LauncherLayoutPlan::snapRect(g.frame(0), 1));
}

TEST_F(LauncherTileFrameTest, ScrollModeIsOneLongList)
{
    const auto c = context(7, 5, true, false, 15, 1);
    const GridGeometry &g = c.geometry;
    // With seven columns, index 9 is row 1, column 2. Scroll frames lie in the scrolled document,
    // where the top row starts 24 down and x counts from the grid rect's left edge.
    const QRectF ninth = LauncherLayoutPlan::tileFrame(c, 9);
    EXPECT_NEAR(ninth.y(), 24 + g.cellSize.height() + g.verticalSpacing, 0.5);
    EXPECT_NEAR(ninth.x(), g.origin.x() - c.gridRect.left() + 2 * (g.cellSize.width() + g.horizontalSpacing), 0.5);

    // 15 entries in 7 columns need ceil(15 / 7) = 3 rows; the document is those rows' pitches plus
    // 54.
    EXPECT_EQ(LauncherLayoutPlan::scrollRows(15, 7), 3);
    const double content = 3 * (g.cellSize.height() + g.verticalSpacing) + 54;
    EXPECT_DOUBLE_EQ(LauncherLayoutPlan::scrollDocumentHeight(15, 7, g, 100), content);
    // Never lower than the visible area.
    EXPECT_DOUBLE_EQ(LauncherLayoutPlan::scrollDocumentHeight(15, 7, g, content + 200), content + 200);
    // An empty list still takes one row.
    EXPECT_EQ(LauncherLayoutPlan::scrollRows(0, 7), 1);
}

// Columns come straight from the settings, which a settings change does not
// clamp: a grid of 0 or fewer columns must lay out as one column instead of
// dividing by zero.
TEST_F(LauncherTileFrameTest, ZeroOrNegativeColumnsNeverDivide)
{
    for (const int columns : {0, -1, -7}) {
        SCOPED_TRACE(columns);
        EXPECT_EQ(LauncherLayoutPlan::safeColumns(columns), 1);
        // Laid out as one column, 15 entries make 15 rows.
        EXPECT_EQ(LauncherLayoutPlan::scrollRows(15, columns), 15);
        for (const bool scroll : {false, true}) {
            auto c = context(columns, 5, scroll, true, 3, 1);
            const QRectF first = LauncherLayoutPlan::tileFrame(c, 0);
            const QRectF second = LauncherLayoutPlan::tileFrame(c, 1);
            // Each tile stands under the one before it, at the same x, with a finite, positive
            // width.
            EXPECT_DOUBLE_EQ(first.x(), second.x());
            EXPECT_GT(second.y(), first.y());
            EXPECT_TRUE(std::isfinite(first.width()) && first.width() > 0);
        }
        const GridGeometry g(columns, 5, QRectF(0, 0, 1200, 700));
        // More than 15 cell heights: one row per entry, plus the document's margins.
        EXPECT_GT(LauncherLayoutPlan::scrollDocumentHeight(15, columns, g, 0), 15 * g.cellSize.height());
    }
}

// One key to route. emptyQuery reaches only searchFieldKey and editing only viewKey, so each row's
// other flag has no effect.
struct KeyRow
{
    const char *name;
    bool inField;
    int key;
    bool emptyQuery;
    bool editing;
    LauncherKeyRouting::Action expected;
    // Closed by default, so most rows leave it out.
    bool folderOpen = false;
};

class LauncherKeyRoutingTest : public ::testing::TestWithParam<KeyRow>
{
};

TEST_P(LauncherKeyRoutingTest, Routes)
{
    const KeyRow &row = GetParam();
    const auto action = row.inField ? LauncherKeyRouting::searchFieldKey(row.key, row.emptyQuery, row.folderOpen)
                                    : LauncherKeyRouting::viewKey(row.key, row.editing, row.folderOpen);
    EXPECT_EQ(action, row.expected);
}

using A = LauncherKeyRouting::Action;
// In the field, Escape clears a non-empty query and hides on an empty one, Return and Enter open
// the first entry, the arrows turn pages, and Tab moves focus to the view. In the view, Return
// opens the first application only, and Tab passes on.
INSTANTIATE_TEST_SUITE_P(
    Rows, LauncherKeyRoutingTest,
    ::testing::Values(
        // Escape leaves the search first, then hides.
        KeyRow{"fieldEscapeWithText", true, Qt::Key_Escape, false, false, A::clearSearch},
        KeyRow{"fieldEscapeEmpty", true, Qt::Key_Escape, true, false, A::hide},
        KeyRow{"fieldEscapeEmptyWhileEditing", true, Qt::Key_Escape, true, true, A::hide},
        KeyRow{"fieldReturn", true, Qt::Key_Return, false, false, A::openFirstEntry},
        KeyRow{"fieldEnter", true, Qt::Key_Enter, true, false, A::openFirstEntry},
        KeyRow{"fieldLeft", true, Qt::Key_Left, false, false, A::previousPage},
        KeyRow{"fieldRight", true, Qt::Key_Right, true, false, A::nextPage},
        KeyRow{"fieldTab", true, Qt::Key_Tab, true, false, A::focusView},
        KeyRow{"fieldLetter", true, Qt::Key_A, true, false, A::passOn},
        KeyRow{"fieldBackspace", true, Qt::Key_Backspace, false, false, A::passOn},
        // With the focus on the view, Escape leaves edit mode before it hides.
        KeyRow{"viewEscapeEditing", false, Qt::Key_Escape, true, true, A::exitEditMode},
        KeyRow{"viewEscape", false, Qt::Key_Escape, false, false, A::hide},
        KeyRow{"viewLeft", false, Qt::Key_Left, true, false, A::previousPage},
        KeyRow{"viewRight", false, Qt::Key_Right, true, true, A::nextPage},
        KeyRow{"viewReturnOpensApplicationsOnly", false, Qt::Key_Return, true, false, A::openFirstApp},
        KeyRow{"viewTab", false, Qt::Key_Tab, true, false, A::passOn},
        KeyRow{"viewLetter", false, Qt::Key_B, true, false, A::passOn},
        // An open folder is the innermost thing: Escape closes it before
        // anything else, wherever the focus is.
        KeyRow{"viewEscapeFolderOpen", false, Qt::Key_Escape, true, false, A::closeFolder, true},
        KeyRow{"viewEscapeFolderOpenWhileEditing", false, Qt::Key_Escape, true, true, A::closeFolder, true},
        KeyRow{"fieldEscapeFolderOpenDuringSearch", true, Qt::Key_Escape, false, false, A::closeFolder, true},
        KeyRow{"viewLeftFolderOpen", false, Qt::Key_Left, true, false, A::previousPage, true},
        // The first entry of the grid lies under an open folder, out of
        // sight: Return does not open it.
        KeyRow{"fieldReturnFolderOpen", true, Qt::Key_Return, false, false, A::passOn, true},
        KeyRow{"viewEnterFolderOpen", false, Qt::Key_Enter, true, false, A::passOn, true}),
    [](const ::testing::TestParamInfo<KeyRow> &info) { return std::string(info.param.name); });

} // namespace
