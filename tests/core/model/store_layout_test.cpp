/*
 * Checks the layout store end to end, from exact file text to directory choice. Layouts are
 * written as pretty JSON with sorted keys and plain slashes, and pinned lists as compact JSON with
 * escaped slashes. Decoding rejects a whole file only when the bytes are no JSON object (or array,
 * for the pinned list); any other bad member is dropped and named in the `dropped` out-list. The
 * file tests use a store over a temporary home and cover skipped identical writes, read-ahead at
 * start, save by replacement and setting undecodable files aside. The StoredFile helpers that name
 * backups, and resolution of the state directory from arguments and environment, are tested last.
 */
#include "model/layout_store.h"
#include "model/stored_file.h"
#include "support/temp_env.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

#include <unistd.h>

namespace {

QStringList backupsOf(const QString &path)
{
    const QFileInfo info(path);
    return QDir(info.absolutePath())
        .entryList({info.fileName() + QStringLiteral(".corrupt-*")}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                   QDir::Name);
}

// A layout touching every member kind: an application, a folder with a path
// member, an entry with neither, an empty page, hidden identifiers, overrides
// keyed by path and by identifier, a custom source.
LauncherLayout sampleLayout()
{
    // Two pages, the second empty; the third entry is built from an id alone, so it has neither an
    // application nor a folder.
    LauncherLayout layout({
        {LayoutEntry::app(QStringLiteral("com.apple.Safari")),
         LayoutEntry::makeFolder(LayoutFolder(QStringLiteral("F1"), QStringLiteral("Work / \"Play\""),
                                              {QStringLiteral("com.b"), QStringLiteral("/Applications/X.app")})),
         LayoutEntry(QStringLiteral("odd"))},
        {},
    });
    // Given out of order so the encoded text shows sorting: "a.hidden" is printed before
    // "z.hidden".
    layout.hiddenIDs = {QStringLiteral("z.hidden"), QStringLiteral("a.hidden")};
    // Keys mix an identifier and a path, and the non-ASCII value checks that encoding keeps it as
    // UTF-8 text.
    layout.nameOverrides = {{QStringLiteral("com.b"), QStringLiteral("Bé")},
                            {QStringLiteral("/Applications/X.app"), QStringLiteral("X")}};
    layout.customSources = {QStringLiteral("/opt/apps")};
    return layout;
}

// Exact expected bytes: keys sorted, two-space indent, " : " between key and value, slashes
// unescaped. Entry ids follow "app:" plus the appID and "folder:" plus the folder id. Folder
// members keep their given order, while hiddenIDs are sorted. An empty array prints as an open
// bracket, a blank line and a close bracket.
const char kSampleLayoutText[] = R"({
  "customSources" : [
    "/opt/apps"
  ],
  "hiddenIDs" : [
    "a.hidden",
    "z.hidden"
  ],
  "nameOverrides" : {
    "/Applications/X.app" : "X",
    "com.b" : "Bé"
  },
  "pages" : [
    [
      {
        "appID" : "com.apple.Safari",
        "id" : "app:com.apple.Safari"
      },
      {
        "folder" : {
          "bundleIDs" : [
            "com.b",
            "/Applications/X.app"
          ],
          "id" : "F1",
          "name" : "Work / \"Play\""
        },
        "id" : "folder:F1"
      },
      {
        "id" : "odd"
      }
    ],
    [

    ]
  ]
})";

// The empty layout holds one empty page, not zero pages.
const char kEmptyLayoutText[] = R"({
  "customSources" : [

  ],
  "hiddenIDs" : [

  ],
  "nameOverrides" : {

  },
  "pages" : [
    [

    ]
  ]
})";

TEST(LayoutStoreFormatTest, LayoutFileIsPrettySortedWithPlainSlashes)
{
    // Compared as std::string so a failure prints both texts for a readable diff.
    EXPECT_EQ(LayoutStore::encodeLayout(sampleLayout()).toStdString(), std::string(kSampleLayoutText));
    EXPECT_EQ(LayoutStore::encodeLayout(LauncherLayout::empty()).toStdString(), std::string(kEmptyLayoutText));
}

TEST(LayoutStoreFormatTest, PinnedFileIsCompactWithEscapedSlashes)
{
    // Each "/" is written as "\/", with no whitespace, while "é" stays as plain UTF-8.
    EXPECT_EQ(LayoutStore::encodePinned({"com.a", "/Applications/Tést.app"}).toStdString(),
              R"(["com.a","\/Applications\/Tést.app"])");
    EXPECT_EQ(LayoutStore::encodePinned({}).toStdString(), "[]");
}

