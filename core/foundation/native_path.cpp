#include "native_path.h"

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

// The length of the well-formed UTF-8 sequence at `at` (1 to 4), or 0.
int sequenceLength(QByteArrayView bytes, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return uchar(bytes.at(i)); };
    const uchar lead = byte(at);
    if (lead < 0x80)
        return 1;
    int length = 0;
    // The second byte's range shuts out overlong forms, surrogates and code
    // points beyond U+10FFFF.
    uchar low = 0x80;
    uchar high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (at + length > bytes.size() || byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (int k = 2; k < length; ++k) {
        if (byte(at + k) < 0x80 || byte(at + k) > 0xBF)
            return 0;
    }
    return length;
}

bool isEscapedByte(char16_t c)
{
    return c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF;
}

} // namespace

namespace NativePath {

QString decode(QByteArrayView bytes)
{
    QString path;
    path.reserve(bytes.size());
    qsizetype run = 0;
    qsizetype i = 0;
    const auto flush = [&] {
        if (i > run)
            path.append(QString::fromUtf8(bytes.sliced(run, i - run)));
    };
    while (i < bytes.size()) {
        if (const int length = sequenceLength(bytes, i)) {
            i += length;
            continue;
        }
        flush();
        path.append(QChar(char16_t(kEscapeBase + uchar(bytes.at(i)))));
        run = ++i;
    }
    flush();
    return path;
}

QByteArray encode(QStringView path)
{
    QByteArray bytes;
    bytes.reserve(path.size());
    qsizetype run = 0;
    qsizetype i = 0;
    const auto flush = [&] {
        if (i > run)
            bytes.append(path.sliced(run, i - run).toUtf8());
    };
    while (i < path.size()) {
        const QChar c = path.at(i);
        // A low surrogate after a high one is half of a pair, not a byte.
        const bool paired = i > 0 && c.isLowSurrogate() && path.at(i - 1).isHighSurrogate();
        if (!isEscapedByte(c.unicode()) || paired) {
            ++i;
            continue;
        }
        flush();
        bytes.append(char(c.unicode() - kEscapeBase));
        run = ++i;
    }
    flush();
    return bytes;
}

} // namespace NativePath
