/*
 * Tests IconProvider, which takes a loader function (a FakeLoader's, a lambda, or with none given
 * the bundle's own icon reader) and optionally a disk cache. icon() returns a cached image or
 * queues a load; loads run one at a time on a single worker thread in request order, and `loaded`
 * is emitted on the main thread once for each waiting application. The tests pump the event loop
 * with pumpUntil until pendingCount() reaches zero, then inspect cachedIcon(), which never starts
 * a load. Entries are shared by bundle path, bounded by maximumCachedIcons with least recently
 * used eviction, and never larger than pixelSide().
 */
#include "tiles/icon_provider.h"

#include "tiles/bundle_icon_reader.h"
#include "tiles/generic_app_icon.h"
#include "tiles/icon_load_abandonment.h"

#include "fake_icon_loader.h"
#include "icons_test_support.h"
#include "support/temp_env.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace icons_test;

namespace {

// Uses `id` as both the identifier and the displayed name, so delivered IDs can be compared with
// the ids passed in here.
AppItem app(const QString &id, const QString &path)
{
    return AppItem(id, id, path);
}

TEST(IconProviderTest, LoadsOneAtATimeInRequestOrderAndDeliversOnTheMainThread)
{
    FakeLoader disk;
    QList<AppItem> apps;
    for (int i = 0; i < 12; ++i) {
        apps << app(QStringLiteral("id.%1").arg(i), QStringLiteral("/Apps/A%1.app").arg(i));
        // Each path gets its own red level, 10 * i, so a cached icon's colour shows which read
        // produced it: app 3 should read as (30, 0, 0).
        disk.colors.insert(apps.last().path, QColor(10 * i, 0, 0));
    }
    IconProvider provider(disk.loader());
    QStringList delivered;
    QList<int> pendingAtDelivery;
    bool allOnMain = true;
    // Records, for each delivery, the id, how many loads were still pending at that moment, and
    // whether the slot ran on the application's main thread.
    QObject::connect(&provider, &IconProvider::loaded, [&](const QString &id) {
        delivered << id;
        pendingAtDelivery << provider.pendingCount();
        allOnMain = allOnMain && QThread::currentThread() == qApp->thread();
    });

    // Every request misses and queues a load. pendingCount climbs to 12 because no delivery can
    // happen until the event loop runs.
    for (int i = 0; i < apps.size(); ++i) {
        EXPECT_FALSE(provider.icon(apps[i]).has_value());
        EXPECT_EQ(provider.pendingCount(), i + 1);
    }
    ASSERT_TRUE(pumpUntil([&] { return provider.pendingCount() == 0; }));

    QStringList expectedPaths, expectedIds;
    for (const AppItem &a : apps) {
        expectedPaths << a.path;
        expectedIds << a.stableID();
    }
    EXPECT_EQ(disk.paths(), expectedPaths);
    EXPECT_EQ(delivered, expectedIds);
    EXPECT_TRUE(allOnMain);
    // A maxRunning of 1 means the fake loader never had two reads in flight. Together with paths()
    // matching request order, this pins down a single sequential queue.
    EXPECT_EQ(disk.maxRunning(), 1);
    // Falls by one per arrival.
    EXPECT_EQ(pendingAtDelivery, (QList<int>{11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    // Every read ran on the same thread, and that thread is not the main thread.
    QThread *worker = disk.calls().first().thread;
    for (const FakeLoader::Call &call : disk.calls()) {
        EXPECT_NE(call.thread, qApp->thread());
        EXPECT_EQ(call.thread, worker);
    }
    const std::optional<QImage> third = provider.cachedIcon(apps[3]);
    ASSERT_TRUE(third.has_value());
    EXPECT_EQ(third->pixelColor(0, 0), QColor(30, 0, 0));
}

TEST(IconProviderTest, RepeatedRequestsShareOneLoadAndCacheHitsLoadNothing)
{
    FakeLoader disk;
    const AppItem mail = app("com.example.mail", "/Apps/Mail.app");
    disk.colors.insert(mail.path, Qt::blue);
    IconProvider provider(disk.loader());
    QStringList delivered;
    QObject::connect(&provider, &IconProvider::loaded, [&](const QString &id) { delivered << id; });

    // A second request for the same app joins the queued load rather than adding one. cachedIcon
    // still reports nothing while the load is pending.
    EXPECT_FALSE(provider.icon(mail).has_value());
    EXPECT_FALSE(provider.icon(mail).has_value());
    EXPECT_EQ(provider.pendingCount(), 1);
    EXPECT_FALSE(provider.cachedIcon(mail).has_value());
    ASSERT_TRUE(pumpUntil([&] { return provider.pendingCount() == 0; }));
    EXPECT_EQ(delivered, QStringList{"com.example.mail"});

    // Once cached, icon() answers at once. The processEvents call afterwards confirms these hits
    // started no read and caused no further loaded signal.
    for (int i = 0; i < 3; ++i) {
        const std::optional<QImage> hit = provider.icon(mail);
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->pixelColor(0, 0), QColor(Qt::blue));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(disk.paths(), QStringList{mail.path});
    EXPECT_EQ(provider.pendingCount(), 0);
    EXPECT_EQ(delivered.size(), 1);
}

// Two records for one bundle (e.g. a scanned copy and an imported one with
// another identifier): one load, one cache entry, and each is told.
TEST(IconProviderTest, EveryApplicationWaitingOnOneBundleIsTold)
{
    FakeLoader disk;
    const AppItem first = app("com.example.tool", "/Apps/Tool.app");
    const AppItem second = app("", "/Apps/Tool.app"); // stableID is the path
    disk.colors.insert(first.path, Qt::green);
    IconProvider provider(disk.loader());
    QStringList delivered;
    QObject::connect(&provider, &IconProvider::loaded, [&](const QString &id) { delivered << id; });

    // Three requests, two ids, one path: there is a single pending load, and delivery names each
    // distinct id once, in request order. The repeated request for the second id adds no second
    // delivery.
    EXPECT_FALSE(provider.icon(first).has_value());
    EXPECT_FALSE(provider.icon(second).has_value());
    EXPECT_FALSE(provider.icon(second).has_value());
    EXPECT_EQ(provider.pendingCount(), 1);
    ASSERT_TRUE(pumpUntil([&] { return provider.pendingCount() == 0; }));

    EXPECT_EQ(delivered, (QStringList{"com.example.tool", "/Apps/Tool.app"}));
    EXPECT_EQ(disk.paths().size(), 1);
    ASSERT_TRUE(provider.cachedIcon(second).has_value());
    EXPECT_EQ(provider.cachedIcon(second)->pixelColor(0, 0), QColor(Qt::green));
}

TEST(IconProviderTest, BundleWithoutIconGetsTheGenericIcon)
{
    FakeLoader disk; // knows no colours: every read finds nothing
    const AppItem bare = app("com.example.bare", "/Apps/Bare.app");
    IconProvider provider(disk.loader());
    provider.icon(bare);
    ASSERT_TRUE(pumpUntil([&] { return provider.pendingCount() == 0; }));
    const std::optional<QImage> icon = provider.cachedIcon(bare);
    ASSERT_TRUE(icon.has_value());
    EXPECT_FALSE(icon->isNull());
    // A read that yields nothing is cached as GenericAppIcon::image() itself when the provider
    // keeps its default side.
    const QImage generic = GenericAppIcon::image();
    EXPECT_EQ(*icon, generic);

    // At a smaller side, the generic icon scaled down to it, also when the
    // side changes between loads.
    for (const int side : {48, 64, 48}) {
        SCOPED_TRACE(side);
        // A fresh provider for each side, so each check reflects a load at that side and not the
        // shrinking of an image already cached.
        IconProvider sized(disk.loader());
        sized.setPixelSide(side);
        sized.icon(bare);
        ASSERT_TRUE(pumpUntil([&] { return sized.pendingCount() == 0; }));
        const std::optional<QImage> small = sized.cachedIcon(bare);
        ASSERT_TRUE(small.has_value());
        EXPECT_EQ(*small, generic.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
}

// Icons are cached at the side drawn, never enlarged: a smaller side shrinks
// what is cached without reading again; a larger one reads the bundles again.
TEST(IconProviderTest, CachesIconsNoLargerThanThePixelSideDrawn)
{
    std::atomic<int> reads{0};
    // The loader counts its calls so the test can tell a shrink of the cached image (no read) from
    // a new read.
    IconProvider provider([&reads](const QString &) {
        ++reads;
        return solid(200, 100, Qt::red);
    });
    const AppItem wide = app("com.example.wide", "/Apps/Wide.app");
    const auto loadedSize = [&]() -> QSize {
        provider.icon(wide);
        if (!pumpUntil([&] { return provider.pendingCount() == 0; }))
            return QSize();
        const std::optional<QImage> icon = provider.cachedIcon(wide);
        return icon ? icon->size() : QSize();
    };

    // Scaling keeps the aspect ratio and sets the longer edge to the side: 200 x 100 becomes 50 x
    // 25 at side 50, and 20 x 10 at side 20.
    provider.setPixelSide(50);
    EXPECT_EQ(loadedSize(), QSize(50, 25));
    EXPECT_EQ(reads.load(), 1);

    provider.setPixelSide(20);
    ASSERT_TRUE(provider.cachedIcon(wide).has_value());
    EXPECT_EQ(provider.cachedIcon(wide)->size(), QSize(20, 10));
    EXPECT_EQ(provider.cachedIcon(wide)->pixelColor(10, 5), QColor(Qt::red));
    EXPECT_EQ(reads.load(), 1);

    // A side larger than the cached image hides the entry from cachedIcon, so the next request
    // reads again: side 80 gives 80 x 40 and a second read.
    provider.setPixelSide(80);
    EXPECT_FALSE(provider.cachedIcon(wide).has_value());
    EXPECT_EQ(loadedSize(), QSize(80, 40));
    EXPECT_EQ(reads.load(), 2);

    // setPixelSide clamps the value to iconPixelSide. The 200 x 100 read then comes back at its
    // own size, neither enlarged nor shrunk.
    provider.setPixelSide(100000);
    EXPECT_EQ(provider.pixelSide(), IconProvider::iconPixelSide);
    EXPECT_EQ(loadedSize(), QSize(200, 100));
}

// The side drawn changes while a load runs (the window reaches a screen of
// another scale, or the icons are made larger): what arrives is cached at
// the side drawn by then, read again when it was read smaller, and every
// application waiting is told once.
struct SideChangeCase
{
    const char *name;
    int sideAtRequest;
    int sideAtArrival;
    QSize cached;
    int reads;
};

class IconProviderSideChangeTest : public ::testing::TestWithParam<SideChangeCase>
{
};

TEST_P(IconProviderSideChangeTest, TheIconArrivesAtTheSideDrawnThen)
{
    const SideChangeCase &c = GetParam();
    QSemaphore started;
    QSemaphore gate;
    std::atomic<int> reads{0};
    IconProvider provider([&](const QString &) {
        // Only the first read waits: it runs while the side changes.
        if (++reads == 1) {
            started.release();
            gate.acquire();
        }
        return solid(200, 200, Qt::red);
    });
    QStringList delivered;
    QObject::connect(&provider, &IconProvider::loaded, [&](const QString &id) { delivered << id; });
    const AppItem mail = app("com.example.mail", "/Apps/Mail.app");
    provider.setPixelSide(c.sideAtRequest);
    EXPECT_FALSE(provider.icon(mail).has_value());
    // Waits until the worker is inside the first read, then changes the side before opening the
    // gate. This order guarantees the change lands mid-load.
    started.acquire();
    provider.setPixelSide(c.sideAtArrival);
    gate.release();
    ASSERT_TRUE(pumpUntil([&] { return provider.pendingCount() == 0; }));

    const std::optional<QImage> icon = provider.cachedIcon(mail);
    ASSERT_TRUE(icon.has_value());
    EXPECT_EQ(icon->size(), c.cached) << icon->width() << "x" << icon->height();
    EXPECT_EQ(reads.load(), c.reads);
    EXPECT_EQ(delivered, QStringList{"com.example.mail"});
}

// Larger: the read made at 64 is read again on arrival at 128, giving 2 reads and 128 x 128.
// Smaller: the 200 px read is shrunk to 64 with no new read. Same: one read, cached at 128.
INSTANTIATE_TEST_SUITE_P(Sides, IconProviderSideChangeTest,
                         ::testing::Values(SideChangeCase{"Larger", 64, 128, QSize(128, 128), 2},
                                           SideChangeCase{"Smaller", 128, 64, QSize(64, 64), 1},
                                           SideChangeCase{"Same", 128, 128, QSize(128, 128), 1}),
                         [](const ::testing::TestParamInfo<SideChangeCase> &info) {
                             return std::string(info.param.name);
                         });

// The cache is bounded: past maximumCachedIcons the least recently used icon
// makes room, and its next request reads it again.
TEST(IconProviderTest, LeastRecentlyUsedIconMakesRoomAndLoadsAgainWhenAskedFor)
{
    FakeLoader disk;
    QList<AppItem> apps;
    // One more app than the cache holds. Red levels wrap at 256 so each stays a valid colour; app
    // 1's is (1, 0, 0).
    for (int i = 0; i <= IconProvider::maximumCachedIcons; ++i) {
        apps << app(QStringLiteral("id.%1").arg(i), QStringLiteral("/Apps/A%1.app").arg(i));
        disk.colors.insert(apps.last().path, QColor(i % 256, 0, 0));
    }
    IconProvider provider(disk.loader());
    for (int i = 0; i < IconProvider::maximumCachedIcons; ++i)
        provider.icon(apps[i]);
    ASSERT_TRUE(pumpUntil([&] { return provider.pendingCount() == 0; }));
    ASSERT_TRUE(provider.icon(apps[0]).has_value()); // used again: now the newest

    // Loading one app beyond maximumCachedIcons evicts one entry. Since app 0 was just used again,
    // app 1 is now the oldest and is the one dropped.
    provider.icon(apps.last());
    ASSERT_TRUE(pumpUntil([&] { return provider.pendingCount() == 0; }));
    EXPECT_TRUE(provider.cachedIcon(apps.last()).has_value());
    EXPECT_TRUE(provider.cachedIcon(apps[0]).has_value());
    EXPECT_FALSE(provider.cachedIcon(apps[1]).has_value());
    EXPECT_TRUE(provider.cachedIcon(apps[2]).has_value());

    // Reloading the evicted app should add exactly one read to the count so far.
    const qsizetype reads = disk.paths().size();
    EXPECT_FALSE(provider.icon(apps[1]).has_value());
    ASSERT_TRUE(pumpUntil([&] { return provider.pendingCount() == 0; }));
    EXPECT_EQ(disk.paths().size(), reads + 1);
    ASSERT_TRUE(provider.cachedIcon(apps[1]).has_value());
    EXPECT_EQ(provider.cachedIcon(apps[1])->pixelColor(0, 0), QColor(1, 0, 0));
}

TEST(IconProviderTest, CachedIconStartsNoLoad)
{
    FakeLoader disk;
    IconProvider provider(disk.loader());
    // cachedIcon misses without queuing anything: no pending load, and no read even after events
    // are processed.
    EXPECT_FALSE(provider.cachedIcon(app("a", "/Apps/A.app")).has_value());
    EXPECT_EQ(provider.pendingCount(), 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(disk.paths().isEmpty());
}

TEST(IconProviderTest, ReleasedProviderDeliversNothing)
{
    FakeLoader disk;
    QSemaphore gate;
    // With disk.gate set, the fake read blocks until the gate is released; disk.started tells the
    // test the read has begun.
    disk.gate = &gate;
    const AppItem slow = app("com.example.slow", "/Apps/Slow.app");
    // The counter is held by shared pointer and captured by value, so it outlives the provider and
    // can be checked after the scope closes.
    auto calls = std::make_shared<int>(0);
    {
        IconProvider provider(disk.loader());
        QObject::connect(&provider, &IconProvider::loaded, [calls](const QString &) { ++*calls; });
        provider.icon(slow);
        disk.started.acquire(); // the read is running
        gate.release();
        // The destructor waits for the running read; its delivery is dropped.
    }
    // Two passes of the event loop give any queued delivery a chance to run after the provider is
    // gone; the count must stay zero.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(*calls, 0);
}

// A provider going away abandons the load running on its worker at once:
// the loader is told, and whatever it returns is neither delivered nor
// stored in the disk cache.
TEST(IconProviderTest, DestroyingTheProviderAbandonsTheRunningLoad)
{
    QTemporaryDir dir;
    const QString bundle = makeBundle(dir.path(), "Slow", QString("AppIcon.png"),
                                      {{"AppIcon.png", encoded(solid(512, 512, Qt::red))}});
    // A disk cache inside the temporary directory. Afterwards the test checks that no file for the
    // bundle at iconPixelSide was written.
    auto cache = std::make_shared<IconDiskCache>(dir.filePath("cache"));
    QSemaphore started;
    std::atomic<bool> sawAbandon{false};
    std::atomic<bool> decodedAfterwards{false};
    auto calls = std::make_shared<int>(0);
    {
        IconProvider provider(
            [&](const QString &path) {
                started.release();
                // Runs until told, as a huge icon's decode would.
                QDeadlineTimer deadline(testCeilingMs(20000));
                // Spins until IconLoadAbandonment::abandoned() turns true on this worker or the
                // deadline expires. A missed abandonment therefore fails the test instead of
                // hanging it.
                while (!IconLoadAbandonment::abandoned() && !deadline.hasExpired())
                    QThread::yieldCurrentThread();
                sawAbandon = IconLoadAbandonment::abandoned();
                // The bundle's own reader reads nothing more either.
                decodedAfterwards = !BundleIconReader::readIcon(path).isNull();
                return solid(16, 16, Qt::red);
            },
            cache);
        QObject::connect(&provider, &IconProvider::loaded, [calls](const QString &) { ++*calls; });
        LogCapture log;
        provider.icon(app("com.example.slow", bundle));
        started.acquire();
        // The destructor returns once the loader sees the abandonment.
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(sawAbandon.load());
    EXPECT_FALSE(decodedAfterwards.load());
    EXPECT_EQ(*calls, 0);
    EXPECT_FALSE(QFileInfo::exists(cache->fileFor(bundle, IconProvider::iconPixelSide)));
    // Outside a provider's worker nothing is ever abandoned.
    EXPECT_FALSE(IconLoadAbandonment::abandoned());
}

TEST(IconProviderTest, DeliversTheBundlesOwnIcon)
{
    QTemporaryDir dir;
    // The bundle's icon is an .icns with one 256 px yellow 'ic08' frame. The default provider
    // reads it, and the centre pixel at 128, 128 shows that frame was decoded.
    const QString bundle = makeBundle(dir.path(), "Real", QString("AppIcon"),
                                      {{"AppIcon.icns", icns({{"ic08", encoded(solid(256, 256, Qt::yellow))}})}});
    IconProvider provider;
    const AppItem real("test.Real", "Real", bundle);
    QStringList delivered;
    QObject::connect(&provider, &IconProvider::loaded, [&](const QString &id) { delivered << id; });
    EXPECT_FALSE(provider.icon(real).has_value());
    ASSERT_TRUE(pumpUntil([&] { return provider.pendingCount() == 0; }));
    EXPECT_EQ(delivered, QStringList{"test.Real"});
    ASSERT_TRUE(provider.cachedIcon(real).has_value());
    EXPECT_EQ(provider.cachedIcon(real)->pixelColor(128, 128), QColor(Qt::yellow));
}

TEST(IconProviderRetainTest, DropsEveryDecodedIconNotKept)
{
    // Six 8 px icons are loaded. retainOnly then keeps the two listed paths, ignores a listed path
    // that was never loaded, and drops the other four.
    IconProvider provider([](const QString &) { return solid(8, 8, Qt::red); });
    QList<AppItem> apps;
    for (int i = 0; i < 6; ++i) {
        apps << AppItem(QStringLiteral("id.%1").arg(i), "A", QStringLiteral("/Apps/A%1.app").arg(i));
        provider.icon(apps.last());
    }
    ASSERT_TRUE(pumpUntil([&] { return provider.pendingCount() == 0; }));
    provider.retainOnly({apps[1].path, apps[4].path, "/Apps/Unknown.app"});
    QStringList cached = provider.cachedPaths();
    cached.sort();
    EXPECT_EQ(cached, (QStringList{apps[1].path, apps[4].path}));
    EXPECT_FALSE(provider.cachedIcon(apps[0]).has_value());
    // A dropped icon loads again when asked for.
    EXPECT_FALSE(provider.icon(apps[0]).has_value());
    ASSERT_TRUE(pumpUntil([&] { return provider.pendingCount() == 0; }));
    EXPECT_TRUE(provider.cachedIcon(apps[0]).has_value());
}

} // namespace
