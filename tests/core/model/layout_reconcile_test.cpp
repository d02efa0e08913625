/*
 * Checks LauncherLayout's whole-layout operations (append, normalizePages, recut, reconcile,
 * reorganize and applyNativeOrder) by writing each case as a before and an after in the compact
 * text form and comparing describe() output. WholeLayoutTest builds the layout from the before
 * text, puts the hidden ids straight into the set, runs the case's captured operation and compares
 * strings. ChangeCase checks that reconcile's returned flag agrees with whether the pages really
 * changed. Plain tests cover what a single before and after cannot show: reading order under
 * normalization, very large pages, unhide, what reconcile leaves alone, repair of inconsistent
 * entries, visiblePages and the name sort.
 */
#include "layout_test_util.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

using namespace layout_test;

namespace {

// One operation of the whole-layout kind, described by before and after.
struct WholeCase
{
    // Returned by caseName as the test's name suffix, so it must be a valid identifier that is
    // unique within its suite.
    const char *name;
    // Any other text is parsed, so an empty string gives one empty page and not zero pages.
    QString before;        // "-" for a layout without pages
    QStringList hidden;    // hiddenIDs before the operation
    // The factories below capture their arguments by value, so the stored lambda keeps its own
    // copies after the suite is instantiated.
    std::function<void(LauncherLayout &)> operation;
    // In describe() form: "" is a single empty page and " | " is two empty pages.
    QString after;
};

// Lets gtest print a case by its name instead of dumping the struct's bytes, which include a
// std::function.
void PrintTo(const WholeCase &c, std::ostream *os)
{
    *os << c.name;
}


class WholeLayoutTest : public ::testing::TestWithParam<WholeCase>
{
};

TEST_P(WholeLayoutTest, Produces)
{
    const WholeCase &c = GetParam();
    // asStored({}) yields a layout with no pages at all, which parsing text can never produce.
    LauncherLayout layout = c.before == "-" ? LauncherLayout::asStored({}) : layoutOf(c.before);
    // Inserting directly, not through hide(), leaves the hidden applications on the pages, so each
    // operation must deal with them itself; DropsHidden relies on this.
    for (const QString &id : c.hidden)
        layout.hiddenIDs.insert(id);
    c.operation(layout);
    // Both sides go through str() so a failure prints readable layout text.
    EXPECT_EQ(str(describe(layout.pages())), str(c.after));
}

std::string caseName(const ::testing::TestParamInfo<WholeCase> &info)
{
    return info.param.name;
}

// Appends each id in turn with the same page size, so cases can show where one entry after another
// lands.
const auto appendN = [](QStringList ids, int pageSize) {
    return [=](LauncherLayout &l) {
        for (const QString &id : ids)
            l.append(LayoutEntry::app(id), pageSize);
    };
};
const auto normalize = [](int pageSize) { return [=](LauncherLayout &l) { l.normalizePages(pageSize); }; };

// For example, lettersPage(3) gives "e0 e1 e2"; lettersPage(35) fills exactly one page of size 35.
QString lettersPage(int count, const QString &prefix = "e")
{
    QStringList ids;
    for (int i = 0; i < count; ++i)
        ids.append(prefix + QString::number(i));
    return ids.join(' ');
}

// Only the last page is considered: FillsEmptyLastPage puts n on the empty second page;
// OverfullLastPage ("a b c", size 2) opens a new page and does not split the existing one;
// EarlierGapsStayEmpty adds n to "b" (1 of 3) and leaves the middle gap alone. Sizes 0 and INT_MIN
// act as 1, so starting from one empty page, a fills it and b and c each open a page.
INSTANTIATE_TEST_SUITE_P(
    Append, WholeLayoutTest,
    ::testing::Values(
        WholeCase{"PageSizeZeroActsAsOne", "", {}, appendN({"a", "b", "c"}, 0), "a | b | c"},
        WholeCase{"NegativePageSize", "", {}, appendN({"a", "b"}, INT_MIN), "a | b"},
        WholeCase{"FillsEmptyLastPage", lettersPage(35) + " | ", {}, appendN({"n"}, 35), lettersPage(35) + " | n"},
        WholeCase{"OpensPageWhenFull", lettersPage(35), {}, appendN({"n"}, 35), lettersPage(35) + " | n"},
        WholeCase{"OverfullLastPage", "a b c", {}, appendN({"n"}, 2), "a b c | n"},
        WholeCase{"EarlierGapsStayEmpty", "a |  | b", {}, appendN({"n"}, 3), "a |  | b n"},
        WholeCase{"NoPages", "-", {}, appendN({"n"}, 35), "n"}),
    caseName);

// Overflow moves forward into the next page before new pages open. With size 2, "a b c d |  | e"
// sends c d into the gap, and "a b c | d e | f" moves c to page two, which pushes e on to page
// three. Trailing empty pages go but gaps between pages stay, and a layout with no pages or only
// empty pages ends with one empty page. A folder takes one slot whatever its member count.
// LongCarry: 100 entries at size 35 give pages of 35, 35 and 30; section(' ', 0, 34) takes tokens
// 0 to 34.
INSTANTIATE_TEST_SUITE_P(
    Normalize, WholeLayoutTest,
    ::testing::Values(
        WholeCase{"SplitsOnePage", "a b c d e", {}, normalize(2), "a b | c d | e"},
        WholeCase{"DropsTrailingEmpties", "a b c |  | ", {}, normalize(2), "a b | c"},
        WholeCase{"KeepsGapsBetween", "a |  | b", {}, normalize(2), "a |  | b"},
        WholeCase{"NoPagesGivesOne", "-", {}, normalize(2), ""},
        WholeCase{"AllEmptyGivesOne", " |  | ", {}, normalize(2), ""},
        WholeCase{"SurplusFillsGapFirst", "a b c d |  | e", {}, normalize(2), "a b | c d | e"},
        WholeCase{"SurplusPushesThrough", "a b c | d e | f", {}, normalize(2), "a b | c d | e f"},
        WholeCase{"CascadeOpensPages", "a b c | d e", {}, normalize(2), "a b | c d | e"},
        WholeCase{"SizeZeroActsAsOne", "a b c", {}, normalize(0), "a | b | c"},
        WholeCase{"HugeSize", "a b c | d", {}, normalize(INT_MAX), "a b c | d"},
        WholeCase{"FoldersCountAsOne", "[F:x,y,z] a b", {}, normalize(2), "[F:x,y,z] a | b"},
        WholeCase{"LongCarry", lettersPage(100), {}, normalize(35),
                  lettersPage(100).section(' ', 0, 34) + " | " + lettersPage(100).section(' ', 35, 69) + " | " +
                      lettersPage(100).section(' ', 70)}),
    caseName);

const auto recut = [](int pageSize) { return [=](LauncherLayout &l) { l.recut(pageSize); }; };

// Unlike normalizePages, recut discards every existing break, gaps included, and lays all entries
// out anew in reading order: "a | b c |  | d e f" at size 2 becomes "a b | c d | e f". A hidden
// entry still on the page keeps its slot.
INSTANTIATE_TEST_SUITE_P(
    Recut, WholeLayoutTest,
    ::testing::Values(
        WholeCase{"DropsTheBreaksGiven", "a | b c |  | d e f", {}, recut(2), "a b | c d | e f"},
        WholeCase{"ShortPagesJoin", "a | b | c", {}, recut(35), "a b c"},
        WholeCase{"FoldersCountAsOne", "[F:x,y,z] | a b", {}, recut(2), "[F:x,y,z] a | b"},
        WholeCase{"HiddenEntriesKeepTheirPlace", "a h | b", {"h"}, recut(2), "a h | b"},
        WholeCase{"SizeZeroActsAsOne", "a b", {}, recut(0), "a | b"},
        WholeCase{"NoPagesGivesOne", "-", {}, recut(2), ""},
        WholeCase{"AllEmptyGivesOne", " |  | ", {}, recut(2), ""}),
    caseName);

// Defaults to 35 so most cases fit on a single page.
const auto reconcileWith = [](QString apps, int pageSize = 35) {
    return [=](LauncherLayout &l) { l.reconcile(appsOf(apps), pageSize); };
};
// Sets nameOverrides before reconcile so the placement of new applications sees the given names.
const auto reconcileRenamed = [](QString apps, QHash<QString, QString> names) {
    return [=](LauncherLayout &l) {
        l.nameOverrides = names;
        l.reconcile(appsOf(apps), 35);
    };
};

// Kept entries stay in place and new applications go at the end, sorted caselessly by name: alpha
// (D), beta (b), Charlie (C) gives "a D b C". A folder left with one member turns into that loose
// application in its place. An application that is already loose leaves the folder
// (LooseAndMember), and the first folder keeps a shared member, so G is left with z alone and
// becomes z. A repeated entry keeps its first occurrence. A blank given name (" ") falls back to
// the application's own name, so c sorts as Gamma after Beta.
INSTANTIATE_TEST_SUITE_P(
    Reconcile, WholeLayoutTest,
    ::testing::Values(
        WholeCase{"DropsUninstalled", "a b c", {}, reconcileWith("a c"), "a c"},
        WholeCase{"DropsHidden", "a b c", {"b"}, reconcileWith("a b c"), "a c"},
        WholeCase{"FolderAllGone", "a [F:x,y]", {}, reconcileWith("a"), "a"},
        WholeCase{"FolderOfOneBecomesApp", "a [F:x,y] b", {"y"}, reconcileWith("a b x"), "a x b"},
        WholeCase{"FolderFiltered", "[F:x,q,y]", {}, reconcileWith("x y"), "[F:x,y]"},
        WholeCase{"NewAppsByNameCaseless", "a", {},
                  reconcileWith("a C=Charlie b=beta D=alpha"), "a D b C"},
        WholeCase{"FolderMemberNotAppended", "[F:x,y]", {}, reconcileWith("x y z"), "[F:x,y] z"},
        WholeCase{"HiddenNotAppended", "a", {"z"}, reconcileWith("a z"), "a"},
        WholeCase{"EmptiedLastPageFilled", "a b | c", {}, reconcileWith("a b n", 2), "a b | n"},
        WholeCase{"NewAppsOpenPages", "a b", {}, reconcileWith("a b c d e", 2), "a b | c d | e"},
        WholeCase{"NoAppsLeavesOnePage", "a [F:x,y] | b", {}, reconcileWith(""), ""},
        WholeCase{"NoPages", "-", {}, reconcileWith("b a"), "a b"},
        WholeCase{"EntryWithNeitherDropped", "a ?z b", {}, reconcileWith("a b"), "a b"},
        WholeCase{"EmptyFolderDropped", "a [F:] b", {}, reconcileWith("a b"), "a b"},
        WholeCase{"RepeatedEntryOnce", "a b | a", {}, reconcileWith("a b"), "a b"},
        WholeCase{"LooseAndMember", "x [F:x,y,z]", {}, reconcileWith("x y z"), "x [F:y,z]"},
        WholeCase{"MemberOfTwoFolders", "[F:x,y] [G:x,z]", {}, reconcileWith("x y z"), "[F:x,y] z"},
        WholeCase{"RepeatedMember", "[F:x,x,y]", {}, reconcileWith("x y"), "[F:x,y]"},
        WholeCase{"RepeatedScan", "", {}, reconcileWith("a a b"), "a b"},
        // An application back from being away keeps the name the user gave
        // it, and lands where that name, which its tile shows, belongs.
        WholeCase{
            "NewAppsByTheNameGiven", "a", {}, reconcileRenamed("a=Alpha b=Beta c=Gamma", {{"c", "Aardvark"}}), "a c b"},
        WholeCase{
            "NewAppsBlankNameGivenByOwn", "a", {}, reconcileRenamed("a=Alpha c=Gamma b=Beta", {{"c", " "}}), "a b c"}),
    caseName);

// What reconcile() says of its work decides whether a scan saves the layout:
// a change it does not report would be lost at the next start.
struct ChangeCase
{
    // Printed through PrintTo and used as the test's name suffix.
    const char *name;
    QString before;
    QStringList hidden;
    QString apps;
    int pageSize;
    // The expected reconcile() result, and also whether the pages should differ afterwards.
    bool changed;
};

void PrintTo(const ChangeCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReconcileChangeTest : public ::testing::TestWithParam<ChangeCase>
{
};

TEST_P(ReconcileChangeTest, ReportsWhetherThePagesChanged)
{
    const ChangeCase &c = GetParam();
    LauncherLayout layout = layoutOf(c.before);
    for (const QString &id : c.hidden)
        layout.hiddenIDs.insert(id);
    // A copy taken before reconcile mutates the layout, for comparing pages afterwards.
    const LauncherLayout before = layout;
    EXPECT_EQ(layout.reconcile(appsOf(c.apps), c.pageSize), c.changed);
    // Checking the real difference as well means a claimed change that altered nothing fails just
    // as an unreported change does.
    EXPECT_EQ(layout.pages() != before.pages(), c.changed);
}

// Only page content counts. Full pages and gaps between pages at the right size are left as they
// are, and a hidden id that is already off the pages changes nothing. An overfull page ("a b c" at
// size 2) or a trailing empty page counts as a change even when the set of applications is the
// same, and so does a hidden application still on a page.
INSTANTIATE_TEST_SUITE_P(
    Reconcile, ReconcileChangeTest,
    ::testing::Values(
        ChangeCase{"SameApps", "a b [F:x,y]", {}, "a b x y", 35, false},
        ChangeCase{"FullPagesKept", "a b | c", {}, "a b c", 2, false},
        ChangeCase{"GapBetweenPagesKept", "a |  | b", {}, "a b", 2, false},
        ChangeCase{"HiddenAlreadyOut", "a", {"z"}, "a z", 35, false},
        ChangeCase{"Uninstalled", "a b", {}, "a", 35, true},
        ChangeCase{"NewApp", "a", {}, "a b", 35, true},
        ChangeCase{"HiddenStillShown", "a b", {"b"}, "a b", 35, true},
        ChangeCase{"FolderMemberGone", "[F:x,y,z]", {}, "x y", 35, true},
        ChangeCase{"FolderOfOne", "a [F:x,y]", {}, "a x", 35, true},
        ChangeCase{"RepeatedEntry", "a b | a", {}, "a b", 35, true},
        ChangeCase{"EntryWithNeither", "a ?z", {}, "a", 35, true},
        ChangeCase{"OverfullPage", "a b c", {}, "a b c", 2, true},
        ChangeCase{"TrailingEmptyPage", "a | ", {}, "a", 35, true}),
    [](const ::testing::TestParamInfo<ChangeCase> &info) { return std::string(info.param.name); });

const auto reorganizeWith = [](QString apps, int pageSize = 35) {
    return [=](LauncherLayout &l) { l.reorganize(appsOf(apps), pageSize); };
};
const auto reorganizeRenamed = [](QString apps, QHash<QString, QString> names) {
    return [=](LauncherLayout &l) {
        l.nameOverrides = names;
        l.reorganize(appsOf(apps), 35);
    };
};
// The captured order list is passed as given, repeats and unknown ids included.
const auto nativeOrder = [](QStringList order, QString apps, int pageSize = 35) {
    return [=](LauncherLayout &l) { l.applyNativeOrder(order, appsOf(apps), pageSize); };
};

// Reorganize rebuilds from scratch: loose applications not in a folder, sorted caselessly by the
// shown name, then folders. With size 3, aa, Bb, Cc fill page one and F goes to page two. Folder
// members are not filtered: in FolderMembersUnfiltered, x is hidden and q is not installed, yet F
// keeps both. In FoldersOnly, folders stay with no installed applications at all, and the empty
// first page is gone.
INSTANTIATE_TEST_SUITE_P(
    Reorganize, WholeLayoutTest,
    ::testing::Values(
        WholeCase{"NothingLeavesOnePage", "-", {}, reorganizeWith(""), ""},
        WholeCase{"FoldersOnly", " | [F:x,y] | [G:p,q]", {}, reorganizeWith(""), "[F:x,y] [G:p,q]"},
        WholeCase{"LooseByNameThenFolders", "[F:x,y] c | a", {}, reorganizeWith("c=Cc a=aa b=Bb x y", 3),
                  "a b c | [F:x,y]"},
        WholeCase{"HiddenLeftOut", "a b", {"b"}, reorganizeWith("a b"), "a"},
        WholeCase{"FolderMembersUnfiltered", "[F:x,q] a", {"x"}, reorganizeWith("a"), "a [F:x,q]"},
        // The names the tiles show: a name the user gave sorts, not the application's own.
        WholeCase{
            "ByTheNameGiven", "a b c", {}, reorganizeRenamed("a=Alpha b=Beta c=Gamma", {{"c", "Aardvark"}}), "c a b"},
        WholeCase{"BlankNameGivenSortsByOwn", "c b a", {}, reorganizeRenamed("a=Alpha b=Beta c=Gamma", {{"c", " "}}),
                  "a b c"}),
    caseName);

// The given order comes first, skipping unknown (ghost), hidden (h) and repeated (second c) ids,
// which gives "c a". The remaining loose applications follow by name (b d), and folders come last;
// x and y stay inside F.
INSTANTIATE_TEST_SUITE_P(
    NativeOrder, WholeLayoutTest,
    ::testing::Values(
        WholeCase{"OrderThenNameThenFolders", "[F:x,y] a", {"h"},
                  nativeOrder({"c", "ghost", "h", "a", "c"}, "a c b h d x y"), "c a b d [F:x,y]"},
        WholeCase{"EmptyOrder", "", {}, nativeOrder({}, "b a"), "a b"},
        WholeCase{"Paged", "", {}, nativeOrder({"c", "b", "a"}, "a b c", 2), "c b | a"}),
    caseName);

// ---------------------------------------------------------------------------

TEST(LayoutNormalize, OrderKeptAndNoPageOverfull)
{
    // A lopsided layout: long pages, gaps, and a tail; every entry keeps its
    // place in reading order and every page fits.
    LauncherLayout layout = layoutOf(lettersPage(50, "a") + " |  | " + lettersPage(3, "b") + " | " +
                                     lettersPage(40, "c") + " |  | ");
    // allEntries() gives every entry in reading order, so equality afterwards proves nothing moved
    // out of order.
    const QList<LayoutEntry> before = layout.allEntries();
    layout.normalizePages(7);
    EXPECT_EQ(layout.allEntries(), before);
    for (const LauncherLayout::Page &page : layout.pages())
        EXPECT_LE(page.size(), 7);
    // Trailing empty pages are dropped, so the last page holds the tail of the c entries.
    EXPECT_FALSE(layout.pages().last().isEmpty());
}

TEST(LayoutNormalize, ManyEntriesOnOnePageWithSizeOne)
{
    // Beyond what moving one entry per page and pass could finish within its
    // pass limit: still every page holds one entry.
    LauncherLayout layout = layoutOf(lettersPage(30000));
    // At size 1 every one of the 30000 entries must end up on its own page.
    layout.normalizePages(1);
    ASSERT_EQ(layout.pages().size(), 30000);
    // The very last page holding e29999 shows that order held all the way to the end.
    EXPECT_EQ(str(describe({layout.pages().last()})), "e29999");
}

TEST(LayoutUnhide, InstalledComesBackAtTheEnd)
{
    LauncherLayout layout = layoutOf("a b c");
    // q is on no page; it only goes into hiddenIDs.
    layout.hide({"a", "q"});
    EXPECT_EQ(str(describe(layout.pages())), "b c");
    // q is not installed and never-hidden was never hidden; neither adds a page entry, and a goes
    // at the end of the last page.
    layout.unhide({"a", "q", "never-hidden"}, appsOf("a b c"), 35);
    EXPECT_EQ(str(describe(layout.pages())), "b c a");
    EXPECT_TRUE(layout.hiddenIDs.isEmpty()); // the uninstalled one is only cleared
}

TEST(LayoutUnhide, KeepsOtherHiddenApplicationsOut)
{
    LauncherLayout layout = layoutOf("a");
    layout.hide({"b", "c"});
    layout.unhide({"c"}, appsOf("a b c"), 35);
    EXPECT_EQ(str(describe(layout.pages())), "a c");
    // Only c leaves the hidden set; b stays hidden and off the pages.
    EXPECT_EQ(layout.hiddenIDs, QSet<QString>{"b"});
}

TEST(LayoutReconcile, KeepsOverridesHiddenAndSourcesAndFolderNames)
{
    LauncherLayout layout = layoutOf("[F:x,y,z] gone");
    layout.rename("folder:F", "Work");
    layout.hiddenIDs = {"h"};
    layout.nameOverrides = {{"gone", "Old"}};
    layout.customSources = {"/opt/apps"};
    // gone and z are not installed, so only x and y stay in F, and h is hidden.
    layout.reconcile(appsOf("x y h"), 35);
    EXPECT_EQ(str(describe(layout.pages())), "[F:x,y]");
    // The rename on the folder entry survives reconcile's rebuild.
    EXPECT_EQ(str(layout.pages()[0][0].folder->name), "Work");
    EXPECT_EQ(layout.hiddenIDs, QSet<QString>{"h"});
    // An override for an application that is no longer installed is kept.
    EXPECT_EQ(str(layout.nameOverrides.value("gone")), "Old");
    EXPECT_EQ(layout.customSources, QStringList{"/opt/apps"});
}

TEST(LayoutReconcile, RepairsEntriesWhosePartsDisagree)
{
    LauncherLayout layout({{
        // Stored with an id that does not match: rebuilt as the application's entry.
        LayoutEntry("weird", QString("a")),
        // Stored with both: the application wins, the folder's members come back loose.
        LayoutEntry("app:b", QString("b"), LayoutFolder("F", "F", {"x", "y"})),
        // A folder under a stale entry id.
        LayoutEntry("folder:old", std::nullopt, LayoutFolder("G", "G", {"p", "q"})),
    }});
    layout.reconcile(appsOf("a b x y p q"), 35);
    // "weird" becomes app:a in place, app:b keeps only its application part, folder:old becomes
    // G's own id, and F's former members x and y show up loose after the existing entries.
    EXPECT_EQ(str(describe(layout.pages())), "a b [G:p,q] x y");
    // The repaired id is findable at page 0, index 0.
    EXPECT_EQ(layout.location("app:a"), (LauncherLayout::Location{0, 0}));
}

TEST(LayoutReconcile, SecondFolderUnderOneIDGetsItsOwn)
{
    LauncherLayout layout = layoutOf("[F:x,y] | [F:p,q]");
    layout.reconcile(appsOf("x y p q"), 35);
    ASSERT_EQ(layout.pages().size(), 2);
    // The first folder keeps folder:F; the second under the same id is the one given a new
    // identity.
    const LayoutEntry second = layout.pages()[1][0];
    ASSERT_TRUE(second.folder);
    EXPECT_NE(str(second.id), "folder:F");
    // The new entry id still follows the folder:<folder id> rule.
    EXPECT_EQ(str(second.id), str("folder:" + second.folder->id));
    EXPECT_EQ(second.folder->bundleIDs, (QStringList{"p", "q"}));
    EXPECT_EQ(str(second.folder->name), "F");
}

TEST(LayoutVisiblePages, HidesLooseHiddenApplicationsOnly)
{
    LauncherLayout layout = layoutOf("h | a [F:h2,x] | ");
    layout.hiddenIDs = {"h", "h2"};
    // With false, only loose hidden entries go: h's page stays as an empty page, h2 stays inside
    // F, and the trailing empty page stays too.
    EXPECT_EQ(str(describe(layout.visiblePages(false))), " | a [F:h2,x] | ");
    // With true, the pages come back unchanged.
    EXPECT_EQ(layout.visiblePages(true), layout.pages());
}

TEST(LayoutSort, NamesCompareWithoutCaseAndStableForEqual)
{
    // Sorted caselessly: alpha(5), beta(2), Beta(4), Charlie(3), ÉCLAIR(6), Zed(1); the equal beta
    // and Beta keep their input order.
    const QList<AppItem> sorted = LauncherLayout::sortedByName(appsOf("1=Zed 2=beta 3=Charlie 4=Beta 5=alpha 6=ÉCLAIR"));
    QStringList ids;
    for (const AppItem &app : sorted)
        ids.append(app.stableID());
    // "beta" and "Beta" compare equal and keep their order; É sorts with E.
    EXPECT_EQ(str(ids.join(' ')), "5 2 4 3 6 1");
}

TEST(LayoutReorganize, MembersStayInTheirFolderOnly)
{
    LauncherLayout layout = layoutOf("a [F:x,y]");
    layout.reorganize(appsOf("a x y"), 35);
    EXPECT_EQ(str(describe(layout.pages())), "a [F:x,y]");
    // Exactly two entries: x and y are not also added as loose applications.
    EXPECT_EQ(layout.allEntries().size(), 2);
}

} // namespace
