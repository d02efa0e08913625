/*
 * Exercises LayoutSourceImporter, which turns another launcher's saved layout into a
 * LaunchpadLayout of pages, apps and folders. The layout may be held in an SQLite store, a folder
 * of stores, a property list or the system launcher's database. Its helpers are tested on
 * hand-built input: parseRows on tool output, orderPagesNumerically, looksLikeApp,
 * parsePropertyList on both plist encodings, and buildLayout on rows carrying orders, pages and
 * groups. read is then driven end to end on stores created in a temporary directory, with the
 * Environment and SQL runner replaced where a test must see which files are opened or how often.
 * Fingerprints taken before and after show reading leaves each store unchanged, and failure cases
 * check the reason read writes into its optional failure string.
 */
#include "import/layout_source_importer.h"
#include "import/sqlite_tool_runner.h"

#include "foundation/native_path.h"
#include "foundation/property_list.h"
#include "localization/l10n.h"
#include "store_fixtures.h"
#include "support/temp_env.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <limits>

namespace {

// Field separator of the query output parseRows reads: line() joins fields with this control
// character, and the hostile-table test puts the same character inside an identifier.
const QString kSep = QString(QChar(0x1F));

// A layout as one line: pages split by " | ", folders as [id:name: members].
std::string describe(const LaunchpadLayout &layout)
{
    // Entries that are neither folders nor carry a bundle identifier print as "?", so an
    // unexpected empty entry shows up in the compared text instead of vanishing.
    QStringList pages;
    for (const LaunchpadPage &page : layout.pages) {
        QStringList entries;
        for (const LaunchpadEntry &entry : page.entries) {
            if (entry.folder)
                entries.append(QStringLiteral("[%1:%2: %3]")
                                   .arg(entry.folder->id, entry.folder->name, entry.folder->bundleIDs.join(' ')));
            else
                entries.append(entry.bundleID.value_or(QStringLiteral("?")));
        }
        pages.append(entries.join(' '));
    }
    return pages.join(QStringLiteral(" | ")).toStdString();
}

ImportedLayoutRow row(const char *id, double order = 0, const char *page = "", const char *group = "")
{
    // Order defaults to 0 and page and group to empty, so row("com.a") is an app with no order,
    // page or group.
    return ImportedLayoutRow{QString::fromUtf8(id), order, QString::fromUtf8(page), QString::fromUtf8(group)};
}

QString line(std::initializer_list<const char *> fields)
{
    QStringList parts;
    for (const char *f : fields)
        parts.append(QString::fromUtf8(f));
    // Each call makes one complete line ending in a newline; the parseRows test drops that newline
    // with chopped(1) to append an empty trailing field by hand.
    return parts.join(kSep) + QLatin1Char('\n');
}

LayoutSourceImporter::Environment testEnv()
{
    // Starts from the real environment and pins only the grid, to 7 columns by 5 rows, so
    // snapshot->grid has a known value whatever the machine's setting.
    LayoutSourceImporter::Environment env = LayoutSourceImporter::Environment::system();
    env.grid = [] { return DockGridPreference{7, 5}; };
    return env;
}

// Installed applications known by their bundle identifiers alone. A store is
// read against them: one that names none of them is refused.
QList<AppItem> installed(std::initializer_list<const char *> ids)
{
    QList<AppItem> apps;
    for (const char *id : ids)
        apps.append(AppItem(QString::fromUtf8(id), QString(), QString()));
    return apps;
}

// ---------------------------------------------------------------- parseRows

TEST(LayoutSourceImporterParseRows, FieldsOrdersAndDroppedLines)
{
    // Traced: the first line keeps order 2 and trims page and group to "1" and "Work". "lonely"
    // has a single field and is dropped, as is the line with a blank identifier. com.b ends in an
    // empty order field, read as 0, and "abc" is no number, so com.c also gets 0. com.d keeps its
    // row despite a fifth field. "nan" becomes 0 while "Inf" and "-Inf" stay infinite, and the two
    // empty lines at the end add nothing, leaving six rows.
    const QString output = line({"com.a", "2.0", " 1 ", " Work "}) + line({"lonely"}) + line({" ", "1"}) +
                           line({"com.b"}).chopped(1) + kSep + QLatin1Char('\n') + line({"com.c", "abc", "2"}) +
                           line({"com.d", "Inf", "", "", "extra"}) + line({"com.e", "nan"}) +
                           line({"com.f", "-Inf"}) + QStringLiteral("\n\n");
    const QList<ImportedLayoutRow> rows = LayoutSourceImporter::parseRows(output);
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[0], row("com.a", 2, "1", "Work"));
    EXPECT_EQ(rows[1], row("com.b", 0));
    EXPECT_EQ(rows[2], row("com.c", 0, "2"));
    EXPECT_TRUE(std::isinf(rows[3].order) && rows[3].order > 0);
    EXPECT_EQ(rows[4].order, 0); // NaN never enters an order
    EXPECT_TRUE(std::isinf(rows[5].order) && rows[5].order < 0);
}

TEST(LayoutSourceImporterParseRows, PagesThatAreNumbersOrderNumerically)
{
    QList<ImportedLayoutRow> rows;
    // The order the query gives: page text order.
    for (const char *page : {"", "1", "10", "11", "12", "2", "2.0", "Dock", "3", "Alpha", "9"})
        rows.append(row(page[0] ? page : "empty", 0, page));
    QStringList pages;
    for (const ImportedLayoutRow &r : LayoutSourceImporter::orderPagesNumerically(rows))
        pages.append(r.page.isEmpty() ? QStringLiteral("<>") : r.page);
    // Numeric keys come out by value, so "10" moves after "9", and "2" and "2.0" are equal and
    // keep their given order. The blank page, given first, stays first. The two non-numeric keys
    // follow all numbers in the order they came, "Dock" before "Alpha", not sorted as text.
    EXPECT_EQ(pages.join(',').toStdString(), "<>,1,2,2.0,3,9,10,11,12,Dock,Alpha");
}

// ---------------------------------------------------------------- property lists

struct AppLikeCase
{
    const char *name;
    const char *text;
    bool expected;
};

class LooksLikeAppTest : public ::testing::TestWithParam<AppLikeCase>
{
};

