#include "valid_utf8.h"

namespace {

// The length of the well-formed UTF-8 sequence at `at` (1 to 4), or 0.
int utf8SequenceLength(const QByteArray &bytes, qsizetype at)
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

} // namespace

QByteArray withValidUtf8(const QByteArray &bytes, QStringList *repaired)
{
    // A well-formed file, the usual case, is returned as it is.
    qsizetype first = 0;
    while (first < bytes.size()) {
        const int length = utf8SequenceLength(bytes, first);
        if (length == 0)
            break;
        first += length;
    }
    if (first == bytes.size())
        return bytes;
    QByteArray out = bytes.left(first);
    out.reserve(bytes.size() + 16);
    int replaced = 0;
    for (qsizetype i = first; i < bytes.size();) {
        if (const int length = utf8SequenceLength(bytes, i)) {
            out.append(bytes.constData() + i, length);
            i += length;
            continue;
        }
        ++replaced;
        out.append("\xEF\xBF\xBD");
        ++i;
    }
    repaired->append(QStringLiteral("byte %1 (invalid UTF-8; %2 byte(s) replaced by U+FFFD)").arg(first).arg(replaced));
    return out;
}
