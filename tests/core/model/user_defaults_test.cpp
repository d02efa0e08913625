/*
 * Exercises the settings store in its in-memory and file-backed forms with GoogleTest. The
 * in-memory tests check how one stored value reads back as integer, double, bool and text, and how
 * absent keys, lists, maps, foreign domains and refused values behave. Each file-backed test gets
 * a fresh temporary home from the fixture. Those tests cover persistence, merging between two
 * stores on one file, batching, skipping unchanged saves, and corrupt, partly readable and foreign
 * files. They also cover leftover temporary files, lock contention between forked processes, and a
 * lock or store path replaced by something that is not a regular file. LogCapture gathers the
 * store's log lines so each test can assert exactly which messages appear.
 */
#include "model/file_user_defaults.h"
#include "model/memory_user_defaults.h"
#include "support/temp_env.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Quiet NaN shared by the tests checking that a non-finite double reads back as a double but never
// as an integer or a bool, and is never written to disk.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// One stored value and what each typed read makes of it.
struct ConversionCase
{
    // Becomes the gtest case name through the instantiation's name generator, so it must be unique
    // and usable as an identifier.
    const char *name;
    QVariant stored;
    // std::nullopt in any typed field means that read must report no value for the stored one.
    std::optional<qint64> integer;
    std::optional<double> number;
    std::optional<bool> boolean;
    std::optional<QString> text;
};

// Parameterised fixture with no state of its own; each case builds a fresh MemoryUserDefaults.
class UserDefaultsConversionTest : public ::testing::TestWithParam<ConversionCase>
{
};

TEST_P(UserDefaultsConversionTest, TypedReads)
{
    const ConversionCase &c = GetParam();
    MemoryUserDefaults defaults;
    // ASSERT stops the case if the value is refused, since the typed reads below would then
    // compare against an absent key.
    ASSERT_TRUE(defaults.setObject(QStringLiteral("k"), c.stored));
    EXPECT_TRUE(defaults.contains(QStringLiteral("k")));
    // Each typed read returns a std::optional, so a row passes only when both presence and value
    // match.
    EXPECT_EQ(defaults.integer(QStringLiteral("k")), c.integer);
    EXPECT_EQ(defaults.doubleValue(QStringLiteral("k")), c.number);
    EXPECT_EQ(defaults.boolValue(QStringLiteral("k")), c.boolean);
    EXPECT_EQ(defaults.string(QStringLiteral("k")), c.text);
}

// Worked rows: 2.75 reads as integer 2 and -2.75 as -2, so doubles truncate toward zero; 1e300
// clamps to the qint64 maximum instead of overflowing; text is trimmed before parsing, so " 12 "
// gives 12 while string() returns it unpadded-as-stored; "Yes" and "false" parse only as bools;
// empty text and a list have no numeric or bool reading, and a list has no text reading either.
INSTANTIATE_TEST_SUITE_P(
    Cases, UserDefaultsConversionTest,
    ::testing::Values(
        ConversionCase{"Integer", 42, 42, 42.0, true, QString("42")},
        ConversionCase{"Zero", 0, 0, 0.0, false, QString("0")},
        ConversionCase{"Double", 2.75, 2, 2.75, true, QString("2.75")},
        ConversionCase{"NegativeDoubleTruncates", -2.75, -2, -2.75, true, QString("-2.75")},
        ConversionCase{"HugeDoubleSaturates", 1e300, std::numeric_limits<qint64>::max(), 1e300, true, QString("1e+300")},
        ConversionCase{"BoolTrue", true, 1, 1.0, true, QString("1")},
        ConversionCase{"NumericText", QString(" 12 "), 12, 12.0, true, QString(" 12 ")},
        ConversionCase{"FractionText", QString("3.5"), 3, 3.5, true, QString("3.5")},
        ConversionCase{"YesText", QString("Yes"), std::nullopt, std::nullopt, true, QString("Yes")},
        ConversionCase{"FalseText", QString("false"), std::nullopt, std::nullopt, false, QString("false")},
        ConversionCase{"WordText", QString("wide"), std::nullopt, std::nullopt, std::nullopt, QString("wide")},
        ConversionCase{"EmptyText", QString(""), std::nullopt, std::nullopt, std::nullopt, QString("")},
        ConversionCase{"List", QStringList{"a"}, std::nullopt, std::nullopt, std::nullopt, std::nullopt}),
    [](const ::testing::TestParamInfo<ConversionCase> &info) { return std::string(info.param.name); });

// Non-finite doubles, whether stored as numbers or spelled as text, never yield an integer; NaN
// also has no bool reading, though doubleValue still returns it.
TEST(UserDefaultsTest, NonFiniteNumbersAreNeverIntegers)
{
    MemoryUserDefaults defaults;
    defaults.setDouble(QStringLiteral("nan"), kNaN);
    defaults.setDouble(QStringLiteral("inf"), std::numeric_limits<double>::infinity());
    defaults.setString(QStringLiteral("infText"), QStringLiteral("inf"));
    EXPECT_FALSE(defaults.integer(QStringLiteral("nan")).has_value());
    EXPECT_FALSE(defaults.integer(QStringLiteral("inf")).has_value());
    EXPECT_FALSE(defaults.integer(QStringLiteral("infText")).has_value());
    EXPECT_FALSE(defaults.boolValue(QStringLiteral("nan")).has_value());
    // Checked with isnan because NaN compares unequal to itself, so EXPECT_EQ could never match
    // it.
    EXPECT_TRUE(std::isnan(*defaults.doubleValue(QStringLiteral("nan"))));
}

