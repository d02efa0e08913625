#include "centered_scale_effect.h"

#include "picture_reserve.h"
#include "presentation_curve.h"

#include "tiles/painted_bounds.h"

#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

double devicePixelRatioOf(const QPainter &painter)
{
    return painter.device() ? painter.device()->devicePixelRatio() : 1.0;
}

// Rows of device pixels drawn by one call. The raster engine hands a fill of
// 96 rows or more to its thread pool in pieces and waits for them: for the
// few hundred rows of each tile that is a handful of threads woken and
// waited for per tile, which costs the painting thread several times the
// filtering itself (most of a 4K show's first frame). A band this high is
// filtered on the painting thread alone, with the same pixels.
constexpr int kBandRows = 32;

bool isWhole(double value)
{
    return std::isfinite(value) && value == std::floor(value);
}

// The device pixels a unit of `painter`'s plain (untransformed) coordinates
// spans, when those map to device pixels by a whole factor and a whole
// offset, as on a window or an image of whole pixel ratio: a clip given in
// them then falls on exact device rows, and bands laid side by side never
// draw a row twice nor leave one out. 0 when they do not.
int wholeScaleOf(QPainter &painter)
{
    if (!painter.paintEngine() || painter.paintEngine()->type() != QPaintEngine::Raster)
        return 0;
    const QTransform world = painter.worldTransform();
    painter.setWorldTransform(QTransform());
    const QTransform plain = painter.deviceTransform();
    painter.setWorldTransform(world);
    if (plain.type() > QTransform::TxScale || plain.m11() != plain.m22() || !isWhole(plain.m11())
        || plain.m11() < 1 || plain.m11() > kBandRows || !isWhole(plain.dx()) || !isWhole(plain.dy()))
        return 0;
    return int(plain.m11());
}

// `source` of the picture into `target` under the painter's transform, one
// band of rows at a time: the same pixels as one call, which only the clip
// divides.
void drawInBands(QPainter &painter, int scale, const QRectF &target, const QImage &picture, const QRectF &source)
{
    const QTransform world = painter.worldTransform();
    painter.setWorldTransform(QTransform());
    const QTransform plain = painter.deviceTransform();
    painter.setWorldTransform(world);
    // What the part covers, in plain coordinates, a row and a column wider
    // for the rounding.
    const QRectF covered = plain.inverted().mapRect(painter.deviceTransform().mapRect(target));
    const int left = int(std::floor(covered.left())) - 1;
    const int right = int(std::ceil(covered.right())) + 1;
    const int top = int(std::floor(covered.top())) - 1;
    const int bottom = int(std::ceil(covered.bottom())) + 1;
    const int step = kBandRows / scale;
    for (int row = top; row < bottom; row += step) {
        painter.save();
        painter.setWorldTransform(QTransform());
        painter.setClipRect(QRect(left, row, right - left, std::min(step, bottom - row)), Qt::IntersectClip);
        painter.setWorldTransform(world);
        painter.drawImage(target, picture, source);
        painter.restore();
    }
}

} // namespace

CenteredScaleEffect::CenteredScaleEffect(QObject *parent) : QGraphicsEffect(parent) {}

void CenteredScaleEffect::setScale(double scale)
{
    const double value = std::isfinite(scale) && scale > 0 ? scale : 1.0;
    if (value == m_scale)
        return;
    auto *widget = qobject_cast<QWidget *>(parent());
    if (m_picture.isNull() || !widget || value == 1 || m_scale == 1) {
        m_scale = value;
        update();
        return;
    }
    // Only where the picture's parts were and will be changes: the rest of
    // the screen (most of it, between and around the tiles) is left as it is.
    QRegion changed = paintedRegion();
    m_scale = value;
    changed += paintedRegion();
    widget->update(changed);
}

QRegion CenteredScaleEffect::paintedRegion() const
{
    const QTransform transform =
        PresentationCurve::centeredScale(sourceBoundingRect(Qt::LogicalCoordinates), QPointF(0, 0), m_scale);
    const double ratio = m_picture.devicePixelRatio();
    QRegion region;
    for (const QRect &part : m_parts) {
        const QRectF logical(QPointF(part.topLeft()) / ratio, QSizeF(part.size()) / ratio);
        // Grown by a pixel for the smooth scaling's edge.
        region += transform.mapRect(logical).toAlignedRect().adjusted(-1, -1, 1, 1);
    }
    return region;
}

void CenteredScaleEffect::refreshPicture()
{
    if (m_picture.isNull() || m_stale)
        return;
    m_stale = true;
    update();
}

void CenteredScaleEffect::dropPicture()
{
    m_picture = QImage();
    m_parts.clear();
    m_stale = false;
    m_reserve.reset();
    update();
}

