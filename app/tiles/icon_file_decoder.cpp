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

#include <optional>

namespace {

// More entries than the directory of any picture's page holds.
constexpr quint64 maximumTiffEntries = 256;

bool isTiff(QByteArrayView start)
{
    return start == QByteArrayView("II*\0", 4) || start == QByteArrayView("MM\0*", 4)
           || start == QByteArrayView("II+\0", 4) || start == QByteArrayView("MM\0+", 4);
}

// Qt's reader of a TIFF reads every page's directory whole to count the
// pages before it reads one, and libtiff spends time and memory on every
// entry it does not know: a file of megabytes of such entries held the
// icon loads up for minutes. The pages after those looked at are cut
// off (the last one's link to the next set to none), and a page whose
// directory holds more entries than a picture's is refused, said in the
// text returned; empty when `bytes` may be read.
QString boundTiffPages(QByteArray &bytes)
{
    const bool little = bytes.startsWith("II");
    const auto number = [&bytes, little](quint64 at, int width) -> std::optional<quint64> {
        if (at > quint64(bytes.size()) || quint64(width) > quint64(bytes.size()) - at)
            return std::nullopt;
        quint64 value = 0;
        for (int i = 0; i < width; ++i) {
            const quint64 byte = quint8(bytes.at(qsizetype(at) + i));
            value |= byte << (8 * (little ? i : width - 1 - i));
        }
        return value;
    };
    // BigTIFF (version 43) has wider counts, entries and offsets.
    const bool big = number(2, 2) == 43u;
    const int offsetWidth = big ? 8 : 4;
    const int countWidth = big ? 8 : 2;
    const quint64 entryWidth = big ? 20 : 12;
    quint64 link = big ? 8 : 4;
    for (int page = 0;; ++page) {
        const std::optional<quint64> directory = number(link, offsetWidth);
        if (!directory || *directory == 0)
            return {};
        if (page == IconDecodeBudget::maximumReaderFrames) {
            for (int i = 0; i < offsetWidth; ++i)
                bytes[qsizetype(link) + i] = '\0';
            return {};
        }
        const std::optional<quint64> entries = number(*directory, countWidth);
        if (!entries)
            return {}; // the reader finds the file broken
        if (*entries > maximumTiffEntries)
            return QStringLiteral("a page's directory of %1 entries").arg(*entries);
        link = *directory + quint64(countWidth) + *entries * entryWidth;
    }
}

} // namespace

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
    } else if (isTiff(input.peek(4))) {
        QByteArray bytes = input.read(size);
        error = boundTiffPages(bytes);
        if (error.isEmpty()) {
            AbandonableBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer, "tiff");
            image = IconFrameChoice::readBestFrame(reader, side, budget, tooLarge);
            error = reader.errorString();
        }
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