TEST(LayoutStoreFormatTest, PinnedFileReadsEscapedAndPlainSlashes)
{
    const QStringList expected{"/A/b.app", "/C/d.app"};
    // The reader accepts escaped and plain slashes alike, in compact or indented text.
    EXPECT_EQ(LayoutStore::decodePinned(R"(["\/A\/b.app","/C/d.app"])"), expected);
    EXPECT_EQ(LayoutStore::decodePinned("[\n  \"/A/b.app\",\n  \"\\/C\\/d.app\"\n]"), expected);
}

struct BadPinnedCase
{
    const char *name;
    const char *json;
};

class LayoutStoreBadPinnedTest : public ::testing::TestWithParam<BadPinnedCase>
{
};

TEST_P(LayoutStoreBadPinnedTest, IsRejected)
{
    // Each case fails the whole pinned file: an object, bare text that is not JSON, and no bytes
    // at all.
    EXPECT_FALSE(LayoutStore::decodePinned(GetParam().json).has_value());
}

TEST(LayoutStorePinnedDecodingTest, ABadElementDropsOnlyItself)
{
    // Inside a valid array, a number, a null or an object is dropped on its own and listed once in
    // `dropped`; the string "a" survives each time.
    for (const char *json : {R"(["a",1])", R"(["a",null])", R"([{},"a"])"}) {
        QStringList dropped;
        EXPECT_EQ(LayoutStore::decodePinned(json, &dropped), QStringList{"a"}) << json;
        EXPECT_EQ(dropped.size(), 1) << json;
    }
}

// The name generator returns each case's name, so gtest shows names like
// Cases/LayoutStoreBadPinnedTest.Empty.
INSTANTIATE_TEST_SUITE_P(Cases, LayoutStoreBadPinnedTest,
                         ::testing::Values(BadPinnedCase{"Object", R"({"a":"b"})"},
                                           BadPinnedCase{"NotJson", "com.a"},
                                           BadPinnedCase{"Empty", ""}),
                         [](const ::testing::TestParamInfo<BadPinnedCase> &info) {
                             return std::string(info.param.name);
                         });

// Bytes that are no JSON object fail the whole file.
struct BadLayoutCase
{
    const char *name;
    const char *json;
};

class LayoutStoreUndecodableTest : public ::testing::TestWithParam<BadLayoutCase>
{
};

TEST_P(LayoutStoreUndecodableTest, RejectsWholeFile)
{
    EXPECT_FALSE(LayoutStore::decodeLayout(GetParam().json).has_value());
}

// Trailing text after a complete object, and a 0xff byte between members, fail the file even
// though all four members are present and valid.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutStoreUndecodableTest,
    ::testing::Values(BadLayoutCase{"NotJson", "{\"pages\": ["}, BadLayoutCase{"TopLevelArray", "[]"},
                      BadLayoutCase{"TrailingGarbage", "{\"pages\":[],\"hiddenIDs\":[],\"nameOverrides\":{},"
                                                       "\"customSources\":[]} x"},
                      BadLayoutCase{"InvalidUtf8OutsideAString", "{\"pages\":[],\"hiddenIDs\":[],"
                                                                 "\"nameOverrides\":{},\"customSources\":[]\xff}"}),
    [](const ::testing::TestParamInfo<BadLayoutCase> &info) { return std::string(info.param.name); });

// Every other kind of bad member is dropped on its own and named.
class LayoutStorePartialDecodingTest : public ::testing::TestWithParam<BadLayoutCase>
{
};

TEST_P(LayoutStorePartialDecodingTest, DropsOnlyTheBadMember)
{
    QStringList dropped;
    // Decoding still yields a layout, yet `dropped` must name at least one member; a missing
    // top-level member counts as dropped, not as a failed file.
    EXPECT_TRUE(LayoutStore::decodeLayout(GetParam().json, &dropped).has_value());
    EXPECT_FALSE(dropped.isEmpty());
}

// Builds the layout text by literal string concatenation, so every argument must be a string
// literal. PAGES_WITH puts one entry in a single page and leaves the other members empty.
#define LAYOUT_WITH(pages, hidden, overrides, sources)                                                          \
    "{\"pages\":" pages ",\"hiddenIDs\":" hidden ",\"nameOverrides\":" overrides ",\"customSources\":" sources "}"
#define PAGES_WITH(entry) LAYOUT_WITH("[[" entry "]]", "[]", "{}", "[]")

