/*
 * Tests the application scanner against bundle trees built on disk in temporary folders. It covers
 * single bundles read through makeItem, the depth-limited walk behind applications, and scan,
 * which reads what the walk returns and keeps the first record per stable identifier. Helpers
 * write Info.plist files as XML, binary or raw bytes, and hand-assembled binary property lists
 * probe malformed, deeply nested, fan-out and NUL-bearing inputs. Log lines are gathered with
 * LogCapture and compared word for word, so their text and count are part of what is tested.
 * Parameterised suites cover Info.plist filtering rows, symbolic-link loops and thread counts, the
 * last checking that several threads give exactly what one gives.
 */
#include "model/app_scanner.h"

#include "foundation/property_list.h"
#include "support/temp_env.h"
#include "support/test_files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

// How makeBundle writes the Info.plist: serialised from the map as XML or binary, left out
// entirely, or copied from caller-supplied bytes.
enum class Plist { xml, binary, none, raw };

// The smallest Info.plist map the scanner takes as an application: an identifier and the APPL
// package type.
QVariantMap appInfo(const QString &bundleID)
{
    return QVariantMap{
        {QStringLiteral("CFBundleIdentifier"), bundleID},
        {QStringLiteral("CFBundlePackageType"), QStringLiteral("APPL")},
    };
}

// A bundle folder with Contents/Info.plist in the chosen form.
void makeBundle(const QString &bundlePath, const QVariantMap &info, Plist form = Plist::xml,
                const QByteArray &raw = {})
{
    // Contents/MacOS is made in every form, so the bundle folder and its Contents folder exist
    // even for Plist::none, where no Info.plist is written at all.
    QDir().mkpath(bundlePath + QStringLiteral("/Contents/MacOS"));
    const QString plist = bundlePath + QStringLiteral("/Contents/Info.plist");
    switch (form) {
    case Plist::xml:
        writeFile(plist, PropertyList::toXml(info));
        break;
    case Plist::binary:
        writeFile(plist, PropertyList::toBinary(info));
        break;
    // The raw bytes are written verbatim; every other form ignores them.
    case Plist::raw:
        writeFile(plist, raw);
        break;
    case Plist::none:
        break;
    }
}

void symlink(const QString &target, const QString &link)
{
    // A failing ASSERT inside this helper returns only from the helper, so the calling test goes
    // on; the link path is printed to tell which link could not be made.
    ASSERT_TRUE(QFile::link(target, link)) << link.toStdString();
}

// Collects stable identifiers and sorts them, so tests compare sets without depending on scan
// order. A record without a bundle identifier shows up under its path, as
// FirstRootWinsForAStableID expects.
QStringList ids(const QList<AppItem> &apps)
{
    QStringList out;
    for (const AppItem &app : apps)
        out.append(app.stableID());
    out.sort();
    return out;
}

// Turns walked URLs into paths relative to root and sorts them, e.g. root/F/Mid.app becomes
// F/Mid.app; the sort drops the walk's own order from the comparison.
QStringList relativePaths(const QList<QUrl> &urls, const QString &root)
{
    QStringList out;
    for (const QUrl &url : urls)
        out.append(QDir(root).relativeFilePath(url.toLocalFile()));
    out.sort();
    return out;
}

// ---------------------------------------------------------------------------
// One bundle per row: what its Info.plist and file name make of it.

struct BundleCase
{
    // Row name, used both as the gtest parameter name and by PrintTo.
    const char *name;
    // Folder name of the bundle inside the temporary directory; its extension also decides whether
    // the walk finds it.
    QString fileName;
    QVariantMap info;
    // Together with raw, decides the Info.plist bytes; raw matters only when this is Plist::raw.
    Plist form;
    QByteArray raw;
    // Whether makeItem is expected to return a record; the two expected fields below are compared
    // only when it is.
    bool taken;
    QString expectedBundleID; // when taken
    QString expectedName;     // when taken
};

// Failure messages name the row instead of dumping its bytes.
void PrintTo(const BundleCase &c, std::ostream *os)
{
    *os << c.name;
}

// The map is taken by value, so the shared kBase stays untouched and each row gets its own copy
// with one key set.
QVariantMap with(QVariantMap info, const QString &key, const QVariant &value)
{
    info.insert(key, value);
    return info;
}

// Also works on a copy; removing a key that is absent leaves the map as it was.
QVariantMap without(QVariantMap info, const QString &key)
{
    info.remove(key);
    return info;
}

// Defined at namespace scope above the instantiation, so it is initialised before the rows that
// copy it, since objects in one file are initialised in order.
const QVariantMap kBase = appInfo(QStringLiteral("com.example.app"));

// Runs FiltersAndNames once per BundleCase row.
class MakeItemTest : public ::testing::TestWithParam<BundleCase>
{
};

TEST_P(MakeItemTest, FiltersAndNames)
{
    const BundleCase &c = GetParam();
    // Holds the scanner's log for the test's lifetime; none of its lines are checked in this test.
    const LogCapture quiet;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString bundle = dir.filePath(c.fileName);
    makeBundle(bundle, c.info, c.form, c.raw);

    // No roots: makeItem reads the one bundle it is handed and needs no walk.
    const AppScanner scanner(QStringList{});
    const std::optional<AppItem> item = scanner.makeItem(QUrl::fromLocalFile(bundle));
    // ASSERT stops a row whose taken flag is wrong before the fields of an absent record are read.
    ASSERT_EQ(item.has_value(), c.taken);

    // The walk agrees with makeItem for a bundle directly in a root.
    const bool found = c.taken && c.fileName.endsWith(QStringLiteral(".app"));
    // The walk only picks folders ending in lowercase .app, so Thing.APP is taken by makeItem yet
    // found by no scan: found is false for it and the count must be 0.
    EXPECT_EQ(AppScanner(QStringList{dir.path()}).scan().size(), found ? 1 : 0);
    if (!c.taken)
        return;
    // Compared as std::string so that failures print readable text.
    EXPECT_EQ(item->bundleID.toStdString(), c.expectedBundleID.toStdString());
    EXPECT_EQ(item->name.toStdString(), c.expectedName.toStdString());
    EXPECT_EQ(item->path.toStdString(), bundle.toStdString());
    // No row here yields a system application.
    EXPECT_FALSE(item->isSystemApp);
}

// Also defined before the instantiation below, which reads it when building the rows.
const QString kID = QStringLiteral("com.example.app");

