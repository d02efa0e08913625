#include "scan_refresh.h"

#include "foundation/log.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace {

// `folder` itself when it is there, else the nearest folder above it that is.
QString nearestFolder(const QString &folder)
{
    QString path = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
    while (!QFileInfo(path).isDir()) {
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            return QStringLiteral("/");
        path.truncate(slash);
    }
    return path;
}

} // namespace

ScanRefresh::ScanRefresh(std::unique_ptr<FolderWatch> watch, QObject *parent)
    : QObject(parent), m_watch(std::move(watch))
{
    if (m_watch)
        connect(m_watch.get(), &FolderWatch::folderChanged, this, &ScanRefresh::folderChanged);
}

ScanRefresh::~ScanRefresh() = default;

void ScanRefresh::scanBegins()
{
    m_stale = false;
    if (m_refresh)
        m_refresh->superseded = true;
}

void ScanRefresh::scanned(const FolderScan &scan)
{
    m_lastScanned = scan.apps;
    // Kept for as long as the launcher runs (the merged list shares it when
    // nothing is merged in): without the spare room of a list that grew.
    // A list without it stays shared: squeezing a shared list copies it.
    if (m_lastScanned.capacity() > m_lastScanned.size())
        m_lastScanned.squeeze();
    watchFolders(scan);
}

void ScanRefresh::watchFolders(const FolderScan &scan)
{
    m_listed = QSet<QString>(scan.folders.cbegin(), scan.folders.cend());
    m_awaited.clear();
    QStringList above;
    for (const QString &root : scan.missingRoots) {
        const QString nearest = nearestFolder(root);
        // Made while it was read, and not listed: the walk passed it by.
        if (nearest == QDir::cleanPath(QDir::current().absoluteFilePath(root)) && !m_listed.contains(nearest))
            m_stale = true;
        m_awaited.insert(root, nearest);
        if (!above.contains(nearest))
            above.append(nearest);
    }
    // The few folders waited above go first: a scan that listed more than
    // the watch takes keeps them watched.
    if (m_watch)
        m_watch->watch(above + scan.folders);
}

bool ScanRefresh::refreshIfStale(Reading reading)
{
    if (!m_stale || m_refresh)
        return false;
    m_stale = false;
    Log::write("[scan] refresh reason=folders-changed");
    const quint64 generation = ++m_generation;
    Refresh refresh;
    refresh.generation = generation;
    // This object outlives the worker (its future waits for it), and a call
    // posted to it that is still queued when it goes is dropped with it.
    refresh.result = std::async(std::launch::async, [this, generation, reading = std::move(reading)] {
        FolderScan result = reading();
        QMetaObject::invokeMethod(this, [this, generation] { finish(generation); }, Qt::QueuedConnection);
        return result;
    });
    m_refresh = std::move(refresh);
    return true;
}

void ScanRefresh::finish(quint64 generation)
{
    if (!m_refresh || m_refresh->generation != generation)
        return;
    Refresh refresh = std::move(*std::exchange(m_refresh, std::nullopt));
    const FolderScan scan = refresh.result.get();
    if (refresh.superseded)
        return;
    if (scan.apps == m_lastScanned) {
        watchFolders(scan);
        return;
    }
    emit found(scan);
}

void ScanRefresh::folderChanged(const QString &folder)
{
    if (m_stale)
        return;
    // A folder watched only for a missing one below it to be made: news only
    // when the nearest folder there now is another.
    if (!m_listed.contains(folder)
        && std::none_of(m_awaited.keyValueBegin(), m_awaited.keyValueEnd(),
                        [](const auto &awaited) { return nearestFolder(awaited.first) != awaited.second; }))
        return;
    m_stale = true;
    Log::write("[scan] stale folder=%@", folder);
}