// The last case's escaped lone high surrogate makes the id unusable, so the entry is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutStorePartialDecodingTest,
    ::testing::Values(
        BadLayoutCase{"MissingPages", R"({"hiddenIDs":[],"nameOverrides":{},"customSources":[]})"},
        BadLayoutCase{"MissingHiddenIDs", R"({"pages":[],"nameOverrides":{},"customSources":[]})"},
        BadLayoutCase{"MissingNameOverrides", R"({"pages":[],"hiddenIDs":[],"customSources":[]})"},
        BadLayoutCase{"MissingCustomSources", R"({"pages":[],"hiddenIDs":[],"nameOverrides":{}})"},
        BadLayoutCase{"NullPages", LAYOUT_WITH("null", "[]", "{}", "[]")},
        BadLayoutCase{"PageNotArray", LAYOUT_WITH("[{}]", "[]", "{}", "[]")},
        BadLayoutCase{"HiddenIDsWithNumber", LAYOUT_WITH("[]", "[\"a\",1]", "{}", "[]")},
        BadLayoutCase{"HiddenIDsObject", LAYOUT_WITH("[]", "{}", "{}", "[]")},
        BadLayoutCase{"NameOverridesArray", LAYOUT_WITH("[]", "[]", "[]", "[]")},
        BadLayoutCase{"NameOverrideValueNumber", LAYOUT_WITH("[]", "[]", "{\"a\":1}", "[]")},
        BadLayoutCase{"NameOverrideValueNull", LAYOUT_WITH("[]", "[]", "{\"a\":null}", "[]")},
        BadLayoutCase{"CustomSourcesString", LAYOUT_WITH("[]", "[]", "{}", "\"/opt\"")},
        BadLayoutCase{"EntryNotObject", PAGES_WITH("\"app:a\"")},
        BadLayoutCase{"EntryMissingID", PAGES_WITH("{\"appID\":\"a\"}")},
        BadLayoutCase{"EntryNullID", PAGES_WITH("{\"id\":null}")},
        BadLayoutCase{"EntryNumericID", PAGES_WITH("{\"id\":7}")},
        BadLayoutCase{"EntryAppIDNumber", PAGES_WITH("{\"id\":\"app:a\",\"appID\":1}")},
        BadLayoutCase{"EntryAppIDBoolean", PAGES_WITH("{\"id\":\"app:a\",\"appID\":false}")},
        BadLayoutCase{"EntryFolderString", PAGES_WITH("{\"id\":\"folder:f\",\"folder\":\"f\"}")},
        BadLayoutCase{"FolderMissingName", PAGES_WITH("{\"id\":\"folder:f\",\"folder\":{\"id\":\"f\",\"bundleIDs\":[]}}")},
        BadLayoutCase{"FolderMissingID", PAGES_WITH("{\"id\":\"folder:f\",\"folder\":{\"name\":\"n\",\"bundleIDs\":[]}}")},
        BadLayoutCase{"FolderNullBundleIDs",
                      PAGES_WITH("{\"id\":\"folder:f\",\"folder\":{\"id\":\"f\",\"name\":\"n\",\"bundleIDs\":null}}")},
        BadLayoutCase{"FolderMemberNull",
                      PAGES_WITH("{\"id\":\"folder:f\",\"folder\":{\"id\":\"f\",\"name\":\"n\",\"bundleIDs\":[null]}}")},
        BadLayoutCase{"LoneSurrogateInID", PAGES_WITH("{\"id\":\"app:\\ud800\"}")}),
    [](const ::testing::TestParamInfo<BadLayoutCase> &info) { return std::string(info.param.name); });

TEST(LayoutStoreDecodingTest, AcceptsWhatTheFormatAllows)
{
    // Optional members null or absent, unknown members, escaped slashes, zero pages.
    const std::optional<LauncherLayout> layout = LayoutStore::decodeLayout(
        R"({"version":3,"pages":[[{"id":"x","appID":null,"folder":null,"extra":[1]},)"
        R"({"id":"app:\/A.app","appID":"\/A.app"}]],"hiddenIDs":["h","h"],"nameOverrides":{"\/A.app":"A"},)"
        R"("customSources":["/opt"]})");
    ASSERT_TRUE(layout.has_value());
    ASSERT_EQ(layout->pages().size(), 1);
    ASSERT_EQ(layout->pages()[0].size(), 2);
    // An entry whose appID and folder are null equals an entry made from its id alone.
    EXPECT_EQ(layout->pages()[0][0], LayoutEntry(QStringLiteral("x")));
    EXPECT_EQ(layout->pages()[0][1], LayoutEntry::app(QStringLiteral("/A.app")));
    EXPECT_EQ(layout->hiddenIDs, QSet<QString>{QStringLiteral("h")});
    EXPECT_EQ(layout->nameOverrides.value(QStringLiteral("/A.app")), QStringLiteral("A"));
    EXPECT_EQ(layout->customSources, QStringList{QStringLiteral("/opt")});

    // An empty pages array decodes to zero pages, unlike empty(), which has one empty page.
    const std::optional<LauncherLayout> noPages = LayoutStore::decodeLayout(LAYOUT_WITH("[]", "[]", "{}", "[]"));
    ASSERT_TRUE(noPages.has_value());
    EXPECT_TRUE(noPages->pages().isEmpty());
}