// As these rows pin them: a package type that is text other than APPL drops the bundle, a missing
// or non-text one is taken; LSUIElement drops on true or any non-zero number such as 2 or 0.5, not
// on text like "1"; LSBackgroundOnly drops only on true or 1, so 2 and "YES" are taken; helper
// words drop by substring in any case; the name is the file name less its last .app in any case,
// e.g. Foo.app.app gives Foo.app; an Info.plist that is absent, malformed, truncated, empty or not
// a dictionary drops the bundle.
INSTANTIATE_TEST_SUITE_P(
    Bundles, MakeItemTest,
    ::testing::Values(
        BundleCase{"XmlInfoPlist", "Notes.app", kBase, Plist::xml, {}, true, kID, "Notes"},
        BundleCase{"BinaryInfoPlist", "Notes.app", kBase, Plist::binary, {}, true, kID, "Notes"},
        BundleCase{"NoPackageTypeIsTaken", "Notes.app", without(kBase, "CFBundlePackageType"), Plist::xml, {}, true, kID, "Notes"},
        BundleCase{"OtherPackageTypeIsDropped", "Notes.app", with(kBase, "CFBundlePackageType", "FMWK"), Plist::xml, {}, false, {}, {}},
        BundleCase{"NonTextPackageTypeIsTaken", "Notes.app", with(kBase, "CFBundlePackageType", 7), Plist::binary, {}, true, kID, "Notes"},
        BundleCase{"UIElementText1IsTaken", "Notes.app", with(kBase, "LSUIElement", "1"), Plist::xml, {}, true, kID, "Notes"},
        BundleCase{"UIElementNumber2IsDropped", "Notes.app", with(kBase, "LSUIElement", 2), Plist::binary, {}, false, {}, {}},
        BundleCase{"UIElementTrueIsDropped", "Notes.app", with(kBase, "LSUIElement", true), Plist::xml, {}, false, {}, {}},
        BundleCase{"UIElementFalseIsTaken", "Notes.app", with(kBase, "LSUIElement", false), Plist::xml, {}, true, kID, "Notes"},
        BundleCase{"UIElementRealHalfIsDropped", "Notes.app", with(kBase, "LSUIElement", 0.5), Plist::xml, {}, false, {}, {}},
        BundleCase{"BackgroundOnlyTrueIsDropped", "Notes.app", with(kBase, "LSBackgroundOnly", true), Plist::binary, {}, false, {}, {}},
        BundleCase{"BackgroundOnlyOneIsDropped", "Notes.app", with(kBase, "LSBackgroundOnly", 1), Plist::xml, {}, false, {}, {}},
        BundleCase{"BackgroundOnlyTwoIsTaken", "Notes.app", with(kBase, "LSBackgroundOnly", 2), Plist::xml, {}, true, kID, "Notes"},
        BundleCase{"BackgroundOnlyTextIsTaken", "Notes.app", with(kBase, "LSBackgroundOnly", "YES"), Plist::xml, {}, true, kID, "Notes"},
        BundleCase{"HelperInNameIsDropped", "Chrome HeLPer.app", kBase, Plist::xml, {}, false, {}, {}},
        BundleCase{"SetupInsideWordIsDropped", "MySetupTool.app", kBase, Plist::xml, {}, false, {}, {}},
        BundleCase{"UninstallIsDropped", "Uninstall Foo.app", kBase, Plist::xml, {}, false, {}, {}},
        BundleCase{"InstallAloneIsTaken", "Install macOS.app", kBase, Plist::xml, {}, true, kID, "Install macOS"},
        BundleCase{"NonTextIdentifierIsEmpty", "Notes.app", with(kBase, "CFBundleIdentifier", 42), Plist::xml, {}, true, "", "Notes"},
        BundleCase{"MissingIdentifierIsEmpty", "Notes.app", without(kBase, "CFBundleIdentifier"), Plist::binary, {}, true, "", "Notes"},
        BundleCase{"OnlyLastAppExtensionLeavesName", "Foo.app.app", kBase, Plist::xml, {}, true, kID, "Foo.app"},
        BundleCase{"UpperCaseExtensionLeavesName", "Thing.APP", kBase, Plist::xml, {}, true, kID, "Thing"},
        BundleCase{"DottedBundleName", ".Secret.app", kBase, Plist::xml, {}, true, kID, ".Secret"},
        BundleCase{"NoInfoPlistIsDropped", "Notes.app", kBase, Plist::none, {}, false, {}, {}},
        BundleCase{"MalformedInfoPlistIsDropped", "Notes.app", {}, Plist::raw, "<?xml version=\"1.0\"?><plist><dict><key>", false, {}, {}},
        BundleCase{"TruncatedBinaryPlistIsDropped", "Notes.app", {}, Plist::raw, PropertyList::toBinary(kBase).left(20), false, {}, {}},
        BundleCase{"EmptyInfoPlistIsDropped", "Notes.app", {}, Plist::raw, "", false, {}, {}},
        BundleCase{"ArrayInfoPlistIsDropped", "Notes.app", {}, Plist::raw, PropertyList::toXml(QVariantList{1, 2}), false, {}, {}}),
    [](const ::testing::TestParamInfo<BundleCase> &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------

TEST(AppScannerTest, HelperNamesAreSubstringsInAnyCase)
{
    // Each counts as a helper because some helper word appears inside it in any case, e.g.
    // daemonize and xServicex.
    for (const char *name : {"helper", "Foo Updater", "AGENT", "xServicex", "crashreporter", "LoginItems",
                             "PrivilegedTool", "daemonize", "Installer"})
        EXPECT_TRUE(AppScanner::isHelperName(QString::fromLatin1(name))) << name;
    // Not helpers: Install alone differs from Installer, Help Viewer does not contain helper, and
    // the empty name matches nothing.
    for (const char *name : {"Install macOS", "Safari", "Help Viewer", ""})
        EXPECT_FALSE(AppScanner::isHelperName(QString::fromLatin1(name))) << name;
}

TEST(AppScannerTest, DefaultFoldersInOrder)
{
    // Five standard folders in a fixed order, the first four exact system paths.
    const QStringList &dirs = AppScanner::defaultDirectories();
    ASSERT_EQ(dirs.size(), 5);
    EXPECT_EQ(dirs.at(0), QStringLiteral("/Applications"));
    EXPECT_EQ(dirs.at(1), QStringLiteral("/System/Applications"));
    EXPECT_EQ(dirs.at(2), QStringLiteral("/System/Applications/Utilities"));
    EXPECT_EQ(dirs.at(3), QStringLiteral("/System/Library/CoreServices/Applications"));
    // Only the ending of the fifth folder is checked here.
    EXPECT_TRUE(dirs.at(4).endsWith(QStringLiteral("/Applications")));
    // A default-constructed scanner walks exactly these folders, in this order.
    EXPECT_EQ(AppScanner().directories(), dirs);
}

// The walk: depth limit, bundles never entered, hidden and framework folders
// skipped, plain files ignored, symbolic links followed.
TEST(AppScannerTest, WalkFindsBundlesByTheFolderRules)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.filePath(QStringLiteral("root"));
    const QString outside = dir.filePath(QStringLiteral("outside"));

    // Bundles at depths 0, 1, 2 and 3 below root; only the first three are within the walk's
    // limit, so TooDeep.app is never found.
    makeBundle(root + "/Top.app", appInfo("top"));
    makeBundle(root + "/F/Mid.app", appInfo("mid"), Plist::binary);
    makeBundle(root + "/F/G/Low.app", appInfo("low"));
    makeBundle(root + "/F/G/H/TooDeep.app", appInfo("deep"));
    makeBundle(root + "/Outer.app", appInfo("outer"));
    // Inner.app sits inside another bundle, which the walk never enters.
    makeBundle(root + "/Outer.app/Contents/Applications/Inner.app", appInfo("inner"));
    // A folder ending in .framework is skipped together with all it holds.
    makeBundle(root + "/Kit.framework/Framed.app", appInfo("framed"));
    // A hidden folder is skipped, yet a hidden bundle such as .Dotted.app directly in root is
    // still taken.
    makeBundle(root + "/.hidden/Hidden.app", appInfo("hidden"));
    makeBundle(root + "/.Dotted.app", appInfo("dotted"));
    // A plain file named like a bundle is not a bundle and is ignored.
    writeFile(root + "/Plain.app", "not a bundle");
    makeBundle(outside + "/Real.app", appInfo("linked"), Plist::binary);
    makeBundle(outside + "/folder/Shared.app", appInfo("shared"));
    // Links to a bundle and to a folder are followed; the dangling link leads nowhere and adds
    // nothing.
    symlink(outside + "/Real.app", root + "/Linked.app");
    symlink(outside + "/folder", root + "/LinkedFolder");
    symlink(outside + "/gone", root + "/Dangling.app");

    const AppScanner scanner(QStringList{root});
    EXPECT_EQ(relativePaths(scanner.applications(QUrl::fromLocalFile(root)), root),
              (QStringList{".Dotted.app", "F/G/Low.app", "F/Mid.app", "Linked.app", "LinkedFolder/Shared.app",
                           "Outer.app", "Top.app"}));
    // A folder given at a deeper level is walked only down to the limit.
    EXPECT_EQ(relativePaths(scanner.applications(QUrl::fromLocalFile(root + "/F"), 1), root),
              (QStringList{"F/G/Low.app", "F/Mid.app"}));
    // The second argument is the level the given folder is taken to be at: at level 3 nothing is
    // found, not even Top.app, while F at level 1 above gave its own bundles and those of G at
    // level 2.
    EXPECT_TRUE(scanner.applications(QUrl::fromLocalFile(root), 3).isEmpty());

    // scan reads exactly the walked bundles: the seven identifiers match the seven paths one for
    // one.
    const QList<AppItem> apps = scanner.scan();
    EXPECT_EQ(ids(apps), (QStringList{"dotted", "linked", "low", "mid", "outer", "shared", "top"}));
    // A linked bundle keeps the path under which it was found.
    const auto linked = std::find_if(apps.begin(), apps.end(), [](const AppItem &a) { return a.bundleID == "linked"; });
    ASSERT_NE(linked, apps.end());
    // The record's path and name come from the link, not from the real folder outside/Real.app.
    EXPECT_EQ(linked->path, root + "/Linked.app");
    EXPECT_EQ(linked->name, QStringLiteral("Linked"));
}

// The name of `a` and `b` that the file system lists first in `folder`, as
// the walk meets them.
QString listedFirst(const QString &folder, const QString &a, const QString &b)
{
    // Unsorted and with hidden and system entries, so the raw file-system order decides. indexOf
    // gives -1 for an absent name, which therefore counts as listed first.
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    return names.indexOf(a) < names.indexOf(b) ? a : b;
}

// Symbolic links that lead back up the tree, or a second way to a folder or a
// bundle: a loop ends, and each real bundle is read once, under the path the
// depth-first walk meets it by first.
struct LinkCase
{
    const char *name;
    // Builds the tree under a root that does not exist yet; makeBundle creates the folders it
    // needs.
    std::function<void(const QString &root)> make;
    std::function<QStringList(const QString &root)> expected; // bundle paths relative to the root, sorted
};

// As for BundleCase, failure messages show only the row name.
void PrintTo(const LinkCase &c, std::ostream *os)
{
    *os << c.name;
}

class AppScannerLinkTest : public ::testing::TestWithParam<LinkCase>
{
};

TEST_P(AppScannerLinkTest, EachRealBundleOnceUnderThePathMetFirst)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.filePath(QStringLiteral("root"));
    // The tree is built per run inside a fresh temporary folder, so rows never see each other's
    // links.
    GetParam().make(root);

    const AppScanner scanner(QStringList{root});
    const QStringList expected = GetParam().expected(root);
    // Every bundle the walk returns is read once by the scan.
    EXPECT_EQ(relativePaths(scanner.applications(QUrl::fromLocalFile(root)), root), expected);
    // scan's paths are checked against the same expectation, so reading neither drops nor adds a
    // walked bundle.
    QStringList paths;
    for (const AppItem &app : scanner.scan())
        paths.append(QDir(root).relativeFilePath(app.path));
    paths.sort();
    EXPECT_EQ(paths, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Links, AppScannerLinkTest,
    ::testing::Values(
        LinkCase{"BackToTheRoot",
                 [](const QString &root) {
                     makeBundle(root + "/Only.app", appInfo("only"));
                     // A link inside root to root itself: following it again would loop, so the
                     // walk stops and Only.app appears once.
                     symlink(root, root + "/back");
                 },
                 [](const QString &) { return QStringList{"Only.app"}; }},
        LinkCase{"FromASubfolderUpToTheRoot",
                 [](const QString &root) {
                     makeBundle(root + "/Only.app", appInfo("only"));
                     makeBundle(root + "/F/Inner.app", appInfo("inner"));
                     // up leads back to root and self to F itself; both loops end without a second
                     // copy of either bundle.
                     symlink(root, root + "/F/up");
                     symlink(root + "/F", root + "/F/self");
                 },
                 [](const QString &) { return QStringList{"F/Inner.app", "Only.app"}; }},
        LinkCase{"TwoFoldersLinkedToEachOther",
                 [](const QString &root) {
                     makeBundle(root + "/A/First.app", appInfo("first"));
                     makeBundle(root + "/B/Second.app", appInfo("second"));
                     // A and B link to each other: whichever the listing gives first is walked
                     // first and the other's bundle is reached through its link, e.g. with A first
                     // the results are A/First.app and A/toB/Second.app.
                     symlink(root + "/B", root + "/A/toB");
                     symlink(root + "/A", root + "/B/toA");
                 },
                 [](const QString &root) {
                     return listedFirst(root, "A", "B") == "A" ? QStringList{"A/First.app", "A/toB/Second.app"}
                                                               : QStringList{"B/Second.app", "B/toA/First.app"};
                 }},
        LinkCase{"ASecondWayToAFolder",
                 [](const QString &root) {
                     makeBundle(root + "/Real/Shared.app", appInfo("shared"));
                     // Alias is a second way to Real, and only the name the listing gives first
                     // keeps Shared.app.
                     symlink(root + "/Real", root + "/Alias");
                 },
                 [](const QString &root) { return QStringList{listedFirst(root, "Real", "Alias") + "/Shared.app"}; }},
        LinkCase{"ASecondWayToABundleWithoutIdentifier",
                 [](const QString &root) {
                     // Without an identifier the stable identifier is the path, which differs for
                     // Real.app and Alias.app, so only the walk's recognition of the same real
                     // bundle keeps one copy.
                     makeBundle(root + "/Real.app", without(kBase, "CFBundleIdentifier"));
                     symlink(root + "/Real.app", root + "/Alias.app");
                 },
                 [](const QString &root) { return QStringList{listedFirst(root, "Real.app", "Alias.app")}; }}),
    [](const ::testing::TestParamInfo<LinkCase> &info) { return std::string(info.param.name); });

// Within a root the walk is depth first: a bundle two folders down that the
// file system lists before a bundle of the same identifier in the root itself
// wins over it, and the other way round.
TEST(AppScannerTest, WithinARootTheFirstMetDepthFirstWins)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.filePath(QStringLiteral("root"));
    QStringList expected;
    // Record whether the listing has yet put a pair's folder before its bundle, and the other way
    // round.
    bool deepFirst = false;
    bool shallowFirst = false;
    // Pairs until the listing has put each kind first at least once.
    for (int i = 0; i < 64 && !(deepFirst && shallowFirst); ++i) {
        const QString id = QStringLiteral("com.example.pair%1").arg(i);
        const QString shallow = QStringLiteral("S%1.app").arg(i);
        const QString folder = QStringLiteral("F%1").arg(i);
        // The two bundles of a pair share an identifier; the deep one sits two folders down at
        // F<i>/G/Deep.app, within the depth limit.
        makeBundle(root + "/" + shallow, appInfo(id));
        makeBundle(root + "/" + folder + "/G/Deep.app", appInfo(id), Plist::binary);
        const bool deep = listedFirst(root, folder, shallow) == folder;
        (deep ? deepFirst : shallowFirst) = true;
    }
    ASSERT_TRUE(deepFirst && shallowFirst);
    // Each root entry maps to one walked bundle: S<i>.app to itself and F<i> to F<i>/G/Deep.app, G
    // being the only entry in F<i>. So the walk order must equal the listing order with each
    // folder expanded in place, that is depth first.
    const QStringList names =
        QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString &name : names)
        expected.append(name.endsWith(".app") ? name : name + "/G/Deep.app");

    QStringList walked;
    // Not sorted, because the order itself is under test here.
    for (const QUrl &url : AppScanner().applications(QUrl::fromLocalFile(root)))
        walked.append(QDir(root).relativeFilePath(url.toLocalFile()));
    EXPECT_EQ(walked, expected);

    QStringList winners;
    QSet<QString> seen;
    for (const QString &path : expected) {
        // Pair number from either path: S12.app gives 12 and F12/G/Deep.app gives 12, by taking
        // the first segment, dropping its first letter and cutting at the first dot.
        const QString pair = path.section('/', 0, 0).mid(1).section('.', 0, 0);
        // The first path of each pair in walk order is the one scan must keep.
        if (!seen.contains(pair)) {
            seen.insert(pair);
            winners.append(path);
        }
    }
    QStringList found;
    for (const AppItem &app : AppScanner(QStringList{root}).scan())
        found.append(QDir(root).relativeFilePath(app.path));
    // Compared in order: scan keeps the walk's order as well as its first finds.
    EXPECT_EQ(found, winners);
}

