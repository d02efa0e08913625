#pragma once

#include <QImage>
#include <QString>

class QIODevice;

// An application's icon file as the launcher reads it: .icns frame by frame,
// .ico and .cur through their directory, a TIFF once its pages' directories
// are known to be few and small, anything else by what Qt's image readers
// make of it, each within one icon's decode budget. What a bundle
// names is not trusted: a frame is decoded only when its size is known to
// fit, and the result is never larger than the side asked for.
namespace IconFileDecoder {

// The picture in the first `size` bytes of `input` (open for reading at its
// start), at most `side` pixels across, in ARGB32 premultiplied. A null
// image when it cannot be decoded, said in one log line naming `file`; and
// with no line when the load was abandoned meanwhile.
QImage decode(QIODevice &input, qint64 size, const QString &file, int side);

} // namespace IconFileDecoder
