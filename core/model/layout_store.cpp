#include "layout_store.h"

#include "foundation/log.h"
#include "json_writer.h"
#include "layout_backup.h"
#include "stored_file.h"
#include "user_home.h"
#include "valid_utf8.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <algorithm>

namespace {

const QString kLayoutFileName = QStringLiteral("layout.json");
const QString kPinnedFileName = QStringLiteral("pinned.json");

QString absolutePath(const QString &path)
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

// Text the platform's decoder would accept: a JSON string whose escapes do not
// leave a lone surrogate behind.
std::optional<QString> stringValue(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    QString text = value.toString();
    if (!QStringView(text).isValidUtf16())
        return std::nullopt;
    return text;
}

// Names what a decode left out, in `names`, up to kMaxNamedDrops places;
// the places beyond are only counted, and named as one when the decode is
// done. A hostile file of millions of bad entries would otherwise cost a
// name in memory, and a log line, for each of them.
class Drops
{
public:
    static constexpr qsizetype kMaxNamedDrops = 100;

    explicit Drops(QStringList *names) : m_names(names) {}
    ~Drops()
    {
        if (m_unnamed > 0)
            m_names->append(QStringLiteral("%1 more").arg(m_unnamed));
    }
    Drops(const Drops &) = delete;
    Drops &operator=(const Drops &) = delete;

    void add(const QString &where)
    {
        if (m_names->size() < kMaxNamedDrops)
            m_names->append(where);
        else
            ++m_unnamed;
    }

private:
    QStringList *m_names;
    qint64 m_unnamed = 0;
};

// The text elements of an array; every other element is named in `drops`
// (when given) under `where`. Nothing when the value is no array.
std::optional<QStringList> stringArray(const QJsonValue &value, const QString &where, Drops *drops)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    QStringList items;
    items.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        std::optional<QString> text = stringValue(array.at(i));
        if (!text) {
            if (drops)
                drops->add(QStringLiteral("%1[%2]").arg(where).arg(i));
            continue;
        }
        items.append(std::move(*text));
    }
    return items;
}

