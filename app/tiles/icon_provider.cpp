#include "tiles/icon_provider.h"

#include "tiles/bundle_icon_file.h"
#include "tiles/generic_app_icon.h"
#include "tiles/icon_fit.h"
#include "tiles/icon_load_abandonment.h"

#include "foundation/log.h"

#include <QPointer>
#include <QThreadPool>

#include <malloc.h>

#include <algorithm>

IconProvider::IconProvider() : IconProvider(Loader(&BundleIconReader::readIcon))
{
}

IconProvider::IconProvider(Loader loader, std::shared_ptr<IconDiskCache> diskCache)
    : m_loader(std::move(loader)), m_diskCache(std::move(diskCache)), m_queue(std::make_unique<QThreadPool>())
{
    // One worker: loads run one at a time, in request order.
    m_queue->setMaxThreadCount(1);
    m_queue->setObjectName(QStringLiteral("app.tessellon.icons"));
    // The icons a turn drops were decoded on the worker, and their memory
    // lies between live icons in its malloc arena, which keeps it until
    // asked to give it back: a second after the last turn, not between a
    // turn's frames. A burst of loads still running gives it back itself
    // when it ends (deliver()).
    m_trimTimer.setSingleShot(true);
    m_trimTimer.setInterval(1000);
    connect(&m_trimTimer, &QTimer::timeout, this, [this] {
        if (m_pending.isEmpty())
            malloc_trim(0);
    });
}

IconProvider::~IconProvider()
{
    // Loads not started are dropped; the running one is abandoned: its
    // reads fail from now on, so it ends within a few kilobytes of input,
    // and its delivery, posted to this object, dies with it.
    m_abandon.store(true);
    m_queue->clear();
    m_queue->waitForDone();
}

std::optional<QImage> IconProvider::icon(const AppItem &app, bool urgent)
{
    const QString k = key(app);
    if (const QImage *cached = m_cache.object(k))
        return *cached;

    const QString id = app.stableID();
    if (auto pending = m_pending.find(k); pending != m_pending.end()) {
        // Same bundle, maybe another application: it is told too when the
        // one load arrives.
        if (!pending->waiting.contains(id))
            pending->waiting.append(id);
        return std::nullopt;
    }

    m_pending.insert(k, Pending{QStringList{id}});
    startLoad(k, urgent);
    return std::nullopt;
}

void IconProvider::startLoad(const QString &k, bool urgent)
{
    m_pruning.loadingAt(m_pixelSide);
    const Loader loader = m_loader;
    const std::shared_ptr<IconDiskCache> diskCache = m_diskCache;
    const int side = m_pixelSide;
    // The destructor abandons and waits for the running load, so `this`
    // outlives the job; a delivery still queued when the provider dies is
    // dropped with it.
    m_queue->start(
        [this, loader, diskCache, k, side] {
            QImage image;
            {
                const IconLoadAbandonment::Scope abandonable(m_abandon);
                image = read(loader, diskCache.get(), k, side);
            }
            if (m_abandon.load())
                return;
            QMetaObject::invokeMethod(
                this, [this, k, image, side] { deliver(k, image, side); }, Qt::QueuedConnection);
        },
        urgent ? 1 : 0);
}

std::optional<QImage> IconProvider::cachedIcon(const AppItem &app) const
{
    if (const QImage *cached = m_cache.object(key(app)))
        return *cached;
    return std::nullopt;
}

QImage IconProvider::iconNow(const AppItem &app)
{
    if (std::optional<QImage> cached = cachedIcon(app))
        return *cached;
    m_pruning.loadingAt(m_pixelSide);
    const QImage image = read(m_loader, m_diskCache.get(), key(app), m_pixelSide);
    m_cache.insert(key(app), new QImage(image));
    return image;
}

int IconProvider::pendingCount() const
{
    return int(m_pending.size());
}

