/*
 * Expands printf-like patterns using a list of FormatArg values, each holding a bool, qint64,
 * double or QString, converted on demand to whatever the placeholder needs. formatTemplate walks
 * the pattern once and consumes arguments in order: %@ takes text, %d/%i/%u with l, z, q or h
 * modifiers take an integer, and %f or %.Nf take a fixed-point number. A placeholder with no
 * argument left, or one not recognised, is copied as plain text, starting from its '%'.
 */
#include "format.h"

#include <cmath>
#include <cstdio>
#include <limits>

QString FormatArg::toText() const
{
    if (const auto *flag = std::get_if<bool>(&m_value))
        return QString::fromLatin1(*flag ? "true" : "false");
    if (const auto *text = std::get_if<QString>(&m_value))
        return *text;
    if (const auto *integer = std::get_if<qint64>(&m_value))
        return QString::number(*integer);
    // Seventeen significant digits print any double so that it reads back exactly, e.g. 0.1 gives
    // "0.10000000000000001".
    return QString::number(std::get<double>(m_value), 'g', 17);
}

qint64 FormatArg::toInteger() const
{
    if (const auto *flag = std::get_if<bool>(&m_value))
        return *flag ? 1 : 0;
    if (const auto *integer = std::get_if<qint64>(&m_value))
        return *integer;
    if (const auto *number = std::get_if<double>(&m_value)) {
        // Converting NaN or an out-of-range double to an integer is undefined.
        const double value = *number;
        if (std::isnan(value))
            return 0;
        // 9.2e18 is just under the qint64 maximum (about 9.223e18), so anything at or above it
        // clamps instead of overflowing.
        if (value >= 9.2e18)
            return std::numeric_limits<qint64>::max();
        if (value <= -9.2e18)
            return std::numeric_limits<qint64>::min();
        // Truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
        return static_cast<qint64>(value);
    }
    bool ok = false;
    // Only a whole decimal integer parses; "12abc" gives 0.
    const qint64 parsed = std::get<QString>(m_value).toLongLong(&ok);
    return ok ? parsed : 0;
}

double FormatArg::toDouble() const
{
    if (const auto *flag = std::get_if<bool>(&m_value))
        return *flag ? 1.0 : 0.0;
    if (const auto *number = std::get_if<double>(&m_value))
        return *number;
    if (const auto *integer = std::get_if<qint64>(&m_value))
        return static_cast<double>(*integer);
    bool ok = false;
    const double parsed = std::get<QString>(m_value).toDouble(&ok);
    return ok ? parsed : 0.0;
}

namespace {

QString fixed(double value, int precision)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    // The format string here is ours, never data: the precision is a number we parsed.
    char buffer[512];
    // Precision is at most 99, and the widest double is about 309 integer digits, so a sign, the
    // digits, the point and 99 decimals stay within 512.
    std::snprintf(buffer, sizeof buffer, "%.*f", precision, value);
    return QString::fromLatin1(buffer);
}

} // namespace

QString formatTemplate(QStringView pattern, std::span<const FormatArg> args)
{
    QString out;
    out.reserve(pattern.size() + 16 * qsizetype(args.size()));
    size_t next = 0;
    const qsizetype n = pattern.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = pattern[i];
        // A '%' at the very end of the pattern is copied as is.
        if (c != u'%' || i + 1 >= n) {
            out.append(c);
            continue;
        }
        const QChar d = pattern[i + 1];
        if (d == u'%') {
            out.append(u'%');
            ++i;
            continue;
        }
        if (d == u'@') {
            if (next < args.size()) {
                out.append(args[next++].toText());
                ++i;
            } else {
                out.append(c);
            }
            continue;
        }
        // Integer conversions with optional length modifiers: %d %i %ld %lld %zd %lu %u.
        qsizetype j = i + 1;
        // Modifiers are skipped and ignored; every integer goes through qint64, so %u of -1 prints
        // "-1".
        while (j < n && (pattern[j] == u'l' || pattern[j] == u'z' || pattern[j] == u'q' || pattern[j] == u'h'))
            ++j;
        if (j < n && (pattern[j] == u'd' || pattern[j] == u'i' || pattern[j] == u'u')) {
            if (next < args.size()) {
                out.append(QString::number(args[next++].toInteger()));
                // i lands on the conversion letter, and the loop's increment steps past it.
                i = j;
            } else {
                out.append(c);
            }
            continue;
        }
        // Fixed-point: %f or %.Nf
        j = i + 1;
        int precision = 6;
        if (j < n && pattern[j] == u'.') {
            ++j;
            int digits = 0;
            int value = 0;
            // At most two precision digits: "%.2f" of 3.14159 gives "3.14", while "%.123f" stops
            // at "12", finds '3' instead of 'f', and is copied literally.
            while (j < n && pattern[j].isDigit() && digits < 2) {
                value = value * 10 + pattern[j].digitValue();
                ++j;
                ++digits;
            }
            precision = value;
        }
        if (j < n && pattern[j] == u'f') {
            if (next < args.size()) {
                out.append(fixed(args[next++].toDouble(), precision));
                i = j;
            } else {
                out.append(c);
            }
            continue;
        }
        // Unknown forms such as "%s" keep their '%', and the characters after it are copied on
        // later passes without using an argument.
        out.append(c);
    }
    return out;
}
