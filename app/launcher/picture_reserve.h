#pragma once

#include <QImage>
#include <QSize>

#include <atomic>
#include <future>

// Memory for one picture of the whole grid, made ready on a worker thread.
// A new buffer's pages reach the process one fault at a time as they are
// first written; for a full-screen picture those faults add up to tens of
// milliseconds (several times more on some virtual machines), and the
// launcher's first frame, which pictures the grid for the show's zoom, would
// wait for them. Prepared while the window first goes up, they are paid for
// beside the main thread's own work. The worker makes the picture's memory
// the process's own row by row and stops where it is when the picture is
// taken, rather than the taker waiting for a worker that a busy machine holds
// back: memory mapped for the picture is transparent from the start, so the
// taker has nothing left to clear (only memory from the allocator, where the
// system would not map it, is cleared, and the taker clears what the worker
// did not reach).
class PictureReserve
{
public:
    PictureReserve() = default;
    // Waits for a worker still preparing.
    ~PictureReserve();

    PictureReserve(const PictureReserve &) = delete;
    PictureReserve &operator=(const PictureReserve &) = delete;

    // Starts preparing a transparent premultiplied ARGB picture of `pixels`;
    // nothing when one is held already or the size is empty.
    void prepare(QSize pixels);
    // The prepared picture when it has `pixels`, else a null image; a worker
    // not done yet is stopped and the rows it did not reach are cleared here.
    // The reserve is empty afterwards: memory of the wrong size is not kept.
    QImage take(QSize pixels);
    // Gives back whatever is held.
    void release();
    bool isEmpty() const { return !m_picture.valid(); }

private:
    struct Prepared
    {
        QImage picture;
        // Mapped memory, transparent without being cleared.
        bool zeroed = false;
        // Rows from the top that the worker made ready.
        int clearedRows = 0;
    };

    QSize m_pixels;
    // Read by the worker, which the reserve outlives (it waits for it).
    std::atomic<bool> m_stop{false};
    std::future<Prepared> m_picture;
};
