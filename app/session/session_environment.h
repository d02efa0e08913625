#pragma once

#include "import/launchpad_app_merger.h"
#include "import/launchpad_importer.h"
#include "import/layout_source.h"
#include "import/layout_source_importer.h"
#include "import/sql_runner.h"
#include "model/app_item.h"
#include "model/app_scanner.h"
#include "model/folder_watch.h"

#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class UserDefaults;

// Every effect outside the process, each replaceable; system() gives the
// real ones.
struct SessionEnvironment
{
    // The settings store; null means UserDefaults::standard(). Not owned.
    UserDefaults *userDefaults = nullptr;
    // Read for "APP_STATE_DIR" when the options name no state directory,
    // and for "XDG_DATA_HOME" without a home.
    QProcessEnvironment processEnvironment;
    // Why there is no home (UserHome) for the files kept under it; empty
    // when there is one. Without one the layout and the pinned list are
    // kept in memory for this run, unless a state directory or an
    // absolute "XDG_DATA_HOME" places them (the settings likewise, by
    // `userDefaults`, which system() then sets to a store in memory
    // unless "XDG_CONFIG_HOME" places them).
    QString homeRefusal;
    // The application folders scanned before the layout's custom sources.
    QStringList applicationDirectories;
    // The system launcher's database read on every rescan; none: found as
    // the importer finds it (through `launchpad`).
    std::optional<QString> launchpadDatabase;
    LaunchpadImporter::Environment launchpad;
    // Where an application the system launcher lists, but the scan missed,
    // lies (the workspace's lookup by bundle identifier); none by default,
    // as this platform keeps no such registry.
    LaunchpadAppMerger::FallbackPath fallbackPath;
    LaunchpadAppMerger::FileExists fileExists;
    // Discovery of layout sources.
    QString home;
    std::function<std::optional<QString>()> darwinUserDirectory;
    LayoutSourceCatalog::PathTest isReadable;
    LayoutSourceCatalog::PathTest isDirectory;
    LayoutSourceCatalog::DirectoryLister directoryEntries;
    QString temporaryDirectory;
    // Reading a layout source.
    SQLRunner runner;
    LayoutSourceImporter::Environment importer;
    // Makes the watch on the folders each scan listed, which marks the
    // scan stale when a bundle comes or goes; unset: nothing is watched.
    std::function<std::unique_ptr<FolderWatch>()> folderWatch;
    // Reads the application folders as AppScanner::scan() does (the
    // directories, then the custom sources); unset: an AppScanner of the
    // directories. Called on worker threads.
    using FolderReader = std::function<QList<AppItem>(
        const QStringList &directories, const QStringList &customSources, QStringList *listedFolders,
        const AppScanner::Progress &progress)>;
    FolderReader readFolders;

    // The process environment names an absolute folder in `variable`
    // ("XDG_CONFIG_HOME", "XDG_DATA_HOME"), which places the files kept
    // under it even without a home.
    bool namesAbsoluteFolder(const char *variable) const;

    static SessionEnvironment system();
};