class LayoutStoreFileTest : public ::testing::Test
{
protected:
    // Members initialise in declaration order, so home exists before stateDir is built from it and
    // before the store is built from stateDir.
    TempHome home;
    // Three levels that do not exist yet, so the first save must create the whole path.
    QString stateDir = home.filePath(QStringLiteral("state/nested/dir"));
    LayoutStore store{stateDir};
};

TEST_F(LayoutStoreFileTest, MissingDirectoryLoadsEmptyAndFirstSaveCreatesIt)
{
    LogCapture log;
    // A missing directory loads as empty, is not created by loading, and logs nothing.
    EXPECT_EQ(store.load(), LauncherLayout::empty());
    EXPECT_TRUE(store.loadPinned().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(stateDir));
    EXPECT_TRUE(log.lines().isEmpty());

    ASSERT_TRUE(store.save(sampleLayout()));
    // fileURL() returns a plain file path inside the state directory.
    EXPECT_EQ(store.fileURL(), stateDir + QStringLiteral("/layout.json"));
    EXPECT_EQ(readAll(store.fileURL()).toStdString(), std::string(kSampleLayoutText));

    ASSERT_TRUE(store.savePinned({"com.a", "/Applications/X.app"}));
    EXPECT_EQ(readAll(stateDir + QStringLiteral("/pinned.json")).toStdString(), R"(["com.a","\/Applications\/X.app"])");
    // Only the two files: no temporary file is left behind.
    EXPECT_EQ(QDir(stateDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"layout.json", "pinned.json"}));
}

TEST_F(LayoutStoreFileTest, RoundTripsLayoutAndPinnedList)
{
    LauncherLayout layout = sampleLayout();
    // The file sorts hidden ids, but QSet equality ignores order, so the round trip holds for the
    // 40 extra ids.
    for (int i = 0; i < 40; ++i)
        layout.hiddenIDs.insert(QStringLiteral("hidden.%1").arg(i));
    ASSERT_TRUE(store.save(layout));
    EXPECT_EQ(store.load(), layout);

    // asStored({}) keeps zero pages, unlike empty(), and the saved file keeps it so.
    const LauncherLayout noPages = LauncherLayout::asStored({});
    ASSERT_TRUE(store.save(noPages));
    EXPECT_TRUE(store.load().pages().isEmpty());

    // Duplicates, order and a tab character all survive the pinned round trip exactly.
    const QStringList pinned{"/Applications/Ünï.app", "com.a", "com.a", "tab\there"};
    ASSERT_TRUE(store.savePinned(pinned));
    EXPECT_EQ(store.loadPinned(), pinned);
}

// A save of what the file already holds (every start saves the layout it
// read) writes nothing and syncs nothing. Whatever else happened to the file
// since this store read or wrote it, the save goes to the disk.
TEST_F(LayoutStoreFileTest, SavingWhatTheFileHoldsWritesNothing)
{
    // Shared so the count survives copies of the Writer and its lambda into the store.
    auto writes = std::make_shared<int>(0);
    // Starts from the system writer and replaces only its write call, counting each call before
    // doing the real write.
    StoredFile::Writer counting = StoredFile::Writer::system();
    counting.write = [writes](int fd, const char *data, size_t size) -> ssize_t {
        ++*writes;
        return ::write(fd, data, size);
    };
    ASSERT_TRUE(store.save(sampleLayout()));
    ASSERT_TRUE(store.savePinned({"com.a"}));
    // The file's identity after the first save, to show the later no-op save leaves that very file
    // in place.
    const std::optional<StoredFile::Identity> written = StoredFile::identity(store.fileURL());

    // A second store that knows the files only by loading them.
    LayoutStore reader(stateDir);
    reader.setWriter(counting);
    const LauncherLayout layout = reader.load();
    const QStringList pinned = reader.loadPinned();
    EXPECT_TRUE(reader.save(layout));
    EXPECT_TRUE(reader.savePinned(pinned));
    // Neither save reached a write call, because both hold exactly what the loads read.
    EXPECT_EQ(*writes, 0);
    EXPECT_EQ(StoredFile::identity(store.fileURL()), written);

    // Changed content.
    LauncherLayout changed = layout;
    changed.hiddenIDs.insert(QStringLiteral("one.more"));
    EXPECT_TRUE(reader.save(changed));
    // The changed layout is written once; saving it again writes nothing, since the reader knows
    // its own last write.
    EXPECT_EQ(*writes, 1);
    EXPECT_TRUE(reader.save(changed));
    EXPECT_EQ(*writes, 1);

    // The file replaced behind the store, then removed: saved again each time.
    ASSERT_TRUE(store.save(sampleLayout()));
    // The other store replaced the file, so the reader writes again even though its content
    // matches the reader's last save.
    EXPECT_TRUE(reader.save(changed));
    EXPECT_EQ(*writes, 2);
    EXPECT_EQ(reader.load(), changed);
    ASSERT_TRUE(QFile::remove(store.fileURL()));
    ASSERT_TRUE(QFile::remove(store.pinnedFileURL()));
    EXPECT_TRUE(reader.save(changed));
    EXPECT_TRUE(reader.savePinned(pinned));
    // Both removed files are written anew, bringing the count from 2 to 4.
    EXPECT_EQ(*writes, 4);
    // Fresh stores read the disk and confirm what the reader wrote.
    EXPECT_EQ(LayoutStore(stateDir).load(), changed);
    EXPECT_EQ(LayoutStore(stateDir).loadPinned(), pinned);
}

