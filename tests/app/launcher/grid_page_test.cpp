/*
 * Tests GridPage, which holds the grid's current page and page count. Every write clamps the
 * current page into the pages there are, and a count of zero is taken as one. pageChanged and
 * pageCountChanged are emitted only for real changes, once for each. The page is already clamped
 * by the time the new count is announced.
 */
#include "launcher/grid_page.h"

#include <QList>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace {

// One write to a grid of three pages showing `from`: the page and count
// after it, and what its listeners heard (only real changes, once each).
struct PageWriteCase
{
    const char *name;
    int from;
    std::function<void(GridPage &)> write;
    int page;
    int count;
    QList<int> pagesTold;
    QList<int> countsTold;
};

void PrintTo(const PageWriteCase &row, std::ostream *out)
{
    *out << row.name;
}

class GridPageWriteTest : public testing::TestWithParam<PageWriteCase>
{
};

// Collects the first argument of each emitted signal, in emission order.
QList<int> told(const QSignalSpy &spy)
{
    QList<int> values;
    for (const QList<QVariant> &call : spy)
        values.append(call.at(0).toInt());
    return values;
}

TEST_P(GridPageWriteTest, KeepsThePageWithinThePagesAndTellsOnlyRealChanges)
{
    GridPage page;
    // Spies are made after this setup, so only the write under test is counted.
    page.setPages(3, GetParam().from);
    QSignalSpy pageChanged(&page, &GridPage::pageChanged);
    QSignalSpy countChanged(&page, &GridPage::pageCountChanged);

    GetParam().write(page);

    EXPECT_EQ(page.currentPage(), GetParam().page);
    EXPECT_EQ(page.pageCount(), GetParam().count);
    EXPECT_EQ(told(pageChanged), GetParam().pagesTold);
    EXPECT_EQ(told(countChanged), GetParam().countsTold);
}

// For example, FewerPagesClampThePage starts on page 2 of 3 and shrinks to two pages, so the page
// becomes 1 and each signal fires once. NoPagesCountAsOne turns a count of 0 into 1 and clamps
// page 2 down to 0.
INSTANTIATE_TEST_SUITE_P(
    Writes, GridPageWriteTest,
    testing::Values(
        PageWriteCase{"AnotherPage", 0, [](GridPage &p) { p.setCurrentPage(2); }, 2, 3, {2}, {}},
        PageWriteCase{"TheSamePage", 1, [](GridPage &p) { p.setCurrentPage(1); }, 1, 3, {}, {}},
        PageWriteCase{"PastTheLastClampsToIt", 0, [](GridPage &p) { p.setCurrentPage(7); }, 2, 3, {2}, {}},
        PageWriteCase{"PastTheLastWhileOnIt", 2, [](GridPage &p) { p.setCurrentPage(7); }, 2, 3, {}, {}},
        PageWriteCase{"BeforeTheFirstWhileOnIt", 0, [](GridPage &p) { p.setCurrentPage(-1); }, 0, 3, {}, {}},
        PageWriteCase{"TwoTurnsTellTwice", 0, [](GridPage &p) { p.setCurrentPage(1); p.setCurrentPage(2); }, 2,
                      3, {1, 2}, {}},
        PageWriteCase{"TheSamePages", 1, [](GridPage &p) { p.setPages(3, 1); }, 1, 3, {}, {}},
        PageWriteCase{"MorePagesKeepThePage", 1, [](GridPage &p) { p.setPages(5, 1); }, 1, 5, {}, {5}},
        PageWriteCase{"FewerPagesClampThePage", 2, [](GridPage &p) { p.setPages(2, 2); }, 1, 2, {1}, {2}},
        PageWriteCase{"NoPagesCountAsOne", 2, [](GridPage &p) { p.setPages(0, 2); }, 0, 1, {0}, {1}},
        PageWriteCase{"FewerPagesOnTheFirst", 0, [](GridPage &p) { p.setPages(1, 0); }, 0, 1, {}, {1}}),
    [](const testing::TestParamInfo<PageWriteCase> &info) { return std::string(info.param.name); });

TEST(GridPage, ListenersNeverSeeThePageOutsideThePages)
{
    GridPage page;
    page.setPages(4, 3);
    QList<int> seen;
    // The listener reads the current page at the moment the count is announced.
    QObject::connect(&page, &GridPage::pageCountChanged, [&] { seen.append(page.currentPage()); });

    // Shrinking from four pages to two while on page 3 clamps the page to 1 before
    // pageCountChanged is emitted.
    page.setPages(2, 3);

    EXPECT_EQ(seen, QList<int>{1}) << "the count is told with the page already clamped to it";
}

} // namespace
