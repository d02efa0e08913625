#include "support/temp_env.h"
#include "support/test_files.h"
#include "trash/freedesktop_trash.h"
#include "uninstall/mount_table.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool exists(const QString &path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// The original path a .trashinfo record names, decoded.
QString originalPathIn(const QByteArray &info)
{
    const QRegularExpression line(QStringLiteral("^Path=(.*)$"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromUtf8(info));
    return match.hasMatch() ? QUrl::fromPercentEncoding(match.captured(1).toUtf8()) : QString();
}

// What a file manager does to restore: the record names where it came from.
void restore(const TrashOutcome &outcome)
{
    const QString original = originalPathIn(readAll(outcome.infoPath));
    ASSERT_FALSE(original.isEmpty());
    ASSERT_EQ(std::rename(QFile::encodeName(outcome.trashedPath).constData(), QFile::encodeName(original).constData()), 0);
    QFile::remove(outcome.infoPath);
}

class FreedesktopTrashTest : public testing::Test
{
protected:
    TempHome m_home;
    QString homeTrash() const { return m_home.filePath(QStringLiteral("data/Trash")); }
};

TEST_F(FreedesktopTrashTest, MovesIntoTheHomeTrashWithARecordThatRestores)
{
    const QString file = m_home.filePath(QStringLiteral("work/My Notes 100% é.txt"));
    const QString folder = m_home.filePath(QStringLiteral("work/Example.app"));
    writeFile(file, "notes");
    writeFile(folder + QStringLiteral("/Contents/Info.plist"), "plist");

    FreedesktopTrash trash(FreedesktopTrash::defaultHomeTrash(),
                           [] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); });
    EXPECT_EQ(trash.homeTrash(), homeTrash());
    const QList<TrashOutcome> outcomes = trash.moveToTrash({file, folder});
    ASSERT_EQ(outcomes.size(), 2);
    for (const TrashOutcome &outcome : outcomes) {
        ASSERT_TRUE(outcome.moved) << outcome.reason.toStdString();
        EXPECT_FALSE(exists(outcome.path));
        EXPECT_EQ(QFileInfo(outcome.trashedPath).path(), homeTrash() + QStringLiteral("/files"));
        EXPECT_EQ(outcome.infoPath, homeTrash() + QStringLiteral("/info/") + QFileInfo(outcome.trashedPath).fileName()
                                        + QStringLiteral(".trashinfo"));
    }
    EXPECT_EQ(readAll(outcomes.at(0).infoPath),
              "[Trash Info]\nPath=" + QUrl::toPercentEncoding(file, "/") + "\nDeletionDate=2026-03-04T05:06:07\n");
    EXPECT_TRUE(readAll(outcomes.at(0).infoPath).contains("My%20Notes%20100%25%20%C3%A9.txt"));
    EXPECT_EQ(readAll(outcomes.at(1).trashedPath + QStringLiteral("/Contents/Info.plist")), "plist");

    for (const TrashOutcome &outcome : outcomes)
        restore(outcome);
    EXPECT_EQ(readAll(file), "notes");
    EXPECT_EQ(readAll(folder + QStringLiteral("/Contents/Info.plist")), "plist");
}

TEST_F(FreedesktopTrashTest, SameNamesGetTheirOwnPlaces)
{
    const QString first = m_home.filePath(QStringLiteral("a/report.txt"));
    const QString second = m_home.filePath(QStringLiteral("b/report.txt"));
    const QString third = m_home.filePath(QStringLiteral("c/report.txt"));
    writeFile(first, "1");
    writeFile(second, "2");
    writeFile(third, "3");
    FreedesktopTrash trash(homeTrash());
    const QList<TrashOutcome> outcomes = trash.moveToTrash({first, second, third});
    QSet<QString> places;
    for (const TrashOutcome &outcome : outcomes) {
        ASSERT_TRUE(outcome.moved) << outcome.reason.toStdString();
        places.insert(outcome.trashedPath);
        EXPECT_EQ(originalPathIn(readAll(outcome.infoPath)), outcome.path);
    }
    EXPECT_EQ(places.size(), 3);
    EXPECT_EQ(readAll(outcomes.at(1).trashedPath), "2");
}

