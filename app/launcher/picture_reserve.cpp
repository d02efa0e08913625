#include "picture_reserve.h"

#include <cstring>

#include <sys/mman.h>

namespace {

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
QImage mappedPicture(QSize pixels)
{
    const qsizetype perRow = qsizetype(pixels.width()) * 4;
    const std::size_t bytes = std::size_t(perRow) * std::size_t(pixels.height());
    void *address = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (address == MAP_FAILED)
        return QImage(pixels, QImage::Format_ARGB32_Premultiplied);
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
        Prepared prepared{mappedPicture(pixels), 0};
        // Out of memory, the image is null and the taker allocates its own.
        QImage &picture = prepared.picture;
        if (picture.isNull())
            return prepared;
        // Writing every page is what makes the memory the process's own.
        uchar *bits = picture.bits();
        const qsizetype perRow = picture.bytesPerLine();
        int &row = prepared.clearedRows;
        for (; row < picture.height() && !stop->load(std::memory_order_relaxed); ++row)
            std::memset(bits + row * perRow, 0, std::size_t(perRow));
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
