/*
 * Measures the well-formed UTF-8 sequence starting at one offset, returning its byte count or 0.
 * The lead byte picks the length and narrows the allowed range of the second byte. Every later
 * byte must be a plain continuation byte. The caller must pass an `at` inside the view, because
 * the lead byte is read before any bounds check.
 */
#include "utf8_sequence.h"

int utf8SequenceLength(QByteArrayView bytes, qsizetype at)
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
        // After E0 the second byte must be at least A0, so E0 A0 80 (U+0800) passes while the
        // overlong E0 9F BF fails. After ED it must be at most 9F, which keeps out the surrogates.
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