TEST_F(FreedesktopTrashTest, LinksGoAsLinksAndTheirTargetsStay)
{
    const QString target = m_home.filePath(QStringLiteral("keep/data.txt"));
    writeFile(target, "keep");
    const QString link = m_home.filePath(QStringLiteral("work/link"));
    QDir().mkpath(QFileInfo(link).path());
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
    const TrashOutcome outcome = FreedesktopTrash(homeTrash()).moveToTrash({link}).constFirst();
    ASSERT_TRUE(outcome.moved) << outcome.reason.toStdString();
    EXPECT_TRUE(QFileInfo(outcome.trashedPath).isSymLink());
    EXPECT_EQ(readAll(target), "keep");
}

TEST_F(FreedesktopTrashTest, PathsThatCannotGoStayAndSayWhy)
{
    const QString inside = homeTrash() + QStringLiteral("/files/old.txt");
    writeFile(inside, "old");
    const QString dataHome = m_home.filePath(QStringLiteral("data"));
    FreedesktopTrash trash(homeTrash());
    const QList<TrashOutcome> outcomes = trash.moveToTrash(
        {QStringLiteral("relative/path"), m_home.filePath(QStringLiteral("missing")), inside, dataHome, QStringLiteral("/")});
    ASSERT_EQ(outcomes.size(), 5);
    for (const TrashOutcome &outcome : outcomes) {
        EXPECT_FALSE(outcome.moved) << outcome.path.toStdString();
        EXPECT_FALSE(outcome.reason.isEmpty());
    }
    EXPECT_EQ(readAll(inside), "old");
    EXPECT_TRUE(QDir(homeTrash() + QStringLiteral("/info")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).isEmpty());
}

// The record that restores an item is written before the item moves: when
// it cannot be written (here the process may not write more than a few
// bytes to any file), nothing moves and no half record is left.
TEST_F(FreedesktopTrashTest, NothingMovesWhenItsRecordCannotBeWritten)
{
    const QString file = m_home.filePath(QStringLiteral("work/Library/Caches/com.example.editor"));
    writeFile(file, "cache");
    FreedesktopTrash trash(homeTrash());
    // The Trash's folders exist before the limit applies.
    ASSERT_TRUE(QDir().mkpath(homeTrash() + QStringLiteral("/files")));
    ASSERT_TRUE(QDir().mkpath(homeTrash() + QStringLiteral("/info")));

    struct rlimit saved = {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = saved;
    tiny.rlim_cur = 8;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const QList<TrashOutcome> outcomes = {trash.moveToTrash({file}).constFirst(),
                                          trash.moveToTrashWithin(m_home.filePath(QStringLiteral("work/Library")), {file})
                                              .constFirst()};
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousSignal);

    for (const TrashOutcome &outcome : outcomes) {
        EXPECT_FALSE(outcome.moved);
        EXPECT_TRUE(outcome.reason.contains(QStringLiteral("record"))) << outcome.reason.toStdString();
    }
    EXPECT_EQ(readAll(file), "cache");
    EXPECT_TRUE(QDir(homeTrash() + QStringLiteral("/files")).isEmpty());
    EXPECT_TRUE(QDir(homeTrash() + QStringLiteral("/info")).isEmpty());
}

// Every folder from the given root down is opened without following links.
TEST_F(FreedesktopTrashTest, WithinARootNoLinkOnTheWayIsFollowed)
{
    writeFile(m_home.filePath(QStringLiteral("outside/item/keep.txt")), "keep");
    QDir().mkpath(m_home.filePath(QStringLiteral("root")));
    ASSERT_EQ(::symlink("../outside", QFile::encodeName(m_home.filePath(QStringLiteral("root/via"))).constData()), 0);
    writeFile(m_home.filePath(QStringLiteral("root/real/item")), "mine");
    FreedesktopTrash trash(homeTrash());
    const QString root = m_home.filePath(QStringLiteral("root"));
    const QList<TrashOutcome> outcomes = trash.moveToTrashWithin(
        root, {root + QStringLiteral("/via/item"), m_home.filePath(QStringLiteral("outside/item")), root + QStringLiteral("/real/item")});
    ASSERT_EQ(outcomes.size(), 3);
    EXPECT_FALSE(outcomes.at(0).moved);
    EXPECT_FALSE(outcomes.at(1).moved) << "not below the root";
    EXPECT_TRUE(outcomes.at(2).moved) << outcomes.at(2).reason.toStdString();
    EXPECT_EQ(readAll(m_home.filePath(QStringLiteral("outside/item/keep.txt"))), "keep");
}

