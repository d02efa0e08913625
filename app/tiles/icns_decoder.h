#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QSize>

class IconDecodeBudget;

// The Apple icon file (.icns): a list of entries, each one picture at one
// size in one of several encodings (PNG, JPEG 2000, the old run-length and
// bitmap ones with a mask beside them).
namespace IcnsDecoder {

// Whether `bytes` start as an .icns file does.
bool isIcns(QByteArrayView bytes);

// The frame that serves `target` best, decoded alone: its size is known up
// front (a PNG's header, or the entry's type), so frames that cannot serve,
// or are too large to decode, are never touched. Frames other than PNG go to
// Qt's reader as a file of their own with their mask. A null image when no
// frame can be read; `tooLarge` then gets the size of a frame refused for
// its size, if any was.
QImage read(QByteArrayView bytes, int target, IconDecodeBudget &budget, QSize &tooLarge);

} // namespace IcnsDecoder