TEST(UserDefaultsTest, AbsenceListsDictionariesRemovalAndRefusal)
{
    MemoryUserDefaults defaults;
    EXPECT_FALSE(defaults.contains(QStringLiteral("missing")));
    EXPECT_FALSE(defaults.integer(QStringLiteral("missing")).has_value());
    EXPECT_FALSE(defaults.string(QStringLiteral("missing")).has_value());

    defaults.setStringList(QStringLiteral("list"), {"a", "b"});
    EXPECT_EQ(defaults.stringList(QStringLiteral("list")), (QStringList{"a", "b"}));
    // A list mixing text and a number is accepted as an object but has no string-list reading.
    defaults.setObject(QStringLiteral("mixed"), QVariantList{QString("a"), 1});
    EXPECT_FALSE(defaults.stringList(QStringLiteral("mixed")).has_value());
    defaults.setObject(QStringLiteral("map"), QVariantMap{{"x", 1}});
    // Integers inside a dictionary come back widened to qint64, which is why the expected map
    // spells the type.
    EXPECT_EQ(defaults.dictionary(QStringLiteral("map")), (QVariantMap{{"x", qint64(1)}}));

    // Setting a null QVariant removes the key, with the same result as removeObject below.
    defaults.setObject(QStringLiteral("list"), QVariant());
    EXPECT_FALSE(defaults.contains(QStringLiteral("list")));
    defaults.removeObject(QStringLiteral("map"));
    EXPECT_FALSE(defaults.contains(QStringLiteral("map")));

    LogCapture log;
    // A date-time is not a storable value: setObject returns false, stores nothing under the key
    // and logs a line naming it.
    EXPECT_FALSE(defaults.setObject(QStringLiteral("when"), QDateTime::currentDateTimeUtc()));
    EXPECT_FALSE(defaults.contains(QStringLiteral("when")));
    EXPECT_TRUE(log.contains(QStringLiteral("[settings] unsupported value key=when")));
}

TEST(UserDefaultsTest, ForeignDomainIsAbsentUnlessTheStoreHasIt)
{
    MemoryUserDefaults defaults;
    defaults.setInteger(QStringLiteral("springboard-columns"), 9);
    // A key in the store's own domain is not visible under a foreign domain; only
    // setPersistentDomain makes that domain's keys readable, and it leaves the own value alone (9
    // stays 9 while the domain holds 8).
    EXPECT_FALSE(defaults.value(QStringLiteral("springboard-columns"), QStringLiteral("com.apple.dock")).has_value());
    ASSERT_TRUE(defaults.setPersistentDomain(QStringLiteral("com.apple.dock"), {{"springboard-columns", 8}}));
    EXPECT_EQ(defaults.value(QStringLiteral("springboard-columns"), QStringLiteral("com.apple.dock")),
              QVariant(qint64(8)));
    EXPECT_FALSE(defaults.value(QStringLiteral("springboard-rows"), QStringLiteral("com.apple.dock")).has_value());
    EXPECT_EQ(defaults.integer(QStringLiteral("springboard-columns")), 9);
}

// Each test gets its own temporary home, and the store path lies two folders down inside it.
class FileUserDefaultsTest : public ::testing::Test
{
protected:
    TempHome home;
    QString path = home.filePath(QStringLiteral("prefs/sub/defaults.json"));
};

TEST_F(FileUserDefaultsTest, ValuesPersistAcrossInstances)
{
    {
        // The inner scope destroys the first store before the second opens the file, so every
        // setter must already have saved without an explicit synchronize.
        FileUserDefaults first(path);
        EXPECT_TRUE(first.dictionaryRepresentation().isEmpty());
        first.setInteger(QStringLiteral("i"), 7);
        // 0.1 + 0.2 is not exactly 0.3, so the exact comparison after reloading proves the double
        // round-trips bit for bit.
        first.setDouble(QStringLiteral("d"), 0.1 + 0.2);
        first.setDouble(QStringLiteral("whole"), 3.0);
        first.setBool(QStringLiteral("b"), false);
        first.setString(QStringLiteral("s"), QStringLiteral("/Applications/Ünï \"x\""));
        // A null QString is written and reads back as an empty string, not as an absent key.
        first.setString(QStringLiteral("empty"), QString());
        first.setStringList(QStringLiteral("l"), {"a", "/b"});
        first.setObject(QStringLiteral("m"), QVariantMap{{"nested", QVariantList{1, true}}});
        // A key added then removed must leave no trace in the file.
        first.setInteger(QStringLiteral("gone"), 1);
        first.removeObject(QStringLiteral("gone"));
    }
    FileUserDefaults second(path);
    EXPECT_EQ(second.object(QStringLiteral("i")), QVariant(qint64(7)));
    EXPECT_EQ(second.doubleValue(QStringLiteral("d")), 0.1 + 0.2);
    EXPECT_EQ(second.doubleValue(QStringLiteral("whole")), 3.0);
    EXPECT_EQ(second.object(QStringLiteral("b")), QVariant(false));
    EXPECT_EQ(second.string(QStringLiteral("s")), QStringLiteral("/Applications/Ünï \"x\""));
    EXPECT_EQ(second.string(QStringLiteral("empty")), QString(""));
    EXPECT_EQ(second.stringList(QStringLiteral("l")), (QStringList{"a", "/b"}));
    EXPECT_EQ(second.dictionary(QStringLiteral("m")),
              (QVariantMap{{"nested", QVariantList{qint64(1), true}}}));
    EXPECT_FALSE(second.contains(QStringLiteral("gone")));
}

