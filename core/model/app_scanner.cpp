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
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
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

// Sized exactly: every bundle's path is kept for as long as the launcher
// runs, and appending to a copy of the directory would give each one the
// spare room of a growing string, a hundred bytes a bundle.
QString joined(const QString &directory, const QString &name)
{
    const bool separated = directory.endsWith(QLatin1Char('/'));
    QString path;
    path.reserve(directory.size() + (separated ? 0 : 1) + name.size());
    path.append(directory);
    if (!separated)
        path.append(QLatin1Char('/'));
    path.append(name);
    return path;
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

// Whether the walk looks at a name in a folder at `depth` at all: bundles at
// every level, and above the deepest level the folders it may enter.
bool isLookedAt(const QString &name, int depth)
{
    const bool enterable = !name.startsWith(QLatin1Char('.')) && !name.endsWith(QLatin1StringView(".framework"));
    return endsWithApp(name) || (depth < kMaxFolderDepth && enterable);
}

// A name in a folder the walk looks at, with the directory it leads to
// (symbolic links followed) when it leads to one.
struct FolderEntry
{
    QByteArray raw;
    QString name;
    // The name is valid UTF-8: a path the rest of the launcher can open.
    bool utf8 = true;
    std::optional<DirectoryKey> directory;
};

// The names in `folder` the walk looks at at `depth`, in the order the file
// system lists them; where each leads is still to be looked up.
std::vector<FolderEntry> lookedAtNames(const QString &folder, int depth)
{
    std::vector<FolderEntry> entries;
    for (QByteArray &raw : entryNames(folder)) {
        QString name = QFile::decodeName(raw);
        if (!isLookedAt(name, depth))
            continue;
        const bool utf8 = QFile::encodeName(name) == raw;
        entries.push_back(FolderEntry{std::move(raw), std::move(name), utf8, std::nullopt});
    }
    return entries;
}

// Looks up where an entry of `folder` leads. Whichever path reached the
// folder, its entries lead to the same places: the names are plain names.
void resolve(const QString &folder, FolderEntry &entry)
{
    const QByteArray path =
        entry.utf8 ? QFile::encodeName(joined(folder, entry.name)) : QFile::encodeName(folder) + '/' + entry.raw;
    struct stat status;
    if (::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode))
        entry.directory = DirectoryKey(quint64(status.st_dev), quint64(status.st_ino));
}

std::vector<FolderEntry> readFolder(const QString &folder, int depth)
{
    std::vector<FolderEntry> entries = lookedAtNames(folder, depth);
    for (FolderEntry &entry : entries)
        resolve(folder, entry);
    return entries;
}

size_t usableThreads(size_t wanted)
{
    return std::min(wanted, AppScanner::maximumScanThreads);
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
    // Each folder listed, once, in the order listed, and the directory it is.
    QStringList listed;
    std::vector<DirectoryKey> listedKeys;
    // The folders watched for changes are only so many, and the walk lists
    // a whole root before it comes to the next: in the order listed, one
    // root of many folders would leave the roots after it unwatched. So the
    // shallowest level a folder was listed at comes first, the roots before
    // anything below them, and each level keeps the order listed.
    QStringList shallowestFirst() const
    {
        std::vector<qsizetype> order(size_t(listed.size()));
        std::iota(order.begin(), order.end(), qsizetype(0));
        std::stable_sort(order.begin(), order.end(), [this](qsizetype a, qsizetype b) {
            return folders.at(listedKeys[size_t(a)]) < folders.at(listedKeys[size_t(b)]);
        });
        QStringList result;
        result.reserve(listed.size());
        for (const qsizetype at : order)
            result.append(listed.at(at));
        return result;
    }
    // The folders as already read on several threads, when they were.
    const ReadAhead *readAhead = nullptr;
};

// Reads every folder a walk of the roots could list, and looks up where each
// of their entries leads, on several threads at once: one thread listing a
// folder of thousands of bundles and looking up each of them one after the
// other is most of a large scan. The walk itself then runs over what was
// read, in its own order, so that it makes the very decisions (and the log
// lines) a walk of the file system would.
class AppScanner::ReadAhead
{
public:
    void run(const QStringList &roots, size_t threads)
    {
        {
            const std::lock_guard lock(m_mutex);
            for (const QString &root : roots) {
                if (const std::optional<DirectoryKey> key = directoryKey(root); key && claim(*key, 0))
                    push(Task{root, *key, 0, nullptr, 0, 0});
            }
        }
        std::vector<std::jthread> helpers;
        for (size_t i = 1; i < threads; ++i)
            helpers.emplace_back([this] { work(); });
        work();
    }

