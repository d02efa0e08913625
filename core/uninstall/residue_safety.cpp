/*
 * Decides whether a path under <home>/Library may go to the Trash as a leftover. The constructor
 * fixes the Library folder, the folders the residue rules scan, and the given and resolved forms
 * of installed bundles, protected folders and mount points. It also keeps "near" subsets of these
 * that touch the Library folder. refusal() checks one path in three stages: checks on the text
 * alone, a walk up to the Library folder that refuses links and non-folders, then its resolved
 * form against bundles, protected folders and mounts. checkFolder() does the walk once for a
 * folder, and refusalOfListed() reuses that result for each entry the folder's listing found.
 */
#include "residue_safety.h"

#include "mount_table.h"
#include "residue_rules.h"

#include "model/user_home.h"

#include <QDir>

namespace {

// Strict containment: a folder is never inside itself, and "/a/bc" is not inside "/a/b" because
// the character after the prefix must be a slash. The root needs its own case, since "/" plus a
// slash would demand a leading "//".
bool isInside(const QString &path, const QString &folder)
{
    if (folder == QLatin1String("/"))
        return path.size() > 1 && path.startsWith(QLatin1Char('/'));
    // The size test needs at least one character after the slash, so "/a/b/" does not count as
    // inside "/a/b".
    return path.size() > folder.size() + 1 && path.startsWith(folder) && path.at(folder.size()) == QLatin1Char('/');
}

// "/a" has its slash at 0 and "/" has it at 0 too, so both give "/"; a walk upward must stop at
// "/" itself or it never ends.
QString parentOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// Empty and relative paths are dropped. When the resolved form differs from the cleaned one, both
// are kept, so a bundle reached through a link matches under either spelling.
void addWithResolved(QStringList &into, const QString &path, const FileSystemAccess &fs)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return;
    const QString clean = QDir::cleanPath(path);
    into.append(clean);
    if (const std::optional<QString> resolved = fs.resolvedPath(clean); resolved && *resolved != clean)
        into.append(*resolved);
}

// Either direction counts: a candidate holding a bundle or lying inside one is related to it.
bool related(const QString &a, const QString &b)
{
    return a == b || isInside(a, b) || isInside(b, a);
}

} // namespace

// Without a plausible home, m_library stays empty and refusalByName() refuses every path before
// any list built here is consulted.
ResidueSafety::ResidueSafety(const QString &home, const QStringList &installedAppPaths,
                             const QStringList &protectedPaths, const FileSystemAccess &fs)
    : m_library(UserHome::isPlausible(home) ? QDir::cleanPath(home + QStringLiteral("/Library")) : QString()),
      m_mountPoints(fs.mountPoints()), m_fs(fs)
{
    // Each rule's directory under the Library folder is a scan root; refusalByName() refuses
    // exactly these so the scanned folders themselves are never taken.
    for (const ResidueRules::Rule &rule : ResidueRules::rules())
        m_ruleRoots.append(m_library + QLatin1Char('/') + rule.directory);
    for (const QString &path : installedAppPaths)
        addWithResolved(m_appPaths, path, fs);
    for (const QString &path : protectedPaths)
        addWithResolved(m_protectedPaths, path, fs);

    // When resolution fails, the unresolved Library path stands in, so the near filters below
    // still have something to compare with.
    m_resolvedLibrary = fs.resolvedPath(m_library).value_or(m_library);
    const auto near = [this](const QStringList &paths) {
        QStringList kept;
        for (const QString &path : paths) {
            // Ancestors of the Library folder are kept too, since the Library folder lies inside
            // them; a bundle at /Applications/X.app would be dropped.
            if (related(path, m_library) || related(path, m_resolvedLibrary))
                kept.append(path);
        }
        return kept;
    };
    m_nearAppPaths = near(m_appPaths);
    m_nearProtectedPaths = near(m_protectedPaths);
    // Only mounts at or below the Library folder are kept; those above it never sit at or below a
    // path inside it.
    for (const QString &point : m_mountPoints) {
        if (isInside(point, m_library) || isInside(point, m_resolvedLibrary) || point == m_library
            || point == m_resolvedLibrary)
            m_nearMountPoints.append(point);
    }
}

