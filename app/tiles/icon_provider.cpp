#include "tiles/icon_provider.h"

#include "foundation/log.h"
#include "foundation/property_list.h"
#include "tiles/png_reader.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QThreadPool>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numeric>

namespace {

// Real icon files stay well below this; anything larger is not read.
constexpr qint64 maximumIconFileSize = 32 * 1024 * 1024;
// A frame larger than this is never decoded: real icons stop at 1024 px, and
// the grid draws 256 px at most.
constexpr qint64 maximumFramePixels = 2048LL * 2048;
// What one icon may decode in all, the frames that turned out unreadable
// included, and how many frames it may try.
constexpr qint64 maximumDecodedPixels = 2 * maximumFramePixels;
constexpr int maximumFrameAttempts = 8;
// Frames of one .icns looked at, at most.
constexpr int maximumIcnsFrames = 1024;

// The abandon flag of the provider whose load runs on this thread, if any.
thread_local const std::atomic<bool> *t_abandon = nullptr;

bool abandoned()
{
    return t_abandon && t_abandon->load(std::memory_order_relaxed);
}

// Devices that stop handing out bytes once the load is abandoned: a decoder
// reads its input a few kilobytes at a time, so it gives up at once.
class AbandonableBuffer : public QBuffer
{
public:
    using QBuffer::QBuffer;

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        return abandoned() ? -1 : QBuffer::readData(data, maxSize);
    }
};

class AbandonableFile : public QFile
{
public:
    using QFile::QFile;

protected:
    qint64 readData(char *data, qint64 maxSize) override { return abandoned() ? -1 : QFile::readData(data, maxSize); }
};

// The pixels one icon may still decode.
class DecodeBudget
{
public:
    // Takes a frame of `pixels` when it fits; false leaves it undecoded.
    bool take(qint64 pixels)
    {
        if (pixels > maximumFramePixels || pixels > m_left || m_attempts >= maximumFrameAttempts)
            return false;
        m_left -= pixels;
        ++m_attempts;
        return true;
    }
    bool spent() const { return m_attempts >= maximumFrameAttempts || m_left <= 0; }

private:
    qint64 m_left = maximumDecodedPixels;
    int m_attempts = 0;
};

// Whether a frame `side` pixels across suits better than the best so far:
// the smallest at least `target` across, else the largest.
bool betterSide(int side, int bestSide, int target)
{
    return bestSide == 0 || (bestSide < target && side > bestSide) || (side >= target && side < bestSide);
}

// Frame indexes in the order they serve a `target` side best: the smallest
// at least that large first, then the smaller ones from the largest down.
template <typename Side>
QList<int> servingOrder(int count, int target, Side sideOf)
{
    QList<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int sa = sideOf(a);
        const int sb = sideOf(b);
        const bool fitsA = sa >= target;
        const bool fitsB = sb >= target;
        if (fitsA != fitsB)
            return fitsA;
        return fitsA ? sa < sb : sa > sb;
    });
    return order;
}

// The frame of `reader` that serves `target` best and fits the budget, of
// frames whose sizes are known up front; a frame of invalid size is never
// decoded. `tooLarge` gets the size of a frame refused for its size.
QImage readServingFrame(QImageReader &reader, const QList<QSize> &sizes, int target, DecodeBudget &budget,
                        QSize &tooLarge)
{
    const auto sideOf = [&sizes](int i) { return std::max(sizes.at(i).width(), sizes.at(i).height()); };
    for (int i : servingOrder(int(sizes.size()), target, sideOf)) {
        if (abandoned() || budget.spent())
            return {};
        if (!sizes.at(i).isValid())
            continue;
        if (!budget.take(qint64(sizes.at(i).width()) * sizes.at(i).height())) {
            tooLarge = sizes.at(i);
            continue;
        }
        if (reader.jumpToImage(i)) {
            const QImage frame = reader.read();
            if (!frame.isNull())
                return frame;
        }
    }
    return {};
}