// Literals that some writers put in JSON for non-finite numbers; outside
// strings they become null, so that only the member holding one is dropped
// instead of the whole file failing to parse.
QByteArray withoutNonFiniteLiterals(const QByteArray &bytes)
{
    static const QByteArray literals[] = {QByteArrayLiteral("-Infinity"), QByteArrayLiteral("Infinity"),
                                          QByteArrayLiteral("NaN")};
    if (!bytes.contains("NaN") && !bytes.contains("Infinity"))
        return bytes;
    QByteArray out;
    out.reserve(bytes.size());
    bool inString = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (inString) {
            out.append(c);
            if (c == '\\' && i + 1 < bytes.size())
                out.append(bytes.at(++i));
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
            out.append(c);
            continue;
        }
        bool replaced = false;
        for (const QByteArray &literal : literals) {
            if (QByteArrayView(bytes).sliced(i).startsWith(literal)) {
                out.append("null");
                i += literal.size() - 1;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            out.append(c);
    }
    return out;
}

// The JSON document in `bytes`, read as leniently as the file's entries
// allow; what was left out or replaced is named in `drops`.
std::optional<QJsonDocument> parseDocument(const QByteArray &bytes, Drops &drops)
{
    QStringList repaired;
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(withoutNonFiniteLiterals(withValidUtf8(bytes, &repaired)), &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    for (const QString &where : std::as_const(repaired))
        drops.add(where);
    return document;
}

std::optional<LayoutFolder> decodeFolder(const QJsonObject &object)
{
    std::optional<QString> id = stringValue(object.value(QLatin1String("id")));
    std::optional<QString> name = stringValue(object.value(QLatin1String("name")));
    // A folder whose member list holds a bad element keeps its other members;
    // the decode of the layout names the folder once for them.
    std::optional<QStringList> bundleIDs =
        stringArray(object.value(QLatin1String("bundleIDs")), QStringLiteral("bundleIDs"), nullptr);
    if (!id || !name || !bundleIDs)
        return std::nullopt;
    return LayoutFolder(std::move(*id), std::move(*name), std::move(*bundleIDs));
}

std::optional<LayoutEntry> decodeEntry(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    std::optional<QString> id = stringValue(object.value(QLatin1String("id")));
    if (!id)
        return std::nullopt;
    LayoutEntry entry(std::move(*id));

    // Optional members: absent or null mean none, any other kind fails.
    const QJsonValue appID = object.value(QLatin1String("appID"));
    if (!appID.isUndefined() && !appID.isNull()) {
        std::optional<QString> text = stringValue(appID);
        if (!text)
            return std::nullopt;
        entry.appID = std::move(*text);
    }
    const QJsonValue folder = object.value(QLatin1String("folder"));
    if (!folder.isUndefined() && !folder.isNull()) {
        if (!folder.isObject())
            return std::nullopt;
        std::optional<LayoutFolder> decoded = decodeFolder(folder.toObject());
        if (!decoded)
            return std::nullopt;
        entry.folder = std::move(*decoded);
    }
    return entry;
}

void writeEntry(JsonWriter &writer, const LayoutEntry &entry)
{
    writer.beginObject();
    if (entry.appID) {
        writer.key(u"appID");
        writer.writeString(*entry.appID);
    }
    if (entry.folder) {
        writer.key(u"folder");
        writer.beginObject();
        writer.key(u"bundleIDs");
        writer.writeStringArray(entry.folder->bundleIDs);
        writer.key(u"id");
        writer.writeString(entry.folder->id);
        writer.key(u"name");
        writer.writeString(entry.folder->name);
        writer.endObject();
    }
    writer.key(u"id");
    writer.writeString(entry.id);
    writer.endObject();
}

void logDropped(const QString &path, const QStringList &dropped)
{
    for (const QString &where : dropped)
        Log::write("[store] dropped unreadable entry file=%@ at=%@", path, where);
}

// A file read in part stays in use; the original is copied aside before the
// next save replaces it, so that what was dropped is never lost. When the copy
// cannot be made (a full disk), what was dropped lives only in the file:
// `blocked` is set so that this run never saves over it.
void keepOriginal(const QString &path, const QByteArray &bytes, bool &blocked)
{
    const QString backup = StoredFile::keepCopy(path, bytes);
    if (backup.isEmpty()) {
        blocked = true;
        Log::write("[store] partly readable file=%@ backup=none kept in place; changes are not saved this run", path);
        return;
    }
    Log::write("[store] partly readable file=%@ backup=%@", path, backup);
}

// What tells two versions of a store's file apart: equal digests mean equal
// bytes, short of a collision in a 256-bit hash.
QByteArray digestOf(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Blake2b_256);
}

// Reads `path` for a load: the decoded value, or none. A file that exists but
// `decode` rejects is logged and moved aside; one that cannot be read at all
// (no permission, not a regular file, too large), or is read in part and
// cannot be copied aside, is logged and kept in place, and `blocked` is set so
// that this run never saves over it. `known` becomes
// the identity and the digest of a file read intact.
template <typename Known, typename Decode>
auto loadFile(const QString &path, Decode decode, Known &known, bool &blocked)
    -> decltype(decode(QByteArray(), nullptr))
{
    known = {};
    const StoredFile::Contents contents = StoredFile::read(path);
    if (contents.status == StoredFile::Status::missing)
        return std::nullopt;
    if (contents.status == StoredFile::Status::unreadable) {
        blocked = true;
        Log::write("[store] unreadable file=%@ reason=%@ kept in place; changes are not saved this run", path,
                   contents.error);
        return std::nullopt;
    }
    QStringList dropped;
    if (auto decoded = decode(contents.bytes, &dropped)) {
        if (!dropped.isEmpty()) {
            logDropped(path, dropped);
            keepOriginal(path, contents.bytes, blocked);
        }
        known.identity = contents.identity;
        known.digest = digestOf(contents.bytes);
        known.readInPart = !dropped.isEmpty();
        return decoded;
    }
    const QString backup = StoredFile::setAside(path);
    Log::write("[store] unreadable file=%@ reason=%@ backup=%@", path, QStringLiteral("undecodable"),
               backup.isEmpty() ? QStringLiteral("none") : backup);
    return std::nullopt;
}

// Whether the file at `path` is still the version `known`, whose bytes have
// `knownDigest`, and those are the bytes of `digest`: a save of them would
// write the file as it is.
bool alreadyHolds(const QString &path, const std::optional<StoredFile::Identity> &known, const QByteArray &knownDigest,
                  const QByteArray &digest)
{
    return known && knownDigest == digest && StoredFile::identity(path) == known;
}

// Before `path` is replaced: a file there that cannot be decoded is moved aside
// first, and one read only in part is copied aside. False (with `error`, which
// the caller puts after the path) when a file stays in the way: one that
// cannot be read, cannot be moved, or is read in part and cannot be copied
// (which also sets `blocked`).
template <typename Decode>
bool makeReplaceable(const QString &path, Decode decode, const std::optional<StoredFile::Identity> &known,
                     bool &blocked, QString *error)
{
    if (blocked) {
        *error = QStringLiteral("could not be read whole and is kept as it is");
        return false;
    }
    if (known && StoredFile::identity(path) == known)
        return true;
    const StoredFile::Contents contents = StoredFile::read(path);
    if (contents.status == StoredFile::Status::missing)
        return true;
    if (contents.status == StoredFile::Status::unreadable) {
        *error = QStringLiteral("cannot be read (%1) and is kept as it is").arg(contents.error);
        return false;
    }
    QStringList dropped;
    if (decode(contents.bytes, &dropped)) {
        if (!dropped.isEmpty())
            keepOriginal(path, contents.bytes, blocked);
        if (blocked) {
            *error = QStringLiteral("is read in part and could not be copied aside");
            return false;
        }
        return true;
    }
    const QString backup = StoredFile::setAside(path);
    Log::write("[store] unreadable file=%@ reason=%@ backup=%@", path, QStringLiteral("undecodable"),
               backup.isEmpty() ? QStringLiteral("none") : backup);
    if (backup.isEmpty()) {
        *error = QStringLiteral("is unreadable and could not be moved aside");
        return false;
    }
    return true;
}

// Whether `bytes` are few enough for a load to read back (StoredFile::read()
// refuses a larger file, and the store then never saves over it): a save of
// more (a folder named by an imported store with megabytes of text) would
// leave a file that every later start refuses. False, with `error`, when not.
bool readableBack(const QByteArray &bytes, QString *error)
{
    if (bytes.size() <= StoredFile::kMaxReadBytes)
        return true;
    *error = QStringLiteral("%1 bytes, more than the %2 a load reads; the file there is kept")
                 .arg(bytes.size())
                 .arg(StoredFile::kMaxReadBytes);
    return false;
}

} // namespace

