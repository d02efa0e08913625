#include "tiles/icns_decoder.h"

#include "tiles/icon_decode_budget.h"
#include "tiles/icon_frame_choice.h"
#include "tiles/icon_load_abandonment.h"
#include "tiles/png_reader.h"

#include <QByteArray>
#include <QHash>
#include <QImageReader>
#include <QList>
#include <QtEndian>

namespace {

QByteArray bigEndianBytes(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// The entry types an icon is drawn from, with their side, and the entry
// holding the mask of those that keep it apart.
struct IcnsType
{
    const char *type;
    int side;
    const char *mask;
};

constexpr IcnsType icnsTypes[] = {
    {"is32", 16, "s8mk"}, {"il32", 32, "l8mk"}, {"ih32", 48, "h8mk"}, {"it32", 128, "t8mk"}, {"icp4", 16, ""},
    {"icp5", 32, ""},     {"icp6", 64, ""},     {"ic04", 16, ""},     {"ic05", 32, ""},      {"ic11", 32, ""},
    {"ic12", 64, ""},     {"ic07", 128, ""},    {"ic08", 256, ""},    {"ic13", 256, ""},     {"ic09", 512, ""},
    {"ic14", 512, ""},    {"ic10", 1024, ""},   {"ICN#", 32, ""},     {"icl4", 32, "ICN#"},  {"icl8", 32, "ICN#"},
    {"ics#", 16, ""},     {"ics4", 16, "ics#"}, {"ics8", 16, "ics#"}, {"ich#", 48, ""},      {"ich4", 48, "ich#"},
    {"ich8", 48, "ich#"},
};

const IcnsType *icnsType(QByteArrayView type)
{
    for (const IcnsType &known : icnsTypes) {
        if (type == QByteArrayView(known.type, 4))
            return &known;
    }
    return nullptr;
}

struct IcnsFrame
{
    QByteArrayView type;
    QByteArrayView data;
    QSize size;
    bool png = false;
    const IcnsType *known = nullptr;
};

// Whether `data` is JPEG 2000: a JP2 file, or a bare codestream.
bool isJpeg2000(QByteArrayView data)
{
    return data.startsWith(QByteArrayView("\0\0\0\x0CjP  \r\n\x87\n", 12))
           || data.startsWith(QByteArrayView("\xFF\x4F\xFF\x51", 4));
}

QImage decodeFrame(const QByteArray &bytes, const char *format)
{
    QByteArray data = bytes;
    AbandonableBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer, format);
    if (qstrcmp(format, "png") == 0)
        PngReader::prepare(reader);
    return reader.read();
}

} // namespace

namespace IcnsDecoder {

bool isIcns(QByteArrayView bytes)
{
    return bytes.startsWith(QByteArrayView("icns"));
}

QImage read(QByteArrayView bytes, int target, IconDecodeBudget &budget, QSize &tooLarge)
{
    if (bytes.size() < 8 || !isIcns(bytes))
        return {};
    const qsizetype end = std::min<qsizetype>(bytes.size(), qFromBigEndian<quint32>(bytes.data() + 4));
    QList<IcnsFrame> frames;
    QHash<QByteArray, QByteArrayView> entries;
    // Every entry counts, not only those that are frames: a file of millions
    // of empty entries of other types would otherwise be listed whole, at
    // the cost of seconds and hundreds of megabytes, however few frames it
    // holds.
    for (qsizetype pos = 8, looked = 0; pos + 8 <= end && looked < IconDecodeBudget::maximumFrames; ++looked) {
        const qsizetype length = qFromBigEndian<quint32>(bytes.data() + pos + 4);
        if (length < 8 || length > end - pos)
            break;
        IcnsFrame frame;
        frame.type = bytes.sliced(pos, 4);
        frame.data = bytes.sliced(pos + 8, length - 8);
        pos += length;
        if (!entries.contains(frame.type.toByteArray()))
            entries.insert(frame.type.toByteArray(), frame.data);
        frame.known = icnsType(frame.type);
        // A PNG or JPEG 2000 entry is decoded at the size its data declares,
        // whatever its type says: a PNG is used at the size its header gives
        // when that can be read, and JPEG 2000 never.
        frame.png = frame.data.startsWith(PngReader::signature);
        if (frame.png)
            frame.size = PngReader::declaredSize(frame.data);
        else if (frame.known && !isJpeg2000(frame.data))
            frame.size = QSize(frame.known->side, frame.known->side);
        if (frame.size.isValid())
            frames.append(frame);
    }
    const auto sideOf = [&frames](int i) { return std::max(frames.at(i).size.width(), frames.at(i).size.height()); };
    for (int i : IconFrameChoice::servingOrder(int(frames.size()), target, sideOf)) {
        if (IconLoadAbandonment::abandoned() || budget.spent())
            return {};
        const IcnsFrame &frame = frames.at(i);
        if (!budget.take(qint64(frame.size.width()) * frame.size.height())) {
            tooLarge = frame.size;
            continue;
        }
        QImage image;
        if (frame.png) {
            image = decodeFrame(QByteArray::fromRawData(frame.data.data(), frame.data.size()), "png");
        } else {
            QByteArray body =
                frame.type.toByteArray() + bigEndianBytes(quint32(frame.data.size() + 8)) + frame.data.toByteArray();
            const QByteArray mask(frame.known->mask);
            if (!mask.isEmpty() && entries.contains(mask)) {
                const QByteArrayView maskData = entries.value(mask);
                body += mask + bigEndianBytes(quint32(maskData.size() + 8)) + maskData.toByteArray();
            }
            image = decodeFrame(QByteArray("icns") + bigEndianBytes(quint32(body.size() + 8)) + body, "icns");
        }
        // A frame is what its header said, or it is not used.
        if (!image.isNull() && image.size() == frame.size)
            return image;
    }
    return {};
}

} // namespace IcnsDecoder
