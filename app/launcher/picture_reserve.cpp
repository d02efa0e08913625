#include "picture_reserve.h"

#include "memory_prefault.h"

#include <algorithm>
#include <cstring>

#include <sys/mman.h>

namespace {

// The system's page, the unit in which memory becomes the process's own.
constexpr qsizetype kPageBytes = 4096;

struct Mapping
{
    void *address;
    std::size_t bytes;
};

// A picture in memory of its own, mapped for it and unmapped with its last
// copy. Memory from the allocator would stay with the process after the
// picture goes: a block this large, freed, raises the allocator's threshold
// for mapping blocks of their own, and it then keeps the freed block for
// the next one, a whole screen's worth for as long as the launcher shows.
// Such memory reads as zero bits, transparent, before anything is written.
// Null when it cannot be mapped.
QImage mappedPicture(QSize pixels)
{
    const qsizetype perRow = qsizetype(pixels.width()) * 4;
    const std::size_t bytes = std::size_t(perRow) * std::size_t(pixels.height());
    void *address = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (address == MAP_FAILED)
        return {};
    return QImage(
        static_cast<uchar *>(address), pixels.width(), pixels.height(), perRow, QImage::Format_ARGB32_Premultiplied,
        [](void *info) {
            const auto *mapping = static_cast<Mapping *>(info);
            munmap(mapping->address, mapping->bytes);
            delete mapping;
        },
        new Mapping{address, bytes});
}

void clearRows(QImage &picture, int from)
{
    if (picture.isNull() || from >= picture.height())
        return;
    uchar *bits = picture.bits();
    const qsizetype perRow = picture.bytesPerLine();
    // Transparent premultiplied ARGB is all zero bits.
    std::memset(bits + from * perRow, 0, std::size_t(picture.height() - from) * std::size_t(perRow));
}

} // namespace

PictureReserve::~PictureReserve()
{
    release();
}

void PictureReserve::prepare(QSize pixels)
{
    if (m_picture.valid() || pixels.isEmpty())
        return;
    m_pixels = pixels;
    m_stop.store(false, std::memory_order_relaxed);
    m_picture = std::async(std::launch::async, [pixels, stop = &m_stop] {
        Prepared prepared{mappedPicture(pixels), true, 0};
        QImage &picture = prepared.picture;
        if (picture.isNull()) {
            // Memory from the allocator holds whatever it held.
            prepared.picture = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            prepared.zeroed = false;
        }
        // Out of memory, the image is null and the taker allocates its own.
        if (picture.isNull())
            return prepared;
        uchar *bits = picture.bits();
        const qsizetype perRow = picture.bytesPerLine();
        // Rows mapped in one request before they are written, a band at a
        // time: a take waits for one band at most.
        const int band = std::max(1, int(qsizetype(MemoryPrefault::bandBytes) / perRow));
        int &row = prepared.clearedRows;
        for (; row < picture.height() && !stop->load(std::memory_order_relaxed); ++row) {
            uchar *line = bits + row * perRow;
            if (row % band == 0)
                MemoryPrefault::mapWritable(line, std::size_t(std::min(band, picture.height() - row)) *
                                                      std::size_t(perRow));
            if (!prepared.zeroed) {
                std::memset(line, 0, std::size_t(perRow));
                continue;
            }
            // Writing a page is what makes the memory the process's own; the
            // system hands it out cleared, so a word a page is enough, and
            // the rest of the work (the system's clearing) is all there is.
            // A page that a row shares with the next is written twice.
            for (qsizetype at = 0; at < perRow; at += kPageBytes)
                reinterpret_cast<volatile quint32 *>(line)[at / 4] = 0;
            reinterpret_cast<volatile quint32 *>(line)[perRow / 4 - 1] = 0;
        }
        return prepared;
    });
}

QImage PictureReserve::take(QSize pixels)
{
    if (!m_picture.valid())
        return {};
    m_stop.store(true, std::memory_order_relaxed);
    Prepared prepared = m_picture.get();
    if (pixels != m_pixels)
        return {};
    // Mapped memory the worker did not reach is transparent all the same:
    // the taker (the show's first frame) pays for the pages it writes, not
    // for clearing the rest of a screen's worth.
    if (!prepared.zeroed)
        clearRows(prepared.picture, prepared.clearedRows);
    return std::move(prepared.picture);
}

void PictureReserve::release()
{
    if (!m_picture.valid())
        return;
    m_stop.store(true, std::memory_order_relaxed);
    m_picture.get();
}