LayoutStore::LayoutStore(const std::optional<QString> &directory)
    : m_directory(directory && !directory->isEmpty() ? absolutePath(*directory) : resolveDirectory())
{
    // No folder of the user's to keep it in: never one derived from an unset
    // home or the root folder.
    m_inMemory = m_directory.isEmpty();
}

QString LayoutStore::resolveDirectory(const QStringList &arguments, const QProcessEnvironment &environment)
{
    const qsizetype option = arguments.indexOf(QStringLiteral("--state-dir"));
    if (option >= 0 && option + 1 < arguments.size() && !arguments.at(option + 1).isEmpty())
        return absolutePath(arguments.at(option + 1));
    const QString fromEnvironment = environment.value(QStringLiteral("APP_STATE_DIR"));
    if (!fromEnvironment.isEmpty())
        return absolutePath(fromEnvironment);
    const QString data = UserHome::baseFolder(UserHome::Base::data);
    return data.isEmpty() ? QString() : data + QStringLiteral("/Tessellon");
}

QString LayoutStore::resolveDirectory()
{
    const QStringList arguments = QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList();
    return resolveDirectory(arguments, QProcessEnvironment::systemEnvironment());
}

LayoutStore LayoutStore::inMemory()
{
    LayoutStore store(QStringLiteral("/"));
    store.m_directory.clear();
    store.m_inMemory = true;
    return store;
}

QString LayoutStore::fileURL() const
{
    return m_inMemory ? QString() : m_directory + QLatin1Char('/') + kLayoutFileName;
}

QString LayoutStore::pinnedFileURL() const
{
    return m_inMemory ? QString() : m_directory + QLatin1Char('/') + kPinnedFileName;
}