// The frame of a file Qt reads (a PNG, or a multi-size one) that serves
// `target` best and fits the budget. `tooLarge` gets the size of a frame
// refused for its size when nothing else was read.
QImage readBestFrame(QImageReader &reader, int target, DecodeBudget &budget, QSize &tooLarge)
{
    const int count = std::min(reader.imageCount(), maximumIcnsFrames);
    if (count <= 1) {
        const QSize size = reader.size();
        if (size.isValid() && !budget.take(qint64(size.width()) * size.height())) {
            tooLarge = size;
            return {};
        }
        return reader.read();
    }
    QList<QSize> sizes;
    for (int i = 0; i < count; ++i) {
        if (!reader.jumpToImage(i) || !reader.size().isValid())
            break;
        sizes.append(reader.size());
    }
    if (sizes.size() == count)
        return readServingFrame(reader, sizes, target, budget, tooLarge);
    // Sizes unknown until decoded: frame by frame, while the budget lasts.
    QImage chosen;
    for (int i = 0; i < count && !abandoned() && !budget.spent(); ++i) {
        if (!reader.jumpToImage(i))
            break;
        const QImage frame = reader.read();
        if (frame.isNull() || !budget.take(qint64(frame.width()) * frame.height()))
            continue;
        const int side = std::max(frame.width(), frame.height());
        const int chosenSide = chosen.isNull() ? 0 : std::max(chosen.width(), chosen.height());
        if (betterSide(side, chosenSide, target))
            chosen = frame;
    }
    return chosen;
}

quint32 bigEndian32(const char *bytes)
{
    const auto *u = reinterpret_cast<const uchar *>(bytes);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}

QByteArray bigEndianBytes(quint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((value >> (24 - 8 * i)) & 0xff);
    return bytes;
}

// The .icns entry types an icon is drawn from, with their side, and the
// entry holding the mask of those that keep it apart.
struct IcnsType
{
    const char *type;
    int side;
    const char *mask;
};

constexpr IcnsType icnsTypes[] = {
    {"is32", 16, "s8mk"}, {"il32", 32, "l8mk"}, {"ih32", 48, "h8mk"}, {"it32", 128, "t8mk"},
    {"icp4", 16, ""},     {"icp5", 32, ""},     {"icp6", 64, ""},     {"ic04", 16, ""},
    {"ic05", 32, ""},     {"ic11", 32, ""},     {"ic12", 64, ""},     {"ic07", 128, ""},
    {"ic08", 256, ""},    {"ic13", 256, ""},    {"ic09", 512, ""},    {"ic14", 512, ""},
    {"ic10", 1024, ""},   {"ICN#", 32, ""},     {"icl4", 32, "ICN#"}, {"icl8", 32, "ICN#"},
    {"ics#", 16, ""},     {"ics4", 16, "ics#"}, {"ics8", 16, "ics#"}, {"ich#", 48, ""},
    {"ich4", 48, "ich#"}, {"ich8", 48, "ich#"},
};

const IcnsType *icnsType(QByteArrayView type)
{
    for (const IcnsType &known : icnsTypes) {
        if (type == QByteArrayView(known.type, 4))
            return &known;
    }
    return nullptr;
}

struct IcnsFrame
{
    QByteArrayView type;
    QByteArrayView data;
    QSize size;
    bool png = false;
    const IcnsType *known = nullptr;
};

constexpr QByteArrayView pngSignature("\x89PNG\r\n\x1a\n", 8);

// The width and height a PNG's header declares; invalid when it is not one.
QSize pngSize(QByteArrayView data)
{
    if (data.size() < 24 || !data.startsWith(pngSignature) || data.sliced(12, 4) != QByteArrayView("IHDR"))
        return {};
    const quint32 width = bigEndian32(data.data() + 16);
    const quint32 height = bigEndian32(data.data() + 20);
    if (width == 0 || height == 0 || width > 65535 || height > 65535)
        return {};
    return QSize(int(width), int(height));
}

// Whether `data` is JPEG 2000: a JP2 file, or a bare codestream.
bool isJpeg2000(QByteArrayView data)
{
    return data.startsWith(QByteArrayView("\0\0\0\x0CjP  \r\n\x87\n", 12))
           || data.startsWith(QByteArrayView("\xFF\x4F\xFF\x51", 4));
}

quint32 littleEndian32(const char *bytes)
{
    const auto *u = reinterpret_cast<const uchar *>(bytes);
    return quint32(u[0]) | (quint32(u[1]) << 8) | (quint32(u[2]) << 16) | (quint32(u[3]) << 24);
}

