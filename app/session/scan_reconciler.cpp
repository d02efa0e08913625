#include "scan_reconciler.h"

#include "foundation/log.h"
#include "import/launchpad_app_merger.h"
#include "import/launchpad_importer.h"

#include <algorithm>

namespace {

const QString kNativeFolderPrefix = QStringLiteral("native-");

} // namespace

ScanReconciler::ScanReconciler(const SessionEnvironment &environment) : m_env(environment) {}

ScanReconciler::Merged ScanReconciler::merge(const QList<AppItem> &scanned, bool useLaunchpadNames,
                                             const QSet<QString> &excludingAppIDs) const
{
    // One lookup of the system launcher's database serves both reads.
    const std::optional<QString> database =
        m_env.launchpadDatabase ? m_env.launchpadDatabase : LaunchpadImporter::databasePath(m_env.launchpad);
    const LaunchpadAppCatalog catalog =
        database ? LaunchpadImporter::appCatalog(database, m_env.launchpad) : LaunchpadAppCatalog{};
    Merged merged;
    merged.native = database ? LaunchpadImporter::nativeLayout(database, m_env.launchpad) : LaunchpadLayout::empty();
    merged.catalogSize = catalog.records.size();

    QSet<QString> &scannedIDs = merged.scannedIDs;
    scannedIDs.reserve(scanned.size());
    for (const AppItem &app : scanned)
        scannedIDs.insert(app.stableID());

    merged.apps = LaunchpadAppMerger::merge(scanned, catalog, merged.native.allBundleIDs(), useLaunchpadNames,
                                            excludingAppIDs, m_env.fallbackPath, m_env.fileExists);
    for (const AppItem &app : std::as_const(merged.apps)) {
        if (!scannedIDs.contains(app.stableID()))
            merged.restoredIDs.append(app.bundleID);
    }
    return merged;
}

bool ScanReconciler::fit(LauncherLayout &layout, const Merged &merged, const Settings &settings) const
{
    const QSet<QString> contained = layout.containedAppIDs();
    QList<AppItem> placed;
    int missing = 0;
    for (const AppItem &app : merged.apps) {
        if (contained.contains(app.stableID()) || layout.hiddenIDs.contains(app.stableID()))
            placed.append(app);
        else
            ++missing;
    }
    const QList<LayoutEntry> entries = layout.allEntries();
    const bool hasNativeFolder = std::any_of(entries.cbegin(), entries.cend(), [](const LayoutEntry &entry) {
        return entry.folder && entry.folder->id.startsWith(kNativeFolderPrefix);
    });

    const int pageSize = settings.pageSize();
    bool realigned = missing > 0 && !merged.native.isEmpty() && hasNativeFolder;
    // A realignment rebuilds the pages from the system launcher's layout. That
    // is what keeps an imported arrangement in step as applications arrive, but
    // once the user has arranged things their own way it would throw that work
    // away with every new application; then the newcomers are only added.
    if (realigned && !followsNative(layout, merged.native, placed, pageSize)) {
        realigned = false;
        Log::write("[scan] realign skipped reason=own-arrangement missing=%d", missing);
    }

    bool changed = true;
    if (realigned)
        layout.applyImportedLayout(merged.native, merged.apps, pageSize);
    else
        changed = layout.reconcile(merged.apps, pageSize);

    Log::write("[scan] apps=%d catalog=%d names=%d restored=%d realigned=%d ids=%@", int(merged.apps.size()),
               int(merged.catalogSize), settings.useLaunchpadNames ? 1 : 0, int(merged.restoredIDs.size()),
               realigned ? 1 : 0, merged.restoredIDs.join(QLatin1Char(',')));
    return changed;
}

bool ScanReconciler::followsNative(const LauncherLayout &layout, const LaunchpadLayout &native,
                                   const QList<AppItem> &placedApps, int pageSize)
{
    // What a realignment would make of the applications already placed,
    // against what the layout holds for them: equal entries in equal order
    // (folders with their names and members) mean that nothing of the user's
    // own would be lost. Page breaks are not compared: the grid re-flows them.
    LauncherLayout realigned = layout;
    realigned.applyImportedLayout(native, placedApps, pageSize);
    LauncherLayout current = layout;
    current.reconcile(placedApps, pageSize);
    return realigned.allEntries() == current.allEntries();
}
