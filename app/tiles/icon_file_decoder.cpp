#include "tiles/icon_file_decoder.h"

#include "tiles/icns_decoder.h"
#include "tiles/ico_decoder.h"
#include "tiles/icon_decode_budget.h"
#include "tiles/icon_frame_choice.h"
#include "tiles/icon_load_abandonment.h"
#include "tiles/png_reader.h"

#include "foundation/log.h"

#include <QIODevice>
#include <QImageReader>

namespace IconFileDecoder {

QImage decode(QIODevice &input, qint64 size, const QString &file, int side)
{
    IconDecodeBudget budget;
    QSize tooLarge;
    QImage image;
    QString error;
    if (IcnsDecoder::isIcns(input.peek(4))) {
        // Read, not mapped: a file cut short meanwhile (a bundle copied over
        // the installed one) would fault on the mapped pages past its new
        // end. At most the size checked, so one that grows meanwhile does
        // not make the read unbounded either.
        image = IcnsDecoder::read(input.read(size), side, budget, tooLarge);
        error = QStringLiteral("no frame that can be read");
    } else {
        QImageReader reader(&input);
        // A PNG is read by Qt's own reader; what else it may be, the
        // image-format plugins tell from its content.
        if (PngReader::declaredSize(input.peek(24)).isValid())
            PngReader::prepare(reader);
        else
            reader.setDecideFormatFromContent(true);
        // An .ico's directory says 256 x 256 at most, whatever size an
        // embedded PNG decodes at.
        if (const QByteArray format = reader.format(); format == "ico" || format == "cur") {
            input.seek(0);
            image = IcoDecoder::read(input.read(size), side, budget, tooLarge, error);
        } else {
            image = IconFrameChoice::readBestFrame(reader, side, budget, tooLarge);
            error = reader.errorString();
        }
    }
    if (IconLoadAbandonment::abandoned())
        return {};
    if (image.isNull()) {
        if (tooLarge.isValid())
            Log::write("[icons] icon too large to decode file=%@ size=%dx%d", file, tooLarge.width(),
                       tooLarge.height());
        else
            Log::write("[icons] unreadable icon file=%@ error=%@", file, error);
        return {};
    }
    if (std::max(image.width(), image.height()) > side)
        image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace IconFileDecoder
