#include "tiles/bundle_icon_file.h"

#include "foundation/log.h"
#include "foundation/property_list.h"

#include <QFileInfo>
#include <QVariant>

namespace {

// The files the name Info.plist gives may be, in the order they are taken
// (an .icns before a .png when the name has no extension); none when the
// bundle names none, or one that leaves Resources.
QStringList candidates(const QString &bundlePath, bool logBadName)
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
    const QString resources = contents + QStringLiteral("/Resources/");
    if (QFileInfo(named).suffix().isEmpty())
        return {resources + named + QStringLiteral(".icns"), resources + named + QStringLiteral(".png")};
    return {resources + named};
}

// The first of `paths` that is a file; empty when none is.
QString firstFile(const QStringList &paths)
{
    for (const QString &path : paths) {
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

// Where `file` leads, links followed, when that is outside the bundle (links
// followed too); empty when it stays inside. A link in Resources is the
// bundle's word as much as the name is: it may lead elsewhere in the
// bundle, never out of it.
QString outsideTarget(const QString &bundlePath, const QString &file)
{
    const QString bundle = QFileInfo(bundlePath).canonicalFilePath();
    const QString target = QFileInfo(file).canonicalFilePath();
    if (!bundle.isEmpty() && target.startsWith(bundle + QLatin1Char('/')))
        return {};
    return target.isEmpty() ? file : target;
}

} // namespace

namespace BundleIconFile {

QString find(const QString &bundlePath, bool logBadName)
{
    const QString file = firstFile(candidates(bundlePath, logBadName));
    if (file.isEmpty())
        return {};
    if (const QString target = outsideTarget(bundlePath, file); !target.isEmpty()) {
        if (logBadName)
            Log::write("[icons] icon file leaves its bundle file=%@ target=%@", file, target);
        return {};
    }
    return file;
}

QStringList sources(const QString &bundlePath)
{
    QStringList files{bundlePath + QStringLiteral("/Contents/Info.plist")};
    const QStringList named = candidates(bundlePath, false);
    const QString icon = firstFile(named);
    if (icon.isEmpty())
        return files;
    // With the files taken before the one found, which are not there now:
    // one put there later is the icon from then on, though nothing that was
    // read has changed.
    for (const QString &path : named) {
        files.append(path);
        if (path == icon)
            break;
    }
    return files;
}

} // namespace BundleIconFile
