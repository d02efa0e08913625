#include "tiles/png_reader.h"

#include <QImageReader>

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

} // namespace PngReader
