#include "file_user_defaults.h"

#include "foundation/log.h"
#include "json_writer.h"
#include "stored_file.h"
#include "user_home.h"
#include "valid_utf8.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cerrno>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// JSON null stands for nothing; a non-finite double cannot be written. Both are
// left out of the file.
bool isWritable(const QVariant &value)
{
    if (value.typeId() == QMetaType::Double)
        return std::isfinite(value.toDouble());
    return true;
}

QByteArray encodeValues(const QVariantMap &values)
{
    JsonWriter writer(JsonWriter::Style::pretty, JsonWriter::Slashes::plain);
    writer.beginObject();
    for (const QString &name : JsonWriter::sortedKeys(values.keys())) {
        const QVariant value = values.value(name);
        if (!isWritable(value))
            continue;
        writer.key(name);
        writer.writeVariant(value);
    }
    writer.endObject();
    QByteArray bytes = writer.take();
    bytes.append('\n');
    return bytes;
}

// The values of a defaults file. A key whose name or value this store cannot
// hold (a null inside a list or a dictionary, half of a surrogate pair) is
// left out and named in `rejected`:
// the file is read only in part, and the next save would drop that key.
QVariantMap decodedValues(const QJsonObject &object, QStringList *rejected)
{
    QVariantMap values;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (it.value().isNull())
            continue;
        if (!QStringView(it.key()).isValidUtf16())
            rejected->append(QStringLiteral("key %1 (unsupported name)").arg(it.key()));
        else if (std::optional<QVariant> stored = UserDefaults::normalized(it.value().toVariant()))
            values.insert(it.key(), *stored);
        else
            rejected->append(QStringLiteral("key %1 (unsupported value)").arg(it.key()));
    }
    return values;
}

// A temporary file of a save is this old at most when the save is still
// running: the file is a few kilobytes, written and synced in one go.
constexpr qint64 kLeftoverTemporaryAgeSeconds = 10 * 60;

// A save holds the lock for one small read and write. A waiting save asks
// for it again at a short, fixed interval, so that it finds the lock free
// between two saves of another process however many that process makes one
// after another (gaps that grow with the wait would let a busy writer keep
// it). A wait this long means a holder that is stuck, or one that is not a
// launcher of this user's: the change then stays in memory for the next save
// rather than the store waiting on it for ever. A blocking flock() cannot be
// given up, and whoever could open the file once would hold every save.
constexpr int kLockWaitMs = 10000;
constexpr int kLockRetryMicroseconds = 1000;

// The name of the lock beside the defaults file.
QString lockFileName(const QString &fileName)
{
    return fileName + QStringLiteral(".lock");
}

// Takes the lock for saving the file named `fileName` in the folder opened
// as `folderFd`: the descriptor that holds it (closing it lets it go), or -1
// with `error`. The lock file is opened through the folder's handle, never
// through a link, and only a regular file of this user's serves.
int takeLock(int folderFd, const QString &fileName, QString *error)
{
    const QByteArray name = QFile::encodeName(lockFileName(fileName));
    // Non-blocking, so that a FIFO in its place is never waited on.
    const int fd =
        ::openat(folderFd, name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int openError = errno;
        struct stat link;
        if (openError == ELOOP && ::fstatat(folderFd, name.constData(), &link, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISLNK(link.st_mode))
            *error = QStringLiteral("is a symbolic link");
        else
            *error = QString::fromLocal8Bit(std::strerror(openError));
        return -1;
    }
    struct stat status;
    if (::fstat(fd, &status) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
    } else if (!S_ISREG(status.st_mode)) {
        *error = QStringLiteral("not a regular file");
    } else if (status.st_uid != ::geteuid()) {
        *error = QStringLiteral("owned by another user");
    } else {
        // One left by an earlier version may be readable by others, who
        // could then hold it.
        if (status.st_mode & 077)
            ::fchmod(fd, 0600);
        QDeadlineTimer deadline(kLockWaitMs);
        for (;;) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
                return fd;
            if (errno != EWOULDBLOCK && errno != EINTR) {
                *error = QString::fromLocal8Bit(std::strerror(errno));
                break;
            }
            if (deadline.hasExpired()) {
                *error = QStringLiteral("held by another process for %1 ms").arg(kLockWaitMs);
                break;
            }
            ::usleep(kLockRetryMicroseconds);
        }
    }
    ::close(fd);
    return -1;
}