    // The entries of the folder `key` for a walk at `depth`, when they were
    // read for that level or a shallower one (which looked at more).
    const std::vector<FolderEntry> *entries(const DirectoryKey &key, int depth) const
    {
        const auto found = m_listings.find(key);
        if (found == m_listings.end() || found->second->depth > depth)
            return nullptr;
        return &found->second->entries;
    }

private:
    // Entries are looked up in slices of this many, so that the threads share
    // a single large folder.
    static constexpr size_t kSlice = 64;

    struct Listing
    {
        int depth = 0;
        std::vector<FolderEntry> entries;
    };
    // Lists a folder (no listing yet) or looks up a slice of its entries.
    struct Task
    {
        QString folder;
        DirectoryKey key;
        int depth = 0;
        std::shared_ptr<Listing> listing;
        size_t begin = 0;
        size_t end = 0;
    };

    // A folder is read once for the shallowest level it is reached at; met
    // again as deep or deeper it has nothing new to give. Holds m_mutex.
    bool claim(const DirectoryKey &key, int depth)
    {
        const auto [at, fresh] = m_claimed.try_emplace(key, depth);
        if (!fresh && at->second <= depth)
            return false;
        at->second = depth;
        return true;
    }

    void push(Task task)
    {
        m_tasks.push_back(std::move(task));
        ++m_unfinished;
    }

