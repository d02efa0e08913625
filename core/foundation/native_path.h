#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// File names as the kernel gives them are bytes, most often UTF-8 but not
// always: a folder named on another system, or by hand, may hold any byte but
// '/' and NUL. QFile::decodeName() turns every byte that is not part of
// well-formed UTF-8 into U+FFFD, so such a name, turned back into bytes,
// names another file (or none). These keep the bytes: a byte that is not
// part of well-formed UTF-8 becomes the lone surrogate U+DC80 + (byte - 0x80),
// which no well-formed UTF-8 decodes to, and goes back to that byte. A name
// that is UTF-8, the usual case, reads as QFile::decodeName() reads it.
namespace NativePath {

QString decode(QByteArrayView bytes);
// The bytes that decode() read `path` from. A lone surrogate that decode()
// does not write becomes what QString::toUtf8() makes of it.
QByteArray encode(QStringView path);

} // namespace NativePath
