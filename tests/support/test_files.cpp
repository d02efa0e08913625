/*
 * File helpers for tests. The helpers taking byte names use POSIX calls directly, so names that
 * are not UTF-8 stay reachable; the `QString` ones go through `QFile`. `testCeilingMs` scales wait
 * ceilings by one environment factor. The helpers using `ASSERT_*` return only from themselves on
 * failure, not from the calling test.
 */
#include "test_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

std::optional<QByteArray> readBytes(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QByteArray bytes;
    char chunk[4096];
    ssize_t count;
    // Reading stops at end of file (0) or on an error (-1). An error in mid-file returns the bytes
    // read so far rather than nothing.
    while ((count = ::read(fd, chunk, sizeof chunk)) > 0)
        bytes.append(chunk, count);
    ::close(fd);
    return bytes;
}

void removeTree(const QByteArray &path)
{
    // What cannot be removed is passed over: the rest still goes.
    const auto removeEntry = [](const char *entry, const struct stat *, int, FTW *) {
        // `remove` deletes files and empty folders alike. Returning 0 keeps the walk going past a
        // failure. `FTW_DEPTH` visits a folder's contents before the folder, so each folder is
        // empty when its turn comes.
        std::remove(entry);
        return 0;
    };
    ::nftw(path.constData(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

bool takesNamesThatAreNotUtf8(const QByteArray &folder, QString *error)
{
    error->clear();
    const QByteArray probe = folder + "/probe\xff";
    if (::mkdir(probe.constData(), 0700) != 0) {
        // `EILSEQ` or `EINVAL` means the file system refused the name, a plain no. Any other
        // failure is reported in `error`.
        if (errno != EILSEQ && errno != EINVAL)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    ::rmdir(probe.constData());
    return true;
}

void ageFolder(const QString &path)
{
    setFolderTime(path, QDateTime::currentDateTimeUtc().addSecs(-3600));
}

void setFolderTime(const QString &path, const QDateTime &time)
{
    const qint64 ms = time.toMSecsSinceEpoch();
    // Milliseconds split into seconds and nanoseconds: 1500 gives {1, 500000000}. The same time is
    // used for both access and modification.
    const timespec at{time_t(ms / 1000), long(ms % 1000) * 1000000};
    const timespec times[2] = {at, at};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0)
        << path.toStdString() << ": " << std::strerror(errno);
}

int testCeilingMs(int milliseconds)
{
    bool ok = false;
    const double scale = qEnvironmentVariable("TESSELLON_TEST_TIME_SCALE").toDouble(&ok);
    // `!(scale > 0)` also rejects NaN and negative factors. For example, a scale of 2.5 turns
    // 10000 into 25000, and the `min` caps the product at `INT_MAX`.
    if (!ok || !(scale > 0))
        return milliseconds;
    return int(std::min(double(milliseconds) * scale, double(std::numeric_limits<int>::max())));
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Makes the missing parent folders first, so the open can succeed on a fresh path.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}