// Two launchers share one file: each save writes only what its store
// changed, so neither reverts the other's settings, and a removal by one is
// not undone by the other's next save.
TEST_F(FileUserDefaultsTest, TwoStoresOnOneFileKeepEachOthersChanges)
{
    {
        // Seeded and closed first, so both later stores load the same three keys.
        FileUserDefaults seed(path);
        seed.setInteger(QStringLiteral("columns"), 7);
        seed.setString(QStringLiteral("shared"), QStringLiteral("start"));
        seed.setBool(QStringLiteral("doomed"), true);
    }
    FileUserDefaults first(path);
    FileUserDefaults second(path);
    first.setInteger(QStringLiteral("columns"), 9);
    second.setInteger(QStringLiteral("rows"), 4);
    // The removal must survive first's later saves, even though first loaded "doomed" while it was
    // still present.
    second.removeObject(QStringLiteral("doomed"));
    first.setString(QStringLiteral("shared"), QStringLiteral("first"));
    {
        // The batch defers second's save until the block ends; first then saves "scale" after it.
        const UserDefaults::Batch batch(second);
        second.setBool(QStringLiteral("flag"), true);
    }
    first.setDouble(QStringLiteral("scale"), 1.5);

    const QVariantMap expected{{"columns", qint64(9)}, {"rows", qint64(4)},     {"shared", QStringLiteral("first")},
                               {"flag", true},         {"scale", 1.5}};
    // A fresh reader sees the union of both stores' changes, without the removed key.
    EXPECT_EQ(FileUserDefaults(path).dictionaryRepresentation(), expected);
    // Each store took the other's saved values in with its own save.
    EXPECT_EQ(first.dictionaryRepresentation(), expected);
    // Second's last save came at the end of its batch, after first had saved columns=9, so second
    // read that value in.
    EXPECT_EQ(second.integer(QStringLiteral("columns")), 9);
}

TEST_F(FileUserDefaultsTest, DefaultLocationIsUnderTheConfigDirectory)
{
    // With no path argument the store lives under the temporary home's config base folder, in an
    // application folder, as defaults.json.
    EXPECT_EQ(FileUserDefaults().filePath(), home.filePath(QStringLiteral("config/Tessellon/defaults.json")));
}

TEST_F(FileUserDefaultsTest, BatchWritesOnceAtTheEnd)
{
    FileUserDefaults defaults(path);
    {
        // Batches nest: the inner one ending does not save, and nothing reaches disk until the
        // outermost one ends.
        const UserDefaults::Batch batch(defaults);
        defaults.setInteger(QStringLiteral("a"), 1);
        {
            const UserDefaults::Batch inner(defaults);
            defaults.setInteger(QStringLiteral("b"), 2);
        }
        EXPECT_FALSE(QFileInfo::exists(path));
    }
    // The exact bytes pin the format: two-space indentation, " : " between key and value, and a
    // trailing newline.
    EXPECT_EQ(readAll(path).toStdString(), "{\n  \"a\" : 1,\n  \"b\" : 2\n}\n");
}

// Values set on every start (that the launcher has run, the window's place)
// cost a new file and two flushes to disk each time if written unchanged.
TEST_F(FileUserDefaultsTest, SettingAValueAsItStandsWritesNothing)
{
    FileUserDefaults defaults(path);
    // Wraps the system writer's sync so it counts flushes; every save makes at least one sync
    // call, so an unchanged count means no save happened.
    int writes = 0;
    StoredFile::Writer writer = StoredFile::Writer::system();
    const auto sync = writer.sync;
    writer.sync = [&writes, sync](int fd) {
        ++writes;
        return sync(fd);
    };
    defaults.setWriter(writer);

    defaults.setBool(QStringLiteral("launched"), true);
    defaults.setStringList(QStringLiteral("l"), {"a", "b"});
    defaults.setDouble(QStringLiteral("d"), 0.5);
    // Flushes from three real changes; the identical repeats below must add none.
    const int first = writes;
    ASSERT_GT(first, 0);
    defaults.setBool(QStringLiteral("launched"), true);
    defaults.setStringList(QStringLiteral("l"), {"a", "b"});
    defaults.setDouble(QStringLiteral("d"), 0.5);
    // Removing a key that was never stored is also not a change.
    defaults.removeObject(QStringLiteral("never"));
    EXPECT_EQ(writes, first);

    // A change, and a removal, still write.
    defaults.setBool(QStringLiteral("launched"), false);
    EXPECT_GT(writes, first);
    const int changed = writes;
    defaults.removeObject(QStringLiteral("d"));
    EXPECT_GT(writes, changed);
    EXPECT_EQ(FileUserDefaults(path).dictionaryRepresentation(),
              (QVariantMap{{"launched", false}, {"l", QVariantList{"a", "b"}}}));
}

