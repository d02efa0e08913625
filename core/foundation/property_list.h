#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// Property lists (XML or binary) as Qt values: dictionaries become QVariantMap,
// arrays QVariantList, strings QString, integers qint64, reals double,
// Booleans bool, data QByteArray, dates QDateTime (UTC) and UIDs quint64.
namespace PropertyList {

// Containers nested deeper than this are refused: the parser recurses once
// per level, so a hostile list would otherwise exhaust the stack.
constexpr int kMaxDepth = 256;
// A binary list may share one object between many parents, and unfolded each
// reference is a copy: a small file can stand for gigabytes. What a list
// unfolds to is bounded by what the file is: its elements, and the bytes of
// its strings and data, may each come to kExpansionFactor times the file's
// size (plus kExpansionAllowance, so that small lists of repeated values still
// pass), and never more than kMaxElements elements or kMaxExpandedBytes bytes.
constexpr qint64 kExpansionFactor = 4;
constexpr qint64 kExpansionAllowance = qint64(64) * 1024;
constexpr qint64 kMaxElements = qint64(4) * 1024 * 1024;
constexpr qint64 kMaxExpandedBytes = qint64(128) * 1024 * 1024;
// Files larger than this are not read.
constexpr qint64 kMaxFileBytes = qint64(64) * 1024 * 1024;

// The elements and bytes a list of `fileBytes` bytes may unfold to.
qint64 elementBudget(qint64 fileBytes);
qint64 byteBudget(qint64 fileBytes);

// Either format, detected from the bytes. Nothing for malformed input, and for
// a list nested deeper than kMaxDepth, unfolding beyond its budgets or holding
// a NUL character in a string or key (anywhere in an XML list), which are
// refused before the parser sees them. `error` says why.
std::optional<QVariant> parse(const QByteArray &bytes, QString *error = nullptr);
// Reads and parses a regular file of at most kMaxFileBytes (a FIFO or device
// is never read); nothing when it cannot be read or parsed.
std::optional<QVariant> parseFile(const QString &path, QString *error = nullptr);
// Like parseFile, for a list whose top is a dictionary, converting only the
// values of `keys` (those present); nothing when the top is no dictionary.
std::optional<QVariantMap> parseFileKeys(const QString &path, const QStringList &keys, QString *error = nullptr);

// Whether a list is within kMaxDepth and its budgets and holds no NUL where
// the parser would take it in, checked without recursion: a binary list by
// walking its object table, an XML one by its tags. Sets `error` when it is
// not.
bool withinLimits(const QByteArray &bytes, QString *error = nullptr);

// Writers, used to build fixtures and demo bundles. Unsupported value types
// are written as strings.
QByteArray toXml(const QVariant &value);
QByteArray toBinary(const QVariant &value);

} // namespace PropertyList