// A name that another program takes in the Trash after it was found free,
// right before the rename, is never overwritten: the item takes the next
// free name, and no record is left for the name it gave up.
TEST_F(FreedesktopTrashTest, ANameTakenJustBeforeTheRenameIsNeverOverwritten)
{
    const QString file = m_home.filePath(QStringLiteral("work/report.txt"));
    writeFile(file, "mine");
    FreedesktopTrash trash(homeTrash());
    QStringList planted;
    trash.setBeforeRename([&planted](const QString &files, const QString &name) {
        if (!planted.isEmpty())
            return;
        planted << files + QLatin1Char('/') + name;
        writeFile(planted.constFirst(), "theirs");
    });
    const TrashOutcome outcome = trash.moveToTrash({file}).constFirst();
    ASSERT_EQ(planted, QStringList{homeTrash() + QStringLiteral("/files/report.txt")});
    EXPECT_EQ(readAll(planted.constFirst()), "theirs");
    ASSERT_TRUE(outcome.moved) << outcome.reason.toStdString();
    EXPECT_EQ(outcome.trashedPath, homeTrash() + QStringLiteral("/files/report.txt.2"));
    EXPECT_EQ(readAll(outcome.trashedPath), "mine");
    EXPECT_EQ(originalPathIn(readAll(outcome.infoPath)), file);
    EXPECT_FALSE(exists(homeTrash() + QStringLiteral("/info/report.txt.trashinfo")));
}

// A name may take all the bytes a folder allows, but its record adds
// ".trashinfo" to the name it takes in the Trash: that name is shortened,
// never inside a character, and the record still names the whole original.
TEST_F(FreedesktopTrashTest, AnItemWhoseNameFillsTheFolderLimitGoesUnderAShorterName)
{
    struct Case
    {
        QString name;
        // How many items of that name go at once, from different folders.
        int copies;
    };
    const Case cases[] = {
        {QString(255, QLatin1Char('a')), 1},
        {QString(85, QChar(0x7F13)), 1},                                // 255 bytes of three-byte characters
        {QString(243, QLatin1Char('b')) + QStringLiteral("\u00e9"), 3}, // 245 bytes: the first fits, the next not
    };
    int folder = 0;
    for (const Case &c : cases) {
        QStringList paths;
        for (int copy = 0; copy < c.copies; ++copy) {
            paths << m_home.filePath(QStringLiteral("work/%1/").arg(++folder) + c.name);
            writeFile(paths.constLast(), QByteArray::number(folder));
        }
        const QList<TrashOutcome> outcomes = FreedesktopTrash(homeTrash()).moveToTrash(paths);
        QSet<QString> places;
        for (const TrashOutcome &outcome : outcomes) {
            ASSERT_TRUE(outcome.moved) << outcome.reason.toStdString();
            EXPECT_FALSE(exists(outcome.path));
            places.insert(outcome.trashedPath);
            const QByteArray taken = QFile::encodeName(QFileInfo(outcome.trashedPath).fileName());
            EXPECT_EQ(QString::fromUtf8(taken).toUtf8(), taken) << "cut inside a character";
            EXPECT_EQ(originalPathIn(readAll(outcome.infoPath)), outcome.path);
            const QByteArray content = readAll(outcome.trashedPath);
            restore(outcome);
            EXPECT_EQ(readAll(outcome.path), content);
        }
        EXPECT_EQ(places.size(), c.copies);
    }
}