// Closes a descriptor when the scope ends.
class ScopedDescriptor
{
public:
    explicit ScopedDescriptor(int fd) : m_fd(fd) {}
    ~ScopedDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ScopedDescriptor(const ScopedDescriptor &) = delete;
    ScopedDescriptor &operator=(const ScopedDescriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// A file whose stray bytes read as U+FFFD, or with a value this store cannot
// hold, stays in use: one such byte in a text costs that character, one such
// value its key, not every setting. With `keepOriginal`, its bytes are copied
// aside first, since the next save replaces them; false when that copy could
// not be made, so the file must not be replaced.
bool usePartlyReadable(const QString &path, const QByteArray &bytes, const QStringList &repaired, bool keepOriginal)
{
    const QString where = repaired.join(QStringLiteral("; "));
    if (!keepOriginal) {
        Log::write("[settings] partly readable defaults file=%@ at=%@", path, where);
        return true;
    }
    const QString backup = StoredFile::keepCopy(path, bytes);
    if (backup.isEmpty()) {
        Log::write("[settings] partly readable defaults file=%@ at=%@ backup=none; changes are kept in memory", path,
                   where);
        return false;
    }
    Log::write("[settings] partly readable defaults file=%@ at=%@ backup=%@", path, where, backup);
    return true;
}

} // namespace

FileUserDefaults::FileUserDefaults(std::optional<QString> filePath)
    : m_filePath(filePath && !filePath->isEmpty() ? QFileInfo(*filePath).absoluteFilePath() : defaultFilePath())
{
    // No folder of the user's to keep it in: the values live in memory, and
    // nothing is read from or written to a folder derived from an unset home
    // or the root folder.
    if (m_filePath.isEmpty()) {
        m_writeBlocked = true;
        return;
    }
    // Several launchers, each with its own state folder, share this file: only
    // a temporary file that no running save can still own is removed.
    const QFileInfo file(m_filePath);
    for (const QString &removed : StoredFile::removeLeftoverTemporaries(
             file.absolutePath(), {file.fileName()},
             QDateTime::currentDateTimeUtc().addSecs(-kLeftoverTemporaryAgeSeconds)))
        Log::write("[settings] removed leftover temporary file=%@", removed);
    bool ok = true;
    bool repaired = false;
    replaceValues(readObjectFile(m_filePath, &ok, true, &repaired));
    m_seenValues = dictionaryRepresentation();
    m_writeBlocked = !ok;
    // Its original kept aside, a file read in part is written back whole at
    // once: read again as it is, every start would keep another copy.
    if (repaired && ok) {
        m_dirty = true;
        m_writeWhole = true;
        synchronize();
    }
}

FileUserDefaults::~FileUserDefaults()
{
    if (m_dirty)
        synchronize();
}

QString FileUserDefaults::defaultFilePath()
{
    const QString config = UserHome::baseFolder(UserHome::Base::config);
    return config.isEmpty() ? QString() : config + QStringLiteral("/Tessellon/defaults.json");
}

QVariantMap FileUserDefaults::readObjectFile(const QString &path, bool *ok, bool setAsideIfBad, bool *repairedOut,
                                             bool *found)
{
    *ok = true;
    if (found)
        *found = false;
    const StoredFile::Contents contents = StoredFile::read(path);
    if (contents.status == StoredFile::Status::missing)
        return {};
    QString reason = contents.error;
    if (contents.status == StoredFile::Status::unreadable) {
        // No permission, or no regular file: not corrupt, so never moved, and
        // never replaced by this store.
        *ok = false;
        Log::write("[settings] unreadable defaults file=%@ reason=%@ kept in place; changes are kept in memory", path,
                   reason);
        return {};
    }
    if (contents.status == StoredFile::Status::ok) {
        QStringList repaired;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(withValidUtf8(contents.bytes, &repaired), &error);
        if (error.error == QJsonParseError::NoError && document.isObject()) {
            QVariantMap values = decodedValues(document.object(), &repaired);
            if (!repaired.isEmpty() && !usePartlyReadable(path, contents.bytes, repaired, setAsideIfBad))
                *ok = false;
            if (repairedOut)
                *repairedOut = !repaired.isEmpty();
            if (found)
                *found = true;
            return values;
        }
        reason = error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not an object");
    }
    if (!setAsideIfBad) {
        Log::write("[settings] unreadable defaults file=%@ reason=%@", path, reason);
        return {};
    }
    const QString backup = StoredFile::setAside(path);
    if (backup.isEmpty()) {
        *ok = false;
        Log::write("[settings] unreadable defaults file=%@ reason=%@ backup=none; changes are kept in memory",
                   path, reason);
    } else {
        Log::write("[settings] unreadable defaults file=%@ reason=%@ backup=%@", path, reason, backup);
    }
    return {};
}

bool FileUserDefaults::setObject(const QString &key, const QVariant &value)
{
    const std::optional<QVariant> before = object(key);
    if (!MemoryUserDefaults::setObject(key, value))
        return false;
    const std::optional<QVariant> after = object(key);
    const auto seenAt = m_seenValues.constFind(key);
    const std::optional<QVariant> seen =
        seenAt == m_seenValues.cend() ? std::nullopt : std::optional<QVariant>(*seenAt);
    // A value set again as this store's owner last saw it writes nothing:
    // each write is a new file and two flushes to disk, and some values are
    // set on every start. Nor does it put its old value back over one that
    // another store saved since, and this one took in: a caller that sets its
    // whole record again (Settings::save) changed only what differs from what
    // it saw. The value held stays the one taken in.
    if (after == seen) {
        MemoryUserDefaults::setObject(key, before.value_or(QVariant()));
        return true;
    }
    if (after)
        m_seenValues.insert(key, *after);
    else
        m_seenValues.remove(key);
    if (after != before) {
        m_changedKeys.insert(key);
        changed();
    }
    return true;
}

void FileUserDefaults::removeObject(const QString &key)
{
    m_seenValues.remove(key);
    if (!contains(key))
        return;
    MemoryUserDefaults::removeObject(key);
    m_changedKeys.insert(key);
    changed();
}

void FileUserDefaults::changed()
{
    m_dirty = true;
    if (m_batchDepth == 0)
        synchronize();
}

void FileUserDefaults::endBatch()
{
    if (m_batchDepth > 0 && --m_batchDepth == 0 && m_dirty)
        synchronize();
}

bool FileUserDefaults::synchronize()
{
    if (!m_dirty)
        return true;
    if (m_writeBlocked)
        return false;
    // Other launchers may share the file: the save is this store's changes
    // over what the file holds now, read and written under a lock, so that
    // one store's save never reverts another's setting. Nothing is written
    // without the lock: when it cannot be had, the changes stay in memory
    // and the next save tries again.
    const QFileInfo file(m_filePath);
    QString error;
    const ScopedDescriptor folder(StoredFile::openFolder(file.absolutePath(), &error));
    if (folder.get() < 0) {
        Log::write("[settings] defaults save failed file=%@ error=%@", m_filePath, error);
        return false;
    }
    const ScopedDescriptor lock(takeLock(folder.get(), file.fileName(), &error));
    if (lock.get() < 0) {
        if (!m_lockFailureLogged)
            Log::write("[settings] cannot lock defaults file=%@ lock=%@ error=%@; changes are kept in memory",
                       m_filePath, lockFileName(m_filePath), error);
        m_lockFailureLogged = true;
        return false;
    }
    m_lockFailureLogged = false;
    QVariantMap values = dictionaryRepresentation();
    if (!m_writeWhole) {
        bool ok = true;
        bool found = false;
        QVariantMap onDisk = readObjectFile(m_filePath, &ok, true, nullptr, &found);
        if (!ok)
            return false;
        // A file missing, or unreadable and set aside, holds nothing to keep:
        // this store's values are the best there are.
        if (found) {
            for (const QString &key : std::as_const(m_changedKeys)) {
                if (const auto mine = values.constFind(key); mine != values.cend())
                    onDisk.insert(key, *mine);
                else
                    onDisk.remove(key);
            }
            // A value that has no JSON form is kept for this store's life.
            for (auto mine = values.cbegin(); mine != values.cend(); ++mine) {
                if (!isWritable(mine.value()) && !onDisk.contains(mine.key()))
                    onDisk.insert(mine.key(), mine.value());
            }
            values = std::move(onDisk);
        }
    }
    if (!StoredFile::writeAtomically(m_filePath, encodeValues(values), &error, m_writer)) {
        Log::write("[settings] defaults save failed file=%@ error=%@", m_filePath, error);
        return false;
    }
    // What the others saved is now this store's too.
    replaceValues(std::move(values));
    m_changedKeys.clear();
    m_writeWhole = false;
    m_dirty = false;
    return true;
}

QString FileUserDefaults::domainFilePath(const QString &domain) const
{
    if (domain.isEmpty() || domain.startsWith(QLatin1Char('.')) || domain.contains(QLatin1Char('/'))
        || domain.contains(QLatin1Char('\\')) || domain.contains(QChar(0)) || m_filePath.isEmpty())
        return QString();
    const QString path = QFileInfo(m_filePath).absolutePath() + QLatin1Char('/') + domain + QStringLiteral(".json");
    // The store's own file is not a foreign domain.
    if (QFileInfo(path).absoluteFilePath() == m_filePath)
        return QString();
    return path;
}

QVariantMap FileUserDefaults::persistentDomain(const QString &domain) const
{
    const QString path = domainFilePath(domain);
    if (path.isEmpty())
        return {};
    // Another application's file: read, never moved.
    bool ok = true;
    return readObjectFile(path, &ok, false);
}

std::optional<QVariant> FileUserDefaults::value(const QString &key, const QString &domain) const
{
    const QVariantMap values = persistentDomain(domain);
    const auto it = values.constFind(key);
    if (it == values.cend())
        return std::nullopt;
    return *it;
}

bool FileUserDefaults::setPersistentDomain(const QString &domain, const QVariantMap &values)
{
    const QString path = domainFilePath(domain);
    if (path.isEmpty()) {
        Log::write("[settings] invalid domain name=%@", domain);
        return false;
    }
    const std::optional<QVariant> stored = normalized(QVariant(values));
    if (!stored) {
        Log::write("[settings] unsupported value domain=%@", domain);
        return false;
    }
    bool ok = true;
    readObjectFile(path, &ok, true); // sets an unreadable file aside before it is replaced
    if (!ok)
        return false;
    if (values.isEmpty())
        return !QFileInfo::exists(path) || QFile::remove(path);
    QString error;
    if (!StoredFile::writeAtomically(path, encodeValues(stored->toMap()), &error, m_writer)) {
        Log::write("[settings] defaults save failed file=%@ error=%@", path, error);
        return false;
    }
    return true;
}

// The process's own store is the file one; it is made here, with the class it
// is, so that the interface's file does not depend on its subclass.
UserDefaults &UserDefaults::standard()
{
    static FileUserDefaults instance;
    return instance;
}
