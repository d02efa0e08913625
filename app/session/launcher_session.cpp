#include "launcher_session.h"

#include "session/first_page_hint.h"

#include "foundation/log.h"
#include "localization/l10n.h"
#include "model/app_scanner.h"
#include "model/user_defaults.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace {

// The applications a first page shows: its own, and the first few members of
// each of its folders, which the folder's tile shows.
QSet<QString> firstPageAppIDs(const QList<LayoutEntry> &page)
{
    QSet<QString> ids;
    for (const LayoutEntry &entry : page) {
        if (entry.appID)
            ids.insert(*entry.appID);
        if (entry.folder)
            ids.unite(QSet<QString>(entry.folder->bundleIDs.cbegin(),
                                    entry.folder->bundleIDs.cbegin() + std::min<qsizetype>(9, entry.folder->bundleIDs.size())));
    }
    return ids;
}

bool insideAny(const QString &path, const QStringList &roots)
{
    return std::any_of(roots.cbegin(), roots.cend(), [&](const QString &root) {
        QString prefix = root;
        while (prefix.size() > 1 && prefix.endsWith(QLatin1Char('/')))
            prefix.chop(1);
        return !prefix.isEmpty() && path.startsWith(prefix + QLatin1Char('/'));
    });
}

} // namespace

// ---------------------------------------------------------------- construction

LauncherSession::LauncherSession(const LaunchOptions &options, Environment environment)
    : m_env(std::move(environment)),
      m_scanRefresh(m_env.folderWatch ? m_env.folderWatch() : nullptr),
      m_options(options),
      m_store(storeFor(m_options, m_env)),
      m_overrides(m_options),
      m_pinnedApps(m_store)
{
    if (!m_env.homeRefusal.isEmpty()) {
        QStringList kept;
        if (m_store.isInMemory())
            kept << QStringLiteral("layout.json") << QStringLiteral("pinned.json");
        if (!m_env.namesAbsoluteFolder("XDG_CONFIG_HOME"))
            kept << QStringLiteral("defaults.json");
        if (!kept.isEmpty())
            Log::write("[state] no home folder (%@): %@ kept in memory for this run, not written", m_env.homeRefusal,
                       kept.join(QStringLiteral(", ")));
    }
    m_store.removeLeftoverTemporaryFiles();
    m_layout = m_store.load();
    m_settings = Settings::load(userDefaults());
    m_pinnedApps.load();
    m_overrides.applyTo(m_settings);
    configureLanguage();
    // A pin changes what the menus of applications list.
    connect(&m_pinnedApps, &PinnedApps::changed, this, &LauncherSession::changed);
    // A refresh that found other applications is fitted as a rescan's reading is.
    connect(&m_scanRefresh, &ScanRefresh::found, this, [this](const ScanResult &scanned) { applyScan(scanned, {}); });
}

LauncherSession::~LauncherSession() = default;

LayoutStore LauncherSession::storeFor(const LaunchOptions &options, const Environment &environment)
{
    if (const std::optional<QString> directory = options.effectiveStateDirectory(environment.processEnvironment))
        return LayoutStore(directory);
    if (!environment.homeRefusal.isEmpty() && !environment.namesAbsoluteFolder("XDG_DATA_HOME"))
        return LayoutStore::inMemory();
    return LayoutStore(std::nullopt);
}

UserDefaults &LauncherSession::userDefaults() const
{
    return m_env.userDefaults ? *m_env.userDefaults : UserDefaults::standard();
}

void LauncherSession::configureLanguage()
{
    L10n::configure(m_overrides.language(m_settings));
}

Settings LauncherSession::persistentSettings() const
{
    return m_overrides.userSettings(m_settings);
}

bool LauncherSession::hasGridOverride() const
{
    return m_overrides.changesPageSize(m_settings);
}

// ---------------------------------------------------------------- start-up

void LauncherSession::start()
{
    if (startWithFirstPage())
        return;
    rescan({});
    m_imports.importRequested(m_options);
}

struct LauncherSession::ScanProgress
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
    // Called on the reading's thread once it is done, by the session that
    // holds the reading.
    std::function<void()> whenDone;
};