// The size Qt decodes each frame of an .ico or .cur file at: an embedded
// PNG's own, whatever the directory says (it says 256 x 256 at most); a
// bitmap's from the directory, or from the bitmap's header where the
// directory says 0 (its height counts the mask too). Invalid for a frame
// whose data declares no size that can be read.
QList<QSize> icoFrameSizes(QByteArrayView bytes)
{
    if (bytes.size() < 6)
        return {};
    const int count = std::min(int(quint8(bytes[4])) | (int(quint8(bytes[5])) << 8), maximumIcnsFrames);
    QList<QSize> sizes;
    for (int i = 0; i < count; ++i) {
        const qsizetype at = 6 + 16 * qsizetype(i);
        const quint32 offset = at + 16 <= bytes.size() ? littleEndian32(bytes.data() + at + 12) : 0;
        QSize size;
        if (offset > 0 && offset < quint64(bytes.size())) {
            const QByteArrayView data = bytes.sliced(offset);
            const quint8 listedWidth = quint8(bytes[at]);
            const quint8 listedHeight = quint8(bytes[at + 1]);
            if (data.startsWith(pngSignature)) {
                size = pngSize(data);
            } else if (data.size() >= 12) {
                const quint32 width = listedWidth ? listedWidth : littleEndian32(data.data() + 4);
                const quint32 height = listedHeight ? listedHeight : littleEndian32(data.data() + 8) / 2;
                if (width > 0 && height > 0 && width <= 65535 && height <= 65535)
                    size = QSize(int(width), int(height));
            }
        }
        sizes.append(size);
    }
    return sizes;
}

// The frame of an .ico or .cur file that serves `target` best, each frame
// budgeted by the size its data declares, read from the same bytes that are
// decoded.
QImage readIco(QByteArray bytes, int target, DecodeBudget &budget, QSize &tooLarge, QString &error)
{
    const QList<QSize> sizes = icoFrameSizes(bytes);
    AbandonableBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer, "ico");
    const QImage image = readServingFrame(reader, sizes, target, budget, tooLarge);
    error = reader.errorString();
    return image;
}

QImage decodeFrame(const QByteArray &bytes, const char *format)
{
    QByteArray data = bytes;
    AbandonableBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer, format);
    if (qstrcmp(format, "png") == 0)
        PngReader::prepare(reader);
    return reader.read();
}

// The frame of an .icns that serves `target` best, decoded alone: its size
// is known up front (a PNG's header, or the entry's type), so frames that
// cannot serve, or are too large to decode, are never touched. Frames other
// than PNG go to Qt's reader as a file of their own with their mask.
QImage readIcns(QByteArrayView bytes, int target, DecodeBudget &budget, QSize &tooLarge)
{
    if (bytes.size() < 8 || !bytes.startsWith(QByteArrayView("icns")))
        return {};
    const qsizetype end = std::min<qsizetype>(bytes.size(), bigEndian32(bytes.data() + 4));
    QList<IcnsFrame> frames;
    QHash<QByteArray, QByteArrayView> entries;
    for (qsizetype pos = 8; pos + 8 <= end && frames.size() < maximumIcnsFrames;) {
        const qsizetype length = bigEndian32(bytes.data() + pos + 4);
        if (length < 8 || length > end - pos)
            break;
        IcnsFrame frame;
        frame.type = bytes.sliced(pos, 4);
        frame.data = bytes.sliced(pos + 8, length - 8);
        pos += length;
        if (!entries.contains(frame.type.toByteArray()))
            entries.insert(frame.type.toByteArray(), frame.data);
        frame.known = icnsType(frame.type);
        // A PNG or JPEG 2000 entry is decoded at the size its data declares,
        // whatever its type says: a PNG is used at the size its header gives
        // when that can be read, and JPEG 2000 never.
        frame.png = frame.data.startsWith(pngSignature);
        if (frame.png)
            frame.size = pngSize(frame.data);
        else if (frame.known && !isJpeg2000(frame.data))
            frame.size = QSize(frame.known->side, frame.known->side);
        if (frame.size.isValid())
            frames.append(frame);
    }
    const auto sideOf = [&frames](int i) { return std::max(frames.at(i).size.width(), frames.at(i).size.height()); };
    for (int i : servingOrder(int(frames.size()), target, sideOf)) {
        if (abandoned() || budget.spent())
            return {};
        const IcnsFrame &frame = frames.at(i);
        if (!budget.take(qint64(frame.size.width()) * frame.size.height())) {
            tooLarge = frame.size;
            continue;
        }
        QImage image;
        if (frame.png) {
            image = decodeFrame(QByteArray::fromRawData(frame.data.data(), frame.data.size()), "png");
        } else {
            QByteArray body = frame.type.toByteArray() + bigEndianBytes(quint32(frame.data.size() + 8))
                              + frame.data.toByteArray();
            const QByteArray mask(frame.known->mask);
            if (!mask.isEmpty() && entries.contains(mask)) {
                const QByteArrayView maskData = entries.value(mask);
                body += mask + bigEndianBytes(quint32(maskData.size() + 8)) + maskData.toByteArray();
            }
            image = decodeFrame(QByteArray("icns") + bigEndianBytes(quint32(body.size() + 8)) + body, "icns");
        }
        // A frame is what its header said, or it is not used.
        if (!image.isNull() && image.size() == frame.size)
            return image;
    }
    return {};
}

