/*
 * Forwards every directory change reported by one QFileSystemWatcher as folderChanged, and on each
 * watch() call brings that watcher's set to the requested folders by removing and adding only the
 * difference.
 */
#include "folder_watch.h"

FileSystemFolderWatch::FileSystemFolderWatch(QObject *parent)
    : FolderWatch(parent)
{
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &FolderWatch::folderChanged);
}

void FileSystemFolderWatch::watch(const QStringList &folders)
{
    const QStringList wanted = folders.mid(0, maximumFolders);
    const QStringList current = m_watcher.directories();
    QStringList gone;
    for (const QString &folder : current) {
        if (!wanted.contains(folder))
            gone << folder;
    }
    if (!gone.isEmpty())
        m_watcher.removePaths(gone);
    QStringList added;
    for (const QString &folder : wanted) {
        // Checking against both the current set and this call's additions means a folder listed
        // twice in the request is added once.
        if (!current.contains(folder) && !added.contains(folder))
            added << folder;
    }
    // A folder that went away meanwhile is simply not watched.
    if (!added.isEmpty())
        m_watcher.addPaths(added);
}
