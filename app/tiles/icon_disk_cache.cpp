#include "tiles/icon_disk_cache.h"

#include "tiles/png_reader.h"

#include "foundation/log.h"
#include "model/stored_file.h"
#include "model/user_home.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QMutexLocker>
#include <QRandomGenerator>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace {

constexpr quint32 kMagic = 0x54534943; // "TSIC"
// 2: stamps carry the change time, device and inode; the picture is stored
// as PNG bytes after its size.
constexpr quint16 kVersion = 2;
// An entry holds a small image; anything much larger is not one of ours.
constexpr qint64 kMaximumEntrySize = 2 * 1024 * 1024;
constexpr quint32 kMaximumSources = 16;
// A temporary file older than this is left from a write that never ended.
constexpr qint64 kStaleTemporarySeconds = 10 * 60;

const QString kEntrySuffix = QStringLiteral(".icon");

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

qint64 nanoseconds(const struct timespec &time)
{
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// The whole of a regular file opened as `fd`, when it is at most `limit`
// bytes; nothing otherwise.
std::optional<QByteArray> readAll(int fd, qint64 limit)
{
    struct stat info{};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > limit)
        return std::nullopt;
    QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += got;
    }
    bytes.truncate(done);
    return bytes;
}

// The width and height a PNG's header declares; nothing when it is not one.
std::optional<QSize> pngSize(const QByteArray &png)
{
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (png.size() < 24 || !png.startsWith(signature) || png.mid(12, 4) != "IHDR")
        return std::nullopt;
    const auto *u = reinterpret_cast<const uchar *>(png.constData());
    const auto big32 = [u](int at) {
        return (quint32(u[at]) << 24) | (quint32(u[at + 1]) << 16) | (quint32(u[at + 2]) << 8) | quint32(u[at + 3]);
    };
    const quint32 width = big32(16);
    const quint32 height = big32(20);
    if (width == 0 || height == 0 || width > 65535 || height > 65535)
        return std::nullopt;
    return QSize(int(width), int(height));
}

// Whether `name` is an entry's (<40 hex digits>-<side>.icon) or one of its
// temporary files (.<entry>.<random>).
bool isEntryName(const QString &name)
{
    if (!name.endsWith(kEntrySuffix) || name.size() < 40 + 2 + kEntrySuffix.size() || name.at(40) != QLatin1Char('-'))
        return false;
    for (int i = 0; i < 40; ++i) {
        const QChar c = name.at(i);
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    }
    for (qsizetype i = 41; i < name.size() - kEntrySuffix.size(); ++i) {
        if (!name.at(i).isDigit())
            return false;
    }
    return true;
}

bool isTemporaryName(const QString &name)
{
    if (!name.startsWith(QLatin1Char('.')))
        return false;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 1 && isEntryName(name.mid(1, dot - 1));
}

} // namespace

IconDiskCache::IconDiskCache(QString directory) : m_directory(std::move(directory)) {}

IconDiskCache::~IconDiskCache()
{
    if (m_folder >= 0)
        ::close(m_folder);
}

QString IconDiskCache::defaultDirectory()
{
    // None without a home of this user's: a HOME left pointing at another
    // user's (sudo without -H) would have this user's icons written into
    // that user's files.
    const QString base = UserHome::baseFolder(UserHome::Base::cache);
    return base.isEmpty() ? QString() : QDir::cleanPath(base + QStringLiteral("/Tessellon/icons"));
}

