#include "tiles/app_tile.h"

#include "foundation/finite.h"
#include "tiles/wallpaper_backdrop.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <cmath>

AppTile::AppTile(const QRectF &frame, LayoutEntry entry, QString title, QWidget *parent)
    : QWidget(parent), m_entry(std::move(entry)), m_painter(m_entry.isFolder(), std::move(title))
{
    // The launcher view hit-tests tiles itself and receives drops on the grid.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setFrame(frame);
}

AppTile::~AppTile() = default;

QRectF AppTile::frame() const
{
    return QRectF(QPointF(pos()) + m_paintOffset - QPointF(m_slide, 0), m_painter.size());
}

void AppTile::setFrame(const QRectF &frame)
{
    // Keep the geometry representable: no NaN, nothing beyond a million points.
    const auto clean = [](double v) { return std::clamp(finiteOr(v, 0), -1e6, 1e6); };
    const QRectF rect(clean(frame.x()), clean(frame.y()), std::max(0.0, clean(frame.width())),
                      std::max(0.0, clean(frame.height())));
    place(rect.translated(m_slide, 0));
}

void AppTile::setSlide(double x)
{
    if (!std::isfinite(x) || x == m_slide)
        return;
    const QRectF rest = frame();
    m_slide = x;
    place(rest.translated(x, 0));
}

void AppTile::place(const QRectF &rect)
{
    const QRect outer = rect.toAlignedRect().adjusted(-paintMargin, -paintMargin, paintMargin, paintMargin);
    if (m_painter.setSize(rect.size()))
        m_layerPicture.clear();
    m_paintOffset = rect.topLeft() - QPointF(outer.topLeft());
    // Qt moves an opaque widget by copying its pixels, and with them the
    // backdrop of the place it left: moved as a see-through one, it is
    // painted afresh over the backdrop of its new place.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setGeometry(outer);
    updateUnderlaying();
    update();
}

void AppTile::setUnderlay(WallpaperBackdrop *backdrop)
{
    if (backdrop == m_underlay)
        return;
    m_underlay = backdrop;
    updateUnderlaying();
    update();
}

bool AppTile::underEffect() const
{
    for (const QWidget *widget = parentWidget(); widget; widget = widget->parentWidget()) {
        if (widget->graphicsEffect())
            return true;
    }
    return false;
}

void AppTile::updateUnderlaying()
{
    // Under a graphics effect the tile is painted into the effect's own
    // picture, which the backdrop is not part of.
    bool underlays = m_underlay && !m_underlay->isHidden() && !m_layerTransform.isIdentity() && !underEffect();
    // A widget beside the tile that reaches into its rectangle may show
    // there, under the tile or over it: Qt would leave out what it paints
    // under an opaque tile.
    if (const QWidget *parent = parentWidget(); underlays && parent) {
        // Asked on every frame of a wobble, for every tile of the page.
        const QRect mine = geometry();
        for (const QObject *child : parent->children()) {
            if (child == this || !child->isWidgetType())
                continue;
            const auto *widget = static_cast<const QWidget *>(child);
            if (widget->geometry().intersects(mine) && !widget->isHidden() && !widget->isWindow()) {
                underlays = false;
                break;
            }
        }
    }
    if (underlays != testAttribute(Qt::WA_OpaquePaintEvent))
        setAttribute(Qt::WA_OpaquePaintEvent, underlays);
}

void AppTile::setState(const TileState &state)
{
    switch (m_painter.setState(state)) {
    case TilePainter::Change::none:
        break;
    case TilePainter::Change::content:
        m_layerPicture.clear();
        break;
    case TilePainter::Change::shown:
        m_layerPicture.clear();
        update();
        break;
    }
}

void AppTile::setLayerTransform(const QTransform &transform)
{
    if (transform == m_layerTransform)
        return;
    // Only where the drawn picture was and will be: the rest of the cell is
    // empty, and everything under a repainted part (the backdrop) is
    // painted again with it. One rectangle around both, not their union: a
    // pose differs from the last by a fraction of a degree, so it adds only
    // slivers, and a paint clipped to a plain rectangle lets the raster
    // engine blend the picture straight onto the rows, where a clip of
    // several rectangles sends every draw span by span through its generic
    // path.
    const QRect before = m_drawnRect;
    m_layerTransform = transform;
    if (transform.isIdentity())
        m_layerPicture.clear(); // back to direct drawing: free the picture
    updateUnderlaying();
    const QRect after = layerPaintRect();
    if (before.isEmpty() || after.isEmpty())
        update();
    else
        update(before | after);
}