TEST(AppScannerTest, FirstRootWinsForAStableID)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString first = dir.filePath(QStringLiteral("first"));
    const QString second = dir.filePath(QStringLiteral("second"));
    makeBundle(first + "/One.app", appInfo("com.example.same"));
    makeBundle(second + "/Two.app", appInfo("com.example.same"), Plist::binary);
    // Without an identifier each bundle is its own application, keyed by path.
    makeBundle(first + "/Anon.app", without(kBase, "CFBundleIdentifier"));
    makeBundle(second + "/Anon.app", without(kBase, "CFBundleIdentifier"));

    // The constructor's roots are the standard ones; the missing folder among them adds nothing.
    const AppScanner scanner(QStringList{first, dir.filePath("missing")});
    // The second root is given with a trailing slash and the first again.
    const QList<AppItem> apps = scanner.scan({second + "/", first});
    // Three records: One.app for the shared identifier, as its root comes first, and both Anon
    // bundles, keyed by their different paths; first given again adds no second copy of
    // first/Anon.app.
    ASSERT_EQ(apps.size(), 3);
    EXPECT_EQ(ids(apps), (QStringList{first + "/Anon.app", second + "/Anon.app", "com.example.same"}));
    for (const AppItem &app : apps) {
        if (app.bundleID == QStringLiteral("com.example.same")) {
            EXPECT_EQ(app.name, QStringLiteral("One"));
            EXPECT_EQ(app.path, first + "/One.app");
        }
    }

    // The extra folders come after the standard ones whatever their order.
    const QList<AppItem> reversed = AppScanner(QStringList{second}).scan({first});
    for (const AppItem &app : reversed) {
        if (app.bundleID == QStringLiteral("com.example.same")) {
            // second is the constructor's root here, so it is scanned first and Two.app wins.
            EXPECT_EQ(app.name, QStringLiteral("Two"));
        }
    }
}