QString iconFileIn(const QString &resources, const QString &named)
{
    QStringList candidates;
    if (QFileInfo(named).suffix().isEmpty())
        candidates << named + QStringLiteral(".icns") << named + QStringLiteral(".png");
    else
        candidates << named;
    for (const QString &name : candidates) {
        const QString path = resources + QLatin1Char('/') + name;
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

} // namespace

IconProvider::IconProvider()
    : IconProvider(Loader(&IconProvider::loadBundleIcon))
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
    m_loadedSides.insert(m_pixelSide);
    const Loader loader = m_loader;
    const std::shared_ptr<IconDiskCache> diskCache = m_diskCache;
    const int side = m_pixelSide;
    // The destructor abandons and waits for the running load, so `this`
    // outlives the job; a delivery still queued when the provider dies is
    // dropped with it.
    m_queue->start([this, loader, diskCache, k, side] {
        t_abandon = &m_abandon;
        const QImage image = read(loader, diskCache.get(), k, side);
        t_abandon = nullptr;
        if (m_abandon.load())
            return;
        QMetaObject::invokeMethod(this, [this, k, image] { deliver(k, image); }, Qt::QueuedConnection);
    }, urgent ? 1 : 0);
    return std::nullopt;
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
    // Cached, so that it is not read again when the worker's turn comes.
    const QImage read = readNow(key(app));
    m_cache.insert(key(app), new QImage(read));
    return read;
}

int IconProvider::pendingCount() const
{
    return int(m_pending.size());
}

void IconProvider::deliver(const QString &k, const QImage &image)
{
    QStringList waiting;
    if (auto pending = m_pending.find(k); pending != m_pending.end()) {
        waiting = pending->waiting;
        m_pending.erase(pending);
    }
    // A folder preview may have read and cached this bundle meanwhile; the
    // entry stays as it is.
    // Loaded at the side asked for then; the side drawn may have shrunk since.
    if (!m_cache.contains(k))
        m_cache.insert(k, new QImage(fitted(image, m_pixelSide)));

    // The last load of a burst: the decoders' large buffers (a 512 px icon
    // takes a megabyte while it is read) were freed on the worker thread,
    // whose malloc arena keeps them unless asked to give them back.
    if (m_pending.isEmpty()) {
        malloc_trim(0);
        pruneDiskCache();
    }

    const QPointer<IconProvider> self(this);
    for (const QString &id : std::as_const(waiting)) {
        if (!self)
            return;
        emit loaded(id);
    }
}

