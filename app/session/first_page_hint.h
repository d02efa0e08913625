#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

// Where the applications of the first page were found by the last whole
// reading of the application folders: their stable identifiers and bundle
// paths, kept beside the layout as "first-page.json". A start reads those
// bundles before it walks the folders, so that a stored first page shows
// without waiting for the thousands of bundles after it. Only where to look
// is kept: every bundle is read afresh, and one that went or now holds
// another application is waited for in the reading as before.
namespace FirstPageHint {

// The file in the state directory; empty without one (a store in memory).
QString fileIn(const QString &stateDirectory);

// Identifier to bundle path. A missing file holds nothing; one that cannot be
// read or decoded is named in one "[scan]" line and holds nothing (the next
// whole reading writes it again).
QHash<QString, QString> read(const QString &file);

// Writes `paths` unless the file holds them already, so that a start that
// found the first page where it was writes nothing. False, with one "[scan]"
// line naming the file, when it could not be written.
bool write(const QString &file, const QHash<QString, QString> &paths);

// Removes from `stateDirectory` the temporary files of writes of the hint
// that were cut short (a kill or a power cut before the rename), as the
// layout store removes its own, each named in one "[store]" line.
void removeLeftoverTemporaries(const QString &stateDirectory);

// A JSON object of identifier to path, keys sorted.
QByteArray encode(const QHash<QString, QString> &paths);
// Nothing when the bytes are no such object (more than maxEntries entries
// included); members whose value is not text are left out.
std::optional<QHash<QString, QString>> decode(const QByteArray &bytes);

// The first page of the largest grid and its folders' previews stay far
// below this; a file this long is no hint.
constexpr qsizetype maxEntries = 2000;

} // namespace FirstPageHint
