#include "model/file_user_defaults.h"
#include "model/layout_store.h"
#include "model/stored_file.h"
#include "support/temp_env.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList entriesOf(const QString &directory)
{
    return QDir(directory).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden,
                                     QDir::Name);
}

LauncherLayout bigLayout(int apps)
{
    LauncherLayout::Page page;
    for (int i = 0; i < apps; ++i)
        page.append(LayoutEntry::app(QStringLiteral("com.example.application-number-%1").arg(i)));
    LauncherLayout layout({page});
    layout.hiddenIDs = {QStringLiteral("hidden.one")};
    layout.nameOverrides = {{QStringLiteral("com.example.application-number-1"), QStringLiteral("Renamed")}};
    return layout;
}

QByteArray encodeBig()
{
    return LayoutStore::encodeLayout(bigLayout(200));
}

// ---------------------------------------------------------------- oversized saves

// A save whose file would be larger than a load reads (a folder named by a
// store brought in with an import, with a name of tens of megabytes): the
// previous file stays, so that the next start reads it rather than find a
// file it refuses and never saves over.
struct OversizedCase
{
    const char *name;
    bool pinned; // the pinned list, else the layout
};

void PrintTo(const OversizedCase &c, std::ostream *os)
{
    *os << c.name;
}

class OversizedSaveTest : public ::testing::TestWithParam<OversizedCase>
{
protected:
    TempHome home;
    QString stateDir = home.filePath(QStringLiteral("state"));
};

TEST_P(OversizedSaveTest, KeepsTheFileTheNextStartReads)
{
    LayoutStore store(stateDir);
    ASSERT_TRUE(store.save(bigLayout(3)));
    ASSERT_TRUE(store.savePinned({QStringLiteral("com.pinned")}));
    const QString huge(StoredFile::kMaxReadBytes, QLatin1Char('x'));

    LogCapture log;
    if (GetParam().pinned) {
        EXPECT_FALSE(store.savePinned({huge}));
    } else {
        LauncherLayout layout = bigLayout(3);
        layout.append(LayoutEntry::makeFolder(LayoutFolder(QStringLiteral("native-7"), huge,
                                                           {QStringLiteral("com.a"), QStringLiteral("com.b")})),
                      35);
        EXPECT_FALSE(store.save(layout));
        EXPECT_TRUE(
            log.contains(QStringLiteral("[Tessellon] 布局保存失败: ") + store.fileURL() + QStringLiteral(": ")));
    }

    LayoutStore next(stateDir);
    EXPECT_EQ(next.load(), bigLayout(3));
    EXPECT_EQ(next.loadPinned(), QStringList{QStringLiteral("com.pinned")});
    EXPECT_TRUE(next.holdsLayout());
}

