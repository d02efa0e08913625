#include "shell/backing_store_warmup.h"

#include "memory_prefault.h"
#include "window_decorator.h"

#include <QBackingStore>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <unistd.h>

BackingStoreWarmup::BackingStoreWarmup(QWidget &window, WindowDecorator *decorator)
{
    QBackingStore *store = window.backingStore();
    if (store == nullptr || !window.testAttribute(Qt::WA_WState_Created) || window.size().isEmpty())
        return;
    // The store is sized by the first paint; sized now, its memory exists
    // before that paint, and it is the memory that paint draws into.
    const QImage *image = nullptr;
    const auto makeStore = [&]() -> const QImage * {
        if (store->size() != window.size())
            store->resize(window.size());
        QPaintDevice *device = store->paintDevice();
        if (device != nullptr && device->devType() == QInternal::Image)
            image = static_cast<const QImage *>(device);
        return image;
    };
    if (decorator != nullptr)
        m_serverSide = decorator->makeBackingStore(window, makeStore);
    else
        makeStore();
    if (image == nullptr)
        return;
    // constBits(): bits() would detach an image that shares its memory.
    auto *begin = const_cast<uchar *>(image->constBits());
    const auto size = std::size_t(image->sizeInBytes());
    if (begin == nullptr || size == 0)
        return;
    const long pageSize = sysconf(_SC_PAGESIZE);
    const auto page = std::size_t(pageSize > 0 ? pageSize : 4096);
    m_worker = std::thread([this, begin, size, page] {
        // One byte of each page, from the first page boundary in the image:
        // the bytes before it share their page with what precedes the image.
        const std::size_t first = (page - reinterpret_cast<std::uintptr_t>(begin) % page) % page;
        // A band of pages is mapped in one request before its pages are
        // touched; a stop waits for one band at most.
        const std::size_t band = std::max(page, MemoryPrefault::bandBytes / page * page);
        for (std::size_t from = first; from < size; from += band) {
            const std::size_t to = std::min(from + band, size);
            if (m_stop.load(std::memory_order_relaxed))
                return;
            MemoryPrefault::mapWritable(begin + from, to - from);
            for (std::size_t offset = from; offset < to; offset += page) {
                if (m_stop.load(std::memory_order_relaxed))
                    return;
                // Whatever the byte holds stays: an or with zero is a write
                // that changes nothing, done atomically.
                std::atomic_ref<uchar>(begin[offset]).fetch_or(0, std::memory_order_relaxed);
                m_touched.store(std::min(offset + page, size), std::memory_order_release);
            }
        }
    });
}

BackingStoreWarmup::~BackingStoreWarmup()
{
    stop();
}

void BackingStoreWarmup::stop()
{
    m_stop.store(true, std::memory_order_relaxed);
    if (m_worker.joinable())
        m_worker.join();
}
