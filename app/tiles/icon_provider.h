#pragma once

#include "model/app_item.h"
#include "tiles/bundle_icon_reader.h"
#include "tiles/icon_cache_pruning.h"
#include "tiles/icon_disk_cache.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QThreadPool;

// The one icon loader and cache of the process. Icons are read one at a time
// on a private worker thread and handed back on the main thread; a key (the
// bundle path) is loaded once and stays cached until it is the least recently
// used of more than maximumCachedIcons, when it makes room and loads again
// on its next request. Everything public is called on the main thread.
class IconProvider : public QObject
{
    Q_OBJECT

public:
    // Reads and decodes the icon of the bundle at a path; a null image when
    // the bundle has none. Runs on the worker thread (and, for icons wanted
    // at once, on the main thread), so it must be thread-safe. A loader
    // stops at once when IconLoadAbandonment::abandoned() says its load
    // belongs to a provider being destroyed; BundleIconReader does so by
    // itself.
    using Loader = std::function<QImage(const QString &bundlePath)>;

    // Pixel side of loaded icons: large enough for a tile at scale 2.
    static constexpr int iconPixelSide = BundleIconReader::iconPixelSide;
    // Icons kept at most: many pages' worth, while the memory of a very large
    // collection stays bounded.
    static constexpr int maximumCachedIcons = 512;

    // Bundles' own icons, with no disk cache.
    IconProvider();
    // Icons stored at the size drawn in `diskCache` (when given) and read
    // back from it while their bundles are unchanged.
    explicit IconProvider(Loader loader, std::shared_ptr<IconDiskCache> diskCache = nullptr);
    ~IconProvider() override;

    IconProvider(const IconProvider &) = delete;
    IconProvider &operator=(const IconProvider &) = delete;

    // The largest pixel side icons are drawn at (at most iconPixelSide): icons
    // are cached no larger, since a cache of full-size icons costs many times
    // the pixels ever drawn. A larger side than before drops the cached icons
    // that are now too small; they load again from their bundles, as does
    // one on its way at the smaller side when it arrives.
    void setPixelSide(int side);
    int pixelSide() const { return m_pixelSide; }

    // The cached icon, or nothing; in that case a load starts unless one is
    // already on its way for the same bundle path. A load asked for as
    // `urgent` (what shows at once, such as an opening folder's members) runs
    // before the loads still queued.
    std::optional<QImage> icon(const AppItem &app, bool urgent = false);
    // The cached icon, or nothing. Starts nothing.
    std::optional<QImage> cachedIcon(const AppItem &app) const;
    // The cached icon, or else the icon read here and now, on the calling
    // (main) thread, and cached, so that it is not read again when the
    // worker's turn comes: for the pictures that cannot wait for the worker
    // (a drag's, a folder's mosaic). The generic application icon when the
    // bundle has none.
    QImage iconNow(const AppItem &app);
    // Number of bundle paths whose load is queued or running.
    int pendingCount() const;

    // Drops the decoded icons of every bundle path not in `keep` (loads on
    // their way are kept): the grid keeps the pages near the one shown, and
    // the others come back from the disk cache when they are shown again.
    void retainOnly(const QSet<QString> &keep);
    // The QImage::cacheKey() of every decoded icon held.
    QSet<qint64> cachedImageKeys() const;
    // Bundle paths whose icon is decoded in memory now.
    QStringList cachedPaths() const { return m_cache.keys(); }
    IconDiskCache *diskCache() const { return m_diskCache.get(); }

public slots:
    // Given the bundle paths of every application known now (empty while
    // none are), the disk cache drops the entries of other bundles, and of
    // other sides than those loaded at in this run, on the worker, behind any
    // load (IconCachePruning); once a run. The answer to diskCachePrunable().
    void pruneDiskCache(const QSet<QString> &bundlePathsInUse);

signals:
    // On the main thread with an application's stableID once its icon is in
    // the cache; every application that asked while the load ran is told.
    void loaded(const QString &stableID);
    // A burst of loads has ended, and the disk cache has not been pruned in
    // this run: its owner answers with pruneDiskCache() once the
    // applications installed now are known.
    void diskCachePrunable();

private:
    struct Pending
    {
        QStringList waiting; // stableIDs to tell, in request order
    };

    static QString key(const AppItem &app) { return app.path; }
    // The icon at `side` pixels: from the disk cache when it holds the
    // bundle unchanged, else read from the bundle (and stored there).
    static QImage read(const Loader &loader, IconDiskCache *diskCache, const QString &path, int side);
    // Queues the load of `key` at the side drawn now.
    void startLoad(const QString &key, bool urgent);
    // A load read at `side` pixels has arrived.
    void deliver(const QString &key, const QImage &image, int side);

    Loader m_loader;
    std::shared_ptr<IconDiskCache> m_diskCache;
    IconCachePruning m_pruning;

    int m_pixelSide = iconPixelSide;
    QCache<QString, QImage> m_cache{maximumCachedIcons}; // cost 1 per icon
    QHash<QString, Pending> m_pending;
    // Gives the memory of dropped icons back once the pages have settled.
    QTimer m_trimTimer;
    std::atomic<bool> m_abandon{false};
    std::unique_ptr<QThreadPool> m_queue;
};
