#include "launcher_session_test_support.h"
#include "support/temp_env.h"
#include "support/test_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QUrl>

#include <chrono>
#include <cmath>
#include <future>
#include <utility>

using session_test::describe;
using session_test::GoOn;
using session_test::NativeFolder;
using session_test::returnsWithoutWaitingForTheReading;
using session_test::SessionTest;

namespace {

// ---------------------------------------------------------------- construction

// The command line's overrides are in force from construction on, and the
// construction writes nothing of them.
TEST_F(SessionTest, OverridesApplyAtConstructionWithoutWriting)
{
    const QVariantMap own{{Settings::key(u"columns"), 6}, {Settings::key(u"rows"), 6}};
    for (auto it = own.cbegin(); it != own.cend(); ++it)
        defaults.setObject(it.key(), it.value());
    defaults.writes = 0;

    auto session = makeSession({"--columns", "0", "--scroll"});
    EXPECT_EQ(session->settings().columns, 4);
    EXPECT_EQ(session->settings().rows, 6);
    EXPECT_EQ(session->settings().viewMode, Settings::ViewMode::scroll);
    EXPECT_EQ(session->persistentSettings(), Settings::load(defaults));
    EXPECT_EQ(defaults.writes, 0);
    EXPECT_EQ(defaults.dictionaryRepresentation(), own);
}

TEST_F(SessionTest, ConstructionLoadsTheStoredFilesAndNothingElse)
{
    LayoutStore store(stateDir());
    LauncherLayout layout({{LayoutEntry::app(id("Beta")), LayoutEntry::app(id("Alpha"))}});
    ASSERT_TRUE(store.save(layout));
    ASSERT_TRUE(store.savePinned({id("Beta")}));
    makeApp("Alpha");

    // What saves killed before their renames left, of the layout and of the
    // first page's hint beside it: gone with the new start.
    const QStringList leftovers{stateDir() + QStringLiteral("/.layout.json.x1Y2z3"),
                                stateDir() + QStringLiteral("/.first-page.json.a4B5c6")};
    for (const QString &leftover : leftovers)
        writeFile(leftover, "{\"pages\":[[");

    auto session = makeSession();
    EXPECT_EQ(session->layout(), layout);
    EXPECT_EQ(session->pinnedApps().ids(), QStringList{id("Beta")});
    for (const QString &leftover : leftovers)
        EXPECT_FALSE(QFileInfo::exists(leftover)) << leftover.toStdString();
    EXPECT_TRUE(session->apps().isEmpty()); // nothing is scanned before start()
    EXPECT_FALSE(session->imports().lastSummary());
    EXPECT_FALSE(session->imports().lastSource());
    EXPECT_TRUE(session->imports().lastDetail().isEmpty());
}

// ---------------------------------------------------------------- the grid override fault

// A grid from the command line lasts for this run: the layout file stays paged
// by the user's own grid and the defaults keep the user's grid, even after
// settings are saved during the run.
// Without a home the state files would be written to "/.local/share" and
// "/.config": the start says so in one line and keeps them in memory for the
// run. A state directory, or an absolute XDG folder, still places them.
TEST_F(SessionTest, WithoutAHomeTheStateFilesAreKeptInMemory)
{
    {
        ScopedEnv env;
        env.unset("HOME");
        env.unset("XDG_CONFIG_HOME");
        env.unset("XDG_DATA_HOME");
        const LauncherSession::Environment unset = LauncherSession::Environment::system();
        EXPECT_EQ(unset.homeRefusal, QStringLiteral("HOME is not set"));
        EXPECT_NE(unset.userDefaults, nullptr) << "the settings in memory";
        env.set("HOME", QStringLiteral("/"));
        EXPECT_EQ(LauncherSession::Environment::system().homeRefusal, QStringLiteral("HOME is the root folder"));
        env.set("XDG_CONFIG_HOME", path(QStringLiteral("config")));
        EXPECT_EQ(LauncherSession::Environment::system().userDefaults, nullptr) << "XDG_CONFIG_HOME places them";
    }
    EXPECT_TRUE(environment().homeRefusal.isEmpty()) << "the test's own home serves";

    makeApp(QStringLiteral("Alpha"));
    LauncherSession::Environment env = environment();
    env.homeRefusal = QStringLiteral("HOME is not set");
    LogCapture log;
    LauncherSession session(LaunchOptions::parse({QStringLiteral("tessellon")}), env);
    ASSERT_TRUE(session.store().isInMemory());
    EXPECT_TRUE(session.store().directory().isEmpty());
    session.rescan();
    session.pinnedApps().toggle(id(QStringLiteral("Alpha")));
    LayoutStore held = session.store(); // a copy holds what the session's store holds
    EXPECT_EQ(held.load(), session.layout()) << "what this run saved, from memory";
    EXPECT_EQ(held.loadPinned(), QStringList{id(QStringLiteral("Alpha"))});
    EXPECT_EQ(log.lines().filter(QStringLiteral("[state] ")),
              QStringList{QStringLiteral("[state] no home folder (HOME is not set): layout.json, pinned.json, "
                                         "defaults.json kept in memory for this run, not written")});
    EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral("data/Tessellon"))));

    env.processEnvironment.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
    EXPECT_EQ(LauncherSession::storeFor(LaunchOptions::parse({QStringLiteral("tessellon")}), env).directory(),
              QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Tessellon"));
    env.processEnvironment.remove(QStringLiteral("XDG_DATA_HOME"));
    EXPECT_EQ(LauncherSession::storeFor(LaunchOptions::parse({QStringLiteral("tessellon"), QStringLiteral("--state-dir"),
                                                              stateDir()}),
                                        env)
                  .directory(),
              stateDir());
}

TEST_F(SessionTest, GridOverrideNeverRepagesTheSavedLayoutNorReachesTheDefaults)
{
    defaults.setObject(Settings::key(u"columns"), 5);
    defaults.setObject(Settings::key(u"rows"), 3); // 15 per page
    QStringList names;
    for (int i = 0; i < 15; ++i) {
        names << QStringLiteral("App%1").arg(i, 2, 10, QLatin1Char('0'));
        makeApp(names.last());
    }

    auto session = makeSession({"--columns", "0", "--rows", "0"});
    EXPECT_EQ(session->settings().pageSize(), 12); // held at 4 x 3: nothing divides by zero
    EXPECT_TRUE(session->hasGridOverride());
    session->start();
    ASSERT_EQ(session->layout().allEntries().size(), 15);
    EXPECT_EQ(session->displayPages().size(), 2); // shown at the run's grid
    EXPECT_EQ(storedLayout().pages().size(), 1);    // stored at the user's
    EXPECT_EQ(storedLayout().pages().first().size(), 15);

    session->updateSettings([](Settings &s) { s.dim = 0.5; }, true);
    EXPECT_EQ(stored("columns"), QVariant(5));
    EXPECT_EQ(stored("rows"), QVariant(3));
    EXPECT_EQ(stored("dim"), QVariant(0.5));
    EXPECT_EQ(storedLayout().pages().size(), 1);
    // The order the user saw is the order stored.
    EXPECT_EQ(storedLayout().allEntries(), session->layout().allEntries());

    session.reset();
    auto next = makeSession();
    EXPECT_EQ(next->settings().columns, 5);
    EXPECT_EQ(next->settings().rows, 3);
    EXPECT_EQ(next->layout().pages().size(), 1);
}

