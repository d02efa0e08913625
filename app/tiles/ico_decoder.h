#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

class IconDecodeBudget;

// The Windows icon and cursor files (.ico, .cur): a directory of frames,
// each an embedded PNG or a bitmap with its mask.
namespace IcoDecoder {

// The size Qt decodes each frame at: an embedded PNG's own, whatever the
// directory says (it says 256 x 256 at most); a bitmap's from the directory,
// or from the bitmap's header where the directory says 0 (its height counts
// the mask too). Invalid for a frame whose data declares no size that can be
// read.
QList<QSize> frameSizes(QByteArrayView bytes);

// The frame that serves `target` best, each frame budgeted by the size its
// data declares, read from the same bytes that are decoded. A null image
// when none can be read; `tooLarge` then gets the size of a frame refused
// for its size, if any was, and `error` what Qt's reader said.
QImage read(QByteArray bytes, int target, IconDecodeBudget &budget, QSize &tooLarge, QString &error);

} // namespace IcoDecoder