    void work()
    {
        for (;;) {
            Task task;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return !m_tasks.empty() || m_unfinished == 0; });
                if (m_tasks.empty())
                    return;
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            if (task.listing)
                lookUp(task);
            else
                list(task);
        }
    }

    void list(const Task &task)
    {
        auto listing = std::make_shared<Listing>();
        listing->depth = task.depth;
        listing->entries = lookedAtNames(task.folder, task.depth);
        const size_t count = listing->entries.size();
        const std::lock_guard lock(m_mutex);
        std::shared_ptr<Listing> &kept = m_listings[task.key];
        if (!kept || kept->depth > task.depth)
            kept = listing;
        for (size_t begin = 0; begin < count; begin += kSlice)
            push(Task{task.folder, task.key, task.depth, listing, begin, std::min(count, begin + kSlice)});
        finish(count > 0);
    }

    void lookUp(const Task &task)
    {
        std::vector<std::pair<QString, DirectoryKey>> folders;
        for (size_t i = task.begin; i < task.end; ++i) {
            FolderEntry &entry = task.listing->entries[i];
            resolve(task.folder, entry);
            if (entry.directory && entry.utf8 && !endsWithApp(entry.name) && task.depth < kMaxFolderDepth)
                folders.emplace_back(joined(task.folder, entry.name), *entry.directory);
        }
        const std::lock_guard lock(m_mutex);
        bool more = false;
        for (auto &[folder, key] : folders) {
            if (claim(key, task.depth + 1)) {
                push(Task{std::move(folder), key, task.depth + 1, nullptr, 0, 0});
                more = true;
            }
        }
        finish(more);
    }

    // Holds m_mutex: the task just run is done, and `more` were queued.
    void finish(bool more)
    {
        if (--m_unfinished == 0 || more)
            m_wake.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Task> m_tasks;
    size_t m_unfinished = 0;
    std::map<DirectoryKey, int> m_claimed;
    std::map<DirectoryKey, std::shared_ptr<Listing>> m_listings;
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
    : m_directories(std::move(directories)),
      // More threads than processors would only take turns.
      m_threads(std::max(1u, std::thread::hardware_concurrency()))
{
}

QList<AppItem> AppScanner::scan(const QStringList &extraDirectories, QStringList *listedFolders,
                                const Progress &progress) const
{
    QStringList roots;
    for (const QString &root : m_directories + extraDirectories) {
        // An empty entry would otherwise mean the working directory.
        if (!root.isEmpty())
            roots.append(rootPath(root));
    }
    Walk walk;
    ReadAhead readAhead;
    if (const size_t threads = usableThreads(m_threads); threads > 1) {
        readAhead.run(roots, threads);
        walk.readAhead = &readAhead;
    }
    QStringList bundles;
    for (const QString &root : std::as_const(roots))
        bundles += applicationPaths(root, 0, walk);
    if (listedFolders != nullptr)
        *listedFolders = walk.shallowestFirst();

    // The walk has just seen that every bundle is a directory.
    const std::vector<Inspection> inspected = inspectAll(bundles, progress);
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

std::vector<AppScanner::Inspection> AppScanner::inspectAll(const QStringList &bundles, const Progress &progress) const
{
    const size_t count = size_t(bundles.size());
    std::vector<Inspection> results(count);
    // Reading and parsing an Info.plist costs tens of microseconds, and the
    // scan stands between the start and the first drawn grid: the bundles are
    // shared out among a few threads in short runs, each thread taking the
    // next run not yet taken, and the results keep the walk's order.
    constexpr size_t kRun = 16;
    const size_t runs = (count + kRun - 1) / kRun;
    const std::unique_ptr<std::atomic<bool>[]> done(new std::atomic<bool>[runs]());
    std::atomic<size_t> next{0};
    // The runs handed to `progress` so far: always a beginning of the walk's
    // order, so that what it was given is final.
    std::mutex handing;
    size_t handed = 0;
    QSet<QString> handedIDs;
    const auto handOut = [&] {
        const std::lock_guard lock(handing);
        QList<AppItem> more;
        for (; handed < runs && done[handed].load(std::memory_order_acquire); ++handed) {
            for (size_t i = handed * kRun; i < std::min(count, (handed + 1) * kRun); ++i) {
                const std::optional<AppItem> &item = results[i].item;
                if (item && !handedIDs.contains(item->stableID())) {
                    handedIDs.insert(item->stableID());
                    more.append(*item);
                }
            }
        }
        if (!more.isEmpty())
            progress(more);
    };
    const auto work = [&] {
        for (size_t run = next.fetch_add(1, std::memory_order_relaxed); run < runs;
             run = next.fetch_add(1, std::memory_order_relaxed)) {
            for (size_t i = run * kRun; i < std::min(count, (run + 1) * kRun); ++i)
                results[i] = inspect(bundles[qsizetype(i)]);
            done[run].store(true, std::memory_order_release);
            if (progress)
                handOut();
        }
    };
    const size_t helpers = std::min(count / bundlesPerThread, usableThreads(m_threads) - 1);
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
    if (depth > kMaxFolderDepth)
        return result;
    if (const std::optional<DirectoryKey> self = directoryKey(directory))
        listFolder(directory, *self, depth, walk, result);
    return result;
}

// Depth first, in the order the file system lists each folder: the first
// bundle met for an identifier wins, wherever it sits.
void AppScanner::listFolder(const QString &folder, const DirectoryKey &self, int depth, Walk &walk,
                            QStringList &result) const
{
    // A folder already listed at this level or above: a link back to it (a
    // loop, its listing is still open above) or a second way to it, which has
    // nothing new to give. Met again higher up, it is listed again, since its
    // deeper folders are now within reach.
    if (const auto listed = walk.folders.find(self); listed != walk.folders.end() && listed->second <= depth)
        return;
    if (walk.folders.find(self) == walk.folders.end()) {
        walk.listed.append(folder);
        walk.listedKeys.push_back(self);
    }
    walk.folders[self] = depth;

    std::vector<FolderEntry> read;
    const std::vector<FolderEntry> *entries = walk.readAhead ? walk.readAhead->entries(self, depth) : nullptr;
    if (entries == nullptr) {
        read = readFolder(folder, depth);
        entries = &read;
    }
    for (const FolderEntry &entry : *entries) {
        // Read ahead for a shallower level, the listing holds more names.
        if (!isLookedAt(entry.name, depth))
            continue;
        // A name that is not valid UTF-8 has no path the rest of the launcher
        // could open it by: said once, then passed over.
        if (!entry.utf8) {
            if (entry.directory)
                Log::write("[scan] skipped path=%@ reason=name-not-utf8", joined(folder, printableName(entry.raw)));
            continue;
        }
        const QString child = joined(folder, entry.name);
        if (endsWithApp(entry.name)) {
            // A bundle is never entered, so bundles nested in it stay unseen.
            // Each real bundle is recorded once, under the path it was first
            // met by, however many links lead to it.
            if (entry.directory && walk.bundles.insert(*entry.directory).second)
                result.append(child);
        } else if (entry.directory) {
            listFolder(child, *entry.directory, depth + 1, walk, result);
        }
    }
}

bool AppScanner::isWithinReach(const QString &root, const QString &bundlePath)
{
    if (root.isEmpty() || !QDir::isAbsolutePath(bundlePath) || QDir::cleanPath(bundlePath) != bundlePath)
        return false;
    const QString top = rootPath(root);
    const QString prefix = top.endsWith(QLatin1Char('/')) ? top : top + QLatin1Char('/');
    if (!bundlePath.startsWith(prefix))
        return false;
    const QStringList parts = bundlePath.mid(prefix.size()).split(QLatin1Char('/'));
    if (parts.size() > kMaxFolderDepth + 1 || !endsWithApp(parts.last()))
        return false;
    // Each folder on the way is one the walk enters at its level: no bundle,
    // no hidden folder, no framework.
    for (qsizetype depth = 0; depth + 1 < parts.size(); ++depth) {
        if (endsWithApp(parts.at(depth)) || !isLookedAt(parts.at(depth), int(depth)))
            return false;
    }
    return true;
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