INSTANTIATE_TEST_SUITE_P(Files, OversizedSaveTest,
                         ::testing::Values(OversizedCase{"Layout", false}, OversizedCase{"Pinned", true}),
                         [](const ::testing::TestParamInfo<OversizedCase> &info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------- full disk

// One way the disk refuses saves, from the moment it fills up: at the first
// write, after part of the bytes, at the sync, or at the close.
struct DiskFault
{
    const char *name;
    int failingStep; // 0 write at once, 1 second write, 2 sync, 3 close
    int error;
};

StoredFile::Writer failingWriter(const DiskFault &fault)
{
    StoredFile::Writer writer = StoredFile::Writer::system();
    auto writes = std::make_shared<int>(0);
    writer.write = [fault, writes](int fd, const char *data, size_t size) -> ssize_t {
        const int call = (*writes)++;
        if ((fault.failingStep == 0) || (fault.failingStep == 1 && call >= 1)) {
            errno = fault.error;
            return -1;
        }
        // A partial write first, as a nearly full disk gives.
        return ::write(fd, data, fault.failingStep == 1 ? std::min<size_t>(size, 7) : size);
    };
    writer.sync = [fault](int fd) {
        if (fault.failingStep == 2) {
            errno = fault.error;
            return -1;
        }
        return ::fsync(fd);
    };
    writer.close = [fault](int fd) {
        const int result = ::close(fd);
        if (fault.failingStep == 3) {
            errno = fault.error;
            return -1;
        }
        return result;
    };
    return writer;
}

class FullDiskTest : public ::testing::TestWithParam<DiskFault>
{
protected:
    TempHome home;
    QString stateDir = home.filePath(QStringLiteral("state"));
    QString defaultsPath = home.filePath(QStringLiteral("config/defaults.json"));
};

TEST_P(FullDiskTest, FailedSaveKeepsThePreviousFilesAndSaysSo)
{
    LayoutStore store(stateDir);
    ASSERT_TRUE(store.save(bigLayout(3)));
    ASSERT_TRUE(store.savePinned({QStringLiteral("com.pinned")}));
    {
        FileUserDefaults defaults(defaultsPath);
        defaults.setInteger(QStringLiteral("columns"), 9);
    }
    const QByteArray layoutBefore = readAll(store.fileURL());
    const QByteArray pinnedBefore = readAll(store.pinnedFileURL());
    const QByteArray defaultsBefore = readAll(defaultsPath);

    LogCapture log;
    store.setWriter(failingWriter(GetParam()));
    EXPECT_FALSE(store.save(bigLayout(200)));
    EXPECT_FALSE(store.savePinned({QStringLiteral("com.other")}));
    FileUserDefaults defaults(defaultsPath);
    defaults.setWriter(failingWriter(GetParam()));
    defaults.setInteger(QStringLiteral("columns"), 5);
    EXPECT_FALSE(defaults.synchronize());

    EXPECT_EQ(readAll(store.fileURL()), layoutBefore);
    EXPECT_EQ(readAll(store.pinnedFileURL()), pinnedBefore);
    EXPECT_EQ(readAll(defaultsPath), defaultsBefore);
    EXPECT_TRUE(log.contains(QStringLiteral("[Tessellon] 布局保存失败: ") + store.fileURL() + QStringLiteral(": ")));
    EXPECT_TRUE(log.contains(QStringLiteral("[settings] defaults save failed file=") + defaultsPath));
    // No temporary file is left behind (the lock file stays for the next save).
    EXPECT_EQ(entriesOf(stateDir), (QStringList{"layout.json", "pinned.json"}));
    EXPECT_EQ(entriesOf(QFileInfo(defaultsPath).absolutePath()), (QStringList{"defaults.json", "defaults.json.lock"}));

    // The next start still reads everything the user had.
    EXPECT_EQ(LayoutStore(stateDir).load(), bigLayout(3));
    EXPECT_EQ(FileUserDefaults(defaultsPath).integer(QStringLiteral("columns")), 9);
}

INSTANTIATE_TEST_SUITE_P(Faults, FullDiskTest,
                         ::testing::Values(DiskFault{"NoSpaceAtFirstWrite", 0, ENOSPC},
                                           DiskFault{"NoSpaceAfterAPartialWrite", 1, ENOSPC},
                                           DiskFault{"SyncFails", 2, EIO},
                                           DiskFault{"QuotaAtClose", 3, EDQUOT}),
                         [](const ::testing::TestParamInfo<DiskFault> &info) { return std::string(info.param.name); });

// A real full file system: a small tmpfs, filled up.
class SmallTmpfs
{
public:
    SmallTmpfs()
    {
        if (!m_dir.isValid())
            return;
        m_mounted = ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                            "size=64k,mode=0700") == 0;
        m_error = errno;
    }
    ~SmallTmpfs()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    int error() const { return m_error; }
    // The file system turns read-only, as a disk remounted after an error does.
    bool makeReadOnly() const
    {
        return ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs",
                       MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, "size=64k,mode=0700") == 0;
    }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    // Takes every free block.
    void fill() const
    {
        const int fd = ::open(QFile::encodeName(filePath(QStringLiteral("filler"))).constData(),
                              O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        const QByteArray block(4096, 'x');
        while (::write(fd, block.constData(), size_t(block.size())) > 0) {
        }
        // The last few bytes of a partly used block.
        while (::write(fd, "x", 1) > 0) {
        }
        ::close(fd);
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    int m_error = 0;
};

TEST(FullDiskTmpfsTest, SavesOnAFullFileSystemKeepThePreviousFiles)
{
    SmallTmpfs disk;
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(disk.error())
                     << "); the injected-writer cases cover the same path";
    const QString stateDir = disk.filePath(QStringLiteral("state"));
    const QString defaultsPath = disk.filePath(QStringLiteral("defaults.json"));
    LayoutStore store(stateDir);
    ASSERT_TRUE(store.save(bigLayout(3)));
    {
        FileUserDefaults defaults(defaultsPath);
        defaults.setInteger(QStringLiteral("columns"), 9);
    }
    const QByteArray layoutBefore = readAll(store.fileURL());
    const QByteArray defaultsBefore = readAll(defaultsPath);
    disk.fill();

    LogCapture log;
    EXPECT_FALSE(store.save(bigLayout(300)));
    FileUserDefaults defaults(defaultsPath);
    defaults.setString(QStringLiteral("long"), QString(20000, QLatin1Char('y')));
    EXPECT_FALSE(defaults.synchronize());

    EXPECT_EQ(readAll(store.fileURL()), layoutBefore);
    EXPECT_EQ(readAll(defaultsPath), defaultsBefore);
    EXPECT_TRUE(log.contains(QStringLiteral("[Tessellon] 布局保存失败: ")));
    EXPECT_TRUE(log.contains(QStringLiteral("[settings] defaults save failed")));
    EXPECT_EQ(LayoutStore(stateDir).load(), bigLayout(3));
}

// A state folder that cannot be written (a read-only file system, or no write
// permission): the failed save names the file, so the user knows which
// folder to fix, and the file stays as it was.
// Several launchers share one defaults file and save it by renaming a new
// file over its name. A read that finds the name gone at its open and back a
// moment later met a file being put in place, not an unreadable one: taken
// for unreadable, the store would keep that run's changes in memory only.
TEST(StoredFileReadTest, ANameThatComesBackWhileItIsReadIsNeverUnreadable)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("source.json"));
    const QString path = dir.filePath(QStringLiteral("defaults.json"));
    writeFile(source, QByteArrayLiteral("{}"));
    const QByteArray sourceName = QFile::encodeName(source);
    const QByteArray pathName = QFile::encodeName(path);

    // The name appears and goes again as fast as the file system allows.
    std::atomic<bool> stop{false};
    std::thread churn([&] {
        while (!stop.load()) {
            ::link(sourceName.constData(), pathName.constData());
            ::unlink(pathName.constData());
        }
    });
    int unreadable = 0;
    QString error;
    for (int i = 0; i < 20000; ++i) {
        const StoredFile::Contents contents = StoredFile::read(path);
        if (contents.status == StoredFile::Status::unreadable) {
            ++unreadable;
            error = contents.error;
        }
    }
    stop = true;
    churn.join();
    EXPECT_EQ(unreadable, 0) << error.toStdString();
}

TEST(ReadOnlyStateFolderTest, FailedSaveNamesTheFile)
{
    SmallTmpfs disk;
    const bool mounted = disk.mounted();
    if (!mounted && ::geteuid() == 0)
        GTEST_SKIP() << "cannot mount a tmpfs here, and permissions do not bind the superuser";
    TempHome home;
    const QString stateDir = mounted ? disk.filePath(QStringLiteral("state")) : home.filePath(QStringLiteral("state"));
    LayoutStore store(stateDir);
    ASSERT_TRUE(store.save(bigLayout(3)));
    const QByteArray before = readAll(store.fileURL());
    if (mounted)
        ASSERT_TRUE(disk.makeReadOnly()) << std::strerror(errno);
    else
        ASSERT_EQ(::chmod(QFile::encodeName(stateDir).constData(), 0555), 0);

    LogCapture log;
    EXPECT_FALSE(store.save(bigLayout(4)));
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().startsWith(QStringLiteral("[Tessellon] 布局保存失败: ") + store.fileURL() +
                                               QStringLiteral(": ")))
        << log.lines().first().toStdString();
    EXPECT_EQ(readAll(store.fileURL()), before);
    if (!mounted)
        ::chmod(QFile::encodeName(stateDir).constData(), 0755);
}

// ---------------------------------------------------------------- state folders

