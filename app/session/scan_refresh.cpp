#include "scan_refresh.h"

#include "foundation/log.h"

#include <utility>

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
    m_lastScanned.squeeze();
    if (m_watch)
        m_watch->watch(scan.folders);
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
        if (m_watch)
            m_watch->watch(scan.folders);
        return;
    }
    emit found(scan);
}

void ScanRefresh::folderChanged(const QString &folder)
{
    if (m_stale)
        return;
    m_stale = true;
    Log::write("[scan] stale folder=%@", folder);
}
