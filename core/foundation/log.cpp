#include "log.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cstdio>

namespace {

QMutex &logMutex()
{
    static QMutex mutex;
    return mutex;
}

Log::Sink &logSink()
{
    static Log::Sink sink;
    return sink;
}

// Directional formatting characters: in a terminal they would reorder the
// rest of the line.
bool isBidiControl(char16_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Line and paragraph separators: a viewer that honours them would break
// the line there.
bool needsEscape(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || isBidiControl(c);
}

// Whether the UTF-16 unit at `i` is half of a surrogate pair with no other
// half: it has no UTF-8 of its own.
bool isLoneSurrogate(const QString &message, qsizetype i)
{
    const QChar c = message.at(i);
    if (c.isHighSurrogate())
        return i + 1 >= message.size() || !message.at(i + 1).isLowSurrogate();
    if (c.isLowSurrogate())
        return i == 0 || !message.at(i - 1).isHighSurrogate();
    return false;
}

} // namespace

namespace Log {

// Names come from the file system and other programs: a control character in
// one would start a terminal escape sequence or a new line, so every one is
// written as a visible escape. So is a byte of a file name that is not UTF-8
// (NativePath keeps it as a lone surrogate): as that byte, "\xff", the same
// in every line that names the file.
QString escaped(const QString &message)
{
    qsizetype first = 0;
    while (first < message.size() && !needsEscape(message.at(first).unicode()) && !isLoneSurrogate(message, first))
        ++first;
    if (first == message.size())
        return message;
    QString line = message.left(first);
    line.reserve(message.size() + 16);
    for (qsizetype i = first; i < message.size(); ++i) {
        const QChar c = message.at(i);
        const char16_t code = c.unicode();
        if (isLoneSurrogate(message, i)) {
            if (code >= 0xDC80 && code <= 0xDCFF)
                line.append(QStringLiteral("\\x%1").arg(uint(code - 0xDC00), 2, 16, QLatin1Char('0')));
            else
                line.append(QLatin1String("\\u") + QString::number(uint(code), 16).toUpper());
        } else if (!needsEscape(code)) {
            line.append(c);
        } else if (code == u'\n') {
            line.append(QLatin1String("\\n"));
        } else if (code == u'\r') {
            line.append(QLatin1String("\\r"));
        } else if (code == u'\t') {
            line.append(QLatin1String("\\t"));
        } else if (code <= 0xFF) {
            line.append(QStringLiteral("\\x%1").arg(uint(code), 2, 16, QLatin1Char('0')));
        } else {
            line.append(QLatin1String("\\u") + QString::number(uint(code), 16).toUpper().rightJustified(4, u'0'));
        }
    }
    return line;
}

void writeLine(const QString &message)
{
    const QString line = escaped(message);

    QMutexLocker locker(&logMutex());
    if (logSink()) {
        logSink()(line);
        return;
    }
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

void setSink(Sink sink)
{
    QMutexLocker locker(&logMutex());
    logSink() = std::move(sink);
}

} // namespace Log