// A grid the user picks during the run replaces the override and is stored.
TEST_F(SessionTest, GridChosenDuringTheRunEndsTheOverride)
{
    defaults.setObject(Settings::key(u"columns"), 5);
    defaults.setObject(Settings::key(u"rows"), 3);
    auto session = makeSession({"--columns", "9"});
    session->updateSettings([](Settings &s) { s.columns = 6; }, true);
    EXPECT_EQ(session->settings().columns, 6);
    EXPECT_FALSE(session->hasGridOverride());
    EXPECT_EQ(stored("columns"), QVariant(6));

    // The other run-only overrides stay out of the defaults until changed.
    auto scrolled = makeSession({"--scroll", "--pinch", "five"});
    scrolled->updateSettings([](Settings &s) { s.animate = false; }, true);
    EXPECT_EQ(stored("viewMode"), QVariant("pages"));
    EXPECT_EQ(stored("pinchGesture"), QVariant("off"));
    EXPECT_EQ(scrolled->settings().viewMode, Settings::ViewMode::scroll);
    scrolled->updateSettings([](Settings &s) { s.pinchGesture = PinchGesture::four; }, true);
    EXPECT_EQ(stored("pinchGesture"), QVariant("four"));
}

// An imported arrangement's grid is the user's choice: stored, and in force,
// even where it equals the grid the command line gave for the run.
TEST_F(SessionTest, AnAdoptedGridIsStoredOverTheCommandLinesGrid)
{
    defaults.setObject(Settings::key(u"columns"), 5);
    defaults.setObject(Settings::key(u"rows"), 3);
    auto session = makeSession({"--columns", "8", "--rows", "4"});
    session->adoptGrid(8, 4);
    EXPECT_EQ(session->settings().pageSize(), 32);
    EXPECT_FALSE(session->hasGridOverride());
    EXPECT_EQ(stored("columns"), QVariant(8));
    EXPECT_EQ(stored("rows"), QVariant(4));
}

// ---------------------------------------------------------------- rescan

TEST_F(SessionTest, RescanScansMergesReconcilesSavesAndNotifies)
{
    makeApp("Gamma");
    makeApp("alpha");
    makeApp("Beta");
    auto session = makeSession();
    int changes = 0;
    QObject::connect(session.get(), &LauncherSession::changed, [&] { ++changes; });
    LogCapture log;

    session->rescan();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(session->apps().size(), 3);
    for (const AppItem &app : session->apps())
        EXPECT_EQ(session->app(app.stableID()), app);
    EXPECT_EQ(describe(session->layout().pages()), "com.t.alpha com.t.beta com.t.gamma");
    EXPECT_EQ(storedPages(), "com.t.alpha com.t.beta com.t.gamma");
    EXPECT_TRUE(log.lines().contains("[scan] apps=3 catalog=0 names=1 restored=0 realigned=0 ids="));

    // A custom source adds its applications; excluded ones are left out.
    makeApp(path("Extra"), QStringLiteral("Delta"), id("Delta"));
    session->commit([&](LauncherLayout &l) { l.customSources << path("Extra"); });
    session->rescan({id("Beta")});
    EXPECT_FALSE(session->app(id("Beta")));
    EXPECT_EQ(describe(session->layout().pages()), "com.t.alpha com.t.gamma com.t.delta");
}

// A start whose scan finds what the file holds writes nothing, however the
// file is spelled (by hand, or by another version in another style): the
// layout is not encoded anew to find that out.
TEST_F(SessionTest, AStartThatChangesNothingLeavesTheLayoutFileAsItIs)
{
    makeApp("Alpha");
    makeApp("Beta");
    makeSession()->start();
    const QString file = LayoutStore(stateDir()).fileURL();
    const QByteArray stored = readAll(file);
    ASSERT_FALSE(stored.isEmpty());

    const QByteArray compact = QJsonDocument::fromJson(stored).toJson(QJsonDocument::Compact);
    ASSERT_NE(compact, stored);
    writeFile(file, compact);
    const QFileInfo before(file);

    makeSession()->start();
    EXPECT_EQ(readAll(file), compact);
    EXPECT_EQ(QFileInfo(file).lastModified(), before.lastModified());

    // A new application is saved, in the store's own style.
    makeApp("Gamma");
    makeSession()->start();
    EXPECT_EQ(storedPages(), "com.t.alpha com.t.beta com.t.gamma");
    EXPECT_NE(readAll(file), compact);
}

// A layout file read in part (an entry of the wrong kind) is copied aside
// once, and the start saves what it kept: the next start reads the file whole
// and copies nothing again.
TEST_F(SessionTest, AStartWithAFileReadInPartSavesWhatItKept)
{
    makeApp("Alpha");
    makeApp("Beta");
    makeSession()->start();
    const QString file = LayoutStore(stateDir()).fileURL();
    const QByteArray whole = readAll(file);
    const QByteArray firstPage = "\"pages\" : [\n    [";
    const qsizetype at = whole.indexOf(firstPage);
    ASSERT_GE(at, 0);
    QByteArray partly = whole;
    partly.insert(at + firstPage.size(), "{\"id\" : 7},");
    writeFile(file, partly);

    const auto copies = [&] {
        return QDir(stateDir()).entryList({QStringLiteral("layout.json.corrupt-*")}, QDir::Files);
    };
    makeSession()->start();
    ASSERT_EQ(copies().size(), 1);
    EXPECT_EQ(readAll(stateDir() + QLatin1Char('/') + copies().first()).toStdString(), partly.toStdString());
    EXPECT_EQ(readAll(file).toStdString(), whole.toStdString());

    LogCapture log;
    makeSession()->start();
    EXPECT_EQ(copies().size(), 1);
    EXPECT_FALSE(log.contains(QStringLiteral("[store] dropped unreadable entry")));
    EXPECT_EQ(storedPages(), "com.t.alpha com.t.beta");
}

TEST_F(SessionTest, TheFirstRescanTakesAPrefetchedReadingOnlyWhileItsSourcesStand)
{
    makeApp("Alpha");
    makeApp(path("Extra"), QStringLiteral("Delta"), id("Delta"));

    // Read ahead and taken: the same applications as a reading of its own.
    {
        auto session = makeSession();
        LogCapture log;
        session->prefetchScan();
        session->start();
        EXPECT_EQ(describe(session->layout().pages()), "com.t.alpha");
        EXPECT_TRUE(log.lines().contains("[scan] apps=1 catalog=0 names=1 restored=0 realigned=0 ids="))
            << log.lines().join('\n').toStdString();
    }
    // A custom source added after the reading began makes it stale: its
    // applications are there all the same.
    {
        auto session = makeSession();
        session->prefetchScan();
        session->commit([&](LauncherLayout &l) { l.customSources << path("Extra"); });
        session->rescan();
        EXPECT_EQ(describe(session->layout().pages()), "com.t.alpha com.t.delta");
        // The reading is taken once: a later rescan reads afresh.
        makeApp("Beta");
        session->rescan();
        EXPECT_TRUE(session->app(id("Beta")));
    }
    // A session that ends before taking its reading waits for the worker.
    {
        auto session = makeSession();
        session->prefetchScan();
    }
}

