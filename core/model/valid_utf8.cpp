/*
 * Scans for the first byte that starts no well-formed sequence and, if there is none, returns the
 * input as it is. Otherwise it copies the good prefix and turns each bad byte into one replacement
 * character.
 */
#include "valid_utf8.h"

#include "foundation/utf8_sequence.h"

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
    // Only reached when something was replaced, and `repaired` must not be null here.
    repaired->append(QStringLiteral("byte %1 (invalid UTF-8; %2 byte(s) replaced by U+FFFD)").arg(first).arg(replaced));
    return out;
}
