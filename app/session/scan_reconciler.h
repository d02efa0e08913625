#pragma once

#include "session/session_environment.h"

#include "model/launchpad_layout.h"
#include "model/app_item.h"
#include "model/launcher_layout.h"
#include "model/settings.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// Fits what a scan of the folders found to the launcher: merges in the system
// launcher's catalog (the applications it lists that the scan missed, its
// names), then fits the layout to the applications: realigned with the system
// launcher's layout while the layout still follows it and applications are
// missing from it, reconciled otherwise. One "[scan]" line says what it did.
class ScanReconciler
{
public:
    // A scan with the system launcher's catalog merged in.
    struct Merged
    {
        QList<AppItem> apps;
        // The system launcher's layout, read with its catalog.
        LaunchpadLayout native = LaunchpadLayout::empty();
        qsizetype catalogSize = 0;
        // The bundle identifiers of the applications the catalog brought back
        // that the scan missed, in the applications' order.
        QStringList restoredIDs;
        // The stable identifiers the scan itself found.
        QSet<QString> scannedIDs;
    };

    // `environment` names the system launcher's database and where a missed
    // application lies; it outlives the reconciler.
    explicit ScanReconciler(const SessionEnvironment &environment);

    Merged merge(const QList<AppItem> &scanned, bool useLaunchpadNames, const QSet<QString> &excludingAppIDs) const;
    // Fits `layout` to `merged`'s applications at the settings' page size and
    // writes the "[scan]" line; false when the layout is known unchanged.
    bool fit(LauncherLayout &layout, const Merged &merged, const Settings &settings) const;

private:
    // False when the user has arranged things differently from the system
    // launcher since it was last applied, so a realignment would lose them.
    static bool followsNative(const LauncherLayout &layout, const LaunchpadLayout &native,
                              const QList<AppItem> &placedApps, int pageSize);

    const SessionEnvironment &m_env;
};