TEST(AppScannerTest, MissingRootsAndEmptyEntriesContributeNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    makeBundle(dir.filePath("Here.app"), appInfo("here"));
    // The working directory is moved to the folder holding Here.app, so an empty entry read as a
    // relative path would find it.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // An empty folder entry must not mean "the working directory".
    const QList<AppItem> apps = AppScanner(QStringList{dir.filePath("nope")}).scan({QString(), dir.filePath("nope/deeper")});
    // Restored before the check, so a failure does not leave later tests running in the temporary
    // folder.
    QDir::setCurrent(previous);
    EXPECT_TRUE(apps.isEmpty());
}

// A binary property list of arrays `depth` deep (4-byte offsets and references).
QByteArray deeplyNestedBinaryList(int depth)
{
    // Writes value as size bytes, most significant first, e.g. 0x0102 at size 4 gives 00 00 01 02,
    // the byte order binary property lists use.
    const auto bigEndian = [](quint64 value, int size) {
        QByteArray out;
        for (int i = size - 1; i >= 0; --i)
            out.append(char((value >> (8 * i)) & 0xFF));
        return out;
    };
    // bytes holds the header and then the objects; table collects each object's offset, taken just
    // before the object is appended.
    QByteArray bytes("bplist00");
    QByteArray table;
    for (int i = 0; i < depth; ++i) {
        table += bigEndian(quint64(bytes.size()), 4);
        // Each object but the last is an array holding a reference to object i + 1, so object 0
        // nests depth levels deep; the last object is an empty array.
        bytes += i == depth - 1 ? QByteArray(1, char(0xA0)) : QByteArray(1, char(0xA1)) + bigEndian(quint64(i + 1), 4);
    }
    // The offset table follows the objects, so its position is the length of the header plus all
    // objects.
    const quint64 tableOffset = quint64(bytes.size());
    // The 32-byte trailer: six unused bytes, 4-byte offsets and references, the object count,
    // object 0 as the top, and the table's position.
    return bytes + table + QByteArray(6, '\0') + char(4) + char(4) + bigEndian(quint64(depth), 8) + bigEndian(0, 8)
           + bigEndian(tableOffset, 8);
}

