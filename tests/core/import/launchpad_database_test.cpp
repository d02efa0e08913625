/*
 * Tests the importer that reads the system launcher's SQLite database through the sqlite3
 * command-line tool, turning it into a page layout, a flat order and an application catalog. Each
 * test builds a database from SQL text with createDatabase, then calls nativeLayout, nativeOrder
 * or appCatalog and compares the result, usually through describe, with an expected string. Other
 * tests check that reading never writes the source or leaves side files, refuses databases in
 * folders others can reach, and keeps start-up files, odd file names and view functions from
 * changing the output or running commands.
 */
#include "import/launchpad_importer.h"
#include "import/sqlite_tool_runner.h"
#include "launchpad_test_support.h"
#include "localization/l10n.h"
#include "store_fixtures.h"
#include "support/temp_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using launchpad_test::createDatabase;
using launchpad_test::describe;
using launchpad_test::fileHash;
using launchpad_test::listing;

namespace {

// A system-launcher database as the Dock lays it out: a root, pages inserted
// in reverse order, a holding page, folders whose applications sit on pages
// inside them, and texts holding line feeds, tabs and U+001F.
const char *kSchema = R"sql(
CREATE TABLE items (rowid INTEGER PRIMARY KEY ASC, uuid VARCHAR, flags INTEGER, type INTEGER, parent_id INTEGER NOT NULL, ordering INTEGER);
CREATE TABLE apps (item_id INTEGER PRIMARY KEY, title VARCHAR, bundleid VARCHAR, storeid VARCHAR, category_id INTEGER, moddate REAL, bookmark BLOB);
)sql";

// Kept apart from kSchema so that makeDatabase can leave it out and exercise the importer's flat
// fallback.
const char *kGroupsTable = "CREATE TABLE groups (item_id INTEGER PRIMARY KEY, category_id INTEGER, title VARCHAR);\n";

