/*
 * Tests the value types behind layouts: AppItem's identity, equality, hashing, search terms and
 * JSON form; displayName's choice among overrides and its removal of directional characters; and
 * LayoutEntry and LayoutFolder factories, titles, equality and default folder identity. Each part
 * is checked through public calls only, with parameterized cases where a rule has several
 * branches. ScopedLanguage switches the interface language for the default folder name and
 * restores it afterwards.
 */
#include "layout_test_util.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QRegularExpression>

using namespace layout_test;

namespace {

// ---------------------------------------------------------------------------
// AppItem

TEST(AppItemTest, StableIDIsBundleIDElsePath)
{
    const AppItem withID("com.a", "A", "/Applications/A.app");
    EXPECT_EQ(str(withID.stableID()), "com.a");
    EXPECT_EQ(str(withID.id()), "com.a");
    // An empty bundle id makes stableID and id fall back to the path.
    const AppItem withoutID("", "B", "/Applications/B.app");
    EXPECT_EQ(str(withoutID.stableID()), "/Applications/B.app");
    EXPECT_EQ(str(withoutID.id()), "/Applications/B.app");
    EXPECT_EQ(withoutID.url(), QUrl::fromLocalFile("/Applications/B.app"));
    // isSystemApp is false when the constructor is not given it.
    EXPECT_FALSE(withID.isSystemApp);
}

TEST(AppItemTest, EqualityIsAllFourFields)
{
    const AppItem a("com.a", "A", "/A.app");
    EXPECT_EQ(a, AppItem("com.a", "A", "/A.app", false));
    EXPECT_NE(a, AppItem("com.a", "A", "/A.app", true));
    // Sharing a stableID is not enough for equality; the name must match too.
    EXPECT_NE(a, AppItem("com.a", "Other", "/A.app")); // same stableID, different value
    EXPECT_EQ(qHash(a), qHash(AppItem("com.a", "A", "/A.app")));
    // Two items differing only in isSystemApp are both kept in the set.
    QSet<AppItem> set{a, AppItem("com.a", "A", "/A.app", true)};
    EXPECT_EQ(set.size(), 2);
}

struct TermsCase
{
    const char *name;
    AppItem app;
    QStringList terms;
};

void PrintTo(const TermsCase &c, std::ostream *os)
{
    *os << c.name;
}


class SearchTermsTest : public ::testing::TestWithParam<TermsCase>
{
};

TEST_P(SearchTermsTest, Terms)
{
    EXPECT_EQ(str(GetParam().app.searchTerms().join('|')), str(GetParam().terms.join('|')));
}

// Terms are the lowercased name, the lowercased bundle id, then the path's last component with
// every ".app" removed and lowercased. The removal is case-sensitive and runs before lowercasing,
// so "Foo.APP" keeps its suffix and "My.appliance.app" loses both occurrences. A trailing slash is
// ignored, and an empty bundle id gives an empty term.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchTermsTest,
    ::testing::Values(
        TermsCase{"Plain", AppItem("com.Apple.Safari", "Safari", "/Applications/Safari.app"),
                  {"safari", "com.apple.safari", "safari"}},
        TermsCase{"AppTwice", AppItem("x", "X", "/Applications/Foo.app.app"), {"x", "x", "foo"}},
        TermsCase{"AppInside", AppItem("x", "X", "/A/My.appliance.app"), {"x", "x", "myliance"}},
        TermsCase{"UpperCaseSuffixKept", AppItem("x", "X", "/A/Foo.APP"), {"x", "x", "foo.app"}},
        TermsCase{"TrailingSlash", AppItem("", "Foo", "/Applications/Foo.app/"), {"foo", "", "foo"}},
        TermsCase{"EmptyPath", AppItem("x", "X", ""), {"x", "x", ""}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(AppItemTest, JsonRoundTripAndRequiredKeys)
{
    // A non-ASCII name and a true isSystemApp test that the round trip keeps everything.
    const AppItem app("com.a", "Ä", "/Applications/Ä.app", true);
    const std::optional<AppItem> back = AppItem::fromJson(app.toJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, app);

    for (const char *key : {"bundleID", "name", "path", "isSystemApp"}) {
        QJsonObject object = app.toJson();
        object.remove(key);
        // Each of the four keys is required; dropping any one fails the parse.
        EXPECT_FALSE(AppItem::fromJson(object)) << key;
    }
    QJsonObject wrongType = app.toJson();
    wrongType.insert("isSystemApp", "true");
    // The flag must be a JSON bool; the string "true" is rejected.
    EXPECT_FALSE(AppItem::fromJson(wrongType));
}

struct NameCase
{
    const char *name;
    QHash<QString, QString> overrides;
    QString shown;
};

void PrintTo(const NameCase &c, std::ostream *os)
{
    *os << c.name;
}


class DisplayNameTest : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(DisplayNameTest, Picks)
{
    const AppItem app("com.a", "Scanned", "/Applications/A.app");
    EXPECT_EQ(str(displayName(app, GetParam().overrides)), str(GetParam().shown));
}

// An override under the stableID wins over one under the path. An empty override counts as none,
// so the next candidate applies, and with no usable override the scanned name shows. A non-empty
// override is not trimmed.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayNameTest,
    ::testing::Values(
        NameCase{"None", {}, "Scanned"},
        NameCase{"StableIDFirst", {{"com.a", "ByID"}, {"/Applications/A.app", "ByPath"}}, "ByID"},
        NameCase{"EmptyStableIDFallsToPath", {{"com.a", ""}, {"/Applications/A.app", "ByPath"}}, "ByPath"},
        NameCase{"BothEmpty", {{"com.a", ""}, {"/Applications/A.app", ""}}, "Scanned"},
        NameCase{"NotTrimmed", {{"com.a", " Spaced "}}, " Spaced "},
        NameCase{"OtherKeysIgnored", {{"com.b", "B"}}, "Scanned"}),
    [](const auto &info) { return std::string(info.param.name); });

// A rename with nothing to show but direction marks (typed on a right-to-left
// keyboard) and spaces counts as none: shown, it would leave the tile blank.
INSTANTIATE_TEST_SUITE_P(NothingToShow, DisplayNameTest,
                         ::testing::Values(NameCase{"OnlyADirectionMarkFallsToPath",
                                                    {{"com.a", QString(QChar(0x200F))},
                                                     {"/Applications/A.app", "ByPath"}},
                                                    "ByPath"},
                                           NameCase{"OnlyMarksAndSpacesShowTheScannedName",
                                                    {{"com.a", QChar(0x200F) + QStringLiteral(" ") + QChar(0x200E)}},
                                                    "Scanned"}),
                         [](const auto &info) { return std::string(info.param.name); });

// A scanned name or a rename holding directional formatting characters
// shows in the order it is stored.
TEST(DisplayNameTest2, DropsDirectionalFormattingCharacters)
{
    const QString rlo = QString(QChar(0x202E));
    // U+202E is a right-to-left override.
    const AppItem app("com.a", "Invoice" + rlo + "gnp.exe", "/Applications/A.app");
    EXPECT_EQ(str(displayName(app, {})), "Invoicegnp.exe");
    // Marks, isolates and the Arabic letter mark are all removed, leaving only the visible text.
    const QString marks = QString(QChar(0x200F)) + QChar(0x2066) + "Notes" + QChar(0x2069) + QChar(0x061C);
    EXPECT_EQ(str(displayName(app, {{"com.a", marks}})), "Notes");
    // An embedding and its closing pop are removed too.
    EXPECT_EQ(str(displayName(app, {{"/Applications/A.app", QChar(0x202B) + QString("Mail") + QChar(0x202C)}})),
              "Mail");
    // Other format characters are kept: a zero-width joiner belongs to an emoji.
    const QString joined = QString::fromUtf8("A\u200DB");
    // U+200D is not directional, so it stays.
    EXPECT_EQ(displayName(app, {{"com.a", joined}}), joined);
}

TEST(DisplayNameTest2, NoPathDoesNotMatchEmptyKey)
{
    // An app with an empty path must not pick up an override stored under the empty key.
    const AppItem app("com.a", "Scanned", "");
    EXPECT_EQ(str(displayName(app, {{"", "Stray"}})), "Scanned");
}

// ---------------------------------------------------------------------------
// LayoutEntry and LayoutFolder

TEST(LayoutEntryTest, FactoriesAndTitle)
{
    // An application known only by its path gets app: plus the path as its id, and its title is
    // the path.
    const LayoutEntry path = LayoutEntry::app("/Applications/No ID.app");
    EXPECT_EQ(str(path.id), "app:/Applications/No ID.app");
    EXPECT_EQ(path.appID, QString("/Applications/No ID.app"));
    EXPECT_FALSE(path.isFolder());
    EXPECT_EQ(str(path.title()), "/Applications/No ID.app");

    LayoutEntry folder = LayoutEntry::makeFolder(LayoutFolder("X", "Games", {"a", "b"}));
    EXPECT_EQ(str(folder.id), "folder:X");
    EXPECT_FALSE(folder.appID);
    EXPECT_TRUE(folder.isFolder());
    EXPECT_EQ(str(folder.title()), "Games");
    // Renaming the folder changes the title but not the entry id.
    folder.folder->name = "Renamed";
    EXPECT_EQ(str(folder.id), "folder:X");
    EXPECT_EQ(str(folder.title()), "Renamed");

    // When both parts are present, the title comes from the folder name.
    const LayoutEntry both("odd", QString("com.a"), LayoutFolder("F", "Named", {}));
    EXPECT_EQ(str(both.title()), "Named");
    // With neither part, the title is the bare id.
    const LayoutEntry neither("bare");
    EXPECT_EQ(str(neither.title()), "bare");
    EXPECT_FALSE(neither.isFolder());
}

TEST(LayoutEntryTest, Equality)
{
    EXPECT_EQ(LayoutEntry::app("a"), LayoutEntry("app:a", QString("a")));
    // Equality includes appID: the same id without the application part differs.
    EXPECT_NE(LayoutEntry::app("a"), LayoutEntry("app:a"));
    // The folder name is part of equality.
    EXPECT_NE(LayoutEntry::makeFolder(LayoutFolder("F", "N", {"a"})),
              LayoutEntry::makeFolder(LayoutFolder("F", "M", {"a"})));
}

TEST(LayoutFolderTest, MemberOrderMatters)
{
    EXPECT_NE(LayoutFolder("F", "N", {"a", "b"}), LayoutFolder("F", "N", {"b", "a"}));
    EXPECT_EQ(LayoutFolder("F", "N", {"a", "b"}), LayoutFolder("F", "N", {"a", "b"}));
}

TEST(LayoutFolderTest, DefaultIdentifierAndName)
{
    // Uppercase hexadecimal in the usual 8-4-4-4-12 grouping.
    const QRegularExpression uuid("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    const LayoutFolder first(QStringList{"a", "b"});
    const LayoutFolder second(QStringList{"a", "b"});
    EXPECT_TRUE(uuid.match(first.id).hasMatch()) << str(first.id);
    EXPECT_NE(first.id, second.id);
    // With no language set, the default folder name is the one for the default language that
    // ScopedLanguage restores.
    EXPECT_EQ(str(first.name), "文件夹");
    {
        // Only within this scope is the language English; the destructor switches back.
        const ScopedLanguage english(AppLanguage::en);
        EXPECT_EQ(str(LayoutFolder(QStringList{"a"}).name), "Folder");
    }
}

} // namespace