// The folders are read from the start of the process, before the session
// exists. The first rescan takes that reading while it is of the session's
// folders and sources and none of the folders it listed changed since it
// began; otherwise the folders are read again, so that the first grid shows
// what they hold when the launcher first shows, never what they held a
// moment before, whether the start waits for the whole reading or shows the
// stored first page as soon as the reading has found it.
struct ReadingAheadCase
{
    const char *name;
    // The reading is of a custom source besides the folders; the session's
    // layout has none.
    bool otherSources = false;
    enum class Stored {
        none,
        // A full first page: Alpha, Gamma and ten others ("..."), then Delta.
        twoPages,
        // Alpha and Gamma on a page with room.
        onePageWithRoom,
        // Alpha on a page, Gamma on the next: the grid shows both on its
        // first page, which has room.
        twoShortPages,
    };
    Stored stored = Stored::none;
    enum class Change {
        none,
        install, // Beta
        remove,  // Gamma
    };
    // In the folders after the reading began, before the session takes it.
    Change change = Change::none;
    // start() returns with the first page before the reading is done.
    bool shownEarly = false;
    // start() waits for the whole reading, which is let go on before.
    bool waitsForTheReading = false;
    // The first page as start() leaves it, then every page once the reading
    // is done ("..." for the ten others).
    const char *firstPage;
    const char *pages;
    // The reading is done, and has said so to the event loop, before the
    // session starts.
    bool doneBeforeTheStart = false;
    // The start's finish is held (until the launcher's first frame) and
    // allowed once the event loop has turned.
    bool finishHeld = false;
};

void PrintTo(const ReadingAheadCase &c, std::ostream *os)
{
    *os << c.name;
}

class SessionReadingAheadTest : public SessionTest, public ::testing::WithParamInterface<ReadingAheadCase>
{
};

TEST_P(SessionReadingAheadTest, TheFirstGridShowsTheFoldersAsTheyAreWhenTheSessionTakesTheReading)
{
    using Change = ReadingAheadCase::Change;
    using Stored = ReadingAheadCase::Stored;
    const ReadingAheadCase &c = GetParam();
    // Twelve to a page.
    defaults.setObject(Settings::key(u"columns"), 4);
    defaults.setObject(Settings::key(u"rows"), 3);
    for (const char *name : {"Alpha", "Gamma", "Delta"})
        makeApp(QString::fromLatin1(name));
    makeApp(path("Extra"), QStringLiteral("Echo"), id("Echo"));
    QStringList others;
    if (c.stored == Stored::twoPages) {
        for (int i = 1; i <= 10; ++i)
            others << id(QStringLiteral("Other%1").arg(i, 2, 10, QLatin1Char('0')));
        for (int i = 1; i <= 10; ++i)
            makeApp(QStringLiteral("Other%1").arg(i, 2, 10, QLatin1Char('0')));
    }
    if (c.stored != Stored::none) {
        LauncherLayout::Page first{LayoutEntry::app(id("Alpha")), LayoutEntry::app(id("Gamma"))};
        for (const QString &other : std::as_const(others))
            first << LayoutEntry::app(other);
        if (c.stored == Stored::twoShortPages)
            first.removeLast();
        QList<LauncherLayout::Page> pages{first};
        if (c.stored == Stored::twoShortPages)
            pages << LauncherLayout::Page{LayoutEntry::app(id("Gamma"))};
        if (c.stored == Stored::twoPages)
            pages << LauncherLayout::Page{LayoutEntry::app(id("Delta"))};
        ASSERT_TRUE(LayoutStore(stateDir()).save(LauncherLayout(pages)));
    }
    ageFolder(appsDir());
    const auto expanded = [&](const char *text) {
        return QString::fromLatin1(text).replace(QStringLiteral("..."), others.join(' ')).toStdString();
    };

    // The reading hands out what the folders held when it began, as the walk
    // does, and finishes only when the test lets it go on.
    const QStringList customSources = c.otherSources ? QStringList{path("Extra")} : QStringList{};
    const QList<AppItem> found = AppScanner({appsDir()}).scan(customSources);
    std::promise<void> goOn;
    const std::shared_future<void> wentOn = goOn.get_future().share();
    const QStringList listed = QStringList{appsDir()} + customSources;
    FolderReading reading = FolderReadings::readAhead({appsDir()}, customSources,
                                                      [=](const QStringList &, const QStringList &,
                                                          QStringList *listedFolders, const AppScanner::Progress &progress) {
                                                          if (progress)
                                                              progress(found);
                                                          wentOn.wait();
                                                          *listedFolders = listed;
                                                          return found;
                                                      });
    if (c.change == Change::install)
        makeApp("Beta");
    else if (c.change == Change::remove)
        ASSERT_TRUE(QDir(path("Applications/Gamma.app")).removeRecursively());

    LogCapture log;
    auto session = makeSession();
    GoOn letItGoOn{goOn};
    if (c.waitsForTheReading || c.doneBeforeTheStart)
        letItGoOn();
    if (c.doneBeforeTheStart)
        reading.result.wait();
    session->takeReadingAhead(std::move(reading));
    if (c.doneBeforeTheStart)
        QCoreApplication::processEvents();
    if (c.finishHeld)
        session->holdStartFinish();
    ASSERT_TRUE(returnsWithoutWaitingForTheReading([&] { session->start(); }, letItGoOn));
    EXPECT_EQ(session->startPending(), c.shownEarly);
    EXPECT_EQ(describe(session->displayPages().value(0)).toStdString(), expanded(c.firstPage));
    if (c.finishHeld) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(session->startPending()) << "finished before it was allowed to";
        session->allowStartFinish();
    }
    letItGoOn();
    if (c.shownEarly)
        ASSERT_TRUE(waitFor([&] { return !session->startPending(); }, 20000));
    EXPECT_EQ(describe(session->layout().pages()).toStdString(), expanded(c.pages));
    EXPECT_EQ(log.lines().filter(QStringLiteral("[scan] apps=")).size(), 1) << log.lines().join('\n').toStdString();
}

