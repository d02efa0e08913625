#include "launcher_session_test_support.h"
#include "session/folder_readings.h"
#include "session/scan_refresh.h"
#include "support/test_files.h"

#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <future>
#include <memory>
#include <optional>
#include <utility>

using session_test::GoOn;
using session_test::returnsWithoutWaitingForTheReading;

namespace {

// The readings of one application folder, made by a reader the test
// describes: each reading lists the folder and finds what the test says,
// tagged so that a scan tells which reading it took.
class FolderReadingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(folder()));
        ageFolder(folder());
    }

    QString folder() const { return dir.filePath(QStringLiteral("Applications")); }
    // "Alpha" -> com.t.alpha, a bundle in `in` (the application folder).
    AppItem app(const QString &name, const QString &in = {}) const
    {
        return AppItem(QStringLiteral("com.t.") + name.toLower(), name,
                       (in.isEmpty() ? folder() : in) + QLatin1Char('/') + name + QStringLiteral(".app"));
    }

    // Lists the application folder (unless it `listsNothing`, as when it is
    // not there) and finds the one application `tag`.
    FolderReadings::Reader reader(const QString &tag, bool listsNothing = false) const
    {
        return [listed = listsNothing ? QStringList{} : QStringList{folder()}, found = app(tag)](
                   const QStringList &, const QStringList &, QStringList *listedFolders, const AppScanner::Progress &) {
            *listedFolders = listed;
            return QList<AppItem>{found};
        };
    }

    static QString tagOf(const FolderScan &scan)
    {
        return scan.apps.size() == 1 ? scan.apps.first().name : QStringLiteral("<%1 apps>").arg(scan.apps.size());
    }

    QTemporaryDir dir;
};

// ---------------------------------------------------------------- the held reading's worth

// A scan takes the held reading only while it says what the folders hold:
// of the same folders and custom sources, and with no folder it listed gone
// or modified since it began. A modification up to two seconds before it
// began counts as one after (file system clocks lag and round); one before
// that does not.
struct HeldReadingCase
{
    const char *name;
    enum class Folder {
        modifiedBeforeTheSlack,
        modifiedWithinTheSlack,
        modifiedSince,
        gone,
        // Not there when the reading began, made once it was done.
        madeSince,
    } folder;
    // The scan is of a custom source the reading did not read.
    bool otherSources;
    bool taken;
};

void PrintTo(const HeldReadingCase &c, std::ostream *os)
{
    *os << c.name;
}

class FolderReadingsHeldTest : public FolderReadingsTest, public ::testing::WithParamInterface<HeldReadingCase>
{
};

TEST_P(FolderReadingsHeldTest, AScanTakesTheHeldReadingOnlyWhileItStillHolds)
{
    using Folder = HeldReadingCase::Folder;
    const HeldReadingCase &c = GetParam();
    FolderReadings readings(reader(QStringLiteral("Anew")), {folder()});
    if (c.folder == Folder::madeSince)
        ASSERT_TRUE(QDir(folder()).removeRecursively());
    bool done = false;
    QObject::connect(&readings, &FolderReadings::heldReadingDone, [&] { done = true; });
    // The reading began between these two times, whatever the machine's load.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    ASSERT_TRUE(readings.hold(
        FolderReadings::readAhead({folder()}, {}, reader(QStringLiteral("Ahead"), c.folder == Folder::madeSince)), {}));
    const QDateTime after = QDateTime::currentDateTimeUtc();
    switch (c.folder) {
    case Folder::modifiedBeforeTheSlack: setFolderTime(folder(), before.addMSecs(-3000)); break;
    case Folder::modifiedWithinTheSlack: setFolderTime(folder(), after.addMSecs(-1000)); break;
    case Folder::modifiedSince: setFolderTime(folder(), after); break;
    case Folder::gone: ASSERT_TRUE(QDir(folder()).removeRecursively()); break;
    case Folder::madeSince:
        ASSERT_TRUE(waitFor([&] { return done; }, 20000));
        ASSERT_TRUE(QDir().mkpath(folder()));
        break;
    }

    const QStringList sources = c.otherSources ? QStringList{dir.filePath(QStringLiteral("Extra"))} : QStringList{};
    const FolderScan scanned = readings.scan(sources, {});
    EXPECT_EQ(tagOf(scanned), c.taken ? QStringLiteral("Ahead") : QStringLiteral("Anew"));
    EXPECT_FALSE(readings.holdsReading()) << "a reading is taken once";
}