// The kernel names a folder removed while open with " (deleted)" after its
// path; a folder the user named so is no removed one, and what it holds goes
// to the Trash like anything else.
TEST_F(FreedesktopTrashTest, AnItemInAFolderNamedLikeARemovedOneMoves)
{
    const QString folder = m_home.filePath(QStringLiteral("work/Old Apps (deleted)"));
    const QString bundle = folder + QStringLiteral("/Example.app");
    const QString file = folder + QStringLiteral("/notes.txt");
    writeFile(bundle + QStringLiteral("/Contents/Info.plist"), "plist");
    writeFile(file, "notes");
    FreedesktopTrash trash(homeTrash());
    for (const TrashOutcome &outcome :
         {trash.moveToTrash({bundle}).constFirst(), trash.moveToTrashWithin(m_home.path(), {file}).constFirst()}) {
        ASSERT_TRUE(outcome.moved) << outcome.path.toStdString() << ": " << outcome.reason.toStdString();
        EXPECT_FALSE(exists(outcome.path));
        EXPECT_EQ(originalPathIn(readAll(outcome.infoPath)), outcome.path);
    }
}

// The mount list the Trash reads before each move decides, whatever the
// process may mount: an item with a file system mounted at it or anywhere
// below it stays, and a mount beside it changes nothing.
TEST_F(FreedesktopTrashTest, AnItemWithAFileSystemMountedAtOrBelowItStays)
{
    struct Case
    {
        const char *item;
        const char *mount;
        bool moves;
    };
    const Case cases[] = {
        {"work/mounted", "work/mounted", false},
        {"work/holder", "work/holder/deep/disk", false},
        {"work/plain", "work/plain-sibling", true},
        {"work/file.txt", "elsewhere", true},
    };
    for (const Case &c : cases) {
        const QString item = m_home.filePath(QString::fromLatin1(c.item));
        if (QString::fromLatin1(c.item).endsWith(QLatin1String(".txt")))
            writeFile(item, "x");
        else
            writeFile(item + QStringLiteral("/deep/disk/data"), "x");
        const QString mount = m_home.filePath(QString::fromLatin1(c.mount));
        FreedesktopTrash trash(homeTrash(), {}, [mount] { return QStringList{QStringLiteral("/"), mount}; });
        const TrashOutcome outcome = trash.moveToTrash({item}).constFirst();
        EXPECT_EQ(outcome.moved, c.moves) << c.item << ": " << outcome.reason.toStdString();
        EXPECT_EQ(exists(item), !c.moves) << c.item;
        if (!c.moves) {
            EXPECT_TRUE(outcome.reason.startsWith(QStringLiteral("a file system is mounted at or below it: ") + mount))
                << outcome.reason.toStdString();
        }
    }
}

// A move killed between writing an item's record and renaming the item
// leaves a record without its item. At the next call such a record of this
// user is removed, with a line; a record whose item is there, and one so
// recent that its move may still be under way, stay.
TEST_F(FreedesktopTrashTest, ARecordLeftWithoutItsItemIsRemovedBeforeTheNextMove)
{
    const QString info = homeTrash() + QStringLiteral("/info/");
    const QString files = homeTrash() + QStringLiteral("/files/");
    writeFile(info + QStringLiteral("half-moved.txt.trashinfo"), "[Trash Info]\nPath=/somewhere/half-moved.txt\n");
    writeFile(info + QStringLiteral("restorable.txt.trashinfo"), "[Trash Info]\nPath=/somewhere/restorable.txt\n");
    writeFile(files + QStringLiteral("restorable.txt"), "r");
    const struct timespec anHourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    for (const QString &name : {QStringLiteral("half-moved.txt.trashinfo"), QStringLiteral("restorable.txt.trashinfo")})
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(info + name).constData(), anHourAgo, 0), 0);
    writeFile(info + QStringLiteral("in-flight.txt.trashinfo"), "[Trash Info]\nPath=/somewhere/in-flight.txt\n");

    const QString file = m_home.filePath(QStringLiteral("work/next.txt"));
    writeFile(file, "next");
    LogCapture log;
    FreedesktopTrash trash(homeTrash());
    // Even a call that moves nothing cleans the home Trash.
    ASSERT_FALSE(trash.moveToTrash({m_home.filePath(QStringLiteral("work/missing"))}).constFirst().moved);
    EXPECT_FALSE(exists(info + QStringLiteral("half-moved.txt.trashinfo")));
    ASSERT_TRUE(trash.moveToTrash({file}).constFirst().moved);

    EXPECT_FALSE(exists(info + QStringLiteral("half-moved.txt.trashinfo")));
    EXPECT_TRUE(exists(info + QStringLiteral("restorable.txt.trashinfo")));
    EXPECT_TRUE(exists(info + QStringLiteral("in-flight.txt.trashinfo")));
    EXPECT_TRUE(exists(info + QStringLiteral("next.txt.trashinfo")));
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("[trash] removed a record without its item: ") + info
                                       + QStringLiteral("half-moved.txt.trashinfo")});
}