void CenteredScaleEffect::renderPicture(double ratio)
{
    auto *widget = qobject_cast<QWidget *>(parent());
    if (!widget)
        return;
    const QSize pixels = widget->size() * ratio;
    if (pixels.isEmpty())
        return;
    m_stale = false;
    if (m_picture.size() == pixels) {
        // Rendered again in the memory it has: a new buffer's first writes
        // cost more than the rendering.
        m_picture.fill(Qt::transparent);
    } else {
        m_picture = m_reserve ? m_reserve->take(pixels) : QImage();
        m_reserve.reset();
        if (m_picture.isNull()) {
            m_picture = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            if (m_picture.isNull())
                return; // out of memory: nothing drawn this frame
            m_picture.fill(Qt::transparent);
        }
    }
    m_picture.setDevicePixelRatio(ratio);
    // The render passes through draw(), which then has the widget paint
    // itself as it does without the effect: otherwise a picture made ahead of
    // a frame would be the old picture drawn into itself, and the frames that
    // zoom it would show no grid at all.
    m_rendering = true;
    widget->render(&m_picture, QPoint(), QRegion(), QWidget::DrawChildren);
    m_rendering = false;

    m_parts.clear();
    auto toPixels = [&](const QRect &logical) {
        return QRect(QPoint(int(std::floor(logical.left() * ratio)), int(std::floor(logical.top() * ratio))),
                     QPoint(int(std::ceil((logical.right() + 1) * ratio)) - 1,
                            int(std::ceil((logical.bottom() + 1) * ratio)) - 1))
            .intersected(m_picture.rect());
    };
    // Children are all that a host without a background of its own
    // paints; around and between them the picture is transparent.
    if (!widget->autoFillBackground() && !widget->testAttribute(Qt::WA_OpaquePaintEvent)) {
        const QObjectList children = widget->children();
        for (const QObject *object : children) {
            const auto *child = qobject_cast<const QWidget *>(object);
            if (!child || child->isWindow() || !child->isVisible())
                continue;
            // One pixel of transparent border keeps the smooth
            // scaling's edges what they are when the whole is drawn.
            const QRect painted = PaintedBounds::of(m_picture, toPixels(child->geometry()));
            if (!painted.isEmpty())
                m_parts.append(painted.adjusted(-1, -1, 1, 1).intersected(m_picture.rect()));
        }
    } else {
        m_parts.append(m_picture.rect());
    }
}

void CenteredScaleEffect::draw(QPainter *painter)
{
    if (m_scale == 1 || m_rendering) {
        drawSource(painter);
        return;
    }
    if (m_picture.isNull() || m_stale || m_picture.devicePixelRatio() != devicePixelRatioOf(*painter))
        renderPicture(devicePixelRatioOf(*painter));
    if (m_picture.isNull() || m_parts.isEmpty())
        return;
    const QRectF bounds = sourceBoundingRect(Qt::LogicalCoordinates);
    const double ratio = m_picture.devicePixelRatio();
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setWorldTransform(PresentationCurve::centeredScale(bounds, QPointF(0, 0), m_scale), true);
    const int wholeScale = wholeScaleOf(*painter);
    for (const QRect &part : std::as_const(m_parts)) {
        const QRectF target(QPointF(part.topLeft()) / ratio, QSizeF(part.size()) / ratio);
        if (wholeScale > 0)
            drawInBands(*painter, wholeScale, target, m_picture, QRectF(part));
        else
            painter->drawImage(target, m_picture, QRectF(part));
    }
    painter->restore();
}

void CenteredScaleEffect::applyTo(QWidget *widget, double scale, std::shared_ptr<PictureReserve> reserve)
{
    if (!widget)
        return;
    auto *effect = dynamic_cast<CenteredScaleEffect *>(widget->graphicsEffect());
    if (!(scale < 1 - 1e-9)) {
        if (effect)
            widget->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new CenteredScaleEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    if (effect->m_picture.isNull() && reserve)
        effect->useReserve(std::move(reserve));
    effect->setScale(scale);
}

double CenteredScaleEffect::scaleOf(const QWidget *widget)
{
    if (!widget)
        return 1;
    const auto *effect = dynamic_cast<const CenteredScaleEffect *>(widget->graphicsEffect());
    return effect ? effect->scale() : 1.0;
}

void CenteredScaleEffect::refreshPictureOf(QWidget *widget)
{
    if (auto *effect = dynamic_cast<CenteredScaleEffect *>(widget ? widget->graphicsEffect() : nullptr))
        effect->refreshPicture();
}

void CenteredScaleEffect::pictureAheadOf(QWidget *widget)
{
    auto *effect = dynamic_cast<CenteredScaleEffect *>(widget ? widget->graphicsEffect() : nullptr);
    if (effect && widget->isVisible() && effect->m_scale != 1 && (effect->m_picture.isNull() || effect->m_stale))
        effect->renderPicture(widget->devicePixelRatioF());
}

void CenteredScaleEffect::dropPictureOf(QWidget *widget)
{
    if (auto *effect = dynamic_cast<CenteredScaleEffect *>(widget ? widget->graphicsEffect() : nullptr))
        effect->dropPicture();
}