using Stored = ReadingAheadCase::Stored;
using Change = ReadingAheadCase::Change;
INSTANTIATE_TEST_SUITE_P(
    Readings, SessionReadingAheadTest,
    ::testing::Values(
        ReadingAheadCase{"TakenAsRead", false, Stored::none, Change::none, false, true,
                         "com.t.alpha com.t.delta com.t.gamma", "com.t.alpha com.t.delta com.t.gamma"},
        ReadingAheadCase{"ABundleInstalledAfterTheReadingBegan", false, Stored::none, Change::install, false, true,
                         "com.t.alpha com.t.beta com.t.delta com.t.gamma",
                         "com.t.alpha com.t.beta com.t.delta com.t.gamma"},
        ReadingAheadCase{"ABundleRemovedAfterTheReadingBegan", false, Stored::none, Change::remove, false, true,
                         "com.t.alpha com.t.delta", "com.t.alpha com.t.delta"},
        ReadingAheadCase{"AReadingOfOtherSources", true, Stored::none, Change::none, false, false,
                         "com.t.alpha com.t.delta com.t.gamma", "com.t.alpha com.t.delta com.t.gamma"},
        ReadingAheadCase{"TheStoredFirstPageTakenAsRead", false, Stored::twoPages, Change::none, true, false,
                         "com.t.alpha com.t.gamma ...", "com.t.alpha com.t.gamma ... | com.t.delta"},
        ReadingAheadCase{"TheStoredFirstPageOfAReadingDoneBeforeTheStart", false, Stored::twoPages, Change::none, true,
                         false, "com.t.alpha com.t.gamma ...", "com.t.alpha com.t.gamma ... | com.t.delta", true},
        ReadingAheadCase{"TheStoredFirstPageOfAReadingDoneBeforeAHeldStart", false, Stored::twoPages, Change::none,
                         true, false, "com.t.alpha com.t.gamma ...", "com.t.alpha com.t.gamma ... | com.t.delta", true,
                         true},
        ReadingAheadCase{"ABundleOfTheStoredFirstPageRemovedAfterTheReadingBegan", false, Stored::twoPages,
                         Change::remove, false, false, "com.t.alpha ... com.t.delta", "com.t.alpha ... | com.t.delta"},
        ReadingAheadCase{"ABundleInstalledAfterTheReadingBeganWithAStoredLayout", false, Stored::twoPages,
                         Change::install, false, false, "com.t.alpha com.t.gamma ...",
                         "com.t.alpha com.t.gamma ... | com.t.delta com.t.beta"},
        ReadingAheadCase{"OneStoredPageWithRoomAndABundleItDoesNotHoldYet", false, Stored::onePageWithRoom,
                         Change::none, false, true, "com.t.alpha com.t.gamma com.t.delta",
                         "com.t.alpha com.t.gamma com.t.delta"},
        ReadingAheadCase{"TwoShortStoredPagesAndABundleTheyDoNotHoldYet", false, Stored::twoShortPages, Change::none,
                         false, true, "com.t.alpha com.t.gamma com.t.delta", "com.t.alpha | com.t.gamma com.t.delta"}),
    [](const ::testing::TestParamInfo<ReadingAheadCase> &info) { return std::string(info.param.name); });

// A start that read ahead shows the first page as stored as soon as the
// reading has found the applications on it, and fits the layout to the whole
// reading once it is done; without a stored layout, with an application of
// the first page gone, with an import to make, or with the launcher opening
// on more than its first page (a search, another page, a folder, every page
// in one scrolled list), it waits for all of it.
struct FirstPageCase
{
    const char *name;
    bool storeLayout = true;
    QStringList options;
    // An application of the stored first page the reading does not find.
    bool firstPageAppGone = false;
    // An application the reading finds after the first page's.
    bool newApp = false;
    bool shownEarly = true;
    // Before the reading is done, the user has the launcher arranged by
    // name, or has the folders read again.
    enum class Meanwhile { nothing, reorganize, rescan } meanwhile = Meanwhile::nothing;
};

void PrintTo(const FirstPageCase &c, std::ostream *os)
{
    *os << c.name;
}

class SessionFirstPageTest : public SessionTest, public ::testing::WithParamInterface<FirstPageCase>
{
};

