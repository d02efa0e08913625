/*
 * Checks LauncherLayout::moveToSlot, which drops an entry at a visual slot described by page,
 * slot, page size, whether hidden apps are shown, and a paging mode. A case's text may list hidden
 * ids after a slash; layoutWithHidden parses that and described prints it back, so one string
 * compares both pages and hidden ids. A successful move reports where it took the entry from and
 * where it landed as flat positions. A refused move returns nothing and must leave the layout
 * equal to a copy taken before the call.
 */
#include "layout_test_util.h"

#include <gtest/gtest.h>

#include <climits>

using namespace layout_test;

namespace {

using Paging = LauncherLayout::SlotTarget::Paging;

// One move: the layout before (hidden applications after a slash, "a b / h"),
// the entry, where it goes, and the layout after ("none" when nothing moved)
// with where the move took the entry from and put it.
struct MoveCase
{
    const char *name;
    QString before;
    QString entryID;
    int page;
    int slot;
    int pageSize;
    bool showHidden;
    Paging paging;
    QString after;
    // The flat position counts only shown entries from the first page: in "a h b c / h" c is at 2.
    // It is empty when the entry was hidden or inside a folder.
    std::optional<int> from;
    int landed;
};

void PrintTo(const MoveCase &c, std::ostream *os)
{
    *os << c.name;
}

LauncherLayout layoutWithHidden(const QString &text)
{
    // Text before the slash goes to layoutOf, and each id after it is hidden; without a slash the
    // hidden part is empty.
    LauncherLayout layout = layoutOf(text.section(QLatin1Char('/'), 0, 0).trimmed());
    for (const QString &id : text.section(QLatin1Char('/'), 1).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        layout.hiddenIDs.insert(id);
    return layout;
}

QString described(const LauncherLayout &layout)
{
    // QSet order is unspecified, so sorting keeps the described text stable.
    QStringList hidden(layout.hiddenIDs.cbegin(), layout.hiddenIDs.cend());
    hidden.sort();
    return hidden.isEmpty() ? describe(layout.pages()) : describe(layout.pages()) + QStringLiteral(" / ") + hidden.join(' ');
}

class LayoutMoveToSlotTest : public ::testing::TestWithParam<MoveCase>
{
};

TEST_P(LayoutMoveToSlotTest, Moves)
{
    const MoveCase &c = GetParam();
    LauncherLayout layout = layoutWithHidden(c.before);
    // Copied so a refused move can be checked against the untouched layout.
    const LauncherLayout before = layout;
    const std::optional<LauncherLayout::SlotMove> moved =
        layout.moveToSlot(c.entryID, {c.page, c.slot, c.pageSize, c.showHidden, c.paging});
    if (c.after == QStringLiteral("none")) {
        EXPECT_FALSE(moved);
        EXPECT_EQ(layout, before) << "a refused move changes nothing";
        return;
    }
    ASSERT_TRUE(moved);
    EXPECT_EQ(str(described(layout)), str(c.after));
    EXPECT_EQ(moved->from, c.from);
    EXPECT_EQ(moved->landed, c.landed);
}

constexpr Paging recut = Paging::recut;
constexpr Paging keep = Paging::keepBreaks;

// recut re-cuts all shown entries into pages of the page size, while keepBreaks keeps the user's
// breaks and hands only overflow to the next page. A target slot is page times page size plus slot
// in flat order: page 1, slot 1, size 3 lands at 4. A slot past the end lands last. Dropping a
// hidden app while hidden apps are shown unhides it, and while they are not shown the move is
// refused. A negative page or slot, a missing id or a doubled "app:" prefix is refused too.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutMoveToSlotTest,
    ::testing::Values(
        // A scrolled grid: one page, the slot counting from the first entry.
        MoveCase{"FlatOrder", "a b c d | e f", "app:a", 0, 4, 4, false, recut, "b c d e | a f", 0, 4},
        MoveCase{"ForwardWithinAPageLandsAfterTheTarget", "a b c d", "app:a", 0, 2, 4, false, recut, "b c a d", 0, 2},
        MoveCase{"BackwardWithinAPage", "a b c d", "app:d", 0, 1, 4, false, recut, "a d b c", 3, 1},
        MoveCase{"OntoTheNextPage", "a b c | d e", "app:a", 1, 1, 3, false, recut, "b c d | e a", 0, 4},
        MoveCase{"OverflowOntoTheNextPage", "a b c | d e", "app:e", 0, 0, 3, false, recut, "e a b | c d", 4, 0},
        MoveCase{"OntoAFullLastPageOpensAPage", "[F:x,y,z] a | b c", "app:x", 1, 2, 2, false, keep,
                 "[F:y,z] a | b c | x", std::nullopt, 4},
        MoveCase{"RecutUnevenPages", "a | b c d |", "app:b", 0, 0, 2, false, recut, "b a | c d", 1, 0},
        MoveCase{"KeepTheUsersBreaks", "a | b c d", "app:d", 0, 1, 4, false, keep, "a | d b c", 3, 1},
        MoveCase{"KeptBreaksHandOnOnlyTheOverflow", "a b c | d | e f", "app:f", 0, 0, 3, false, keep,
                 "f a b | c d | e", 5, 0},
        MoveCase{"HiddenShownIsHiddenNoMore", "a b c / h k", "app:h", 0, 1, 4, true, recut, "a h b c / k",
                 std::nullopt, 1},
        MoveCase{"HiddenPastTheShownEndsThePages", "a b c / h", "app:h", 0, 7, 4, true, recut, "a b c h",
                 std::nullopt, 3},
        MoveCase{"HiddenNotShownStaysHidden", "a b c / h", "app:h", 0, 1, 4, false, recut, "none", std::nullopt, 0},
        MoveCase{"HiddenSkippedWhenCounting", "a h b c / h", "app:c", 0, 1, 4, false, keep, "a h c b / h", 2, 1},
        MoveCase{"FoundByBareIdentifier", "a b c", "c", 0, 0, 3, false, recut, "c a b", 2, 0},
        MoveCase{"BareStoredIdentifier", "a b ?c", "app:c", 0, 0, 3, false, recut, "?c a b", 2, 0},
        MoveCase{"FolderByItsIdentifier", "a [F:x,y] b", "folder:F", 0, 0, 3, false, recut, "[F:x,y] a b", 1, 0},
        MoveCase{"MemberLeavesItsFolderOfTwo", "a [F:x,y] b", "app:x", 0, 0, 4, false, keep, "x a y b", std::nullopt,
                 0},
        MoveCase{"SlotPastTheEndEndsThePages", "a b c", "app:a", 0, 9, 4, false, recut, "b c a", 0, 2},
        MoveCase{"PagePastTheEndEndsThePages", "a b c", "app:b", 7, 0, 4, false, keep, "a c b", 1, 2},
        // A page times the page size overflowed an int once: a far drop ends the pages.
        MoveCase{"HugePageWithoutOverflow", "a b c", "app:a", INT_MAX, INT_MAX, 35, false, recut, "b c a", 0, 2},
        // An application's identifier may read as a folder's entry id: each
        // is moved as itself, and the application stays hidden.
        MoveCase{"MemberNamedAsAFolderLeavesItsFolder", "[F:x,folder:G] [G:y,z]", "app:folder:G", 0, 0, 4, false,
                 keep, "folder:G x [G:y,z]", std::nullopt, 0},
        MoveCase{"FolderKeepsAnApplicationNamedAsItHidden", "a [G:y,z] / folder:G", "folder:G", 0, 0, 4, false,
                 recut, "[G:y,z] a / folder:G", 1, 0},
        MoveCase{"Missing", "a b", "app:z", 0, 0, 2, false, recut, "none", std::nullopt, 0},
        MoveCase{"OnlyOneAppPrefixIsStripped", "a b", "app:app:a", 0, 1, 2, false, recut, "none", std::nullopt, 0},
        MoveCase{"NegativePage", "a b", "app:a", -1, 0, 2, false, recut, "none", std::nullopt, 0},
        MoveCase{"NegativeSlot", "a b", "app:a", 0, -1, 2, false, keep, "none", std::nullopt, 0}),
    [](const ::testing::TestParamInfo<MoveCase> &info) { return std::string(info.param.name); });

} // namespace
