#include "tiles/icon_disk_cache.h"

#include "tiles/bundle_icon_file.h"
#include "tiles/bundle_icon_reader.h"
#include "tiles/icon_provider.h"

#include "icons_test_support.h"
#include "support/temp_env.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

using namespace icons_test;

namespace {

// A real bundle with a 512 px PNG icon, a disk cache in its own directory,
// and providers that count the reads that reach the bundle.
class IconDiskCacheTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        bundle = makeBundle(dir.path(), "Paint", QString("AppIcon.png"),
                            {{"AppIcon.png", encoded(solid(512, 512, Qt::red))}});
        cache = std::make_shared<IconDiskCache>(dir.filePath("cache/Tessellon/icons"));
    }

    std::unique_ptr<IconProvider> provider(std::shared_ptr<IconDiskCache> disk = {})
    {
        IconProvider::Loader counting = [this](const QString &path) {
            ++bundleReads;
            return BundleIconReader::readIcon(path);
        };
        auto result = std::make_unique<IconProvider>(counting, disk ? disk : cache);
        result->setPixelSide(64);
        return result;
    }

    // The owner's answer when the provider's loads have ended: the bundles
    // in use are `inUse`.
    static void answerPrunes(IconProvider &icons, const QSet<QString> &inUse)
    {
        QObject::connect(&icons, &IconProvider::diskCachePrunable, &icons,
                         [&icons, inUse] { icons.pruneDiskCache(inUse); });
    }

    // One provider's load of the bundle's icon, waited for.
    std::optional<QImage> load(IconProvider &icons)
    {
        const AppItem paint("test.Paint", "Paint", bundle);
        icons.icon(paint);
        if (!pumpUntil([&] { return icons.pendingCount() == 0; }))
            return std::nullopt;
        return icons.cachedIcon(paint);
    }

    QString iconFile() const { return bundle + "/Contents/Resources/AppIcon.png"; }

    void rewrite(const QString &path, const QByteArray &bytes, qint64 secondsLater)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(secondsLater),
                                     QFileDevice::FileModificationTime));
    }

    // The bundle's icon in another colour, encoded to the same number of bytes.
    QByteArray sameSizeIcon(QColor color) const
    {
        const QByteArray bytes = encoded(solid(512, 512, color));
        EXPECT_EQ(bytes.size(), QFileInfo(iconFile()).size());
        return bytes;
    }

    // Gives `path` the modification time of `from` (or the one given, ns).
    void keepTimesOf(const QString &from, const QString &path, qint64 modifiedNs = -1)
    {
        struct stat info{};
        ASSERT_EQ(::stat(QFile::encodeName(from).constData(), &info), 0);
        struct timespec times[2] = {info.st_atim, info.st_mtim};
        if (modifiedNs >= 0)
            times[1] = timespec{time_t(modifiedNs / 1000000000), long(modifiedNs % 1000000000)};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }

    // The names in the cache's folder.
    QStringList cacheFiles() const
    {
        return QDir(cache->directory()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir;
    QString bundle;
    std::shared_ptr<IconDiskCache> cache;
    std::atomic<int> bundleReads{0};
};

TEST_F(IconDiskCacheTest, SecondStartReadsTheIconAtItsDrawnSizeFromTheCache)
{
    const std::optional<QImage> first = load(*provider());
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(bundleReads.load(), 1);
    // One small file, named by the bundle path and the side.
    const QString entry = cache->fileFor(bundle, 64);
    EXPECT_TRUE(entry.startsWith(dir.filePath("cache/Tessellon/icons/")));
    ASSERT_TRUE(QFile::exists(entry));
    EXPECT_LT(QFileInfo(entry).size(), 8 * 1024);
    EXPECT_NE(cache->fileFor(bundle, 128), entry);
    EXPECT_NE(cache->fileFor(bundle + "x", 64), entry);

    const std::optional<QImage> second = load(*provider());
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(bundleReads.load(), 1);
    EXPECT_EQ(second->size(), QSize(64, 64));
    EXPECT_EQ(second->format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(*second, *first);
}

TEST_F(IconDiskCacheTest, AnotherSideIsAnotherEntry)
{
    ASSERT_TRUE(load(*provider()).has_value());
    auto larger = provider();
    larger->setPixelSide(96);
    const std::optional<QImage> icon = load(*larger);
    ASSERT_TRUE(icon.has_value());
    EXPECT_EQ(icon->size(), QSize(96, 96));
    EXPECT_EQ(bundleReads.load(), 2);
}

struct ChangeCase
{
    const char *name;
    // Changes the bundle after its icon was cached.
    std::function<void(IconDiskCacheTest &)> change;
    QColor expected;
};

class IconDiskCacheChangeTest : public IconDiskCacheTest, public ::testing::WithParamInterface<ChangeCase>
{
};

// A changed bundle is read again, and its new icon replaces the entry.
TEST_P(IconDiskCacheChangeTest, ReadsTheBundleAgain)
{
    ASSERT_TRUE(load(*provider()).has_value());
    GetParam().change(*this);
    const std::optional<QImage> icon = load(*provider());
    ASSERT_TRUE(icon.has_value());
    EXPECT_EQ(bundleReads.load(), 2);
    EXPECT_EQ(icon->pixelColor(32, 32), GetParam().expected);
    // The new entry serves the next start.
    ASSERT_TRUE(load(*provider()).has_value());
    EXPECT_EQ(bundleReads.load(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, IconDiskCacheChangeTest,
    ::testing::Values(
        // Same size, another time.
        ChangeCase{"IconModified",
                   [](IconDiskCacheTest &t) {
                       t.rewrite(t.iconFile(), encoded(solid(512, 512, Qt::blue)), 60);
                   },
                   QColor(Qt::blue)},
        // Another size, the same time as before (a copy keeping times).
        ChangeCase{"IconResized",
                   [](IconDiskCacheTest &t) {
                       const QDateTime before = QFileInfo(t.iconFile()).lastModified();
                       t.rewrite(t.iconFile(), encoded(solid(300, 300, Qt::green)), 0);
                       QFile file(t.iconFile());
                       ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                       ASSERT_TRUE(file.setFileTime(before, QFileDevice::FileModificationTime));
                   },
                   QColor(Qt::green)},
        // A copy with the same size and times put in its place (a new inode).
        ChangeCase{"ReplacedKeepingSizeAndTime",
                   [](IconDiskCacheTest &t) {
                       const QByteArray other = t.sameSizeIcon(Qt::blue);
                       const QString copy = t.iconFile() + ".new";
                       t.rewrite(copy, other, 0);
                       t.keepTimesOf(t.iconFile(), copy);
                       ASSERT_EQ(::rename(QFile::encodeName(copy).constData(),
                                          QFile::encodeName(t.iconFile()).constData()),
                                 0);
                   },
                   QColor(Qt::blue)},
        // Rewritten in place with the same size, its time put back (cp -p).
        ChangeCase{"RewrittenInPlaceKeepingSizeAndTime",
                   [](IconDiskCacheTest &t) {
                       const QByteArray other = t.sameSizeIcon(Qt::blue);
                       const QString icon = t.iconFile();
                       const QList<IconDiskCache::Stamp> before = IconDiskCache::stamps({icon});
                       // The change time moves in clock ticks: rewrite until it did.
                       for (int i = 0; i < 10000 && IconDiskCache::stamps({icon}).first().changed
                                                          == before.first().changed;
                            ++i) {
                           QFile file(icon);
                           ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                           file.write(other);
                           file.close();
                           t.keepTimesOf(icon, icon, before.first().modified);
                       }
                       const IconDiskCache::Stamp after = IconDiskCache::stamps({icon}).first();
                       ASSERT_EQ(after.size, before.first().size);
                       ASSERT_EQ(after.modified, before.first().modified);
                       ASSERT_EQ(after.inode, before.first().inode);
                   },
                   QColor(Qt::blue)},
        // Info.plist names another icon file.
        ChangeCase{"OtherIconNamed",
                   [](IconDiskCacheTest &t) {
                       const QString dir = QFileInfo(t.bundle).path();
                       QFile::remove(t.bundle + "/Contents/Info.plist");
                       makeBundle(dir, "Paint", QString("Other.png"),
                                  {{"Other.png", encoded(solid(512, 512, Qt::yellow))}});
                       QFile plist(t.bundle + "/Contents/Info.plist");
                       ASSERT_TRUE(plist.open(QIODevice::ReadWrite));
                       ASSERT_TRUE(plist.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                                     QFileDevice::FileModificationTime));
                   },
                   QColor(Qt::yellow)}),
    [](const ::testing::TestParamInfo<ChangeCase> &info) { return std::string(info.param.name); });

// Info.plist names the icon without its extension, and only the PNG was
// there: an .icns put beside it (a bundle updated in place, or given an icon
// of its own) is the bundle's icon from then on, though nothing that was
// read changed.
TEST_F(IconDiskCacheTest, IcnsAddedBesideThePngReadBeforeIsRead)
{
    bundle = makeBundle(dir.path(), "Logo", QString("AppIcon"), {{"AppIcon.png", encoded(solid(512, 512, Qt::red))}});
    const std::optional<QImage> before = load(*provider());
    ASSERT_TRUE(before.has_value());
    EXPECT_EQ(before->pixelColor(32, 32).name().toStdString(), "#ff0000");

    QFile icns(bundle + "/Contents/Resources/AppIcon.icns");
    ASSERT_TRUE(icns.open(QIODevice::WriteOnly));
    icns.write(icons_test::icns({{"ic08", encoded(solid(256, 256, Qt::blue))}}));
    icns.close();
    const std::optional<QImage> after = load(*provider());
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->pixelColor(32, 32).name().toStdString(), "#0000ff");
    EXPECT_EQ(bundleReads.load(), 2);
}

TEST_F(IconDiskCacheTest, CorruptEntryIsNamedOnceAndReplaced)
{
    ASSERT_TRUE(load(*provider()).has_value());
    const QString entry = cache->fileFor(bundle, 64);
    for (const QByteArray &garbage : {QByteArray("not an icon at all"), QByteArray()}) {
        {
            QFile file(entry);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(garbage);
        }
        LogCapture log;
        const int readsBefore = bundleReads.load();
        const std::optional<QImage> icon = load(*provider());
        ASSERT_TRUE(icon.has_value());
        EXPECT_EQ(icon->pixelColor(32, 32), QColor(Qt::red));
        EXPECT_EQ(bundleReads.load(), readsBefore + 1);
        EXPECT_EQ(log.lines().size(), 1) << log.lines().join('\n').toStdString();
        EXPECT_TRUE(log.contains("[icons] unreadable icon cache file=" + entry)) << log.lines().join('\n').toStdString();
        // Rewritten: the next start reads it without a word.
        LogCapture quiet;
        ASSERT_TRUE(load(*provider()).has_value());
        EXPECT_EQ(bundleReads.load(), readsBefore + 1);
        EXPECT_TRUE(quiet.lines().isEmpty());
    }
}

TEST_F(IconDiskCacheTest, TruncatedEntryIsNamedAndReplaced)
{
    ASSERT_TRUE(load(*provider()).has_value());
    const QString entry = cache->fileFor(bundle, 64);
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(file.size() / 2));
    file.close();
    LogCapture log;
    const std::optional<QImage> icon = load(*provider());
    ASSERT_TRUE(icon.has_value());
    EXPECT_EQ(icon->pixelColor(32, 32), QColor(Qt::red));
    EXPECT_TRUE(log.contains("[icons] unreadable icon cache file=" + entry)) << log.lines().join('\n').toStdString();
}

// The cache's directory cannot be made (a file is in its way): one line
// naming it, and every icon still arrives from its bundle.
TEST_F(IconDiskCacheTest, UnwritableCacheIsNamedOnceAndIconsStillArrive)
{
    QFile blocker(dir.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto blocked = std::make_shared<IconDiskCache>(dir.filePath("blocked/Tessellon/icons"));
    const QString second = makeBundle(dir.path(), "Draw", QString("AppIcon.png"),
                                      {{"AppIcon.png", encoded(solid(512, 512, Qt::blue))}});
    LogCapture log;
    auto icons = provider(blocked);
    const AppItem paint("test.Paint", "Paint", bundle);
    const AppItem draw("test.Draw", "Draw", second);
    icons->icon(paint);
    icons->icon(draw);
    ASSERT_TRUE(pumpUntil([&] { return icons->pendingCount() == 0; }));
    ASSERT_TRUE(icons->cachedIcon(paint).has_value());
    ASSERT_TRUE(icons->cachedIcon(draw).has_value());
    EXPECT_EQ(icons->cachedIcon(draw)->pixelColor(32, 32), QColor(Qt::blue));
    ASSERT_EQ(log.lines().size(), 1) << log.lines().join('\n').toStdString();
    EXPECT_TRUE(log.lines().first().startsWith("[icons] cannot use icon cache folder=" + blocked->directory()))
        << log.lines().first().toStdString();
}

// --- Only the user's own files

// The folders the cache makes are the user's alone.
TEST_F(IconDiskCacheTest, MakesItsFoldersPrivate)
{
    ASSERT_TRUE(load(*provider()).has_value());
    for (const QString &folder : {dir.filePath("cache/Tessellon"), dir.filePath("cache/Tessellon/icons")}) {
        struct stat info{};
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0) << folder.toStdString();
        EXPECT_EQ(info.st_mode & 07777, 0700u) << folder.toStdString();
    }
    const QString entry = cache->fileFor(bundle, 64);
    EXPECT_EQ(QFileInfo(entry).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
}

struct PlantedLinkCase
{
    const char *name;
    bool targetExists; // a file the user can write, or a dangling link
};

class IconDiskCacheLinkTest : public IconDiskCacheTest, public ::testing::WithParamInterface<PlantedLinkCase>
{
};

// A link planted at an entry's name: the entry is written in its place, and
// the link's target is neither changed nor created.
TEST_P(IconDiskCacheLinkTest, EntryIsNeverWrittenThroughALink)
{
    ASSERT_TRUE(QDir().mkpath(cache->directory()));
    const QString victim = dir.filePath("profile");
    const QByteArray precious("export PATH=$HOME/bin:$PATH\n");
    if (GetParam().targetExists)
        writeFile(victim, precious);
    const QString entry = cache->fileFor(bundle, 64);
    ASSERT_TRUE(QFile::link(victim, entry));

    const std::optional<QImage> icon = load(*provider());
    ASSERT_TRUE(icon.has_value());
    EXPECT_EQ(icon->pixelColor(32, 32), QColor(Qt::red));
    if (GetParam().targetExists)
        EXPECT_EQ(readAll(victim), precious);
    else
        EXPECT_FALSE(QFileInfo::exists(victim));
    // The entry took the link's place, and serves the next start.
    EXPECT_FALSE(QFileInfo(entry).isSymLink());
    EXPECT_TRUE(QFileInfo(entry).isFile());
    ASSERT_TRUE(load(*provider()).has_value());
    EXPECT_EQ(bundleReads.load(), 1);
}

INSTANTIATE_TEST_SUITE_P(Links, IconDiskCacheLinkTest,
                         ::testing::Values(PlantedLinkCase{"ToAFileOfTheUser", true},
                                           PlantedLinkCase{"Dangling", false}),
                         [](const ::testing::TestParamInfo<PlantedLinkCase> &info) {
                             return std::string(info.param.name);
                         });

// A link at an entry's name is not read through, even to a good entry.
TEST_F(IconDiskCacheTest, EntryIsNeverReadThroughALink)
{
    auto elsewhere = std::make_shared<IconDiskCache>(dir.filePath("elsewhere"));
    ASSERT_TRUE(load(*provider(elsewhere)).has_value());
    ASSERT_EQ(bundleReads.load(), 1);
    ASSERT_TRUE(QDir().mkpath(cache->directory()));
    ASSERT_TRUE(QFile::link(elsewhere->fileFor(bundle, 64), cache->fileFor(bundle, 64)));
    LogCapture log;
    ASSERT_TRUE(load(*provider()).has_value());
    EXPECT_EQ(bundleReads.load(), 2);
    EXPECT_TRUE(log.contains("[icons] unreadable icon cache file=" + cache->fileFor(bundle, 64)))
        << log.lines().join('\n').toStdString();
}

struct RefusedFolderCase
{
    const char *name;
    // Prepares the cache's folder; returns false to skip (needs root).
    std::function<bool(IconDiskCacheTest &)> prepare;
    const char *reason;
};

class IconDiskCacheRefusedFolderTest : public IconDiskCacheTest,
                                       public ::testing::WithParamInterface<RefusedFolderCase>
{
};

// Everything under `path`, links not followed.
QStringList tree(const QString &path)
{
    QStringList entries;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << it.next();
    entries.sort();
    return entries;
}

// A folder that is not the user's alone, or whose parent is not, is named
// once and never used: the icons still arrive, from their bundles, and
// nothing is made or written there.
TEST_P(IconDiskCacheRefusedFolderTest, IsNamedOnceAndNotUsed)
{
    ASSERT_TRUE(QDir().mkpath(dir.filePath("cache/Tessellon")));
    if (!GetParam().prepare(*this))
        GTEST_SKIP() << "needs root";
    const QString draw = makeBundle(dir.path(), "Draw", QString("AppIcon.png"),
                                    {{"AppIcon.png", encoded(solid(512, 512, Qt::blue))}});
    const QStringList before = QDir(dir.filePath("target")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const QStringList cacheBefore = tree(dir.filePath("cache"));
    LogCapture log;
    auto icons = provider();
    const AppItem paint("test.Paint", "Paint", bundle);
    const AppItem drawItem("test.Draw", "Draw", draw);
    icons->icon(paint);
    icons->icon(drawItem);
    ASSERT_TRUE(pumpUntil([&] { return icons->pendingCount() == 0; }));
    ASSERT_TRUE(icons->cachedIcon(paint).has_value());
    EXPECT_EQ(icons->cachedIcon(drawItem)->pixelColor(32, 32), QColor(Qt::blue));
    ASSERT_EQ(log.lines().size(), 1) << log.lines().join('\n').toStdString();
    EXPECT_EQ(log.lines().first().toStdString(),
              ("[icons] cannot use icon cache folder=" + cache->directory() + " reason=" + GetParam().reason
               + "; icons are read from their bundles")
                  .toStdString());
    EXPECT_EQ(tree(dir.filePath("cache")), cacheBefore);
    EXPECT_EQ(QDir(dir.filePath("target")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    // The second provider reads the bundles again: nothing was cached.
    ASSERT_TRUE(load(*provider()).has_value());
    EXPECT_EQ(bundleReads.load(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, IconDiskCacheRefusedFolderTest,
    ::testing::Values(
        RefusedFolderCase{"ALinkToAnotherFolder",
                          [](IconDiskCacheTest &t) {
                              return QDir().mkpath(t.dir.filePath("target"))
                                     && QFile::link(t.dir.filePath("target"), t.dir.filePath("cache/Tessellon/icons"));
                          },
                          "it is a symbolic link"},
        RefusedFolderCase{"SharedWithEveryone",
                          [](IconDiskCacheTest &t) {
                              const QByteArray folder = QFile::encodeName(t.dir.filePath("cache/Tessellon/icons"));
                              return ::mkdir(folder.constData(), 0700) == 0 && ::chmod(folder.constData(), 01777) == 0;
                          },
                          "others can write to it"},
        RefusedFolderCase{"OwnedByAnotherUser",
                          [](IconDiskCacheTest &t) {
                              const QByteArray folder = QFile::encodeName(t.dir.filePath("cache/Tessellon/icons"));
                              if (::geteuid() != 0)
                                  return false;
                              return ::mkdir(folder.constData(), 0700) == 0 && ::chown(folder.constData(), 65534, 65534) == 0;
                          },
                          "owned by another user"},
        RefusedFolderCase{"ParentIsALinkToAnotherFolder",
                          [](IconDiskCacheTest &t) {
                              return QDir(t.dir.filePath("cache/Tessellon")).removeRecursively()
                                     && QDir().mkpath(t.dir.filePath("target"))
                                     && QFile::link(t.dir.filePath("target"), t.dir.filePath("cache/Tessellon"));
                          },
                          "its parent is a symbolic link"},
        RefusedFolderCase{"ParentSharedWithEveryone",
                          [](IconDiskCacheTest &t) {
                              return ::chmod(QFile::encodeName(t.dir.filePath("cache/Tessellon")).constData(), 01777) == 0;
                          },
                          "others can write to its parent"},
        RefusedFolderCase{"ParentOwnedByAnotherUser",
                          [](IconDiskCacheTest &t) {
                              if (::geteuid() != 0)
                                  return false;
                              return ::chown(QFile::encodeName(t.dir.filePath("cache/Tessellon")).constData(), 65534, 65534)
                                     == 0;
                          },
                          "its parent is owned by another user"}),
    [](const ::testing::TestParamInfo<RefusedFolderCase> &info) { return std::string(info.param.name); });

// The cache's folders missing, under the nearest folder that is there: none
// is made inside a folder of another user's (the superuser started with a
// user's XDG_CACHE_HOME), whatever its permissions; a shared sticky folder
// such as /tmp stays usable, what is made there being this user's own.
struct CacheParentCase
{
    const char *name;
    bool anotherUsers; // owned by another user rather than this one
    mode_t mode;
    bool usable;
};

class IconDiskCacheParentTest : public ::testing::TestWithParam<CacheParentCase>
{
};

TEST_P(IconDiskCacheParentTest, NothingIsMadeInsideAnotherUsersFolder)
{
    const CacheParentCase &row = GetParam();
    if (row.anotherUsers && ::geteuid() != 0)
        GTEST_SKIP() << "needs root";
    QTemporaryDir dir;
    const QString parent = dir.filePath("theirs");
    const QByteArray name = QFile::encodeName(parent);
    ASSERT_EQ(::mkdir(name.constData(), 0700), 0);
    if (row.anotherUsers)
        ASSERT_EQ(::chown(name.constData(), 12345, 12345), 0);
    ASSERT_EQ(::chmod(name.constData(), row.mode), 0);

    IconDiskCache cache(parent + "/cache/Tessellon/icons");
    LogCapture log;
    EXPECT_EQ(cache.usable(), row.usable);
    cache.write("/Apps/A.app", 64, solid(64, 64, Qt::red), {});
    EXPECT_EQ(cache.read("/Apps/A.app", 64).has_value(), row.usable);
    if (row.usable) {
        EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
        for (const QString &made : {parent + "/cache", parent + "/cache/Tessellon", cache.directory()}) {
            struct stat info{};
            ASSERT_EQ(::lstat(QFile::encodeName(made).constData(), &info), 0) << made.toStdString();
            EXPECT_EQ(info.st_uid, ::geteuid()) << made.toStdString();
            EXPECT_EQ(info.st_mode & 07777, 0700u) << made.toStdString();
        }
        return;
    }
    EXPECT_EQ(tree(parent).join(' ').toStdString(), "");
    EXPECT_EQ(log.lines().join('\n').toStdString(),
              ("[icons] cannot use icon cache folder=" + cache.directory() + " reason=cannot create directory " + parent
               + "/cache: " + parent + " is owned by another user; icons are read from their bundles")
                  .toStdString());
}

INSTANTIATE_TEST_SUITE_P(Cases, IconDiskCacheParentTest,
                         ::testing::Values(CacheParentCase{"AnotherUsersPrivateFolder", true, 0700, false},
                                           CacheParentCase{"AnotherUsersFolder", true, 0755, false},
                                           CacheParentCase{"AnotherUsersFolderOpenToEveryone", true, 0777, false},
                                           CacheParentCase{"AnotherUsersStickyFolder", true, 01777, true},
                                           CacheParentCase{"ThisUsersStickyFolder", false, 01777, true},
                                           CacheParentCase{"ThisUsersFolder", false, 0755, true}),
                         [](const ::testing::TestParamInfo<CacheParentCase> &info) {
                             return std::string(info.param.name);
                         });

// --- Writes that fail

// Files may grow to a few bytes only, as on a full disk, while it lives.
class FullDisk
{
public:
    explicit FullDisk(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        m_signal = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_before;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FullDisk()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        ::signal(SIGXFSZ, m_signal);
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

private:
    rlimit m_before{};
    sighandler_t m_signal = SIG_DFL;
};

// A write that does not reach the disk leaves no entry (not an empty or
// half one), and is said once for the whole cache.
TEST_F(IconDiskCacheTest, FullDiskLeavesNoEntryAndIsSaidOnce)
{
    ASSERT_TRUE(cache->usable());
    const QImage icon = solid(64, 64, Qt::red);
    const QList<IconDiskCache::Stamp> sources = IconDiskCache::stamps(BundleIconFile::sources(bundle));
    LogCapture log;
    {
        FullDisk full(16);
        cache->write(bundle, 64, icon, sources);
        cache->write(bundle + "x", 64, icon, sources);
    }
    EXPECT_EQ(cacheFiles(), QStringList());
    ASSERT_EQ(log.lines().size(), 1) << log.lines().join('\n').toStdString();
    EXPECT_TRUE(log.lines().first().startsWith("[icons] cannot write icon cache folder=" + cache->directory() + " error="))
        << log.lines().first().toStdString();
    // The next start finds nothing to complain about and decodes as usual.
    LogCapture next;
    const std::optional<QImage> loaded = load(*provider());
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->pixelColor(32, 32), QColor(Qt::red));
    EXPECT_FALSE(next.contains("unreadable")) << next.lines().join('\n').toStdString();
}

// Something else standing at one entry's name stops that entry only.
TEST_F(IconDiskCacheTest, OneUnwritableEntryLeavesTheOthersWritten)
{
    const QString draw = makeBundle(dir.path(), "Draw", QString("AppIcon.png"),
                                    {{"AppIcon.png", encoded(solid(512, 512, Qt::blue))}});
    ASSERT_TRUE(QDir().mkpath(cache->fileFor(bundle, 64) + "/inside"));
    LogCapture log;
    auto icons = provider();
    const AppItem paint("test.Paint", "Paint", bundle);
    const AppItem drawItem("test.Draw", "Draw", draw);
    icons->icon(paint);
    icons->icon(drawItem);
    ASSERT_TRUE(pumpUntil([&] { return icons->pendingCount() == 0; }));
    EXPECT_TRUE(QFileInfo(cache->fileFor(draw, 64)).isFile());
    EXPECT_TRUE(QFileInfo(cache->fileFor(bundle, 64) + "/inside").isDir());
    ASSERT_EQ(log.lines().size(), 1) << log.lines().join('\n').toStdString();
    EXPECT_TRUE(log.lines().first().startsWith("[icons] cannot write icon cache file=" + cache->fileFor(bundle, 64)))
        << log.lines().first().toStdString();
    // No temporary file is left behind.
    EXPECT_EQ(cacheFiles().size(), 2) << cacheFiles().join(' ').toStdString();
}

// --- Pruning

// Once the first loads have ended, entries of bundles gone and of other
// sides go, with temporary files a write left long ago; what is not the
// cache's own stays.
TEST_F(IconDiskCacheTest, EntriesNoLongerInUseArePrunedWhenTheLoadsHaveEnded)
{
    const QString gone = makeBundle(dir.path(), "Gone", QString("AppIcon.png"),
                                    {{"AppIcon.png", encoded(solid(512, 512, Qt::blue))}});
    const QImage small = solid(64, 64, Qt::blue);
    ASSERT_TRUE(cache->usable());
    cache->write(gone, 64, small, IconDiskCache::stamps(BundleIconFile::sources(gone)));
    cache->write(bundle, 128, small, IconDiskCache::stamps(BundleIconFile::sources(bundle)));
    const QString leftover = cache->directory() + "/." + QFileInfo(cache->fileFor(bundle, 64)).fileName() + ".x1";
    const QString fresh = cache->directory() + "/." + QFileInfo(cache->fileFor(gone, 64)).fileName() + ".x2";
    writeFile(leftover, "half");
    writeFile(fresh, "on its way");
    keepTimesOf(dir.path(), leftover, (QDateTime::currentSecsSinceEpoch() - 3600) * 1000000000LL);
    writeFile(cache->directory() + "/notes.txt", "not ours");
    ASSERT_EQ(cacheFiles().size(), 5);

    LogCapture log;
    auto icons = provider();
    answerPrunes(*icons, QSet<QString>{bundle});
    ASSERT_TRUE(load(*icons).has_value());
    ASSERT_TRUE(pumpUntil([&] { return log.contains("[icons] pruned icon cache"); }));
    ASSERT_TRUE(pumpUntil([&] { return !QFileInfo::exists(cache->fileFor(gone, 64)); }));
    EXPECT_TRUE(log.contains("[icons] pruned icon cache removed=3")) << log.lines().join('\n').toStdString();
    QStringList expected{QFileInfo(cache->fileFor(bundle, 64)).fileName(), QFileInfo(fresh).fileName(), "notes.txt"};
    QStringList files = cacheFiles();
    expected.sort();
    files.sort();
    EXPECT_EQ(files, expected);
    // Once a run for a side: the next burst leaves the folder alone.
    const QString draw = makeBundle(dir.path(), "Draw", QString("AppIcon.png"),
                                    {{"AppIcon.png", encoded(solid(512, 512, Qt::red))}});
    icons->icon(AppItem("test.Draw", "Draw", draw));
    ASSERT_TRUE(pumpUntil([&] { return icons->pendingCount() == 0; }));
    icons.reset();
    EXPECT_TRUE(QFileInfo::exists(cache->fileFor(draw, 64)));
}

// Before the start's reading is whole its owner knows no application, and
// nothing tells which entries are stale: the provider asks again when its
// next loads end, and no more once the prune has run.
TEST_F(IconDiskCacheTest, PruneWaitsUntilTheApplicationsAreKnown)
{
    const QString gone =
        makeBundle(dir.path(), "Gone", QString("AppIcon.png"), {{"AppIcon.png", encoded(solid(512, 512, Qt::blue))}});
    ASSERT_TRUE(cache->usable());
    cache->write(gone, 64, solid(64, 64, Qt::blue), IconDiskCache::stamps(BundleIconFile::sources(gone)));
    auto icons = provider();
    QList<QSet<QString>> answers{{}, {bundle}};
    int asked = 0;
    QObject::connect(icons.get(), &IconProvider::diskCachePrunable, icons.get(), [&] {
        icons->pruneDiskCache(answers.value(asked));
        ++asked;
    });
    const auto loadBurst = [&](const QString &path) {
        icons->icon(AppItem(path, "App", path));
        return pumpUntil([&] { return icons->pendingCount() == 0; });
    };

    LogCapture log;
    ASSERT_TRUE(load(*icons).has_value());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(QFileInfo::exists(cache->fileFor(gone, 64)));
    ASSERT_TRUE(loadBurst(dir.filePath("Second.app")));
    EXPECT_EQ(asked, 2);
    ASSERT_TRUE(pumpUntil([&] { return log.contains("[icons] pruned icon cache removed=1"); }))
        << log.lines().join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(cache->fileFor(gone, 64)));
    ASSERT_TRUE(loadBurst(dir.filePath("Third.app")));
    EXPECT_EQ(asked, 2);
}

// The grid may settle on a smaller side after its first loads (the icons in
// memory shrink, nothing loads again): the entries of the side loaded at are
// the ones the next start reads, and stay.
TEST_F(IconDiskCacheTest, EntriesOfTheSideLoadedAtStayWhenTheSideDrawnChanged)
{
    const QString gone = makeBundle(dir.path(), "Gone", QString("AppIcon.png"),
                                    {{"AppIcon.png", encoded(solid(512, 512, Qt::blue))}});
    ASSERT_TRUE(cache->usable());
    cache->write(gone, 128, solid(64, 64, Qt::blue), IconDiskCache::stamps(BundleIconFile::sources(gone)));
    LogCapture log;
    auto icons = provider();
    answerPrunes(*icons, QSet<QString>{bundle});
    icons->setPixelSide(128);
    const AppItem paint("test.Paint", "Paint", bundle);
    icons->icon(paint);
    icons->setPixelSide(64);
    ASSERT_TRUE(pumpUntil([&] { return log.contains("[icons] pruned icon cache"); }));
    ASSERT_TRUE(pumpUntil([&] { return !QFileInfo::exists(cache->fileFor(gone, 128)); }));
    EXPECT_EQ(icons->cachedIcon(paint)->size(), QSize(64, 64));
    EXPECT_EQ(cacheFiles(), QStringList{QFileInfo(cache->fileFor(bundle, 128)).fileName()});
}

// The first loads may run at a provisional side that the grid leaves before
// they end (its scale guessed before its window exists): the entries stored
// at the side drawn now, by an earlier run, are what the pages not shown yet
// read, and stay.
TEST_F(IconDiskCacheTest, EntriesOfTheSideDrawnStayWhenTheFirstLoadsRanAtAnother)
{
    const QString draw = makeBundle(dir.path(), "Draw", QString("AppIcon.png"),
                                    {{"AppIcon.png", encoded(solid(512, 512, Qt::red))}});
    const QString gone = makeBundle(dir.path(), "Gone", QString("AppIcon.png"),
                                    {{"AppIcon.png", encoded(solid(512, 512, Qt::blue))}});
    ASSERT_TRUE(cache->usable());
    cache->write(draw, 64, solid(64, 64, Qt::red), IconDiskCache::stamps(BundleIconFile::sources(draw)));
    // An entry that must go: its going shows the prune has run.
    cache->write(gone, 64, solid(64, 64, Qt::blue), IconDiskCache::stamps(BundleIconFile::sources(gone)));
    auto icons = provider();
    answerPrunes(*icons, QSet<QString>{bundle, draw});
    icons->setPixelSide(128);
    icons->icon(AppItem("test.Paint", "Paint", bundle));
    icons->setPixelSide(64);
    ASSERT_TRUE(pumpUntil([&] { return !QFileInfo::exists(cache->fileFor(gone, 64)); }));
    EXPECT_TRUE(QFileInfo::exists(cache->fileFor(draw, 64)));
    EXPECT_TRUE(QFileInfo::exists(cache->fileFor(bundle, 128)));
}

// --- What an entry may hold

// An entry whose picture is larger than the side it is named by (here one
// written for 128 px and relabelled 64 px) is not used.
TEST_F(IconDiskCacheTest, EntryIsUsedOnlyAtItsOwnSide)
{
    auto larger = provider();
    larger->setPixelSide(128);
    ASSERT_TRUE(load(*larger).has_value());
    QByteArray bytes = readAll(cache->fileFor(bundle, 128));
    // magic (4), version (2), the bundle path (length and UTF-16), the side.
    const qsizetype sideAt = 4 + 2 + 4 + bundle.size() * 2;
    ASSERT_EQ(bytes.mid(sideAt, 4), QByteArray::fromHex("00000080"));
    bytes.replace(sideAt, 4, QByteArray::fromHex("00000040"));
    writeFile(cache->fileFor(bundle, 64), bytes);

    LogCapture log;
    const std::optional<QImage> icon = load(*provider());
    ASSERT_TRUE(icon.has_value());
    EXPECT_EQ(icon->size(), QSize(64, 64));
    EXPECT_EQ(bundleReads.load(), 2);
    EXPECT_TRUE(log.contains("[icons] unreadable icon cache file=" + cache->fileFor(bundle, 64)))
        << log.lines().join('\n').toStdString();
}

TEST(IconDiskCacheDirectoryTest, LivesInTheXdgCacheDirectory)
{
    QTemporaryDir dir;
    const QByteArray before = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", dir.path().toLocal8Bit());
    EXPECT_EQ(IconDiskCache::defaultDirectory(), dir.path() + "/Tessellon/icons");
    qputenv("XDG_CACHE_HOME", before);
}

struct DirectoryCase
{
    const char *name;
    std::optional<QString> xdgCacheHome;
    std::optional<QString> home; // "~" stands for a folder of this user's
    QString expected;            // "~" likewise; empty: no cache
};

class IconDiskCacheDirectoryCaseTest : public ::testing::TestWithParam<DirectoryCase>
{
};

// Without a real home there is no cache, rather than one under "/" or in
// a folder that is not the user's.
TEST_P(IconDiskCacheDirectoryCaseTest, NeedsAnAbsoluteCacheHomeOrARealHome)
{
    QTemporaryDir scratch;
    const auto real = [&scratch](QString path) {
        return path.startsWith('~') ? path.replace(0, 1, scratch.path()) : path;
    };
    ScopedEnv env;
    const DirectoryCase &c = GetParam();
    c.xdgCacheHome ? env.set("XDG_CACHE_HOME", *c.xdgCacheHome) : env.unset("XDG_CACHE_HOME");
    c.home ? env.set("HOME", real(*c.home)) : env.unset("HOME");
    EXPECT_EQ(IconDiskCache::defaultDirectory(), real(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Homes, IconDiskCacheDirectoryCaseTest,
    ::testing::Values(DirectoryCase{"CacheHomeSet", QString("/c"), std::nullopt, "/c/Tessellon/icons"},
                      DirectoryCase{"CacheHomeSetAndHomeMissing", QString("/c"), QString("~/missing"),
                                    "/c/Tessellon/icons"},
                      DirectoryCase{"CacheHomeUnset", std::nullopt, QString("~"), "~/.cache/Tessellon/icons"},
                      DirectoryCase{"CacheHomeRelative", QString("c"), QString("~/"), "~/.cache/Tessellon/icons"},
                      DirectoryCase{"HomeUnset", std::nullopt, std::nullopt, ""},
                      DirectoryCase{"HomeIsRoot", std::nullopt, QString("/"), ""},
                      DirectoryCase{"HomeRelative", QString(""), QString("home"), ""},
                      DirectoryCase{"HomeMissing", std::nullopt, QString("~/missing"), ""}),
    [](const ::testing::TestParamInfo<DirectoryCase> &info) { return std::string(info.param.name); });

// sudo without -H leaves HOME at the invoking user's home: nothing of this
// user's goes there.
TEST(IconDiskCacheDirectoryTest, NoCacheInAnotherUsersHome)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root";
    QTemporaryDir home;
    ASSERT_EQ(::chown(QFile::encodeName(home.path()).constData(), 65534, 65534), 0);
    ScopedEnv env;
    env.unset("XDG_CACHE_HOME");
    env.set("HOME", home.path());
    EXPECT_EQ(IconDiskCache::defaultDirectory(), QString());
}

TEST(IconDiskCacheDirectoryTest, NoFolderMeansNoCacheAndOneLine)
{
    QTemporaryDir dir;
    IconDiskCache none{QString()};
    LogCapture log;
    EXPECT_FALSE(none.usable());
    none.write("/Apps/A.app", 64, solid(64, 64, Qt::red), {});
    EXPECT_FALSE(none.read("/Apps/A.app", 64).has_value());
    EXPECT_EQ(log.lines(), QStringList{"[icons] cannot use icon cache folder=(none) reason=no home folder to keep it "
                                       "in; icons are read from their bundles"});
}

} // namespace