// An application's binary Info.plist that also references one string of
// `length` bytes `count` times: small on disk, huge once unfolded.
QByteArray fanOutInfoPlist(const QString &bundleID, int count, int length)
{
    // The same big-endian writer as in deeplyNestedBinaryList.
    const auto bigEndian = [](quint64 value, int size) {
        QByteArray out;
        for (int i = size - 1; i >= 0; --i)
            out.append(char((value >> (8 * i)) & 0xFF));
        return out;
    };
    // Each string carries its length as a following 4-byte integer, so every length used here, up
    // to the 1 MB payload, fits.
    const auto ascii = [&](const QByteArray &text) {
        return QByteArray(1, char(0x5F)) + char(0x12) + bigEndian(quint64(text.size()), 4) + text;
    };
    // Object 0 is the top dictionary referencing objects 1 to 6, three keys then three values;
    // object 6 is the Payload array and object 7 the long string.
    QList<QByteArray> objects{
        QByteArray(1, char(0xD3)) + bigEndian(1, 4) + bigEndian(2, 4) + bigEndian(3, 4) + bigEndian(4, 4)
            + bigEndian(5, 4) + bigEndian(6, 4),
        ascii("CFBundleIdentifier"),
        ascii("CFBundlePackageType"),
        ascii("Payload"),
        ascii(bundleID.toUtf8()),
        ascii("APPL"),
        QByteArray(1, char(0xAF)) + char(0x12) + bigEndian(quint64(count), 4),
        ascii(QByteArray(length, 'x')),
    };
    // The array gets count references, all to object 7, so the string is stored once but listed
    // count times: count 50 with length 1 MiB is about 1 MiB on disk and 50 MiB unfolded.
    for (int i = 0; i < count; ++i)
        objects[6] += bigEndian(7, 4);
    QByteArray bytes("bplist00");
    QByteArray table;
    for (const QByteArray &object : objects) {
        table += bigEndian(quint64(bytes.size()), 4);
        bytes += object;
    }
    const quint64 tableOffset = quint64(bytes.size());
    // The same trailer layout as in deeplyNestedBinaryList, with eight objects.
    return bytes + table + QByteArray(6, '\0') + char(4) + char(4) + bigEndian(quint64(objects.size()), 8)
           + bigEndian(0, 8) + bigEndian(tableOffset, 8);
}

TEST(AppScannerTest, BrokenBundlesAreLoggedAndTheScanGoesOn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    makeBundle(root + "/Good.app", appInfo("good"));
    // A bundle folder with no Info.plist: it goes into the counted no-info-plist line, not a line
    // of its own.
    makeBundle(root + "/Empty.app", {}, Plist::none);
    // The binary header followed by bytes that form no valid property list.
    makeBundle(root + "/Garbage.app", {}, Plist::raw, QByteArray("bplist00\xff\xff\xff", 11));
    // A pipe in place of the Info.plist would block a plain read forever.
    QDir().mkpath(root + "/Pipe.app/Contents");
    // The named pipe takes the place where the Info.plist file is expected; mkfifo returning 0
    // means it exists.
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + "/Pipe.app/Contents/Info.plist").constData(), 0600), 0);
    // A folder in place of the Info.plist.
    QDir().mkpath(root + "/Folder.app/Contents/Info.plist");
    // Nested deep enough to exhaust the parser's stack.
    makeBundle(root + "/Deep.app", {}, Plist::raw, deeplyNestedBinaryList(100000));
    // A 1 MB string referenced 50 times: 50 MB once unfolded.
    makeBundle(root + "/FanOut.app", {}, Plist::raw, fanOutInfoPlist("com.example.fan", 50, 1024 * 1024));
    // The same shape within a few times its size is an application like any.
    makeBundle(root + "/Modest.app", {}, Plist::raw, fanOutInfoPlist("modest", 3, 64 * 1024));

    LogCapture log;
    const QList<AppItem> apps = AppScanner(QStringList{root}).scan();
    // Only good and modest survive; the other six bundles are all dropped.
    EXPECT_EQ(ids(apps), (QStringList{"good", "modest"}));
    EXPECT_TRUE(log.contains("[scan] skipped path=" + root + "/FanOut.app reason=bad-info-plist"));
    EXPECT_TRUE(log.contains("[scan] skipped count=1 reason=no-info-plist paths=" + root + "/Empty.app"));
    EXPECT_TRUE(log.contains("[scan] skipped path=" + root + "/Garbage.app reason=bad-info-plist"));
    EXPECT_TRUE(log.contains("[scan] skipped path=" + root + "/Pipe.app reason=bad-info-plist"));
    EXPECT_TRUE(log.contains("[scan] skipped path=" + root + "/Folder.app reason=bad-info-plist"));
    EXPECT_TRUE(log.contains("[scan] skipped path=" + root + "/Deep.app reason=bad-info-plist"));
    // Five bad-info-plist lines, one per broken bundle, plus the single counted line for
    // Empty.app: 6 in all.
    EXPECT_EQ(log.lines().size(), 6);
}

// A binary Info.plist of an application whose identifier, in UTF-16, holds a
// NUL character (U+0000) in its middle.
QByteArray binaryInfoPlistWithNulInIdentifier()
{
    const auto ascii = [](const QByteArray &text) { return char(0x50 | text.size()) + text; };
    // A seven-unit UTF-16 string: each character of org.e, NUL and v is written as a zero high
    // byte then its byte, so the sixth unit is U+0000.
    QByteArray identifier(1, char(0x60 | 7));
    // The explicit length 7 keeps the embedded NUL, at which a plain C string would end.
    for (char c : QByteArray("org.e\0v", 7))
        identifier += QByteArray(1, '\0') + c;
    const QList<QByteArray> objects{
        QByteArray("\xD2\x01\x02\x03\x04", 5),
        ascii("CFBundleIdentifier"),
        ascii("CFBundlePackageType"),
        identifier,
        ascii("APPL"),
    };
    QByteArray bytes("bplist00");
    QByteArray table;
    // One-byte offsets suffice, as the objects end at byte 72.
    for (const QByteArray &object : objects) {
        table += char(bytes.size());
        bytes += object;
    }
    // The offset table starts right after the objects, at byte 72.
    const char tableOffset = char(bytes.size());
    // 1-byte offsets and references, five objects, the dictionary on top.
    return bytes + table + QByteArray(6, '\0') + char(1) + char(1) + QByteArray(7, '\0') + char(objects.size())
           + QByteArray(8, '\0') + QByteArray(7, '\0') + tableOffset;
}

