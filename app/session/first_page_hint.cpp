/*
 * Stores the first-page hint as a compact JSON object of identifier to bundle path, in one file of
 * the state directory. Reads are capped in size and entry count, and on any failure they log why
 * and fall back to an empty hint. Writes compare against what is stored and replace the file
 * atomically only when the bytes differ. An empty file path stands for a store without a
 * directory: reads hold nothing and writes succeed without touching the disk.
 */
#include "session/first_page_hint.h"

#include "foundation/log.h"
#include "model/stored_file.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace FirstPageHint {

namespace {

const QString kFileName = QStringLiteral("first-page.json");
// Two thousand paths of a few hundred bytes each at the very most.
constexpr qint64 kMaxBytes = qint64(1) << 20;

} // namespace

QString fileIn(const QString &stateDirectory)
{
    if (stateDirectory.isEmpty())
        return QString();
    return QDir(stateDirectory).filePath(kFileName);
}

QByteArray encode(const QHash<QString, QString> &paths)
{
    QJsonObject object;
    for (auto it = paths.cbegin(); it != paths.cend(); ++it)
        object.insert(it.key(), it.value());
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<QHash<QString, QString>> decode(const QByteArray &bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // Checked before anything is copied, so an oversized object is refused whole rather than
    // trimmed: 2001 entries give nothing.
    if (object.size() > maxEntries)
        return std::nullopt;
    QHash<QString, QString> paths;
    paths.reserve(object.size());
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        // Entries with an empty key or an empty value are dropped as well, not only those whose
        // value is not text.
        if (it.value().isString() && !it.key().isEmpty() && !it.value().toString().isEmpty())
            paths.insert(it.key(), it.value().toString());
    }
    return paths;
}

QHash<QString, QString> read(const QString &file)
{
    if (file.isEmpty())
        return {};
    const StoredFile::Contents contents = StoredFile::read(file, kMaxBytes);
    if (contents.status == StoredFile::Status::missing)
        return {};
    if (contents.status != StoredFile::Status::ok) {
        Log::write("[scan] first page hint unreadable file=%@ reason=%@; the folders are read in full first", file,
                   contents.error);
        return {};
    }
    std::optional<QHash<QString, QString>> paths = decode(contents.bytes);
    if (!paths) {
        Log::write("[scan] first page hint unreadable file=%@ reason=undecodable; the folders are read in full first",
                   file);
        return {};
    }
    return *paths;
}

bool write(const QString &file, const QHash<QString, QString> &paths)
{
    if (file.isEmpty())
        return true;
    const QByteArray bytes = encode(paths);
    // A file that cannot be read, or is over the size cap, compares unequal and is written again.
    const StoredFile::Contents stored = StoredFile::read(file, kMaxBytes);
    if (stored.status == StoredFile::Status::ok && stored.bytes == bytes)
        return true;
    QString error;
    if (StoredFile::writeAtomically(file, bytes, &error))
        return true;
    Log::write("[scan] first page hint not saved file=%@ reason=%@", file, error);
    return false;
}

void removeLeftoverTemporaries(const QString &stateDirectory)
{
    if (stateDirectory.isEmpty())
        return;
    // The hint's file name is the only one passed to the shared cleanup.
    for (const QString &removed : StoredFile::removeLeftoverTemporaries(stateDirectory, {kFileName}))
        Log::write("[store] removed leftover temporary file=%@", removed);
}

} // namespace FirstPageHint