// Only components after the Library folder are looked at; the Library folder itself and paths
// outside it give false.
bool ResidueSafety::hasPrivacyProtectedComponent(const QString &path) const
{
    if (!isInside(path, m_library))
        return false;
    // The +1 skips the slash after the Library folder, so the first component is the folder
    // directly inside it.
    const QStringList components = path.mid(m_library.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &component : components) {
        if (ResidueRules::isPrivacyProtected(component))
            return true;
    }
    return false;
}

std::optional<QString> ResidueSafety::refusalByName(const QString &path) const
{
    // Comparing with cleanPath rejects "..", ".", doubled slashes and a trailing slash, e.g.
    // "<home>/Library/../x".
    if (!QDir::isAbsolutePath(path) || QDir::cleanPath(path) != path)
        return QStringLiteral("not a standardized absolute path");
    // The root folder is no home: "/Library" is the system's.
    if (m_library.isEmpty())
        return QStringLiteral("no home folder to take leftovers from");
    // Strict containment also refuses the Library folder itself.
    if (!isInside(path, m_library))
        return QStringLiteral("outside the Library folder");
    // Only exact scan roots are refused; entries below them pass this check.
    if (m_ruleRoots.contains(path))
        return QStringLiteral("a folder the scan looks in");
    if (hasPrivacyProtectedComponent(path))
        return QStringLiteral("personal data of the system");
    return std::nullopt;
}

std::optional<QString> ResidueSafety::refusalOfCandidates(const QString &path, const QString &resolved,
                                                          const QString &resolvedLibrary) const
{
    // Should the Library folder resolve elsewhere now, every entry counts.
    const bool near = resolvedLibrary == m_resolvedLibrary;
    const QStringList &mounts = near ? m_nearMountPoints : m_mountPoints;
    const QStringList &apps = near ? m_nearAppPaths : m_appPaths;
    const QStringList &kept = near ? m_nearProtectedPaths : m_protectedPaths;
    // The given path is checked before its resolved form, and the first match decides which reason
    // is returned.
    for (const QString &candidate : {path, resolved}) {
        // Emptying the Trash would delete what the mount shows, which was
        // never the application's.
        if (const QString point = MountTable::firstAtOrBelow(mounts, candidate); !point.isEmpty())
            return QStringLiteral("a file system is mounted at or below it: ") + point;
        for (const QString &app : apps) {
            if (related(app, candidate))
                return QStringLiteral("holds an installed application");
        }
        for (const QString &folder : kept) {
            if (related(folder, candidate))
                return QStringLiteral("a protected folder of the launcher");
        }
    }
    return std::nullopt;
}

// The checks run in order: text first, then the disk walk, then resolution, so the costlier ones
// run only for a path that passed the earlier ones.
std::optional<QString> ResidueSafety::refusal(const QString &path) const
{
    if (std::optional<QString> reason = refusalByName(path))
        return reason;

    // No link anywhere from the entry up to and including the Library
    // folder: a link swapped in would carry the move somewhere else.
    for (QString current = path;; current = parentOf(current)) {
        const FileSystemAccess::EntryType type = m_fs.entryType(current);
        if (type == FileSystemAccess::EntryType::missing)
            return current == path ? QStringLiteral("no longer exists") : QStringLiteral("a folder above it is missing");
        if (type == FileSystemAccess::EntryType::symbolicLink)
            return current == path ? QStringLiteral("a symbolic link") : QStringLiteral("below a symbolic link");
        // The path itself may be a file; only the folders above it must be directories.
        if (current != path && type != FileSystemAccess::EntryType::directory)
            return QStringLiteral("a folder above it is not a folder");
        if (current == m_library)
            break;
        if (current == QLatin1String("/"))
            return QStringLiteral("outside the Library folder");
    }

    const std::optional<QString> resolved = m_fs.resolvedPath(path);
    // The Library folder is resolved afresh rather than taken from construction, so a move since
    // then is seen and makes refusalOfCandidates() fall back to the full lists.
    const std::optional<QString> resolvedLibrary = m_fs.resolvedPath(m_library);
    if (!resolved || !resolvedLibrary)
        return QStringLiteral("cannot be resolved");
    if (!isInside(*resolved, *resolvedLibrary))
        return QStringLiteral("leads outside the Library folder");
    return refusalOfCandidates(path, *resolved, *resolvedLibrary);
}