// An uninstall moves each leftover with its own call: looking through the
// whole Trash at each would cost as much as the Trash holds, every time. A
// Trash is looked at again only once kOrphanAgeSeconds have passed on the
// Trash's own clock, which also ages the records.
TEST_F(FreedesktopTrashTest, ATrashIsCleanedOfRecordsWithoutTheirItemOncePerOrphanAge)
{
    const QString info = homeTrash() + QStringLiteral("/info/");
    const QDateTime start = QDateTime::currentDateTime();
    QDateTime now = start;
    FreedesktopTrash trash(homeTrash(), [&now] { return now; });
    const QString first = m_home.filePath(QStringLiteral("work/first.txt"));
    const QString second = m_home.filePath(QStringLiteral("work/second.txt"));
    writeFile(first, "1");
    writeFile(second, "2");
    ASSERT_TRUE(trash.moveToTrashWithin(m_home.path(), {first}).constFirst().moved);

    // Left behind right after that call: one record long old, one that comes
    // of age only as the Trash's clock moves on.
    const struct
    {
        QString name;
        qint64 age;
    } records[] = {{QStringLiteral("long-ago.txt.trashinfo"), 3600}, {QStringLiteral("just-now.txt.trashinfo"), 0}};
    for (const auto &record : records) {
        writeFile(info + record.name, "[Trash Info]\nPath=/somewhere/" + record.name.toUtf8() + "\n");
        const time_t written = time_t(start.toSecsSinceEpoch() - record.age);
        const struct timespec times[2] = {{written, 0}, {written, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(info + record.name).constData(), times, 0), 0);
    }

    now = start.addSecs(FreedesktopTrash::kOrphanAgeSeconds - 1);
    ASSERT_TRUE(trash.moveToTrashWithin(m_home.path(), {second}).constFirst().moved);
    for (const auto &record : records)
        EXPECT_TRUE(exists(info + record.name)) << record.name.toStdString();

    now = start.addSecs(2 * FreedesktopTrash::kOrphanAgeSeconds);
    const QString missing = m_home.filePath(QStringLiteral("work/missing"));
    ASSERT_FALSE(trash.moveToTrashWithin(m_home.path(), {missing}).constFirst().moved);
    for (const auto &record : records)
        EXPECT_FALSE(exists(info + record.name)) << record.name.toStdString();
    EXPECT_TRUE(exists(info + QStringLiteral("first.txt.trashinfo")));
    EXPECT_TRUE(exists(info + QStringLiteral("second.txt.trashinfo")));
}

// Without a home there is no home Trash, and the root file system's top
// folder is the system's: an item there stays, and no Trash is made at the
// top. A scratch folder stands in for "/", so nothing is written there even
// should the refusal go.
TEST_F(FreedesktopTrashTest, WithoutAHomeNoTrashIsMadeAtTheTopOfTheRootFileSystem)
{
    const QString root = m_home.filePath(QStringLiteral("root"));
    const QString bundle = root + QStringLiteral("/Applications/Example.app");
    writeFile(bundle + QStringLiteral("/Contents/Info.plist"), "<plist/>");
    FreedesktopTrash trash(QString(), {}, [] { return QStringList(); });
    trash.setSystemRoot(root);
    for (const TrashOutcome &outcome :
         {trash.moveToTrash({bundle}).constFirst(), trash.moveToTrashWithin(root, {bundle}).constFirst()}) {
        EXPECT_FALSE(outcome.moved) << outcome.trashedPath.toStdString();
        EXPECT_EQ(outcome.reason.toStdString(), "there is no home Trash without a home folder");
    }
    EXPECT_EQ(readAll(bundle + QStringLiteral("/Contents/Info.plist")), "<plist/>");
    EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(' ').toStdString(),
              "Applications");
}

