#include "app_scanner.h"

#include "foundation/log.h"
#include "foundation/property_list.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <QVariant>
#include <QVariantMap>

#include <algorithm>
#include <atomic>
#include <map>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace {

// Real Info.plists are a few kilobytes; anything this large is not one and
// would only cost memory to read.
constexpr qint64 kMaxInfoPlistBytes = 16 * 1024 * 1024;

// Bundles carry a deeper structure of their own; the scan looks into the root
// and two folder levels below it, no further.
constexpr int kMaxFolderDepth = 2;

const QLatin1StringView kHelperWords[] = {
    QLatin1StringView("helper"), QLatin1StringView("updater"), QLatin1StringView("uninstall"),
    QLatin1StringView("installer"), QLatin1StringView("agent"), QLatin1StringView("service"),
    QLatin1StringView("crash"), QLatin1StringView("login"), QLatin1StringView("privileged"),
    QLatin1StringView("setup"), QLatin1StringView("daemon"),
};

bool endsWithApp(const QString &name)
{
    return name.endsWith(QLatin1StringView(".app"), Qt::CaseSensitive);
}

// The name without its last extension; a leading dot starts no extension.
QString withoutExtension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

QString lastComponent(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// A scan root as an absolute path without trailing slashes, so that bundle
// paths are joined the same way whichever form the caller gave.
QString rootPath(const QString &directory)
{
    QString path = QDir::isAbsolutePath(directory) ? directory : QDir::current().absoluteFilePath(directory);
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString joined(const QString &directory, const QString &name)
{
    return directory.endsWith(QLatin1Char('/')) ? directory + name : directory + QLatin1Char('/') + name;
}

bool isDirectory(const QByteArray &path)
{
    // Follows symbolic links: a link to a bundle counts as the bundle.
    struct stat status;
    return ::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool isDirectory(const QString &path)
{
    return isDirectory(QFile::encodeName(path));
}

// The names in a folder as the file system stores and lists them (unsorted,
// hidden ones included); none for a folder that is missing or unreadable.
std::vector<QByteArray> entryNames(const QString &folder)
{
    std::vector<QByteArray> names;
    DIR *listing = ::opendir(QFile::encodeName(folder).constData());
    if (!listing)
        return names;
    while (const dirent *entry = ::readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    ::closedir(listing);
    return names;
}

// A file name for the log: its bytes that are not UTF-8 as \xHH.
QString printableName(const QByteArray &raw)
{
    QString name;
    for (qsizetype at = 0; at < raw.size();) {
        const quint8 lead = quint8(raw.at(at));
        const qsizetype length = lead < 0x80            ? 1
                                 : (lead >> 5) == 0x06 ? 2
                                 : (lead >> 4) == 0x0E ? 3
                                 : (lead >> 3) == 0x1E ? 4
                                                       : 0;
        if (length > 0 && at + length <= raw.size()) {
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString character = decoder(QByteArrayView(raw).sliced(at, length));
            if (!decoder.hasError()) {
                name += character;
                at += length;
                continue;
            }
        }
        name += QStringLiteral("\\x%1").arg(uint(lead), 2, 16, QLatin1Char('0'));
        ++at;
    }
    return name;
}

// A directory as the file system knows it, whichever path reaches it.
using DirectoryKey = std::pair<quint64, quint64>;

// The directory at `path` (symbolic links followed), or nothing when it is
// none.
std::optional<DirectoryKey> directoryKey(const QString &path)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return std::nullopt;
    return DirectoryKey(quint64(status.st_dev), quint64(status.st_ino));
}

// The name the file browser would show. Linux keeps no localized names for
// bundles, so this is the file name itself, extension shown.
QString displayNameAtPath(const QString &path)
{
    return lastComponent(path);
}

} // namespace

// A folder named "*.app" without an Info.plist is common (a bundle half
// deleted, a folder merely named so), and a scan may meet thousands of them:
// one line gives their number and the first few paths.
struct AppScanner::MissingInfoPlists
{
    int count = 0;
    QStringList first;

    void add(const QString &bundlePath)
    {
        ++count;
        if (first.size() < missingInfoPlistsNamed)
            first.append(bundlePath);
    }

    void log() const
    {
        if (count == 0)
            return;
        const QString more = count > first.size() ? QStringLiteral(" …") : QString();
        Log::write("[scan] skipped count=%d reason=no-info-plist paths=%@%@", count, first.join(QStringLiteral(", ")),
                   more);
    }
};

namespace {

// Why a bundle gave no record, as the scan reports it.
enum class Skip { none, noInfoPlist, badInfoPlist };

// The Info.plist of a bundle, or why there is none to use. Logs nothing, so
// that bundles can be read on several threads and reported in order.
std::optional<QVariantMap> readInfoPlist(const QString &bundlePath, Skip &skip)
{
    const QString plistPath = bundlePath + QLatin1StringView("/Contents/Info.plist");
    const QFileInfo info(plistPath);
    if (!info.exists()) {
        skip = Skip::noInfoPlist;
        return std::nullopt;
    }
    // Only regular files are read: opening a FIFO or a device would block or
    // never end.
    if (!info.isFile() || info.size() > kMaxInfoPlistBytes) {
        skip = Skip::badInfoPlist;
        return std::nullopt;
    }
    // Only the keys the scan decides by are converted.
    static const QStringList keys = {
        QStringLiteral("CFBundlePackageType"),
        QStringLiteral("LSUIElement"),
        QStringLiteral("LSBackgroundOnly"),
        QStringLiteral("CFBundleIdentifier"),
    };
    std::optional<QVariantMap> parsed = PropertyList::parseFileKeys(plistPath, keys);
    if (!parsed)
        skip = Skip::badInfoPlist;
    return parsed;
}

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// LSUIElement: the Boolean true or any non-zero number hides the application.
bool isTrueOrNonZero(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (isNumber(value))
        return value.toDouble() != 0.0;
    return false;
}

// LSBackgroundOnly: the Boolean true, or a number that is exactly 1.
bool isTrueOrOne(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (isNumber(value))
        return value.toDouble() == 1.0;
    return false;
}

} // namespace

// What one walk has seen: a link back to a folder above it, or two links to
// one folder, would otherwise walk that folder again under another path, read
// each bundle in it again and could record the looped path as the bundle's.
struct AppScanner::Walk
{
    // Each folder with the shallowest level it was listed at: one met again
    // as deep or deeper has nothing new to give.
    std::map<DirectoryKey, int> folders;
    std::set<DirectoryKey> bundles;
    // Each folder listed, once, in the order listed.
    QStringList listed;
};

const QStringList &AppScanner::defaultDirectories()
{
    static const QStringList directories = {
        QStringLiteral("/Applications"),
        QStringLiteral("/System/Applications"),
        QStringLiteral("/System/Applications/Utilities"),
        QStringLiteral("/System/Library/CoreServices/Applications"),
        QDir::homePath() + QStringLiteral("/Applications"),
    };
    return directories;
}

AppScanner::AppScanner(QStringList directories)
    : m_directories(std::move(directories))
{
}

QList<AppItem> AppScanner::scan(const QStringList &extraDirectories, QStringList *listedFolders) const
{
    QStringList bundles;
    Walk walk;
    const QStringList roots = m_directories + extraDirectories;
    for (const QString &root : roots) {
        // An empty entry would otherwise mean the working directory.
        if (!root.isEmpty())
            bundles += applicationPaths(rootPath(root), 0, walk);
    }
    if (listedFolders != nullptr)
        *listedFolders = walk.listed;

    // The walk has just seen that every bundle is a directory.
    const std::vector<Inspection> inspected = inspectAll(bundles);
    QList<AppItem> found;
    QSet<QString> seen;
    MissingInfoPlists missing;
    for (qsizetype i = 0; i < bundles.size(); ++i) {
        const Inspection &inspection = inspected[size_t(i)];
        report(inspection, bundles[i], &missing);
        if (!inspection.item)
            continue;
        const QString key = inspection.item->stableID();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        found.append(*inspection.item);
    }
    missing.log();
    return found;
}

std::vector<AppScanner::Inspection> AppScanner::inspectAll(const QStringList &bundles)
{
    const size_t count = size_t(bundles.size());
    std::vector<Inspection> results(count);
    // Reading and parsing an Info.plist costs tens of microseconds, and the
    // scan stands between the start and the first drawn grid: the bundles are
    // shared out among a few threads, each taking the next one not yet taken,
    // and the results keep the walk's order.
    std::atomic<size_t> next{0};
    const auto work = [&bundles, &results, &next, count] {
        for (size_t i = next.fetch_add(1, std::memory_order_relaxed); i < count;
             i = next.fetch_add(1, std::memory_order_relaxed))
            results[i] = inspect(bundles[qsizetype(i)]);
    };
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t helpers = std::min({count / bundlesPerThread, cores - 1, maximumScanThreads - 1});
    {
        std::vector<std::jthread> threads;
        threads.reserve(helpers);
        for (size_t i = 0; i < helpers; ++i)
            threads.emplace_back(work);
        work();
    }
    return results;
}

AppScanner::Inspection AppScanner::inspect(const QString &path)
{
    Inspection inspection;
    Skip skip = Skip::none;
    const std::optional<QVariantMap> info = readInfoPlist(path, skip);
    inspection.noInfoPlist = skip == Skip::noInfoPlist;
    inspection.badInfoPlist = skip == Skip::badInfoPlist;
    if (!info)
        return inspection;

    const QVariant packageType = info->value(QStringLiteral("CFBundlePackageType"));
    if (packageType.typeId() == QMetaType::QString && packageType.toString() != QLatin1StringView("APPL"))
        return inspection;
    if (isTrueOrNonZero(info->value(QStringLiteral("LSUIElement"))))
        return inspection;
    if (isTrueOrOne(info->value(QStringLiteral("LSBackgroundOnly"))))
        return inspection;
    const QString fileName = lastComponent(path);
    const QString baseName = withoutExtension(fileName);
    if (isHelperName(baseName))
        return inspection;

    const QVariant identifier = info->value(QStringLiteral("CFBundleIdentifier"));
    const QString bundleID = identifier.typeId() == QMetaType::QString ? identifier.toString() : QString();

    QString name = displayNameAtPath(path);
    if (name.toLower().endsWith(QLatin1StringView(".app")))
        name.chop(4);
    if (name.isEmpty())
        name = baseName;

    const bool isSystemApp = path.startsWith(QLatin1StringView("/System/"));
    inspection.item = AppItem(bundleID, name, path, isSystemApp);
    return inspection;
}

void AppScanner::report(const Inspection &inspection, const QString &path, MissingInfoPlists *missing)
{
    if (inspection.noInfoPlist) {
        if (missing != nullptr)
            missing->add(path);
        else
            Log::write("[scan] skipped path=%@ reason=no-info-plist", path);
    } else if (inspection.badInfoPlist) {
        Log::write("[scan] skipped path=%@ reason=bad-info-plist", path);
    }
}

QList<QUrl> AppScanner::applications(const QUrl &directory, int depth) const
{
    QList<QUrl> urls;
    if (!directory.isLocalFile())
        return urls;
    const QString path = directory.toLocalFile();
    if (path.isEmpty())
        return urls;
    Walk walk;
    for (const QString &bundle : applicationPaths(rootPath(path), depth, walk))
        urls.append(QUrl::fromLocalFile(bundle));
    return urls;
}

QStringList AppScanner::applicationPaths(const QString &directory, int depth, Walk &walk) const
{
    QStringList result;
    listFolder(directory, depth, walk, result);
    return result;
}

// Depth first, in the order the file system lists each folder: the first
// bundle met for an identifier wins, wherever it sits.
void AppScanner::listFolder(const QString &folder, int depth, Walk &walk, QStringList &result) const
{
    if (depth > kMaxFolderDepth)
        return;
    const std::optional<DirectoryKey> self = directoryKey(folder);
    if (!self)
        return;
    // A folder already listed at this level or above: a link back to it (a
    // loop, its listing is still open above) or a second way to it, which has
    // nothing new to give. Met again higher up, it is listed again, since its
    // deeper folders are now within reach.
    if (const auto listed = walk.folders.find(*self); listed != walk.folders.end() && listed->second <= depth)
        return;
    if (walk.folders.find(*self) == walk.folders.end())
        walk.listed.append(folder);
    walk.folders[*self] = depth;

    for (const QByteArray &raw : entryNames(folder)) {
        const QString name = QFile::decodeName(raw);
        const bool enterable = !name.startsWith(QLatin1Char('.')) && !name.endsWith(QLatin1StringView(".framework"));
        if (!endsWithApp(name) && (depth >= kMaxFolderDepth || !enterable))
            continue;
        const QString child = joined(folder, name);
        // A name that is not valid UTF-8 has no path the rest of the launcher
        // could open it by: said once, then passed over.
        if (QFile::encodeName(name) != raw) {
            if (isDirectory(QFile::encodeName(folder) + '/' + raw))
                Log::write("[scan] skipped path=%@ reason=name-not-utf8", joined(folder, printableName(raw)));
            continue;
        }
        if (endsWithApp(name)) {
            // A bundle is never entered, so bundles nested in it stay unseen.
            // Each real bundle is recorded once, under the path it was first
            // met by, however many links lead to it.
            const std::optional<DirectoryKey> bundle = directoryKey(child);
            if (bundle && walk.bundles.insert(*bundle).second)
                result.append(child);
        } else if (isDirectory(child)) {
            listFolder(child, depth + 1, walk, result);
        }
    }
}

std::optional<AppItem> AppScanner::makeItem(const QUrl &url) const
{
    if (!url.isLocalFile())
        return std::nullopt;
    QString path = url.toLocalFile();
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path.isEmpty())
        return std::nullopt;
    return makeItemAtPath(path, false);
}

std::optional<AppItem> AppScanner::makeItemAtPath(const QString &path, bool knownDirectory,
                                                  MissingInfoPlists *missing) const
{
    if (!knownDirectory && !isDirectory(path))
        return std::nullopt;
    Inspection inspection = inspect(path);
    report(inspection, path, missing);
    return std::move(inspection.item);
}

bool AppScanner::isHelperName(const QString &name)
{
    const QString lower = name.toLower();
    for (const QLatin1StringView word : kHelperWords) {
        if (lower.contains(word))
            return true;
    }
    return false;
}
