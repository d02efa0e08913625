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

bool needsEscape(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || isBidiControl(c);
}

// Names come from the file system and other programs: a control character in
// one would start a terminal escape sequence or a new line, so every one is
// written as a visible escape.
QString escaped(const QString &message)
{
    const auto plain = std::find_if(message.begin(), message.end(), [](QChar c) { return needsEscape(c.unicode()); });
    if (plain == message.end())
        return message;
    QString line;
    line.reserve(message.size() + 16);
    for (const QChar c : message) {
        const char16_t code = c.unicode();
        if (!needsEscape(code)) {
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

} // namespace

namespace Log {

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
