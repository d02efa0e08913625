/*
 * Builds layout entries whose id carries an "app:" or "folder:" prefix before the application's or
 * folder's own id, and gives each entry the title shown for it.
 */
#include "layout_entry.h"

LayoutEntry LayoutEntry::app(const QString &stableID)
{
    // Sized exactly: one is kept for every application placed.
    constexpr QLatin1StringView prefix("app:");
    QString id;
    id.reserve(prefix.size() + stableID.size());
    id.append(prefix).append(stableID);
    return LayoutEntry(std::move(id), stableID);
}

LayoutEntry LayoutEntry::makeFolder(const LayoutFolder &folder)
{
    return LayoutEntry(QStringLiteral("folder:") + folder.id, std::nullopt, folder);
}

QString LayoutEntry::title() const
{
    // A folder's name comes first, then the application identifier; only an entry with neither
    // shows its prefixed id.
    if (folder)
        return folder->name;
    if (appID)
        return *appID;
    return id;
}
