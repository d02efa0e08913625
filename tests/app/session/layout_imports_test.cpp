/*
 * Tests how a LauncherSession imports another launcher's arrangement: from a store file named on
 * the command line, from a source named and found by discovery, from the system launcher's
 * database, or later through imports(). Each case makes fixture applications and stores, starts a
 * session, then checks imports()'s last source, summary and detail, the session's layout, the
 * persisted pages and the "[import]" log lines. Refused imports (missing, empty, all hidden,
 * unknown name without a file) must leave the layout, the stored pages, the change signal and any
 * earlier layout.previous.json as they were. Applied ones save the replaced layout.json as that
 * backup. Grid adoption and source listing are covered too.
 */
#include "launcher_session_test_support.h"
#include "support/temp_env.h"
#include "support/test_files.h"

#include <QDir>

#include <functional>
#include <memory>

using session_test::describe;
using session_test::NativeFolder;

namespace {

// The imports run inside a session, which they change through its own
// operations: each case starts one over its own folders and state.
class LayoutImportsTest : public session_test::SessionTest
{
};


TEST_F(LayoutImportsTest, ImportPathReadsAnotherLaunchersStore)
{
    makeApp("Alpha");
    makeApp("Beta");
    // The store lists Beta before Alpha, the reverse of name order, so an applied import shows as
    // "com.t.beta com.t.alpha" rather than the rescan's order.
    const QString store = makeStore(QStringLiteral("buho.db"), {id("Beta"), id("Alpha")});
    // Both option sets must end in buhoLaunchpad: without --import-source the path is already read
    // as that source's store, so naming it changes nothing.
    for (const QStringList &options : {QStringList{"--import-path", store},
                                       QStringList{"--import-path", store, "--import-source", "buhoLaunchpad"}}) {
        LogCapture log;
        auto session = makeSession(options);
        int changes = 0;
        // Connected before start() so the rescan's change and the import's commit are both
        // counted.
        QObject::connect(session.get(), &LauncherSession::changed, [&] { ++changes; });
        session->start();
        EXPECT_EQ(changes, 2); // the rescan, then the import's commit
        EXPECT_EQ(session->imports().lastSource(), LayoutSource::buhoLaunchpad);
        ASSERT_TRUE(session->imports().lastSummary());
        EXPECT_EQ(session->imports().lastSummary()->appCount, 2);
        // The detail is only checked to be non-empty here; the log check below reuses it as the
        // schema= field, so it matches whatever the reader reported.
        EXPECT_FALSE(session->imports().lastDetail().isEmpty());
        EXPECT_EQ(describe(session->layout().pages()), "com.t.beta com.t.alpha");
        // storedPages() reads the persisted layout, so this shows the import was committed and not
        // only held in memory.
        EXPECT_EQ(storedPages(), "com.t.beta com.t.alpha");
        // names= stays empty because the store holds no folders (folders=0).
        EXPECT_TRUE(log.lines().contains(
            QStringLiteral("[import] pages=1 folders=0 apps=2 names= source=buhoLaunchpad schema=%1 grid=none")
                .arg(session->imports().lastDetail())));
    }
}

// A name that is no source kind: a file given with it is read as
// BuhoLaunchpad's store, as without a name; without a file no source of that
// name is found, and the system launcher's layout is not imported instead.
TEST_F(LayoutImportsTest, UnknownImportSourceNameReadsTheFileAsBuhoLaunchpadOrFindsNothing)
{
    makeApp("Alpha");
    makeApp("Beta");
    const QString store = makeStore(QStringLiteral("buho.db"), {id("Beta"), id("Alpha")});
    // The native database lists only Alpha; the second block asks for --import-native too, yet
    // must not import this layout.
    makeNativeDatabase({{id("Alpha")}});
    {
        LogCapture log;
        auto session = makeSession({"--import-path", store, "--import-source", "nonsense"});
        session->start();
        EXPECT_EQ(session->imports().lastSource(), LayoutSource::buhoLaunchpad);
        EXPECT_EQ(describe(session->layout().pages()), "com.t.beta com.t.alpha");
    }
    {
        LogCapture log;
        // With both options the named source decides: it is looked up by name, and when it is not
        // found nothing is imported at all.
        auto session = makeSession({"--import-source", "nonsense", "--import-native"});
        session->start();
        EXPECT_FALSE(session->imports().lastSummary());
        EXPECT_FALSE(session->imports().lastSource());
        QStringList imports = log.lines();
        // Only "[import] " lines are compared, so other start-up logging does not matter, and
        // exactly one such line must remain.
        imports.removeIf([](const QString &line) { return !line.startsWith(QStringLiteral("[import] ")); });
        EXPECT_EQ(imports, QStringList{"[import] source=nonsense not found on this machine"});
    }
}

TEST_F(LayoutImportsTest, ImportNativeAtStartUpWithFolders)
{
    makeApp("Alpha");
    makeApp("Cedar");
    makeApp("Dune");
    // One page: a folder "Work" holding Cedar and Dune, then Alpha after it.
    makeNativeDatabase({{NativeFolder{"Work", {id("Cedar"), id("Dune")}}, id("Alpha")}});
    LogCapture log;
    auto session = makeSession({"--import-native"});
    session->start();
    EXPECT_EQ(session->imports().lastSource(), LayoutSource::systemLaunchpad);
    // The schema detail the reader reports for this fixture's native database; the same text
    // appears as schema= in the log line.
    EXPECT_EQ(session->imports().lastDetail(), QStringLiteral("items/apps/groups"));
    EXPECT_EQ(describe(session->layout().pages()), "[Work: com.t.cedar com.t.dune] com.t.alpha");
    // apps=3 counts the folder's two members plus Alpha.
    EXPECT_TRUE(log.lines().contains(
        "[import] pages=1 folders=1 apps=3 names=Work source=systemLaunchpad schema=items/apps/groups grid=none"));
}

// Every way of importing the system launcher's layout reads it as a rescan
// does: a sqlite3 that cannot be started logs that reading the layout failed,
// never that probing a layout source failed. The tray's and the settings
// window's "import" call importNativeLayout(); the settings window's source
// list calls importLayout() with the record discovery found.
struct NativeReadEntry
{
    // Used as the instantiation's test name by the name generator below.
    const char *name;
    // Options that make start() import the system layout; empty for entries that read it only
    // through the rescan or through act.
    QStringList options;
    // Called after start() with the session and the fixture's native database path; empty for
    // start-up entries, which the test checks before calling it.
    std::function<void(LauncherSession &, const QString &database)> act;
};

class ImportNativeReadTest : public LayoutImportsTest, public ::testing::WithParamInterface<NativeReadEntry>
{
};

TEST_P(ImportNativeReadTest, ToolThatCannotStartLogsTheReadLine)
{
    makeApp("Alpha");
    makeNativeDatabase({{id("Alpha")}});
    ScopedEnv env;
    // Points the sqlite3 override at a path that does not exist, so every read of the native
    // database fails to start the tool.
    env.set("TESSELLON_SQLITE3", path(QStringLiteral("no-such-sqlite3")));
    auto session = makeSession(GetParam().options);
    // The capture begins before start(), so the read line logged by the start-up rescan is seen
    // too.
    LogCapture log;
    session->start();
    if (GetParam().act)
        GetParam().act(*session, nativeDatabase());
    int readLines = 0;
    for (const QString &line : log.lines()) {
        // The first prefix must never appear; lines with the second prefix are counted as read
        // failures.
        EXPECT_FALSE(line.startsWith(QStringLiteral("[Tessellon] 布局来源探测失败: "))) << line.toStdString();
        readLines += line.startsWith(QStringLiteral("[Tessellon] 读取原生启动台布局失败: ")) ? 1 : 0;
    }
    // Even the "Rescan" entry, with no options and no act, expects a read line, so start()'s
    // rescan itself reads the native database.
    EXPECT_GT(readLines, 0);
    // A failed read records no summary, whichever way the import was asked for.
    EXPECT_FALSE(session->imports().lastSummary());
}

INSTANTIATE_TEST_SUITE_P(
    EntryPoints, ImportNativeReadTest,
    ::testing::Values(
        NativeReadEntry{"Rescan", {}, {}},
        NativeReadEntry{"ImportNativeOption", {"--import-native"}, {}},
        NativeReadEntry{"ImportSourceOption", {"--import-source", "systemLaunchpad"}, {}},
        NativeReadEntry{"ImportNativeCall", {}, [](LauncherSession &s, const QString &) { s.imports().importNativeLayout(); }},
        NativeReadEntry{"ImportRecord",
                        {},
                        [](LauncherSession &s, const QString &database) {
                            // Builds the record directly, as the settings window's source list
                            // would pass it, with the native database path.
                            s.imports().importLayout(LayoutSourceRecord(LayoutSource::systemLaunchpad, database));
                        }}),
    [](const ::testing::TestParamInfo<NativeReadEntry> &info) { return std::string(info.param.name); });

TEST_F(LayoutImportsTest, NamedSourceMissingImportsNothingNotEvenTheNativeLayout)
{
    makeApp("Alpha");
    makeNativeDatabase({{id("Alpha")}});
    LogCapture log;
    // No appGrid store exists in this fixture, so discovery does not find it; --import-native is
    // not used as a fallback.
    auto session = makeSession({"--import-source", "appGrid", "--import-native"});
    session->start();
    EXPECT_TRUE(log.lines().contains("[import] source=appGrid not found on this machine"));
    EXPECT_FALSE(session->imports().lastSummary());
    EXPECT_FALSE(session->imports().lastSource());

    // A named source that is present is found by discovery and imported.
    auto named = makeSession({"--import-source", "systemLaunchpad"});
    named->start();
    // The same fixture's native database is found by its name and imported.
    EXPECT_EQ(named->imports().lastSource(), LayoutSource::systemLaunchpad);
}

TEST_F(LayoutImportsTest, EmptyOrUnreadableImportClearsTheLastImportAndTouchesNothing)
{
    makeApp("Alpha");
    makeApp("Beta");
    auto session = makeSession();
    session->start();
    // A first, successful import sets a last source, summary and detail, so the refusals below can
    // be seen clearing them.
    ASSERT_TRUE(session->imports().importLayout(
        LayoutSourceRecord(LayoutSource::launchNext, makeStore(QStringLiteral("ok.db"), {id("Beta"), id("Alpha")}))));
    const LauncherLayout before = session->layout();
    int changes = 0;
    QObject::connect(session.get(), &LauncherSession::changed, [&] { ++changes; });
    LogCapture log;

    // The file does not exist, which logs the "unreadable" reason.
    EXPECT_FALSE(session->imports().importLayout(LayoutSourceRecord(LayoutSource::launchNext, path("missing.db"))));
    // A store listing nothing names no installed application, so it is refused too.
    EXPECT_FALSE(
        session->imports().importLayout(LayoutSourceRecord(LayoutSource::appGrid, makeStore(QStringLiteral("empty.db"), {}))));
    // A refusal clears all three last-import fields that the earlier success set.
    EXPECT_FALSE(session->imports().lastSummary());
    EXPECT_FALSE(session->imports().lastSource());
    EXPECT_TRUE(session->imports().lastDetail().isEmpty());
    EXPECT_EQ(session->layout(), before);
    EXPECT_EQ(changes, 0);
    // Each refusal logs two lines: the general "empty or unreadable" one, then its specific
    // reason.
    EXPECT_EQ(log.lines(), (QStringList{"[import] source=launchNext empty or unreadable",
                                        "[import] source=launchNext reason=unreadable",
                                        "[import] source=appGrid empty or unreadable",
                                        "[import] source=appGrid reason=no installed application in table apps"}));
}

// A source whose applications installed here are all hidden places none of
// them, as one naming none installed here: applied, it would still rearrange
// every application by name. It is refused, and the user's order stays.
TEST_F(LayoutImportsTest, ImportNamingOnlyHiddenApplicationsTouchesNothing)
{
    makeApp("Alpha");
    makeApp("Beta");
    makeApp("Cedar");
    auto session = makeSession();
    session->start();
    // Cedar moves to the front of the first page and Alpha is hidden, so the stored order is
    // Cedar, Beta with Alpha absent.
    session->commit([](LauncherLayout &layout) {
        layout.move(LayoutEntry::app(id("Cedar")).id, 0, 0);
        layout.hide({id("Alpha")});
    });
    ASSERT_EQ(storedPages(), "com.t.cedar com.t.beta");
    const LauncherLayout before = session->layout();
    LogCapture log;

    // The store names hidden Alpha and com.absent, which is not installed, so no installed visible
    // application is left to place.
    EXPECT_FALSE(session->imports().importLayout(
        LayoutSourceRecord(LayoutSource::launchNext,
                           makeStore(QStringLiteral("hidden.db"), {id("Alpha"), QStringLiteral("com.absent")}))));
    EXPECT_FALSE(session->imports().lastSummary());
    EXPECT_EQ(session->layout(), before);
    EXPECT_EQ(storedPages(), "com.t.cedar com.t.beta");
    EXPECT_EQ(log.lines(), (QStringList{"[import] source=launchNext empty or unreadable",
                                        "[import] source=launchNext reason=every installed application it names "
                                        "is hidden"}));
}

TEST_F(LayoutImportsTest, ImportAdoptsAKnownGridFirst)
{
    // Turns on adopting the grid that an imported source reports.
    defaults.setObject(Settings::key(u"adoptImportGrid"), true);
    // Makes App00 to App24; the zero-padded numbers keep name order equal to numeric order, and 25
    // is more than one 5 × 4 page holds.
    for (int i = 0; i < 25; ++i)
        makeApp(QStringLiteral("App%1").arg(i, 2, 10, QLatin1Char('0')));
    auto session = makeSession();
    session->start();
    QStringList calls;
    QObject::connect(session.get(), &LauncherSession::changed, [&] { calls << "change"; });
    QObject::connect(session.get(), &LauncherSession::settingsChanged, [&] { calls << "settings"; });
    const QString store = makeStore(QStringLiteral("store.db"), {id("App24"), id("App00")});

    // The grid the fixture reports for the source: 5 columns by 4 rows.
    grid = DockGridPreference{5, 4};
    LogCapture log;
    ASSERT_TRUE(session->imports().importLayout(LayoutSourceRecord(LayoutSource::launchNext, store)));
    // The settings change comes before either change, so the layout is applied only after the grid
    // has been adopted.
    EXPECT_EQ(calls, (QStringList{"settings", "change", "change"}));
    // 5 columns × 4 rows gives a page size of 20.
    EXPECT_EQ(session->settings().pageSize(), 20);
    EXPECT_EQ(stored("columns"), QVariant(5));
    EXPECT_EQ(stored("rows"), QVariant(4));
    // The first page is filled to 20 of the 25 applications.
    EXPECT_EQ(session->layout().pages().first().size(), 20); // applied at the adopted page size
    EXPECT_TRUE(log.contains(QStringLiteral("grid=5 × 4")));

    // Only the columns known: nothing adopted.
    calls.clear();
    // Rows unknown: no settings signal is sent, and the columns stay at the 5 adopted before.
    grid = DockGridPreference{8, std::nullopt};
    ASSERT_TRUE(session->imports().importLayout(LayoutSourceRecord(LayoutSource::launchNext, store)));
    EXPECT_EQ(calls, QStringList{"change"});
    EXPECT_EQ(session->settings().columns, 5);
}

TEST_F(LayoutImportsTest, ImportNativeWithoutTheSystemLauncherKeepsSourceAndDetail)
{
    makeApp("Alpha");
    auto session = makeSession();
    session->start();
    // A launchNext import first, so there is a source and detail that must survive.
    ASSERT_TRUE(session->imports().importLayout(
        LayoutSourceRecord(LayoutSource::launchNext, makeStore(QStringLiteral("ok.db"), {id("Alpha")}))));
    const QString detail = session->imports().lastDetail();
    // This fixture has no native database, so the call fails; unlike the refused store imports, it
    // clears only the summary.
    EXPECT_FALSE(session->imports().importNativeLayout());
    EXPECT_FALSE(session->imports().lastSummary());
    EXPECT_EQ(session->imports().lastSource(), LayoutSource::launchNext);
    EXPECT_EQ(session->imports().lastDetail(), detail);
}

// ---------------------------------------------------------------- the arrangement an import replaces

// One import as a start's command line asks for it; "%store" stands for a
// store listing Beta before Alpha, "%empty" for one listing nothing.
struct ImportBackupCase
{
    // Test name, also printed by PrintTo.
    const char *name;
    // Options with the %store and %empty placeholders that importOptions() replaces.
    QStringList options;
    bool nativeDatabase; // the system launcher's database lists Beta, Alpha
    // Whether the import should change the arrangement to Beta, Alpha and write the backup.
    bool applies;
};

// Makes gtest print a failing case by its name only.
void PrintTo(const ImportBackupCase &c, std::ostream *os)
{
    *os << c.name;
}

class ImportBackupTest : public LayoutImportsTest, public ::testing::WithParamInterface<ImportBackupCase>
{
protected:
    QString backupFile() const { return stateDir() + QStringLiteral("/layout.previous.json"); }
    QString layoutFile() const { return stateDir() + QStringLiteral("/layout.json"); }