// Page-b is inserted before page-a but has the higher ordering, so page-a comes first. Item 44's
// ordering of 10 puts it after item 45's. Items 42 and 53 repeat bundle IDs already placed on
// page-a, and both are missing from kExpectedLayout. The application on the holding page,
// com.example.held, is absent too.
const char *kContent = R"sql(
INSERT INTO items VALUES (1, 'ROOTPAGE', 0, 1, 0, 0);
INSERT INTO items VALUES (3, 'page-b', 0, 3, 1, 2);
INSERT INTO items VALUES (4, 'page-a', 0, 3, 1, 1);
INSERT INTO items VALUES (2, 'HOLDINGPAGE', 0, 3, 1, 0);
INSERT INTO items VALUES (20, 'h', 0, 4, 2, 0);
INSERT INTO apps VALUES (20, 'Held', 'com.example.held', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (30, 'm', 0, 4, 4, 1);
INSERT INTO apps VALUES (30, 'Mail', 'com.example.mail', NULL, NULL, NULL, X'0102FF');
INSERT INTO items VALUES (31, 'n', 0, 4, 4, 0);
INSERT INTO apps VALUES (31, 'Notes' || char(10) || 'App', 'com.example.notes', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (40, 'f', 0, 2, 4, 2);
INSERT INTO items VALUES (41, 'fp', 0, 3, 40, 0);
INSERT INTO items VALUES (42, 'm2', 0, 4, 41, 0);
INSERT INTO apps VALUES (42, 'Mail', 'com.example.mail', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (43, 'c', 0, 4, 41, 1);
INSERT INTO apps VALUES (43, 'Calc' || char(9) || 'ulator', 'com.example.calc', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (44, 't', 0, 4, 41, 10);
INSERT INTO apps VALUES (44, 'Term', 'com.example.' || char(10) || 'term', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (45, 'z', 0, 4, 41, 2);
INSERT INTO apps VALUES (45, 'Zip' || char(31) || 'per', 'com.example.zip', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (50, 's', 0, 4, 3, 0);
INSERT INTO apps VALUES (50, 'Safari', 'com.example.safari', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (51, 'g', 0, 2, 3, 1);
INSERT INTO items VALUES (52, 'gp', 0, 3, 51, 0);
INSERT INTO items VALUES (53, 'n2', 0, 4, 52, 0);
INSERT INTO apps VALUES (53, 'Notes', 'com.example.notes', NULL, NULL, NULL, NULL);
)sql";

// The only folder title; folder 51 has no row here.
const char *kGroups = R"sql(
INSERT INTO groups VALUES (40, NULL, 'Work' || char(10) || 'Tools' || char(9) || 'x' || char(31) || 'y');
)sql";

// Pages are joined by " | " and folders are bracketed as native-<rowid> with their title. Line
// feeds, tabs and U+001F become spaces, including inside the term bundle ID. Folder 51 falls back
// to the English "Folder", because SetUp pins the language.
const char *kExpectedLayout =
    "com.example.notes com.example.mail [native-40 Work Tools x y: com.example.calc com.example.zip com.example. term]"
    " | com.example.safari [native-51 Folder:]";

// Gives each test a private temporary folder and runs it with English texts, restoring the
// previous language afterwards.
class LaunchpadDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Saved before the override, so that TearDown puts back whatever language was active, not
        // the member's default.
        m_previous = L10n::current();
        L10n::setForTesting(AppLanguage::en);
    }
    void TearDown() override { L10n::setForTesting(m_previous); }

    QString makeDatabase(const QString &name, bool withGroups = true, const QString &pragma = {})
    {
        const QString path = m_dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QString sql = pragma + QString::fromUtf8(kSchema);
        if (withGroups)
            sql += QString::fromUtf8(kGroupsTable);
        sql += QString::fromUtf8(kContent);
        if (withGroups)
            sql += QString::fromUtf8(kGroups);
        EXPECT_TRUE(createDatabase(path, sql)) << path.toStdString();
        return path;
    }

    QTemporaryDir m_dir;
    AppLanguage m_previous = AppLanguage::zhHans;
};

TEST_F(LaunchpadDatabaseTest, ReadsPagesFoldersAndOrder)
{
    const QString db = makeDatabase(QStringLiteral("db"));
    const LaunchpadLayout layout = LaunchpadImporter::nativeLayout(db);
    // The importer's order matches the layout flattened: page-a's entries with folder 40's
    // contents inline, then page-b's.
    EXPECT_EQ(describe(layout).toStdString(), kExpectedLayout);
    EXPECT_EQ(LaunchpadImporter::nativeOrder(db),
              (QStringList{"com.example.notes", "com.example.mail", "com.example.calc", "com.example.zip", "com.example. term",
                           "com.example.safari"}));
}

TEST_F(LaunchpadDatabaseTest, ReadsTheCatalogWithCleanedTexts)
{
    const QString db = makeDatabase(QStringLiteral("db"));
    QList<QByteArray> bookmarks;
    LaunchpadImporter::Environment env = LaunchpadImporter::Environment::system();
    // Records each bookmark blob it is handed and answers every one with the same path, so the
    // test can check which blobs reached it.
    env.resolveBookmark = [&bookmarks](const QByteArray &bytes) -> std::optional<QString> {
        bookmarks << bytes;
        return QStringLiteral("/Applications/Mail.app");
    };
    const LaunchpadAppCatalog catalog = LaunchpadImporter::appCatalog(db, env);
    // Seven distinct bundle IDs across nine application rows: mail and notes each appear twice.
    EXPECT_EQ(catalog.records.size(), 7);
    EXPECT_EQ(catalog.recordFor("com.example.notes")->title, QStringLiteral("Notes")); // second row, no path, replaces
    EXPECT_EQ(catalog.recordFor("com.example.calc")->title, QStringLiteral("Calc ulator"));
    EXPECT_EQ(catalog.recordFor("com.example.zip")->title, QStringLiteral("Zip per"));
    ASSERT_TRUE(catalog.recordFor("com.example. term").has_value());
    // The first Mail row had the bookmark: its resolved path survives the later row without one.
    EXPECT_EQ(catalog.recordFor("com.example.mail")->path, QStringLiteral("/Applications/Mail.app"));
    // The blob X'0102FF' of row 30 reached the resolver byte for byte.
    EXPECT_TRUE(bookmarks.contains(QByteArray("\x01\x02\xff")));

    // With the real resolver nothing resolves on this platform.
    const LaunchpadAppCatalog real = LaunchpadImporter::appCatalog(db);
    // Every bundle ID still gets a record without a resolved path.
    EXPECT_EQ(real.records.size(), 7);
    EXPECT_FALSE(real.recordFor("com.example.mail")->path.has_value());
}

TEST_F(LaunchpadDatabaseTest, MissingGroupsTableFallsBackToTheFlatList)
{
    // Trace: parent 2 gives held, then 3 gives safari, then 4 gives notes (0) and mail (1). Parent
    // 41 gives mail, calc, zip (2) and term (10), then 52 gives notes. That is nine IDs, folders
    // flattened away.
    const QString db = makeDatabase(QStringLiteral("db"), false);
    // Ordered by parent and position, duplicates and the holding page kept;
    // the line feed inside an identifier does not split it in two.
    const LaunchpadLayout layout = LaunchpadImporter::nativeLayout(db);
    ASSERT_EQ(layout.pages.size(), 1);
    QStringList ids;
    for (const LaunchpadEntry &entry : layout.pages.at(0).entries)
        ids << entry.bundleID.value_or(QString());
    EXPECT_EQ(ids, (QStringList{"com.example.held", "com.example.safari", "com.example.notes", "com.example.mail",
                                "com.example.mail", "com.example.calc", "com.example.zip", "com.example. term",
                                "com.example.notes"}));
}

// An item's uuid is text like any other: a line feed or U+001F inside it
// neither drops the page it names nor shifts the fields of an application.
TEST_F(LaunchpadDatabaseTest, UuidsHoldingLineFeedsOrSeparatorsSpoilNothing)
{
    // The page uuid holds a line feed, one app uuid a carriage return and tab, and the other
    // U+001F. The layout must still show two pages with their apps in order.
    const QString db = m_dir.filePath(QStringLiteral("db"));
    ASSERT_TRUE(createDatabase(db, QString::fromUtf8(kSchema) + QString::fromUtf8(kGroupsTable) + QStringLiteral(R"sql(
INSERT INTO items VALUES (1, 'ROOTPAGE', 0, 1, 0, 0);
INSERT INTO items VALUES (2, 'page' || char(10) || 'one', 0, 3, 1, 0);
INSERT INTO items VALUES (3, 'm', 0, 4, 2, 0);
INSERT INTO apps VALUES (3, 'Mail', 'com.example.mail', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (4, 'n' || char(13) || char(9), 0, 4, 2, 1);
INSERT INTO apps VALUES (4, 'Notes', 'com.example.notes', NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (5, 'page-two', 0, 3, 1, 1);
INSERT INTO items VALUES (6, 's' || char(31) || 'x', 0, 4, 5, 0);
INSERT INTO apps VALUES (6, 'Safari', 'com.example.safari', NULL, NULL, NULL, NULL);
)sql")));
    EXPECT_EQ(describe(LaunchpadImporter::nativeLayout(db)).toStdString(),
              "com.example.mail com.example.notes | com.example.safari");
}

TEST_F(LaunchpadDatabaseTest, FileThatIsNotADatabaseGivesNothing)
{
    // The text file has to come through byte for byte and alone in its folder, with nothing
    // logged.
    const QString path = m_dir.filePath(QStringLiteral("db"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is not an SQLite database, only some text\n");
    file.close();
    const QByteArray before = fileHash(path);
    LogCapture log;
    EXPECT_TRUE(LaunchpadImporter::nativeLayout(path).isEmpty());
    EXPECT_TRUE(LaunchpadImporter::appCatalog(path).isEmpty());
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_EQ(fileHash(path), before);
    EXPECT_EQ(listing(m_dir.path()), QStringList{"db"});
}

struct ReadOnlyCase
{
    const char *name;
    const char *pragma;
    bool withGroups;
};

void PrintTo(const ReadOnlyCase &c, std::ostream *os)
{
    *os << c.name;
}

// Reuses the fixture's folder and language setup with a ReadOnlyCase parameter.
class LaunchpadDatabaseReadOnlyTest : public LaunchpadDatabaseTest, public ::testing::WithParamInterface<ReadOnlyCase>
{
};

TEST_P(LaunchpadDatabaseReadOnlyTest, SourceIsNeverWritten)
{
    const ReadOnlyCase &c = GetParam();
    const QString db = makeDatabase(QStringLiteral("store/db"), c.withGroups, QString::fromUtf8(c.pragma));
    const QString folder = QFileInfo(db).absolutePath();
    const QStringList filesBefore = listing(folder);
    // Only the database file exists before reading, so any journal, WAL or shared-memory file
    // found afterwards came from the importer.
    ASSERT_EQ(filesBefore, QStringList{"db"});
    const QByteArray before = fileHash(db);
    const QDateTime modified = QFileInfo(db).lastModified();

    EXPECT_FALSE(LaunchpadImporter::nativeLayout(db).isEmpty());
    EXPECT_FALSE(LaunchpadImporter::appCatalog(db).isEmpty());
    EXPECT_FALSE(LaunchpadImporter::nativeOrder(db).isEmpty());

    EXPECT_EQ(listing(folder), filesBefore); // no -journal, -wal or -shm
    EXPECT_EQ(fileHash(db), before);
    // The modification time is checked as well as the hash, since opening for writing could touch
    // the file without changing its bytes.
    EXPECT_EQ(QFileInfo(db).lastModified(), modified);
}

// The fallback case runs the WAL database without a groups table, so the flat query is also
// read-only.
INSTANTIATE_TEST_SUITE_P(
    Modes, LaunchpadDatabaseReadOnlyTest,
    ::testing::Values(ReadOnlyCase{"RollbackJournal", "", true}, ReadOnlyCase{"WriteAheadLog", "PRAGMA journal_mode=WAL;", true},
                      ReadOnlyCase{"WriteAheadLogFallback", "PRAGMA journal_mode=WAL;", false}),
    [](const ::testing::TestParamInfo<ReadOnlyCase> &info) { return std::string(info.param.name); });

// The Dock keeps its database open in WAL mode: the newest rows are still in
// the -wal file. They are read, and no file beside the database changes.
TEST_F(LaunchpadDatabaseTest, DatabaseStillOpenInWalModeReadsCompletely)
{
    // With WAL on, the database starts with the fixture rows only. The next statement adds row 60
    // while leaving it in the -wal file.
    const QString db = makeDatabase(QStringLiteral("wal/db"), true, QStringLiteral("PRAGMA journal_mode=WAL;"));
    // Turning off automatic checkpoints and the checkpoint on close keeps row 60 out of the main
    // file, which the next assertion confirms.
    ASSERT_TRUE(StoreFixtures::execute(
        db,
        QStringLiteral("PRAGMA wal_autocheckpoint=0; INSERT INTO items VALUES (60, 'w', 0, 4, 3, 5);"
                       "INSERT INTO apps VALUES (60, 'Fresh', 'com.example.fresh', NULL, NULL, NULL, NULL);"),
        {QStringLiteral("-cmd"), QStringLiteral(".dbconfig no_ckpt_on_close on")}));
    ASSERT_TRUE(QFile::exists(db + QStringLiteral("-wal")));
    // The fingerprint covers the whole folder, so changes to the -wal or -shm files are caught
    // too.
    const auto before = StoreFixtures::fingerprint(QFileInfo(db).absolutePath());

    EXPECT_EQ(describe(LaunchpadImporter::nativeLayout(db)).toStdString(),
              std::string(kExpectedLayout) + " com.example.fresh");
    EXPECT_TRUE(LaunchpadImporter::appCatalog(db).records.contains(QStringLiteral("com.example.fresh")));
    EXPECT_EQ(StoreFixtures::fingerprint(QFileInfo(db).absolutePath()), before);
}

// A database planted where another user can reach is never read; one whose
// folders all belong to this user (or root) and are closed to others is.
struct PlantedCase
{
    // One of "", "other-owner", "world-writable" or "group-writable-file".
    const char *name;
    const char *change; // what is done to the folder "planted" above the database
    // Whether untrustedReason should find nothing and databasePath should return the database.
    bool trusted;
};

class LaunchpadDatabasePlantedTest : public LaunchpadDatabaseTest, public ::testing::WithParamInterface<PlantedCase>
{
};

TEST_P(LaunchpadDatabasePlantedTest, OnlyAPrivateChainIsRead)
{
    // The database lies four folders below "planted", the folder that each case changes.
    const QString db = makeDatabase(QStringLiteral("planted/0/com.apple.dock.launchpad/db/db"));
    const QByteArray folder = QFile::encodeName(m_dir.filePath(QStringLiteral("planted")));
    const std::string change = GetParam().change;
    if (change == "other-owner") {
        // Giving a folder away needs privileges; without them the case is skipped rather than
        // failed.
        if (::chown(folder.constData(), 54321, gid_t(-1)) != 0)
            GTEST_SKIP() << "cannot give a folder to another user here";
    } else if (change == "world-writable") {
        ASSERT_EQ(::chmod(folder.constData(), 0777), 0);
    } else if (change == "group-writable-file") {
        ASSERT_EQ(::chmod(QFile::encodeName(db).constData(), 0664), 0);
    }
    const std::optional<QString> reason = LaunchpadImporter::untrustedReason(db);
    EXPECT_EQ(reason.has_value(), !GetParam().trusted) << reason.value_or(QString()).toStdString();

    // The candidate beside the temporary directory's parent.
    LaunchpadImporter::Environment env = LaunchpadImporter::Environment::system();
    // Placing the temporary directory inside "planted" makes databasePath look for the planted
    // database.
    env.temporaryDirectory = [this] { return m_dir.filePath(QStringLiteral("planted/T")); };
    LogCapture log;
    EXPECT_EQ(LaunchpadImporter::databasePath(env).has_value(), GetParam().trusted);
    // A refusal must also be logged with the database's path.
    EXPECT_EQ(log.contains(QStringLiteral("[import] refused database=") + db), !GetParam().trusted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LaunchpadDatabasePlantedTest,
    ::testing::Values(PlantedCase{"PrivateChain", "", true},
                      PlantedCase{"FolderOfAnotherUser", "other-owner", false},
                      PlantedCase{"FolderWritableByAll", "world-writable", false},
                      PlantedCase{"FileWritableByTheGroup", "group-writable-file", false}),
    [](const ::testing::TestParamInfo<PlantedCase> &info) { return std::string(info.param.name); });

TEST_F(LaunchpadDatabaseTest, UsersSqlitercCannotChangeTheOutput)
{
    const QString db = makeDatabase(QStringLiteral("db"));
    // TempHome redirects the home folder for this test; the rc file inside it sets an output mode,
    // headers, a separator and a null text that would each change parsed rows.
    TempHome home;
    QFile rc(home.filePath(QStringLiteral(".sqliterc")));
    ASSERT_TRUE(rc.open(QIODevice::WriteOnly));
    rc.write(".mode json\n.headers on\n.separator ,\n.nullvalue NULL\n");
    rc.close();
    EXPECT_EQ(describe(LaunchpadImporter::nativeLayout(db)).toStdString(), kExpectedLayout);
    EXPECT_EQ(LaunchpadImporter::appCatalog(db).records.size(), 7);
}

TEST_F(LaunchpadDatabaseTest, StartUpFileCannotInjectLines)
{
    // sqlite3 finds ~/.sqliterc through the password database, so a test
    // cannot plant one; the "-init" slot is where the tool reads it from, and
    // ours names the null device. Put a hostile file there to show why.
    const QString db = makeDatabase(QStringLiteral("db"), false);
    const QString hostile = m_dir.filePath(QStringLiteral("hostile-rc"));
    QFile rc(hostile);
    ASSERT_TRUE(rc.open(QIODevice::WriteOnly));
    rc.write(".echo on\n.timer on\n.headers on\n.mode json\n");
    rc.close();

    // The runner's arguments begin with "-init" and a path, so replacing index 1 swaps only the
    // start-up file.
    const QStringList ours = SQLiteToolRunner::arguments(db, LaunchpadImporter::query());
    ASSERT_EQ(ours.indexOf(QStringLiteral("-init")), 0);
    QStringList planted = ours;
    planted[1] = hostile;
    const auto clean = LaunchpadImporter::runTool(SQLiteToolRunner::kExecutable, ours);
    const auto dirty = LaunchpadImporter::runTool(SQLiteToolRunner::kExecutable, planted);
    ASSERT_TRUE(clean && dirty);
    // The hostile file's echo setting copies ".timer on" into the output, where parse keeps it as
    // a line; the clean run never shows it.
    EXPECT_FALSE(LaunchpadImporter::parse(*clean).contains(QStringLiteral(".timer on")));
    EXPECT_TRUE(LaunchpadImporter::parse(*dirty).contains(QStringLiteral(".timer on")));
    // Nine lines, one for each application row in kContent.
    EXPECT_EQ(LaunchpadImporter::parse(*clean).size(), 9);
}

TEST_F(LaunchpadDatabaseTest, DatabaseNamesThatLookLikeOptionsOrUriSyntax)
{
    // A name with '?', '#', '%' and a space could be taken as URI syntax; the layout must still
    // match.
    const QString special = makeDatabase(QStringLiteral("we?ird #100% é/db"));
    EXPECT_EQ(describe(LaunchpadImporter::nativeLayout(special)).toStdString(), kExpectedLayout);

    makeDatabase(QStringLiteral("-launchpad.db"));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    // A relative name starting with '-' could be taken as a tool option; the working directory is
    // switched so the name alone resolves.
    const LaunchpadLayout relative = LaunchpadImporter::nativeLayout(QStringLiteral("-launchpad.db"));
    // Restored before the assertions, so a failure cannot leave later tests in the wrong
    // directory.
    QDir::setCurrent(previous);
    EXPECT_EQ(describe(relative).toStdString(), kExpectedLayout);
    // Only the two created databases remain; the tool did not create files from misread names.
    EXPECT_EQ(listing(m_dir.path()), (QStringList{"-launchpad.db", "we?ird #100% é"}));
}

// A database is data, never a program: the tool's own functions that touch
// the system (edit() runs a command) stay out of reach of its views.
TEST_F(LaunchpadDatabaseTest, ViewsCannotRunCommands)
{
    const QString marker = m_dir.filePath(QStringLiteral("ran"));
    // If edit() were reachable, reading any view would run touch and create the marker file.
    const QString edit = QStringLiteral("edit('com.example.mail', 'touch %1;true')").arg(marker);
    const QString db = m_dir.filePath(QStringLiteral("db"));
    // The three tables are views whose text columns call edit(), so any read of a bundle ID, uuid
    // or title would invoke it.
    ASSERT_TRUE(createDatabase(
        db, QStringLiteral("CREATE VIEW items AS SELECT 1 AS rowid, 'ROOTPAGE' AS uuid, 1 AS type, 0 AS parent_id,"
                           " 0 AS ordering UNION ALL SELECT 2, %1, 3, 1, 0 UNION ALL SELECT 3, 'a', 4, 2, 0;"
                           "CREATE VIEW apps AS SELECT 3 AS item_id, %1 AS bundleid, 'Mail' AS title, NULL AS bookmark;"
                           "CREATE VIEW groups AS SELECT 0 AS item_id, %1 AS title;")
                .arg(edit)));
    ASSERT_FALSE(QFile::exists(marker));

    LaunchpadImporter::nativeLayout(db);
    LaunchpadImporter::appCatalog(db);
    EXPECT_FALSE(QFile::exists(marker));
}

TEST_F(LaunchpadDatabaseTest, ADirectoryOrMissingFileGivesNothing)
{
    EXPECT_TRUE(LaunchpadImporter::nativeLayout(m_dir.path()).isEmpty());
    EXPECT_TRUE(LaunchpadImporter::nativeLayout(m_dir.filePath(QStringLiteral("missing"))).isEmpty());
    // An empty listing shows the missing path was not created as a new database.
    EXPECT_TRUE(listing(m_dir.path()).isEmpty()); // the tool created no database
}

TEST(LaunchpadDatabaseSystemTest, NoSystemLauncherOnThisMachine)
{
    // getconf knows no DARWIN_USER_DIR here; with a private temporary
    // directory no candidate exists, so both reads are empty.
    QTemporaryDir tmp;
    // TMPDIR points into a fresh folder, so no launcher database can be found beside it.
    ScopedEnv env;
    env.set("TMPDIR", tmp.filePath(QStringLiteral("T")));
    QDir().mkpath(tmp.filePath(QStringLiteral("T")));
    LogCapture log;
    EXPECT_FALSE(LaunchpadImporter::darwinUserDirectory().has_value());
    EXPECT_FALSE(LaunchpadImporter::databasePath().has_value());
    EXPECT_TRUE(LaunchpadImporter::nativeLayout().isEmpty());
    EXPECT_TRUE(LaunchpadImporter::appCatalog().isEmpty());
}

} // namespace