// The layout file read ahead, on another thread at process start, serves the
// store's load while the file is the version it read; otherwise the load
// reads the file as it is. The reading ahead itself moves, copies and logs
// nothing: a file it cannot read whole is the load's to deal with.
struct ReadAheadCase
{
    const char *name;
    // What happens to the file between the read-ahead and the load.
    enum class Since {
        nothing,
        replaced,
        removed,
    };
    Since since = Since::nothing;
    // What the file holds when it is read ahead.
    const char *text = nullptr;
    // Whether the read-ahead is expected to yield a value for this file.
    bool readAhead = true;
};

// Lets gtest print a case by its name.
void PrintTo(const ReadAheadCase &c, std::ostream *os)
{
    *os << c.name;
}

class LayoutStoreReadAheadTest : public LayoutStoreFileTest, public ::testing::WithParamInterface<ReadAheadCase>
{
};

TEST_P(LayoutStoreReadAheadTest, ServesTheLoadOnlyWhileTheFileIsAsRead)
{
    using Since = ReadAheadCase::Since;
    const ReadAheadCase &c = GetParam();
    if (c.text)
        writeFile(store.fileURL(), QByteArray(c.text));
    else
        ASSERT_TRUE(store.save(sampleLayout()));
    // The directory listing before the read-ahead, to show later that the read-ahead moved or
    // created nothing, not even for an undecodable file.
    const QStringList before = QDir(stateDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    LogCapture log;
    std::optional<LayoutStore::ReadAhead> ahead = LayoutStore::readAhead(stateDir);
    // Undecodable text and text read only in part, where the entry with numeric id 5 would be
    // dropped, both give no value.
    ASSERT_EQ(ahead.has_value(), c.readAhead);
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_EQ(QDir(stateDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    if (!ahead)
        return;
    // Marked, to tell what the load took from it.
    LauncherLayout marked = ahead->layout;
    marked.hiddenIDs.insert(QStringLiteral("read.ahead"));
    ahead->layout = marked;

    LauncherLayout changed = sampleLayout();
    changed.hiddenIDs.insert(QStringLiteral("changed.since"));
    if (c.since == Since::replaced)
        ASSERT_TRUE(LayoutStore(stateDir).save(changed));
    else if (c.since == Since::removed)
        ASSERT_TRUE(QFile::remove(store.fileURL()));

    auto writes = std::make_shared<int>(0);
    StoredFile::Writer counting = StoredFile::Writer::system();
    counting.write = [writes](int fd, const char *data, size_t size) -> ssize_t {
        ++*writes;
        return ::write(fd, data, size);
    };
    LayoutStore reader(stateDir);
    reader.setWriter(counting);
    // The read-ahead is moved into the load, which either uses it or reads the file.
    const LauncherLayout loaded = reader.load(std::move(ahead));
    switch (c.since) {
    case Since::nothing:
        EXPECT_EQ(loaded, marked);
        // It knows the file as a load of it would: saving what the file
        // holds writes nothing.
        EXPECT_TRUE(reader.holdsLayout());
        EXPECT_TRUE(reader.save(sampleLayout()));
        EXPECT_EQ(*writes, 0);
        break;
    // The replaced file is read from disk; the marked value is ignored.
    case Since::replaced: EXPECT_EQ(loaded, changed); break;
    case Since::removed:
        // With the file gone, the load is empty and the store holds no layout.
        EXPECT_EQ(loaded, LauncherLayout::empty());
        EXPECT_FALSE(reader.holdsLayout());
        break;
    }
    // A reading of another store's file serves nothing.
    LayoutStore other(home.filePath(QStringLiteral("other")));
    // A read-ahead of stateDir is ignored by a store over another directory; that directory has no
    // file, so the load is empty.
    EXPECT_EQ(other.load(LayoutStore::readAhead(stateDir)), LauncherLayout::empty());
}

INSTANTIATE_TEST_SUITE_P(
    Starts, LayoutStoreReadAheadTest,
    ::testing::Values(ReadAheadCase{"NothingChangedSince"},
                      ReadAheadCase{"ReplacedSince", ReadAheadCase::Since::replaced},
                      ReadAheadCase{"RemovedSince", ReadAheadCase::Since::removed},
                      ReadAheadCase{"Undecodable", ReadAheadCase::Since::nothing, "{not json", false},
                      ReadAheadCase{"ReadInPart", ReadAheadCase::Since::nothing,
                                    R"({"pages": [[{"id": 5}, {"id": "com.a"}]]})", false}),
    [](const ::testing::TestParamInfo<ReadAheadCase> &info) { return std::string(info.param.name); });

TEST_F(LayoutStoreFileTest, SaveReplacesTheFileRatherThanRewritingIt)
{
    ASSERT_TRUE(store.save(LauncherLayout::empty()));
    // A second name for the old file: an in-place rewrite would change it too.
    const QString oldLink = home.filePath(QStringLiteral("old-layout.json"));
    // POSIX link() returns 0 on success and gives the same file a second name.
    ASSERT_EQ(::link(QFile::encodeName(store.fileURL()).constData(), QFile::encodeName(oldLink).constData()), 0);

    ASSERT_TRUE(store.save(sampleLayout()));
    // The second name still holds the empty layout's text, so the save wrote a new file and moved
    // it into place instead of rewriting the old one.
    EXPECT_EQ(readAll(oldLink).toStdString(), std::string(kEmptyLayoutText));
    EXPECT_EQ(readAll(store.fileURL()).toStdString(), std::string(kSampleLayoutText));
}

TEST_F(LayoutStoreFileTest, FailedSaveIsLoggedAndReportsFalse)
{
    // The state directory's place is taken by a file.
    writeFile(stateDir, "not a directory");
    LogCapture log;
    EXPECT_FALSE(store.save(sampleLayout()));
    EXPECT_FALSE(store.savePinned({"a"}));
    // Both saves fail, yet exactly one log line is expected.
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().startsWith(QStringLiteral("[Tessellon] 布局保存失败: ")));
    // The file in the directory's place is left untouched.
    EXPECT_EQ(readAll(stateDir), QByteArray("not a directory"));
}

// An undecodable file is never lost: it is moved aside, logged once, and the
// load answers the empty value. Both files, both ways of reaching it.
struct CorruptCase
{
    const char *name;
    const char *fileName;
    // A QByteArray so that contents with zero bytes keep their full length.
    QByteArray contents;
};

class LayoutStoreCorruptFileTest : public LayoutStoreFileTest, public ::testing::WithParamInterface<CorruptCase>
{
protected:
    // The full path of the case's file inside the state directory.
    QString path() const { return stateDir + QLatin1Char('/') + QString::fromLatin1(GetParam().fileName); }
    // Chooses which load and save pair the helpers below use.
    bool isLayout() const { return QString::fromLatin1(GetParam().fileName) == u"layout.json"; }
    bool loadIsEmpty()
    {
        return isLayout() ? store.load() == LauncherLayout::empty() : store.loadPinned().isEmpty();
    }
    bool saveSomething()
    {
        return isLayout() ? store.save(sampleLayout()) : store.savePinned({"com.new"});
    }
};

TEST_P(LayoutStoreCorruptFileTest, LoadMovesItAsideBeforeAnythingIsWritten)
{
    writeFile(path(), GetParam().contents);
    LogCapture log;
    // The load answers the empty value and logs one line that begins with the file's path.
    EXPECT_TRUE(loadIsEmpty());
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().startsWith(QStringLiteral("[store] unreadable file=") + path()));

    const QStringList backups = backupsOf(path());
    ASSERT_EQ(backups.size(), 1);
    // The backup holds the original bytes exactly.
    EXPECT_EQ(readAll(stateDir + QLatin1Char('/') + backups.first()), GetParam().contents);

    ASSERT_TRUE(saveSomething());
    // A later save leaves the backup as it was, and the next load finds the newly saved content.
    EXPECT_EQ(readAll(stateDir + QLatin1Char('/') + backups.first()), GetParam().contents);
    EXPECT_FALSE(loadIsEmpty());

    // A second bad file later gets a backup of its own; the first one stays.
    writeFile(path(), "second bad");
    // A second bad file gets its own backup name, and the first backup keeps its bytes.
    EXPECT_TRUE(loadIsEmpty());
    const QStringList after = backupsOf(path());
    ASSERT_EQ(after.size(), 2);
    EXPECT_TRUE(after.contains(backups.first()));
    EXPECT_EQ(readAll(stateDir + QLatin1Char('/') + backups.first()), GetParam().contents);
}

TEST_P(LayoutStoreCorruptFileTest, SaveWithoutLoadStillKeepsIt)
{
    writeFile(path(), GetParam().contents);
    // Saving without a prior load still sets the undecodable file aside before writing.
    ASSERT_TRUE(saveSomething());
    QStringList backups = backupsOf(path());
    ASSERT_EQ(backups.size(), 1);
    EXPECT_EQ(readAll(stateDir + QLatin1Char('/') + backups.first()), GetParam().contents);
    EXPECT_FALSE(loadIsEmpty());

    // The store wrote the file itself, then someone else spoiled it in place.
    writeFile(path(), GetParam().contents);
    // The store last wrote the file itself, yet the content changed in place is set aside again,
    // leaving two backups.
    ASSERT_TRUE(saveSomething());
    backups = backupsOf(path());
    EXPECT_EQ(backups.size(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutStoreCorruptFileTest,
    ::testing::Values(CorruptCase{"LayoutTruncated", "layout.json", QByteArray(kSampleLayoutText).left(200)},
                      CorruptCase{"LayoutNotAnObject", "layout.json", R"(["pages"])"},
                      CorruptCase{"LayoutEmptyFile", "layout.json", ""},
                      CorruptCase{"PinnedObject", "pinned.json", R"({"pinned":["a"]})"},
                      CorruptCase{"PinnedBinary", "pinned.json", QByteArray("\x00\x01\xff", 3)}),
    [](const ::testing::TestParamInfo<CorruptCase> &info) { return std::string(info.param.name); });

TEST(StoredFileTest, SetAsideNeverReplacesAnEarlierBackup)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("layout.json"));
    // A fixed UTC time so backup names are predictable: the path plus ".corrupt-" plus date and
    // time digits.
    const QDateTime now(QDate(2024, 3, 1), QTime(12, 30, 5), Qt::UTC);
    const QString base = path + QStringLiteral(".corrupt-20240301-123005");
    writeFile(base, "first");
    writeFile(base + QStringLiteral("-2"), "second");
    writeFile(path, "third");

    // The bare name and "-2" are already taken, so this backup becomes "-3" and both earlier ones
    // keep their contents.
    EXPECT_EQ(StoredFile::setAside(path, now), base + QStringLiteral("-3"));
    EXPECT_EQ(readAll(base), QByteArray("first"));
    EXPECT_EQ(readAll(base + QStringLiteral("-2")), QByteArray("second"));
    EXPECT_EQ(readAll(base + QStringLiteral("-3")), QByteArray("third"));
    EXPECT_FALSE(QFileInfo::exists(path));
    // Once the file is gone, there is nothing to move and the result is an empty string.
    EXPECT_TRUE(StoredFile::setAside(path, now).isEmpty());
}

TEST(StoredFileTest, SetAsideMovesASymlinkNotItsTarget)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("elsewhere.txt"));
    writeFile(target, "outside");
    const QString link = dir.filePath(QStringLiteral("state/layout.json"));
    QDir().mkpath(dir.filePath(QStringLiteral("state")));
    // QFile::link makes a symbolic link, so the state file is a link to a file outside the folder.
    ASSERT_TRUE(QFile::link(target, link));

    // The overload without a time argument.
    const QString backup = StoredFile::setAside(link);
    ASSERT_FALSE(backup.isEmpty());
    // The backup is the link itself, and its target keeps its contents.
    EXPECT_TRUE(QFileInfo(backup).isSymLink());
    EXPECT_EQ(readAll(target), QByteArray("outside"));
}