// Whoever can change what is in the state folder can swap the files kept
// there: the stores write only into a folder of this user's that no one else
// can write to, and make the folders they create so.
struct StateFolderCase
{
    const char *name;
    const char *kind; // "missing", "private", "open", "own-group", "other-group", "link", "other-owner"
    bool saves;
};

class StateFolderTest : public ::testing::TestWithParam<StateFolderCase>
{
protected:
    TempHome home;
    QString stateDir = home.filePath(QStringLiteral("state/Tessellon"));
    // Where the files would land: the folder, or what a link there points to.
    QString landing = stateDir;

    void make()
    {
        const std::string kind = GetParam().kind;
        if (kind == "missing")
            return;
        ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("state"))));
        if (kind == "link") {
            landing = home.filePath(QStringLiteral("elsewhere"));
            ASSERT_EQ(::mkdir(QFile::encodeName(landing).constData(), 0700), 0);
            ASSERT_TRUE(QFile::link(landing, stateDir));
            return;
        }
        const QByteArray name = QFile::encodeName(stateDir);
        ASSERT_EQ(::mkdir(name.constData(), 0700), 0);
        if (kind == "open")
            ASSERT_EQ(::chmod(name.constData(), 0777), 0);
        else if (kind == "own-group" || kind == "other-group")
            ASSERT_EQ(::chmod(name.constData(), 0770), 0);
        if (kind == "other-group")
            ASSERT_EQ(::chown(name.constData(), uid_t(-1), 4242), 0);
        else if (kind == "other-owner")
            ASSERT_EQ(::chown(name.constData(), 4242, 4242), 0);
    }

    static mode_t modeOf(const QString &path)
    {
        struct stat status {};
        ::lstat(QFile::encodeName(path).constData(), &status);
        return status.st_mode & 07777;
    }
};

// Whether this user's primary group is the user's alone: named as the user,
// with no other member listed.
static bool hasOwnGroup()
{
    const passwd *user = ::getpwuid(::geteuid());
    if (user == nullptr)
        return false;
    const std::string name = user->pw_name;
    const ::group *own = ::getgrgid(user->pw_gid);
    return own != nullptr && name == own->gr_name && (own->gr_mem == nullptr || own->gr_mem[0] == nullptr);
}

TEST_P(StateFolderTest, SavesOnlyIntoAPrivateFolderOfThisUser)
{
    const std::string kind = GetParam().kind;
    if ((kind == "other-owner" || kind == "other-group") && ::geteuid() != 0)
        GTEST_SKIP() << "only the superuser can give a folder to another user or group";
    if (kind == "own-group" && !hasOwnGroup())
        GTEST_SKIP() << "this user's primary group is shared";
    make();
    const QString defaultsPath = stateDir + QStringLiteral("/defaults.json");
    const bool saves = GetParam().saves;
    LogCapture log;
    {
        LayoutStore store(stateDir);
        EXPECT_EQ(store.save(bigLayout(2)), saves);
        EXPECT_EQ(store.savePinned({QStringLiteral("com.a")}), saves);
        FileUserDefaults defaults(defaultsPath);
        defaults.setInteger(QStringLiteral("columns"), 5);
        EXPECT_EQ(defaults.synchronize(), saves);
    }
    // The copy of a file read in part goes beside it, under the same rule.
    EXPECT_EQ(StoredFile::keepCopy(stateDir + QStringLiteral("/layout.json"), "{}").isEmpty(), !saves);

    if (saves) {
        EXPECT_EQ(LayoutStore(stateDir).load(), bigLayout(2));
        EXPECT_EQ(FileUserDefaults(defaultsPath).integer(QStringLiteral("columns")), 5);
        if (kind == "missing") {
            EXPECT_EQ(modeOf(stateDir), mode_t(0700));
            EXPECT_EQ(modeOf(home.filePath(QStringLiteral("state"))), mode_t(0700));
        }
    } else {
        EXPECT_EQ(entriesOf(landing), QStringList());
        EXPECT_TRUE(log.contains(QStringLiteral("[Tessellon] 布局保存失败: ") + stateDir +
                                 QStringLiteral("/layout.json: directory ") + stateDir))
            << log.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("[settings] defaults save failed file=") + defaultsPath +
                                 QStringLiteral(" error=directory ") + stateDir));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StateFolderTest,
                         ::testing::Values(StateFolderCase{"Missing", "missing", true},
                                           StateFolderCase{"Private", "private", true},
                                           StateFolderCase{"OpenToEveryone", "open", false},
                                           // Folders made before were writable by the user's own group
                                           // where that is the default.
                                           StateFolderCase{"OpenToTheUsersOwnGroup", "own-group", true},
                                           StateFolderCase{"OpenToAnotherGroup", "other-group", false},
                                           StateFolderCase{"SymbolicLink", "link", false},
                                           StateFolderCase{"OwnedByAnotherUser", "other-owner", false}),
                         [](const ::testing::TestParamInfo<StateFolderCase> &info) {
                             return std::string(info.param.name);
                         });

// A state file that others may write to, in a state folder they may enter
// (0755, as folders made by hand or by other tools often are), lets them
// change what the launcher reads. A save keeps the file's permissions, less
// anyone's but the user's to write to it.
struct FileModeCase
{
    const char *name;
    mode_t before;
    mode_t after;
};

class StateFileModeTest : public ::testing::TestWithParam<FileModeCase>
{
};

