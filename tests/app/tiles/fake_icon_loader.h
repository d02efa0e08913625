#pragma once

#include "icons_test_support.h"

#include "tiles/icon_provider.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QSemaphore>
#include <QString>
#include <QThread>

#include <atomic>

namespace icons_test {

// Stands in for the disk: every path has a colour (or none: no icon), every
// read is recorded with the thread it ran on.
class FakeLoader
{
public:
    struct Call
    {
        QString path;
        QThread *thread;
    };

    QHash<QString, QColor> colors;
    // When set, each read waits for one release: the test decides when it ends.
    QSemaphore *gate = nullptr;
    QSemaphore started;

    IconProvider::Loader loader()
    {
        return [this](const QString &path) {
            QSemaphore *wait = gate; // read before announcing the start
            const int now = ++m_running;
            int seen = m_maxRunning.load();
            while (now > seen && !m_maxRunning.compare_exchange_weak(seen, now)) {}
            {
                QMutexLocker locker(&m_mutex);
                m_calls.append({path, QThread::currentThread()});
            }
            started.release();
            if (wait)
                wait->acquire();
            QImage image;
            if (colors.contains(path))
                image = solid(16, 16, colors.value(path));
            --m_running;
            return image;
        };
    }

    QList<Call> calls() const
    {
        QMutexLocker locker(&m_mutex);
        return m_calls;
    }
    QStringList paths() const
    {
        QStringList result;
        for (const Call &call : calls())
            result << call.path;
        return result;
    }
    int maxRunning() const { return m_maxRunning.load(); }

private:
    mutable QMutex m_mutex;
    QList<Call> m_calls;
    std::atomic<int> m_running{0};
    std::atomic<int> m_maxRunning{0};
};

} // namespace icons_test