QTransform AppTile::layerPaintTransform() const
{
    // As paintEvent sets up its painter.
    const QPointF center = bounds().center();
    QTransform transform;
    transform.translate(m_paintOffset.x(), m_paintOffset.y());
    transform.translate(center.x(), center.y());
    transform = m_layerTransform * transform;
    transform.translate(-center.x(), -center.y());
    return transform;
}

QRect AppTile::layerPaintRect() const
{
    const QRectF drawn = m_layerPicture.rect();
    if (m_layerTransform.isIdentity() || drawn.isEmpty())
        return {};
    // A pixel more for the filtering's edge and the rounding.
    return layerPaintTransform().mapRect(drawn).toAlignedRect().adjusted(-1, -1, 1, 1).intersected(rect());
}

QRect AppTile::layerOpaqueRect() const
{
    const QRectF opaque = m_layerPicture.opaqueRect();
    if (m_layerTransform.isIdentity() || opaque.isEmpty())
        return {};
    // A turn and a shift only: the inside of the turned rectangle then has
    // an upright rectangle about its centre with these half sides.
    const QTransform transform = layerPaintTransform();
    if (transform.type() > QTransform::TxRotate || !(transform.m11() > 0)
        || std::abs(transform.m11() - transform.m22()) > 1e-9 || std::abs(transform.m12() + transform.m21()) > 1e-9
        || std::abs(transform.m11() * transform.m11() + transform.m12() * transform.m12() - 1) > 1e-9)
        return {};
    const double cosine = transform.m11();
    const double sine = std::abs(transform.m12());
    // Two points short of each edge: a pixel's filtered sample reaches a
    // picture pixel beyond its own, and the edges are rounded.
    constexpr double kMargin = 2;
    const double halfWidth = opaque.width() / 2 * cosine - opaque.height() / 2 * sine - kMargin;
    const double halfHeight = opaque.height() / 2 * cosine - opaque.width() / 2 * sine - kMargin;
    if (!(halfWidth > 0) || !(halfHeight > 0))
        return {};
    const QPointF centre = transform.map(opaque.center());
    const int left = int(std::ceil(centre.x() - halfWidth));
    const int top = int(std::ceil(centre.y() - halfHeight));
    const int right = int(std::floor(centre.x() + halfWidth));
    const int bottom = int(std::floor(centre.y() + halfHeight));
    if (right <= left || bottom <= top)
        return {};
    return QRect(left, top, right - left, bottom - top);
}

double AppTile::renderScale() const
{
    const QWidget *top = window();
    if (const QWindow *handle = top ? top->windowHandle() : nullptr)
        return TileGeometry::sanitizedScale(handle->devicePixelRatio());
    return TileGeometry::scaleWithoutWindow;
}

void AppTile::invalidateRenderedIcons()
{
    m_painter.invalidateRenderedIcons();
    m_layerPicture.clear();
}

void AppTile::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (!painter.isActive())
        return;
    if (m_layerTransform.isIdentity()) {
        m_drawnRect = QRect();
        painter.translate(m_paintOffset);
        drawContents(painter);
    } else {
        // Told Qt that it paints its whole rectangle: what lies under the
        // tile first, all of the region, also where the picture no longer is.
        // Not where the picture comes out opaque: it replaces those pixels.
        if (m_underlay && testAttribute(Qt::WA_OpaquePaintEvent) && !underEffect())
            m_underlay->paintUnder(painter, *this, event->region() - layerOpaqueRect());
        QRect area = event->rect();
        const QRect drawn = layerPaintRect();
        if (!drawn.isEmpty())
            area &= drawn;
        m_layerPicture.draw(painter, m_painter, renderScale(), paintMargin, layerPaintTransform(), area);
        // The picture is made by the draw if there was none.
        m_drawnRect = drawn.isEmpty() ? layerPaintRect() : drawn;
    }
    painter.end();
    m_painted = true;
    m_paintedImage = m_paintedImage || state().icon || state().folderPreview;
    if (onPainted)
        onPainted();
}

bool AppTile::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        // Other widgets beside it.
        updateUnderlaying();
        [[fallthrough]];
    case QEvent::ScreenChangeInternal:
        // Another window or screen may have another scale: render afresh.
        invalidateRenderedIcons();
        m_painter.invalidateLabel();
        break;
    case QEvent::FontChange:
    case QEvent::ApplicationFontChange:
        m_painter.invalidateLabel();
        m_layerPicture.clear();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}
