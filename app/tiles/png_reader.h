#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QSize>

class QIODevice;
class QImageReader;

namespace PngReader {

// The eight bytes every PNG starts with.
inline constexpr QByteArrayView signature("\x89PNG\r\n\x1a\n", 8);

// The PNG on `device`, decoded by Qt's built-in reader; a null image when it
// is not one. A QImageReader told a format that no plugin names asks every
// image-format plugin whether it reads that format before it falls back to
// its built-in handler, and so loads all of them (gif, jpeg, tiff, webp, mng
// and more, with their libraries: well over a megabyte resident) although
// PNG needs none; this one loads none.
QImage read(QIODevice *device);
// Sets `reader` to read PNG the same way.
void prepare(QImageReader &reader);
// The width and height a PNG's header declares, without decoding anything;
// invalid when `data` does not start as a PNG does or declares no size a
// PNG may have.
QSize declaredSize(QByteArrayView data);

} // namespace PngReader
