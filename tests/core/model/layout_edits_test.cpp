/*
 * Checks LauncherLayout's reads and edits through a compact text form: layoutOf builds a layout
 * from text such as "a [F:x,y] | b", and describe turns pages back into that text. Most checks are
 * tables in which each case gives a layout before, one edit and the expected text after, and one
 * parameterized body runs every case. The lambda passed to each suite turns case names into test
 * names, and PrintTo prints only that name on failure. Merge cases run under an English
 * ScopedLanguage so the generated folder name can be compared.
 */
#include "layout_test_util.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <climits>
#include <functional>

using namespace layout_test;

namespace {

// ---------------------------------------------------------------------------
// Construction and reads

TEST(LauncherLayoutConstruction, EmptyAndEmptyPagesArgumentHoldOneEmptyPage)
{
    // An empty page list is not kept as given: the layout holds one empty page, which makes it
    // equal to both the default-constructed layout and empty().
    const LauncherLayout made(QList<LauncherLayout::Page>{});
    EXPECT_EQ(made.pages(), QList<LauncherLayout::Page>{LauncherLayout::Page{}});
    EXPECT_EQ(LauncherLayout::empty(), LauncherLayout());
    EXPECT_EQ(LauncherLayout::empty(), made);
    EXPECT_TRUE(LauncherLayout::empty().hiddenIDs.isEmpty());
    EXPECT_TRUE(LauncherLayout::empty().nameOverrides.isEmpty());
    EXPECT_TRUE(LauncherLayout::empty().customSources.isEmpty());
}

TEST(LauncherLayoutReads, EntriesContainedIDsAndLocations)
{
    // In the text form "|" splits pages, so "| |" leaves an empty middle page, "[F:x,y]" is folder
    // F with members x and y, and "?z" is an entry holding neither an app nor a folder.
    const LauncherLayout layout = layoutOf("a [F:x,y] | | b ?z");
    // allEntries flattens every page, so the empty middle page leaves no trace in the description.
    EXPECT_EQ(str(describe({layout.allEntries()})), "a [F:x,y] b ?z");
    // Folder members count as contained apps; z does not, since its entry holds no app.
    EXPECT_EQ(layout.containedAppIDs(), (QSet<QString>{"a", "x", "y", "b"}));

    // A location is {page, index}: b is first on page 2, after the empty page 1.
    EXPECT_EQ(layout.location("app:b"), (LauncherLayout::Location{2, 0}));
    EXPECT_EQ(layout.location("folder:F"), (LauncherLayout::Location{0, 1}));
    EXPECT_FALSE(layout.location("app:x")); // folder members are not top-level
    EXPECT_FALSE(layout.location("b"));     // ids are matched exactly
    EXPECT_EQ(layout.entry("folder:F")->folder->bundleIDs, (QStringList{"x", "y"}));
    EXPECT_FALSE(layout.entry("app:x"));
}

TEST(LauncherLayoutReads, ReadsOfALayoutWithoutPages)
{
    // asStored keeps an empty list as zero pages, unlike the constructor, so every read here has
    // nothing to return.
    const LauncherLayout layout = LauncherLayout::asStored({});
    EXPECT_TRUE(layout.allEntries().isEmpty());
    EXPECT_TRUE(layout.containedAppIDs().isEmpty());
    EXPECT_FALSE(layout.entry("app:a"));
    // With zero pages visiblePages yields no page, not one empty page.
    EXPECT_TRUE(layout.visiblePages(false).isEmpty());
}

// One rawAppID case: a label used as the test name, the id passed in, and the id expected back.
struct RawCase
{
    const char *name;
    QString input;
    QString expected;
};

// Failures report the case by its label rather than by its members.
void PrintTo(const RawCase &c, std::ostream *os)
{
    *os << c.name;
}


class RawAppIDTest : public ::testing::TestWithParam<RawCase>
{
};

TEST_P(RawAppIDTest, StripsOnePrefix)
{
    // Only one leading "app:" is removed: "app:app:x" keeps one prefix, "folder:" ids and ids with
    // "app:" later in the string pass unchanged, and "app:" alone gives an empty string.
    EXPECT_EQ(str(LauncherLayout::rawAppID(GetParam().input)), str(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RawAppIDTest,
    ::testing::Values(RawCase{"AppEntry", "app:com.x", "com.x"}, RawCase{"TwicePrefixed", "app:app:x", "app:x"},
                      RawCase{"Bare", "com.x", "com.x"}, RawCase{"Folder", "folder:F", "folder:F"},
                      RawCase{"PathID", "app:/Applications/A.app", "/Applications/A.app"},
                      RawCase{"PrefixOnly", "app:", ""}, RawCase{"Empty", "", ""},
                      RawCase{"NotAtStart", "xapp:y", "xapp:y"}),
    [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Edits as a table: layout before, one operation, layout after.

struct EditCase
{
    const char *name;
    QString before; // "-" for a layout without pages
    // The edit runs on the mutable layout; the helper lambdas below build these from plain
    // arguments.
    std::function<void(LauncherLayout &)> edit;
    QString after;
};

void PrintTo(const EditCase &c, std::ostream *os)
{
    *os << c.name;
}


class LayoutEditTest : public ::testing::TestWithParam<EditCase>
{
};

TEST_P(LayoutEditTest, Edits)
{
    const EditCase &c = GetParam();
    // "-" selects a layout stored with zero pages, so each edit is also tried where a page must be
    // opened first.
    LauncherLayout layout = c.before == "-" ? LauncherLayout::asStored({}) : layoutOf(c.before);
    c.edit(layout);
    // Only the pages are compared; hidden ids and overrides are not part of the described text.
    EXPECT_EQ(str(describe(layout.pages())), str(c.after));
}

// Each helper captures its arguments by value and returns the edit; insertA always inserts an app
// entry "n".
const auto insertA = [](int page, int index) {
    return [=](LauncherLayout &l) { l.insert(LayoutEntry::app("n"), page, index); };
};
const auto removeID = [](const char *id) { return [=](LauncherLayout &l) { l.remove(id); }; };
const auto moveID = [](const char *id, int page, int index) {
    return [=](LauncherLayout &l) { l.move(id, page, index); };
};

// Out-of-range arguments are clamped: a negative page or index means the front, an index past the
// end appends, and a page past the last opens empty pages up to it (page 5 on a one-page layout
// adds four empty pages, then n's page). Inserting takes no page size, so a page never overflows
// onto the next. With zero pages, a page of 0 or below opens one page, and page 2 opens three.
INSTANTIATE_TEST_SUITE_P(
    Insert, LayoutEditTest,
    ::testing::Values(
        EditCase{"Middle", "a b c", insertA(0, 1), "a n b c"},
        EditCase{"FarPageOpensPages", "a", insertA(5, 2), "a |  |  |  |  | n"},
        EditCase{"NegativePageIsFirst", "a | b", insertA(-1, 1), "a n | b"},
        EditCase{"NegativeIndexIsFront", "a b", insertA(0, -3), "n a b"},
        EditCase{"IndexPastEndAppends", "a b", insertA(0, 99), "a b n"},
        EditCase{"OverfullPageStays", "a b", insertA(0, 2), "a b n"},
        EditCase{"NoPagesNegativePage", "-", insertA(-4, 0), "n"},
        EditCase{"NoPagesPageZero", "-", insertA(0, 7), "n"},
        EditCase{"NoPagesPageTwo", "-", insertA(2, 0), " |  | n"},
        EditCase{"MinimumIndices", "a | b", insertA(INT_MIN, INT_MIN), "n a | b"},
        EditCase{"MaximumIndexOnLastPage", "a | b", insertA(1, INT_MAX), "a | b n"}),
    [](const auto &info) { return std::string(info.param.name); });

// A bare id matches like its "app:" form. When a top-level entry matches, every copy of it goes,
// across pages, and folders keep that id (LooseBeforeFolder). Only when none matches are folder
// members taken out, every repeat included. A folder left with two members keeps the folder, one
// dissolves into that app in its place, and none removes the folder. A page emptied by removal
// stays.
INSTANTIATE_TEST_SUITE_P(
    Remove, LayoutEditTest,
    ::testing::Values(
        EditCase{"ByEntryID", "a b | c", removeID("app:b"), "a | c"},
        EditCase{"ByBareID", "a b | c", removeID("b"), "a | c"},
        EditCase{"EmptiedPageStays", "a | c", removeID("app:c"), "a | "},
        EditCase{"FolderWithMembers", "a [F:x,y] b", removeID("folder:F"), "a b"},
        EditCase{"MemberOfThree", "a [F:x,y,z] b", removeID("app:y"), "a [F:x,z] b"},
        EditCase{"MemberOfTwoCollapses", "a [F:x,y] b", removeID("x"), "a y b"},
        EditCase{"OnlyMemberGoes", "a [F:x] b", removeID("x"), "a b"},
        EditCase{"Unknown", "a [F:x,y]", removeID("app:q"), "a [F:x,y]"},
        EditCase{"LooseBeforeFolder", "[F:x,y] x", removeID("app:x"), "[F:x,y]"},
        EditCase{"RepeatedMemberAllGo", "[F:x,y,x]", removeID("app:x"), "y"},
        EditCase{"RepeatedEntryAllCopiesGo", "a b | a", removeID("app:a"), "b | "},
        EditCase{"EntryWithNeither", "a ?z", removeID("z"), "a"},
        EditCase{"NoPages", "-", removeID("app:a"), ""}),
    [](const auto &info) { return std::string(info.param.name); });

// The index counts after the entry is taken out: moving a to index 2 in "a b c d" puts it between
// c and d. Only top-level entries move, so a folder member stays where it is, and a repeated entry
// ends up once, at the target. A page past the last is opened.
INSTANTIATE_TEST_SUITE_P(
    Move, LayoutEditTest,
    ::testing::Values(
        EditCase{"WithinPageIndexAfterRemoval", "a b c d", moveID("app:a", 0, 2), "b c a d"},
        EditCase{"ToOtherPage", "a b | c", moveID("app:b", 1, 0), "a | b c"},
        EditCase{"ToNewPage", "a b", moveID("app:a", 1, 0), "b | a"},
        EditCase{"Folder", "[F:x,y] a", moveID("folder:F", 0, 5), "a [F:x,y]"},
        EditCase{"FolderMemberDoesNotMove", "[F:x,y] a", moveID("app:x", 0, 5), "[F:x,y] a"},
        EditCase{"Unknown", "a b", moveID("app:q", 0, 0), "a b"},
        EditCase{"RepeatedEntryEndsOnce", "a b a", moveID("app:a", 0, 99), "b a"}),
    [](const auto &info) { return std::string(info.param.name); });

// A page number of INT_MAX does not open that many pages: the page count stops at kMaxOpenedPages,
// and the moved entry lands on the last page.
TEST(LayoutInsert, HugePageNumberOpensBoundedPages)
{
    LauncherLayout layout = layoutOf("a b");
    layout.move("app:a", INT_MAX, 0);
    // ASSERT stops the test before first() and last() if the page count is wrong.
    ASSERT_EQ(layout.pages().size(), LauncherLayout::kMaxOpenedPages);
    EXPECT_EQ(str(describe({layout.pages().first()})), "b");
    EXPECT_EQ(str(describe({layout.pages().last()})), "a");
    // Already at the bound: the entry goes to the last page, no page opens.
    layout.insert(LayoutEntry::app("n"), INT_MAX, INT_MAX);
    ASSERT_EQ(layout.pages().size(), LauncherLayout::kMaxOpenedPages);
    EXPECT_EQ(str(describe({layout.pages().last()})), "a n");
    // Normalizing keeps the empty pages between, drops none here.
    layout.normalizePages(35);
    EXPECT_EQ(layout.pages().size(), LauncherLayout::kMaxOpenedPages);
}

// Every update uses folder id "F"; the name defaults to "F" as well.
const auto updateF = [](QStringList members, const char *name = "F") {
    return [=](LauncherLayout &l) { l.updateFolder(LayoutFolder("F", name, members)); };
};
const auto renameTo = [](const char *id, const char *name) {
    return [=](LauncherLayout &l) { l.rename(id, name); };
};

// updateFolder replaces the member list in the given order and keeps a single member as a folder,
// unlike remove. When two folders share the id, only the first is changed, and an unknown id
// changes nothing. rename leaves app entries and unknown folders as they were.
INSTANTIATE_TEST_SUITE_P(
    FolderEdits, LayoutEditTest,
    ::testing::Values(
        EditCase{"UpdateReplacesMembers", "a [F:x,y]", updateF({"y", "x", "z"}), "a [F:y,x,z]"},
        EditCase{"UpdateStoresOneMember", "a [F:x,y]", updateF({"x"}), "a [F:x]"},
        EditCase{"UpdateUnknownFolder", "a [G:x,y]", updateF({"q", "r"}), "a [G:x,y]"},
        EditCase{"UpdateFirstOnly", "[F:x,y] | [F:p,q]", updateF({"z", "w"}), "[F:z,w] | [F:p,q]"},
        EditCase{"RenameNonFolder", "a [F:x,y]", renameTo("app:a", "Name"), "a [F:x,y]"},
        EditCase{"RenameUnknown", "a [F:x,y]", renameTo("folder:G", "Name"), "a [F:x,y]"}),
    [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Rename and overrides

TEST(LayoutRename, FolderNameStoredAsGivenEntryIDKept)
{
    // Folder names are stored untrimmed and may be set to empty; title() reports the stored name,
    // and the entry id stays "folder:F".
    LauncherLayout layout = layoutOf("a [F:x,y]");
    layout.rename("folder:F", "  Work  ");
    EXPECT_EQ(str(layout.entry("folder:F")->folder->name), "  Work  ");
    EXPECT_EQ(str(layout.entry("folder:F")->title()), "  Work  ");
    layout.rename("folder:F", "");
    EXPECT_EQ(str(layout.entry("folder:F")->folder->name), "");
}

// One renameApp case on "com.a": an earlier override or none, the text given, and the override
// expected afterwards (nullopt for none).
struct RenameAppCase
{
    const char *name;
    QString before; // existing override of "com.a", empty for none
    QString given;
    std::optional<QString> stored;
};

void PrintTo(const RenameAppCase &c, std::ostream *os)
{
    *os << c.name;
}


class RenameAppTest : public ::testing::TestWithParam<RenameAppCase>
{
};

TEST_P(RenameAppTest, TrimsAndClears)
{
    const RenameAppCase &c = GetParam();
    LauncherLayout layout = layoutOf("com.a");
    if (!c.before.isEmpty())
        layout.nameOverrides.insert("com.a", c.before);
    // An override on another app checks that renameApp touches only the key it is given.
    layout.nameOverrides.insert("com.other", "Other");
    layout.renameApp("com.a", c.given);
    EXPECT_EQ(layout.nameOverrides.contains("com.a"), c.stored.has_value());
    if (c.stored) {
        EXPECT_EQ(str(layout.nameOverrides.value("com.a")), str(*c.stored));
    }
    EXPECT_EQ(str(layout.nameOverrides.value("com.other")), "Other");
    // Renaming an app edits only nameOverrides, never the pages.
    EXPECT_EQ(str(describe(layout.pages())), "com.a");
}

// Whitespace is trimmed from both ends, tabs and newlines included. A name that trims to empty
// removes the override rather than storing an empty string, and does nothing when there was none.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenameAppTest,
    ::testing::Values(RenameAppCase{"Sets", "", "Mail", QString("Mail")},
                      RenameAppCase{"Trimmed", "", " \t Mail Box \n", QString("Mail Box")},
                      RenameAppCase{"Replaces", "Old", "New", QString("New")},
                      RenameAppCase{"SpacesClear", "Old", "   ", std::nullopt},
                      RenameAppCase{"EmptyClears", "Old", "", std::nullopt},
                      RenameAppCase{"EmptyWithoutOverride", "", "\n", std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Merge

struct MergeCase
{
    const char *name;
    QString before;
    QString dragged;
    QString target;
    // Expected pages; "*" stands for the id of a folder the merge made.
    QString after;
    // The result: "" for none, "new" for "folder:" + a fresh UUID.
    QString result;
};

void PrintTo(const MergeCase &c, std::ostream *os)
{
    *os << c.name;
}


class MergeTest : public ::testing::TestWithParam<MergeCase>
{
};

TEST_P(MergeTest, Merges)
{
    // English makes the name of a new folder "Folder", which the body checks.
    const ScopedLanguage english(AppLanguage::en);
    const MergeCase &c = GetParam();
    LauncherLayout layout = layoutOf(c.before);
    const std::optional<QString> result = layout.merge(c.dragged, c.target);

    QString after = c.after;
    if (c.result.isEmpty()) {
        EXPECT_FALSE(result) << str(*result);
    } else if (c.result == "new") {
        ASSERT_TRUE(result);
        // mid drops the 7-character "folder:" prefix, leaving the bare folder id that the pattern
        // and the "*" in the expected text refer to.
        const QString folderID = result->mid(QStringLiteral("folder:").size());
        EXPECT_TRUE(result->startsWith("folder:"));
        // Five groups of uppercase hex digits, 8-4-4-4-12; static, so the pattern is compiled
        // once.
        static const QRegularExpression uuid("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
        EXPECT_TRUE(uuid.match(folderID).hasMatch()) << str(folderID);
        ASSERT_TRUE(layout.entry(*result));
        EXPECT_EQ(str(layout.entry(*result)->folder->name), "Folder");
        // The fresh id goes into the expected text before the two are compared.
        after.replace("*", folderID);
    } else {
        ASSERT_TRUE(result);
        EXPECT_EQ(str(*result), str(c.result));
    }
    EXPECT_EQ(str(describe(layout.pages())), str(after));
}

// A new folder takes the target's place and lists the target first, then the dragged app: "a b c"
// with a dropped on c gives b [*:c,a]. Dropping on a folder appends, skipping members already
// there, and removes the dragged entry. An app entry called folder:G is not taken for folder G. A
// merge that would leave fewer than two members, or that names itself, a missing entry, a folder
// member or an entry holding neither, returns nothing and changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, MergeTest,
    ::testing::Values(
        MergeCase{"OntoItself", "a b", "app:a", "app:a", "a b", ""},
        MergeCase{"AppOntoApp", "a b c", "app:c", "app:a", "[*:a,c] b", "new"},
        MergeCase{"DraggedBeforeTarget", "a b c", "app:a", "app:c", "b [*:c,a]", "new"},
        MergeCase{"AcrossPages", "a | b", "app:b", "app:a", "[*:a,b] | ", "new"},
        MergeCase{"AppOntoFolder", "[F:x,y] a", "app:a", "folder:F", "[F:x,y,a]", "folder:F"},
        MergeCase{"FolderOntoFolder", "[F:x,y] [G:y,z,w]", "folder:G", "folder:F", "[F:x,y,z,w]", "folder:F"},
        MergeCase{"FolderOntoFolderKeepsAnApplicationNamedAsIt", "folder:G [F:x,y] [G:z,w]", "folder:G", "folder:F",
                  "folder:G [F:x,y,z,w]", "folder:F"},
        MergeCase{"MemberAlreadyThere", "[F:x,y] x", "app:x", "folder:F", "[F:x,y]", "folder:F"},
        MergeCase{"FolderOntoApp", "a [G:x,y]", "folder:G", "app:a", "[*:a,x,y]", "new"},
        MergeCase{"FolderHoldingTargetOntoApp", "a [G:x,a,y]", "folder:G", "app:a", "[*:a,x,y]", "new"},
        MergeCase{"FolderOfOnlyTargetOntoApp", "a [G:a]", "folder:G", "app:a", "a [G:a]", ""},
        MergeCase{"EmptyFolderOntoApp", "a [G:]", "folder:G", "app:a", "a [G:]", ""},
        MergeCase{"EmptyFolderOntoFolder", "[F:x,y] [G:]", "folder:G", "folder:F", "[F:x,y]", "folder:F"},
        MergeCase{"DraggedMissing", "a b", "app:q", "app:a", "a b", ""},
        MergeCase{"DraggedIsMember", "a [F:x,y]", "app:x", "app:a", "a [F:x,y]", ""},
        MergeCase{"TargetMissing", "a b", "app:a", "app:q", "a b", ""},
        MergeCase{"DraggedHasNeither", "a ?z", "z", "app:a", "a ?z", ""},
        MergeCase{"TargetHasNeither", "a ?z", "app:a", "z", "a ?z", ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(LayoutMerge, FolderNameIsTheLanguageAtMergeTime)
{
    // Two merges of separate pairs: the first inside an English scope, the second after it ends.
    // Each folder keeps the name chosen when it was made.
    LauncherLayout layout = layoutOf("a b c d");
    std::optional<QString> english;
    {
        const ScopedLanguage lang(AppLanguage::en);
        english = layout.merge("app:b", "app:a");
    }
    const std::optional<QString> chinese = layout.merge("app:d", "app:c");
    ASSERT_TRUE(english && chinese);
    EXPECT_NE(*english, *chinese); // a fresh identifier per folder
    EXPECT_EQ(str(layout.entry(*english)->folder->name), "Folder");
    EXPECT_EQ(str(layout.entry(*chinese)->folder->name), "文件夹");
}

TEST(LayoutMerge, FolderEntryWithStrayIDKeepsDraggedApplication)
{
    // A stored entry whose id does not match its folder: the dragged
    // application must end up in that folder, not vanish.
    LauncherLayout layout({{LayoutEntry::app("a"), LayoutEntry("folder:old", std::nullopt, LayoutFolder("new", "N", {"x", "y"}))}});
    const std::optional<QString> result = layout.merge("app:a", "folder:old");
    ASSERT_TRUE(result);
    EXPECT_EQ(str(*result), "folder:old");
    // The loose a is gone, leaving the folder as the page's only entry.
    ASSERT_EQ(layout.pages()[0].size(), 1);
    EXPECT_EQ(layout.pages()[0][0].folder->bundleIDs, (QStringList{"x", "y", "a"}));
}

// ---------------------------------------------------------------------------
// Hide

struct HideCase
{
    // One hide case: the layout before, the ids to hide, and the expected pages.
    const char *name;
    QString before;
    QStringList ids;
    QString after;
};

void PrintTo(const HideCase &c, std::ostream *os)
{
    *os << c.name;
}


class HideTest : public ::testing::TestWithParam<HideCase>
{
};

TEST_P(HideTest, HidesAndTakesOut)
{
    const HideCase &c = GetParam();
    LauncherLayout layout = layoutOf(c.before);
    // hide records every id it is given in hiddenIDs, even ids that are not in the pages.
    layout.hide(c.ids);
    EXPECT_EQ(str(describe(layout.pages())), str(c.after));
    for (const QString &id : c.ids)
        EXPECT_TRUE(layout.hiddenIDs.contains(id)) << str(id);
}

// Hiding takes out every copy, loose and in every folder, unlike remove, where a loose match
// shields folder members. Folder rules match remove: a folder of two collapses into the other app,
// and a folder of three keeps the other two.
INSTANTIATE_TEST_SUITE_P(
    Cases, HideTest,
    ::testing::Values(HideCase{"Loose", "a b | c", {"b", "c"}, "a | "},
                      HideCase{"MemberOfTwo", "a [F:x,y]", {"x"}, "a y"},
                      HideCase{"MemberOfThree", "a [F:x,y,z]", {"y"}, "a [F:x,z]"},
                      HideCase{"NotInPages", "a", {"q"}, "a"},
                      HideCase{"LooseAndInFolder", "x [F:x,y,z]", {"x"}, "[F:y,z]"},
                      HideCase{"InTwoFolders", "[F:x,y] [G:x,z,w]", {"x"}, "y [G:z,w]"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
