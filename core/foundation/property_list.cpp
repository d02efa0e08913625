#include "property_list.h"

#include "bounded_read.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QTimeZone>

#include <algorithm>
#include <cstring>
#include <vector>

#include <plist/plist.h>

#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <memory>

namespace {

// Property-list dates count seconds from 2001-01-01 00:00:00 UTC.
constexpr qint64 kReferenceEpochOffset = 978307200;

struct PlistDeleter
{
    void operator()(void *node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

QString takeString(char *raw)
{
    const QString text = raw ? QString::fromUtf8(raw) : QString();
    std::free(raw);
    return text;
}

QVariant toVariant(plist_t node, int depth)
{
    // Guards against hostile, deeply nested input overflowing the stack.
    if (!node || depth > PropertyList::kMaxDepth)
        return QVariant();
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return QVariant(value != 0);
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        // Binary property lists store negative integers as two's complement.
        return QVariant(static_cast<qint64>(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return QVariant(value);
    }
    case PLIST_STRING: {
        // By its length: the copying getter asserts that the string holds no
        // NUL, and the library keeps its assertions. Lists whose strings hold
        // one are refused before they are parsed; this read never aborts all
        // the same.
        uint64_t length = 0;
        const char *raw = plist_get_string_ptr(node, &length);
        return QVariant(raw ? QString::fromUtf8(raw, qsizetype(length)) : QString());
    }
    case PLIST_KEY: {
        // The library has no getter that gives a key's length, and this one
        // asserts as the string's does: a key holding a NUL is refused before
        // the parse.
        char *raw = nullptr;
        plist_get_key_val(node, &raw);
        return QVariant(takeString(raw));
    }
    case PLIST_DATA: {
        char *raw = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &raw, &length);
        const QByteArray data(raw, qsizetype(length));
        std::free(raw);
        return QVariant(data);
    }
    case PLIST_DATE: {
        int32_t sec = 0;
        int32_t usec = 0;
        plist_get_date_val(node, &sec, &usec);
        const qint64 msecs = (qint64(sec) + kReferenceEpochOffset) * 1000 + usec / 1000;
        return QVariant(QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone::utc()));
    }
    case PLIST_UID: {
        uint64_t value = 0;
        plist_get_uid_val(node, &value);
        return QVariant(quint64(value));
    }
    case PLIST_ARRAY: {
        QVariantList list;
        list.reserve(qsizetype(plist_array_get_size(node)));
        // By an iterator: the parser links an array's items in a chain, and a
        // look-up by index walks it from the start, so that reading a long
        // array item by item would take the square of its length.
        plist_array_iter iter = nullptr;
        plist_array_new_iter(node, &iter);
        if (!iter)
            return QVariant(list);
        while (true) {
            plist_t item = nullptr;
            plist_array_next_item(node, iter, &item);
            if (!item)
                break;
            list.append(toVariant(item, depth + 1));
        }
        std::free(iter);
        return QVariant(list);
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        if (!iter)
            return QVariant(map);
        while (true) {
            char *key = nullptr;
            plist_t value = nullptr;
            // Gives the key through the asserting getter (see PLIST_KEY).
            plist_dict_next_item(node, iter, &key, &value);
            if (!key)
                break;
            map.insert(takeString(key), toVariant(value, depth + 1));
        }
        std::free(iter);
        return QVariant(map);
    }
    default:
        return QVariant();
    }
}

plist_t fromVariant(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return plist_new_bool(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return plist_new_uint(static_cast<uint64_t>(value.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return plist_new_real(value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray data = value.toByteArray();
        return plist_new_data(data.constData(), uint64_t(data.size()));
    }
    case QMetaType::QDateTime: {
        const qint64 msecs = value.toDateTime().toMSecsSinceEpoch() - kReferenceEpochOffset * 1000;
        return plist_new_date(int32_t(msecs / 1000), int32_t((msecs % 1000) * 1000));
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        plist_t array = plist_new_array();
        for (const QVariant &item : value.toList())
            plist_array_append_item(array, fromVariant(item));
        return array;
    }
    case QMetaType::QVariantMap: {
        plist_t dict = plist_new_dict();
        const QVariantMap map = value.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            plist_dict_set_item(dict, it.key().toUtf8().constData(), fromVariant(it.value()));
        return dict;
    }
    default:
        return plist_new_string(value.toString().toUtf8().constData());
    }
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Big-endian unsigned integer of `size` bytes at `offset`; none when out of bounds.
std::optional<quint64> readUnsigned(const QByteArray &bytes, qint64 offset, int size)
{
    if (offset < 0 || size < 1 || size > 8 || offset + size > bytes.size())
        return std::nullopt;
    quint64 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | quint8(bytes.at(offset + i));
    return value;
}

bool binaryWithinLimits(const QByteArray &bytes, QString *error)
{
    constexpr qint64 kTrailer = 32;
    if (bytes.size() < 8 + kTrailer) {
        setError(error, QStringLiteral("truncated binary property list"));
        return false;
    }
    const qint64 trailer = bytes.size() - kTrailer;
    const int offsetSize = quint8(bytes.at(trailer + 6));
    const int refSize = quint8(bytes.at(trailer + 7));
    const quint64 objectCount = *readUnsigned(bytes, trailer + 8, 8);
    const quint64 top = *readUnsigned(bytes, trailer + 16, 8);
    const quint64 tableOffset = *readUnsigned(bytes, trailer + 24, 8);
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8 || objectCount == 0 || top >= objectCount
        || tableOffset >= quint64(trailer) || objectCount > quint64(trailer - qint64(tableOffset)) / quint64(offsetSize)) {
        setError(error, QStringLiteral("malformed binary property list trailer"));
        return false;
    }
    const auto objectOffset = [&](quint64 index) -> std::optional<qint64> {
        const std::optional<quint64> offset =
            readUnsigned(bytes, qint64(tableOffset) + qint64(index) * offsetSize, offsetSize);
        if (!offset || *offset < 8 || *offset >= tableOffset)
            return std::nullopt;
        return qint64(*offset);
    };
    // The references of a container object, or none for a leaf.
    struct Children
    {
        qint64 first = 0; // offset of the first reference
        quint64 count = 0;
    };
    // The count in an object's marker, or in the integer object after it
    // when the marker's low nibble is 0xF; `first` moves past it.
    const auto countAt = [&](qint64 offset, qint64 *first) -> std::optional<quint64> {
        const quint8 marker = quint8(bytes.at(offset));
        quint64 count = marker & 0x0F;
        *first = offset + 1;
        if (count == 0x0F) {
            if (*first >= bytes.size() || (quint8(bytes.at(*first)) >> 4) != 0x1)
                return std::nullopt;
            const int size = 1 << (quint8(bytes.at(*first)) & 0x0F);
            const std::optional<quint64> value = readUnsigned(bytes, *first + 1, size);
            if (!value)
                return std::nullopt;
            count = *value;
            *first += 1 + size;
        }
        return count;
    };
    // Whether the `length` bytes of an ASCII (or, `wide`, UTF-16) string at
    // `first` hold a NUL character. The library's getters of strings and keys
    // assert that none does (and abort the process, its assertions being
    // kept); an ASCII one it cuts short at the NUL. Such a list is refused.
    const auto holdsNul = [&](qint64 first, quint64 length, bool wide) {
        const char *const data = bytes.constData() + first;
        if (!wide)
            return std::memchr(data, 0, size_t(length)) != nullptr;
        for (quint64 i = 0; i + 1 < length; i += 2) {
            if (data[i] == 0 && data[i + 1] == 0)
                return true;
        }
        return false;
    };
    // The bytes a leaf's value takes: data, ASCII and UTF-16 strings.
    const auto payloadOf = [&](qint64 offset, bool *bad, bool *nul) -> quint64 {
        const int kind = quint8(bytes.at(offset)) >> 4;
        if (kind != 0x4 && kind != 0x5 && kind != 0x6)
            return 0;
        qint64 first = 0;
        const std::optional<quint64> count = countAt(offset, &first);
        const quint64 length = count && *count <= quint64(bytes.size()) ? (kind == 0x6 ? *count * 2 : *count) : 0;
        if (!count || *count > quint64(bytes.size()) || first + qint64(length) > qint64(tableOffset)) {
            *bad = true;
            return 0;
        }
        *nul = kind != 0x4 && holdsNul(first, length, kind == 0x6);
        return length;
    };
    const auto childrenOf = [&](qint64 offset, bool *bad) -> std::optional<Children> {
        const int kind = quint8(bytes.at(offset)) >> 4;
        // Arrays, sets and dictionaries hold references; nothing else does.
        if (kind != 0xA && kind != 0xC && kind != 0xD)
            return std::nullopt;
        qint64 first = 0;
        std::optional<quint64> count = countAt(offset, &first);
        if (!count) {
            *bad = true;
            return std::nullopt;
        }
        // A dictionary's keys come first, then as many values.
        if (kind == 0xD)
            *count = *count > quint64(bytes.size()) ? *count : *count * 2;
        if (*count > quint64(bytes.size()) || first + qint64(*count) * refSize > qint64(tableOffset)) {
            *bad = true;
            return std::nullopt;
        }
        return Children{first, *count};
    };

    struct Pending
    {
        quint64 index;
        int depth;
    };
    // The whole tree as the parser would unfold it, each shared object once
    // per reference, stopping as soon as it outgrows the budgets.
    const qint64 maxElements = PropertyList::elementBudget(bytes.size());
    const qint64 maxBytes = PropertyList::byteBudget(bytes.size());
    std::vector<Pending> stack{{top, 1}};
    qint64 elements = 1;
    qint64 payload = 0;
    while (!stack.empty()) {
        const Pending pending = stack.back();
        stack.pop_back();
        const std::optional<qint64> offset = objectOffset(pending.index);
        if (!offset) {
            setError(error, QStringLiteral("malformed binary property list offset"));
            return false;
        }
        bool bad = false;
        bool nul = false;
        const std::optional<Children> children = childrenOf(*offset, &bad);
        if (!children && !bad)
            payload += qint64(payloadOf(*offset, &bad, &nul));
        if (bad) {
            setError(error, QStringLiteral("malformed binary property list object"));
            return false;
        }
        if (nul) {
            setError(error, QStringLiteral("malformed: a string or key holds a NUL character"));
            return false;
        }
        if (payload > maxBytes) {
            setError(error, QStringLiteral("more than %1 bytes of strings and data once its references are unfolded")
                                .arg(maxBytes));
            return false;
        }
        if (!children)
            continue;
        if (pending.depth > PropertyList::kMaxDepth) {
            setError(error, QStringLiteral("nested deeper than %1 levels").arg(PropertyList::kMaxDepth));
            return false;
        }
        elements += qint64(children->count);
        if (elements > maxElements) {
            setError(error, QStringLiteral("more than %1 elements once its references are unfolded").arg(maxElements));
            return false;
        }
        for (quint64 i = 0; i < children->count; ++i) {
            const quint64 child = *readUnsigned(bytes, children->first + qint64(i) * refSize, refSize);
            if (child >= objectCount) {
                setError(error, QStringLiteral("malformed binary property list reference"));
                return false;
            }
            stack.push_back(Pending{child, pending.depth + 1});
        }
    }
    return true;
}

// Where the first of `tokens` starts, at or after `from` and outside double
// quotes; -1 when none does or a quote is left open. The parser looks for the
// end of a tag, a processing instruction or a declaration this way.
qsizetype indexOfUnquoted(QByteArrayView bytes, qsizetype from, std::initializer_list<char> tokens)
{
    const char *const data = bytes.data();
    for (qsizetype at = from; at < bytes.size(); ++at) {
        if (data[at] == '"') {
            at = bytes.indexOf('"', at + 1);
            if (at < 0)
                return -1;
        } else if (std::find(tokens.begin(), tokens.end(), data[at]) != tokens.end()) {
            return at;
        }
    }
    return -1;
}

// Where `end` next starts outside double quotes, from `from`; -1 as above.
qsizetype indexOfUnquoted(QByteArrayView bytes, qsizetype from, QByteArrayView end)
{
    for (qsizetype at = from; (at = indexOfUnquoted(bytes, at, {end.front()})) >= 0; ++at) {
        if (bytes.sliced(at).startsWith(end))
            return at;
    }
    return -1;
}

// The parser files a dictionary's keys in 4096 lists, by the low bits of a
// djb2 hash of their bytes (`char` as the platform has it), and compares each
// new key with every key already in its list. Keys made to share one list
// would take the square of their number; more than this many in one list of
// one dictionary are refused. Distinct keys spread evenly: a dictionary of a
// hundred thousand keys stays far below it.
constexpr int kMaxKeysPerHashList = 128;

quint32 keyHashList(const char *key, qsizetype length)
{
    quint32 hash = 5381;
    for (qsizetype i = 0; i < length; ++i)
        hash = hash * 33 + quint32(int(key[i]));
    return hash & 0xFFF;
}

// What ends a tag's name for the parser.
bool isNameEnd(char c)
{
    return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '<' || c == '>';
}

// XML lists nest through <array> and <dict>, and each tag but <plist> and
// the closing ones is an element. Comments, character data, processing
// instructions and declarations are skipped as the parser skips them: a
// processing instruction to "?>", a DOCTYPE past its internal subset, and in
// neither, nor in a tag, does a quoted bracket end anything. Skipped only to
// the first '>', they would hide a closing tag that the parser never sees, and
// with it nesting without end.
bool xmlWithinLimits(const QByteArray &bytes, QString *error)
{
    // NUL is no XML character. The parser takes it into a string, whose
    // getter then asserts (and aborts the process), or cuts a key short at it.
    if (bytes.contains('\0')) {
        setError(error, QStringLiteral("malformed: a NUL character, which XML does not allow"));
        return false;
    }
    const QByteArrayView view(bytes);
    const char *const data = bytes.constData();
    const qsizetype size = bytes.size();
    const qint64 maxElements = PropertyList::elementBudget(size);
    int depth = 0;
    qint64 elements = 0;
    qsizetype at = 0;
    // The open containers, innermost last: a dictionary by its number, an
    // array as -1. Keys are counted per dictionary and list; a key whose text
    // holds an entity, a comment or a CDATA section is counted in one list
    // of its own (4096), as if all such keys shared one.
    std::vector<qint64> open;
    qint64 dictionaries = 0;
    QHash<quint64, int> keysInList;
    // Past the `length` bytes at `found`; to the end when missing, where the
    // parser fails too.
    const auto skipPast = [&](qsizetype found, qsizetype length) {
        at = found < 0 ? size : found + length;
    };
    while ((at = bytes.indexOf('<', at)) >= 0) {
        const QByteArrayView rest = view.sliced(at);
        const char next = at + 1 < size ? data[at + 1] : '\0';
        if (next != '!' && next != '?') {
            // The name runs to white space or a bracket, the tag to the first
            // unquoted bracket; the parser fails at a '<' before the '>'.
            qsizetype nameEnd = at + 1;
            while (nameEnd < size && !isNameEnd(data[nameEnd]))
                ++nameEnd;
            const qsizetype close = nameEnd < size && data[nameEnd] == '>'
                ? nameEnd
                : indexOfUnquoted(view, nameEnd, {'<', '>'});
            if (close < 0 || data[close] != '>')
                break;
            const bool closing = next == '/';
            const bool empty = data[close - 1] == '/';
            QByteArrayView name = view.sliced(at + 1 + closing, nameEnd - at - 1 - closing);
            if (empty && nameEnd == close && name.endsWith('/'))
                name.chop(1);
            const bool container = name == "array" || name == "dict";
            if (container && closing) {
                depth = std::max(0, depth - 1);
                if (!open.empty())
                    open.pop_back();
            } else if (container && !empty && ++depth > PropertyList::kMaxDepth) {
                setError(error, QStringLiteral("nested deeper than %1 levels").arg(PropertyList::kMaxDepth));
                return false;
            } else if (container && !empty) {
                open.push_back(name == "dict" ? dictionaries++ : -1);
            } else if (!closing && name == "key" && !open.empty() && open.back() >= 0) {
                quint32 list = keyHashList(data, 0);
                if (!empty) {
                    const qsizetype end = bytes.indexOf('<', close + 1);
                    const QByteArrayView text = end < 0 ? QByteArrayView() : view.sliced(close + 1, end - close - 1);
                    list = end >= 0 && view.sliced(end).startsWith("</key") && !text.contains('&')
                               ? keyHashList(text.data(), text.size())
                               : 4096;
                }
                if (++keysInList[(quint64(open.back()) << 13) | list] > kMaxKeysPerHashList) {
                    setError(
                        error,
                        QStringLiteral("a dictionary with more than %1 keys of one hash").arg(kMaxKeysPerHashList));
                    return false;
                }
            }
            if (!closing && name != "plist" && ++elements > maxElements) {
                setError(error, QStringLiteral("more than %1 elements").arg(maxElements));
                return false;
            }
            at = close + 1;
        } else if (rest.startsWith("<!--")) {
            skipPast(bytes.indexOf("-->", at + 4), 3);
        } else if (rest.startsWith("<![CDATA[")) {
            skipPast(bytes.indexOf("]]>", at + 9), 3);
        } else if (rest.startsWith("<?")) {
            // From the '?' on: "<?>" is whole.
            skipPast(indexOfUnquoted(view, at + 1, "?>"), 2);
        } else if (rest.startsWith("<!DOCTYPE")) {
            const qsizetype end = indexOfUnquoted(view, at + 9, {'[', '>'});
            if (end >= 0 && data[end] == '[')
                skipPast(indexOfUnquoted(view, end, "]>"), 2);
            else
                skipPast(end, 1);
        } else {
            skipPast(bytes.indexOf('>', at), 1);
        }
    }
    return true;
}

} // namespace

namespace PropertyList {

bool withinLimits(const QByteArray &bytes, QString *error)
{
    if (bytes.startsWith("bplist00"))
        return binaryWithinLimits(bytes, error);
    return xmlWithinLimits(bytes, error);
}

qint64 elementBudget(qint64 fileBytes)
{
    return std::min(kMaxElements, kExpansionFactor * std::max<qint64>(fileBytes, 0) + kExpansionAllowance);
}

qint64 byteBudget(qint64 fileBytes)
{
    return std::min(kMaxExpandedBytes, kExpansionFactor * std::max<qint64>(fileBytes, 0) + kExpansionAllowance);
}

namespace {

// The parsed tree, checked against the limits first.
PlistPtr parseTree(const QByteArray &bytes, QString *error)
{
    if (bytes.isEmpty() || bytes.size() > std::numeric_limits<int32_t>::max()) {
        setError(error, bytes.isEmpty() ? QStringLiteral("empty") : QStringLiteral("too large"));
        return nullptr;
    }
    if (!withinLimits(bytes, error))
        return nullptr;
    plist_t root = nullptr;
    plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &root);
    if (!root) {
        setError(error, QStringLiteral("malformed"));
        return nullptr;
    }
    return PlistPtr(root);
}

std::optional<QByteArray> readFile(const QString &path, QString *error)
{
    // Only a regular file is opened at all, and without waiting: opening a
    // FIFO lets a writer waiting on it in, and opening a device may act on it.
    QFile file;
    QString why;
    if (!openRegularFile(file, path, why)) {
        setError(error, why);
        return std::nullopt;
    }
    const qint64 size = file.size();
    if (size > kMaxFileBytes) {
        setError(error, QStringLiteral("larger than %1 bytes").arg(kMaxFileBytes));
        return std::nullopt;
    }
    QByteArray bytes = readAtMost(file, kMaxFileBytes + 1, size);
    if (bytes.size() > kMaxFileBytes) {
        setError(error, QStringLiteral("larger than %1 bytes").arg(kMaxFileBytes));
        return std::nullopt;
    }
    return bytes;
}

} // namespace

std::optional<QVariant> parse(const QByteArray &bytes, QString *error)
{
    const PlistPtr root = parseTree(bytes, error);
    if (!root)
        return std::nullopt;
    return toVariant(static_cast<plist_t>(root.get()), 0);
}

std::optional<QVariant> parseFile(const QString &path, QString *error)
{
    const std::optional<QByteArray> bytes = readFile(path, error);
    if (!bytes)
        return std::nullopt;
    return parse(*bytes, error);
}

std::optional<QVariantMap> parseFileKeys(const QString &path, const QStringList &keys, QString *error)
{
    const std::optional<QByteArray> bytes = readFile(path, error);
    if (!bytes)
        return std::nullopt;
    const PlistPtr root = parseTree(*bytes, error);
    if (!root)
        return std::nullopt;
    const plist_t dict = static_cast<plist_t>(root.get());
    if (plist_get_node_type(dict) != PLIST_DICT) {
        setError(error, QStringLiteral("not a dictionary"));
        return std::nullopt;
    }
    QVariantMap values;
    for (const QString &key : keys) {
        if (const plist_t value = plist_dict_get_item(dict, key.toUtf8().constData()))
            values.insert(key, toVariant(value, 1));
    }
    return values;
}

namespace {

// `value` as one of libplist's writers (plist_to_xml, plist_to_bin) puts it.
template <typename Writer>
QByteArray written(const QVariant &value, Writer write)
{
    PlistPtr root(fromVariant(value));
    char *out = nullptr;
    uint32_t length = 0;
    write(static_cast<plist_t>(root.get()), &out, &length);
    const QByteArray bytes(out, qsizetype(length));
    std::free(out);
    return bytes;
}

} // namespace

QByteArray toXml(const QVariant &value)
{
    return written(value, plist_to_xml);
}

QByteArray toBinary(const QVariant &value)
{
    return written(value, plist_to_bin);
}

} // namespace PropertyList
