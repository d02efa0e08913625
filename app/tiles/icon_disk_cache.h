#pragma once

#include <QImage>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

// Icons at the size the grid draws them, kept on disk between runs so that a
// start decodes a few kilobytes per tile instead of a bundle's full-size
// icon. One file per bundle and pixel side, named by a hash of the bundle
// path; inside, the bundle path, the side, what is known of every file the
// icon was read from (the bundle's Info.plist and its icon file: path,
// modification and change times, size, device and inode), and the picture.
// An entry is used only while all of those still match and its picture is no
// larger than the side it is named by; a bundle that changed overwrites its
// own entry.
//
// The folder is the user's alone: it is created 0700, and one that is a
// link, not a folder, owned by someone else or writable by others, or whose
// parent is any of those, is named in one log line and not used at all (and
// nothing is made inside such a parent). Missing folders above it are not
// made inside a folder of another user's either (the superuser started with
// a user's XDG_CACHE_HOME): one line, and no cache. Every entry is opened relative to
// the folder's handle, never through a link; a new entry is written to a
// fresh temporary file there and renamed into place, so a reader never sees
// half a file and nothing outside the folder is ever written.
//
// Thread-safe. A corrupt entry is named in one log line and read again from
// its bundle. A folder that cannot take new files (a full disk, a read-only
// file system) is named once and the cache then only reads; an entry that
// cannot be replaced (something else in its place) is named once and the
// other entries are still written.
class IconDiskCache
{
public:
    explicit IconDiskCache(QString directory);
    ~IconDiskCache();

    IconDiskCache(const IconDiskCache &) = delete;
    IconDiskCache &operator=(const IconDiskCache &) = delete;

    // $XDG_CACHE_HOME/Tessellon/icons (~/.cache when the variable is unset or
    // not absolute); empty when there is no home to put it under (HOME is
    // not one UserHome accepts: unset, relative, "/", missing or another
    // user's), and then there is no cache.
    static QString defaultDirectory();

    QString directory() const { return m_directory; }
    // The entry's file for a bundle path and pixel side.
    QString fileFor(const QString &bundlePath, int pixelSide) const;
    // Whether the folder is there (made when missing) and safe to use; the
    // first call that finds it unsafe logs why.
    bool usable() const;

    // What is known of a file an icon is read from. A replacement changes at
    // least one of these, even one with the same size and modification time.
    struct Stamp
    {
        QString path;
        qint64 modified = -1; // ns since the epoch; -1: no such file
        qint64 size = -1;
        qint64 changed = -1; // status change time, ns since the epoch
        quint64 device = 0;
        quint64 inode = 0;
        bool operator==(const Stamp &) const = default;
    };
    // Taken before the files are read, so that a file changing during the
    // read leaves an entry that no longer matches rather than a stale one
    // that does.
    static QList<Stamp> stamps(const QStringList &paths);

    // The icon stored for the bundle at this pixel side, when every file it
    // was read from is unchanged; nothing otherwise.
    std::optional<QImage> read(const QString &bundlePath, int pixelSide) const;
    // Stores an icon read from the files of `sources` (a missing file is
    // recorded as missing and must stay so). An image larger than the side
    // is not stored.
    void write(const QString &bundlePath, int pixelSide, const QImage &image, const QList<Stamp> &sources);
    // Removes the entries of bundles not in `bundlePaths`, those of a pixel
    // side not in `pixelSides`, and temporary files an interrupted write
    // left behind. Returns the number of files removed.
    int prune(const QSet<QString> &bundlePaths, const QSet<int> &pixelSides);

private:
    static Stamp stamp(const QString &path);
    static QString entryName(const QString &bundlePath, int pixelSide);
    // The folder's handle, opened (and made) on first use; -1 when there is
    // no folder that may be used.
    int folder() const;
    void cacheUnwritable(const QString &error);
    void entryUnwritable(const QString &name, const QString &error);

    QString m_directory;
    mutable QMutex m_folderMutex;
    mutable int m_folder = -1;
    mutable bool m_folderTried = false;
    std::atomic<bool> m_unwritable{false};
    std::atomic<bool> m_entryFailureLogged{false};
};
