#include "launcher_session.h"

#include "session/first_page_hint.h"

#include "foundation/log.h"
#include "localization/l10n.h"
#include "model/user_defaults.h"

#include <QProcessEnvironment>

#include <algorithm>
#include <utility>

namespace {

// The members of a folder that its tile shows.
constexpr qsizetype kFolderTileMembers = 9;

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
                                    entry.folder->bundleIDs.cbegin()
                                        + std::min<qsizetype>(kFolderTileMembers, entry.folder->bundleIDs.size())));
    }
    return ids;
}

// Whether fitting the layout to the applications leaves `page`, a first page
// whose applications are all installed, as it shows now: each application on
// it once and not hidden, each folder still a folder with the members its
// tile shows, no entry of neither kind. The layouts a start saves are so; a
// file written by hand or by another version may not be, and an entry the fit
// drops or repairs changes the page, moving every entry after it.
bool keptByTheFit(const QList<LayoutEntry> &page, const QSet<QString> &hiddenIDs)
{
    // As the fit goes: the first place an application has is its place.
    QSet<QString> placed;
    for (const LayoutEntry &entry : page) {
        if (entry.appID && !entry.folder) {
            if (hiddenIDs.contains(*entry.appID) || placed.contains(*entry.appID))
                return false;
            placed.insert(*entry.appID);
        } else if (entry.folder && !entry.appID) {
            const QStringList &members = entry.folder->bundleIDs;
            if (members.size() < 2)
                return false;
            for (qsizetype i = 0; i < members.size(); ++i) {
                const bool kept = !hiddenIDs.contains(members.at(i)) && !placed.contains(members.at(i));
                if (!kept && i < kFolderTileMembers)
                    return false;
                if (kept)
                    placed.insert(members.at(i));
            }
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------- construction

LauncherSession::LauncherSession(const LaunchOptions &options, Environment environment,
                                 std::optional<LayoutStore::ReadAhead> layoutAhead)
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
    if (!m_store.isInMemory())
        FirstPageHint::removeLeftoverTemporaries(m_store.directory());
    m_layout = m_store.load(std::move(layoutAhead));
    m_settings = Settings::load(userDefaults());
    m_pinnedApps.load();
    m_overrides.applyTo(m_settings);
    configureLanguage();
    // A pin changes what the menus of applications list.
    connect(&m_pinnedApps, &PinnedApps::changed, this, &LauncherSession::changed);
    // A refresh that found other applications is fitted as a rescan's reading is.
    connect(&m_scanRefresh, &ScanRefresh::found, this, [this](const FolderScan &scanned) { applyScan(scanned, {}); });
    // The rest of a start that showed the first page early, once the whole
    // reading is in.
    connect(&m_readings, &FolderReadings::heldReadingDone, this, &LauncherSession::finishStartUnlessHeld);
}

LauncherSession::~LauncherSession() = default;

LayoutStore LauncherSession::storeFor(const LaunchOptions &options, const Environment &environment)
{
    if (const std::optional<QString> directory = options.effectiveStateDirectory(environment.processEnvironment))
        return LayoutStore(directory);
    if (!environment.homeRefusal.isEmpty() && !environment.namesAbsoluteFolder("XDG_DATA_HOME"))
        return LayoutStore::inMemory();
    // The options name no state folder, and that holds for "--state-dir"
    // followed by another option: the store's own folder, not one read again
    // from the process's command line, which takes that option for a folder.
    const QString own = LayoutStore::resolveDirectory({}, QProcessEnvironment::systemEnvironment());
    return own.isEmpty() ? LayoutStore::inMemory() : LayoutStore(own);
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

void LauncherSession::prefetchScan()
{
    // The first page's bundles, where the last whole reading found them, are
    // read first: with thousands of bundles listed in the file system's own
    // order, those of a page are spread over the whole reading.
    const QString hintFile = m_store.isInMemory() ? QString() : FirstPageHint::fileIn(m_store.directory());
    m_readings.begin(m_layout.customSources, m_layout.nameOverrides, hintFile);
}

void LauncherSession::takeReadingAhead(FolderReading reading)
{
    if (!m_readings.hold(std::move(reading), m_layout.customSources))
        prefetchScan();
}

bool LauncherSession::startWithFirstPage()
{
    // An import at start needs every application; a start without a stored
    // layout makes its first page from the whole reading. A launcher that
    // opens on a search, on another page or on a folder shows more than the
    // first page's applications in its first frame; so does one that shows
    // every page in one scrolled list: the rows after the first page's are
    // in view when the grid has few rows for its width (a tile is never
    // taller than its width allows), and a scroll away otherwise.
    if (!m_readings.holdsReadingOf(m_layout.customSources) || m_options.importPath || m_options.importSource
        || m_options.importNative || !m_store.holdsLayout() || !m_options.search.isEmpty() || m_options.page > 0
        || m_options.openFolder || m_settings.viewMode == Settings::ViewMode::scroll)
        return false;
    const QList<QList<LayoutEntry>> shown = displayPages();
    const QSet<QString> wanted = firstPageAppIDs(shown.value(0));
    if (wanted.isEmpty())
        return false;
    // What the reading finds that the layout does not hold yet goes at the
    // end of its last page, and the grid cuts its pages from the entries in
    // order whatever pages they are stored on: when the grid's first page is
    // its only one and has room, that page is known only from the whole
    // reading.
    if (shown.size() == 1 && shown.first().size() < m_settings.pageSize())
        return false;
    if (!keptByTheFit(shown.first(), m_layout.hiddenIDs))
        return false;

    std::optional<QList<AppItem>> found = m_readings.waitForFirstPage(wanted);
    if (!found)
        return false;
    // The applications found so far come first in the reading's order and
    // stay as they are: what the first page shows now is what it shows once
    // the reading is done, unless an application of it went meanwhile (or,
    // read where the hint said, is found first at another place).
    keepApps(std::move(*found));
    m_startPending = true;
    // A reading done before this start said so already, maybe before there
    // was a start to finish (an event loop ran between the two): the rest
    // of the start comes all the same.
    if (m_readings.heldReadingIsDone()) {
        QMetaObject::invokeMethod(this, &LauncherSession::finishStartUnlessHeld, Qt::QueuedConnection);
    }
    return true;
}

void LauncherSession::finishStartUnlessHeld()
{
    if (!m_startFinishHeld)
        finishStart();
}

void LauncherSession::allowStartFinish()
{
    m_startFinishHeld = false;
    // Not before the reading is done: that says so itself.
    if (m_readings.heldReadingIsDone())
        finishStart();
}

void LauncherSession::finishStart()
{
    // A rescan since took the reading and fitted the layout to it.
    if (!std::exchange(m_startPending, false) || !m_readings.holdsReading())
        return;
    rescan({});
}

// ---------------------------------------------------------------- rescan

void LauncherSession::rescan(const QSet<QString> &excludingAppIDs)
{
    // A start that showed its first page early is finished by any rescan:
    // this one takes the reading (or reads anew) and fits the layout to it.
    m_startPending = false;
    // What changes from here on is news to the reading below; a refresh
    // still reading is older than it.
    m_scanRefresh.scanBegins();
    applyScan(m_readings.scan(m_layout.customSources, m_layout.nameOverrides), excludingAppIDs);
}

bool LauncherSession::refreshIfStale()
{
    return m_scanRefresh.refreshIfStale(m_readings.readingOf(m_layout.customSources, m_layout.nameOverrides));
}

void LauncherSession::applyScan(const FolderScan &scannedFolders, const QSet<QString> &excludingAppIDs)
{
    m_scanRefresh.scanned(scannedFolders);
    const ScanReconciler::Merged merged =
        m_reconciler.merge(m_scanRefresh.lastScanned(), m_settings.useLaunchpadNames, excludingAppIDs);
    keepApps(merged.apps);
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

void LauncherSession::keepApps(QList<AppItem> apps)
{
    m_apps = std::move(apps);
    m_appIndexByID.clear();
    m_appIndexByID.reserve(m_apps.size());
    for (qsizetype i = 0; i < m_apps.size(); ++i)
        m_appIndexByID.insert(m_apps.at(i).stableID(), i);
}

// ---------------------------------------------------------------- logs

void LauncherSession::logLanguageChoice() const
{
    Log::write("[language] startup=%@ preference=%@ override=%@", L10n::current().rawValue(),
               m_settings.language.rawValue(), m_options.language.value_or(QStringLiteral("none")));
}
