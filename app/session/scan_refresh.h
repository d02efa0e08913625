#pragma once

#include "session/folder_scan.h"

#include "model/app_item.h"
#include "model/folder_watch.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <future>
#include <memory>
#include <optional>

// Keeps the folders the last scan listed watched, and reads them again when
// a bundle came or went there since, or when a folder it was to read that
// was not there is made (the nearest folder above it is watched for that).
// The scan is then stale: the launcher asks for a refresh when it is shown,
// which reads the folders on a worker and, back on the main thread, reports
// what it found unless it found the very applications of the last scan (the
// watch is only renewed then) or a scan came first.
class ScanRefresh : public QObject
{
    Q_OBJECT

public:
    // Reads the folders; called on a worker thread.
    using Reading = std::function<FolderScan()>;

    // `watch` null: nothing is watched and no scan goes stale.
    explicit ScanRefresh(std::unique_ptr<FolderWatch> watch, QObject *parent = nullptr);
    // Waits for a worker still reading; what it would have reported is dropped.
    ~ScanRefresh() override;

    // A scan begins: what changes from here on is news to it, and a refresh
    // still reading is older than it and reports nothing.
    void scanBegins();
    // What the scan found: its folders are watched from now on, and its
    // applications are what a refresh compares with. Kept for as long as the
    // launcher runs.
    void scanned(const FolderScan &scan);
    const QList<AppItem> &lastScanned() const { return m_lastScanned; }

    // A bundle was added to or removed from a folder the last scan listed
    // since that scan (the folder watch said so).
    bool isStale() const { return m_stale; }
    // When the scan is stale and no refresh is reading: runs `reading` on a
    // worker, then found() or a renewed watch. True when it started.
    bool refreshIfStale(Reading reading);

signals:
    // A refresh found other applications than the last scan.
    void found(const FolderScan &scan);

private:
    void folderChanged(const QString &folder);
    // Watches what `scan` listed, and above each folder it was to read that
    // was not there the nearest folder that is.
    void watchFolders(const FolderScan &scan);
    // Back on the main thread once the refresh's reading is done.
    void finish(quint64 generation);

    // A reading started by refreshIfStale(); dropped unreported when a scan
    // came first. The future's destructor waits for the worker.
    struct Refresh
    {
        quint64 generation = 0;
        bool superseded = false;
        std::future<FolderScan> result;
    };

    std::unique_ptr<FolderWatch> m_watch;
    bool m_stale = false;
    // The folders the last scan listed.
    QSet<QString> m_listed;
    // Each folder the last scan was to read but found missing, with the
    // nearest folder above it that was there, watched for it to be made.
    QHash<QString, QString> m_awaited;
    // What the last scan found, before the system launcher's catalog.
    QList<AppItem> m_lastScanned;
    std::optional<Refresh> m_refresh;
    quint64 m_generation = 0;
};
