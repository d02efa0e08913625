#include "folder_readings.h"

#include "session/first_page_hint.h"

#include "model/app_scanner.h"
#include "model/search_index.h"

#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <utility>

struct FolderReading::Progress
{
    std::mutex mutex;
    std::condition_variable grown;
    QList<AppItem> found;
    QSet<QString> foundIDs;
    // Read ahead of the walk, where the last whole reading found the first
    // page's applications.
    QList<AppItem> hinted;
    QSet<QString> hintedIDs;
    bool done = false;
    // Called on the reading's thread once it is done, by whoever holds the
    // reading.
    std::function<void()> whenDone;
};

namespace {

// Reads the bundles the hint names where the walk of the folders this
// reading reads could meet them, and keeps those that still hold the
// application named: whatever else the file says is not read.
QList<AppItem> readHintedApps(const QString &hintFile, const QStringList &roots)
{
    const QHash<QString, QString> hint = FirstPageHint::read(hintFile);
    QList<AppItem> found;
    if (hint.isEmpty())
        return found;
    const AppScanner scanner(roots);
    for (auto it = hint.cbegin(); it != hint.cend(); ++it) {
        if (std::none_of(roots.cbegin(), roots.cend(),
                         [&](const QString &root) { return AppScanner::isWithinReach(root, it.value()); }))
            continue;
        if (std::optional<AppItem> app = scanner.makeItem(QUrl::fromLocalFile(it.value()));
            app && app->stableID() == it.key())
            found.append(std::move(*app));
    }
    return found;
}

// How far before a reading began a folder's modification time may lie and
// still be a change made after: the file system stamps times from a clock
// that lags the one read here by up to a tick, and some keep whole seconds
// only (two on FAT).
constexpr qint64 kFolderTimeSlackMs = 2000;

// Whether `info`, a folder, was modified after `began` (less the slack).
bool modifiedSince(const QFileInfo &info, const QDateTime &began)
{
    return info.lastModified() >= began.addMSecs(-kFolderTimeSlackMs);
}

// Whether one of `folders`, which a reading listed, is gone or was modified
// since it began: the walk may have listed it before a bundle came or went.
bool folderChangedSince(const QStringList &folders, const QDateTime &began)
{
    return std::any_of(folders.cbegin(), folders.cend(), [&](const QString &folder) {
        const QFileInfo info(folder);
        return !info.isDir() || modifiedSince(info, began);
    });
}

} // namespace

FolderReadings::FolderReadings(Reader reader, QStringList directories, QObject *parent)
    : QObject(parent), m_reader(std::move(reader)), m_directories(std::move(directories))
{
}

FolderReadings::~FolderReadings() = default;

// ---------------------------------------------------------------- beginning

FolderReading FolderReadings::beginReading(const Reader &reader, const QStringList &directories,
                                           const QStringList &customSources,
                                           const QHash<QString, QString> &nameOverrides, const QString &hintFile)
{
    FolderReading reading{
        directories, customSources, QDateTime::currentDateTimeUtc(), std::make_shared<FolderReading::Progress>(), {}};
    reading.result = std::async(std::launch::async, [reader, directories, customSources, nameOverrides, hintFile,
                                                     progress = reading.progress] {
        if (const QList<AppItem> hinted = readHintedApps(hintFile, directories + customSources); !hinted.isEmpty()) {
            const std::lock_guard lock(progress->mutex);
            progress->hinted = hinted;
            for (const AppItem &app : hinted)
                progress->hintedIDs.insert(app.stableID());
            progress->grown.notify_all();
        }
        return readFolders(reader, directories, customSources, nameOverrides, progress.get());
    });
    return reading;
}

FolderReading FolderReadings::readAhead(const QStringList &directories, const QStringList &customSources,
                                        const Reader &reader, const QString &hintFile)
{
    return beginReading(reader, directories, customSources, {}, hintFile);
}

FolderScan FolderReadings::readFolders(const Reader &reader, const QStringList &directories,
                                       const QStringList &customSources, const QHash<QString, QString> &nameOverrides,
                                       FolderReading::Progress *progress)
{
    AppScanner::Progress found;
    if (progress) {
        found = [progress](const QList<AppItem> &more) {
            const std::lock_guard lock(progress->mutex);
            progress->found += more;
            for (const AppItem &app : more)
                progress->foundIDs.insert(app.stableID());
            progress->grown.notify_all();
        };
    }
    FolderScan result;
    for (const QString &root : directories + customSources) {
        if (!root.isEmpty() && !QFileInfo(root).isDir())
            result.missingRoots.append(root);
    }
    result.apps = reader ? reader(directories, customSources, &result.folders, found)
                         : AppScanner(directories).scan(customSources, &result.folders, found);
    // The list grew as the bundles came in. The index and the session keep
    // it for as long as the launcher runs, sharing it: without the spare
    // room, and before the index takes its share, so that no one makes a
    // copy of their own to drop it.
    result.apps.squeeze();
    result.index = std::make_shared<const SearchIndex>(result.apps, nameOverrides);
    if (progress) {
        std::function<void()> whenDone;
        {
            const std::lock_guard lock(progress->mutex);
            progress->done = true;
            whenDone = std::move(progress->whenDone);
            progress->grown.notify_all();
        }
        if (whenDone)
            whenDone();
    }
    return result;
}

void FolderReadings::begin(const QStringList &customSources, const QHash<QString, QString> &nameOverrides,
                           const QString &hintFile)
{
    if (m_held)
        return;
    holdReading(beginReading(m_reader, m_directories, customSources, nameOverrides, hintFile));
}

