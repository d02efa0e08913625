#include "tiles/tile_layer_picture.h"

#include "tiles/painted_bounds.h"
#include "tiles/tile_painter.h"
#include "tiles/tile_rasters.h"

#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// Rows drawn at once (see TileLayerPicture::draw).
constexpr int kLayerBandRows = 64;

// The pixels a painter draws on, where it lays a premultiplied picture
// straight onto them: the raster engine on an image of a format
// AffineSampler::drawOver() blends onto, at full opacity, source over, and
// clipped to nothing but the region it was begun for (the paint event's,
// in device pixels). A view of the image's own memory, not a copy.
struct DevicePixels
{
    QImage pixels;
    QRegion clip;
};

std::optional<DevicePixels> devicePixels(QPainter &painter)
{
    QPaintEngine *engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || painter.hasClipping() || painter.opacity() != 1.0
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return std::nullopt;
    const QPaintDevice *device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return std::nullopt;
    const QImage &image = *static_cast<const QImage *>(device);
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_RGB32)
        return std::nullopt;
    // A paint without such a region (a painter begun on the image by hand)
    // may be clipped in ways this cannot see.
    const QRegion clip = engine->systemClip() & image.rect();
    if (clip.isEmpty())
        return std::nullopt;
    // The engine draws on this memory; bits() could detach a shared image
    // and leave the drawing on a copy.
    QImage pixels(const_cast<uchar *>(image.constBits()), image.width(), image.height(), image.bytesPerLine(),
                  image.format());
    return DevicePixels{pixels, clip};
}

// A large rectangle of `image` (premultiplied) whose pixels are all opaque,
// around the middle of the opaque pixels; empty if there is none. Not the
// largest there is, only a cheap one: rows are searched outwards from the
// middle, each keeping the run of opaque pixels around the middle column.
QRect opaqueRectOf(const QImage &image)
{
    const int width = image.width();
    const int height = image.height();
    const auto opaque = [&](int x, int y) {
        return qAlpha(reinterpret_cast<const QRgb *>(image.constScanLine(y))[x]) == 255;
    };
    int minX = width, maxX = -1, minY = height, maxY = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (opaque(x, y)) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    if (maxX < 0)
        return {};
    const int cx = (minX + maxX) / 2;
    const int cy = (minY + maxY) / 2;
    if (!opaque(cx, cy))
        return {};
    // Each row's run of opaque pixels through the middle column.
    std::vector<int> left(height), right(height);
    int top = cy;
    int bottom = cy;
    for (int y = cy; y >= 0 && opaque(cx, y); --y)
        top = y;
    for (int y = cy; y < height && opaque(cx, y); ++y)
        bottom = y;
    for (int y = top; y <= bottom; ++y) {
        int l = cx;
        while (l > 0 && opaque(l - 1, y))
            --l;
        int r = cx;
        while (r + 1 < width && opaque(r + 1, y))
            ++r;
        left[y] = l;
        right[y] = r;
    }
    // The rows from t to b share the columns every one of them has.
    QRect best;
    qint64 bestArea = 0;
    for (int t = cy; t >= top; --t) {
        int l = 0, r = width - 1;
        for (int y = t; y <= cy; ++y) {
            l = std::max(l, left[y]);
            r = std::min(r, right[y]);
        }
        for (int b = cy; b <= bottom; ++b) {
            l = std::max(l, left[b]);
            r = std::min(r, right[b]);
            const qint64 area = qint64(r - l + 1) * (b - t + 1);
            if (area > bestArea) {
                bestArea = area;
                best = QRect(QPoint(l, t), QPoint(r, b));
            }
        }
    }
    return best;
}

} // namespace

bool TileLayerPicture::build(TilePainter &tile, double scale, double margin)
{
    if (!m_picture.isNull() && m_picture.devicePixelRatio() == scale)
        return true;
    const QSizeF logical = tile.size() + QSizeF(2 * margin, 2 * margin);
    QImage whole(TileRasters::rasterSize(logical, scale), QImage::Format_ARGB32_Premultiplied);
    if (whole.isNull())
        return false;
    whole.setDevicePixelRatio(scale);
    whole.fill(Qt::transparent);
    {
        QPainter content(&whole);
        content.translate(margin, margin);
        tile.paint(content, scale);
    }
    // Most of a cell is empty around the icon and the name: only the
    // painted part is kept, with a pixel of transparent border so that
    // the filtered edges come out as they do from the whole cell. Each
    // frame of a wobble filters this part alone.
    QRect painted = PaintedBounds::of(whole, whole.rect());
    if (painted.isEmpty())
        painted = QRect(0, 0, 1, 1);
    painted = painted.adjusted(-1, -1, 1, 1).intersected(whole.rect());
    m_picture = whole.copy(painted);
    m_picture.setDevicePixelRatio(scale);
    m_sampled = AffineSampler::Picture(m_picture);
    m_origin = QPointF(painted.topLeft()) / scale - QPointF(margin, margin);
    m_rect = QRectF(m_origin, m_picture.deviceIndependentSize());
    const QRect opaque = opaqueRectOf(m_picture);
    m_opaque = opaque.isEmpty() ? QRectF()
                                : QRectF(QPointF(opaque.topLeft()) / scale + m_origin, QSizeF(opaque.size()) / scale);
    return true;
}

