#include "bounded_read.h"

#include <QFile>
#include <QIODevice>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The smallest buffer worth a read call.
constexpr qint64 kFirstChunk = 4096;

} // namespace

QByteArray readAtMost(QIODevice &device, qint64 limit, qint64 expected)
{
    QByteArray bytes;
    if (limit <= 0)
        return bytes;
    // A byte more than expected: a file of the expected size is then read
    // whole and its end seen without growing the buffer.
    qint64 capacity = std::min(limit, std::max(kFirstChunk, expected + 1));
    qint64 used = 0;
    bytes.resize(qsizetype(capacity));
    for (;;) {
        const qint64 got = device.read(bytes.data() + used, capacity - used);
        if (got <= 0)
            break;
        used += got;
        if (used < capacity)
            continue;
        if (capacity >= limit)
            break;
        capacity = std::min(limit, capacity * 2);
        bytes.resize(qsizetype(capacity));
    }
    bytes.truncate(qsizetype(used));
    return bytes;
}

bool openRegularFile(QFile &file, const QString &path, QString &why)
{
    const QByteArray name = QFile::encodeName(path);
    // What is no regular file is not opened at all: opening a device may act
    // on it, and opening a FIFO, even without waiting, lets a writer waiting
    // on it in. The opened file is looked at again below: the path may name
    // something else by then.
    struct stat info = {};
    if (::stat(name.constData(), &info) != 0) {
        why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        why = QStringLiteral("not a regular file");
        return false;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        why = QStringLiteral("not a regular file");
        return false;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        why = file.errorString();
        return false;
    }
    return true;
}