TEST_F(FileUserDefaultsTest, NonFiniteDoubleIsKeptInMemoryButNotWritten)
{
    {
        FileUserDefaults first(path);
        // NaN stays readable in memory but is left out when writing, while "kept" still reaches
        // the file.
        first.setDouble(QStringLiteral("nan"), kNaN);
        first.setInteger(QStringLiteral("kept"), 1);
        EXPECT_TRUE(first.contains(QStringLiteral("nan")));
    }
    LogCapture log;
    FileUserDefaults second(path);
    EXPECT_FALSE(second.contains(QStringLiteral("nan")));
    EXPECT_EQ(second.integer(QStringLiteral("kept")), 1);
    // Leaving the NaN out leaves nothing unreadable in the file, so loading logs no line.
    EXPECT_TRUE(log.lines().isEmpty());
}

// The contents are written verbatim as the whole store file before the store opens it.
struct CorruptDefaultsCase
{
    const char *name;
    QByteArray contents;
};

class FileUserDefaultsCorruptTest : public FileUserDefaultsTest,
                                    public ::testing::WithParamInterface<CorruptDefaultsCase>
{
};

TEST_P(FileUserDefaultsCorruptTest, IsMovedAsideLoggedAndNeverOverwritten)
{
    writeFile(path, GetParam().contents);
    LogCapture log;
    FileUserDefaults defaults(path);
    // An unreadable file loads as an empty store, with exactly one log line naming the file.
    EXPECT_TRUE(defaults.dictionaryRepresentation().isEmpty());
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().startsWith(QStringLiteral("[settings] unreadable defaults file=") + path));

    // The original is moved aside under a name with a ".corrupt-" suffix in the same folder, and
    // exactly one such copy must exist.
    const QStringList backups =
        QDir(QFileInfo(path).absolutePath()).entryList({QStringLiteral("defaults.json.corrupt-*")}, QDir::Files);
    ASSERT_EQ(backups.size(), 1);
    const QString backup = QFileInfo(path).absolutePath() + QLatin1Char('/') + backups.first();
    EXPECT_EQ(readAll(backup), GetParam().contents);

    // Saving after recovery writes a fresh file at the original path, which a new store reads
    // back, and leaves the backup's bytes untouched.
    defaults.setInteger(QStringLiteral("fresh"), 1);
    EXPECT_EQ(FileUserDefaults(path).integer(QStringLiteral("fresh")), 1);
    EXPECT_EQ(readAll(backup), GetParam().contents);
}

// Cases cover an object cut off midway, valid JSON that is not an object, an empty file, and
// non-text bytes; the explicit length 10 keeps the embedded zero byte in the array.
INSTANTIATE_TEST_SUITE_P(Cases, FileUserDefaultsCorruptTest,
                         ::testing::Values(CorruptDefaultsCase{"Truncated", "{\"Tessellon.columns\": 8,"},
                                           CorruptDefaultsCase{"NotAnObject", "[1, 2]"},
                                           CorruptDefaultsCase{"Empty", ""},
                                           CorruptDefaultsCase{"Binary", QByteArray("bplist00\x00\xd1", 10)}),
                         [](const ::testing::TestParamInfo<CorruptDefaultsCase> &info) {
                             return std::string(info.param.name);
                         });