// ---------------------------------------------------------------- holding

bool FolderReadings::isOfTheseFolders(const FolderReading &reading, const QStringList &customSources) const
{
    return reading.directories == m_directories && reading.customSources == customSources;
}

bool FolderReadings::holdsReadingOf(const QStringList &customSources) const
{
    return m_held && isOfTheseFolders(*m_held, customSources);
}

bool FolderReadings::hold(FolderReading reading, const QStringList &customSources)
{
    if (!m_held && isOfTheseFolders(reading, customSources)) {
        holdReading(std::move(reading));
        return true;
    }
    setAside(std::move(reading));
    return false;
}

void FolderReadings::holdReading(FolderReading reading)
{
    // This object outlives the worker (the reading's future waits for it),
    // and a call posted to it that is still queued when it goes is dropped
    // with it.
    std::function<void()> finished = [this, progress = reading.progress.get()] {
        QMetaObject::invokeMethod(
            this,
            [this, progress] {
                // Not for a reading set aside after it was done.
                if (m_held && m_held->progress.get() == progress)
                    emit heldReadingDone();
            },
            Qt::QueuedConnection);
    };
    {
        std::unique_lock lock(reading.progress->mutex);
        if (!reading.progress->done) {
            reading.progress->whenDone = std::move(finished);
            finished = nullptr;
        }
    }
    if (finished)
        finished();
    m_held = std::move(reading);
}

void FolderReadings::setAside(FolderReading reading)
{
    bool done = false;
    {
        const std::lock_guard lock(reading.progress->mutex);
        done = reading.progress->done;
        // Once done it is let go, with all it found; the call queued to this
        // object is dropped with it, should it go first.
        reading.progress->whenDone = [this] {
            QMetaObject::invokeMethod(
                this, [this] { letGoOfDoneReadings(); }, Qt::QueuedConnection);
        };
    }
    m_setAside.push_back(std::move(reading));
    if (done)
        letGoOfDoneReadings();
}

void FolderReadings::letGoOfDoneReadings()
{
    // A reading that said it is done has only its return left: its worker
    // is not waited for here.
    std::erase_if(m_setAside, [](const FolderReading &reading) {
        const std::lock_guard lock(reading.progress->mutex);
        return reading.progress->done;
    });
}

// ---------------------------------------------------------------- taking

std::optional<QList<AppItem>> FolderReadings::waitForFirstPage(const QSet<QString> &wanted)
{
    if (!m_held)
        return std::nullopt;
    FolderReading::Progress &progress = *m_held->progress;
    std::unique_lock lock(progress.mutex);
    const auto foundAll = [&] {
        return std::all_of(wanted.cbegin(), wanted.cend(), [&](const QString &id) {
            return progress.foundIDs.contains(id) || progress.hintedIDs.contains(id);
        });
    };
    progress.grown.wait(lock, [&] { return progress.done || foundAll(); });
    if (progress.done && !foundAll())
        return std::nullopt;
    QList<AppItem> found = progress.found;
    for (const AppItem &app : std::as_const(progress.hinted)) {
        if (!progress.foundIDs.contains(app.stableID()))
            found.append(app);
    }
    lock.unlock();
    // A bundle of the first page gone, or one come to an application folder
    // or to a folder the first page's bundles lie in, since the reading
    // began: the walk may have listed the folder before. That reading is set
    // aside unwaited for, and the folders are read again as they are now.
    const QDateTime began = m_held->began;
    QStringList bundleFolders;
    for (const AppItem &app : std::as_const(found)) {
        if (wanted.contains(app.stableID()))
            bundleFolders.append(QFileInfo(app.path).path());
    }
    bundleFolders.removeDuplicates();
    const QStringList sources = m_held->directories + m_held->customSources;
    const bool sourceChanged = std::any_of(sources.cbegin(), sources.cend(), [&](const QString &folder) {
        const QFileInfo info(folder);
        return info.isDir() && modifiedSince(info, began);
    });
    if (folderChangedSince(bundleFolders, began) || sourceChanged) {
        setAside(std::move(*std::exchange(m_held, std::nullopt)));
        return std::nullopt;
    }
    return found;
}

bool FolderReadings::heldReadingIsDone() const
{
    if (!m_held)
        return false;
    const std::lock_guard lock(m_held->progress->mutex);
    return m_held->progress->done;
}

FolderScan FolderReadings::scan(const QStringList &customSources, const QHash<QString, QString> &nameOverrides)
{
    if (std::optional<FolderReading> reading = std::exchange(m_held, std::nullopt)) {
        // Folders or sources changed since (an import that brought its own
        // sources) make that reading stale; so does a bundle that came or
        // went in a listed folder while it was read or since, which the
        // folder watch, set up on what a reading listed, never hears of, and
        // a folder to read that was not there and is now.
        if (isOfTheseFolders(*reading, customSources)) {
            FolderScan scanned = reading->result.get();
            const bool rootMade = std::any_of(scanned.missingRoots.cbegin(), scanned.missingRoots.cend(),
                                              [](const QString &root) { return QFileInfo(root).isDir(); });
            if (!folderChangedSince(scanned.folders, reading->began) && !rootMade)
                return scanned;
        } else {
            setAside(std::move(*reading));
        }
    }
    return readFolders(m_reader, m_directories, customSources, nameOverrides);
}

std::function<FolderScan()> FolderReadings::readingOf(const QStringList &customSources,
                                                      const QHash<QString, QString> &nameOverrides) const
{
    return [reader = m_reader, directories = m_directories, customSources, nameOverrides] {
        return readFolders(reader, directories, customSources, nameOverrides);
    };
}