TEST_P(LooksLikeAppTest, Decides)
{
    // The cases show what passes: a reverse-domain identifier, any text with a slash, and a name
    // ending in ".app" even with a space. A bare dotted text of three characters fails while one
    // of four passes, and "10.15" passes, so the check does not ask for letters.
    EXPECT_EQ(LayoutSourceImporter::looksLikeApp(QString::fromUtf8(GetParam().text)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LooksLikeAppTest,
    ::testing::Values(AppLikeCase{"ReverseDomain", "com.example.App", true}, AppLikeCase{"Slash", "/x", true},
                      AppLikeCase{"AppWithSpace", "My Tool.app", true}, AppLikeCase{"PlainName", "Safari", false},
                      AppLikeCase{"NameWithSpace", "My Tool", false}, AppLikeCase{"ThreeChars", "a.b", false},
                      AppLikeCase{"FourChars", "a.bc", true}, AppLikeCase{"Version", "10.15", true}),
    [](const ::testing::TestParamInfo<AppLikeCase> &info) { return std::string(info.param.name); });

struct PlistCase
{
    const char *name;
    QVariant root;
    QList<ImportedLayoutRow> expected;
};

class PropertyListWalkTest : public ::testing::TestWithParam<PlistCase>
{
};

// Each shape is read from both formats.
TEST_P(PropertyListWalkTest, XmlAndBinary)
{
    const PlistCase &c = GetParam();
    // Both encodings of one root must give exactly the same rows, orders included, so neither
    // reader may add, drop or renumber anything.
    for (const QByteArray &bytes : {PropertyList::toXml(c.root), PropertyList::toBinary(c.root)}) {
        const auto rows = LayoutSourceImporter::parsePropertyList(bytes);
        ASSERT_TRUE(rows.has_value());
        EXPECT_EQ(*rows, c.expected);
    }
}

QVariant nested(int depth, const QString &leaf)
{
    // Placed under a key of the root dictionary, the leaf string ends up
    // `depth` levels below the root.
    QVariant value = leaf;
    // nested(1, s) is s itself; nested(3, s) is {k: {k: s}}, which under a root key puts s three
    // levels down.
    for (int i = 1; i < depth; ++i)
        value = QVariantMap{{QStringLiteral("k"), value}};
    return value;
}

// Unnamed groups are expected to carry this localized, numbered name; building the expected names
// through L keeps the cases valid under any active translation.
const QString group1 = L(QStringLiteral("分组 %d"), 1);
const QString group2 = L(QStringLiteral("分组 %d"), 2);
const QString group5 = L(QStringLiteral("分组 %d"), 5);

ImportedLayoutRow rowq(const char *id, double order, const QString &page, const QString &group)
{
    // Like row, but page and group are QString, so cases can use a null page and the localized
    // group names above.
    return ImportedLayoutRow{QString::fromUtf8(id), order, page, group};
}

// PagesOfArrays: each inner array becomes a page keyed by its index as text, while orders keep
// counting across pages, so com.c gets 2, not 0. NamedFolder: the "name" value becomes the group
// and is not taken for an identifier despite its dot. The unnamed-group cases expect 1 and 2, and
// then 2 and 5 around the named group, so numbering does not simply count groups in order. In the
// depth case the leaf seven levels down is found and the one eight down is not.
INSTANTIATE_TEST_SUITE_P(
    Cases, PropertyListWalkTest,
    ::testing::Values(
        PlistCase{"PagesOfArrays",
                  QVariantMap{{QStringLiteral("pages"),
                               QVariantList{QVariantList{QStringLiteral("com.a"), QStringLiteral("com.b")},
                                            QVariantList{QStringLiteral("com.c")}}}},
                  {row("com.a", 0, "0"), row("com.b", 1, "0"), row("com.c", 2, "1")}},
        PlistCase{"NamedFolder",
                  QVariantMap{{QStringLiteral("folders"),
                               QVariantMap{{QStringLiteral("name"), QStringLiteral("Work.Stuff")},
                                           {QStringLiteral("apps"),
                                            QVariantList{QStringLiteral("com.x"), QStringLiteral("com.y")}}}}},
                  {row("com.x", 0, "", "Work.Stuff"), row("com.y", 1, "", "Work.Stuff")}},
        PlistCase{"AppsOfDictionariesAreGroups",
                  QVariantMap{{QStringLiteral("apps"),
                               QVariantList{QVariantMap{{QStringLiteral("bundle"), QStringLiteral("com.a")}},
                                            QVariantMap{{QStringLiteral("bundle"), QStringLiteral("com.b")}}}}},
                  {rowq("com.a", 0, QString(), group1), rowq("com.b", 1, QString(), group2)}},
        PlistCase{"UnnamedGroupDictionaryCountsTwice",
                  QVariantMap{{QStringLiteral("groups"),
                               QVariantList{QVariantMap{{QStringLiteral("items"), QVariantList{QStringLiteral("com.a")}}},
                                            QVariantMap{{QStringLiteral("title"), QStringLiteral("T")},
                                                        {QStringLiteral("items"),
                                                         QVariantList{QStringLiteral("com.b")}}},
                                            QVariantMap{{QStringLiteral("items"),
                                                         QVariantList{QStringLiteral("com.c")}}}}}},
                  {rowq("com.a", 0, QString(), group2), rowq("com.b", 1, QString(), QStringLiteral("T")),
                   rowq("com.c", 2, QString(), group5)}},
        PlistCase{"DepthSevenFoundEightNot",
                  QVariantMap{{QStringLiteral("a"), nested(7, QStringLiteral("com.seven"))},
                              {QStringLiteral("b"), nested(8, QStringLiteral("com.eight"))}},
                  {row("com.seven", 0)}}),
    [](const ::testing::TestParamInfo<PlistCase> &info) { return std::string(info.param.name); });

TEST(PropertyListWalk, NothingWithoutIdentifiersOrForGarbage)
{
    // Bytes that are not a property list, and empty bytes, give no result at all rather than an
    // empty row list.
    EXPECT_FALSE(LayoutSourceImporter::parsePropertyList(QByteArray("not a plist")).has_value());
    EXPECT_FALSE(LayoutSourceImporter::parsePropertyList(QByteArray()).has_value());
    // A valid list with nothing usable also gives nothing. The plain name does not look like an
    // app, 3 and true are not strings, and the reverse-domain text is not taken because it is the
    // value of "name".
    const QVariant plain = QVariantMap{{QStringLiteral("name"), QStringLiteral("com.name.Skipped")},
                                       {QStringLiteral("list"), QVariantList{QStringLiteral("Safari"), 3, true}}};
    EXPECT_FALSE(LayoutSourceImporter::parsePropertyList(PropertyList::toBinary(plain)).has_value());
}

// ---------------------------------------------------------------- buildLayout

TEST(LayoutSourceImporterBuild, WithoutOrderPagesListByIdentifier)
{
    // All orders are 0 and no page or group is set, so ties fall back to identifier order, and
    // three rows fit on one page of 35.
    const auto layout = LayoutSourceImporter::buildLayout({row("com.c"), row("com.a"), row("com.b")}, 35,
                                                          LayoutSource::appGrid, {});
    EXPECT_EQ(describe(layout), "com.a com.b com.c");
}

TEST(LayoutSourceImporterBuild, PageSizeBelowOneIsOne)
{
    for (int size : {0, -4}) {
        const auto layout =
            LayoutSourceImporter::buildLayout({row("com.a"), row("com.b")}, size, LayoutSource::appGrid, {});
        // A page size of 0 or below is taken as 1, so each of the two apps gets a page of its own.
        EXPECT_EQ(describe(layout), "com.a | com.b");
    }
}

TEST(LayoutSourceImporterBuild, RunsOfPageSizeWithoutPageKeys)
{
    QList<ImportedLayoutRow> rows;
    for (int i = 0; i < 80; ++i)
        rows.append(ImportedLayoutRow{QStringLiteral("com.app%1").arg(i, 2, 10, QLatin1Char('0')), double(i), {},
                                      i % 35 == 0 ? QStringLiteral("G") : QString()});
    const auto layout = LayoutSourceImporter::buildLayout(rows, 35, LayoutSource::launchMe, {});
    // Without page keys, rows are cut into runs of the page size: 35, 35 and 80 - 70 = 10. G's
    // members fall on three pages, so each page gets its own folder where its member stands, with
    // the page's position 0, 1 or 2 in the id.
    ASSERT_EQ(layout.pages.size(), 3);
    EXPECT_EQ(layout.pages[0].entries.size(), 35);
    EXPECT_EQ(layout.pages[1].entries.size(), 35);
    EXPECT_EQ(layout.pages[2].entries.size(), 10);
    for (int p = 0; p < 3; ++p) {
        ASSERT_TRUE(layout.pages[p].entries.first().folder.has_value());
        EXPECT_EQ(layout.pages[p].entries.first().folder->id, QStringLiteral("launchMe-group-%1-0").arg(p));
    }
}

TEST(LayoutSourceImporterBuild, PageKeysInOrderOfFirstOccurrence)
{
    const auto layout = LayoutSourceImporter::buildLayout(
        {row("com.x", 1, "2"), row("com.y", 0, "1"), row("com.z", 5, ""), row("com.w", 0, "0")}, 35,
        LayoutSource::appGrid, {});
    // Pages follow the first appearance of each key, "2" before "1", so buildLayout itself does no
    // numeric sorting of page keys. The blank page and page "0" end on one page, where com.w at
    // order 0 comes before com.z at 5.
    EXPECT_EQ(describe(layout), "com.x | com.y | com.w com.z");
}

TEST(LayoutSourceImporterBuild, DuplicatesAndBlanksDropped)
{
    const QList<AppItem> apps = {
        AppItem(QStringLiteral("com.apple.Safari"), QStringLiteral("Safari"), QStringLiteral("/Applications/Safari.app"))};
    const auto layout = LayoutSourceImporter::buildLayout(
        {row("Safari", 0), row("  ", 1), row("/Applications/Safari.app", 2), row("com.other", 3)}, 35,
        LayoutSource::buhoLaunchpad, apps);
    // The name and the path both resolve to the installed app's bundle identifier, so the later
    // row is dropped as a duplicate; the blank identifier is dropped outright.
    EXPECT_EQ(describe(layout), "com.apple.Safari com.other");
}

TEST(LayoutSourceImporterBuild, GroupsBecomeFoldersWhereTheirFirstMemberStands)
{
    const auto layout = LayoutSourceImporter::buildLayout(
        {row("com.a", 0, "", "0"), row("com.b", 1, "", " Work "), row("com.c", 2, "", ""), row("com.d", 3, "", "Work"),
         row("com.e", 4, "", "  "), row("com.f", 5, "", "Solo")},
        35, LayoutSource::launchMe, {});
    // Traced: group "0" counts as no group, so com.a stays a plain app. " Work " is trimmed and
    // joins com.d's "Work" in one folder, placed where com.b, its first member, stood. The blank
    // group leaves com.e plain, and a one-member group is still a folder. Folder ids count up
    // within the page, 0 then 1.
    EXPECT_EQ(describe(layout),
              "com.a [launchMe-group-0-0:Work: com.b com.d] com.c com.e [launchMe-group-0-1:Solo: com.f]");
}

TEST(LayoutSourceImporterBuild, SameGroupOnTwoPagesIsTwoFolders)
{
    const auto layout = LayoutSourceImporter::buildLayout({row("com.a", 0, "1", "G"), row("com.b", 0, "2", "G")}, 35,
                                                          LayoutSource::appGrid, {});
    // The ids carry 1 and 2, the rows' page keys, where the keyless runs above carry positions 0,
    // 1 and 2.
    EXPECT_EQ(describe(layout), "[appGrid-group-1-0:G: com.a] | [appGrid-group-2-0:G: com.b]");
}

// A store may hold any text; one that looks like an internal folder slot stays
// an application and never stands in for, or points at, a folder.
TEST(LayoutSourceImporterBuild, IdentifiersLikeFolderSlotsStayApplications)
{
    const auto layout = LayoutSourceImporter::buildLayout(
        {row("__group_0__", 0), row("__group_7__", 1), row("com.a", 2, "", "G"), row("__group_1__", 3, "", "G")}, 35,
        LayoutSource::appGrid, {});
    // Only G becomes a folder; the marker-like texts, even one inside G, stay ordinary apps and
    // members, so folderCount is 1.
    EXPECT_EQ(describe(layout), "__group_0__ __group_7__ [appGrid-group-0-0:G: com.a __group_1__]");
    EXPECT_EQ(layout.folderCount(), 1);
}

TEST(LayoutSourceImporterBuild, InfiniteAndNaNOrdersSortSafely)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto layout = LayoutSourceImporter::buildLayout(
        {row("com.last", inf), row("com.nan", nan), row("com.first", -inf), row("com.one", 1), row("com.zero", 0)}, 35,
        LayoutSource::appGrid, {});
    // -inf sorts first and +inf last. NaN counts as 0 and ties with com.zero, and identifier order
    // breaks the tie, so com.nan comes first.
    EXPECT_EQ(describe(layout), "com.first com.nan com.zero com.one com.last");
}

// Thousands of rows against 2,000 installed applications ("App 7" is the name
// of org.example.App7): a damaged store repeats one identifier, a hostile one
// names a different one on every row. Each is placed once, as the first row
// that names it resolves. What such stores cost at their full size is
// bench_model_import's.
struct ManyRowsCase
{
    const char *name;
    int rows;
    // Gives the text stored on each row.
    std::function<QString(int row)> identifier;
    // Gives what that row should become after resolving; the test builds the expected
    // first-occurrence list from it.
    std::function<QString(int row)> resolved;
};

class LayoutSourceImporterManyRowsTest : public ::testing::TestWithParam<ManyRowsCase>
{
};

TEST_P(LayoutSourceImporterManyRowsTest, EachIdentifierIsPlacedOnce)
{
    QList<AppItem> apps;
    // 2,000 apps whose display name is "App i" and bundle identifier org.example.Appi, so a
    // case-blind "app 111" resolves to org.example.App111.
    for (int i = 0; i < 2000; ++i)
        apps.append(AppItem(QStringLiteral("org.example.App%1").arg(i), QStringLiteral("App %1").arg(i),
                            QStringLiteral("/usr/share/applications/org.example.App%1.desktop").arg(i)));
    QList<ImportedLayoutRow> rows;
    rows.reserve(GetParam().rows);
    QStringList expected;
    QSet<QString> placed;
    // Orders rise with the row number, so each resolved identifier is expected at its first row,
    // and every later repeat is skipped.
    for (int i = 0; i < GetParam().rows; ++i) {
        rows.append(ImportedLayoutRow{GetParam().identifier(i), double(i), QString(), QString()});
        const QString id = GetParam().resolved(i);
        if (!placed.contains(id)) {
            placed.insert(id);
            expected.append(id);
        }
    }
    // All 4,000 rows are placed by buildLayout in one call; allBundleIDs is compared whole, so the
    // test sees both an extra placement and a wrong order.
    const auto layout = LayoutSourceImporter::buildLayout(rows, 35, LayoutSource::launchNext, apps);
    EXPECT_EQ(layout.allBundleIDs(), expected);
}

// Every hundredth row of the second names an application without case.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutSourceImporterManyRowsTest,
    ::testing::Values(ManyRowsCase{
                          "OneIdentifierRepeated", 4000,
                          [](int i) { return i % 2 ? QStringLiteral("com.absent.Gone") : QStringLiteral("App 1999"); },
                          [](int i) {
                              // Even rows name the last app by display name and odd rows an absent
                              // identifier, so 4,000 rows reduce to two entries:
                              // org.example.App1999, then com.absent.Gone.
                              return i % 2 ? QStringLiteral("com.absent.Gone") : QStringLiteral("org.example.App1999");
                          }},
                      ManyRowsCase{"EveryIdentifierDifferent", 4000,
                                   [](int i) {
                                       // Rows 0, 100, up to 3900 name app (i/100)*37 mod 2000. Row
                                       // 300 gives 3*37 = 111, "app 111", resolved ignoring case
                                       // to org.example.App111. The forty values run from 0 to
                                       // 1443 and are all distinct, so each such row yields its
                                       // own entry.
                                       return i % 100 ? QStringLiteral("com.absent.App%1").arg(i)
                                                      : QStringLiteral("app %1").arg(i / 100 * 37 % 2000);
                                   },
                                   [](int i) {
                                       return i % 100 ? QStringLiteral("com.absent.App%1").arg(i)
                                                      : QStringLiteral("org.example.App%1").arg(i / 100 * 37 % 2000);
                                   }}),
    [](const ::testing::TestParamInfo<ManyRowsCase> &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- reading real stores

class LayoutSourceImporterReadTest : public ::testing::Test
{
protected:
    // Each test gets its own temporary directory, removed with the fixture.
    QTemporaryDir dir;

    QString database(const QString &name, const QString &sql)
    {
        const QString path = dir.filePath(name);
        // EXPECT rather than ASSERT, so the helper can still return a path; a failed script is
        // reported with the store's name.
        EXPECT_TRUE(StoreFixtures::execute(path, sql)) << name.toStdString();
        return path;
    }

    std::optional<LayoutSourceSnapshot> read(LayoutSource source, const QString &path, const QList<AppItem> &apps = {},
                                             int pageSize = 35)
    {
        // Every read here uses the real SQLite tool runner, no given bytes and testEnv's fixed
        // grid. Tests needing another runner or environment call LayoutSourceImporter::read
        // directly.
        return LayoutSourceImporter::read(LayoutSourceRecord(source, path), apps, pageSize,
                                          LayoutSourceImporter::systemRunner(), std::nullopt, testEnv());
    }
};

// A Core-Data-like store: 12 pages whose keys and orders are text, a NULL
// order and a "1e999" order. Pages come in numeric order, orders numerically,
// and the store is left exactly as it was.
TEST_F(LayoutSourceImporterReadTest, CoreDataStoreWithTextPagesAndOrders)
{
    // The columns are VARCHAR, so orders and pages are stored as text: compared as text, '10'
    // would precede '9' and page '10' would follow page '1'.
    QString sql = QStringLiteral(
        "CREATE TABLE Z_METADATA (Z_VERSION INTEGER PRIMARY KEY, Z_UUID VARCHAR(255), Z_PLIST BLOB);"
        "CREATE TABLE Z_PRIMARYKEY (Z_ENT INTEGER PRIMARY KEY, Z_NAME VARCHAR, Z_SUPER INTEGER, Z_MAX INTEGER);"
        "CREATE TABLE ZITEM (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, ZBUNDLEIDENTIFIER VARCHAR, ZORDERING VARCHAR,"
        " ZPAGE VARCHAR, ZFOLDERNAME VARCHAR);"
        "INSERT INTO Z_METADATA VALUES (1, 'x', NULL);");
    for (int page = 1; page <= 12; ++page) {
        sql += QStringLiteral("INSERT INTO ZITEM (ZBUNDLEIDENTIFIER, ZORDERING, ZPAGE) VALUES "
                              "('com.p%1.o10', '10', '%1'), ('com.p%1.o9', '9', '%1');")
                   .arg(page);
    }
    // Page 1 also gets '1e999' and '-1e999', which overflow to infinity, and a NULL order; page 2
    // gets a two-member folder named Tools.
    sql += QStringLiteral("INSERT INTO ZITEM (ZBUNDLEIDENTIFIER, ZORDERING, ZPAGE, ZFOLDERNAME) VALUES "
                          "('com.p1.huge', '1e999', '1', NULL), ('com.p1.null', NULL, '1', NULL),"
                          "('com.p1.neg', '-1e999', '1', NULL), ('com.f1', '3', '2', 'Tools'), ('com.f2', '4', '2', 'Tools');");
    const QString db = database(QStringLiteral("Data.store"), sql);
    const auto before = StoreFixtures::fingerprint(dir.path());

    // One identifier installed is enough: the others are kept as they came.
    const auto snapshot = read(LayoutSource::launchNext, db, installed({"com.p1.o9"}));
    ASSERT_TRUE(snapshot.has_value());
    // probeDetail reports the table count and the chosen table with its identifier, order, page
    // and group columns.
    EXPECT_EQ(snapshot->probeDetail.toStdString(),
              "3 tables · ZITEM(ZBUNDLEIDENTIFIER,order=ZORDERING,page=ZPAGE,group=ZFOLDERNAME)");
    EXPECT_EQ(snapshot->grid, (DockGridPreference{7, 5}));
    ASSERT_EQ(snapshot->layout.pages.size(), 12);
    // Page 1 traced: -1e999 gives -inf, NULL gives 0, then 9, 10 and +inf, in numeric order.
    EXPECT_EQ(describe(LaunchpadLayout{{snapshot->layout.pages[0]}}),
              "com.p1.neg com.p1.null com.p1.o9 com.p1.o10 com.p1.huge");
    // The folder's orders 3 and 4 put it ahead of 9 and 10, and its id takes page key 2.
    EXPECT_EQ(describe(LaunchpadLayout{{snapshot->layout.pages[1]}}),
              "[launchNext-group-2-0:Tools: com.f1 com.f2] com.p2.o9 com.p2.o10");
    // Pages are in numeric key order, so index page - 1 holds key page, and each starts with its
    // order-9 row.
    for (int page = 3; page <= 12; ++page)
        EXPECT_EQ(snapshot->layout.pages[page - 1].entries.first().bundleID,
                  QStringLiteral("com.p%1.o9").arg(page));
    EXPECT_EQ(StoreFixtures::fingerprint(dir.path()), before);
}

TEST_F(LayoutSourceImporterReadTest, EqualScoresChooseByTableName)
{
    const QString db = database(QStringLiteral("db"), QStringLiteral(
        "CREATE TABLE layout (bundleid TEXT, ordering INTEGER);"
        "CREATE TABLE alpha (bundleid TEXT, ordering INTEGER);"
        "CREATE TABLE Zeta (bundleid TEXT, ordering INTEGER);"
        "INSERT INTO layout VALUES ('com.layout', 1);"
        "INSERT INTO alpha VALUES ('com.lower', 1);"
        "INSERT INTO Zeta VALUES ('com.upper', 1);"));
    // All three tables have the same columns and one installed row each, so only the name can
    // decide. Zeta wins because in a case-sensitive comparison upper-case letters sort before
    // lower-case, putting "Zeta" before "alpha" and "layout"; a case-blind order would pick alpha.
    const auto snapshot = read(LayoutSource::appGrid, db, installed({"com.layout", "com.lower", "com.upper"}));
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_EQ(snapshot->probeDetail.toStdString(), "3 tables · Zeta(bundleid,order=ordering)");
    EXPECT_EQ(describe(snapshot->layout), "com.upper");
}

TEST_F(LayoutSourceImporterReadTest, HostileTableNameAndMarkerIdentifiers)
{
    // The table name carries a quote and a DELETE statement, and the columns are named with a
    // space and the keyword order, so every query the importer builds must quote names.
    const QString db = database(QStringLiteral("db"), QStringLiteral(
        "CREATE TABLE keep(x); INSERT INTO keep VALUES (1);"
        "CREATE TABLE \"items'; DELETE FROM keep; --\" (\"bundle id\" TEXT, \"order\" REAL, \"group\" TEXT);"
        "INSERT INTO \"items'; DELETE FROM keep; --\" VALUES"
        " ('__group_0__', 1, ''), ('com.a', 2, 'G'), ('com.b' || char(31) || 'x', 3, 'G'),"
        " ('com.c' || char(10) || 'd', 4, '');"));
    const auto before = StoreFixtures::fingerprint(dir.path());
    const auto snapshot = read(LayoutSource::buhoLaunchpad, db, installed({"com.a"}));
    ASSERT_TRUE(snapshot.has_value());
    // __group_0__ stays an app. The rows holding the separator character and a line break are not
    // cut there: com.b's row keeps group G and com.c's row keeps its place, with x and d still in
    // the text.
    EXPECT_EQ(describe(snapshot->layout), "__group_0__ [buhoLaunchpad-group-0-0:G: com.a com.b x] com.c d");
    EXPECT_EQ(StoreFixtures::fingerprint(dir.path()), before);
    // Asks the store directly, through the system runner, whether keep still holds its one row,
    // showing the DELETE in the table name never ran.
    EXPECT_EQ(LayoutSourceImporter::systemRunner()(db, QStringLiteral("SELECT count(*) FROM keep;")).value_or(QString()),
              QStringLiteral("1\n"));
}

TEST_F(LayoutSourceImporterReadTest, NonUtf8RowSpoilsOnlyItself)
{
    const QString db = database(QStringLiteral("db"), QStringLiteral(
        "CREATE TABLE apps (bundle_id TEXT, position INTEGER);"
        "INSERT INTO apps VALUES ('com.a', 1), (CAST(X'636F6D2EFF' AS TEXT), 2), ('com.b', 3);"));
    const auto snapshot = read(LayoutSource::appGrid, db, installed({"com.a", "com.b"}));
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_EQ(describe(snapshot->layout), "com.a com.b");
}

TEST_F(LayoutSourceImporterReadTest, ResolvesToInstalledApplications)
{
    const QString db = database(QStringLiteral("db"), QStringLiteral(
        "CREATE TABLE apps (path TEXT, position INTEGER);"
        "INSERT INTO apps VALUES ('/Old/Safari.app', 1), ('/Applications/Tool.app', 2), ('notes', 3);"));
    const QList<AppItem> apps = {
        AppItem(QStringLiteral("com.apple.Safari"), QStringLiteral("Safari"), QStringLiteral("/Applications/Safari.app")),
        AppItem(QString(), QStringLiteral("Tool"), QStringLiteral("/Applications/Tool.app")),
        AppItem(QStringLiteral("com.notes"), QStringLiteral("Notes"), QStringLiteral("/Applications/Notes.app")),
    };
    // The identifier column is named path. The moved bundle path resolves by file name, Tool keeps
    // its installed path as identifier because it has no bundle identifier, and "notes" matches by
    // display name.
    const auto snapshot = read(LayoutSource::appGrid, db, apps);
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_EQ(describe(snapshot->layout), "com.apple.Safari /Applications/Tool.app com.notes");
    EXPECT_EQ(snapshot->probeDetail.toStdString(), "1 tables · apps(path,order=position)");
}

// A folder store: only names that pass the database-file filter are read, in
// name order; the first that yields a layout is taken.
TEST_F(LayoutSourceImporterReadTest, FolderStoreReadsFilteredFilesInOrder)
{
    QDir(dir.path()).mkdir(QStringLiteral("BuhoLaunchpad"));
    const QString folder = dir.filePath(QStringLiteral("BuhoLaunchpad"));
    const QString withApps = QStringLiteral("CREATE TABLE apps (bundle_id TEXT, position INTEGER);"
                                            "INSERT INTO apps VALUES ('%1', 1);");
    ASSERT_TRUE(StoreFixtures::execute(folder + QStringLiteral("/Layout.sqlite"),
                                       QStringLiteral("CREATE TABLE notes (title_name TEXT);")));
    ASSERT_TRUE(StoreFixtures::execute(folder + QStringLiteral("/Main.DB"), withApps.arg(QStringLiteral("com.main"))));
    ASSERT_TRUE(StoreFixtures::execute(folder + QStringLiteral("/db"), withApps.arg(QStringLiteral("com.lower"))));
    ASSERT_TRUE(StoreFixtures::execute(folder + QStringLiteral("/notes.txt"), withApps.arg(QStringLiteral("com.txt"))));
    ASSERT_TRUE(StoreFixtures::execute(folder + QStringLiteral("/A.sqlite-wal"), withApps.arg(QStringLiteral("com.wal"))));
    const auto before = StoreFixtures::fingerprint(folder);

    // Layout.sqlite sorts first among the candidates but has no usable table. Main.DB comes next,
    // holds an installed app and is taken, so db, whose app is installed too, never reaches the
    // layout.
    const auto snapshot = read(LayoutSource::buhoLaunchpad, folder, installed({"com.main", "com.lower"}));
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_EQ(describe(snapshot->layout), "com.main");
    EXPECT_EQ(StoreFixtures::fingerprint(folder), before);

    // Through injected listings as well: nothing that fails the filter is read.
    QStringList visited;
    LayoutSourceImporter::Environment env = testEnv();
    // Every path counts as readable and only /store as a directory, so the listing is all read
    // sees and no real file is touched.
    env.isReadable = [](const QString &) { return true; };
    env.isDirectory = [](const QString &path) { return path == QStringLiteral("/store"); };
    env.directoryEntries = [](const QString &) {
        return QStringList{QStringLiteral("notes.txt"), QStringLiteral("z.sqlite3"), QStringLiteral("Data.Store"),
                           QStringLiteral("data.store-wal")};
    };
    // Records each database once per run of consecutive queries. No query returns output, so no
    // file yields a layout, read tries each candidate, and it ends with nothing.
    const SQLRunner runner = [&](const QString &db, const QString &) -> std::optional<QString> {
        if (visited.isEmpty() || visited.last() != db)
            visited.append(db);
        return std::nullopt;
    };
    EXPECT_FALSE(LayoutSourceImporter::read(LayoutSourceRecord(LayoutSource::appGrid, QStringLiteral("/store")), {}, 35,
                                            runner, std::nullopt, env)
                     .has_value());
    // Only Data.Store and z.sqlite3 pass, in name order: the extension check ignores case, and the
    // -wal and text files are skipped.
    EXPECT_EQ(visited, (QStringList{QStringLiteral("/store/Data.Store"), QStringLiteral("/store/z.sqlite3")}));
}

TEST_F(LayoutSourceImporterReadTest, UnreadableOrUnfitSourcesGiveNothing)
{
    // A missing store and a missing property list both give nothing.
    EXPECT_FALSE(read(LayoutSource::launchNext, dir.filePath(QStringLiteral("absent.store"))).has_value());
    EXPECT_FALSE(read(LayoutSource::launchie, dir.filePath(QStringLiteral("absent.plist"))).has_value());

    QFile text(dir.filePath(QStringLiteral("text.db")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("plain words, not a database\n");
    text.close();
    // A plain text file is no database, so appGrid gets nothing from it.
    EXPECT_FALSE(read(LayoutSource::appGrid, text.fileName()).has_value());
    // A preference list named where an SQLite store was expected.
    EXPECT_FALSE(read(LayoutSource::appGridAppStore, text.fileName()).has_value());

    const QString noTable = database(QStringLiteral("none.db"), QStringLiteral("CREATE TABLE t (title_name TEXT);"));
    // A table without an identifier-like column is refused, and so is one whose column fits but
    // which holds no rows.
    EXPECT_FALSE(read(LayoutSource::appGrid, noTable).has_value());
    const QString empty = database(QStringLiteral("empty.db"), QStringLiteral("CREATE TABLE apps (bundleid TEXT);"));
    EXPECT_FALSE(read(LayoutSource::appGrid, empty).has_value());

    // Readability is asked before anything else.
    LayoutSourceImporter::Environment env = testEnv();
    env.isReadable = [](const QString &) { return false; };
    int runs = 0;
    const SQLRunner counting = [&](const QString &, const QString &) -> std::optional<QString> {
        ++runs;
        return std::nullopt;
    };
    EXPECT_FALSE(LayoutSourceImporter::read(LayoutSourceRecord(LayoutSource::launchMe, empty), {}, 35, counting,
                                            PropertyList::toXml(QVariantList{QStringLiteral("com.a")}), env)
                     .has_value());
    // Even with property-list bytes given, the counting runner stays at zero, so no query is
    // issued for an unreadable source.
    EXPECT_EQ(runs, 0);
}

TEST_F(LayoutSourceImporterReadTest, PropertyListFilesInBothFormats)
{
    // One folder named Work with two members, and two pages holding one app each.
    const QVariant root = QVariantMap{
        {QStringLiteral("folders"),
         QVariantList{QVariantMap{{QStringLiteral("name"), QStringLiteral("Work")},
                                  {QStringLiteral("apps"), QVariantList{QStringLiteral("com.b"), QStringLiteral("com.c")}}}}},
        {QStringLiteral("pages"),
         QVariantList{QVariantList{QStringLiteral("com.a")}, QVariantList{QStringLiteral("com.d")}}}};
    const QString xmlPath = dir.filePath(QStringLiteral("prefs.plist"));
    const QString binaryPath = dir.filePath(QStringLiteral("prefs-binary.plist"));
    for (const auto &[path, bytes] : {std::pair{xmlPath, PropertyList::toXml(root)},
                                      std::pair{binaryPath, PropertyList::toBinary(root)}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const auto before = StoreFixtures::fingerprint(dir.path());
    for (const QString &path : {xmlPath, binaryPath}) {
        const auto snapshot = read(LayoutSource::launchMeAppStore, path, installed({"com.a"}));
        ASSERT_TRUE(snapshot.has_value());
        EXPECT_EQ(snapshot->probeDetail.toStdString(), "plist");
        // Only com.a is installed, yet the whole layout is kept: the Work folder leads page 0
        // ahead of com.a, and com.d fills page 1.
        EXPECT_EQ(describe(snapshot->layout), "[launchMeAppStore-group-0-0:Work: com.b com.c] com.a | com.d");
    }
    EXPECT_EQ(StoreFixtures::fingerprint(dir.path()), before);

    // AppGrid's preference-list candidate is read as a property list too.
    const auto appGrid = read(LayoutSource::appGrid, binaryPath, installed({"com.a"}));
    ASSERT_TRUE(appGrid.has_value());
    EXPECT_EQ(appGrid->probeDetail.toStdString(), "plist");
    EXPECT_EQ(describe(appGrid->layout), "[appGrid-group-0-0:Work: com.b com.c] com.a | com.d");

    // Given bytes replace the file's content.
    const auto given = LayoutSourceImporter::read(LayoutSourceRecord(LayoutSource::launchie, xmlPath),
                                                  installed({"com.given"}), 35,
                                                  LayoutSourceImporter::systemRunner(),
                                                  PropertyList::toBinary(QVariantList{QStringLiteral("com.given")}),
                                                  testEnv());
    ASSERT_TRUE(given.has_value());
    // The given binary list is parsed instead of the XML file at xmlPath, so only com.given
    // appears.
    EXPECT_EQ(describe(given->layout), "com.given");
    // Given garbage is refused even though the file itself would parse, so the file is not used as
    // a fallback.
    EXPECT_FALSE(LayoutSourceImporter::read(LayoutSourceRecord(LayoutSource::launchie, xmlPath), {}, 35,
                                            LayoutSourceImporter::systemRunner(), QByteArray("garbage"), testEnv())
                     .has_value());
}

// A store named with bytes that are not UTF-8 (made on another system, or by
// hand in another encoding) is read: the file the user named, not one whose
// name has U+FFFD in their place.
struct NativeNameCase
{
    const char *name;
    // "plist", "sqlite", "system" (the system launcher's database) or
    // "folder" (a folder holding a SQLite store).
    const char *kind;
    // The source for the plist, sqlite and folder cases; only the system launcher case overrides
    // it.
    LayoutSource source = LayoutSource::buhoLaunchpad;
};

// Lets gtest print a case by its name rather than its bytes when it fails.
void PrintTo(const NativeNameCase &row, std::ostream *os)
{
    *os << row.name;
}

class NativeNameReadTest : public LayoutSourceImporterReadTest, public ::testing::WithParamInterface<NativeNameCase>
{
};

TEST_P(NativeNameReadTest, ReadsTheStoreItNames)
{
    // Built as bytes, not QString: the name carries a byte that is not UTF-8 and could not survive
    // a QString round trip.
    const QByteArray root = QFile::encodeName(dir.path());
    const QByteArray named = root
                             + (QByteArrayView(GetParam().kind) == "plist"    ? "/store\xff.plist"
                                : QByteArrayView(GetParam().kind) == "sqlite" ? "/store\xff.db"
                                : QByteArrayView(GetParam().kind) == "system" ? "/db\xff"
                                                                              : "/stores\xff");
    // The store is first made under an ordinary name through Qt, then renamed into place with
    // POSIX rename, which takes the raw bytes.
    const QString made = QByteArrayView(GetParam().kind) == "plist" ? dir.filePath(QStringLiteral("made.plist"))
                                                                     : dir.filePath(QStringLiteral("made.db"));
    if (QByteArrayView(GetParam().kind) == "plist") {
        QFile file(made);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(PropertyList::toBinary(QVariantList{QStringLiteral("com.b"), QStringLiteral("com.a")}));
    } else if (QByteArrayView(GetParam().kind) == "system") {
        // This tree lists B before A by ordering, so the expected "com.b com.a" also checks that
        // ordering, not identifier, decides.
        database(QStringLiteral("made.db"),
                 QStringLiteral("CREATE TABLE items (rowid INTEGER PRIMARY KEY, uuid VARCHAR, flags INTEGER, type "
                                "INTEGER, parent_id INTEGER, ordering INTEGER);"
                                "CREATE TABLE apps (item_id INTEGER PRIMARY KEY, title VARCHAR, bundleid VARCHAR,"
                                " bookmark BLOB);"
                                "CREATE TABLE groups (item_id INTEGER PRIMARY KEY, category_id INTEGER, title VARCHAR);"
                                "INSERT INTO items VALUES (1, 'ROOTPAGE', 0, 1, 0, 0), (2, 'P1', 0, 3, 1, 0),"
                                " (3, 'B', 0, 4, 2, 0), (4, 'A', 0, 4, 2, 1);"
                                "INSERT INTO apps VALUES (3, 'B', 'com.b', NULL), (4, 'A', 'com.a', NULL);"));
    } else {
        database(QStringLiteral("made.db"),
                 QStringLiteral("CREATE TABLE items(bundleid TEXT, ordering INTEGER, page INTEGER, folder TEXT);"
                                "INSERT INTO items VALUES ('com.b', 1, 0, ''), ('com.a', 2, 0, '');"));
    }
    QByteArray target = named;
    if (QByteArrayView(GetParam().kind) == "folder") {
        // For a folder store, the raw-named directory holds the database as Data.db; a file system
        // that refuses the name makes the test skip rather than fail.
        if (::mkdir(named.constData(), 0700) != 0 && (errno == EILSEQ || errno == EINVAL))
            GTEST_SKIP() << "this file system takes only UTF-8 names";
        target = named + "/Data.db";
    }
    if (::rename(QFile::encodeName(made).constData(), target.constData()) != 0) {
        // A file system that takes only UTF-8 names cannot hold such a file.
        if (errno == EILSEQ || errno == EINVAL)
            GTEST_SKIP() << "this file system takes only UTF-8 names";
        FAIL() << std::strerror(errno);
    }
    QString failure;
    const auto snapshot = LayoutSourceImporter::read(
        LayoutSourceRecord(GetParam().source, NativePath::decode(named)), installed({"com.a", "com.b"}), 35,
        LayoutSourceImporter::systemRunner(), std::nullopt, testEnv(), &failure);
    // Removed before asserting, so cleanup happens even when the assertion ends the test early.
    removeTree(named);
    ASSERT_TRUE(snapshot.has_value()) << failure.toStdString();
    EXPECT_EQ(describe(snapshot->layout), "com.b com.a");
}

INSTANTIATE_TEST_SUITE_P(
    Stores, NativeNameReadTest,
    ::testing::Values(NativeNameCase{"PropertyList", "plist"}, NativeNameCase{"SQLite", "sqlite"},
                      NativeNameCase{"FolderOfStores", "folder"},
                      NativeNameCase{"SystemLauncherDatabase", "system", LayoutSource::systemLaunchpad}),
    [](const ::testing::TestParamInfo<NativeNameCase> &info) { return std::string(info.param.name); });

TEST_F(LayoutSourceImporterReadTest, SystemLauncherDatabase)
{
    // A root page item, a page under it, and two apps under that page with orderings 0 and 1; apps
    // maps each item to its bundle identifier.
    const QString db = database(QStringLiteral("db"), QStringLiteral(
        "CREATE TABLE items (rowid INTEGER PRIMARY KEY, uuid VARCHAR, flags INTEGER, type INTEGER, parent_id INTEGER,"
        " ordering INTEGER);"
        "CREATE TABLE apps (item_id INTEGER PRIMARY KEY, title VARCHAR, bundleid VARCHAR, bookmark BLOB);"
        "CREATE TABLE groups (item_id INTEGER PRIMARY KEY, category_id INTEGER, title VARCHAR);"
        "INSERT INTO items VALUES (1, 'ROOTPAGE', 0, 1, 0, 0), (2, 'P1', 0, 3, 1, 0), (3, 'A', 0, 4, 2, 0),"
        " (4, 'B', 0, 4, 2, 1);"
        "INSERT INTO apps VALUES (3, 'A', 'com.a', NULL), (4, 'B', 'com.b', NULL);"));
    const auto before = StoreFixtures::fingerprint(dir.path());
    const auto snapshot = read(LayoutSource::systemLaunchpad, db, installed({"com.a", "com.b"}));
    ASSERT_TRUE(snapshot.has_value());
    // This source is read through its fixed tables, reported as items/apps/groups rather than as
    // one chosen table.
    EXPECT_EQ(snapshot->probeDetail.toStdString(), "items/apps/groups");
    EXPECT_EQ(describe(snapshot->layout), "com.a com.b");
    EXPECT_EQ(StoreFixtures::fingerprint(dir.path()), before);
}

} // namespace

// ---------------------------------------------------------------- failures and bounds

namespace {

// A hostile or unfit source and the reason its import names, read where
// Alpha and Beta are installed.
struct FailureCase
{
    const char *name;
    const char *fileName;
    // Creates whatever sits at the path before the read, or nothing at all, as for the missing
    // store.
    std::function<void(const QString &path)> make;
    const char *reason; // the failure text starts with this
    // Most cases read as launchNext; the system launcher case sets its own source.
    LayoutSource source = LayoutSource::launchNext;
};

class LayoutSourceImporterFailureTest : public ::testing::TestWithParam<FailureCase>
{
protected:
    QTemporaryDir dir;
};

void writeBytes(const QString &path, const QByteArray &bytes)
{
    // An ASSERT inside a void helper ends only this helper, not the calling test.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST_P(LayoutSourceImporterFailureTest, NamesItsReason)
{
    const QString path = dir.filePath(QString::fromLatin1(GetParam().fileName));
    // Run inside the test body, so each case builds its source in its own fresh temporary
    // directory.
    GetParam().make(path);
    const QList<AppItem> apps = {
        AppItem(QStringLiteral("com.example.Alpha"), QStringLiteral("Alpha"), QStringLiteral("/Applications/Alpha.app")),
        AppItem(QStringLiteral("com.example.Beta"), QStringLiteral("Beta"), QStringLiteral("/Applications/Beta.app")),
    };
    QString failure;
    const auto snapshot =
        LayoutSourceImporter::read(LayoutSourceRecord(GetParam().source, path), apps, 35,
                                   LayoutSourceImporter::systemRunner(), std::nullopt, testEnv(), &failure);
    EXPECT_FALSE(snapshot.has_value());
    // Only the start of the failure text is fixed, so detail may follow it.
    EXPECT_TRUE(failure.startsWith(QString::fromLatin1(GetParam().reason))) << failure.toStdString();
}

// Unfit sources fail with these reasons. A text file is not a database, a named pipe or a missing
// path is unreadable, and a damaged SQLite file is corrupt. A property list whose root is a plain
// string has the wrong type.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutSourceImporterFailureTest,
    ::testing::Values(
        FailureCase{"TextFile", "store.db", [](const QString &p) { writeBytes(p, QByteArray(4096, 'x')); },
                    "not a database"},
        FailureCase{"CorruptPages", "store.db",
                    [](const QString &p) {
                        ASSERT_TRUE(StoreFixtures::execute(
                            p, QStringLiteral("CREATE TABLE apps(bundleid TEXT, ordering INT);"
                                              "INSERT INTO apps VALUES ('com.a', 1);")));
                        QFile file(p);
                        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                        // Keep the 100-byte header, spoil the schema page.
                        file.seek(100);
                        // Fills everything after the header with one repeated byte, so the failure
                        // is reported as corruption rather than as not a database.
                        file.write(QByteArray(int(file.size()) - 100, '\xA5'));
                    },
                    "corrupt"},
        FailureCase{"NoUsableTable", "store.db",
                    [](const QString &p) {
                        // Only a notes table with a body column: nothing to take identifiers from.
                        ASSERT_TRUE(StoreFixtures::execute(p, QStringLiteral("CREATE TABLE notes(body TEXT);")));
                    },
                    "no usable table"},
        FailureCase{"Fifo", "store.db",
                    [](const QString &p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); },
                    "unreadable"},
        FailureCase{"Missing", "store.db", [](const QString &) {}, "unreadable"},
        FailureCase{"PropertyListOfTheWrongType", "prefs.plist",
                    [](const QString &p) { writeBytes(p, PropertyList::toBinary(QStringLiteral("com.a.b"))); },
                    "wrong type in a property list"},
        FailureCase{"NotAPropertyList", "prefs.plist", [](const QString &p) { writeBytes(p, "{ not a list"); },
                    "not a property list"},
        FailureCase{"PropertyListNestedTooDeep", "prefs.plist",
                    [](const QString &p) {
                        // 100,000 nested arrays around one identifier; the expected reason shows
                        // the reader refuses such nesting with its own message.
                        QByteArray xml("<plist>");
                        for (int i = 0; i < 100000; ++i)
                            xml += "<array>";
                        xml += "<string>com.a.b</string>";
                        for (int i = 0; i < 100000; ++i)
                            xml += "</array>";
                        writeBytes(p, xml + "</plist>");
                    },
                    "not a property list: nested deeper"},
        // Rows that name only applications not installed here: applied, they
        // would leave nothing of the user's order.
        FailureCase{"StoreNamingNoInstalledApplication", "store.db",
                    [](const QString &p) {
                        ASSERT_TRUE(StoreFixtures::execute(
                            p, QStringLiteral("CREATE TABLE apps(bundleid TEXT, ordering INT);"
                                              "INSERT INTO apps VALUES ('com.absent.One', 1), ('com.absent.Two', 2);")));
                    },
                    "no installed application in table apps"},
        FailureCase{"FolderStoreNamingNoInstalledApplication", "Store",
                    [](const QString &p) {
                        // The same absent-only store inside a folder gives the same reason, naming
                        // its table.
                        ASSERT_TRUE(QDir().mkpath(p));
                        ASSERT_TRUE(StoreFixtures::execute(
                            p + QStringLiteral("/layout.db"),
                            QStringLiteral("CREATE TABLE apps(bundleid TEXT, ordering INT);"
                                           "INSERT INTO apps VALUES ('com.absent.One', 1), ('com.absent.Two', 2);")));
                    },
                    "no installed application in table apps"},
        FailureCase{"SystemLauncherDatabaseNamingNoInstalledApplication", "db",
                    [](const QString &p) {
                        // Same tree as the system launcher test, but both apps are absent, which
                        // has its own reason text.
                        ASSERT_TRUE(StoreFixtures::execute(
                            p,
                            QStringLiteral(
                                "CREATE TABLE items (rowid INTEGER PRIMARY KEY, uuid VARCHAR, flags INTEGER,"
                                " type INTEGER, parent_id INTEGER, ordering INTEGER);"
                                "CREATE TABLE apps (item_id INTEGER PRIMARY KEY, title VARCHAR, bundleid VARCHAR,"
                                " bookmark BLOB);"
                                "CREATE TABLE groups (item_id INTEGER PRIMARY KEY, category_id INTEGER, title VARCHAR);"
                                "INSERT INTO items VALUES (1, 'ROOTPAGE', 0, 1, 0, 0), (2, 'P1', 0, 3, 1, 0),"
                                " (3, 'A', 0, 4, 2, 0), (4, 'B', 0, 4, 2, 1);"
                                "INSERT INTO apps VALUES (3, 'One', 'com.absent.One', NULL),"
                                " (4, 'Two', 'com.absent.Two', NULL);")));
                    },
                    "no installed application in the system launcher's database", LayoutSource::systemLaunchpad},
        FailureCase{"PropertyListNamingNoInstalledApplication", "prefs.plist",
                    [](const QString &p) {
                        // A well-formed binary list of two absent identifiers, refused for naming
                        // nothing installed.
                        writeBytes(p, PropertyList::toBinary(QVariantList{QStringLiteral("com.absent.One"),
                                                                          QStringLiteral("com.absent.Two")}));
                    },
                    "no installed application in the property list"}),
    [](const ::testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

TEST_F(LayoutSourceImporterReadTest, TableWhoseNameHoldsALineBreakImportsLikeAnyOther)
{
    // The table name holds a line break.
    const QString db = database(QStringLiteral("store.db"),
                                QStringLiteral("CREATE TABLE \"launcher\nitems\"(bundleid TEXT, ordering INT);"
                                               "INSERT INTO \"launcher\nitems\" VALUES ('com.b', 2), ('com.a', 1);"));
    const auto snapshot = read(LayoutSource::launchNext, db, installed({"com.a", "com.b"}));
    ASSERT_TRUE(snapshot.has_value());
    // The rows still come back whole and ordered, com.a at 1 before com.b at 2.
    EXPECT_EQ(describe(snapshot->layout), "com.a com.b");
}

// Thousands of tables: the schema comes in one statement and the store is
// copied once for the whole import, not once per table.
TEST_F(LayoutSourceImporterReadTest, ManyTablesCostOneCopyAndAFewRuns)
{
    QString sql = QStringLiteral("BEGIN;");
    for (int i = 0; i < 2000; ++i)
        sql += QStringLiteral("CREATE TABLE t%1(note TEXT, size INT);").arg(i, 4, 10, QLatin1Char('0'));
    sql += QStringLiteral("CREATE TABLE zz_apps(bundleid TEXT, ordering INT); INSERT INTO zz_apps VALUES "
                          "('com.a', 1); COMMIT;");
    const QString db = database(QStringLiteral("big.db"), sql);

    SQLiteToolRunner runner;
    QStringList databases;
    // Wraps the real child-process call and records the second-to-last argument, taken here as the
    // database path each tool run is given.
    runner.launch = [&databases](const QString &exe, const QStringList &args, int timeout) {
        databases.append(args.at(args.size() - 2));
        return ChildProcess::run(exe, args, timeout);
    };
    const auto snapshot = LayoutSourceImporter::read(LayoutSourceRecord(LayoutSource::launchNext, db),
                                                     installed({"com.a"}), 35, runner, std::nullopt, testEnv());
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_EQ(describe(snapshot->layout), "com.a");
    // At most three tool runs despite 2,001 tables, and all of them against one database path.
    EXPECT_LE(databases.size(), 3);
    EXPECT_EQ(QSet<QString>(databases.cbegin(), databases.cend()).size(), 1);
}

// One time limit for the whole import, shared by every query; running out is
// a clear failure, not an empty result.
TEST_F(LayoutSourceImporterReadTest, WholeImportTimeLimitIsAClearFailure)
{
    const QString db = database(QStringLiteral("store.db"),
                                QStringLiteral("CREATE TABLE apps(bundleid TEXT, ordering INT);"
                                               "INSERT INTO apps VALUES ('com.a', 1);"));
    // A tool that never answers in time.
    const QString slow = dir.filePath(QStringLiteral("slow-sqlite3"));
    // A script that sleeps 30 seconds; used as the tool's executable, every query outlasts the 200
    // ms limit.
    writeBytes(slow, "#!/bin/sh\nexec sleep 30\n");
    // Owner read and execute are enough for the shell to run it.
    ASSERT_TRUE(QFile::setPermissions(slow, QFile::ReadOwner | QFile::ExeOwner));
    SQLiteToolRunner runner;
    runner.executable = slow;
    runner.importTimeLimitMs = 200;
    QString failure;
    LogCapture log;
    EXPECT_FALSE(LayoutSourceImporter::read(LayoutSourceRecord(LayoutSource::launchNext, db), {}, 35, runner,
                                            std::nullopt, testEnv(), &failure)
                     .has_value());
    // The failure text names the limit exactly, in milliseconds.
    EXPECT_EQ(failure, QStringLiteral("time limit of 200 ms reached"));
}