// A byte that is not UTF-8 in one text (a path written by another tool, or
// by hand in another encoding) costs that character, not every setting; the
// file as it was is kept aside before the next save replaces it.
TEST_F(FileUserDefaultsTest, AStrayByteCostsOnlyItsCharacterAndTheOriginalIsKept)
{
    // Only the \xE9 byte is not valid UTF-8; the rest of the file is well-formed JSON.
    const QByteArray original = "{\"Tessellon.columns\": 8,\n \"Tessellon.source\": \"/opt/Caf\xE9 apps\",\n"
                                " \"Tessellon.sound\": true}\n";
    writeFile(path, original);
    const QString folder = QFileInfo(path).absolutePath();
    const auto backups = [&] {
        return QDir(folder).entryList({QStringLiteral("defaults.json.corrupt-*")}, QDir::Files);
    };
    LogCapture log;
    FileUserDefaults defaults(path);
    EXPECT_EQ(defaults.integer(QStringLiteral("Tessellon.columns")), 8);
    // The bad byte becomes U+FFFD, the replacement character, while the other two keys load
    // unchanged.
    EXPECT_EQ(defaults.string(QStringLiteral("Tessellon.source")), QStringLiteral("/opt/Caf\uFFFD apps"));
    EXPECT_EQ(defaults.boolValue(QStringLiteral("Tessellon.sound")), true);
    ASSERT_EQ(log.lines().size(), 1);
    // The log line gives the offset of the bad byte within the file, computed here with indexOf on
    // the original bytes.
    EXPECT_TRUE(log.lines().first().startsWith(QStringLiteral("[settings] partly readable defaults file=") + path +
                                               QStringLiteral(" at=byte %1 ").arg(original.indexOf('\xE9'))))
        << log.lines().first().toStdString();
    ASSERT_EQ(backups().size(), 1);
    const QString backup = folder + QLatin1Char('/') + backups().first();
    EXPECT_EQ(readAll(backup), original);

    // The file is written back as read, so the next start keeps no second copy.
    const FileUserDefaults reread(path);
    // Reopening sees the same values and adds no log line, since the rewritten file is now valid
    // UTF-8.
    EXPECT_EQ(reread.dictionaryRepresentation(), defaults.dictionaryRepresentation());
    EXPECT_EQ(log.lines().size(), 1) << log.lines().join(QLatin1Char('\n')).toStdString();
    // A later save rewrites the store but neither adds a second backup nor alters the first.
    defaults.setInteger(QStringLiteral("Tessellon.rows"), 6);
    EXPECT_EQ(FileUserDefaults(path).integer(QStringLiteral("Tessellon.rows")), 6);
    EXPECT_EQ(backups().size(), 1);
    EXPECT_EQ(readAll(backup), original);

    // Another application's file is read the same way and never copied.
    const QString domainFile = folder + QStringLiteral("/com.apple.dock.json");
    // A foreign domain file with an invalid byte still yields its other keys, and no copy of it is
    // made beside it.
    writeFile(domainFile, "{\"springboard-rows\": 5, \"name\": \"\xFF\"}");
    EXPECT_EQ(defaults.value(QStringLiteral("springboard-rows"), QStringLiteral("com.apple.dock")),
              QVariant(qint64(5)));
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("com.apple.dock.json.*")}, QDir::Files), QStringList());
}

// A value this store cannot hold (a null inside a list or a dictionary, which
// another tool may write) costs that key, not the file: it is named once and
// the file as it was is kept aside before any save rewrites it.
struct UnsupportedValueCase
{
    const char *name;
    // The top-level key holding the bad value; json is spliced in raw as that key's value.
    const char *key;
    const char *json;
};

class FileUserDefaultsUnsupportedValueTest : public FileUserDefaultsTest,
                                             public ::testing::WithParamInterface<UnsupportedValueCase>
{
};

TEST_P(FileUserDefaultsUnsupportedValueTest, IsNamedAndTheOriginalIsKept)
{
    const QByteArray original = QByteArray("{\"") + GetParam().key + "\": " + GetParam().json +
                                ",\n \"Tessellon.columns\": 8}\n";
    writeFile(path, original);
    const QString folder = QFileInfo(path).absolutePath();
    LogCapture log;
    FileUserDefaults defaults(path);
    EXPECT_EQ(defaults.integer(QStringLiteral("Tessellon.columns")), 8);
    defaults.setInteger(QStringLiteral("Tessellon.rows"), 6);
    // synchronize forces a save; by then the original must be kept aside and the unsupported key
    // dropped from what is written.
    ASSERT_TRUE(defaults.synchronize());

    ASSERT_EQ(log.lines().size(), 1) << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log.lines().first().startsWith(QStringLiteral("[settings] partly readable defaults file=") + path +
                                               QStringLiteral(" at=key ") + QString::fromLatin1(GetParam().key)))
        << log.lines().first().toStdString();
    const QStringList backups = QDir(folder).entryList({QStringLiteral("defaults.json.corrupt-*")}, QDir::Files);
    ASSERT_EQ(backups.size(), 1);
    EXPECT_EQ(readAll(folder + QLatin1Char('/') + backups.first()), original);
    // The reread holds only the readable key and the new one; the bad key is gone from the file.
    EXPECT_EQ(FileUserDefaults(path).dictionaryRepresentation(),
              (QVariantMap{{"Tessellon.columns", qint64(8)}, {"Tessellon.rows", qint64(6)}}));
}

// Nulls directly in a list, in a dictionary and nested two levels down, plus unpaired surrogate
// escapes in a string, a list element and a dictionary key.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileUserDefaultsUnsupportedValueTest,
    ::testing::Values(UnsupportedValueCase{"NullInAList", "Other.list", "[1, null]"},
                      UnsupportedValueCase{"NullInADictionary", "Other.map", "{\"a\": 1, \"b\": null}"},
                      UnsupportedValueCase{"NullDeepInside", "Other.deep", "[{\"c\": [null]}]"},
                      // JSON may escape half of a surrogate pair, which no
                      // UTF-8 file can hold.
                      UnsupportedValueCase{"LoneSurrogate", "Other.text", "\"a\\ud88d\""},
                      UnsupportedValueCase{"LoneSurrogateInAList", "Other.list", "[\"\\udc00\"]"},
                      UnsupportedValueCase{"LoneSurrogateAsAKeyInside", "Other.map", "{\"\\ud800\": 1}"}),
    [](const ::testing::TestParamInfo<UnsupportedValueCase> &info) { return std::string(info.param.name); });

