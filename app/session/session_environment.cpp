#include "session_environment.h"

#include "model/memory_user_defaults.h"
#include "model/user_home.h"

#include <QDir>

bool SessionEnvironment::namesAbsoluteFolder(const char *variable) const
{
    const QString value = processEnvironment.value(QString::fromLatin1(variable));
    return !value.isEmpty() && QDir::isAbsolutePath(value);
}

SessionEnvironment SessionEnvironment::system()
{
    SessionEnvironment env;
    env.userDefaults = nullptr;
    env.processEnvironment = QProcessEnvironment::systemEnvironment();
    UserHome::current(&env.homeRefusal);
    if (!env.homeRefusal.isEmpty() && !env.namesAbsoluteFolder("XDG_CONFIG_HOME")) {
        // The settings file would go to "/.config": one store in memory
        // serves every reader of this run instead.
        static MemoryUserDefaults settingsInMemory;
        env.userDefaults = &settingsInMemory;
    }
    env.applicationDirectories = AppScanner::defaultDirectories();
    env.launchpadDatabase = std::nullopt;
    env.launchpad = LaunchpadImporter::Environment::system();
    env.fallbackPath = [](const QString &) { return std::optional<QString>(); };
    env.fileExists = LaunchpadAppMerger::defaultFileExists();
    env.home = LayoutSourceCatalog::defaultHome();
    env.darwinUserDirectory = [] { return LaunchpadImporter::darwinUserDirectory(); };
    env.isReadable = LayoutSourceCatalog::defaultIsReadable();
    env.isDirectory = LayoutSourceCatalog::defaultIsDirectory();
    env.directoryEntries = LayoutSourceCatalog::defaultDirectoryEntries();
    env.temporaryDirectory = LayoutSource::systemTemporaryDirectory();
    // None: every import makes its own, with its own copy of the store and
    // its own time limit.
    env.runner = {};
    env.importer = LayoutSourceImporter::Environment::system();
    env.folderWatch = [] { return std::unique_ptr<FolderWatch>(std::make_unique<FileSystemFolderWatch>()); };
    return env;
}

