#include "native_path.h"

#include "utf8_sequence.h"

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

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
        if (const int length = utf8SequenceLength(bytes, i)) {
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