// A save killed midway leaves its temporary file. Other launchers may be saving
// the same file at this moment, so only an old one is removed.
TEST_F(FileUserDefaultsTest, OnlyOldLeftoverTemporaryFilesGo)
{
    const QString folder = QFileInfo(path).absolutePath();
    const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-3600);
    // Writes a file, then backdates its modification time; a failing ASSERT inside only returns
    // from the lambda, so the test carries on.
    const auto leave = [&](const QString &name, const QDateTime &modified) {
        writeFile(folder + QLatin1Char('/') + name, "a save cut short");
        QFile file(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    };
    // An hour-old leftover of this store, the only one expected to be removed.
    leave(QStringLiteral(".defaults.json.Ab12Z9"), old);
    // A fresh leftover may be another process's save still in progress, so it stays.
    leave(QStringLiteral(".defaults.json.Cd34Y8"), QDateTime::currentDateTimeUtc());
    // Old, but named for another file, so it is not this store's to remove.
    leave(QStringLiteral(".layout.json.Ef56X7"), old);
    writeFile(path, "{\"kept\": 1}");

    LogCapture log;
    FileUserDefaults defaults(path);
    EXPECT_EQ(defaults.integer(QStringLiteral("kept")), 1);
    // QDir::Hidden is needed because the leftovers' names start with a dot.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral(".defaults.json.Cd34Y8"), QStringLiteral(".layout.json.Ef56X7"),
                           QStringLiteral("defaults.json")}));
    // Exactly one log line, naming the one removed file.
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("[settings] removed leftover temporary file=") + folder +
                                       QStringLiteral("/.defaults.json.Ab12Z9")});
}

TEST_F(FileUserDefaultsTest, ForeignDomainsAreFilesBesideTheStore)
{
    FileUserDefaults defaults(path);
    const QString dock = QStringLiteral("com.apple.dock");
    EXPECT_FALSE(defaults.value(QStringLiteral("springboard-columns"), dock).has_value());

    // A foreign domain is read from <domain>.json in the store's folder; value() returns what is
    // stored, so the padded " 6 " stays text.
    writeFile(QFileInfo(path).absolutePath() + QStringLiteral("/com.apple.dock.json"),
              R"({"springboard-columns": 8, "springboard-rows": " 6 "})");
    EXPECT_EQ(defaults.value(QStringLiteral("springboard-columns"), dock), QVariant(qint64(8)));
    EXPECT_EQ(defaults.value(QStringLiteral("springboard-rows"), dock), QVariant(QStringLiteral(" 6 ")));

    // setPersistentDomain writes such a file, and a separate store then reads it.
    ASSERT_TRUE(defaults.setPersistentDomain(QStringLiteral("com.apple.AppleMultitouchTrackpad"),
                                             {{"TrackpadFourFingerPinchGesture", 2}}));
    EXPECT_EQ(FileUserDefaults(path).value(QStringLiteral("TrackpadFourFingerPinchGesture"),
                                           QStringLiteral("com.apple.AppleMultitouchTrackpad")),
              QVariant(qint64(2)));

    LogCapture log;
    // Names that climb out, contain a slash, are empty, or match the store's own base name are
    // refused for both writing and reading.
    for (const QString &bad : {QStringLiteral("../escape"), QStringLiteral("a/b"), QStringLiteral(""),
                               QStringLiteral("defaults")}) {
        EXPECT_FALSE(defaults.setPersistentDomain(bad, {{"k", 1}})) << bad.toStdString();
        EXPECT_FALSE(defaults.value(QStringLiteral("k"), bad).has_value());
    }
    // The climbing name must not have created a file one folder up.
    EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral("prefs/escape.json"))));
    // None of the refused domain writes touched the store's own keys.
    EXPECT_TRUE(defaults.dictionaryRepresentation().isEmpty());
}

TEST_F(FileUserDefaultsTest, UnreadableForeignDomainIsLeftInPlaceUntilReplaced)
{
    FileUserDefaults defaults(path);
    const QString domainFile = QFileInfo(path).absolutePath() + QStringLiteral("/com.apple.dock.json");
    writeFile(domainFile, "{broken");
    LogCapture log;
    // Reading a broken domain file logs once and returns no value, leaving the file's bytes as
    // they were.
    EXPECT_FALSE(defaults.value(QStringLiteral("springboard-rows"), QStringLiteral("com.apple.dock")).has_value());
    EXPECT_EQ(log.lines().size(), 1);
    EXPECT_EQ(readAll(domainFile), QByteArray("{broken"));

    // Replacing the domain first moves the broken file aside with a ".corrupt-" suffix, then
    // writes the new values.
    ASSERT_TRUE(defaults.setPersistentDomain(QStringLiteral("com.apple.dock"), {{"springboard-rows", 6}}));
    const QStringList backups = QDir(QFileInfo(path).absolutePath())
                                    .entryList({QStringLiteral("com.apple.dock.json.corrupt-*")}, QDir::Files);
    ASSERT_EQ(backups.size(), 1);
    EXPECT_EQ(readAll(QFileInfo(path).absolutePath() + QLatin1Char('/') + backups.first()), QByteArray("{broken"));
    EXPECT_EQ(defaults.value(QStringLiteral("springboard-rows"), QStringLiteral("com.apple.dock")), QVariant(qint64(6)));
}