// A second device: a small tmpfs mounted inside the test's own folder.
class SecondDeviceTrashTest : public FreedesktopTrashTest
{
protected:
    void SetUp() override
    {
        m_volume = m_home.filePath(QStringLiteral("volume"));
        QDir().mkpath(m_volume);
        if (::mount("tmpfs", QFile::encodeName(m_volume).constData(), "tmpfs", 0, "size=2m,mode=0755") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs for a second device here: " << std::strerror(errno);
        m_mounted = true;
    }
    void TearDown() override
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_volume).constData(), MNT_DETACH);
    }

    QString m_volume;
    bool m_mounted = false;
};

TEST_F(SecondDeviceTrashTest, UsesTheVolumesOwnTrashAndRestores)
{
    const QString file = m_volume + QStringLiteral("/docs/big file.bin");
    writeFile(file, "volume data");
    const TrashOutcome outcome = FreedesktopTrash(homeTrash()).moveToTrash({file}).constFirst();
    ASSERT_TRUE(outcome.moved) << outcome.reason.toStdString();
    const QString volumeTrash = m_volume + QStringLiteral("/.Trash-") + QString::number(::getuid());
    EXPECT_EQ(outcome.trashedPath, volumeTrash + QStringLiteral("/files/big file.bin"));
    EXPECT_EQ(outcome.infoPath, volumeTrash + QStringLiteral("/info/big file.bin.trashinfo"));
    EXPECT_EQ(originalPathIn(readAll(outcome.infoPath)), file);
    struct stat info = {};
    ASSERT_EQ(::lstat(QFile::encodeName(volumeTrash).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(QDir(homeTrash() + QStringLiteral("/files")).isEmpty());
    restore(outcome);
    EXPECT_EQ(readAll(file), "volume data");
}

// Without a home, a volume other than the root file system still has a
// Trash of its own.
TEST_F(SecondDeviceTrashTest, WithoutAHomeAnotherVolumesTrashIsUsed)
{
    const QString file = m_volume + QStringLiteral("/a.txt");
    writeFile(file, "a");
    const TrashOutcome outcome = FreedesktopTrash(QString()).moveToTrash({file}).constFirst();
    ASSERT_TRUE(outcome.moved) << outcome.reason.toStdString();
    EXPECT_EQ(outcome.trashedPath,
              m_volume + QStringLiteral("/.Trash-") + QString::number(::getuid()) + QStringLiteral("/files/a.txt"));
}

// A home Trash that cannot be used (a file, or a link, in its place) keeps
// what lies on the home's device where it is; an item on another volume has
// a Trash of its own there and goes to it all the same.
TEST_F(SecondDeviceTrashTest, AnUnusableHomeTrashKeepsOnlyWhatWouldGoIntoIt)
{
    const struct
    {
        const char *name;
        std::function<void(const QString &homeTrash)> spoil;
    } cases[] = {
        {"a file", [](const QString &place) { writeFile(place, "not a folder"); }},
        {"a link",
         [this](const QString &place) {
             QDir().mkpath(m_home.filePath(QStringLiteral("elsewhere")));
             ASSERT_EQ(::symlink(QFile::encodeName(m_home.filePath(QStringLiteral("elsewhere"))).constData(),
                                 QFile::encodeName(place).constData()),
                       0);
         }},
    };
    int round = 0;
    for (const auto &c : cases) {
        const QString home = homeTrash() + QString::number(++round);
        QDir().mkpath(QFileInfo(home).path());
        c.spoil(home);
        const QString inHome = m_home.filePath(QStringLiteral("work/%1/notes.txt").arg(round));
        const QString onVolume = m_volume + QStringLiteral("/%1/a.txt").arg(round);
        writeFile(inHome, "home");
        writeFile(onVolume, "volume");
        const QList<TrashOutcome> outcomes = FreedesktopTrash(home).moveToTrash({inHome, onVolume});
        ASSERT_EQ(outcomes.size(), 2);
        EXPECT_FALSE(outcomes.at(0).moved) << c.name;
        EXPECT_TRUE(outcomes.at(0).reason.startsWith(QStringLiteral("the home Trash is unusable: ")))
            << c.name << ": " << outcomes.at(0).reason.toStdString();
        EXPECT_EQ(readAll(inHome), "home") << c.name;
        ASSERT_TRUE(outcomes.at(1).moved) << c.name << ": " << outcomes.at(1).reason.toStdString();
        EXPECT_EQ(outcomes.at(1).trashedPath, m_volume + QStringLiteral("/.Trash-") + QString::number(::getuid())
                                                  + QStringLiteral("/files/a.txt")
                                                  + (round == 1 ? QString() : QStringLiteral(".2")))
            << c.name;
        EXPECT_TRUE(QDir(m_home.filePath(QStringLiteral("elsewhere"))).isEmpty()) << c.name;
    }
}

TEST_F(SecondDeviceTrashTest, PrefersAnAdministratorsStickyTrash)
{
    const QString shared = m_volume + QStringLiteral("/.Trash");
    ASSERT_EQ(::mkdir(QFile::encodeName(shared).constData(), 01777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString file = m_volume + QStringLiteral("/a.txt");
    writeFile(file, "a");
    const TrashOutcome outcome = FreedesktopTrash(homeTrash()).moveToTrash({file}).constFirst();
    ASSERT_TRUE(outcome.moved) << outcome.reason.toStdString();
    EXPECT_EQ(outcome.trashedPath, shared + QLatin1Char('/') + QString::number(::getuid()) + QStringLiteral("/files/a.txt"));
}

TEST_F(SecondDeviceTrashTest, IgnoresASharedTrashThatIsALinkOrNotSticky)
{
    const QString elsewhere = m_volume + QStringLiteral("/elsewhere");
    QDir().mkpath(elsewhere);
    ASSERT_EQ(::symlink("elsewhere", QFile::encodeName(m_volume + QStringLiteral("/.Trash")).constData()), 0);
    const QString file = m_volume + QStringLiteral("/a.txt");
    writeFile(file, "a");
    const TrashOutcome outcome = FreedesktopTrash(homeTrash()).moveToTrash({file}).constFirst();
    ASSERT_TRUE(outcome.moved) << outcome.reason.toStdString();
    EXPECT_TRUE(outcome.trashedPath.startsWith(m_volume + QStringLiteral("/.Trash-")));
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
}

// A real ".Trash" folder that anyone may write to but without the sticky bit
// lets other users remove or replace this user's folder inside it: ignored,
// and nothing is created inside it.
TEST_F(SecondDeviceTrashTest, IgnoresASharedTrashFolderWithoutTheStickyBit)
{
    const QString shared = m_volume + QStringLiteral("/.Trash");
    ASSERT_EQ(::mkdir(QFile::encodeName(shared).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
    const QString file = m_volume + QStringLiteral("/a.txt");
    writeFile(file, "a");
    const TrashOutcome outcome = FreedesktopTrash(homeTrash()).moveToTrash({file}).constFirst();
    ASSERT_TRUE(outcome.moved) << outcome.reason.toStdString();
    EXPECT_EQ(outcome.trashedPath,
              m_volume + QStringLiteral("/.Trash-") + QString::number(::getuid()) + QStringLiteral("/files/a.txt"));
    EXPECT_TRUE(QDir(shared).isEmpty());
}

TEST_F(SecondDeviceTrashTest, WithoutAUsableTrashOnTheVolumeNothingMoves)
{
    // Its per-user trash is a link to somewhere else: never used.
    const QString elsewhere = m_volume + QStringLiteral("/elsewhere");
    QDir().mkpath(elsewhere);
    const QByteArray own = QFile::encodeName(m_volume + QStringLiteral("/.Trash-") + QString::number(::getuid()));
    ASSERT_EQ(::symlink("elsewhere", own.constData()), 0);
    const QString file = m_volume + QStringLiteral("/a.txt");
    writeFile(file, "a");
    const TrashOutcome linked = FreedesktopTrash(homeTrash()).moveToTrash({file}).constFirst();
    EXPECT_FALSE(linked.moved);
    EXPECT_EQ(readAll(file), "a");
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
    ::unlink(own.constData());

    // A read-only volume: no trash can be made there, and the file is
    // neither copied to the home trash nor deleted.
    ASSERT_EQ(::mount("tmpfs", QFile::encodeName(m_volume).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=2m"), 0)
        << std::strerror(errno);
    const TrashOutcome readOnly = FreedesktopTrash(homeTrash()).moveToTrash({file}).constFirst();
    EXPECT_FALSE(readOnly.moved);
    EXPECT_FALSE(readOnly.reason.isEmpty());
    EXPECT_EQ(readAll(file), "a");
    EXPECT_TRUE(QDir(homeTrash() + QStringLiteral("/files")).isEmpty());
}

TEST_F(SecondDeviceTrashTest, AMountPointStays)
{
    const TrashOutcome outcome = FreedesktopTrash(homeTrash()).moveToTrash({m_volume}).constFirst();
    EXPECT_FALSE(outcome.moved);
    EXPECT_TRUE(QFileInfo(m_volume).isDir());
}

// Where others may write to a volume's top folder, another user can put a
// folder of theirs in place of this user's Trash there at any moment, also
// after it was checked. The item and its record never go into a folder of
// someone else: the Trash the item enters is this user's, or it stays.
TEST_F(SecondDeviceTrashTest, AFolderOfAnotherUserPutInPlaceOfTheTrashAfterItsCheckGetsNothing)
{
    const uid_t other = ::getuid() == 65534 ? 65533 : 65534;
    const QString own = m_volume + QStringLiteral("/.Trash-") + QString::number(::getuid());
    const QString file = m_volume + QStringLiteral("/a.txt");
    writeFile(file, "a");

    // The mount table is read once the item was looked at; the Trash is
    // checked after it, and the clock is read before the item moves.
    bool checking = false;
    bool swapped = false;
    bool chowned = true;
    const auto swap = [&] {
        if (!checking || swapped || !QFileInfo(own + QStringLiteral("/files")).isDir())
            return;
        swapped = true;
        ASSERT_EQ(std::rename(QFile::encodeName(own).constData(),
                              QFile::encodeName(own + QStringLiteral(".checked")).constData()),
                  0);
        for (const QString &folder : {own, own + QStringLiteral("/files"), own + QStringLiteral("/info")}) {
            ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0777), 0);
            chowned = chowned && ::chown(QFile::encodeName(folder).constData(), other, other) == 0;
        }
    };
    FreedesktopTrash trash(
        homeTrash(),
        [&] {
            swap();
            return QDateTime::currentDateTime();
        },
        [&] {
            checking = true;
            return MountTable::current();
        });
    const TrashOutcome outcome = trash.moveToTrash({file}).constFirst();
    if (!chowned)
        GTEST_SKIP() << "cannot give a folder to another user here";
    ASSERT_TRUE(swapped);

    EXPECT_TRUE(QDir(own + QStringLiteral("/files")).isEmpty()) << outcome.trashedPath.toStdString();
    EXPECT_TRUE(QDir(own + QStringLiteral("/info")).isEmpty());
    if (outcome.moved) {
        struct stat place = {};
        ASSERT_EQ(::lstat(QFile::encodeName(QFileInfo(outcome.trashedPath).path()).constData(), &place), 0);
        EXPECT_EQ(place.st_uid, ::getuid()) << outcome.trashedPath.toStdString();
        EXPECT_EQ(readAll(outcome.trashedPath), "a");
    } else {
        EXPECT_EQ(readAll(file), "a") << outcome.reason.toStdString();
    }
}

} // namespace
