#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QFile;
class QIODevice;

// What `device` holds from its position on, at most `limit` bytes. The buffer
// grows with what is really read, from `expected` (the size the caller saw,
// if any), so a small file costs a small buffer however large the limit:
// QIODevice::read(maxSize) sets aside all maxSize bytes before it reads.
QByteArray readAtMost(QIODevice &device, qint64 limit, qint64 expected = 0);

// Opens the file at `path` for reading into `file` without waiting (a FIFO
// would wait for a writer, a device could be endless), and keeps it only if
// it is a regular file: what is read then is what was looked at, should the
// path name something else meanwhile. What is no regular file when asked
// for is not opened at all. False, with the reason in `why`, when it cannot
// be opened or is no regular file.
bool openRegularFile(QFile &file, const QString &path, QString &why);