TEST_P(SessionFirstPageTest, TheStoredFirstPageComesBeforeTheWholeReading)
{
    const FirstPageCase &c = GetParam();
    const auto app = [this](int i) {
        const QString name = QStringLiteral("App%1").arg(i, 2, 10, QLatin1Char('0'));
        return AppItem(id(name), name, appsDir() + QLatin1Char('/') + name + QStringLiteral(".app"));
    };
    // The first page: a folder of ten (its tile shows the first nine) and 34
    // applications; four more on the second page.
    QStringList members;
    for (int i = 0; i < 10; ++i)
        members << app(i).stableID();
    LauncherLayout::Page first{LayoutEntry::makeFolder(LayoutFolder(QStringLiteral("f1"), QStringLiteral("Work"), members))};
    for (int i = 10; i < 44; ++i)
        first << LayoutEntry::app(app(i).stableID());
    LauncherLayout::Page second;
    for (int i = 44; i < 48; ++i)
        second << LayoutEntry::app(app(i).stableID());

    // The reading hands out the first page's applications (the tenth member
    // of the folder aside), then waits until the test lets it go on.
    QList<AppItem> early;
    for (int i = 43; i >= 10; --i) {
        if (!(c.firstPageAppGone && i == 20))
            early << app(i);
    }
    for (int i = 0; i < 9; ++i)
        early << app(i);
    QList<AppItem> late{app(9)};
    for (int i = 44; i < 48; ++i)
        late << app(i);
    if (c.newApp)
        late << app(48);
    std::promise<void> goOn;
    const std::shared_future<void> wentOn = goOn.get_future().share();
    const auto reading = [=](bool held) -> LauncherSession::Environment::FolderReader {
        return [=](const QStringList &, const QStringList &, QStringList *, const AppScanner::Progress &progress) {
            if (progress)
                progress(early);
            if (held)
                wentOn.wait();
            if (progress)
                progress(late);
            return early + late;
        };
    };

    const QString file = LayoutStore(stateDir()).fileURL();
    if (c.storeLayout) {
        ASSERT_TRUE(LayoutStore(stateDir()).save(LauncherLayout({first, second})));
        // As a start that found every one of them leaves it, so that only
        // what the reading below finds otherwise changes it.
        readFolders = [=](const QStringList &, const QStringList &, QStringList *, const AppScanner::Progress &) {
            QList<AppItem> all;
            for (int i = 0; i < 48; ++i)
                all << app(i);
            return all;
        };
        makeSession()->start();
    }
    const QByteArray before = readAll(file);
    const QDateTime modified = QFileInfo(file).lastModified();

    // A folder nothing came to or went from since before the reading began.
    ageFolder(appsDir());
    readFolders = reading(c.shownEarly);
    auto session = makeSession(c.options);
    GoOn letItGoOn{goOn};
    int changes = 0;
    QObject::connect(session.get(), &LauncherSession::changed, [&] { ++changes; });
    session->prefetchScan();
    ASSERT_TRUE(returnsWithoutWaitingForTheReading([&] { session->start(); }, letItGoOn));
    EXPECT_EQ(session->startPending(), c.shownEarly);
    if (c.shownEarly) {
        const QList<LayoutEntry> shown = session->displayPages().value(0);
        EXPECT_EQ(describe(shown), describe(first.mid(0, 35)));
        for (const LayoutEntry &entry : shown) {
            if (entry.appID) {
                ASSERT_TRUE(session->appFor(entry)) << entry.appID->toStdString();
                EXPECT_EQ(session->titleFor(entry), session->appFor(entry)->name);
            }
        }
        EXPECT_EQ(changes, 0);
        EXPECT_EQ(readAll(file), before) << "saved before the reading was done";
        if (c.meanwhile == FirstPageCase::Meanwhile::reorganize) {
            // It waits for the reading, then arranges every application.
            std::future<void> arranged = std::async(std::launch::async, [&] { session->reorganize(); });
            letItGoOn();
            ASSERT_EQ(arranged.wait_for(std::chrono::milliseconds(testCeilingMs(20000))), std::future_status::ready);
            QStringList loose;
            for (int i = 10; i < 48; ++i)
                loose << app(i).stableID();
            EXPECT_EQ(describe(session->layout().allEntries()),
                      loose.join(' ') + QStringLiteral(" [Work: ") + members.join(' ') + QLatin1Char(']'));
            return;
        }
        letItGoOn();
        // The rescan takes the reading and fits the layout to it: that is
        // the rest of the start.
        if (c.meanwhile == FirstPageCase::Meanwhile::rescan)
            session->rescan();
        ASSERT_TRUE(waitFor([&] { return changes > 0; }, 20000));
        EXPECT_FALSE(session->startPending());
    }
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(session->apps().size(), early.size() + late.size());
    if (c.storeLayout) {
        // The first page stays as it was shown (less what is gone).
        QList<LayoutEntry> expected = first.mid(0, 35);
        if (c.firstPageAppGone)
            expected.removeAll(LayoutEntry::app(app(20).stableID()));
        EXPECT_EQ(describe(session->displayPages().value(0).mid(0, expected.size())), describe(expected));
    }
    if (c.newApp)
        EXPECT_TRUE(session->layout().allEntries().contains(LayoutEntry::app(app(48).stableID())));
    // A start that changed nothing writes nothing.
    if (c.storeLayout && !c.newApp && !c.firstPageAppGone) {
        EXPECT_EQ(readAll(file), before);
        EXPECT_EQ(QFileInfo(file).lastModified(), modified);
    } else {
        EXPECT_EQ(describe(LayoutStore(stateDir()).load().pages()), describe(session->layout().pages()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Starts, SessionFirstPageTest,
    ::testing::Values(
        FirstPageCase{"NothingChanged", true, {}, false, false, true},
        FirstPageCase{"ANewApplicationAfterTheFirstPage", true, {}, false, true, true},
        FirstPageCase{"AnApplicationOfTheFirstPageGone", true, {}, true, false, false},
        FirstPageCase{"NoStoredLayout", false, {}, false, false, false},
        FirstPageCase{"AnImportAtStart", true, {"--import-native"}, false, false, false},
        FirstPageCase{"ASearchAtStart", true, {"--search", "App4"}, false, false, false},
        FirstPageCase{"TheSecondPageAtStart", true, {"--page", "1"}, false, false, false},
        FirstPageCase{"AFolderOpenAtStart", true, {"--folder"}, false, false, false},
        FirstPageCase{"AScrolledListAtStart", true, {"--scroll"}, false, false, false},
        FirstPageCase{
            "AReorganizeBeforeTheReadingIsDone", true, {}, false, false, true, FirstPageCase::Meanwhile::reorganize},
        FirstPageCase{"ARescanBeforeTheReadingIsDone", true, {}, false, false, true, FirstPageCase::Meanwhile::rescan}),
    [](const ::testing::TestParamInfo<FirstPageCase> &info) { return std::string(info.param.name); });

// A stored first page that the fit of the whole reading changes (a file
// written by hand or by another version: a hidden application kept on it, an
// application twice, a folder left with one member, one with nothing in it,
// one holding a hidden application) is not shown before the whole reading:
// the first page shown at start is the one the start leaves.
struct FittedFirstPageCase
{
    const char *name;
    enum class Odd { none, hiddenShownInPlace, twice, folderOfOne, emptyFolder, folderWithAHiddenMember } odd;
    bool shownEarly;
};

void PrintTo(const FittedFirstPageCase &c, std::ostream *os)
{
    *os << c.name;
}

class SessionFittedFirstPageTest : public SessionTest, public ::testing::WithParamInterface<FittedFirstPageCase>
{
};

TEST_P(SessionFittedFirstPageTest, TheFirstPageShownAtStartIsTheOneTheStartLeaves)
{
    using Odd = FittedFirstPageCase::Odd;
    const FittedFirstPageCase &c = GetParam();
    QList<AppItem> apps;
    for (int i = 0; i < 40; ++i) {
        const QString name = QStringLiteral("App%1").arg(i, 2, 10, QLatin1Char('0'));
        apps << AppItem(id(name), name, appsDir() + QLatin1Char('/') + name + QStringLiteral(".app"));
    }
    // A folder of two, then the applications in order, two pages of them.
    LauncherLayout::Page first{LayoutEntry::makeFolder(
        LayoutFolder(QStringLiteral("f1"), QStringLiteral("Work"), {apps.at(0).stableID(), apps.at(1).stableID()}))};
    for (int i = 2; i < 36; ++i)
        first << LayoutEntry::app(apps.at(i).stableID());
    LauncherLayout::Page second;
    for (int i = 36; i < 40; ++i)
        second << LayoutEntry::app(apps.at(i).stableID());
    QSet<QString> hidden;
    switch (c.odd) {
    case Odd::none: break;
    case Odd::hiddenShownInPlace: hidden << apps.at(5).stableID(); break;
    case Odd::twice: first.insert(3, LayoutEntry::app(apps.at(20).stableID())); break;
    case Odd::folderOfOne:
        first[0] = LayoutEntry::makeFolder(
            LayoutFolder(QStringLiteral("f1"), QStringLiteral("Work"), {apps.at(0).stableID()}));
        second << LayoutEntry::app(apps.at(1).stableID());
        break;
    case Odd::emptyFolder:
        first.insert(1, LayoutEntry::makeFolder(LayoutFolder(QStringLiteral("f2"), QStringLiteral("Empty"), {})));
        break;
    case Odd::folderWithAHiddenMember:
        hidden << apps.at(1).stableID();
        first[0] = LayoutEntry::makeFolder(
            LayoutFolder(QStringLiteral("f1"), QStringLiteral("Work"),
                         {apps.at(0).stableID(), apps.at(1).stableID(), apps.at(38).stableID()}));
        second.removeAll(LayoutEntry::app(apps.at(38).stableID()));
        break;
    }
    ASSERT_TRUE(LayoutStore(stateDir()).save(LauncherLayout::asStored({first, second}, hidden)));
    Settings settings;
    settings.showHidden = c.odd == Odd::hiddenShownInPlace;
    settings.save(defaults);

    // Read whole before the start: a first page the start shows early has
    // the rest of the start queued behind it.
    ageFolder(appsDir());
    readFolders = [apps](const QStringList &, const QStringList &, QStringList *,
                         const AppScanner::Progress &progress) {
        if (progress)
            progress(apps);
        return apps;
    };
    auto session = makeSession();
    int changes = 0;
    QObject::connect(session.get(), &LauncherSession::changed, [&] { ++changes; });
    session->prefetchScan();
    session->start();
    EXPECT_EQ(session->startPending(), c.shownEarly);
    const QString shownAtStart = describe(session->displayPages().value(0));
    ASSERT_TRUE(waitFor([&] { return !session->startPending() && changes > 0; }, 20000));
    EXPECT_EQ(describe(session->displayPages().value(0)), shownAtStart);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, SessionFittedFirstPageTest,
    ::testing::Values(FittedFirstPageCase{"AsAStartLeavesIt", FittedFirstPageCase::Odd::none, true},
                      FittedFirstPageCase{"AHiddenApplicationShownWhereTheFileKeepsIt",
                                          FittedFirstPageCase::Odd::hiddenShownInPlace, false},
                      FittedFirstPageCase{"AnApplicationTwice", FittedFirstPageCase::Odd::twice, false},
                      FittedFirstPageCase{"AFolderOfOne", FittedFirstPageCase::Odd::folderOfOne, false},
                      FittedFirstPageCase{"AnEmptyFolder", FittedFirstPageCase::Odd::emptyFolder, false},
                      FittedFirstPageCase{"AFolderHoldingAHiddenApplication",
                                          FittedFirstPageCase::Odd::folderWithAHiddenMember, false}),
    [](const ::testing::TestParamInfo<FittedFirstPageCase> &info) { return std::string(info.param.name); });

// Where the last whole reading found the first page's applications is kept
// beside the layout, and the next start reads those bundles before the
// walk: the first page shows while the reading of every other bundle is
// still to come. A hint that no longer holds is never shown: the start
// waits for the reading, as without one.
struct HintCase
{
    const char *name;
    // What happens between the two starts.
    enum class Change { none, bundleMoved, otherIdentifier, hintCorrupt, hintOutsideTheFolders } change;
    bool shownEarly;
};

void PrintTo(const HintCase &c, std::ostream *os)
{
    *os << c.name;
}

class SessionFirstPageHintTest : public SessionTest, public ::testing::WithParamInterface<HintCase>
{
};

TEST_P(SessionFirstPageHintTest, TheFirstPageIsReadWhereTheLastReadingFoundIt)
{
    using Change = HintCase::Change;
    const HintCase &c = GetParam();
    for (int i = 0; i < 40; ++i)
        makeApp(QStringLiteral("App%1").arg(i, 2, 10, QLatin1Char('0')));
    const QString hintFile = QDir(stateDir()).filePath(QStringLiteral("first-page.json"));
    const auto insideAppsDir = [this](const QString &bundle) { return bundle.startsWith(appsDir() + QLatin1Char('/')); };

    // A whole reading leaves the hint: the first page's applications and where they are.
    auto first = makeSession();
    first->start();
    const QList<LayoutEntry> firstPage = first->displayPages().value(0);
    ASSERT_EQ(firstPage.size(), 35);
    QJsonObject expectedHint;
    for (const LayoutEntry &entry : firstPage)
        expectedHint.insert(*entry.appID, first->appFor(entry)->path);
    EXPECT_EQ(QJsonDocument::fromJson(readAll(hintFile)).object(), expectedHint);
    first.reset();
    const QByteArray hintBefore = readAll(hintFile);
    const QDateTime hintModified = QFileInfo(hintFile).lastModified();

    const QString shown = *firstPage.at(3).appID;
    const QString shownPath = expectedHint.value(shown).toString();
    QString movedTo;
    switch (c.change) {
    case Change::none:
        break;
    case Change::bundleMoved:
        movedTo = appsDir() + QStringLiteral("/Moved.app");
        ASSERT_TRUE(QDir().rename(shownPath, movedTo));
        break;
    case Change::otherIdentifier:
        ASSERT_TRUE(QDir(shownPath).removeRecursively());
        makeApp(appsDir(), QFileInfo(shownPath).completeBaseName(), QStringLiteral("com.t.other"));
        break;
    case Change::hintCorrupt:
        writeFile(hintFile, "{\"com.t.app03\": ");
        break;
    case Change::hintOutsideTheFolders: {
        // The same identifier in a folder this start does not read.
        const QString elsewhere = makeApp(path(QStringLiteral("Elsewhere")), QStringLiteral("App03"), shown);
        QJsonObject hint = expectedHint;
        hint.insert(shown, elsewhere);
        writeFile(hintFile, QJsonDocument(hint).toJson());
        ASSERT_TRUE(QDir(shownPath).removeRecursively());
        break;
    }
    }
    // Folders nothing came to or went from since before the reading began.
    ageFolder(appsDir());
    if (QFileInfo(path(QStringLiteral("Elsewhere"))).isDir())
        ageFolder(path(QStringLiteral("Elsewhere")));

    // The reading hands out nothing until the test lets it go on.
    std::promise<void> goOn;
    const std::shared_future<void> wentOn = goOn.get_future().share();
    readFolders = [this, wentOn](const QStringList &, const QStringList &customSources, QStringList *listed,
                                 const AppScanner::Progress &progress) {
        wentOn.wait();
        return AppScanner({appsDir()}).scan(customSources, listed, progress);
    };
    GoOn letItGoOn{goOn};
    LogCapture log;
    auto session = makeSession();
    int changes = 0;
    QObject::connect(session.get(), &LauncherSession::changed, [&] { ++changes; });
    session->prefetchScan();
    if (!c.shownEarly)
        letItGoOn();
    ASSERT_TRUE(returnsWithoutWaitingForTheReading([&] { session->start(); }, letItGoOn));
    // Whatever shows is where it is now, never where the hint said it was.
    for (const LayoutEntry &entry : session->displayPages().value(0)) {
        if (const std::optional<AppItem> known = session->appFor(entry)) {
            const std::optional<AppItem> there = AppScanner({}).makeItem(QUrl::fromLocalFile(known->path));
            EXPECT_TRUE(there && there->stableID() == *entry.appID && insideAppsDir(known->path))
                << entry.appID->toStdString() << " shown from " << known->path.toStdString();
        }
    }
    if (c.shownEarly) {
        EXPECT_TRUE(session->startPending());
        EXPECT_EQ(changes, 0);
        EXPECT_EQ(describe(session->displayPages().value(0)), describe(firstPage));
        for (const LayoutEntry &entry : firstPage) {
            ASSERT_TRUE(session->appFor(entry)) << entry.appID->toStdString();
            EXPECT_EQ(session->appFor(entry)->path, expectedHint.value(*entry.appID).toString());
        }
    }
    letItGoOn();
    ASSERT_TRUE(waitFor([&] { return !session->startPending() && changes > 0; }, 20000));
    EXPECT_EQ(changes, 1);

    // Whatever the hint said, the applications are where the reading found them.
    switch (c.change) {
    case Change::none:
        EXPECT_EQ(readAll(hintFile), hintBefore) << "a start that found the first page where it was wrote the hint";
        EXPECT_EQ(QFileInfo(hintFile).lastModified(), hintModified);
        break;
    case Change::bundleMoved:
        ASSERT_TRUE(session->app(shown));
        EXPECT_EQ(session->app(shown)->path, movedTo);
        EXPECT_EQ(QJsonDocument::fromJson(readAll(hintFile)).object().value(shown).toString(), movedTo);
        break;
    case Change::otherIdentifier:
    case Change::hintOutsideTheFolders:
        EXPECT_FALSE(session->app(shown));
        EXPECT_FALSE(QJsonDocument::fromJson(readAll(hintFile)).object().contains(shown));
        break;
    case Change::hintCorrupt:
        EXPECT_EQ(log.lines().filter(QStringLiteral("first page hint unreadable file=") + hintFile).size(), 1)
            << log.lines().join('\n').toStdString();
        EXPECT_EQ(readAll(hintFile), hintBefore);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Starts, SessionFirstPageHintTest,
    ::testing::Values(HintCase{"NothingChanged", HintCase::Change::none, true},
                      HintCase{"ABundleOfTheFirstPageMoved", HintCase::Change::bundleMoved, false},
                      HintCase{"ABundleNowHoldsAnotherApplication", HintCase::Change::otherIdentifier, false},
                      HintCase{"ACorruptHint", HintCase::Change::hintCorrupt, false},
                      HintCase{"AHintOutsideTheFoldersRead", HintCase::Change::hintOutsideTheFolders, false}),
    [](const ::testing::TestParamInfo<HintCase> &info) { return std::string(info.param.name); });

// A bundle deleted and another installed while the launcher runs: the watch
// on the folders the scan listed marks the scan stale, and the refresh,
// read on a worker, fits the layout to the folders as they are now, the
// user's folder and order kept as a rescan keeps them.
TEST_F(SessionTest, AChangedFolderMakesTheScanStaleAndTheRefreshFollowsTheFolders)
{
    watchFolders = Watch::fake;
    makeApp("Alpha");
    const QString beta = makeApp("Beta");
    makeApp("Gamma");
    makeApp(path("Applications/Utilities"), QStringLiteral("Delta"), id("Delta"));
    auto session = makeSession();
    session->start();
    ASSERT_NE(folderWatch, nullptr);
    EXPECT_EQ(folderWatch->folders, (QStringList{appsDir(), appsDir() + QStringLiteral("/Utilities")}));
    session->commit([&](LauncherLayout &l) { l.merge(QStringLiteral("app:") + id("Delta"), QStringLiteral("app:") + id("Alpha")); });
    const QString before = describe(session->layout().pages());
    ASSERT_TRUE(before.startsWith(QStringLiteral("[")) && before.contains(id("Delta"))) << before.toStdString();

    // Nothing changed: nothing is read again.
    EXPECT_FALSE(session->refreshIfStale());

    ASSERT_TRUE(QDir(beta).removeRecursively());
    makeApp("Epsilon");
    int changes = 0;
    QObject::connect(session.get(), &LauncherSession::changed, [&] { ++changes; });
    LogCapture log;
    folderWatch->change(appsDir());
    folderWatch->change(appsDir());
    EXPECT_TRUE(session->scanIsStale());
    EXPECT_EQ(log.lines().filter(QStringLiteral("[scan] stale folder=")).size(), 1);
    EXPECT_EQ(changes, 0) << "marked, not read, until asked";

    ASSERT_TRUE(session->refreshIfStale());
    EXPECT_FALSE(session->refreshIfStale()) << "one reading at a time";
    ASSERT_TRUE(waitFor([&] { return changes > 0; })) << log.lines().join('\n').toStdString();
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(session->app(id("Beta")));
    EXPECT_TRUE(session->app(id("Epsilon")));
    QString expected = before;
    expected.replace(QStringLiteral(" ") + id("Beta"), QString());
    EXPECT_EQ(describe(session->layout().pages()), expected + QStringLiteral(" ") + id("Epsilon"));
    EXPECT_EQ(storedPages(), describe(session->layout().pages()));
    EXPECT_FALSE(session->scanIsStale());

    // A change that brings no application (a file beside the bundles) is
    // read again and changes nothing; the watch is renewed.
    writeFile(appsDir() + QStringLiteral("/notes.txt"), "x");
    const int watches = folderWatch->watches;
    folderWatch->change(appsDir());
    ASSERT_TRUE(session->refreshIfStale());
    ASSERT_TRUE(waitFor([&] { return folderWatch->watches > watches; }));
    EXPECT_EQ(changes, 1);
}

// An application folder that is not there when the folders are read is
// waited for: the nearest folder above it is watched, and the scan goes
// stale once the application folder, or a folder on the way to it, is made
// there; any other change there is no news.
TEST_F(SessionTest, AnApplicationFolderMadeLaterMakesTheScanStale)
{
    watchFolders = Watch::fake;
    ASSERT_TRUE(QDir(appsDir()).removeRecursively());
    auto session = makeSession();
    session->start();
    ASSERT_NE(folderWatch, nullptr);
    EXPECT_TRUE(folderWatch->folders.contains(dir.path())) << folderWatch->folders.join(' ').toStdString();

    writeFile(path(QStringLiteral("notes.txt")), "x");
    folderWatch->change(dir.path());
    EXPECT_FALSE(session->scanIsStale()) << "a file beside the folder waited for";

    makeApp("Alpha");
    folderWatch->change(dir.path());
    EXPECT_TRUE(session->scanIsStale());
    int changes = 0;
    QObject::connect(session.get(), &LauncherSession::changed, [&] { ++changes; });
    ASSERT_TRUE(session->refreshIfStale());
    ASSERT_TRUE(waitFor([&] { return changes > 0; }));
    EXPECT_TRUE(session->app(id("Alpha")));
    EXPECT_TRUE(folderWatch->folders.contains(appsDir()));
}

// A rescan asked for while a refresh is reading makes that reading's result
// worthless: it is dropped rather than applied over the newer one.
TEST_F(SessionTest, ARescanSupersedesARefreshStillReading)
{
    watchFolders = Watch::fake;
    makeApp("Alpha");
    auto session = makeSession();
    session->start();
    ASSERT_NE(folderWatch, nullptr);
    folderWatch->change(appsDir());
    ASSERT_TRUE(session->refreshIfStale());
    makeApp("Beta");
    session->rescan();
    ASSERT_TRUE(session->app(id("Beta")));
    const int watches = folderWatch->watches;
    int changes = 0;
    QObject::connect(session.get(), &LauncherSession::changed, [&] { ++changes; });
    // The refresh ends; nothing follows from it, and the next one may start.
    ASSERT_TRUE(waitFor([&] {
        folderWatch->change(appsDir());
        return session->refreshIfStale();
    }));
    ASSERT_TRUE(waitFor([&] { return folderWatch->watches > watches; }));
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(session->app(id("Beta")));
}

// The file system's own notification reaches the session: a bundle deleted
// from a watched folder, or the application folder made where there was
// none, marks the scan stale.
struct FileSystemWatchCase
{
    const char *name;
    bool folderThere;
};

void PrintTo(const FileSystemWatchCase &c, std::ostream *os)
{
    *os << c.name;
}

class SessionFileSystemWatchTest : public SessionTest, public ::testing::WithParamInterface<FileSystemWatchCase>
{
};

TEST_P(SessionFileSystemWatchTest, TheFileSystemWatchSeesTheChange)
{
    watchFolders = Watch::fileSystem;
    QString alpha;
    if (GetParam().folderThere)
        alpha = makeApp("Alpha");
    else
        ASSERT_TRUE(QDir(appsDir()).removeRecursively());
    auto session = makeSession();
    session->start();
    ASSERT_FALSE(session->scanIsStale());
    if (GetParam().folderThere)
        ASSERT_TRUE(QDir(alpha).removeRecursively());
    else
        makeApp("Alpha");
    EXPECT_TRUE(waitFor([&] { return session->scanIsStale(); }));
}

INSTANTIATE_TEST_SUITE_P(Watches, SessionFileSystemWatchTest,
                         ::testing::Values(FileSystemWatchCase{"ABundleDeleted", true},
                                           FileSystemWatchCase{"TheApplicationFolderMade", false}),
                         [](const ::testing::TestParamInfo<FileSystemWatchCase> &info) {
                             return std::string(info.param.name);
                         });

// The watch takes only so many folders. An application folder holding more
// folders than that must not use them all up: a folder read after it, where
// a bundle installed would then never be noticed, is watched all the same.
TEST_F(SessionTest, AFolderReadAfterOneOfManyFoldersIsWatchedToo)
{
    watchFolders = Watch::fileSystem;
    for (int i = 0; i <= FolderWatch::maximumFolders; ++i)
        ASSERT_TRUE(QDir().mkpath(appsDir() + QStringLiteral("/Vendor%1").arg(i)));
    const QString more = path(QStringLiteral("More"));
    ASSERT_TRUE(QDir().mkpath(more));
    auto session = makeSession();
    session->start();
    session->addSource(more);
    ASSERT_FALSE(session->scanIsStale());
    makeApp(more, QStringLiteral("Late"), id("Late"));
    EXPECT_TRUE(waitFor([&] { return session->scanIsStale(); }));
}

TEST_F(SessionTest, RescanMergesTheSystemLauncherCatalog)
{
    makeApp("Alpha");
    makeApp("Beta");
    fallback.insert(id("Gone"), makeApp(path("Elsewhere"), QStringLiteral("Gone"), id("Gone")));
    makeNativeDatabase({{id("Alpha"), id("Gone"), id("Beta"), id("Unknown")}});

    LogCapture log;
    auto session = makeSession();
    session->rescan();
    EXPECT_EQ(session->app(id("Alpha"))->name, QStringLiteral("LP com.t.alpha"));
    ASSERT_TRUE(session->app(id("Gone")));
    EXPECT_FALSE(session->app(id("Unknown"))); // no bundle anywhere
    EXPECT_TRUE(log.lines().contains("[scan] apps=3 catalog=4 names=1 restored=1 realigned=0 ids=com.t.gone"));

    auto plain = makeSession({"--no-launchpad-names"});
    plain->rescan({id("Gone")});
    EXPECT_EQ(plain->app(id("Alpha"))->name, QStringLiteral("Alpha"));
    EXPECT_FALSE(plain->app(id("Gone")));
    EXPECT_TRUE(log.lines().contains("[scan] apps=2 catalog=4 names=0 restored=0 realigned=0 ids="));
}

// ---------------------------------------------------------------- realignment with the system launcher

class RealignTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        for (const char *name : {"Alpha", "Beta", "Cedar", "Dune"})
            makeApp(QString::fromLatin1(name));
        // Echo is laid out by the system launcher but not installed yet.
        makeNativeDatabase({{id("Alpha"), id("Echo"), NativeFolder{"Work", {id("Cedar"), id("Dune")}}, id("Beta")}});
        session = makeSession();
        session->start();
        ASSERT_TRUE(session->imports().importNativeLayout());
        ASSERT_EQ(describe(session->layout().pages()), "com.t.alpha [Work: com.t.cedar com.t.dune] com.t.beta");
    }

    std::unique_ptr<LauncherSession> session;
};

TEST_F(RealignTest, NewApplicationLandsWhereTheSystemLauncherPutsIt)
{
    makeApp("Echo");
    LogCapture log;
    session->rescan();
    EXPECT_EQ(describe(session->layout().pages()), "com.t.alpha com.t.echo [Work: com.t.cedar com.t.dune] com.t.beta");
    EXPECT_TRUE(log.contains("realigned=1"));
    EXPECT_EQ(storedPages(), describe(session->layout().pages()));
}

TEST_F(RealignTest, RenamedImportedFolderStillFollowsAndKeepsItsName)
{
    session->commit([](LauncherLayout &l) { l.rename(QStringLiteral("folder:native-100"), QStringLiteral("Mine")); });
    makeApp("Echo");
    session->rescan();
    EXPECT_EQ(describe(session->layout().pages()), "com.t.alpha com.t.echo [Mine: com.t.cedar com.t.dune] com.t.beta");
}

// The user's own arrangement is never thrown away for a new application.
TEST_F(RealignTest, OwnArrangementIsKeptAndTheNewcomerAppended)
{
    session->commit([](LauncherLayout &l) { l.move(QStringLiteral("app:com.t.beta"), 0, 0); });
    const QString arranged = describe(session->layout().allEntries());
    makeApp("Echo");
    LogCapture log;
    session->rescan();
    EXPECT_EQ(describe(session->layout().allEntries()), arranged + " com.t.echo");
    EXPECT_EQ(arranged, "com.t.beta com.t.alpha [Work: com.t.cedar com.t.dune]");
    EXPECT_TRUE(log.lines().contains("[scan] realign skipped reason=own-arrangement missing=1"));
    EXPECT_TRUE(log.contains("realigned=0"));
}

TEST_F(RealignTest, NothingMissingReconcilesEvenWithHiddenApplications)
{
    session->commit([](LauncherLayout &l) { l.hide({id("Beta")}); });
    LogCapture log;
    session->rescan();
    EXPECT_TRUE(log.contains("realigned=0"));
    EXPECT_FALSE(log.contains("realign skipped"));
    EXPECT_TRUE(session->layout().hiddenIDs.contains(id("Beta")));
    EXPECT_EQ(describe(session->layout().pages()), "com.t.alpha [Work: com.t.cedar com.t.dune]");
}

TEST_F(SessionTest, NewApplicationWithoutImportedFoldersIsAppended)
{
    makeApp("Beta");
    makeApp("Alpha");
    makeNativeDatabase({{id("Charlie"), id("Beta"), id("Alpha")}});
    auto session = makeSession();
    session->start();
    session->commit([](LauncherLayout &l) { l.move(QStringLiteral("app:com.t.beta"), 0, 0); });
    makeApp("Charlie");
    LogCapture log;
    session->rescan();
    EXPECT_EQ(describe(session->layout().pages()), "com.t.beta com.t.alpha com.t.charlie");
    EXPECT_TRUE(log.contains("realigned=0"));
}

TEST_F(SessionTest, LanguageLineNamesTheChoice)
{
    defaults.setObject(Settings::key(u"language"), "fr");
    LogCapture log;
    makeSession({"--language", "de"})->logLanguageChoice();
    makeSession()->logLanguageChoice();
    EXPECT_EQ(log.lines(), (QStringList{"[language] startup=de preference=fr override=de",
                                        "[language] startup=fr preference=fr override=none"}));
}

} // namespace