// Copies of a file read in part, kept within one second, each get a name of
// their own: none replaces an earlier one, whatever stands at its name.
TEST(StoredFileTest, KeptCopiesNeverShareANameNorFollowALink)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("layout.json"));
    const QDateTime now(QDate(2024, 3, 1), QTime(12, 30, 5), Qt::UTC);
    const QString base = path + QStringLiteral(".corrupt-20240301-123005");
    writeFile(path, "in use");

    // keepCopy writes the given bytes under a new name and leaves the file at `path` as it was;
    // the second copy in the same second gets "-2".
    EXPECT_EQ(StoredFile::keepCopy(path, "first", now), base);
    EXPECT_EQ(StoredFile::keepCopy(path, "second", now), base + QStringLiteral("-2"));
    EXPECT_EQ(readAll(base), QByteArray("first"));
    EXPECT_EQ(readAll(base + QStringLiteral("-2")), QByteArray("second"));

    // Links planted at the next names: to a file of the user's, and to none.
    const QString precious = dir.filePath(QStringLiteral("profile"));
    const QString nowhere = dir.filePath(QStringLiteral("nowhere"));
    writeFile(precious, "export PATH=$HOME/bin:$PATH\n");
    ASSERT_TRUE(QFile::link(precious, base + QStringLiteral("-3")));
    ASSERT_TRUE(QFile::link(nowhere, base + QStringLiteral("-4")));
    // Names "-3" and "-4" are taken by links, so the copy skips both and lands on "-5" instead of
    // writing through either link.
    EXPECT_EQ(StoredFile::keepCopy(path, "third", now), base + QStringLiteral("-5"));
    EXPECT_EQ(readAll(precious), QByteArray("export PATH=$HOME/bin:$PATH\n"));
    // The dangling link was not followed, so no file was created at its target.
    EXPECT_FALSE(QFileInfo::exists(nowhere));
    EXPECT_TRUE(QFileInfo(base + QStringLiteral("-3")).isSymLink());
    EXPECT_EQ(readAll(base + QStringLiteral("-5")), QByteArray("third"));
    EXPECT_EQ(readAll(path), QByteArray("in use"));
}

