#pragma once

#include "app_item.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// Finds the applications the launcher shows: walks the application folders
// (and the user's extra folders) for ".app" bundles, reads each bundle's
// Contents/Info.plist and keeps ordinary, user-facing applications, one per
// stable identifier. Reads the file system afresh on every scan.
class AppScanner
{
public:
    // The standard application folders, in the order they are walked. An
    // earlier folder wins when two hold the same application. Computed once.
    static const QStringList &defaultDirectories();

    // `directories` replaces the standard folders (tests and benchmarks scan
    // only folders of their own).
    explicit AppScanner(QStringList directories = defaultDirectories());

    // The standard folders this scanner walks before any extra ones.
    const QStringList &directories() const { return m_directories; }

    // Records as they become final, in the order scan() returns them: each
    // call carries the ones that follow those of the calls before it. Called
    // on whichever of the scan's threads finished them, one call at a time.
    using Progress = std::function<void(const QList<AppItem> &more)>;

    // The standard folders, then `extraDirectories` in order; the first record
    // found for a stable identifier wins. Records come back in the order found.
    // Never fails: folders that cannot be read contribute nothing. With
    // `listedFolders`, also the folders the walk listed (the roots that exist
    // and the folders it descended into), the shallowest level first and each
    // level in the order listed: where a bundle added or removed changes what
    // the next scan finds, the roots before anything below them. With
    // `progress`, the records are also handed out as they become final,
    // before the whole scan is done.
    QList<AppItem> scan(const QStringList &extraDirectories = {}, QStringList *listedFolders = nullptr,
                        const Progress &progress = {}) const;

    // How many threads one scan may walk folders and read Info.plists on,
    // the caller's included, at most maximumScanThreads; 1 keeps the whole
    // scan on the caller's thread. One for each processor unless set.
    // Whatever the number, a scan finds the same records in the same order
    // and logs the same lines.
    void setThreads(size_t threads) { m_threads = threads < 1 ? 1 : threads; }
    size_t threads() const { return m_threads; }

    // The bundles directly in `directory` and up to two folder levels below it
    // (`depth` is the level of `directory`, 0 for a scan root). Bundles are
    // never entered, nor are folders named ".*" or "*.framework". The walk is
    // depth first, each folder in the order the file system lists it. Each
    // real bundle counts once, under the path it is first met by, however
    // many symbolic links lead to it; a link back up a folder ends there.
    QList<QUrl> applications(const QUrl &directory, int depth = 0) const;
    // Whether a walk of the scan root `root` could meet a bundle at
    // `bundlePath`, judged by the path alone: a path without "." or ".."
    // parts, at most two folder levels below the root, through folders the
    // walk enters. Where symbolic links lead is not looked at.
    static bool isWithinReach(const QString &root, const QString &bundlePath);

    // The record of the bundle at `url`, or nothing when it is not a directory,
    // has no readable Info.plist, or is not an ordinary application.
    std::optional<AppItem> makeItem(const QUrl &url) const;

    // True when a bundle name (without extension) marks a helper, updater,
    // installer and the like, in any letter case, anywhere in the name.
    static bool isHelperName(const QString &name);

    // The bundles of one scan that had no Info.plist, logged together in one
    // line: how many, and the first missingInfoPlistsNamed paths.
    struct MissingInfoPlists;
    static constexpr int missingInfoPlistsNamed = 5;

    // The scan reads Info.plists on up to this many threads, one for every
    // bundlesPerThread bundles found; a small scan stays on the caller's.
    static constexpr size_t maximumScanThreads = 8;
    static constexpr size_t bundlesPerThread = 24;

private:
    struct Walk;
    class ReadAhead;
    // What reading one bundle gave: its record, or why it has none to report.
    struct Inspection
    {
        std::optional<AppItem> item;
        bool noInfoPlist = false;
        bool badInfoPlist = false;
    };
    static Inspection inspect(const QString &path);
    std::vector<Inspection> inspectAll(const QStringList &bundles, const Progress &progress) const;
    static void report(const Inspection &inspection, const QString &path, MissingInfoPlists *missing);
    QStringList applicationPaths(const QString &directory, int depth, Walk &walk) const;
    // A directory as the file system knows it (device, inode), whichever
    // path reaches it.
    using DirectoryKey = std::pair<quint64, quint64>;
    void listFolder(const QString &folder, const DirectoryKey &self, int depth, Walk &walk,
                    QStringList &result) const;
    // A bundle without an Info.plist is counted in `missing` when given,
    // else logged on its own.
    std::optional<AppItem> makeItemAtPath(const QString &path, bool knownDirectory,
                                          MissingInfoPlists *missing = nullptr) const;

    QStringList m_directories;
    size_t m_threads;
};