namespace {

// Reads the bundles the hint names, inside the folders this reading walks,
// and keeps those that still hold the application named.
QList<AppItem> readHintedApps(const QString &hintFile, const QStringList &roots)
{
    const QHash<QString, QString> hint = FirstPageHint::read(hintFile);
    QList<AppItem> found;
    if (hint.isEmpty())
        return found;
    const AppScanner scanner(roots);
    for (auto it = hint.cbegin(); it != hint.cend(); ++it) {
        if (!insideAny(it.value(), roots))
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

LauncherSession::FolderReading LauncherSession::beginReading(const Environment::FolderReader &reader,
                                                             const QStringList &directories,
                                                             const QStringList &customSources,
                                                             const QHash<QString, QString> &nameOverrides,
                                                             const QString &hintFile)
{
    FolderReading reading{
        directories, customSources, QDateTime::currentDateTimeUtc(), std::make_shared<ScanProgress>(), {}};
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

LauncherSession::FolderReading LauncherSession::readFoldersAhead(const QStringList &directories,
                                                                 const QStringList &customSources,
                                                                 const Environment::FolderReader &reader,
                                                                 const QString &hintFile)
{
    return beginReading(reader, directories, customSources, {}, hintFile);
}

void LauncherSession::prefetchScan()
{
    if (m_prefetchedScan)
        return;
    // The first page's bundles, where the last whole reading found them, are
    // read first: with thousands of bundles listed in the file system's own
    // order, those of a page are spread over the whole reading.
    const QString hintFile = m_store.isInMemory() ? QString() : FirstPageHint::fileIn(m_store.directory());
    holdReading(beginReading(m_env.readFolders, m_env.applicationDirectories, m_layout.customSources,
                             m_layout.nameOverrides, hintFile));
}

void LauncherSession::takeReadingAhead(FolderReading reading)
{
    if (!m_prefetchedScan && reading.directories == m_env.applicationDirectories
        && reading.customSources == m_layout.customSources) {
        holdReading(std::move(reading));
        return;
    }
    setAside(std::move(reading));
    prefetchScan();
}

void LauncherSession::holdReading(FolderReading reading)
{
    // The session outlives the worker (the reading's future waits for it),
    // and a call posted to it that is still queued when it goes is dropped
    // with it.
    std::function<void()> finished = [this, progress = reading.progress.get()] {
        QMetaObject::invokeMethod(
            this,
            [this, progress] {
                // Not for a reading set aside after it was done.
                if (m_prefetchedScan && m_prefetchedScan->progress.get() == progress)
                    finishStart();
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
    m_prefetchedScan = std::move(reading);
}

void LauncherSession::setAside(FolderReading reading)
{
    {
        const std::lock_guard lock(reading.progress->mutex);
        reading.progress->whenDone = nullptr;
    }
    m_setAsideReadings.push_back(std::move(reading));
}

bool LauncherSession::startWithFirstPage()
{
    // An import at start needs every application; a start without a stored
    // layout makes its first page from the whole reading.
    if (!m_prefetchedScan || m_options.importPath || m_options.importSource || m_options.importNative
        || !m_store.holdsLayout() || m_prefetchedScan->directories != m_env.applicationDirectories
        || m_prefetchedScan->customSources != m_layout.customSources)
        return false;
    const QSet<QString> wanted = firstPageAppIDs(displayPages().value(0));
    if (wanted.isEmpty())
        return false;
    // What the reading finds that the layout does not hold yet goes at the
    // end of its last page: when that is the first page and it has room,
    // the first page is known only from the whole reading.
    if (m_layout.pages().size() == 1 && m_layout.pages().first().size() < m_settings.pageSize())
        return false;

    ScanProgress &progress = *m_prefetchedScan->progress;
    std::unique_lock lock(progress.mutex);
    const auto foundAll = [&] {
        return std::all_of(wanted.cbegin(), wanted.cend(), [&](const QString &id) {
            return progress.foundIDs.contains(id) || progress.hintedIDs.contains(id);
        });
    };
    progress.grown.wait(lock, [&] { return progress.done || foundAll(); });
    if (progress.done)
        return false;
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
    const QDateTime began = m_prefetchedScan->began;
    QSet<QString> bundleFolders;
    for (const AppItem &app : std::as_const(found)) {
        if (wanted.contains(app.stableID()))
            bundleFolders.insert(QFileInfo(app.path).path());
    }
    const bool bundleFolderChanged =
        std::any_of(bundleFolders.cbegin(), bundleFolders.cend(), [&](const QString &folder) {
            const QFileInfo info(folder);
            return !info.isDir() || modifiedSince(info, began);
        });
    const QStringList sources = m_prefetchedScan->directories + m_prefetchedScan->customSources;
    const bool sourceChanged = std::any_of(sources.cbegin(), sources.cend(), [&](const QString &folder) {
        const QFileInfo info(folder);
        return info.isDir() && modifiedSince(info, began);
    });
    if (bundleFolderChanged || sourceChanged) {
        setAside(std::move(*std::exchange(m_prefetchedScan, std::nullopt)));
        return false;
    }
    // The applications found so far come first in the reading's order and
    // stay as they are: what the first page shows now is what it shows once
    // the reading is done, unless an application of it went meanwhile (or,
    // read where the hint said, is found first at another place).
    m_apps = std::move(found);
    m_appIndexByID.clear();
    m_appIndexByID.reserve(m_apps.size());
    for (qsizetype i = 0; i < m_apps.size(); ++i)
        m_appIndexByID.insert(m_apps.at(i).stableID(), i);
    m_startPending = true;
    return true;
}

void LauncherSession::finishStart()
{
    // A rescan since took the reading and fitted the layout to it.
    if (!std::exchange(m_startPending, false) || !m_prefetchedScan)
        return;
    rescan({});
}

LauncherSession::ScanResult LauncherSession::readFolders(const Environment::FolderReader &reader,
                                                         const QStringList &directories,
                                                         const QStringList &customSources,
                                                         const QHash<QString, QString> &nameOverrides,
                                                         ScanProgress *progress)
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
    ScanResult result;
    result.apps = reader ? reader(directories, customSources, &result.folders, found)
                         : AppScanner(directories).scan(customSources, &result.folders, found);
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

LauncherSession::ScanResult LauncherSession::scanApplications()
{
    if (std::optional<FolderReading> reading = std::exchange(m_prefetchedScan, std::nullopt)) {
        // Folders or sources changed since (an import that brought its own
        // sources) make that reading stale; so does a bundle that came or
        // went in a listed folder while it was read or since, which the
        // folder watch, set up on what a reading listed, never hears of.
        if (reading->directories == m_env.applicationDirectories && reading->customSources == m_layout.customSources) {
            ScanResult scanned = reading->result.get();
            if (!folderChangedSince(scanned.folders, reading->began))
                return scanned;
        } else {
            setAside(std::move(*reading));
        }
    }
    return readFolders(m_env.readFolders, m_env.applicationDirectories, m_layout.customSources,
                       m_layout.nameOverrides);
}

// ---------------------------------------------------------------- rescan

void LauncherSession::rescan(const QSet<QString> &excludingAppIDs)
{
    // What changes from here on is news to the reading below; a refresh
    // still reading is older than it.
    m_scanRefresh.scanBegins();
    applyScan(scanApplications(), excludingAppIDs);
}

bool LauncherSession::refreshIfStale()
{
    return m_scanRefresh.refreshIfStale([reader = m_env.readFolders, directories = m_env.applicationDirectories,
                                         customSources = m_layout.customSources,
                                         overrides = m_layout.nameOverrides] {
        return readFolders(reader, directories, customSources, overrides);
    });
}

void LauncherSession::applyScan(const ScanResult &scannedFolders, const QSet<QString> &excludingAppIDs)
{
    m_scanRefresh.scanned(scannedFolders);
    const ScanReconciler::Merged merged =
        m_reconciler.merge(m_scanRefresh.lastScanned(), m_settings.useLaunchpadNames, excludingAppIDs);
    m_apps = merged.apps;
    m_appIndexByID.clear();
    m_appIndexByID.reserve(m_apps.size());
    for (qsizetype i = 0; i < m_apps.size(); ++i)
        m_appIndexByID.insert(m_apps.at(i).stableID(), i);
    m_search.setApps(m_apps, scannedFolders.index);

    const bool changed = m_reconciler.fit(m_layout, merged, m_settings);
    // A scan that found what the file already holds (every start but the
    // first, mostly) writes nothing and costs no encoding of the layout.
    if (changed || !m_store.holdsLayout())
        save();
    // Beside a layout file that holds what was saved: a state directory that
    // took no layout gets no hint either.
    if (!m_store.isInMemory() && m_store.holdsLayout()) {
        QHash<QString, QString> hint;
        for (const QString &id : firstPageAppIDs(displayPages().value(0))) {
            if (const std::optional<AppItem> known = app(id); known && merged.scannedIDs.contains(id))
                hint.insert(id, known->path);
        }
        FirstPageHint::write(FirstPageHint::fileIn(m_store.directory()), hint);
    }
    notifyChange();
}

// ---------------------------------------------------------------- logs

void LauncherSession::logLanguageChoice() const
{
    Log::write("[language] startup=%@ preference=%@ override=%@", L10n::current().rawValue(),
               m_settings.language.rawValue(), m_options.language.value_or(QStringLiteral("none")));
}
