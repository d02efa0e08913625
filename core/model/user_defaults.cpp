/*
 * Typed readers over the raw values that object(key) returns, plus normalized(), which shapes a
 * value into the forms these readers understand. Each reader converts between text, whole numbers,
 * doubles and booleans where the conversion is clear. It answers nothing for a missing key or a
 * value it cannot read. Lists and maps are only accepted in the form they already have.
 * normalized() recurses through lists and maps and rejects the whole value if any part cannot be
 * kept, so a partly kept value never comes back.
 */
#include "user_defaults.h"

#include "json_writer.h"

#include <QLocale>
#include <QVariantHash>
#include <QVariantList>

#include <cmath>
#include <limits>

namespace {

std::optional<qint64> integerFromDouble(double value)
{
    // NaN and infinities have no integer counterpart, so they give nothing rather than an invented
    // number.
    if (!std::isfinite(value))
        return std::nullopt;
    // 2^63 is exactly representable; anything at or beyond it saturates.
    constexpr double kLimit = 9223372036854775808.0;
    if (value >= kLimit)
        return std::numeric_limits<qint64>::max();
    // Exactly -2^63 is not below the limit, so it falls through to the cast, which holds it
    // exactly.
    if (value < -kLimit)
        return std::numeric_limits<qint64>::min();
    // Truncation goes toward zero: 3.7 gives 3 and -3.7 gives -3.
    return static_cast<qint64>(std::trunc(value));
}

std::optional<double> doubleFromText(const QString &text)
{
    bool ok = false;
    // The C locale keeps the decimal point a dot whatever the user's locale, so "1.5" reads as 1.5
    // and "1,5" fails. Surrounding spaces are dropped first.
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<QString> UserDefaults::string(const QString &key) const
{
    const std::optional<QVariant> stored = object(key);
    if (!stored)
        return std::nullopt;
    switch (stored->typeId()) {
    case QMetaType::QString:
        return stored->toString();
    case QMetaType::LongLong:
        return QString::number(stored->toLongLong());
    case QMetaType::Double:
        // The shortest form that reads back to the same double, so 0.1 becomes "0.1" rather than a
        // long expansion.
        return QString::number(stored->toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Bool:
        return QString::fromLatin1(stored->toBool() ? "1" : "0");
    default:
        return std::nullopt;
    }
}

std::optional<QStringList> UserDefaults::stringList(const QString &key) const
{
    const std::optional<QVariant> stored = object(key);
    if (!stored || stored->typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QStringList result;
    const QVariantList items = stored->toList();
    result.reserve(items.size());
    for (const QVariant &item : items) {
        // One non-text element rejects the whole list, so ["a", 2] gives nothing. An empty list
        // gives an empty QStringList, not nothing.
        if (item.typeId() != QMetaType::QString)
            return std::nullopt;
        result.append(item.toString());
    }
    return result;
}

std::optional<qint64> UserDefaults::integer(const QString &key) const
{
    const std::optional<QVariant> stored = object(key);
    if (!stored)
        return std::nullopt;
    switch (stored->typeId()) {
    case QMetaType::LongLong:
        return stored->toLongLong();
    case QMetaType::Double:
        return integerFromDouble(stored->toDouble());
    case QMetaType::Bool:
        return stored->toBool() ? 1 : 0;
    case QMetaType::QString: {
        const QString text = stored->toString().trimmed();
        bool ok = false;
        // Plain integers are tried first so large values keep full precision. "42.9" fails here
        // and reaches the double path, which truncates it to 42, and "1e3" gives 1000. Text too
        // large for qint64 also fails here and then saturates through integerFromDouble.
        const qint64 value = text.toLongLong(&ok, 10);
        if (ok)
            return value;
        if (const std::optional<double> number = doubleFromText(text))
            return integerFromDouble(*number);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<double> UserDefaults::doubleValue(const QString &key) const
{
    const std::optional<QVariant> stored = object(key);
    if (!stored)
        return std::nullopt;
    switch (stored->typeId()) {
    case QMetaType::Double:
        return stored->toDouble();
    case QMetaType::LongLong:
        // Above 2^53 the cast can round to the nearest double that can be represented.
        return static_cast<double>(stored->toLongLong());
    case QMetaType::Bool:
        return stored->toBool() ? 1.0 : 0.0;
    case QMetaType::QString:
        return doubleFromText(stored->toString());
    default:
        return std::nullopt;
    }
}

std::optional<bool> UserDefaults::boolValue(const QString &key) const
{
    const std::optional<QVariant> stored = object(key);
    if (!stored)
        return std::nullopt;
    switch (stored->typeId()) {
    case QMetaType::Bool:
        return stored->toBool();
    case QMetaType::LongLong:
        return stored->toLongLong() != 0;
    case QMetaType::Double: {
        const double value = stored->toDouble();
        // NaN counts as neither true nor false, so it gives nothing.
        if (std::isnan(value))
            return std::nullopt;
        return value != 0.0;
    }
    case QMetaType::QString: {
        // Case and surrounding spaces do not matter, so " YES " is true.
        const QString text = stored->toString().trimmed().toLower();
        if (text == u"true" || text == u"yes")
            return true;
        if (text == u"false" || text == u"no")
            return false;
        // Any other text is read as a number: "0.0" is false and "2" is true. Text that is neither
        // a word above nor a number gives nothing.
        const std::optional<double> number = doubleFromText(text);
        if (!number || std::isnan(*number))
            return std::nullopt;
        return *number != 0.0;
    }
    default:
        return std::nullopt;
    }
}

std::optional<QVariantMap> UserDefaults::dictionary(const QString &key) const
{
    const std::optional<QVariant> stored = object(key);
    // Only a QVariantMap is accepted; any other type, a hash included, gives nothing.
    if (!stored || stored->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return stored->toMap();
}

std::optional<QVariant> UserDefaults::normalized(const QVariant &value)
{
    // Numbers are held as the file will hold them.
    if (const std::optional<JsonWriter::Number> number = JsonWriter::number(value))
        return std::visit([](auto held) { return QVariant(held); }, *number);
    // Numbers were handled above, each held as the type of the alternative JsonWriter::number
    // chose. What reaches this switch is booleans, text and containers.
    switch (value.typeId()) {
    case QMetaType::Bool: return QVariant(value.toBool());
    // A text with a lone surrogate (JSON can escape one) has no UTF-8 form:
    // the file would hold another text after the next save.
    case QMetaType::QString:
        if (!QStringView(value.toString()).isValidUtf16())
            return std::nullopt;
        return value;
    // A QStringList is kept as a QVariantList of strings, which is the shape stringList() reads
    // back.
    case QMetaType::QStringList: {
        QVariantList items;
        for (const QString &item : value.toStringList()) {
            if (!QStringView(item).isValidUtf16())
                return std::nullopt;
            items.append(item);
        }
        return QVariant(items);
    }
    case QMetaType::QVariantList: {
        QVariantList items;
        for (const QVariant &item : value.toList()) {
            // Each element is normalized in turn, and one that cannot be kept rejects the whole
            // list.
            std::optional<QVariant> stored = normalized(item);
            if (!stored)
                return std::nullopt;
            items.append(*stored);
        }
        return QVariant(items);
    }
    case QMetaType::QVariantMap:
    // A QVariantHash becomes a QVariantMap through toMap(), so the result is the one map type
    // dictionary() accepts.
    case QMetaType::QVariantHash: {
        QVariantMap map;
        const QVariantMap source = value.toMap();
        for (auto it = source.cbegin(); it != source.cend(); ++it) {
            // Keys are text too and need a UTF-8 form, just as string values do.
            if (!QStringView(it.key()).isValidUtf16())
                return std::nullopt;
            std::optional<QVariant> stored = normalized(it.value());
            if (!stored)
                return std::nullopt;
            map.insert(it.key(), *stored);
        }
        return QVariant(map);
    }
    default:
        // Anything else, an invalid QVariant included, is refused.
        return std::nullopt;
    }
}
