#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QString>

#include <optional>

// The whole content of a file, or "<missing>" when it cannot be read, so that
// a comparison with the expected bytes names the fault.
QByteArray readAll(const QString &path);

// Writes `bytes` to `path`, replacing what was there and making the folders on
// the way; fails the running test when the file cannot be written.
void writeFile(const QString &path, const QByteArray &bytes);

// The whole content of the file named by the bytes `path`, or nothing when it
// cannot be read; for names QFile cannot reach (bytes that are not UTF-8).
std::optional<QByteArray> readBytes(const QByteArray &path);

// Removes `path` and, for a folder, all in it, by the bytes of their names;
// links are removed, never followed. QDir's removal (and so QTemporaryDir's)
// reads names as UTF-8 and cannot reach one whose name is not.
void removeTree(const QByteArray &path);

// Whether the file system holding `folder` takes a name that is not UTF-8 (a
// byte 0xff); some take only UTF-8 names and refuse it. `error` gets what
// went wrong otherwise, empty when the answer is a plain yes or no.
bool takesNamesThatAreNotUtf8(const QByteArray &folder, QString *error);

// Sets the modification time of `path`, a folder, an hour back: as one
// nothing was added to or removed from lately. Fails the running test when
// it cannot be set.
void ageFolder(const QString &path);
// Sets the modification time of `path`, a folder, to `time`, to the
// millisecond. Fails the running test when it cannot be set.
void setFolderTime(const QString &path, const QDateTime &time);

// The ceiling of a wait that normally ends on a signal (a log line, a file, an
// event), scaled by the one factor TESSELLON_TEST_TIME_SCALE (default 1): a
// machine slower or busier than usual raises it there, never in each test.
int testCeilingMs(int milliseconds);

// Runs the event loop until `done` holds or the ceiling of `timeoutMs` has
// passed: a server or a child process answers on its own schedule. False on
// the timeout.
template <typename Predicate>
bool waitFor(Predicate done, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(testCeilingMs(timeoutMs));
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}