QString IconDiskCache::entryName(const QString &bundlePath, int pixelSide)
{
    const QByteArray hash = QCryptographicHash::hash(bundlePath.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QString::fromLatin1(hash) + QLatin1Char('-') + QString::number(pixelSide) + kEntrySuffix;
}

QString IconDiskCache::fileFor(const QString &bundlePath, int pixelSide) const
{
    return m_directory + QLatin1Char('/') + entryName(bundlePath, pixelSide);
}

int IconDiskCache::folder() const
{
    QMutexLocker locker(&m_folderMutex);
    if (m_folderTried)
        return m_folder;
    m_folderTried = true;
    const auto refuse = [this](const QString &reason) {
        Log::write("[icons] cannot use icon cache folder=%@ reason=%@; icons are read from their bundles",
                   m_directory.isEmpty() ? QStringLiteral("(none)") : m_directory, reason);
        return -1;
    };
    if (m_directory.isEmpty())
        return refuse(QStringLiteral("no home folder to keep it in"));
    const QString path = QDir::cleanPath(m_directory);
    if (!QDir::isAbsolutePath(path) || path == QStringLiteral("/"))
        return refuse(QStringLiteral("not an absolute folder path"));
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString parent = slash == 0 ? QStringLiteral("/") : path.left(slash);
    const QByteArray name = QFile::encodeName(path.mid(slash + 1));
    // Every missing folder above it is made 0700, and none inside a folder of
    // another user's; links on the way to the parent are followed (~/.cache
    // may be one), the parent is checked below.
    QString notMade;
    if (!StoredFile::makeDirectory(parent, &notMade))
        return refuse(notMade);
    int error = 0;

    // Neither the folder nor its parent is a link, and both are the user's
    // alone: the handle is of a folder that was checked, every entry is
    // reached through it, and nothing is made inside a parent that is not
    // the user's.
    const auto whyNotPrivate = [](int fd, bool isParent) -> QString {
        struct stat info{};
        if (::fstat(fd, &info) != 0)
            return errorText(errno);
        if (!S_ISDIR(info.st_mode))
            return isParent ? QStringLiteral("its parent is not a folder") : QStringLiteral("not a folder");
        if (info.st_uid != ::geteuid())
            return isParent ? QStringLiteral("its parent is owned by another user")
                            : QStringLiteral("owned by another user");
        if (StoredFile::othersCanWrite(info.st_mode, info.st_gid))
            return isParent ? QStringLiteral("others can write to its parent") : QStringLiteral("others can write to it");
        return {};
    };
    const QByteArray parentName = QFile::encodeName(parent);
    const int parentFd = ::open(parentName.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (parentFd < 0) {
        error = errno;
        struct stat link{};
        if (::lstat(parentName.constData(), &link) == 0 && S_ISLNK(link.st_mode))
            return refuse(QStringLiteral("its parent is a symbolic link"));
        return refuse(QStringLiteral("cannot open its parent: ") + errorText(error));
    }
    if (const QString reason = whyNotPrivate(parentFd, true); !reason.isEmpty()) {
        ::close(parentFd);
        return refuse(reason);
    }
    if (::mkdirat(parentFd, name.constData(), 0700) != 0 && errno != EEXIST) {
        error = errno;
        ::close(parentFd);
        return refuse(QStringLiteral("cannot create it: ") + errorText(error));
    }
    const int fd = ::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    error = errno;
    struct stat link{};
    const bool isLink = fd < 0 && ::fstatat(parentFd, name.constData(), &link, AT_SYMLINK_NOFOLLOW) == 0
                        && S_ISLNK(link.st_mode);
    ::close(parentFd);
    if (fd < 0) {
        if (isLink)
            return refuse(QStringLiteral("it is a symbolic link"));
        return refuse(QStringLiteral("cannot open it: ") + errorText(error));
    }
    if (const QString reason = whyNotPrivate(fd, false); !reason.isEmpty()) {
        ::close(fd);
        return refuse(reason);
    }
    m_folder = fd;
    return m_folder;
}

bool IconDiskCache::usable() const
{
    return folder() >= 0;
}

IconDiskCache::Stamp IconDiskCache::stamp(const QString &path)
{
    struct stat info{};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return Stamp{path};
    return Stamp{path,
                 nanoseconds(info.st_mtim),
                 qint64(info.st_size),
                 nanoseconds(info.st_ctim),
                 quint64(info.st_dev),
                 quint64(info.st_ino)};
}

QList<IconDiskCache::Stamp> IconDiskCache::stamps(const QStringList &paths)
{
    QList<Stamp> result;
    result.reserve(paths.size());
    for (const QString &path : paths)
        result.append(stamp(path));
    return result;
}

std::optional<QImage> IconDiskCache::read(const QString &bundlePath, int pixelSide) const
{
    const int dir = folder();
    if (dir < 0)
        return std::nullopt;
    const QString name = entryName(bundlePath, pixelSide);
    const QString path = m_directory + QLatin1Char('/') + name;
    const auto corrupt = [&path] {
        Log::write("[icons] unreadable icon cache file=%@; read again from its bundle", path);
        return std::nullopt;
    };
    // Never through a link, and never blocking on a pipe someone left there.
    const int fd = ::openat(dir, QFile::encodeName(name).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return std::nullopt; // not cached yet
        return corrupt();
    }
    struct stat info{};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        // Not a file (a folder, say): nothing of ours to read; the write
        // names it.
        ::close(fd);
        return std::nullopt;
    }
    const std::optional<QByteArray> bytes = readAll(fd, kMaximumEntrySize);
    ::close(fd);
    if (!bytes)
        return corrupt();

    QDataStream in(*bytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint16 version = 0;
    in >> magic >> version;
    if (in.status() != QDataStream::Ok || magic != kMagic)
        return corrupt();
    if (version != kVersion)
        return std::nullopt; // another version's entry: replaced on the next write
    QString storedPath;
    qint32 storedSide = 0;
    quint32 count = 0;
    in >> storedPath >> storedSide >> count;
    if (in.status() != QDataStream::Ok || count > kMaximumSources)
        return corrupt();
    // Another bundle with the same hash, or another side: not this entry.
    if (storedPath != bundlePath || storedSide != pixelSide)
        return std::nullopt;
    bool current = true;
    for (quint32 i = 0; i < count; ++i) {
        Stamp stored;
        in >> stored.path >> stored.modified >> stored.size >> stored.changed >> stored.device >> stored.inode;
        if (in.status() != QDataStream::Ok)
            return corrupt();
        if (current && stamp(stored.path) != stored)
            current = false;
    }
    if (!current)
        return std::nullopt;
    qint32 width = 0;
    qint32 height = 0;
    QByteArray png;
    in >> width >> height >> png;
    // The picture is used only at the side it is named by: one that claims
    // or holds more pixels is not decoded at all.
    const QSize size(width, height);
    if (in.status() != QDataStream::Ok || width < 1 || height < 1 || width > pixelSide || height > pixelSide
        || pngSize(png) != size)
        return corrupt();
    QBuffer buffer(&png);
    buffer.open(QIODevice::ReadOnly);
    const QImage image = PngReader::read(&buffer);
    if (image.isNull() || image.size() != size)
        return corrupt();
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void IconDiskCache::cacheUnwritable(const QString &error)
{
    // Once: every further entry would fail the same way.
    if (!m_unwritable.exchange(true))
        Log::write("[icons] cannot write icon cache folder=%@ error=%@; icons are read from their bundles",
                   m_directory, error);
}

void IconDiskCache::entryUnwritable(const QString &name, const QString &error)
{
    if (!m_entryFailureLogged.exchange(true))
        Log::write("[icons] cannot write icon cache file=%@ error=%@; that icon is read from its bundle",
                   m_directory + QLatin1Char('/') + name, error);
}

void IconDiskCache::write(const QString &bundlePath, int pixelSide, const QImage &image, const QList<Stamp> &sources)
{
    if (image.isNull() || image.width() > pixelSide || image.height() > pixelSide || m_unwritable.load())
        return;
    const int dir = folder();
    if (dir < 0)
        return;

    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
            return;
    }
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << kMagic << kVersion << bundlePath << qint32(pixelSide) << quint32(sources.size());
        for (const Stamp &s : sources)
            out << s.path << s.modified << s.size << s.changed << s.device << s.inode;
        out << qint32(image.width()) << qint32(image.height()) << png;
    }

    // A new file of our own, never an existing name and never through a
    // link; the entry appears by a rename within the folder.
    const QString name = entryName(bundlePath, pixelSide);
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 4 && fd < 0; ++attempt) {
        temporary = QFile::encodeName(QLatin1Char('.') + name + QLatin1Char('.')
                                      + QString::number(QRandomGenerator::global()->generate64(), 36));
        fd = ::openat(dir, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return cacheUnwritable(errorText(errno));
    const bool written = writeAll(fd, bytes);
    int error = errno;
    if (::close(fd) != 0 && written)
        error = errno;
    else if (written)
        error = 0;
    if (error != 0) {
        ::unlinkat(dir, temporary.constData(), 0);
        return cacheUnwritable(errorText(error));
    }
    if (::renameat(dir, temporary.constData(), dir, QFile::encodeName(name).constData()) != 0) {
        error = errno;
        ::unlinkat(dir, temporary.constData(), 0);
        if (error == ENOSPC || error == EROFS || error == EDQUOT || error == EIO)
            return cacheUnwritable(errorText(error));
        // Something else stands at this entry's name: the others go on.
        entryUnwritable(name, errorText(error));
    }
}

int IconDiskCache::prune(const QSet<QString> &bundlePaths, const QSet<int> &pixelSides)
{
    const int dir = folder();
    if (dir < 0)
        return 0;
    QSet<QString> keep;
    keep.reserve(bundlePaths.size() * pixelSides.size());
    for (const QString &path : bundlePaths) {
        for (const int side : pixelSides)
            keep.insert(entryName(path, side));
    }

    const int listing = ::dup(dir);
    if (listing < 0)
        return 0;
    DIR *stream = ::fdopendir(listing);
    if (!stream) {
        ::close(listing);
        return 0;
    }
    ::rewinddir(stream);
    QList<QByteArray> doomed;
    const qint64 now = qint64(std::time(nullptr));
    while (const dirent *item = ::readdir(stream)) {
        const QString name = QFile::decodeName(item->d_name);
        const bool entry = isEntryName(name);
        if (!entry && !isTemporaryName(name))
            continue;
        if (entry && keep.contains(name))
            continue;
        struct stat info{};
        if (::fstatat(dir, item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
            continue;
        // Another writer's file may still be on its way.
        if (!entry && now - qint64(info.st_mtim.tv_sec) < kStaleTemporarySeconds)
            continue;
        doomed.append(QByteArray(item->d_name));
    }
    ::closedir(stream);
    int removed = 0;
    for (const QByteArray &name : std::as_const(doomed)) {
        if (::unlinkat(dir, name.constData(), 0) == 0)
            ++removed;
    }
    return removed;
}