void IconProvider::pruneDiskCache()
{
    if (!m_diskCache || !bundlePathsInUse || m_pruned || m_loadedSides.isEmpty())
        return;
    const QSet<QString> paths = bundlePathsInUse();
    // No application known yet: nothing tells which entries are stale.
    if (paths.isEmpty())
        return;
    m_pruned = true;
    const std::shared_ptr<IconDiskCache> diskCache = m_diskCache;
    // Sides loaded at, not only the one drawn now: the grid may settle on
    // another side after its first loads, and their entries serve the next
    // start, which goes through the same steps. And the one drawn now, though
    // nothing has loaded at it yet: the first loads may run at a provisional
    // side (the grid guesses its scale before its window exists), and the
    // entries the last run stored at the side drawn serve every page not
    // shown yet.
    QSet<int> sides = m_loadedSides;
    sides.insert(m_pixelSide);
    // Behind every load, queued now or later: the worker is idle when it runs.
    m_queue->start(
        [this, diskCache, paths, sides] {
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
        diskCache ? IconDiskCache::stamps(iconSourceFiles(path)) : QList<IconDiskCache::Stamp>();
    QImage image = loader ? loader(path) : QImage();
    // An abandoned load's picture may be cut short: it is neither stored
    // nor used.
    if (abandoned())
        return {};
    // A bundle without an icon of its own is not stored: the generic icon is
    // drawn in no time, and the bundle may gain one.
    if (image.isNull())
        return fittedGenericAppIcon(side);
    image = fitted(std::move(image), side);
    if (diskCache)
        diskCache->write(path, side, image, sources);
    return image;
}

QImage IconProvider::readNow(const QString &path)
{
    m_loadedSides.insert(m_pixelSide);
    return read(m_loader, m_diskCache.get(), path, m_pixelSide);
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
            *cached = fitted(*cached, side);
    }
}

// Scaled down (never up) to fit `side` pixels, the aspect kept.
QImage IconProvider::fitted(QImage image, int side)
{
    if (image.isNull() || (image.width() <= side && image.height() <= side))
        return image;
    QImage scaled = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return scaled.isNull() ? image : scaled;
}

QImage IconProvider::folderPreview(const QStringList &ids, double side, double scale)
{
    if (!std::isfinite(side) || side <= 0)
        return {};
    if (!std::isfinite(scale) || scale <= 0)
        scale = 1;
    const int pixels = std::max(1, int(std::lround(side * scale)));
    QImage mosaic(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    mosaic.fill(Qt::transparent);
    mosaic.setDevicePixelRatio(scale);

    const double pad = 0.05 * side;
    const double gap = 0.04 * side;
    const double cell = (side - 2 * pad - 2 * gap) / 3;

    QPainter painter(&mosaic);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    const int shown = std::min<qsizetype>(9, ids.size());
    for (int i = 0; i < shown; ++i) {
        if (!onDemandApp)
            continue;
        const std::optional<AppItem> app = onDemandApp(ids.at(i));
        if (!app)
            continue;
        std::optional<QImage> image = cachedIcon(*app);
        if (!image) {
            // The mosaic must come back finished, so a missing icon is read
            // here; it is cached so that the next preview (folder tiles are
            // redrawn on every icon arrival) does not read it again.
            const QImage read = readNow(key(*app));
            m_cache.insert(key(*app), new QImage(read));
            image = read;
        }
        const int column = i % 3;
        const int row = i / 3;
        const QRectF square(pad + column * (cell + gap), pad + row * (cell + gap), cell, cell);
        painter.drawImage(square, *image);
    }
    painter.end();
    return mosaic;
}

namespace {

// The icon file the bundle's Info.plist names, inside its Resources; empty
// when there is none. `logBadName` says a name that leaves Resources.
QString bundleIconFile(const QString &bundlePath, bool logBadName)
{
    const QString contents = bundlePath + QStringLiteral("/Contents");
    const std::optional<QVariant> info = PropertyList::parseFile(contents + QStringLiteral("/Info.plist"));
    if (!info)
        return {};
    const QString named = info->toMap().value(QStringLiteral("CFBundleIconFile")).toString().trimmed();
    if (named.isEmpty())
        return {};
    // The name is the bundle's word: it may only point inside Resources.
    if (named.split(QLatin1Char('/')).contains(QStringLiteral(".."))) {
        if (logBadName)
            Log::write("[icons] bad icon name path=%@ name=%@", bundlePath, named);
        return {};
    }
    return iconFileIn(contents + QStringLiteral("/Resources"), named);
}

} // namespace

QStringList IconProvider::iconSourceFiles(const QString &bundlePath)
{
    QStringList files{bundlePath + QStringLiteral("/Contents/Info.plist")};
    const QString icon = bundleIconFile(bundlePath, false);
    if (!icon.isEmpty())
        files.append(icon);
    return files;
}

QImage IconProvider::loadBundleIcon(const QString &bundlePath)
{
    const QString file = bundleIconFile(bundlePath, true);
    if (file.isEmpty() || abandoned())
        return {};

    AbandonableFile input(file);
    if (!input.open(QIODevice::ReadOnly)) {
        Log::write("[icons] unreadable icon file=%@ error=%@", file, input.errorString());
        return {};
    }
    const qint64 size = input.size();
    if (size > maximumIconFileSize) {
        Log::write("[icons] icon file too large file=%@ bytes=%lld", file, qlonglong(size));
        return {};
    }
    if (iconFileChecked)
        iconFileChecked(file);
    DecodeBudget budget;
    QSize tooLarge;
    QImage image;
    QString error;
    if (input.peek(4) == "icns") {
        // Read, not mapped: a file cut short meanwhile (a bundle copied over
        // the installed one) would fault on the mapped pages past its new
        // end. At most the size checked, so one that grows meanwhile does
        // not make the read unbounded either.
        image = readIcns(input.read(size), iconPixelSide, budget, tooLarge);
        error = QStringLiteral("no frame that can be read");
    } else {
        QImageReader reader(&input);
        // A PNG is read by Qt's own reader; what else it may be, the
        // image-format plugins tell from its content.
        if (pngSize(input.peek(24)).isValid())
            PngReader::prepare(reader);
        else
            reader.setDecideFormatFromContent(true);
        // An .ico's directory says 256 x 256 at most, whatever size an
        // embedded PNG decodes at.
        if (const QByteArray format = reader.format(); format == "ico" || format == "cur") {
            input.seek(0);
            image = readIco(input.read(size), iconPixelSide, budget, tooLarge, error);
        } else {
            image = readBestFrame(reader, iconPixelSide, budget, tooLarge);
            error = reader.errorString();
        }
    }
    if (abandoned())
        return {};
    if (image.isNull()) {
        if (tooLarge.isValid())
            Log::write("[icons] icon too large to decode file=%@ size=%dx%d", file, tooLarge.width(),
                       tooLarge.height());
        else
            Log::write("[icons] unreadable icon file=%@ error=%@", file, error);
        return {};
    }
    if (std::max(image.width(), image.height()) > iconPixelSide)
        image = image.scaled(iconPixelSide, iconPixelSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

bool IconProvider::loadAbandoned()
{
    return abandoned();
}

namespace {

QImage drawGenericAppIcon(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // A rounded plate with a soft vertical gradient, like a blank app icon...
    const double inset = side * 0.08;
    const QRectF plate(inset, inset, side - 2 * inset, side - 2 * inset);
    const double radius = plate.width() * 0.225;
    QLinearGradient fill(plate.topLeft(), plate.bottomLeft());
    fill.setColorAt(0, QColor(122, 137, 160));
    fill.setColorAt(1, QColor(78, 92, 114));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(plate, radius, radius);

    // ...carrying a two-by-two grid of light tiles.
    const double tile = plate.width() * 0.22;
    const double spacing = plate.width() * 0.08;
    const double start = plate.center().x() - tile - spacing / 2;
    const double top = plate.center().y() - tile - spacing / 2;
    painter.setBrush(QColor(255, 255, 255, 220));
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            const QRectF square(start + column * (tile + spacing), top + row * (tile + spacing), tile, tile);
            painter.drawRoundedRect(square, tile * 0.22, tile * 0.22);
        }
    }
    painter.end();
    return image;
}

} // namespace

QImage IconProvider::fittedGenericAppIcon(int side)
{
    // The loads of one side come together (a grid, a folder, a drag), so only
    // the last side's picture is kept: one small picture, however many sides
    // were asked for.
    static std::mutex mutex;
    static int lastSide = 0;
    static QImage last;
    const std::lock_guard lock(mutex);
    if (side != lastSide || last.isNull()) {
        last = fitted(genericAppIcon(), side);
        lastSide = side;
    }
    return last;
}

QImage IconProvider::genericAppIcon(int pixelSide)
{
    static const QImage standard = drawGenericAppIcon(iconPixelSide);
    if (pixelSide == iconPixelSide)
        return standard;
    return drawGenericAppIcon(std::max(1, pixelSide));
}
