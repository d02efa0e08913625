#include "picture_reserve.h"

#include <cstring>

namespace {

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
        Prepared prepared{QImage(pixels, QImage::Format_ARGB32_Premultiplied), 0};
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