QByteArray LayoutStore::encodeLayout(const LauncherLayout &layout)
{
    JsonWriter writer(JsonWriter::Style::pretty, JsonWriter::Slashes::plain);
    qsizetype entries = 0;
    for (const LauncherLayout::Page &page : layout.pages())
        entries += page.size();
    writer.reserve(1024 + entries * 96);
    writer.beginObject();

    writer.key(u"customSources");
    writer.writeStringArray(layout.customSources);

    writer.key(u"hiddenIDs");
    QStringList hidden(layout.hiddenIDs.cbegin(), layout.hiddenIDs.cend());
    std::sort(hidden.begin(), hidden.end());
    writer.writeStringArray(hidden);

    writer.key(u"nameOverrides");
    writer.beginObject();
    for (const QString &name : JsonWriter::sortedKeys(layout.nameOverrides.keys())) {
        writer.key(name);
        writer.writeString(layout.nameOverrides.value(name));
    }
    writer.endObject();

    writer.key(u"pages");
    writer.beginArray();
    for (const LauncherLayout::Page &page : layout.pages()) {
        writer.beginArray();
        for (const LayoutEntry &entry : page)
            writeEntry(writer, entry);
        writer.endArray();
    }
    writer.endArray();

    writer.endObject();
    return writer.take();
}

std::optional<LauncherLayout> LayoutStore::decodeLayout(const QByteArray &bytes, QStringList *dropped)
{
    QStringList ignored;
    Drops drops(dropped ? dropped : &ignored);
    const std::optional<QJsonDocument> document = parseDocument(bytes, drops);
    if (!document || !document->isObject())
        return std::nullopt;
    const QJsonObject root = document->object();

    QList<LauncherLayout::Page> storedPages;
    const QJsonValue pagesValue = root.value(QLatin1String("pages"));
    if (!pagesValue.isArray()) {
        drops.add(QStringLiteral("pages"));
    } else {
        const QJsonArray pages = pagesValue.toArray();
        storedPages.reserve(pages.size());
        for (qsizetype p = 0; p < pages.size(); ++p) {
            if (!pages.at(p).isArray()) {
                drops.add(QStringLiteral("pages[%1]").arg(p));
                continue;
            }
            const QJsonArray entries = pages.at(p).toArray();
            LauncherLayout::Page page;
            page.reserve(entries.size());
            for (qsizetype e = 0; e < entries.size(); ++e) {
                std::optional<LayoutEntry> entry = decodeEntry(entries.at(e));
                if (!entry) {
                    drops.add(QStringLiteral("pages[%1][%2]").arg(p).arg(e));
                    continue;
                }
                if (entry->folder) {
                    // Members that are not text are left out of the folder.
                    const QJsonArray members = entries.at(e).toObject().value(QLatin1String("folder")).toObject()
                                                   .value(QLatin1String("bundleIDs")).toArray();
                    if (members.size() != entry->folder->bundleIDs.size())
                        drops.add(QStringLiteral("pages[%1][%2].folder.bundleIDs").arg(p).arg(e));
                }
                page.append(std::move(*entry));
            }
            storedPages.append(std::move(page));
        }
    }
    // Pages are kept exactly as stored, even none at all.
    LauncherLayout layout = LauncherLayout::asStored(std::move(storedPages));

    if (const std::optional<QStringList> hiddenIDs =
            stringArray(root.value(QLatin1String("hiddenIDs")), QStringLiteral("hiddenIDs"), &drops))
        layout.hiddenIDs = QSet<QString>(hiddenIDs->cbegin(), hiddenIDs->cend());
    else
        drops.add(QStringLiteral("hiddenIDs"));

    const QJsonValue overridesValue = root.value(QLatin1String("nameOverrides"));
    if (!overridesValue.isObject()) {
        drops.add(QStringLiteral("nameOverrides"));
    } else {
        const QJsonObject overrides = overridesValue.toObject();
        for (auto it = overrides.constBegin(); it != overrides.constEnd(); ++it) {
            std::optional<QString> name = stringValue(it.value());
            if (!name || !QStringView(it.key()).isValidUtf16()) {
                drops.add(QStringLiteral("nameOverrides[%1]").arg(it.key()));
                continue;
            }
            layout.nameOverrides.insert(it.key(), std::move(*name));
        }
    }

    if (std::optional<QStringList> customSources =
            stringArray(root.value(QLatin1String("customSources")), QStringLiteral("customSources"), &drops))
        layout.customSources = std::move(*customSources);
    else
        drops.add(QStringLiteral("customSources"));
    return layout;
}

QByteArray LayoutStore::encodePinned(const QStringList &pinned)
{
    JsonWriter writer(JsonWriter::Style::compact, JsonWriter::Slashes::escaped);
    writer.writeStringArray(pinned);
    return writer.take();
}

