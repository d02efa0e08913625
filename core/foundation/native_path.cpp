#include "native_path.h"

#include "utf8_sequence.h"

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

bool isEscapedByte(char16_t c)
{
    return c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF;
}

// Converts `input` a run at a time: `plainLength(i)` is how many units at i
// convert as they are (0 for one that is escaped), `appendRun` converts such
// a run, `appendEscaped` the unit that ends one. Runs keep the conversions to
// one call for the usual name, which has no escaped unit at all.
template <typename Output, typename Input, typename PlainLength, typename AppendRun, typename AppendEscaped>
Output convertInRuns(Input input, PlainLength plainLength, AppendRun appendRun, AppendEscaped appendEscaped)
{
    Output output;
    output.reserve(input.size());
    qsizetype run = 0;
    qsizetype i = 0;
    while (i < input.size()) {
        if (const qsizetype length = plainLength(i)) {
            i += length;
            continue;
        }
        if (i > run)
            appendRun(output, input.sliced(run, i - run));
        appendEscaped(output, input.at(i));
        run = ++i;
    }
    if (i > run)
        appendRun(output, input.sliced(run, i - run));
    return output;
}

} // namespace

namespace NativePath {

QString decode(QByteArrayView bytes)
{
    return convertInRuns<QString>(
        bytes, [&](qsizetype i) { return qsizetype(utf8SequenceLength(bytes, i)); },
        [](QString &path, QByteArrayView run) { path.append(QString::fromUtf8(run)); },
        [](QString &path, char byte) { path.append(QChar(char16_t(kEscapeBase + uchar(byte)))); });
}

QByteArray encode(QStringView path)
{
    return convertInRuns<QByteArray>(
        path,
        [&](qsizetype i) {
            const QChar c = path.at(i);
            // A low surrogate after a high one is half of a pair, not a byte.
            const bool paired = i > 0 && c.isLowSurrogate() && path.at(i - 1).isHighSurrogate();
            return qsizetype(!isEscapedByte(c.unicode()) || paired ? 1 : 0);
        },
        [](QByteArray &bytes, QStringView run) { bytes.append(run.toUtf8()); },
        [](QByteArray &bytes, QChar c) { bytes.append(char(c.unicode() - kEscapeBase)); });
}

} // namespace NativePath