TEST_F(FileUserDefaultsTest, FailedWriteIsLoggedAndReported)
{
    // The store's directory is taken by a file.
    writeFile(home.filePath(QStringLiteral("prefs/sub")), "file");
    // A plain file sits where the store's parent folder should be, so the folder cannot be created
    // and every save fails.
    FileUserDefaults defaults(path);
    LogCapture log;
    defaults.setInteger(QStringLiteral("a"), 1);
    // The value stays readable in memory although its save failed.
    EXPECT_EQ(defaults.integer(QStringLiteral("a")), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("[settings] defaults save failed")));
    // synchronize reports the failed save as false.
    EXPECT_FALSE(defaults.synchronize());
    // The blocking file is left exactly as it was.
    EXPECT_EQ(readAll(home.filePath(QStringLiteral("prefs/sub"))), QByteArray("file"));
}

// Launchers saving one file at the same moment, each its own keys, one save
// after another: every key of each is in the file afterwards. A save reads
// the file and writes it back whole, so without the lock one process's save
// landing between the other's read and write drops that key for good.
TEST_F(FileUserDefaultsTest, ProcessesSavingAtOnceKeepEveryKey)
{
    // Two processes each saving 100 keys, one save per key, give many chances for one save to fall
    // between the other's read and write.
    constexpr int kWriters = 2;
    constexpr int kKeysEach = 100;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    int start[2];
    // A start gate: children block in read until every write end is closed, then read returns
    // end-of-file and all of them start together.
    ASSERT_EQ(::pipe2(start, O_CLOEXEC), 0);
    std::vector<pid_t> writers;
    for (int writer = 0; writer < kWriters; ++writer) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Every writer starts when the test closes the pipe.
            ::close(start[1]);
            char byte = 0;
            // Retries only on EINTR; end-of-file or any other error lets the writer go.
            while (::read(start[0], &byte, 1) < 0 && errno == EINTR) {
            }
            {
                // Each setInteger saves at once, so each child makes kKeysEach separate lock, read
                // and write rounds.
                FileUserDefaults defaults(path);
                for (int i = 0; i < kKeysEach; ++i)
                    defaults.setInteger(QStringLiteral("writer%1.key%2").arg(writer).arg(i), i);
            }
            ::_exit(0);
        }
        if (pid > 0)
            writers.push_back(pid);
        // A failed fork records a failure but the loop carries on; only children that started are
        // waited for.
        EXPECT_GT(pid, 0) << std::strerror(errno);
    }
    ::close(start[0]);
    ::close(start[1]);
    // The writers' ends are what is waited for; the ceiling only ends one
    // that hangs.
    QDeadlineTimer ceiling(std::chrono::minutes(3));
    for (const pid_t pid : writers) {
        int status = 0;
        pid_t ended = 0;
        // Polls every 20 ms with WNOHANG so one shared three-minute ceiling bounds the whole wait,
        // not each child separately.
        while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0 && !ceiling.hasExpired())
            ::usleep(20 * 1000);
        // A child still running at the ceiling is killed and reaped so it does not outlive the
        // test.
        if (ended == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            ADD_FAILURE() << "a writer did not end";
            continue;
        }
        // Each child must have exited normally with status 0.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }

    const QVariantMap saved = FileUserDefaults(path).dictionaryRepresentation();
    QStringList lost;
    for (int writer = 0; writer < kWriters; ++writer) {
        for (int i = 0; i < kKeysEach; ++i) {
            const QString key = QStringLiteral("writer%1.key%2").arg(writer).arg(i);
            // A key counts as lost if it is missing or holds anything other than its own index as
            // qint64.
            if (saved.value(key) != QVariant(qint64(i)))
                lost.append(key);
        }
    }
    // Comparing the joined list with an empty string prints every lost key when the check fails.
    EXPECT_EQ(lost.join(QLatin1Char(' ')).toStdString(), "");
}

// Something other than a lock file at the lock's name (a folder, a link):
// the lock cannot be had, which is said once, and nothing is written without
// it; the changes stay in memory and are saved once it can be had.
struct PlantedLockCase
{
    const char *name;
    const char *kind; // "folder", "link", "dangling-link"
};

class FileUserDefaultsPlantedLockTest : public FileUserDefaultsTest,
                                        public ::testing::WithParamInterface<PlantedLockCase>
{
};