// One way of naming the state directory; a nullopt environment leaves the variable unset.
struct DirectoryCase
{
    const char *name;
    QStringList arguments;
    std::optional<QString> environment;
    QString expected; // relative to the test's home; "@data" is $XDG_DATA_HOME/Tessellon
};

class LayoutStoreDirectoryTest : public ::testing::TestWithParam<DirectoryCase>
{
};

TEST_P(LayoutStoreDirectoryTest, Resolves)
{
    TempHome home;
    const DirectoryCase &c = GetParam();
    // A fresh, empty environment instead of the process one, so only the case's value is visible
    // to resolution.
    QProcessEnvironment environment;
    if (c.environment)
        environment.insert(QStringLiteral("APP_STATE_DIR"), *c.environment);
    // "@data" stands for the data directory under the test's home.
    const QString expected = c.expected == u"@data" ? home.filePath(QStringLiteral("data/Tessellon")) : c.expected;
    EXPECT_EQ(LayoutStore::resolveDirectory(c.arguments, environment).toStdString(), expected.toStdString());
}

// Worked cases: "--state-dir" as the last argument has no value, so the environment wins; "--show"
// is taken as a relative value and made absolute against the current directory; "rel/../state" is
// cleaned to "state" under the current directory.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutStoreDirectoryTest,
    ::testing::Values(
        DirectoryCase{"CommandLineFirst", {"tessellon", "--state-dir", "/cli"}, QString("/env"), "/cli"},
        DirectoryCase{"EmptyValueFallsToEnvironment", {"tessellon", "--state-dir", ""}, QString("/env"), "/env"},
        DirectoryCase{"LastArgumentFallsToEnvironment", {"tessellon", "--state-dir"}, QString("/env"), "/env"},
        DirectoryCase{"FirstOptionCounts", {"t", "--state-dir", "/one", "--state-dir", "/two"}, std::nullopt, "/one"},
        DirectoryCase{"ValueMayLookLikeAnOption", {"t", "--state-dir", "--show"}, std::nullopt,
                      QDir::current().absoluteFilePath("--show")},
        DirectoryCase{"EmptyEnvironmentCountsAsUnset", {"t"}, QString(""), "@data"},
        DirectoryCase{"NothingGivenUsesDataDirectory", {}, std::nullopt, "@data"},
        DirectoryCase{"RelativeMadeAbsolute", {"t"}, QString("rel/../state"), QDir::current().absoluteFilePath("state")}),
    [](const ::testing::TestParamInfo<DirectoryCase> &info) { return std::string(info.param.name); });

TEST(LayoutStoreDirectoryTest, ExplicitDirectoryWinsAndEmptyOneResolves)
{
    TempHome home;
    // ScopedEnv changes the real process environment, which the constructor consults when no
    // directory is given.
    ScopedEnv env;
    env.set("APP_STATE_DIR", home.filePath(QStringLiteral("env-state")));
    EXPECT_EQ(LayoutStore(home.filePath(QStringLiteral("given"))).directory(), home.filePath(QStringLiteral("given")));
    // An empty directory and the default constructor both resolve through the environment.
    EXPECT_EQ(LayoutStore(QString()).directory(), home.filePath(QStringLiteral("env-state")));
    EXPECT_EQ(LayoutStore().directory(), home.filePath(QStringLiteral("env-state")));
}

} // namespace
