/*
 * Combines the applications found by a scan with what the system launcher's database knows.
 * Scanned items come first, in scan order, and are optionally renamed to the launcher's titles.
 * Then each identifier in the launcher's order that is not yet present is appended, but only if a
 * bundle on disk can be found for it, from the catalog's recorded path or a fallback lookup.
 * Excluded identifiers are dropped in both passes. Existence checks go through a replaceable
 * FileExists test.
 */
#include "launchpad_app_merger.h"

#include <QFileInfo>

namespace LaunchpadAppMerger {

FileExists defaultFileExists()
{
    return [](const QString &path) { return !path.isEmpty() && QFileInfo::exists(path); };
}

// Compares each slash-separated component without regard to case. /Users/x/.Trash/A.app and
// /Volumes/D/.Trashes/501/B.app both count, but a component that merely contains .trash does not.
bool isInTrash(const QString &path)
{
    for (const QString &component : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QString lower = component.toLower();
        if (lower == QLatin1String(".trash") || lower == QLatin1String(".trashes"))
            return true;
    }
    return false;
}

// A path qualifies only if it ends in .app (matched with case here), exists according to
// fileExists and lies outside every trash folder.
std::optional<QString> validAppPath(const std::optional<QString> &path, const FileExists &fileExists)
{
    if (!path || !path->endsWith(QLatin1String(".app")))
        return std::nullopt;
    if (!fileExists(*path) || isInTrash(*path))
        return std::nullopt;
    return path;
}

namespace {

QString bundleFileName(const QString &path)
{
    QString name = path;
    while (name.size() > 1 && name.endsWith(QLatin1Char('/')))
        name.chop(1);
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.size() > 4 && name.toLower().endsWith(QLatin1String(".app")))
        name.chop(4);
    return name;
}

} // namespace

QList<AppItem> merge(const QList<AppItem> &scanned, const LaunchpadAppCatalog &catalog, const QStringList &launchpadOrder,
                     bool useLaunchpadNames, const QSet<QString> &excluding, const FallbackPath &fallbackPath,
                     const FileExists &fileExists)
{
    QList<AppItem> result;
    result.reserve(scanned.size());
    QSet<QString> seen;
    // Whether the result so far is the scanned list itself.
    bool asScanned = true;

    for (const AppItem &app : scanned) {
        const QString id = app.stableID();
        // Every scanned id is marked as seen, even an excluded one, so the launcher pass never
        // adds a second item for an application the scan already covered.
        seen.insert(id);
        if (excluding.contains(id)) {
            asScanned = false;
            continue;
        }
        if (useLaunchpadNames) {
            const std::optional<LaunchpadAppRecord> record = catalog.recordFor(id);
            if (record && !record->title.isEmpty()) {
                result.append(AppItem(app.bundleID, record->title, app.path, app.isSystemApp));
                asScanned = false;
                continue;
            }
        }
        result.append(app);
    }

    // This second pass adds applications the launcher lists but the scan did not find. They follow
    // the launcher's order, after all scanned items.
    for (const QString &id : launchpadOrder) {
        if (id.isEmpty() || seen.contains(id) || excluding.contains(id))
            continue;
        const std::optional<LaunchpadAppRecord> record = catalog.recordFor(id);
        std::optional<QString> path = validAppPath(record ? record->path : std::nullopt, fileExists);
        if (!path && fallbackPath)
            path = validAppPath(fallbackPath(id), fileExists);
        if (!path)
            continue;
        QString name = bundleFileName(*path);
        if (useLaunchpadNames && record && !record->title.isEmpty())
            name = record->title;
        // An application found only through the launcher counts as a system app when its bundle
        // lies under /System/.
        result.append(AppItem(id, name, *path, path->startsWith(QLatin1String("/System/"))));
        // Marking the id as seen here keeps an id repeated in launchpadOrder from being appended
        // twice.
        seen.insert(id);
        asScanned = false;
    }
    // The result is kept for as long as the launcher runs, beside the scan
    // it came from: when nothing was renamed, left out or added (no system
    // launcher's database, most of the time), the two share one array
    // rather than hold two of the same items.
    if (asScanned)
        return scanned;
    return result;
}

} // namespace LaunchpadAppMerger
