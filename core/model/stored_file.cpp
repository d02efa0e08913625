#include "stored_file.h"

#include "foundation/native_path.h"

#include <QDir>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

StoredFile::Identity identityOf(const struct stat &status)
{
    StoredFile::Identity identity;
    identity.device = quint64(status.st_dev);
    identity.inode = quint64(status.st_ino);
    identity.size = qint64(status.st_size);
    identity.modifiedNs = qint64(status.st_mtim.tv_sec) * 1000000000 + qint64(status.st_mtim.tv_nsec);
    return identity;
}

// A save's temporary file for `fileName`: ".<fileName>." and the six
// characters that mkostemp() puts in place of "XXXXXX".
QByteArray temporaryTemplate(const QString &fileName)
{
    return NativePath::encode(QStringLiteral(".") + fileName) + ".XXXXXX";
}

bool isTemporaryOf(const QByteArray &entry, const QString &fileName)
{
    const QByteArray pattern = temporaryTemplate(fileName);
    const qsizetype fixed = pattern.size() - 6;
    if (entry.size() != pattern.size() || !entry.startsWith(pattern.left(fixed)))
        return false;
    return std::all_of(entry.cbegin() + fixed, entry.cend(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

// The folder that a save writes into, opened so that every step of the save
// goes through this one handle: -1, with `error`, when it is a link, or when
// someone other than this process's user could change what is in it and so
// swap the files kept there.
int openOwnFolder(const QString &directory, QString *error)
{
    const QByteArray name = NativePath::encode(directory);
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int openError = errno;
        struct stat link;
        if (::lstat(name.constData(), &link) == 0 && S_ISLNK(link.st_mode))
            *error = QStringLiteral("directory %1 is a symbolic link").arg(directory);
        else
            *error = QStringLiteral("directory %1: %2").arg(directory, QString::fromLocal8Bit(std::strerror(openError)));
        return -1;
    }
    struct stat status;
    if (::fstat(fd, &status) != 0)
        *error = QStringLiteral("directory %1: %2").arg(directory, QString::fromLocal8Bit(std::strerror(errno)));
    else if (status.st_uid != ::geteuid())
        *error = QStringLiteral("directory %1 is owned by another user").arg(directory);
    else if (StoredFile::othersCanWrite(status.st_mode, status.st_gid))
        *error = QStringLiteral("directory %1 can be written by other users").arg(directory);
    else
        return fd;
    ::close(fd);
    return -1;
}

// Creates a save's temporary file for `fileName` in `folderFd`, named as
// temporaryTemplate() says and never through a link; `name` is its name.
int createTemporary(int folderFd, const QString &fileName, QByteArray *name)
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray candidate = temporaryTemplate(fileName);
    const qsizetype fixed = candidate.size() - 6;
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (qsizetype i = fixed; i < candidate.size(); ++i)
            candidate[i] = kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
        const int fd =
            ::openat(folderFd, candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) {
            *name = candidate;
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

// The folder and the name of the file at `path`, split at its last '/'
// without looking at the disk (QFileInfo would turn a name that is not UTF-8
// into other bytes). A relative path is taken from the current folder, and
// the path cleaned as QFileInfo's absolutePath() cleans it.
std::pair<QString, QString> splitPath(const QString &path)
{
    QString absolute = path;
    if (!path.startsWith(QLatin1Char('/'))) {
        std::vector<char> buffer(4096);
        while (!::getcwd(buffer.data(), buffer.size()) && errno == ERANGE)
            buffer.resize(buffer.size() * 2);
        absolute = NativePath::decode(buffer.data()) + QLatin1Char('/') + path;
    }
    absolute = QDir::cleanPath(absolute);
    const qsizetype slash = absolute.lastIndexOf(QLatin1Char('/'));
    return {slash <= 0 ? QStringLiteral("/") : absolute.left(slash), absolute.mid(slash + 1)};
}

// Whether anything, a dangling link included, is at `path`.
bool somethingAt(const QString &path)
{
    struct stat status;
    return ::lstat(NativePath::encode(path).constData(), &status) == 0;
}

// Renames `from` to `to` unless something is at `to` already. A file system
// that cannot refuse in the rename itself gets a hard link and an unlink,
// and one without hard links a look first.
bool renameWithoutReplacing(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (::link(from.constData(), to.constData()) == 0)
        return ::unlink(from.constData()) == 0;
    if (errno != EPERM && errno != EOPNOTSUPP)
        return false;
    struct stat status;
    return ::lstat(to.constData(), &status) != 0 && errno == ENOENT && ::rename(from.constData(), to.constData()) == 0;
}

} // namespace

StoredFile::Contents StoredFile::read(const QString &path, qint64 maxBytes)
{
    Contents contents;
    const QByteArray name = NativePath::encode(path);
    // Non-blocking, so that opening a FIFO cannot wait for a writer; the
    // descriptor is checked to be a regular file before anything is read.
    // A name that opens as missing but is there a moment later is a file
    // another process put in place between the two looks (a save renaming
    // its new file over the name): it is opened again rather than taken for
    // an unreadable one, which would keep this store from ever saving. A link
    // that leads nowhere stays unreadable, so that nothing is written through
    // or over it. The retries are bounded; a name still changing after them
    // counts as unreadable, which writes nothing.
    constexpr int kOpenAttempts = 100;
    int fd = -1;
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            break;
        const int openError = errno;
        struct stat link;
        if (openError == ENOENT || openError == ENOTDIR) {
            if (::lstat(name.constData(), &link) != 0) {
                contents.status = Status::missing;
                return contents;
            }
            if (!S_ISLNK(link.st_mode) && attempt + 1 < kOpenAttempts)
                continue;
        }
        contents.status = Status::unreadable;
        contents.error = QString::fromLocal8Bit(std::strerror(openError));
        return contents;
    }
    struct stat status {};
    const bool known = ::fstat(fd, &status) == 0;
    if (!known || !S_ISREG(status.st_mode)) {
        contents.status = Status::unreadable;
        contents.error = !known ? QString::fromLocal8Bit(std::strerror(errno))
                         : S_ISDIR(status.st_mode) ? QStringLiteral("is a directory")
                                                   : QStringLiteral("not a regular file");
        ::close(fd);
        return contents;
    }
    if (qint64(status.st_size) > maxBytes) {
        contents.status = Status::unreadable;
        contents.error = QStringLiteral("larger than %1 bytes").arg(maxBytes);
        ::close(fd);
        return contents;
    }
    contents.identity = identityOf(status);
    QByteArray bytes;
    bytes.reserve(qsizetype(status.st_size));
    char chunk[1 << 16];
    for (;;) {
        const ssize_t count = ::read(fd, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            contents.status = Status::unreadable;
            contents.error = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            return contents;
        }
        if (count == 0)
            break;
        // The file may grow while it is read.
        if (bytes.size() + count > maxBytes) {
            contents.status = Status::unreadable;
            contents.error = QStringLiteral("larger than %1 bytes").arg(maxBytes);
            ::close(fd);
            return contents;
        }
        bytes.append(chunk, count);
    }
    ::close(fd);
    contents.bytes = std::move(bytes);
    contents.status = Status::ok;
    return contents;
}

std::optional<StoredFile::Identity> StoredFile::identity(const QString &path)
{
    struct stat status;
    if (::stat(NativePath::encode(path).constData(), &status) != 0)
        return std::nullopt;
    return identityOf(status);
}

StoredFile::Writer StoredFile::Writer::system()
{
    Writer writer;
    writer.write = [](int fd, const char *data, size_t size) { return ::write(fd, data, size); };
    writer.sync = [](int fd) { return ::fsync(fd); };
    writer.close = [](int fd) { return ::close(fd); };
    return writer;
}

bool StoredFile::othersCanWrite(mode_t mode, gid_t group)
{
    if (mode & S_IWOTH)
        return true;
    if (!(mode & S_IWGRP))
        return false;
    // The lookups go through the system's user database (possibly a network
    // directory), so only for a folder its group can write to.
    std::vector<char> buffer(16 * 1024);
    passwd user{};
    passwd *foundUser = nullptr;
    while (::getpwuid_r(::geteuid(), &user, buffer.data(), buffer.size(), &foundUser) == ERANGE
           && buffer.size() < 1024 * 1024)
        buffer.resize(buffer.size() * 2);
    if (foundUser == nullptr || foundUser->pw_gid != group)
        return true;
    const std::string userName = foundUser->pw_name;
    ::group entry{};
    ::group *foundGroup = nullptr;
    while (::getgrgid_r(group, &entry, buffer.data(), buffer.size(), &foundGroup) == ERANGE
           && buffer.size() < 1024 * 1024)
        buffer.resize(buffer.size() * 2);
    return foundGroup == nullptr || userName != foundGroup->gr_name
           || (foundGroup->gr_mem != nullptr && foundGroup->gr_mem[0] != nullptr);
}

bool StoredFile::makeDirectory(const QString &directory, QString *error)
{
    const auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    const QStringList parts = directory.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const auto pathOf = [&parts](qsizetype count) {
        QString path;
        for (qsizetype i = 0; i < count; ++i)
            path += QLatin1Char('/') + parts.at(i);
        return path.isEmpty() ? QStringLiteral("/") : path;
    };
    // The nearest folder that is there already; links on the way are
    // followed (~/.cache may be one).
    qsizetype existing = parts.size();
    struct stat status;
    while (existing > 0 && ::stat(NativePath::encode(pathOf(existing)).constData(), &status) != 0)
        --existing;
    if (existing == parts.size())
        return true;

    // Nothing is made inside another user's folder: what is made there is
    // theirs to remove, rename or swap, and theirs to find in their way (the
    // superuser started with a user's XDG folders). A sticky folder such as
    // /tmp is shared on purpose: no one else can move what is made there, and
    // that is checked below as this user's own.
    const QString base = pathOf(existing);
    const QString first = pathOf(existing + 1);
    int folderFd = ::open(NativePath::encode(base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return fail(QStringLiteral("cannot create directory %1: %2").arg(first, errorText(errno)));
    if (::fstat(folderFd, &status) != 0) {
        const int statError = errno;
        ::close(folderFd);
        return fail(QStringLiteral("cannot create directory %1: %2").arg(first, errorText(statError)));
    }
    if (status.st_uid != ::geteuid() && !(status.st_mode & S_ISVTX)) {
        ::close(folderFd);
        return fail(QStringLiteral("cannot create directory %1: %2 is owned by another user").arg(first, base));
    }
    // Each new folder is made and entered through its parent's handle, never
    // through a link, so that one put in its place in between leads nowhere.
    for (qsizetype i = existing; i < parts.size(); ++i) {
        const QString path = pathOf(i + 1);
        const QByteArray name = NativePath::encode(parts.at(i));
        if (::mkdirat(folderFd, name.constData(), 0700) != 0 && errno != EEXIST) {
            const int mkdirError = errno;
            ::close(folderFd);
            return fail(QStringLiteral("cannot create directory %1: %2").arg(path, errorText(mkdirError)));
        }
        const int made = ::openat(folderFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int openError = errno;
        ::close(folderFd);
        if (made < 0)
            return fail(QStringLiteral("cannot create directory %1: %2").arg(path, errorText(openError)));
        // Made by someone else in the meantime.
        if (::fstat(made, &status) != 0 || status.st_uid != ::geteuid()) {
            ::close(made);
            return fail(QStringLiteral("directory %1 is owned by another user").arg(path));
        }
        folderFd = made;
    }
    ::close(folderFd);
    return true;
}

int StoredFile::openFolder(const QString &directory, QString *error)
{
    QString reason;
    int fd = -1;
    if (makeDirectory(directory, &reason))
        fd = openOwnFolder(directory, &reason);
    if (fd < 0 && error)
        *error = reason;
    return fd;
}

bool StoredFile::writeAtomically(const QString &path, const QByteArray &bytes, QString *error, const Writer &writer)
{
    const auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    const auto [directory, fileName] = splitPath(path);
    QString reason;
    const int folderFd = openFolder(directory, &reason);
    if (folderFd < 0)
        return fail(reason);

    const QByteArray target = NativePath::encode(fileName);
    QByteArray temporary;
    const int fd = createTemporary(folderFd, fileName, &temporary);
    if (fd < 0) {
        const int createError = errno;
        ::close(folderFd);
        return fail(QStringLiteral("temporary file: %1").arg(QString::fromLocal8Bit(std::strerror(createError))));
    }
    // The replacement keeps the permissions of the file it replaces, less
    // anyone else's right to write to it: in a folder others may enter, they
    // could change what is read next.
    struct stat existing;
    const mode_t mode = ::fstatat(folderFd, target.constData(), &existing, 0) == 0
                            ? (existing.st_mode & 07777 & ~mode_t(S_IWGRP | S_IWOTH))
                            : mode_t(0644);
    ::fchmod(fd, mode);

    const auto abandon = [&](const char *step, int code, bool closed) {
        if (!closed)
            ::close(fd);
        ::unlinkat(folderFd, temporary.constData(), 0);
        ::close(folderFd);
        return fail(QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(code))));
    };
    const char *data = bytes.constData();
    size_t left = size_t(bytes.size());
    while (left > 0) {
        const ssize_t written = writer.write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return abandon("write", written < 0 ? errno : ENOSPC, false);
        data += written;
        left -= size_t(written);
    }
    // Only what reached the disk may replace the old file: a full disk can
    // also show itself at the sync or the close.
    if (writer.sync(fd) != 0)
        return abandon("sync", errno, false);
    if (writer.close(fd) != 0)
        return abandon("close", errno, true);
    if (::renameat(folderFd, temporary.constData(), folderFd, target.constData()) != 0)
        return abandon("rename", errno, true);
    // The rename itself reaches the disk with the directory.
    ::fsync(folderFd);
    ::close(folderFd);
    return true;
}

QStringList StoredFile::removeLeftoverTemporaries(const QString &directory, const QStringList &fileNames,
                                                  const QDateTime &modifiedBefore)
{
    QStringList removed;
    const QByteArray folder = NativePath::encode(directory);
    DIR *listing = ::opendir(folder.constData());
    if (!listing)
        return removed;
    const int folderFd = ::dirfd(listing);
    while (const dirent *entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (std::none_of(fileNames.cbegin(), fileNames.cend(),
                         [&](const QString &fileName) { return isTemporaryOf(name, fileName); }))
            continue;
        // Only a file this code could have made; unlinkat() never follows a
        // link, so a link put there in the meantime goes, never its target.
        struct stat status;
        if (::fstatat(folderFd, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode))
            continue;
        const qint64 modifiedMs = qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
        if (modifiedBefore.isValid() && modifiedMs >= modifiedBefore.toMSecsSinceEpoch())
            continue;
        if (::unlinkat(folderFd, name.constData(), 0) == 0)
            removed.append(directory + QLatin1Char('/') + NativePath::decode(name));
    }
    ::closedir(listing);
    return removed;
}

QString StoredFile::setAside(const QString &path, const QDateTime &now)
{
    const QString base = path + QStringLiteral(".corrupt-") + now.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        const QString candidate = attempt == 1 ? base : base + QLatin1Char('-') + QString::number(attempt);
        if (somethingAt(candidate))
            continue;
        // An existing file is never replaced; on failure the next name is tried.
        if (renameWithoutReplacing(NativePath::encode(path), NativePath::encode(candidate)))
            return candidate;
        if (!somethingAt(path))
            return QString();
    }
    return QString();
}

QString StoredFile::keepCopy(const QString &path, const QByteArray &bytes, const QDateTime &now)
{
    const auto [directory, fileName] = splitPath(path);
    QString reason;
    const int folderFd = openOwnFolder(directory, &reason);
    if (folderFd < 0)
        return QString();
    const QString base = QStringLiteral(".corrupt-") + now.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        const QString suffix = attempt == 1 ? base : base + QLatin1Char('-') + QString::number(attempt);
        const QByteArray name = NativePath::encode(fileName + suffix);
        // O_EXCL: never replaces an earlier backup, nor follows a link planted there.
        const int fd =
            ::openat(folderFd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST || errno == ELOOP)
                continue;
            break;
        }
        const char *data = bytes.constData();
        size_t left = size_t(bytes.size());
        bool ok = true;
        while (ok && left > 0) {
            const ssize_t written = ::write(fd, data, left);
            if (written < 0 && errno == EINTR)
                continue;
            ok = written > 0;
            if (ok) {
                data += written;
                left -= size_t(written);
            }
        }
        ok = ::fsync(fd) == 0 && ok;
        ok = ::close(fd) == 0 && ok;
        if (!ok) {
            ::unlinkat(folderFd, name.constData(), 0);
            break;
        }
        ::close(folderFd);
        return path + suffix;
    }
    ::close(folderFd);
    return QString();
}