    // Builds the options as a process's arguments: a program name, --state-dir with the fixture's
    // state folder, then the case's options with each placeholder replaced by a freshly made
    // store's path.
    LaunchOptions importOptions()
    {
        QStringList arguments{QStringLiteral("tessellon"), QStringLiteral("--state-dir"), stateDir()};
        for (const QString &option : GetParam().options) {
            if (option == u"%store")
                arguments << makeStore(QStringLiteral("store.db"), {id("Beta"), id("Alpha")});
            else if (option == u"%empty")
                arguments << makeStore(QStringLiteral("empty.db"), {});
            else
                arguments << option;
        }
        return LaunchOptions::parse(arguments);
    }
};

// An import asked for on the command line, or by a later start that handed
// its command line over, keeps the arrangement it replaces as
// "layout.previous.json"; one that applies nothing leaves an earlier backup
// exactly as it was.
TEST_P(ImportBackupTest, KeepsTheReplacedArrangementOnlyWhenOneIsApplied)
{
    makeApp("Alpha");
    makeApp("Beta");
    if (GetParam().nativeDatabase)
        makeNativeDatabase({{id("Beta"), id("Alpha")}});
    // Built once before the loop, so both rounds use the same stores and parsed options.
    const LaunchOptions options = importOptions();

    // Each case runs twice: options given to the session's constructor, then a plain session that
    // gets them through importRequested().
    for (const bool handedOver : {false, true}) {
        SCOPED_TRACE(handedOver ? "handed over by a later start" : "on the command line");
        // Removing the state folder lets each round start with no layout.json and no backup.
        QDir(stateDir()).removeRecursively();
        // A plain start writes the name-ordered layout, whose exact bytes are kept as "arranged".
        makeSession()->start();
        const QByteArray arranged = readAll(layoutFile());
        ASSERT_EQ(storedPages(), "com.t.alpha com.t.beta");
        // Placeholder content that only an applied import may overwrite.
        writeFile(backupFile(), "an earlier arrangement");

        auto session = handedOver ? makeSession() : std::make_unique<LauncherSession>(options, environment());
        session->start();
        if (handedOver)
            session->imports().importRequested(options);

        if (GetParam().applies) {
            EXPECT_EQ(storedPages(), "com.t.beta com.t.alpha");
            // The backup holds exactly the bytes layout.json had before the import.
            EXPECT_EQ(readAll(backupFile()), arranged);
        } else {
            // A refused import leaves layout.json byte for byte as the plain start wrote it.
            EXPECT_EQ(readAll(layoutFile()), arranged);
            EXPECT_EQ(readAll(backupFile()), "an earlier arrangement");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Imports, ImportBackupTest,
    ::testing::Values(
        ImportBackupCase{"PathApplied", {"--import-path", "%store", "--import-source", "launchNext"}, false, true},
        ImportBackupCase{"NamedSourceApplied", {"--import-source", "systemLaunchpad"}, true, true},
        ImportBackupCase{"NativeApplied", {"--import-native"}, true, true},
        ImportBackupCase{"PathEmpty", {"--import-path", "%empty", "--import-source", "appGrid"}, false, false},
        ImportBackupCase{"PathMissing", {"--import-path", "/nonexistent/store.db"}, false, false},
        // A name that is no source kind reads the file as BuhoLaunchpad's store.
        ImportBackupCase{"UnknownSourceWithPath", {"--import-path", "%store", "--import-source", "nope"}, false, true},
        ImportBackupCase{"UnknownSourceAlone", {"--import-source", "nope"}, true, false},
        ImportBackupCase{"NamedSourceMissing", {"--import-source", "appGrid"}, true, false},
        ImportBackupCase{"NativeMissing", {"--import-native"}, false, false}),
    [](const ::testing::TestParamInfo<ImportBackupCase> &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- sources

TEST_F(LayoutImportsTest, ListSourcesWritesTheDiscoveredSources)
{
    makeNativeDatabase({{id("Alpha")}});
    // Creates the folder where discovery looks for a buhoLaunchpad store, under the fixture's
    // path().
    QDir().mkpath(path("home/Library/Application Support/BuhoLaunchpad"));
    // The store is empty, yet it is still listed: the listing and discovery below do not depend on
    // its contents.
    const QString buho = makeStore(QStringLiteral("home/Library/Application Support/BuhoLaunchpad/layout.db"), {});

    auto quiet = makeSession();
    {
        LogCapture log;
        // Without --list-sources, logging the sources writes nothing.
        quiet->imports().logAvailableLayoutSources(quiet->options());
        EXPECT_TRUE(log.lines().isEmpty());
    }
    // Discovery returns the system launcher first, then the buhoLaunchpad store.
    EXPECT_EQ(quiet->imports().availableLayoutSources(),
              (QList<LayoutSourceRecord>{LayoutSourceRecord(LayoutSource::systemLaunchpad, nativeDatabase()),
                                         LayoutSourceRecord(LayoutSource::buhoLaunchpad, buho)}));

    auto listing = makeSession({"--list-sources"});
    LogCapture log;
    listing->imports().logAvailableLayoutSources(listing->options());
    // A count line, then one line per source in discovery order, each giving its path.
    EXPECT_EQ(log.lines(), (QStringList{"[sources] count=2",
                                        QStringLiteral("[sources] systemLaunchpad path=%1").arg(nativeDatabase()),
                                        QStringLiteral("[sources] buhoLaunchpad path=%1").arg(buho)}));
}

} // namespace