TEST_P(FileUserDefaultsPlantedLockTest, ChangesWaitInMemoryUntilTheLockCanBeHad)
{
    // Exact bytes, so the later comparison proves the file was not rewritten.
    const QByteArray before = "{\n  \"kept\" : 1\n}\n";
    writeFile(path, before);
    // The lock lives beside the store, named after it with a ".lock" suffix.
    const QString lock = path + QStringLiteral(".lock");
    const QString target = home.filePath(QStringLiteral("target"));
    const std::string kind = GetParam().kind;
    // A folder at the lock name, or a symlink to a target that exists (link) or does not
    // (dangling-link).
    if (kind == "folder") {
        ASSERT_TRUE(QDir().mkpath(lock));
    } else {
        if (kind == "link")
            writeFile(target, "precious");
        ASSERT_TRUE(QFile::link(target, lock));
    }

    FileUserDefaults defaults(path);
    LogCapture log;
    defaults.setInteger(QStringLiteral("a"), 1);
    defaults.setInteger(QStringLiteral("b"), 2);
    // Both sets and the synchronize fail to lock, yet only one log line is expected across all
    // three attempts.
    EXPECT_FALSE(defaults.synchronize());
    EXPECT_EQ(defaults.integer(QStringLiteral("b")), 2);
    ASSERT_EQ(log.lines().size(), 1) << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log.lines().first().startsWith(QStringLiteral("[settings] cannot lock defaults file=") + path
                                               + QStringLiteral(" lock=") + lock))
        << log.lines().first().toStdString();
    // Nothing was written through the link either: its target keeps its bytes or stays absent.
    EXPECT_EQ(readAll(path), before);
    if (kind == "link")
        EXPECT_EQ(readAll(target), QByteArray("precious"));
    else if (kind == "dangling-link")
        EXPECT_FALSE(QFileInfo::exists(target));

    // Once the lock can be had, the next save takes every change along.
    if (kind == "folder")
        ASSERT_TRUE(QDir(lock).removeRecursively());
    else
        ASSERT_TRUE(QFile::remove(lock));
    // The first save after the lock is freed carries a, b and c together and keeps the file's own
    // key.
    defaults.setInteger(QStringLiteral("c"), 3);
    EXPECT_EQ(FileUserDefaults(path).dictionaryRepresentation(),
              (QVariantMap{{"kept", qint64(1)}, {"a", qint64(1)}, {"b", qint64(2)}, {"c", qint64(3)}}));
    // The successful save adds no log line.
    EXPECT_EQ(log.lines().size(), 1) << log.lines().join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, FileUserDefaultsPlantedLockTest,
                         ::testing::Values(PlantedLockCase{"Folder", "folder"},
                                           PlantedLockCase{"LinkToAFile", "link"},
                                           PlantedLockCase{"DanglingLink", "dangling-link"}),
                         [](const ::testing::TestParamInfo<PlantedLockCase> &info) {
                             return std::string(info.param.name);
                         });

// The file turned into something that cannot be read after the store was
// made: it is kept in place, never replaced by a save; the changes stay in
// memory.
struct LaterUnreadableCase
{
    const char *name;
    const char *kind; // "dangling-link", "fifo"
};

class FileUserDefaultsLaterUnreadableTest : public FileUserDefaultsTest,
                                            public ::testing::WithParamInterface<LaterUnreadableCase>
{
};

TEST_P(FileUserDefaultsLaterUnreadableTest, IsKeptInPlaceAndNotSavedOver)
{
    // The store is made while the path is a regular file, which the first save creates; that file
    // is then swapped for a FIFO or a dangling symlink.
    FileUserDefaults defaults(path);
    defaults.setInteger(QStringLiteral("a"), 1);
    ASSERT_TRUE(QFileInfo(path).isFile());
    ASSERT_TRUE(QFile::remove(path));
    const QString target = home.filePath(QStringLiteral("gone"));
    // encodeName gives the path's bytes for the POSIX calls below.
    const QByteArray name = QFile::encodeName(path);
    if (std::string(GetParam().kind) == "fifo")
        ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
    else
        ASSERT_TRUE(QFile::link(target, path));
    // lstat describes the planted entry itself rather than anything a link points to, so its inode
    // and mode identify it.
    struct stat planted {};
    ASSERT_EQ(::lstat(name.constData(), &planted), 0);

    LogCapture log;
    defaults.setInteger(QStringLiteral("b"), 2);
    // The save fails because the path cannot be read, and the value stays in memory.
    EXPECT_FALSE(defaults.synchronize());
    EXPECT_EQ(defaults.integer(QStringLiteral("b")), 2);
    EXPECT_TRUE(log.contains(QStringLiteral("[settings] unreadable defaults file=") + path))
        << log.lines().join(QLatin1Char('\n')).toStdString();
    struct stat after {};
    ASSERT_EQ(::lstat(name.constData(), &after), 0);
    // Same inode and same mode mean the save neither replaced nor removed the planted entry.
    EXPECT_EQ(after.st_ino, planted.st_ino);
    EXPECT_EQ(after.st_mode, planted.st_mode);
    // The dangling link was not followed to create its target.
    EXPECT_FALSE(QFileInfo::exists(target));
}

INSTANTIATE_TEST_SUITE_P(Cases, FileUserDefaultsLaterUnreadableTest,
                         ::testing::Values(LaterUnreadableCase{"DanglingLink", "dangling-link"},
                                           LaterUnreadableCase{"Fifo", "fifo"}),
                         [](const ::testing::TestParamInfo<LaterUnreadableCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