TEST_P(StateFileModeTest, SaveLeavesNoOneElseAbleToWriteTheFile)
{
    TempHome home;
    const QString stateDir = home.filePath(QStringLiteral("state"));
    ASSERT_EQ(::mkdir(QFile::encodeName(stateDir).constData(), 0755), 0);
    const QString defaultsPath = stateDir + QStringLiteral("/defaults.json");
    LayoutStore store(stateDir);
    ASSERT_TRUE(store.save(bigLayout(1)));
    ASSERT_TRUE(store.savePinned({QStringLiteral("com.a")}));
    writeFile(defaultsPath, "{}\n");
    const QStringList files{store.fileURL(), store.pinnedFileURL(), defaultsPath};
    for (const QString &file : files)
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), GetParam().before), 0);

    EXPECT_TRUE(store.save(bigLayout(2)));
    EXPECT_TRUE(store.savePinned({QStringLiteral("com.b")}));
    {
        FileUserDefaults defaults(defaultsPath);
        defaults.setInteger(QStringLiteral("columns"), 5);
        EXPECT_TRUE(defaults.synchronize());
    }
    for (const QString &file : files) {
        struct stat status {};
        ASSERT_EQ(::lstat(QFile::encodeName(file).constData(), &status), 0);
        EXPECT_EQ(QString::number(status.st_mode & 07777, 8).toStdString(),
                  QString::number(GetParam().after, 8).toStdString())
            << file.toStdString();
    }
    EXPECT_EQ(LayoutStore(stateDir).load(), bigLayout(2));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StateFileModeTest,
    ::testing::Values(FileModeCase{"Private", 0600, 0600}, FileModeCase{"ReadableByAll", 0644, 0644},
                      FileModeCase{"WritableByTheGroup", 0664, 0644}, FileModeCase{"WritableByAll", 0666, 0644},
                      FileModeCase{"EverythingForAll", 0777, 0755}),
    [](const ::testing::TestParamInfo<FileModeCase> &info) { return std::string(info.param.name); });

// The state folder missing, under the nearest folder that is there: nothing
// is made inside a folder of another user's (the superuser started with a
// user's XDG folders), whatever its permissions. A shared sticky folder such
// as /tmp stays usable: no one else can move what is made there, and that is
// this user's own.
struct FolderParentCase
{
    const char *name;
    bool anotherUsers; // owned by another user rather than this one
    mode_t mode;
    bool saves;
};

class FolderParentTest : public ::testing::TestWithParam<FolderParentCase>
{
protected:
    static constexpr uid_t kAnotherUser = 12345;
    TempHome home;
    QString parent = home.filePath(QStringLiteral("theirs"));
    QString stateDir = parent + QStringLiteral("/state/Tessellon");
};