// Unlike refusal(), the folder may be the Library folder itself and may be a scan root, since
// those are exactly the folders that get listed. Every reason is worded as for an entry below the
// folder, because it is handed on to each entry.
ResidueSafety::CheckedFolder ResidueSafety::checkFolder(const QString &folder) const
{
    CheckedFolder checked;
    checked.path = folder;
    // The first failing text check wins; later checks are skipped once a reason is set.
    if (!QDir::isAbsolutePath(folder) || QDir::cleanPath(folder) != folder)
        checked.refusal = QStringLiteral("not a standardized absolute path");
    else if (folder != m_library && !isInside(folder, m_library))
        checked.refusal = QStringLiteral("outside the Library folder");
    else if (hasPrivacyProtectedComponent(folder))
        checked.refusal = QStringLiteral("personal data of the system");
    if (checked.refusal)
        return checked;
    // The walk starts at the folder itself, which must also be a directory, and breaks at the
    // first problem or after checking the Library folder.
    for (QString current = folder;; current = parentOf(current)) {
        const FileSystemAccess::EntryType type = m_fs.entryType(current);
        if (type == FileSystemAccess::EntryType::missing)
            checked.refusal = QStringLiteral("a folder above it is missing");
        else if (type == FileSystemAccess::EntryType::symbolicLink)
            checked.refusal = QStringLiteral("below a symbolic link");
        else if (type != FileSystemAccess::EntryType::directory)
            checked.refusal = QStringLiteral("a folder above it is not a folder");
        if (checked.refusal || current == m_library)
            break;
        if (current == QLatin1String("/")) {
            checked.refusal = QStringLiteral("outside the Library folder");
            break;
        }
    }
    if (checked.refusal)
        return checked;
    const std::optional<QString> resolved = m_fs.resolvedPath(folder);
    const std::optional<QString> resolvedLibrary = m_fs.resolvedPath(m_library);
    if (!resolved || !resolvedLibrary) {
        checked.refusal = QStringLiteral("cannot be resolved");
        return checked;
    }
    // Here the resolved folder may equal the resolved Library folder, because the folder itself
    // may be the Library folder.
    if (*resolved != *resolvedLibrary && !isInside(*resolved, *resolvedLibrary)) {
        checked.refusal = QStringLiteral("leads outside the Library folder");
        return checked;
    }
    // Resolved forms are filled only on success, so an empty `resolved` goes with a set refusal.
    checked.resolved = *resolved;
    checked.resolvedLibrary = *resolvedLibrary;
    return checked;
}

std::optional<QString> ResidueSafety::refusalOfListed(const CheckedFolder &folder, const QString &name,
                                                      FileSystemAccess::EntryType type) const
{
    // A folder's refusal is passed on unchanged to every entry of its listing.
    if (folder.refusal)
        return folder.refusal;
    // A name that is empty, "." or "..", or that holds a slash would not be a single component, so
    // it gets the same reason refusal() gives an unclean path.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/')))
        return QStringLiteral("not a standardized absolute path");
    // The type comes from the listing and stands in for the disk walk that refusal() would do on
    // the entry itself.
    if (type == FileSystemAccess::EntryType::missing)
        return QStringLiteral("no longer exists");
    if (type == FileSystemAccess::EntryType::symbolicLink)
        return QStringLiteral("a symbolic link");
    const QString path = folder.path + QLatin1Char('/') + name;
    if (!isInside(path, m_library))
        return QStringLiteral("outside the Library folder");
    if (m_ruleRoots.contains(path))
        return QStringLiteral("a folder the scan looks in");
    // Only the name needs checking, since checkFolder() already checked the folder's own
    // components.
    if (ResidueRules::isPrivacyProtected(name))
        return QStringLiteral("personal data of the system");
    // Not a link: it resolves to its name inside the resolved folder.
    const QString resolved = (folder.resolved == QLatin1String("/") ? QString() : folder.resolved) + QLatin1Char('/') + name;
    return refusalOfCandidates(path, resolved, folder.resolvedLibrary);
}