void IconProvider::deliver(const QString &k, const QImage &image, int side)
{
    // Read at a smaller side than is drawn now (the side grew while it ran),
    // the icon would be cached too small and drawn blurred: it is read again
    // at the side drawn, as setPixelSide() has the icons cached then read
    // again, and ahead of the loads queued since (asked for after it). Those
    // waiting are told when it arrives.
    if (side < m_pixelSide && std::max(image.width(), image.height()) < m_pixelSide && !m_cache.contains(k)
        && m_pending.contains(k)) {
        startLoad(k, true);
        return;
    }
    QStringList waiting;
    if (auto pending = m_pending.find(k); pending != m_pending.end()) {
        waiting = pending->waiting;
        m_pending.erase(pending);
    }
    // A folder's mosaic or a drag may have read and cached this bundle
    // meanwhile; the entry stays as it is.
    // Loaded at the side asked for then; the side drawn may have shrunk since.
    if (!m_cache.contains(k))
        m_cache.insert(k, new QImage(fittedIcon(image, m_pixelSide)));

    const QPointer<IconProvider> self(this);
    // The last load of a burst: the decoders' large buffers (a 512 px icon
    // takes a megabyte while it is read) were freed on the worker thread,
    // whose malloc arena keeps them unless asked to give them back.
    if (m_pending.isEmpty()) {
        malloc_trim(0);
        if (m_diskCache && m_pruning.awaited())
            emit diskCachePrunable();
    }

    for (const QString &id : std::as_const(waiting)) {
        if (!self)
            return;
        emit loaded(id);
    }
}

void IconProvider::pruneDiskCache(const QSet<QString> &bundlePathsInUse)
{
    if (!m_diskCache)
        return;
    const std::optional<QSet<int>> sides = m_pruning.due(bundlePathsInUse, m_pixelSide);
    if (!sides)
        return;
    // Behind every load, queued now or later: the worker is idle when it runs.
    m_queue->start(
        [this, diskCache = m_diskCache, paths = bundlePathsInUse, sides = *sides] {
            if (m_abandon.load())
                return;
            const int removed = diskCache->prune(paths, sides);
            if (removed > 0)
                Log::write("[icons] pruned icon cache removed=%d", removed);
        },
        -1);
}

QImage IconProvider::read(const Loader &loader, IconDiskCache *diskCache, const QString &path, int side)
{
    if (diskCache) {
        if (std::optional<QImage> stored = diskCache->read(path, side))
            return *stored;
    }
    // Stamped before the read: a file changing meanwhile leaves an entry
    // that no longer matches.
    const QList<IconDiskCache::Stamp> sources =
        diskCache ? IconDiskCache::stamps(BundleIconFile::sources(path)) : QList<IconDiskCache::Stamp>();
    QImage image = loader ? loader(path) : QImage();
    // An abandoned load's picture may be cut short: it is neither stored
    // nor used.
    if (IconLoadAbandonment::abandoned())
        return {};
    // A bundle without an icon of its own is not stored: the generic icon is
    // drawn in no time, and the bundle may gain one.
    if (image.isNull())
        return GenericAppIcon::fitted(side);
    image = fittedIcon(std::move(image), side);
    if (diskCache)
        diskCache->write(path, side, image, sources);
    return image;
}

void IconProvider::retainOnly(const QSet<QString> &keep)
{
    const QList<QString> keys = m_cache.keys();
    bool dropped = false;
    for (const QString &k : keys) {
        if (!keep.contains(k))
            dropped = m_cache.remove(k) || dropped;
    }
    if (dropped)
        m_trimTimer.start();
}

QSet<qint64> IconProvider::cachedImageKeys() const
{
    // QCache counts a look-up as a use, so this walk reorders the icons
    // held. The grid asks right after retainOnly(), when they are the pages
    // near the one shown, needed alike.
    QSet<qint64> keys;
    const QList<QString> paths = m_cache.keys();
    for (const QString &path : paths) {
        if (const QImage *image = m_cache.object(path))
            keys.insert(image->cacheKey());
    }
    return keys;
}

void IconProvider::setPixelSide(int side)
{
    side = std::clamp(side, 1, int(iconPixelSide));
    if (side == m_pixelSide)
        return;
    const bool larger = side > m_pixelSide;
    m_pixelSide = side;
    const QList<QString> keys = m_cache.keys();
    for (const QString &k : keys) {
        QImage *cached = m_cache.object(k);
        if (larger && std::max(cached->width(), cached->height()) < side)
            m_cache.remove(k);
        else if (!larger)
            *cached = fittedIcon(*cached, side);
    }
}
