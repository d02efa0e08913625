/*
 * Finds the layout stores another launcher may have left on this machine. discover() tries each
 * source's candidate paths in turn, keeps each readable path once, records a property-list source
 * or a plain file as it is, and opens a folder into its database files. The default tests and
 * lister reach the disk through POSIX calls on the path's own bytes; discover() takes them as
 * arguments, so other tests can stand in for them.
 */
#include "layout_source.h"

#include "foundation/native_path.h"

#include <QDir>
#include <QSet>

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LayoutSourceCatalog {

QString defaultHome()
{
    return QDir::homePath();
}

PathTest defaultIsReadable()
{
    // An empty path is unreadable without asking the system; any other path is readable when
    // access() grants R_OK.
    return [](const QString &path) { return !path.isEmpty() && ::access(NativePath::encode(path).constData(), R_OK) == 0; };
}

// These look at the disk through the path's own bytes (NativePath): an import
// file or folder named with bytes that are not UTF-8 is the one the user named.
PathTest defaultIsDirectory()
{
    return [](const QString &path) {
        struct stat status;
        return !path.isEmpty() && ::stat(NativePath::encode(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
    };
}

DirectoryLister defaultDirectoryEntries()
{
    return [](const QString &path) {
        QStringList names;
        // An empty path, or a folder that cannot be opened, lists as no names.
        DIR *listing = path.isEmpty() ? nullptr : ::opendir(NativePath::encode(path).constData());
        if (!listing)
            return names;
        while (const dirent *entry = ::readdir(listing)) {
            const QByteArrayView name(entry->d_name);
            // The "." and ".." entries name the folder itself and its parent, not files in it.
            if (name != "." && name != "..")
                names.append(NativePath::decode(name));
        }
        ::closedir(listing);
        return names;
    };
}

bool isDatabaseFileName(const QString &name)
{
    // Compared in lower case: "Data.Store", "DB" and "Layout.SQLite3" all count, while a bare
    // "sqlite" does not.
    const QString lower = name.toLower();
    return lower == QLatin1String("db") || lower == QLatin1String("data.store") || lower.endsWith(QLatin1String(".db"))
        || lower.endsWith(QLatin1String(".sqlite")) || lower.endsWith(QLatin1String(".sqlite3"));
}

QList<LayoutSourceRecord> discover(const QString &home, const std::optional<QString> &darwinUserDir, const PathTest &isReadable,
                                   const PathTest &isDirectory, const DirectoryLister &directoryEntries,
                                   const QString &temporaryDirectory, const LayoutSource::BundleIdentifiers &bundleIDs)
{
    QList<LayoutSourceRecord> records;
    // Shared by every source, so a path that two sources both offer is recorded once, under the
    // source that comes first in allCases().
    QSet<QString> seen;
    for (const LayoutSource source : LayoutSource::allCases()) {
        for (const QString &path : source.candidatePaths(home, darwinUserDir, temporaryDirectory, bundleIDs)) {
            if (!isReadable(path))
                continue;
            if (seen.contains(path))
                continue;
            seen.insert(path);
            // A property-list source is never opened as a folder, even when its path is a
            // directory.
            if (source.isPropertyList() || !isDirectory(path)) {
                records.append(LayoutSourceRecord(source, path));
                continue;
            }
            QStringList names;
            for (const QString &name : directoryEntries(path)) {
                if (isDatabaseFileName(name))
                    names.append(name);
            }
            // Plain code-unit order: upper-case letters sort before lower-case.
            std::sort(names.begin(), names.end());
            // The slash is added only when missing, so "/a/" and "/a" both give "/a/x.db".
            const QString prefix = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
            for (const QString &name : names) {
                const QString file = prefix + name;
                // A file already recorded, for instance as another source's own candidate, is not
                // recorded twice.
                if (seen.contains(file))
                    continue;
                seen.insert(file);
                records.append(LayoutSourceRecord(source, file));
            }
        }
    }
    return records;
}

} // namespace LayoutSourceCatalog