using Folder = HeldReadingCase::Folder;
INSTANTIATE_TEST_SUITE_P(
    Scans, FolderReadingsHeldTest,
    ::testing::Values(HeldReadingCase{"NothingChangedSinceItBegan", Folder::modifiedBeforeTheSlack, false, true},
                      HeldReadingCase{"AFolderModifiedJustBeforeItBegan", Folder::modifiedWithinTheSlack, false, false},
                      HeldReadingCase{"AFolderModifiedSinceItBegan", Folder::modifiedSince, false, false},
                      HeldReadingCase{"AFolderItListedGone", Folder::gone, false, false},
                      HeldReadingCase{"AFolderItReadsMadeSince", Folder::madeSince, false, false},
                      HeldReadingCase{"ACustomSourceItDidNotRead", Folder::modifiedBeforeTheSlack, true, false}),
    [](const ::testing::TestParamInfo<HeldReadingCase> &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- what is kept

// The applications read are kept for as long as the launcher runs, by the
// search index and by the session's last scan (thousands of them on some
// machines): one list without the spare room it grew, whoever holds it.
TEST_F(FolderReadingsTest, TheApplicationsReadAreKeptOnceWithoutSpareRoom)
{
    FolderReadings readings(
        [this](const QStringList &, const QStringList &, QStringList *listedFolders, const AppScanner::Progress &) {
            *listedFolders = {folder()};
            QList<AppItem> grown;
            grown.reserve(64);
            grown << app(QStringLiteral("Alpha")) << app(QStringLiteral("Beta")) << app(QStringLiteral("Gamma"));
            return grown;
        },
        {folder()});
    const FolderScan scanned = readings.scan({}, {});
    ASSERT_EQ(scanned.apps.size(), 3);
    EXPECT_EQ(scanned.apps.capacity(), 3) << "the room the list grew into is given back";
    ASSERT_NE(scanned.index, nullptr);
    EXPECT_EQ(scanned.index->apps().constData(), scanned.apps.constData()) << "the index shares the list";

    ScanRefresh refresh(nullptr);
    refresh.scanned(scanned);
    EXPECT_EQ(refresh.lastScanned(), scanned.apps);
    EXPECT_EQ(refresh.lastScanned().constData(), scanned.apps.constData()) << "the last scan shares the list";
}

// ---------------------------------------------------------------- holding

// One reading is held: the first of these folders and sources. Readings of
// others, and any that come after it, are set aside, and the held one says
// when it is done.
TEST_F(FolderReadingsTest, OnlyTheFirstReadingOfTheseFoldersIsHeld)
{
    FolderReadings readings(reader(QStringLiteral("Anew")), {folder()});
    int done = 0;
    QObject::connect(&readings, &FolderReadings::heldReadingDone, [&] { ++done; });
    const QStringList extra{dir.filePath(QStringLiteral("Extra"))};

    EXPECT_FALSE(readings.hold(
        FolderReadings::readAhead({dir.filePath(QStringLiteral("Other"))}, {}, reader(QStringLiteral("OtherFolders"))),
        {}));
    EXPECT_FALSE(
        readings.hold(FolderReadings::readAhead({folder()}, extra, reader(QStringLiteral("OtherSources"))), {}));
    EXPECT_FALSE(readings.holdsReading());
    ASSERT_TRUE(readings.hold(FolderReadings::readAhead({folder()}, {}, reader(QStringLiteral("Held"))), {}));
    EXPECT_TRUE(readings.holdsReadingOf({}));
    EXPECT_FALSE(readings.holdsReadingOf(extra));
    EXPECT_FALSE(readings.hold(FolderReadings::readAhead({folder()}, {}, reader(QStringLiteral("Later"))), {}));
    readings.begin({}, {}, {});
    ASSERT_TRUE(waitFor([&] { return done > 0; }, 20000));

    EXPECT_EQ(tagOf(readings.scan({}, {})), QStringLiteral("Held"));
    EXPECT_EQ(done, 1);
    // None is held now: the next reading begins.
    readings.begin({}, {}, {});
    EXPECT_TRUE(readings.holdsReading());
}

// A reading set aside is let go once it is done, with all it found: it is
// waited for only when this object goes, but never kept for as long.
TEST_F(FolderReadingsTest, AReadingSetAsideIsLetGoOnceDone)
{
    FolderReadings readings(reader(QStringLiteral("Anew")), {folder()});
    auto kept = std::make_shared<int>(0);
    const std::weak_ptr<int> found = kept;
    // What the reading holds lives as long as the reading does.
    FolderReading other = FolderReadings::readAhead(
        {dir.filePath(QStringLiteral("Other"))}, {},
        [kept = std::exchange(kept, nullptr)](const QStringList &, const QStringList &, QStringList *,
                                              const AppScanner::Progress &) { return QList<AppItem>{}; });
    EXPECT_FALSE(readings.hold(std::move(other), {}));
    EXPECT_TRUE(waitFor([&] { return found.expired(); }, 20000));
}

// ---------------------------------------------------------------- the first page

// The wait for the first page ends as soon as the reading has found its
// applications, with what it found so far; it gives nothing when the
// reading was done first, or when a folder a bundle of the page lies in was
// modified since the reading began (the walk may have listed it before a
// bundle came), and that reading is then no longer held.
struct FirstPageWaitCase
{
    const char *name;
    QStringList wanted;
    // The folder the bundles lie in was modified after the reading began.
    bool bundleFolderModified;
    // What the wait gives (names), or nothing.
    std::optional<QStringList> found;
    bool stillHeld;
};

void PrintTo(const FirstPageWaitCase &c, std::ostream *os)
{
    *os << c.name;
}

class FolderReadingsFirstPageTest : public FolderReadingsTest, public ::testing::WithParamInterface<FirstPageWaitCase>
{
};

TEST_P(FolderReadingsFirstPageTest, TheWaitEndsWithTheFirstPagesApplications)
{
    const FirstPageWaitCase &c = GetParam();
    // The reading hands out Alpha and Beta, bundles in a folder of the
    // application folder, then waits until the test lets it go on, and
    // finds Gamma after.
    const QString utilities = folder() + QStringLiteral("/Utilities");
    ASSERT_TRUE(QDir().mkpath(utilities));
    ageFolder(utilities);
    ageFolder(folder());
    std::promise<void> goOn;
    const std::shared_future<void> wentOn = goOn.get_future().share();
    const QList<AppItem> early{app(QStringLiteral("Alpha"), utilities), app(QStringLiteral("Beta"), utilities)};
    const QList<AppItem> late{app(QStringLiteral("Gamma"), utilities)};
    const FolderReadings::Reader heldBack = [=, listed = folder()](const QStringList &, const QStringList &,
                                                                   QStringList *listedFolders,
                                                                   const AppScanner::Progress &progress) {
        progress(early);
        wentOn.wait();
        progress(late);
        *listedFolders = {listed};
        return early + late;
    };
    FolderReadings readings(reader(QStringLiteral("Anew")), {folder()});
    GoOn letItGoOn{goOn};
    ASSERT_TRUE(readings.hold(FolderReadings::readAhead({folder()}, {}, heldBack), {}));
    // After the reading began, whatever the machine's load.
    if (c.bundleFolderModified)
        setFolderTime(utilities, QDateTime::currentDateTimeUtc());
    // Wanting what the reading never finds: it is let go on.
    if (!c.found && !c.bundleFolderModified)
        letItGoOn();

    QSet<QString> wanted;
    for (const QString &name : c.wanted)
        wanted.insert(app(name, utilities).stableID());
    std::optional<QList<AppItem>> found;
    ASSERT_TRUE(returnsWithoutWaitingForTheReading([&] { found = readings.waitForFirstPage(wanted); }, letItGoOn));
    ASSERT_EQ(found.has_value(), c.found.has_value());
    if (found) {
        QStringList names;
        for (const AppItem &item : *found)
            names << item.name;
        EXPECT_EQ(names, *c.found);
    }
    EXPECT_EQ(readings.holdsReading(), c.stillHeld);
}

INSTANTIATE_TEST_SUITE_P(
    Waits, FolderReadingsFirstPageTest,
    ::testing::Values(
        FirstPageWaitCase{"FoundBeforeTheReadingIsDone", {"Alpha"}, false, QStringList{"Alpha", "Beta"}, true},
        FirstPageWaitCase{"NotFoundBeforeTheReadingIsDone", {"Alpha", "Delta"}, false, std::nullopt, true},
        FirstPageWaitCase{"TheBundlesFolderModifiedSince", {"Alpha"}, true, std::nullopt, false}),
    [](const ::testing::TestParamInfo<FirstPageWaitCase> &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the hint

// The hint says where to look, never what to show: a bundle it names is read
// only where the walk of the folders could meet it, so that a hint file
// that names another place (a path through "..", a bundle inside another,
// one deeper than the walk goes or in a folder it never enters) shows
// nothing from there while the reading is still to come.
struct HintedPathCase
{
    const char *name;
    // Where the other application lies, below the test's folder.
    const char *lies;
    // How the hint names it, below the test's folder.
    const char *hinted;
    bool shown;
};

void PrintTo(const HintedPathCase &c, std::ostream *os)
{
    *os << c.name;
}

class FolderReadingsHintTest : public FolderReadingsTest, public ::testing::WithParamInterface<HintedPathCase>
{
};

TEST_P(FolderReadingsHintTest, AHintedBundleIsReadOnlyWhereTheWalkCouldMeetIt)
{
    const HintedPathCase &c = GetParam();
    session_test::writeBundle(folder() + QStringLiteral("/Alpha.app"), QStringLiteral("com.t.alpha"));
    session_test::writeBundle(dir.filePath(QString::fromUtf8(c.lies)), QStringLiteral("com.t.other"));
    ageFolder(folder());
    const QString hintFile = dir.filePath(QStringLiteral("state/first-page.json"));
    writeFile(hintFile, QJsonDocument(QJsonObject{
                                          {QStringLiteral("com.t.alpha"), folder() + QStringLiteral("/Alpha.app")},
                                          {QStringLiteral("com.t.other"), dir.filePath(QString::fromUtf8(c.hinted))},
                                      })
                            .toJson());

    // The reading finds nothing until the test lets it go on: what the wait
    // gives is what the hint named.
    std::promise<void> goOn;
    const std::shared_future<void> wentOn = goOn.get_future().share();
    const FolderReadings::Reader heldBack = [wentOn](const QStringList &, const QStringList &, QStringList *,
                                                     const AppScanner::Progress &) {
        wentOn.wait();
        return QList<AppItem>{};
    };
    FolderReadings readings(reader(QStringLiteral("Anew")), {folder()});
    GoOn letItGoOn{goOn};
    ASSERT_TRUE(readings.hold(FolderReadings::readAhead({folder()}, {}, heldBack, hintFile), {}));

    std::optional<QList<AppItem>> found;
    ASSERT_TRUE(returnsWithoutWaitingForTheReading(
        [&] { found = readings.waitForFirstPage({QStringLiteral("com.t.alpha")}); }, letItGoOn));
    ASSERT_TRUE(found);
    QStringList shown;
    for (const AppItem &app : *found)
        shown << app.stableID() + QLatin1Char('@') + QDir(dir.path()).relativeFilePath(app.path);
    shown.sort();
    QStringList expected{QStringLiteral("com.t.alpha@Applications/Alpha.app")};
    if (c.shown)
        expected << QStringLiteral("com.t.other@") + QString::fromUtf8(c.hinted);
    EXPECT_EQ(shown, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Hints, FolderReadingsHintTest,
    ::testing::Values(
        HintedPathCase{"TwoFoldersDown", "Applications/A/B/Other.app", "Applications/A/B/Other.app", true},
        HintedPathCase{"ThroughDotDot", "Elsewhere/Other.app", "Applications/../Elsewhere/Other.app", false},
        HintedPathCase{"InsideABundle", "Applications/Alpha.app/Contents/Other.app",
                       "Applications/Alpha.app/Contents/Other.app", false},
        HintedPathCase{"DeeperThanTheWalk", "Applications/A/B/C/Other.app", "Applications/A/B/C/Other.app", false},
        HintedPathCase{"InAHiddenFolder", "Applications/.cache/Other.app", "Applications/.cache/Other.app", false},
        HintedPathCase{"InAFramework", "Applications/Kit.framework/Other.app", "Applications/Kit.framework/Other.app",
                       false}),
    [](const ::testing::TestParamInfo<HintedPathCase> &info) { return std::string(info.param.name); });

} // namespace
