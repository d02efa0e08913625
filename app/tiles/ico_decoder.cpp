/*
 * Decodes a Windows .ico or .cur file in two passes over the same bytes. First the directory is
 * walked for each frame's declared size. Then the IconFrameChoice helper picks and decodes,
 * through Qt's "ico" reader on an abandonable buffer, the frame serving `target`.
 */
#include "tiles/ico_decoder.h"

#include "tiles/icon_decode_budget.h"
#include "tiles/icon_frame_choice.h"
#include "tiles/icon_load_abandonment.h"
#include "tiles/png_reader.h"

#include <QImageReader>
#include <QtEndian>

namespace IcoDecoder {

QList<QSize> frameSizes(QByteArrayView bytes)
{
    if (bytes.size() < 6)
        return {};
    // The count is the little-endian 16-bit value at bytes 4–5, capped at maximumFrames; bytes 03
    // 00 give 3.
    const int count = std::min(int(quint8(bytes[4])) | (int(quint8(bytes[5])) << 8), IconDecodeBudget::maximumFrames);
    QList<QSize> sizes;
    for (int i = 0; i < count; ++i) {
        const qsizetype at = 6 + 16 * qsizetype(i);
        // Each 16-byte entry starts at 6 + 16·i; an entry running past the end gets offset 0,
        // hence an invalid size.
        const quint32 offset = at + 16 <= bytes.size() ? qFromLittleEndian<quint32>(bytes.data() + at + 12) : 0;
        QSize size;
        if (offset > 0 && offset < quint64(bytes.size())) {
            const QByteArrayView data = bytes.sliced(offset);
            const quint8 listedWidth = quint8(bytes[at]);
            const quint8 listedHeight = quint8(bytes[at + 1]);
            if (data.startsWith(PngReader::signature)) {
                size = PngReader::declaredSize(data);
            } else if (data.size() >= 12) {
                const quint32 width = listedWidth ? listedWidth : qFromLittleEndian<quint32>(data.data() + 4);
                // The bitmap header's height counts the mask too, so 64 there yields 32.
                const quint32 height = listedHeight ? listedHeight : qFromLittleEndian<quint32>(data.data() + 8) / 2;
                if (width > 0 && height > 0 && width <= 65535 && height <= 65535)
                    size = QSize(int(width), int(height));
            }
        }
        // Invalid sizes are kept so indices still match Qt's frame numbers.
        sizes.append(size);
    }
    return sizes;
}

QImage read(QByteArray bytes, int target, IconDecodeBudget &budget, QSize &tooLarge, QString &error)
{
    const QList<QSize> sizes = frameSizes(bytes);
    AbandonableBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer, "ico");
    const QImage image = IconFrameChoice::readServingFrame(reader, sizes, target, budget, tooLarge);
    error = reader.errorString();
    return image;
}

} // namespace IcoDecoder