// The property-list library asserts on a string or key holding a NUL, and its
// assertions are kept: such an Info.plist is refused and logged as any
// malformed one, and the scan goes on. In a process of its own, so that a
// regression shows as this test's failure.
TEST(AppScannerTest, InfoPlistsHoldingANulAreLoggedAsMalformed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    makeBundle(root + "/Good.app", appInfo("good"));
    const QByteArray nul(1, '\0');
    // The NUL sits in a CFBundleName string of a bundle that otherwise has an identifier; neither
    // XML file has a package type, which the scanner does not require.
    makeBundle(root + "/XmlName.app", {}, Plist::raw,
               "<plist><dict><key>CFBundleIdentifier</key><string>org.evil</string>"
               "<key>CFBundleName</key><string>Ev" + nul + "il</string></dict></plist>");
    // Here the NUL is inside the identifier itself.
    makeBundle(root + "/XmlIdentifier.app", {}, Plist::raw,
               "<plist><dict><key>CFBundleIdentifier</key><string>org.e" + nul + "vil</string></dict></plist>");
    makeBundle(root + "/BinaryIdentifier.app", {}, Plist::raw, binaryInfoPlistWithNulInIdentifier());

    // The death-test style is saved so it can be put back after, leaving other tests with theirs.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // The threadsafe style runs the block in a freshly started copy of the test binary rather than
    // a forked one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in a child process, so an assertion in the property-list library ends only
    // that child; the test passes only if the child exits with 0, which std::_Exit gives when all
    // three lines, the single good record and exactly three lines are seen.
    EXPECT_EXIT(
        {
            LogCapture log;
            const QList<AppItem> apps = AppScanner(QStringList{root}).scan();
            bool logged = true;
            for (const char *bundle : {"/XmlName.app", "/XmlIdentifier.app", "/BinaryIdentifier.app"})
                logged = logged && log.contains("[scan] skipped path=" + root + bundle + " reason=bad-info-plist");
            std::_Exit(logged && ids(apps) == QStringList{"good"} && log.lines().size() == 3 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // Puts back the style saved above.
    GTEST_FLAG_SET(death_test_style, style);
}

// A bundle, or a folder holding bundles, whose name is not valid UTF-8 has no
// path the launcher could open it by: one line each per scan, the name's
// other bytes as \xHH, and the scan goes on.
TEST(AppScannerTest, NamesThatAreNotUtf8AreLoggedOnceAndPassedOver)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    makeBundle(root + "/Good.app", appInfo("good"));
    // The root as the file system's bytes; the bad names are built as raw bytes, since a QString
    // path cannot carry bytes that are not UTF-8.
    const QByteArray rawRoot = QFile::encodeName(root);
    const QByteArray badBundle = rawRoot + "/Caf\xe9.app";
    const QByteArray badFolder = rawRoot + "/Tools\xff\xfe";
    // Made with mkdir on the raw bytes: a bundle with Contents, and a folder holding Inner.app,
    // which is never reached as the folder itself is passed over.
    for (const QByteArray &folder : {badBundle, badBundle + "/Contents", badFolder, badFolder + "/Inner.app"})
        ASSERT_EQ(::mkdir(folder.constData(), 0700), 0) << folder.constData();
    QFile plist;
    // O_EXCL makes the open fail if the file already exists, so the descriptor is for a new file.
    const int fd = ::open((badBundle + "/Contents/Info.plist").constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    // The QFile adopts the descriptor and, as AutoCloseHandle asks, closes it on close().
    ASSERT_TRUE(plist.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
    plist.write(PropertyList::toXml(appInfo("cafe")));
    plist.close();
    // A plain file with such a name is nothing to the scan.
    ASSERT_EQ(::close(::open((rawRoot + "/Notes\xe9.txt").constData(), O_WRONLY | O_CREAT | O_EXCL, 0600)), 0);

    LogCapture log;
    const QList<AppItem> apps = AppScanner(QStringList{root}).scan();
    EXPECT_EQ(ids(apps), QStringList{"good"});
    // Sorted because the two lines come in walk order, which the listing decides; each bad byte
    // shows as \xHH, e.g. \xe9.
    QStringList lines = log.lines();
    lines.sort();
    EXPECT_EQ(lines, (QStringList{"[scan] skipped path=" + root + "/Caf\\xe9.app reason=name-not-utf8",
                                  "[scan] skipped path=" + root + "/Tools\\xff\\xfe reason=name-not-utf8"}));
}

// Thousands of folders named "*.app" without an Info.plist once wrote a line
// each on every scan.
TEST(AppScannerTest, BundlesWithoutInfoPlistAreCountedInOneLine)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    makeBundle(root + "/Good.app", appInfo("good"));
    // Forty bundle folders with Contents but no Info.plist.
    for (int i = 0; i < 40; ++i)
        QDir().mkpath(root + QStringLiteral("/Empty%1.app/Contents").arg(i));

    LogCapture log;
    EXPECT_EQ(ids(AppScanner(QStringList{root}).scan()), QStringList{"good"});
    // All forty go into one line; the whole log is printed if more lines appear.
    ASSERT_EQ(log.lines().size(), 1) << log.lines().join('\n').toStdString();
    const QString line = log.lines().first();
    EXPECT_TRUE(line.startsWith("[scan] skipped count=40 reason=no-info-plist paths=" + root + "/Empty"))
        << line.toStdString();
    // The line names only the first missingInfoPlistsNamed paths, counted by their common prefix,
    // and then ends with an ellipsis.
    EXPECT_EQ(line.count(root + "/Empty"), AppScanner::missingInfoPlistsNamed);
    EXPECT_TRUE(line.endsWith(QStringLiteral(".app …"))) << line.toStdString();

    // A bundle asked for on its own still names itself.
    LogCapture single;
    // makeItem called alone logs the path form of the line instead of the count form.
    EXPECT_FALSE(AppScanner(QStringList{}).makeItem(QUrl::fromLocalFile(root + "/Empty0.app")));
    EXPECT_EQ(single.lines(), QStringList{"[scan] skipped path=" + root + "/Empty0.app reason=no-info-plist"});
}

// A scan large enough to read its bundles on several threads gives what
// reading them one by one in the walk's order gives: the same records in the
// same order, the first of a stable identifier winning, and each broken
// bundle reported in that order.
TEST(AppScannerTest, ALargeScanKeepsTheWalksOrderAndFirstFinds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString first = dir.filePath(QStringLiteral("first"));
    const QString second = dir.filePath(QStringLiteral("second"));
    // Enough bundles per root to give every thread a full share; int() converts the product for
    // the loop counters.
    const int perRoot = int(AppScanner::bundlesPerThread * AppScanner::maximumScanThreads);
    for (const QString &root : {first, second}) {
        for (int i = 0; i < perRoot; ++i) {
            // Four zero-padded digits, e.g. App0042.app.
            const QString bundle = root + QStringLiteral("/App%1.app").arg(i, 4, 10, QLatin1Char('0'));
            // Every 37th bundle from index 5 is malformed and every 41st from index 7 lacks an
            // Info.plist; an index hitting both gets the malformed one, as that branch comes
            // first.
            if (i % 37 == 5)
                makeBundle(bundle, {}, Plist::raw, QByteArray("not a property list"));
            else if (i % 41 == 7)
                makeBundle(bundle, {}, Plist::none);
            else
                // Every identifier is in both roots, and a few twice in one.
                makeBundle(bundle, appInfo(QStringLiteral("com.example.app%1").arg(i % (perRoot - 3))));
        }
    }

    // The reference result: each walked bundle read by makeItem in walk order, first root then
    // second, keeping the first path per stable identifier.
    const AppScanner scanner(QStringList{first});
    QStringList expected;
    QSet<QString> seen;
    // Catches the one-by-one lines, which name each skipped bundle separately.
    LogCapture oneByOne;
    for (const QString &root : {first, second}) {
        for (const QUrl &url : scanner.applications(QUrl::fromLocalFile(root))) {
            const std::optional<AppItem> item = scanner.makeItem(url);
            if (item && !seen.contains(item->stableID())) {
                seen.insert(item->stableID());
                expected.append(item->path);
            }
        }
    }
    QStringList expectedBroken;
    int expectedMissing = 0;
    // Read one by one, each missing Info.plist gets its own line, so counting them gives the
    // number the scan's single line must report.
    for (const QString &line : oneByOne.lines()) {
        if (line.contains(QStringLiteral("reason=bad-info-plist")))
            expectedBroken.append(line);
        expectedMissing += line.contains(QStringLiteral("reason=no-info-plist")) ? 1 : 0;
    }
    // Both kinds must occur more than twice, so that their relative order is really checked.
    ASSERT_GT(expectedBroken.size(), 2);
    ASSERT_GT(expectedMissing, 2);

    LogCapture log;
    QStringList paths;
    // second is passed as an extra root, scanned after first, matching the order of the reference
    // loop.
    for (const AppItem &app : scanner.scan({second}))
        paths.append(app.path);
    EXPECT_EQ(paths, expected);
    QStringList broken;
    for (const QString &line : log.lines()) {
        if (line.contains(QStringLiteral("reason=bad-info-plist")))
            broken.append(line);
    }
    // Compared in order: broken bundles are reported in walk order even when read on several
    // threads.
    EXPECT_EQ(broken, expectedBroken);
    EXPECT_TRUE(log.contains(QStringLiteral("[scan] skipped count=%1 reason=no-info-plist").arg(expectedMissing)))
        << log.lines().join('\n').toStdString();
}

// ---------------------------------------------------------------------------
// The folders walked on several threads at once: the same records in the same
// order, the same folders listed and the same lines logged as a walk on the
// caller's thread alone, whatever the tree holds.

struct WalkCase
{
    // Case name, used as the gtest parameter name and by PrintTo.
    const char *name;
    // Builds the tree under `base`; the scan's roots, the standard one first.
    std::function<QStringList(const QString &base)> make;
};

// As for the other parameter types, failure messages show only the row name.
void PrintTo(const WalkCase &c, std::ostream *os)
{
    *os << c.name;
}

class AppScannerThreadsTest : public ::testing::TestWithParam<WalkCase>
{
};

// Everything a scan exposes: its records, the folders it listed, its log lines and the records
// handed to the callback.
struct ScanOutcome
{
    QList<AppItem> apps;
    QStringList listed;
    QStringList log;
    QList<AppItem> handedOut;
};

ScanOutcome scanOn(const QStringList &roots, size_t threads)
{
    // The first root becomes the scanner's standard folder and the rest are passed as extra
    // folders, so the root order matches what make returned.
    AppScanner scanner(roots.mid(0, 1));
    // The thread count is the only thing varied between runs.
    scanner.setThreads(threads);
    ScanOutcome outcome;
    LogCapture log;
    outcome.apps = scanner.scan(roots.mid(1), &outcome.listed,
                                [&outcome](const QList<AppItem> &more) { outcome.handedOut += more; });
    // Read before the capture goes out of scope, while it still holds the lines.
    outcome.log = log.lines();
    return outcome;
}

TEST_P(AppScannerThreadsTest, FindsWhatOneThreadFinds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList roots = GetParam().make(dir.path());
    // The single-thread run is the reference for the others.
    const ScanOutcome alone = scanOn(roots, 1);
    ASSERT_FALSE(alone.apps.isEmpty());
    // Even on one thread the batches must add up to the full result.
    EXPECT_EQ(alone.handedOut, alone.apps);
    // 2 and 8 threads must match it in records, listed folders, log lines and handed-out records,
    // all in the same order.
    for (const size_t threads : {size_t(2), size_t(8)}) {
        const ScanOutcome shared = scanOn(roots, threads);
        EXPECT_EQ(shared.apps, alone.apps) << threads << " threads";
        EXPECT_EQ(shared.listed, alone.listed) << threads << " threads";
        EXPECT_EQ(shared.log, alone.log) << threads << " threads";
        EXPECT_EQ(shared.handedOut, alone.apps) << threads << " threads";
    }
    // Folders locked by a case are opened again, and names that are not
    // UTF-8 removed by their bytes, so that nothing is left behind.
    QDirIterator all(dir.path(), QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (all.hasNext())
        ::chmod(QFile::encodeName(all.next()).constData(), 0700);
    std::error_code ignored;
    // Removed by the encoded bytes so that names which are not UTF-8 are found; the error_code
    // overload keeps a failure from throwing.
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(dir.path()).toStdString()), ignored);
}

// `count` bundles named Name0.app... in `folder`, identifiers from `firstID`.
void makeBundles(const QString &folder, const QString &name, int count, int firstID = 0)
{
    // Identifiers count on from firstID, e.g. name Top with count 5 gives Top0.app to Top4.app as
    // com.example.Top0 to com.example.Top4.
    for (int i = 0; i < count; ++i)
        makeBundle(folder + QStringLiteral("/%1%2.app").arg(name).arg(i), appInfo(QStringLiteral("com.example.%1%2").arg(name).arg(firstID + i)));
}

INSTANTIATE_TEST_SUITE_P(
    Trees, AppScannerThreadsTest,
    ::testing::Values(
        WalkCase{"NestedFoldersAndARootInsideAnother",
                 [](const QString &base) {
                     const QString root = base + "/root";
                     makeBundles(root, "Top", 5);
                     makeBundles(root + "/F", "One", 4);
                     makeBundles(root + "/F/G", "Two", 3);
                     // TooDeep at depth 3, Hidden in a hidden folder and Framed in a framework
                     // folder are all out of the walk's reach.
                     makeBundles(root + "/F/G/H", "TooDeep", 2);
                     makeBundles(root + "/.hidden", "Hidden", 2);
                     makeBundles(root + "/Kit.framework", "Framed", 2);
                     makeBundles(root + "/Utilities", "Util", 3);
                     // The same identifiers again further down and in the
                     // second root: the first met wins.
                     makeBundles(root + "/Utilities/More", "Top", 5);
                     // Roots: root itself, a folder inside it, a missing folder, and root again
                     // with a trailing slash.
                     return QStringList{root, root + "/F", base + "/missing", root + "/"};
                 }},
        WalkCase{"LinksLoopsAndSecondWays",
                 [](const QString &base) {
                     const QString root = base + "/root";
                     makeBundles(root, "Top", 3);
                     makeBundles(root + "/A", "InA", 2);
                     makeBundles(root + "/B", "InB", 2);
                     makeBundles(root + "/Real", "Shared", 2);
                     makeBundles(root + "/Z/Sub", "Deep", 2);
                     makeBundle(root + "/NoID.app", without(kBase, "CFBundleIdentifier"));
                     // Loops back to the root from root and from A, and between A and B.
                     symlink(root, root + "/back");
                     symlink(root, root + "/A/up");
                     symlink(root + "/B", root + "/A/toB");
                     symlink(root + "/A", root + "/B/toA");
                     symlink(root + "/Real", root + "/Alias");
                     // Second ways to the bundle without identifier and to Top0.app.
                     symlink(root + "/NoID.app", root + "/AliasOfNoID.app");
                     symlink(root + "/Top0.app", root + "/A/Top0Again.app");
                     symlink(root + "/Z", root + "/A/toZ");
                     // Dangling links, one named like a bundle and one like a folder.
                     symlink(base + "/nowhere", root + "/Dangling.app");
                     symlink(base + "/nowhere", root + "/DanglingFolder");
                     writeFile(root + "/Plain.app", "not a bundle");
                     // A link named .app that leads to a plain file.
                     symlink(root + "/Plain.app", root + "/LinkToFile.app");
                     return QStringList{root};
                 }},
        WalkCase{"LockedFoldersAndBundles",
                 [](const QString &base) {
                     const QString root = base + "/root";
                     makeBundles(root, "Top", 3);
                     makeBundles(root + "/Locked", "Hidden", 3);
                     makeBundles(root + "/Open/Locked", "Inner", 2);
                     makeBundle(root + "/LockedBundle.app", appInfo("com.example.locked"));
                     // Mode 0 makes these unreadable, so listing or reading them fails during the
                     // scan; the test body restores them afterwards.
                     for (const QString &locked : {root + "/Locked", root + "/Open/Locked", root + "/LockedBundle.app"})
                         ::chmod(QFile::encodeName(locked).constData(), 0);
                     return QStringList{root};
                 }},
        WalkCase{"BundlesInsideBundles",
                 [](const QString &base) {
                     const QString root = base + "/root";
                     makeBundle(root + "/Outer.app", appInfo("com.example.outer"));
                     // Bundles inside bundles at several places, including inside
                     // Contents/Applications.
                     makeBundle(root + "/Outer.app/Contents/Inner.app", appInfo("com.example.inner"));
                     makeBundle(root + "/Outer.app/Side.app", appInfo("com.example.side"));
                     makeBundle(root + "/F/Suite.app", appInfo("com.example.suite"));
                     makeBundle(root + "/F/Suite.app/Contents/Applications/Tool.app", appInfo("com.example.tool"));
                     makeBundle(root + "/F/Plain/Nested.app", appInfo("com.example.nested"));
                     makeBundle(root + "/F/Plain/Nested.app/Contents/More.app", appInfo("com.example.more"));
                     // A folder named like a bundle but holding bundles.
                     QDir().mkpath(root + "/Folder.app");
                     makeBundles(root + "/Folder.app", "Held", 2);
                     return QStringList{root};
                 }},
        WalkCase{"ManyBundlesInOneFolder",
                 [](const QString &base) {
                     const QString root = base + "/root";
                     for (int i = 0; i < 300; ++i) {
                         const QString bundle = root + QStringLiteral("/App%1.app").arg(i);
                         // Every 23rd bundle from index 4 is malformed, every 29th from 6 lacks an
                         // Info.plist, and the rest have identifiers that repeat past 250, e.g.
                         // App251.app shares com.example.app1 with App1.app.
                         if (i % 23 == 4)
                             makeBundle(bundle, {}, Plist::raw, QByteArray("not a property list"));
                         else if (i % 29 == 6)
                             makeBundle(bundle, {}, Plist::none);
                         else
                             makeBundle(bundle, appInfo(QStringLiteral("com.example.app%1").arg(i % 250)));
                     }
                     // Forty more in Sub, App0.app to App39.app, with identifiers
                     // com.example.App200 to com.example.App239.
                     makeBundles(root + "/Sub", "App", 40, 200);
                     // Plain files in the same folder, which the walk lists but ignores.
                     for (int i = 0; i < 100; ++i)
                         writeFile(root + QStringLiteral("/note%1.txt").arg(i), "x");
                     // A bundle-named folder whose name is not UTF-8.
                     const QByteArray raw = QFile::encodeName(root) + "/Caf\xe9.app";
                     ::mkdir(raw.constData(), 0700);
                     return QStringList{root};
                 }},
        WalkCase{"TwoRootsShareAFolder",
                 [](const QString &base) {
                     makeBundles(base + "/one/F", "Shared", 3);
                     makeBundles(base + "/one", "First", 2);
                     makeBundles(base + "/two", "Second", 2);
                     // two reaches one's folders through links, and two is the standard root,
                     // walked first.
                     symlink(base + "/one/F", base + "/two/Shared");
                     symlink(base + "/one", base + "/two/One");
                     // The standard root two is returned first, as scanOn expects.
                     return QStringList{base + "/two", base + "/one"};
                 }}),
    [](const ::testing::TestParamInfo<WalkCase> &info) { return std::string(info.param.name); });

TEST(AppScannerTest, MakeItemRejectsWhatIsNotABundleFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath("File.app"), "x");
    const AppScanner scanner(QStringList{});
    // A plain file named .app and a path that does not exist both give no record.
    EXPECT_FALSE(scanner.makeItem(QUrl::fromLocalFile(dir.filePath("File.app"))));
    EXPECT_FALSE(scanner.makeItem(QUrl::fromLocalFile(dir.filePath("Missing.app"))));
    // A URL that is not a local file gives no record and no walk.
    EXPECT_FALSE(scanner.makeItem(QUrl(QStringLiteral("https://example.com/App.app"))));
    EXPECT_TRUE(scanner.applications(QUrl(QStringLiteral("https://example.com/"))).isEmpty());
}

} // namespace
