#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QStringList>

// Tells when the entries of a watched folder change: one added, removed or
// renamed (an application bundle installed or deleted). What is inside an
// entry is not watched. The launcher learns from it that its last scan of
// the application folders is stale; it never scans on a timer.
class FolderWatch : public QObject
{
    Q_OBJECT

public:
    // More folders than this are not watched (the first ones are): each
    // costs the system a watch of a limited supply.
    static constexpr int maximumFolders = 256;

    using QObject::QObject;

    // Watches `folders` from now on, and only them (at most maximumFolders).
    virtual void watch(const QStringList &folders) = 0;

signals:
    // Main thread.
    void folderChanged(const QString &folder);
};

// The file system's own notifications (inotify on Linux), through Qt.
class FileSystemFolderWatch final : public FolderWatch
{
    Q_OBJECT

public:
    explicit FileSystemFolderWatch(QObject *parent = nullptr);

    void watch(const QStringList &folders) override;
    QStringList watched() const { return m_watcher.directories(); }

private:
    QFileSystemWatcher m_watcher;
};