std::optional<QStringList> LayoutStore::decodePinned(const QByteArray &bytes, QStringList *dropped)
{
    QStringList ignored;
    Drops drops(dropped ? dropped : &ignored);
    const std::optional<QJsonDocument> document = parseDocument(bytes, drops);
    if (!document || !document->isArray())
        return std::nullopt;
    return stringArray(QJsonValue(document->array()), QStringLiteral("pinned"), &drops);
}

std::optional<LayoutStore::ReadAhead> LayoutStore::readAhead(const QString &directory)
{
    if (directory.isEmpty())
        return std::nullopt;
    const QString path = LayoutStore(directory).fileURL();
    const StoredFile::Contents contents = StoredFile::read(path);
    if (contents.status != StoredFile::Status::ok || !contents.identity)
        return std::nullopt;
    QStringList dropped;
    std::optional<LauncherLayout> layout = decodeLayout(contents.bytes, &dropped);
    if (!layout || !dropped.isEmpty())
        return std::nullopt;
    return ReadAhead{path, *contents.identity, digestOf(contents.bytes), std::move(*layout)};
}

LauncherLayout LayoutStore::load(std::optional<ReadAhead> ahead)
{
    if (m_inMemory)
        return decodeLayout(m_layoutFile.held).value_or(LauncherLayout::empty());
    // As a load of its bytes would have found them, had it read them now.
    if (ahead && ahead->path == fileURL() && StoredFile::identity(fileURL()) == ahead->identity) {
        m_layoutFile.known = Known{ahead->identity, std::move(ahead->digest)};
        return std::move(ahead->layout);
    }
    if (std::optional<LauncherLayout> layout =
            loadFile(fileURL(), &LayoutStore::decodeLayout, m_layoutFile.known, m_layoutFile.blocked))
        return std::move(*layout);
    return LauncherLayout::empty();
}

template <typename Decode>
bool LayoutStore::writeFile(const QString &path, const QByteArray &bytes, Decode decode, FileState &file,
                            QString *error)
{
    if (m_inMemory) {
        file.held = bytes;
        return true;
    }
    const QByteArray digest = digestOf(bytes);
    if (!file.blocked && alreadyHolds(path, file.known.identity, file.known.digest, digest))
        return true;
    const bool written = readableBack(bytes, error)
                         && makeReplaceable(path, decode, file.known.identity, file.blocked, error)
                         && StoredFile::writeAtomically(path, bytes, error, m_writer);
    file.known = written ? Known{StoredFile::identity(path), digest} : Known{};
    return written;
}

bool LayoutStore::save(const LauncherLayout &layout)
{
    QString error;
    if (writeFile(fileURL(), encodeLayout(layout), &LayoutStore::decodeLayout, m_layoutFile, &error))
        return true;
    // The same text in every interface language. The file is named: a
    // reason such as "Permission denied" alone leaves the user guessing
    // which folder to fix.
    Log::write("[Tessellon] 布局保存失败: %@: %@", fileURL(), error);
    return false;
}

bool LayoutStore::holdsLayout() const
{
    if (m_inMemory)
        return !m_layoutFile.held.isEmpty();
    return !m_layoutFile.blocked && m_layoutFile.known.identity.has_value() && !m_layoutFile.known.readInPart;
}

void LayoutStore::removeLeftoverTemporaryFiles() const
{
    if (m_inMemory)
        return;
    const QStringList names{kLayoutFileName, kPinnedFileName, QFileInfo(LayoutBackup::pathFor(fileURL())).fileName()};
    for (const QString &removed : StoredFile::removeLeftoverTemporaries(m_directory, names))
        Log::write("[store] removed leftover temporary file=%@", removed);
}

QStringList LayoutStore::loadPinned()
{
    if (m_inMemory)
        return decodePinned(m_pinnedFile.held).value_or(QStringList());
    if (std::optional<QStringList> pinned =
            loadFile(pinnedFileURL(), &LayoutStore::decodePinned, m_pinnedFile.known, m_pinnedFile.blocked))
        return std::move(*pinned);
    return {};
}

bool LayoutStore::savePinned(const QStringList &pinned)
{
    QString error;
    return writeFile(pinnedFileURL(), encodePinned(pinned), &LayoutStore::decodePinned, m_pinnedFile, &error);
}