bool TileLayerPicture::drawSampled(QPainter &painter, const QTransform &boundsToPainter, const QRect &area)
{
    // Only where the painter maps the widget onto device pixels by a scale
    // and a shift, as a window or an image does.
    const QTransform device = painter.deviceTransform();
    if (device.type() > QTransform::TxScale || area.isEmpty())
        return false;
    const double scale = m_picture.devicePixelRatio();
    const QTransform pictureToDevice = QTransform::fromScale(1 / scale, 1 / scale)
                                       * QTransform::fromTranslate(m_origin.x(), m_origin.y()) * boundsToPainter
                                       * device;
    // Unturned, QPainter draws the picture as it is at the nearest pixel,
    // which costs little.
    if (pictureToDevice.type() < QTransform::TxRotate)
        return false;
    const QRect target = device.mapRect(QRectF(area)).toAlignedRect()
                         & pictureToDevice.mapRect(QRectF(m_picture.rect())).toAlignedRect().adjusted(-1, -1, 1, 1);
    if (target.isEmpty())
        return true;
    const QTransform pictureToTarget = pictureToDevice * QTransform::fromTranslate(-target.left(), -target.top());

    // Straight onto the device's pixels where nothing stands between them
    // and the painter: the same pixels as the blend below gives, without a
    // buffer written and read again and the engine's setting up of a draw.
    if (std::optional<DevicePixels> device = devicePixels(painter)) {
        const QRegion clip = device->clip & target;
        bool drawn = true;
        for (const QRect &rect : clip)
            drawn = drawn && AffineSampler::drawOver(m_sampled, pictureToTarget, device->pixels, target, rect);
        if (drawn)
            return true;
    }

    // One buffer for every tile: tiles paint one after another on this thread.
    static std::vector<quint32> buffer;
    const size_t pixels = size_t(target.width()) * size_t(target.height());
    if (buffer.size() < pixels)
        buffer.resize(pixels);
    const qsizetype stride = qsizetype(target.width()) * 4;
    QImage sampled(reinterpret_cast<uchar *>(buffer.data()), target.width(), target.height(), stride,
                   QImage::Format_ARGB32_Premultiplied);
    if (!AffineSampler::draw(m_sampled, pictureToTarget, sampled))
        return false;

    // Blended 1:1 onto the device pixels it was sampled for, by the raster
    // engine's own blend of one premultiplied image onto another (no
    // conversion, no copy: each band is a view of the buffer). Where the
    // paint's clip is not a plain rectangle, the engine takes a draw of more
    // than about a hundred rows span by span through its thread pool and
    // waits for it; for a tile, waking the threads costs more than the
    // drawing, so the picture goes in bands of fewer rows.
    const QTransform world = painter.worldTransform();
    const QTransform deviceOverWorld = world.inverted() * device;
    painter.setWorldTransform(deviceOverWorld.inverted());
    const uchar *bits = reinterpret_cast<const uchar *>(buffer.data());
    for (int top = 0; top < target.height(); top += kLayerBandRows) {
        const int rows = std::min(kLayerBandRows, target.height() - top);
        const QImage band(bits + top * stride, target.width(), rows, stride, QImage::Format_ARGB32_Premultiplied);
        painter.drawImage(QPointF(target.left(), target.top() + top), band);
    }
    painter.setWorldTransform(world);
    return true;
}

void TileLayerPicture::draw(QPainter &painter, TilePainter &tile, double scale, double margin,
                            const QTransform &boundsToPainter, const QRect &area)
{
    if (!build(tile, scale, margin)) {
        // Out of memory: the tile drawn directly.
        painter.save();
        painter.setTransform(boundsToPainter, true);
        tile.paint(painter, scale);
        painter.restore();
        return;
    }
    if (drawSampled(painter, boundsToPainter, area))
        return;
    // Qt's raster engine hands a draw of more than about a hundred rows to
    // its thread pool and waits for it; for a tile, waking the threads costs
    // more than the drawing, on every frame of a wobble. Drawn in bands of
    // fewer rows it stays on this thread, with the same pixels: only the
    // clip cuts the bands, the picture is drawn as a whole.
    for (int top = area.top(); top <= area.bottom(); top += kLayerBandRows) {
        painter.save();
        painter.setClipRect(QRect(area.left(), top, area.width(), std::min(kLayerBandRows, area.bottom() + 1 - top)),
                            Qt::IntersectClip);
        painter.setTransform(boundsToPainter, true);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(m_origin, m_picture);
        painter.restore();
    }
}
