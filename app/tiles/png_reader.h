#pragma once

#include <QImage>

class QIODevice;
class QImageReader;

namespace PngReader {

// The PNG on `device`, decoded by Qt's built-in reader; a null image when it
// is not one. A QImageReader told a format that no plugin names asks every
// image-format plugin whether it reads that format before it falls back to
// its built-in handler, and so loads all of them (gif, jpeg, tiff, webp, mng
// and more, with their libraries: well over a megabyte resident) although
// PNG needs none; this one loads none.
QImage read(QIODevice *device);
// Sets `reader` to read PNG the same way.
void prepare(QImageReader &reader);

} // namespace PngReader