TEST_P(FolderParentTest, NothingIsMadeInsideAnotherUsersFolder)
{
    const FolderParentCase &row = GetParam();
    if (row.anotherUsers && ::geteuid() != 0)
        GTEST_SKIP() << "only the superuser can give a folder to another user";
    const QByteArray name = QFile::encodeName(parent);
    ASSERT_EQ(::mkdir(name.constData(), 0700), 0);
    if (row.anotherUsers)
        ASSERT_EQ(::chown(name.constData(), kAnotherUser, kAnotherUser), 0);
    ASSERT_EQ(::chmod(name.constData(), row.mode), 0);
    const QString defaultsPath = stateDir + QStringLiteral("/defaults.json");

    LogCapture log;
    LayoutStore store(stateDir);
    EXPECT_EQ(store.save(bigLayout(2)), row.saves);
    FileUserDefaults defaults(defaultsPath);
    defaults.setInteger(QStringLiteral("columns"), 5);
    EXPECT_EQ(defaults.integer(QStringLiteral("columns")), 5);
    if (row.saves) {
        EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(LayoutStore(stateDir).load(), bigLayout(2));
        EXPECT_EQ(FileUserDefaults(defaultsPath).integer(QStringLiteral("columns")), 5);
        for (const QString &made : {parent + QStringLiteral("/state"), stateDir}) {
            struct stat status {};
            ASSERT_EQ(::lstat(QFile::encodeName(made).constData(), &status), 0);
            EXPECT_EQ(status.st_uid, ::geteuid()) << made.toStdString();
            EXPECT_EQ(status.st_mode & 07777, mode_t(0700)) << made.toStdString();
        }
        return;
    }
    EXPECT_EQ(entriesOf(parent).join(QLatin1Char(' ')).toStdString(), "");
    // One line for each save, naming the folder that was not made and why.
    const QString why = QStringLiteral("cannot create directory ") + parent + QStringLiteral("/state: ") + parent
                        + QStringLiteral(" is owned by another user");
    const QStringList expected{
        QStringLiteral("[Tessellon] 布局保存失败: ") + stateDir + QStringLiteral("/layout.json: ") + why,
        QStringLiteral("[settings] defaults save failed file=") + defaultsPath + QStringLiteral(" error=") + why};
    EXPECT_EQ(log.lines().join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
}

INSTANTIATE_TEST_SUITE_P(Cases, FolderParentTest,
                         ::testing::Values(FolderParentCase{"AnotherUsersPrivateFolder", true, 0700, false},
                                           FolderParentCase{"AnotherUsersFolder", true, 0755, false},
                                           FolderParentCase{"AnotherUsersFolderOpenToEveryone", true, 0777, false},
                                           FolderParentCase{"AnotherUsersStickyFolder", true, 01777, true},
                                           FolderParentCase{"ThisUsersStickyFolder", false, 01777, true},
                                           FolderParentCase{"ThisUsersFolder", false, 0755, true}),
                         [](const ::testing::TestParamInfo<FolderParentCase> &info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------- interrupted saves

// A save killed between its write and its rename leaves its temporary file;
// the next start removes it, and only files of exactly that naming.
TEST(InterruptedSaveTest, LeftoverTemporaryFilesGoAtTheNextStart)
{
    TempHome home;
    const QString stateDir = home.filePath(QStringLiteral("state"));
    LayoutStore store(stateDir);
    ASSERT_TRUE(store.save(bigLayout(3)));
    const QByteArray saved = readAll(store.fileURL());

    // A real kill -9 in the middle of a save.
    StoredFile::Writer killed = StoredFile::Writer::system();
    killed.write = [](int fd, const char *data, size_t size) -> ssize_t {
        if (::write(fd, data, size / 2) < 0)
            return -1;
        ::raise(SIGKILL);
        return -1;
    };
    EXPECT_EXIT(StoredFile::writeAtomically(store.fileURL(), encodeBig(), nullptr, killed),
                ::testing::KilledBySignal(SIGKILL), "");
    const QStringList left = entriesOf(stateDir).filter(QRegularExpression(QStringLiteral("^\\.layout\\.json\\.")));
    ASSERT_EQ(left.size(), 1) << "the kill left no temporary file to clean";

    // Names that only resemble ours, and things that are not plain files.
    const QStringList strangers{QStringLiteral(".layout.json.Ab12Z"),    QStringLiteral(".layout.json.Ab12Z9x"),
                                QStringLiteral("layout.json.Ab12Z9"),    QStringLiteral(".layout.json.Ab-2Z9"),
                                QStringLiteral(".settings.json.Ab12Z9"), QStringLiteral(".layout.jsonAb12Z9")};
    for (const QString &name : strangers)
        writeFile(stateDir + QLatin1Char('/') + name, "someone else's");
    writeFile(stateDir + QStringLiteral("/.pinned.json.q7R2xZ"), "a pinned list cut short");
    writeFile(stateDir + QStringLiteral("/.layout.previous.json.0aB9yY"), "a backup cut short");
    const QString target = home.filePath(QStringLiteral("precious"));
    writeFile(target, "precious");
    ASSERT_TRUE(QFile::link(target, stateDir + QStringLiteral("/.layout.json.LINK01")));
    ASSERT_TRUE(QDir().mkpath(stateDir + QStringLiteral("/.pinned.json.DIR001")));

    LogCapture log;
    store.removeLeftoverTemporaryFiles();

    QStringList expected = strangers + QStringList{QStringLiteral(".layout.json.LINK01"),
                                                    QStringLiteral(".pinned.json.DIR001"), QStringLiteral("layout.json")};
    expected.sort();
    EXPECT_EQ(entriesOf(stateDir), expected);
    EXPECT_EQ(readAll(target), "precious");
    EXPECT_EQ(readAll(store.fileURL()), saved);
    EXPECT_TRUE(log.contains(QStringLiteral("[store] removed leftover temporary file=") + stateDir +
                             QLatin1Char('/') + left.first()));
    EXPECT_EQ(log.lines().size(), 3);
}

// ---------------------------------------------------------------- partly bad files

// One bad field in a layout that is otherwise sound: everything else stays.
struct PartlyBadCase
{
    const char *name;
    const char *badEntry; // put on the first page beside good ones
    const char *dropped;  // where the log says the drop was
};

const char kGoodEntries[] =
    R"({"id":"app:com.good","appID":"com.good"},)"
    R"({"id":"folder:F","folder":{"id":"F","name":"Work","bundleIDs":["com.in.folder"]}})";

QByteArray layoutWith(const char *badEntry)
{
    return QByteArray(R"({"pages":[[)") + badEntry + "," + kGoodEntries +
           R"(],[{"id":"app:com.second","appID":"com.second"}]],"hiddenIDs":["com.hidden"],)"
           R"("nameOverrides":{"com.good":"Good"},"customSources":["/opt/apps"]})";
}

class PartlyBadLayoutTest : public ::testing::TestWithParam<PartlyBadCase>
{
protected:
    TempHome home;
    QString stateDir = home.filePath(QStringLiteral("state"));
};

TEST_P(PartlyBadLayoutTest, KeepsEveryReadableEntryAndTheOriginal)
{
    const QByteArray original = layoutWith(GetParam().badEntry);
    writeFile(stateDir + QStringLiteral("/layout.json"), original);
    LayoutStore store(stateDir);
    LogCapture log;
    const LauncherLayout layout = store.load();

    ASSERT_EQ(layout.pages().size(), 2);
    ASSERT_EQ(layout.pages()[0].size(), 2);
    EXPECT_EQ(layout.pages()[0][0], LayoutEntry::app(QStringLiteral("com.good")));
    ASSERT_TRUE(layout.pages()[0][1].folder.has_value());
    EXPECT_EQ(layout.pages()[0][1].folder->bundleIDs, QStringList{QStringLiteral("com.in.folder")});
    EXPECT_EQ(layout.pages()[1][0], LayoutEntry::app(QStringLiteral("com.second")));
    EXPECT_EQ(layout.hiddenIDs, QSet<QString>{QStringLiteral("com.hidden")});
    EXPECT_EQ(layout.nameOverrides.value(QStringLiteral("com.good")), QStringLiteral("Good"));
    EXPECT_EQ(layout.customSources, QStringList{QStringLiteral("/opt/apps")});

    EXPECT_TRUE(log.contains(QStringLiteral("[store] dropped unreadable entry file=") + store.fileURL() +
                             QStringLiteral(" at=") + QString::fromUtf8(GetParam().dropped)));
    const QStringList backups = QDir(stateDir).entryList({QStringLiteral("layout.json.corrupt-*")}, QDir::Files);
    ASSERT_EQ(backups.size(), 1);
    EXPECT_EQ(readAll(stateDir + QLatin1Char('/') + backups.first()), original);
    // Until the next save the file itself stays as it was, holding more
    // than the load gave: it is the save's to replace.
    EXPECT_EQ(readAll(store.fileURL()), original);
    EXPECT_FALSE(store.holdsLayout());
    ASSERT_TRUE(store.save(layout));
    EXPECT_TRUE(store.holdsLayout());
    EXPECT_EQ(LayoutStore(stateDir).load(), layout);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PartlyBadLayoutTest,
    ::testing::Values(PartlyBadCase{"NumberForText", R"({"id":"app:x","appID":42})", "pages[0][0]"},
                      PartlyBadCase{"NumericID", R"({"id":7})", "pages[0][0]"},
                      PartlyBadCase{"NaNIdentifier", R"({"id":NaN,"appID":"com.nan"})", "pages[0][0]"},
                      PartlyBadCase{"InfiniteIdentifier", R"({"id":-Infinity})", "pages[0][0]"},
                      PartlyBadCase{"LoneSurrogate", R"({"id":"app:\ud800","appID":"\ud800"})", "pages[0][0]"},
                      PartlyBadCase{"FolderNameNumber",
                                    R"({"id":"folder:G","folder":{"id":"G","name":1,"bundleIDs":[]}})",
                                    "pages[0][0]"},
                      PartlyBadCase{"NotAnObject", R"("app:com.string")", "pages[0][0]"}),
    [](const ::testing::TestParamInfo<PartlyBadCase> &info) { return std::string(info.param.name); });

// Files may grow to a few bytes only while it lives, as on a nearly full disk.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        m_signal = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_before;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        ::signal(SIGXFSZ, m_signal);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_before{};
    sighandler_t m_signal = SIG_DFL;
};

// A file read in part whose original cannot be copied aside: the dropped
// entries live only in it, so no save of this run replaces it, whether the
// store read it first or meets it at the save.
struct UncopiedCase
{
    const char *name;
    bool loadFirst;
};

class PartlyBadUncopiedTest : public ::testing::TestWithParam<UncopiedCase>
{
protected:
    TempHome home;
    QString stateDir = home.filePath(QStringLiteral("state"));
};

TEST_P(PartlyBadUncopiedTest, IsNeverReplacedThisRun)
{
    const QByteArray original = layoutWith(R"({"id":"app:x","appID":42})");
    writeFile(stateDir + QStringLiteral("/layout.json"), original);
    LayoutStore store(stateDir);
    // Room for the small layout saved below, not for a copy of the original.
    const LauncherLayout small = LauncherLayout::empty();
    const rlim_t room = rlim_t(LayoutStore::encodeLayout(small).size()) + 16;
    ASSERT_GT(rlim_t(original.size()), room);

    LogCapture log;
    {
        const FileSizeLimit nearlyFull(room);
        if (GetParam().loadFirst)
            EXPECT_EQ(store.load().pages().value(0).size(), 2);
        EXPECT_FALSE(store.save(small));
    }
    EXPECT_TRUE(log.contains(QStringLiteral("[store] partly readable file=") + store.fileURL() +
                             QStringLiteral(" backup=none kept in place; changes are not saved this run")));
    // With room again, this run still keeps its hands off it.
    EXPECT_FALSE(store.save(small));
    EXPECT_EQ(readAll(store.fileURL()), original);
    EXPECT_EQ(entriesOf(stateDir), QStringList{QStringLiteral("layout.json")});

    // The next run copies it aside and may then replace it.
    LayoutStore next(stateDir);
    EXPECT_EQ(next.load().pages().value(0).size(), 2);
    EXPECT_TRUE(next.save(small));
    const QStringList backups = QDir(stateDir).entryList({QStringLiteral("layout.json.corrupt-*")}, QDir::Files);
    ASSERT_EQ(backups.size(), 1);
    EXPECT_EQ(readAll(stateDir + QLatin1Char('/') + backups.first()), original);
}

INSTANTIATE_TEST_SUITE_P(Cases, PartlyBadUncopiedTest,
                         ::testing::Values(UncopiedCase{"LoadedThenSaved", true},
                                           UncopiedCase{"SavedWithoutALoad", false}),
                         [](const ::testing::TestParamInfo<UncopiedCase> &info) {
                             return std::string(info.param.name);
                         });

TEST(PartlyBadFileTest, BadMembersOutsideThePagesDropOnlyThemselves)
{
    QStringList dropped;
    const std::optional<LauncherLayout> layout = LayoutStore::decodeLayout(
        R"({"pages":[[{"id":"folder:F","folder":{"id":"F","name":"W","bundleIDs":["a",1,"b"]}}],{}],)"
        R"("hiddenIDs":["h",null,"\ud800"],"nameOverrides":{"x":"X","y":2},"customSources":"oops"})",
        &dropped);
    ASSERT_TRUE(layout.has_value());
    ASSERT_EQ(layout->pages().size(), 1);
    EXPECT_EQ(layout->pages()[0][0].folder->bundleIDs, (QStringList{"a", "b"}));
    EXPECT_EQ(layout->hiddenIDs, QSet<QString>{QStringLiteral("h")});
    EXPECT_EQ(layout->nameOverrides, (QHash<QString, QString>{{QStringLiteral("x"), QStringLiteral("X")}}));
    EXPECT_TRUE(layout->customSources.isEmpty());
    EXPECT_EQ(dropped, (QStringList{"pages[0][0].folder.bundleIDs", "pages[1]", "hiddenIDs[1]", "hiddenIDs[2]",
                                    "nameOverrides[y]", "customSources"}));

    // One bad pin keeps the other pins.
    TempHome home;
    const QString stateDir = home.filePath(QStringLiteral("state"));
    writeFile(stateDir + QStringLiteral("/pinned.json"), R"(["com.a",1,"com.b",NaN])");
    LogCapture log;
    EXPECT_EQ(LayoutStore(stateDir).loadPinned(), (QStringList{"com.a", "com.b"}));
    EXPECT_TRUE(log.contains(QStringLiteral("at=pinned[1]")));
    EXPECT_EQ(QDir(stateDir).entryList({QStringLiteral("pinned.json.corrupt-*")}, QDir::Files).size(), 1);
}

// A file of thousands of bad items (a hostile one, or a newer format) names
// the first hundred places and counts the rest in one more line: neither the
// names kept nor the log lines grow with the file. Every good item stays.
struct ManyBadCase
{
    const char *name;
    const char *fileName;
    // The file's text around `badItems`; "%1" stands for them.
    const char *shape;
    const char *badItem;
    std::function<void(LayoutStore &)> expectKept;
};

void PrintTo(const ManyBadCase &c, std::ostream *os)
{
    *os << c.name;
}

class ManyBadItemsTest : public ::testing::TestWithParam<ManyBadCase>
{
protected:
    TempHome home;
    QString stateDir = home.filePath(QStringLiteral("state"));
};

TEST_P(ManyBadItemsTest, NamesAHundredAndCountsTheRest)
{
    const ManyBadCase &c = GetParam();
    constexpr int kBad = 5000;
    QStringList items;
    for (int i = 0; i < kBad; ++i)
        items.append(QString::fromUtf8(c.badItem).arg(i));
    const QString path = stateDir + QLatin1Char('/') + QString::fromLatin1(c.fileName);
    writeFile(path, QString::fromUtf8(c.shape).arg(items.join(QLatin1Char(','))).toUtf8());

    LayoutStore store(stateDir);
    LogCapture log;
    c.expectKept(store);
    const QStringList named = log.lines().filter(QStringLiteral("[store] dropped unreadable entry file=") + path);
    EXPECT_EQ(named.size(), 101);
    EXPECT_TRUE(log.contains(QStringLiteral(" at=%1 more").arg(kBad - 100)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ManyBadItemsTest,
    ::testing::Values(
        ManyBadCase{"Entries", "layout.json",
                    R"({"pages":[[%1,{"id":"app:com.good","appID":"com.good"}]],"hiddenIDs":[],"nameOverrides":{},)"
                    R"("customSources":[]})",
                    "%1",
                    [](LayoutStore &store) {
                        EXPECT_EQ(store.load().pages(),
                                  QList<LauncherLayout::Page>{{LayoutEntry::app(QStringLiteral("com.good"))}});
                    }},
        ManyBadCase{"Pages", "layout.json",
                    R"({"pages":[%1,[{"id":"app:com.good","appID":"com.good"}]],"hiddenIDs":[],)"
                    R"("nameOverrides":{},"customSources":[]})",
                    "{\"p\":%1}", [](LayoutStore &store) { EXPECT_EQ(store.load().pages().size(), 1); }},
        ManyBadCase{
            "HiddenIDs", "layout.json",
            R"({"pages":[],"hiddenIDs":[%1,"com.good"],"nameOverrides":{},"customSources":[]})", "%1",
            [](LayoutStore &store) { EXPECT_EQ(store.load().hiddenIDs, QSet<QString>{QStringLiteral("com.good")}); }},
        ManyBadCase{"NameOverrides", "layout.json",
                    R"({"pages":[],"hiddenIDs":[],"nameOverrides":{%1,"com.good":"Good"},"customSources":[]})",
                    "\"k%1\":%1",
                    [](LayoutStore &store) {
                        EXPECT_EQ(store.load().nameOverrides.value(QStringLiteral("com.good")), QStringLiteral("Good"));
                    }},
        ManyBadCase{
            "PinnedList", "pinned.json", R"([%1,"com.good"])", "[%1]",
            [](LayoutStore &store) { EXPECT_EQ(store.loadPinned(), QStringList{QStringLiteral("com.good")}); }}),
    [](const ::testing::TestParamInfo<ManyBadCase> &info) { return std::string(info.param.name); });

// A byte that is not UTF-8 in a name (another tool's encoding, a hand edit)
// costs that one character, not the file: every entry stays, the byte reads as
// U+FFFD, and the original is kept aside before the next save replaces it.
struct InvalidUtf8Case
{
    const char *name;
    const char *fileName;
    QByteArray contents;
    std::function<void(LayoutStore &)> expect;
};

class InvalidUtf8Test : public ::testing::TestWithParam<InvalidUtf8Case>
{
protected:
    TempHome home;
    QString stateDir = home.filePath(QStringLiteral("state"));
};

TEST_P(InvalidUtf8Test, CostsOnlyTheCharacterAndKeepsTheOriginal)
{
    const QString path = stateDir + QLatin1Char('/') + QString::fromLatin1(GetParam().fileName);
    writeFile(path, GetParam().contents);
    LayoutStore store(stateDir);
    LogCapture log;
    GetParam().expect(store);

    EXPECT_TRUE(log.contains(QStringLiteral("[store] dropped unreadable entry file=") + path +
                             QStringLiteral(" at=byte ")));
    const QStringList backups =
        QDir(stateDir).entryList({QString::fromLatin1(GetParam().fileName) + QStringLiteral(".corrupt-*")}, QDir::Files);
    ASSERT_EQ(backups.size(), 1);
    EXPECT_EQ(readAll(stateDir + QLatin1Char('/') + backups.first()), GetParam().contents);
    EXPECT_EQ(readAll(path), GetParam().contents);
}

const QString kReplacement(QChar(0xFFFD));

INSTANTIATE_TEST_SUITE_P(
    Cases, InvalidUtf8Test,
    ::testing::Values(
        InvalidUtf8Case{"FolderName", "layout.json",
                        R"({"pages":[[{"id":"app:com.a","appID":"com.a"},)"
                        "{\"id\":\"folder:F\",\"folder\":{\"id\":\"F\",\"name\":\"Caf\xE9\",\"bundleIDs\":[\"com.b\"]}}]],"
                        R"("hiddenIDs":["com.h"],"nameOverrides":{"com.a":"Mine"},"customSources":["/opt/apps"]})",
                        [](LayoutStore &store) {
                            const LauncherLayout layout = store.load();
                            ASSERT_EQ(layout.pages().size(), 1);
                            ASSERT_EQ(layout.pages()[0].size(), 2);
                            EXPECT_EQ(layout.pages()[0][0], LayoutEntry::app(QStringLiteral("com.a")));
                            ASSERT_TRUE(layout.pages()[0][1].folder.has_value());
                            EXPECT_EQ(layout.pages()[0][1].folder->name, QStringLiteral("Caf") + kReplacement);
                            EXPECT_EQ(layout.pages()[0][1].folder->bundleIDs, QStringList{QStringLiteral("com.b")});
                            EXPECT_EQ(layout.hiddenIDs, QSet<QString>{QStringLiteral("com.h")});
                            EXPECT_EQ(layout.nameOverrides.value(QStringLiteral("com.a")), QStringLiteral("Mine"));
                            EXPECT_EQ(layout.customSources, QStringList{QStringLiteral("/opt/apps")});
                        }},
        InvalidUtf8Case{"CustomName", "layout.json",
                        R"({"pages":[[{"id":"app:com.a","appID":"com.a"},{"id":"app:com.b","appID":"com.b"}]],)"
                        "\"hiddenIDs\":[],\"nameOverrides\":{\"com.a\":\"Na\xEFve \xFF\",\"com.b\":\"B\"},"
                        R"("customSources":[]})",
                        [](LayoutStore &store) {
                            const LauncherLayout layout = store.load();
                            ASSERT_EQ(layout.pages().value(0).size(), 2);
                            EXPECT_EQ(layout.nameOverrides.value(QStringLiteral("com.a")),
                                      QStringLiteral("Na") + kReplacement + QStringLiteral("ve ") + kReplacement);
                            EXPECT_EQ(layout.nameOverrides.value(QStringLiteral("com.b")), QStringLiteral("B"));
                        }},
        InvalidUtf8Case{"PinnedPath", "pinned.json", "[\"com.a\",\"\\/Applications\\/Gr\xFC\xDF.app\",\"com.b\"]",
                        [](LayoutStore &store) {
                            EXPECT_EQ(store.loadPinned(),
                                      (QStringList{QStringLiteral("com.a"),
                                                   QStringLiteral("/Applications/Gr") + kReplacement + kReplacement +
                                                       QStringLiteral(".app"),
                                                   QStringLiteral("com.b")}));
                        }}),
    [](const ::testing::TestParamInfo<InvalidUtf8Case> &info) { return std::string(info.param.name); });

// Every form that is not UTF-8 reads as U+FFFD, one for each byte; every
// well-formed sequence, four bytes long included, reads as it is.
TEST(InvalidUtf8DecodingTest, ReplacesEachBadByteAndKeepsEveryGoodSequence)
{
    QStringList dropped;
    const std::optional<QStringList> pins = LayoutStore::decodePinned(
        "[\"a\xC0\x80z\",\"\xED\xA0\x80\",\"\xF4\x90\x80\x80\",\"\xE2\x82\",\"\xF0\x9F\x98\x80 \xC3\xA9\xE2\x82\xAC\"]",
        &dropped);
    ASSERT_TRUE(pins.has_value());
    const QString r = kReplacement;
    EXPECT_EQ(*pins, (QStringList{QStringLiteral("a") + r + r + QStringLiteral("z"), r + r + r, r + r + r + r, r + r,
                                  QString::fromUtf8("\xF0\x9F\x98\x80 \xC3\xA9\xE2\x82\xAC")}));
    EXPECT_EQ(dropped, QStringList{QStringLiteral("byte 3 (invalid UTF-8; 11 byte(s) replaced by U+FFFD)")});

    // Outside a string a stray byte still leaves no JSON to read.
    EXPECT_FALSE(LayoutStore::decodePinned("[\"a\",\xFF]").has_value());
}

// ---------------------------------------------------------------- unreadable files

// A state file that is there but cannot be read: never moved, never waited
// on, never saved over in this run.
struct UnreadableCase
{
    const char *name;
    const char *kind; // "fifo", "dev-zero", "directory", "oversized", "no-permission"
};

// The superuser reads and writes any file whatever its permissions, through
// two capabilities. While alive, this thread runs without them, so a file
// without read permission binds it as it binds anyone else.
class WithoutPermissionOverrides
{
public:
    WithoutPermissionOverrides()
    {
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_dropped = ::syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~WithoutPermissionOverrides()
    {
        if (m_dropped)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    WithoutPermissionOverrides(const WithoutPermissionOverrides &) = delete;
    WithoutPermissionOverrides &operator=(const WithoutPermissionOverrides &) = delete;

    // True when an unreadable file stays unreadable for this thread.
    bool binding() const { return m_dropped || ::geteuid() != 0; }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2] = {};
    bool m_dropped = false;
};

class UnreadableStateFileTest : public ::testing::TestWithParam<std::tuple<UnreadableCase, const char *>>
{
protected:
    TempHome home;
    QString stateDir = home.filePath(QStringLiteral("state"));

    QString path() const { return stateDir + QLatin1Char('/') + QString::fromLatin1(std::get<1>(GetParam())); }

    void make() const
    {
        QDir().mkpath(stateDir);
        const QByteArray name = QFile::encodeName(path());
        const std::string kind = std::get<0>(GetParam()).kind;
        if (kind == "fifo") {
            ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
        } else if (kind == "dev-zero") {
            ASSERT_EQ(::symlink("/dev/zero", name.constData()), 0);
        } else if (kind == "directory") {
            ASSERT_TRUE(QDir().mkpath(path()));
        } else if (kind == "oversized") {
            const int fd = ::open(name.constData(), O_WRONLY | O_CREAT, 0600);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::ftruncate(fd, StoredFile::kMaxReadBytes + 1), 0);
            ::close(fd);
        } else {
            writeFile(path(), "{}");
            ASSERT_EQ(::chmod(name.constData(), 0), 0);
        }
    }

    std::string typeOf() const
    {
        struct stat status;
        if (::lstat(QFile::encodeName(path()).constData(), &status) != 0)
            return "missing";
        return std::to_string(status.st_mode) + "/" + std::to_string(status.st_ino);
    }
};

TEST_P(UnreadableStateFileTest, IsKeptInPlaceAndNeverOverwritten)
{
    std::optional<WithoutPermissionOverrides> bound;
    if (std::string(std::get<0>(GetParam()).kind) == "no-permission") {
        bound.emplace();
        ASSERT_TRUE(bound->binding()) << "cannot give up the superuser's permission overrides here";
    }
    make();
    const std::string before = typeOf();
    const QString file = QString::fromLatin1(std::get<1>(GetParam()));
    LogCapture log;
    if (file == u"defaults.json") {
        FileUserDefaults defaults(path());
        EXPECT_TRUE(defaults.dictionaryRepresentation().isEmpty());
        defaults.setInteger(QStringLiteral("columns"), 4);
        // Changes still work for this run, in memory.
        EXPECT_EQ(defaults.integer(QStringLiteral("columns")), 4);
        EXPECT_FALSE(defaults.synchronize());
        EXPECT_TRUE(log.contains(QStringLiteral("[settings] unreadable defaults file=") + path()));
    } else {
        LayoutStore store(stateDir);
        if (file == u"layout.json") {
            EXPECT_EQ(store.load(), LauncherLayout::empty());
            EXPECT_FALSE(store.save(bigLayout(2)));
        } else {
            EXPECT_TRUE(store.loadPinned().isEmpty());
            EXPECT_FALSE(store.savePinned({QStringLiteral("com.a")}));
        }
        EXPECT_TRUE(log.contains(QStringLiteral("[store] unreadable file=") + path()));
    }
    EXPECT_EQ(typeOf(), before);
    EXPECT_TRUE(QDir(stateDir).entryList({QStringLiteral("*.corrupt-*")}, QDir::AllEntries).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableStateFileTest,
    ::testing::Combine(::testing::Values(UnreadableCase{"Fifo", "fifo"}, UnreadableCase{"LinkToDevZero", "dev-zero"},
                                         UnreadableCase{"Directory", "directory"},
                                         UnreadableCase{"Oversized", "oversized"},
                                         UnreadableCase{"NoPermission", "no-permission"}),
                       ::testing::Values("layout.json", "pinned.json", "defaults.json")),
    [](const ::testing::TestParamInfo<std::tuple<UnreadableCase, const char *>> &info) {
        std::string file = std::get<1>(info.param);
        file = file.substr(0, file.find('.'));
        return std::string(std::get<0>(info.param).name) + "_" + file;
    });

} // namespace
