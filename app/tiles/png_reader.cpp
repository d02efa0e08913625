/*
 * Decodes PNG through Qt's built-in handler with format detection turned off. The declared size is
 * read straight from the header's bytes.
 */
#include "tiles/png_reader.h"

#include <QImageReader>
#include <QtEndian>

namespace PngReader {

void prepare(QImageReader &reader)
{
    reader.setFormat("png");
    // Told the format and nothing else: no plugin is asked (see the header).
    reader.setDecideFormatFromContent(false);
    reader.setAutoDetectImageFormat(false);
}

QImage read(QIODevice *device)
{
    QImageReader reader(device);
    prepare(reader);
    return reader.read();
}

QSize declaredSize(QByteArrayView data)
{
    // The first chunk must be IHDR at byte 12, with the width and height as big-endian 32-bit
    // values at bytes 16 and 20.
    if (data.size() < 24 || !data.startsWith(signature) || data.sliced(12, 4) != QByteArrayView("IHDR"))
        return {};
    const quint32 width = qFromBigEndian<quint32>(data.data() + 16);
    const quint32 height = qFromBigEndian<quint32>(data.data() + 20);
    if (width == 0 || height == 0 || width > 65535 || height > 65535)
        return {};
    return QSize(int(width), int(height));
}

} // namespace PngReader
