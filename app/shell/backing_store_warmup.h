#pragma once

#include <atomic>
#include <cstddef>
#include <thread>

class QWidget;
class WindowDecorator;

// Makes a top-level window's backing store the process's own memory before
// the window's first paint. A new full-screen store is megabytes that the
// first paint would otherwise fault in page by page, on the thread that has to
// draw the frame; here a worker touches every page while that thread is still
// building what it will draw. The worker changes no byte: each touch is an
// atomic or with zero. It is stopped, and joined, before anything may paint,
// resize or drop the store (stop()), and at the latest when this object goes.
class BackingStoreWarmup
{
public:
    // Sizes `window`'s backing store to the window and starts the worker.
    // Nothing starts when the window has no native window yet or its store is
    // not plain memory. With a `decorator`, the store is made through it, so
    // that the display server makes its side of a shared store ready as well
    // (WindowDecorator::makeBackingStore()).
    explicit BackingStoreWarmup(QWidget &window, WindowDecorator *decorator = nullptr);
    ~BackingStoreWarmup();

    BackingStoreWarmup(const BackingStoreWarmup &) = delete;
    BackingStoreWarmup &operator=(const BackingStoreWarmup &) = delete;

    // Stops the worker where it is and waits for it; the pages not reached
    // are faulted in by whoever writes them first.
    void stop();
    // Whether a worker was started and has not been stopped.
    bool isRunning() const { return m_worker.joinable(); }
    // How far into the store the worker has come, in bytes.
    std::size_t touchedBytes() const { return m_touched.load(std::memory_order_acquire); }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<std::size_t> m_touched{0};
    std::thread m_worker;
    // The display server's side: it only reads, so it may go on while the
    // store is painted, and is waited for when this object goes.
    std::jthread m_serverSide;
};
