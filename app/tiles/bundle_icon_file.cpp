#include "tiles/bundle_icon_file.h"

#include "foundation/log.h"
#include "foundation/property_list.h"

#include <QFileInfo>
#include <QVariant>

namespace {

QString iconFileIn(const QString &resources, const QString &named)
{
    QStringList candidates;
    if (QFileInfo(named).suffix().isEmpty())
        candidates << named + QStringLiteral(".icns") << named + QStringLiteral(".png");
    else
        candidates << named;
    for (const QString &name : candidates) {
        const QString path = resources + QLatin1Char('/') + name;
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

} // namespace

namespace BundleIconFile {

QString find(const QString &bundlePath, bool logBadName)
{
    const QString contents = bundlePath + QStringLiteral("/Contents");
    const std::optional<QVariant> info = PropertyList::parseFile(contents + QStringLiteral("/Info.plist"));
    if (!info)
        return {};
    const QString named = info->toMap().value(QStringLiteral("CFBundleIconFile")).toString().trimmed();
    if (named.isEmpty())
        return {};
    // The name is the bundle's word: it may only point inside Resources.
    if (named.split(QLatin1Char('/')).contains(QStringLiteral(".."))) {
        if (logBadName)
            Log::write("[icons] bad icon name path=%@ name=%@", bundlePath, named);
        return {};
    }
    return iconFileIn(contents + QStringLiteral("/Resources"), named);
}

QStringList sources(const QString &bundlePath)
{
    QStringList files{bundlePath + QStringLiteral("/Contents/Info.plist")};
    const QString icon = find(bundlePath, false);
    if (!icon.isEmpty())
        files.append(icon);
    return files;
}

} // namespace BundleIconFile
