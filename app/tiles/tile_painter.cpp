/*
 * Paints one launcher tile from a TileState: its plate, highlight, icon or folder preview, label
 * and delete badge, placed by TileGeometry. setState first turns null images into absent ones. It
 * then reports whether the change touches the tile's content, only how it is shown, or neither.
 * The tile's icon is scaled once per device-pixel size and cached, here and in TileRasters' shared
 * store. The label raster is kept until its title, rectangle, scale or dimming changes. paint()
 * brackets everything in save and restore, so the caller's painter settings come back unchanged.
 */
#include "tiles/tile_painter.h"

#include "foundation/finite.h"

#include "tiles/paint_colors.h"
#include "tiles/tile_rasters.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

using PaintColors::white;

QColor black(double alpha)
{
    return QColor::fromRgbF(0, 0, 0, alpha);
}

QColor grey(double level, double alpha)
{
    return QColor::fromRgbF(level, level, level, alpha);
}

// This is the opacity of a dimmed tile's plate, icon and label. The highlight and delete badge are
// drawn outside that save and keep full opacity.
constexpr double kDimmedAlpha = 0.42;
// Fill of the highlight plate behind a selected tile that is not a merge target.
constexpr double kSelectedPlateAlpha = 0.12;

// Two images count as the same when their cacheKey matches, so copies sharing data are equal but
// equal pixels loaded twice are not. Two absent images are equal.
bool sameImage(const std::optional<QImage> &a, const std::optional<QImage> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || a->cacheKey() == b->cacheKey();
}

// A null image is no image: the tile then shows its placeholder.
std::optional<QImage> normalized(const std::optional<QImage> &image)
{
    if (image && image->isNull())
        return std::nullopt;
    return image;
}

// A rounded plate of white at `fill` with a one-point edge of white at
// `edge` inside it.
void drawPlate(QPainter &painter, const QRectF &plate, double radius, double fill, double edge)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(white(fill));
    painter.drawRoundedRect(plate, radius, radius);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(white(edge), 1));
    // Inset by half a point so the one-point pen lies wholly inside the plate rather than
    // straddling its edge.
    painter.drawRoundedRect(plate.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

} // namespace

TilePainter::TilePainter(bool folder, QString title) : m_folder(folder)
{
    m_state.title = std::move(title);
}

bool TilePainter::setSize(const QSizeF &size)
{
    // Both the stored size and the returned flag refer to the value after finiteLength; the result
    // is true only when that value differs.
    const QSizeF clean(finiteLength(size.width()), finiteLength(size.height()));
    if (clean == m_size)
        return false;
    m_size = clean;
    return true;
}

TilePainter::Change TilePainter::setState(const TileState &state)
{
    TileState next = state;
    // Null images become absent first, so a null icon and no icon compare equal and both show the
    // placeholder.
    next.icon = normalized(state.icon);
    next.folderPreview = normalized(state.folderPreview);
    next.mergePreviewIcon = normalized(state.mergePreviewIcon);
    const bool icon = !sameImage(next.icon, m_state.icon);
    // A different icon makes every cached scaled copy stale.
    if (icon)
        invalidateRenderedIcons();
    // Folder previews are not compared: whenever one is present, now or before, the change counts
    // at least as content.
    const bool content = icon || next.title != m_state.title || next.iconSide != m_state.iconSide
                         || next.showLabel != m_state.showLabel || next.folderPreview.has_value()
                         || m_state.folderPreview.has_value();
    const bool shown = next.selected != m_state.selected || next.mergeTarget != m_state.mergeTarget
                       || next.dimmed != m_state.dimmed || next.dragging != m_state.dragging
                       || !sameImage(next.mergePreviewIcon, m_state.mergePreviewIcon)
                       || next.showsDeleteBadge != m_state.showsDeleteBadge
                       || next.deleteBadgePressed != m_state.deleteBadgePressed
                       || next.badgePlacement != m_state.badgePlacement;
    m_state = std::move(next);
    // When both kinds change, shown wins, since the result names only one.
    if (shown)
        return Change::shown;
    return content ? Change::content : Change::none;
}

TileGeometry TilePainter::geometry() const
{
    return TileGeometry(bounds(), m_state.iconSide, m_state.showLabel);
}

EditModeBadge TilePainter::deleteBadge() const
{
    return geometry().deleteBadge(m_state.badgePlacement);
}

// Scales `image` to the device-pixel side for `side` points at `scale`, premultiplied and tagged
// with that ratio. Only the tile's own icon is cached, by pixel side, here and in TileRasters'
// store. Other images, such as an incoming merge icon, are scaled on every call.
QImage TilePainter::rasterized(const QImage &image, double side, double scale)
{
    if (image.isNull())
        return image;
    const int pixels = TileGeometry::devicePixelSide(side, scale);
    // Matching by cacheKey ties the cache to the current icon, and setState clears it when the
    // icon changes.
    const bool own = m_state.icon && m_state.icon->cacheKey() == image.cacheKey();
    if (own) {
        const auto found = m_rasterizedIcons.constFind(pixels);
        if (found != m_rasterizedIcons.constEnd())
            return *found;
        // A fifth size starts the cache afresh rather than evicting one entry.
        if (m_rasterizedIcons.size() >= maximumRasterizedSizes)
            m_rasterizedIcons.clear();
        // A copy found in TileRasters' shared store is taken without scaling and remembered here.
        if (const QImage *shared = TileRasters::sharedIcon(image, pixels, scale)) {
            m_rasterizedIcons.insert(pixels, *shared);
            return *shared;
        }
    }

    QImage source = image;
    // Converted first so that the result, scaled or not, is premultiplied ARGB.
    if (source.format() != QImage::Format_ARGB32_Premultiplied)
        source = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A source already `pixels` wide and high is used unscaled. The aspect ratio is ignored, so a
    // non-square icon is stretched to a square.
    QImage result = source.width() == pixels && source.height() == pixels
                        ? source
                        : source.scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (result.isNull())
        return image; // out of memory: draw the source itself, cache nothing
    // Tagged with the scale so that its device-independent size is `side` points.
    result.setDevicePixelRatio(scale);
    if (own) {
        m_rasterizedIcons.insert(pixels, result);
        // Also handed to TileRasters' shared store under the same icon, pixel side and scale.
        TileRasters::keepIcon(image, pixels, scale, result);
    }
    return result;
}

void TilePainter::paint(QPainter &painter, double scale)
{
    // Every return below restores this save first.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Cached rasters are drawn 1:1 into pixel-aligned rectangles and need no
    // filtering (filtering would also take a much slower path); only a
    // rotation such as the wobble does.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, painter.deviceTransform().type() > QTransform::TxScale);

    const TileGeometry geometry = this->geometry();
    const QRectF plate = geometry.plateRect();
    const double plateRadius = geometry.plateCornerRadius();

    if (m_state.dragging) {
        // The slot the dragged tile left: nothing else of the tile shows.
        drawPlate(painter, plate, plateRadius, 0.05, 0.16);
        painter.restore();
        return;
    }

    // A merge preview replaces the whole tile: no highlight, label or badge is drawn.
    if (m_state.mergePreviewIcon) {
        drawMergePreview(painter, geometry.iconRect(), *m_state.mergePreviewIcon, scale);
        painter.restore();
        return;
    }

    const QRectF highlight = geometry.highlightPlate();
    const double highlightRadius = TileGeometry::highlightCornerRadius;
    // A merge target's outlined highlight takes the place of the selection's plain one.
    if (m_state.mergeTarget) {
        painter.setPen(QPen(white(0.65), 2));
        painter.setBrush(white(0.2));
        painter.drawRoundedRect(highlight, highlightRadius, highlightRadius);
    } else if (m_state.selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(white(kSelectedPlateAlpha));
        painter.drawRoundedRect(highlight, highlightRadius, highlightRadius);
    }

    painter.save();
    // Multiplied with the painter's own opacity, so a tile drawn under a faded painter dims
    // further.
    painter.setOpacity(painter.opacity() * (m_state.dimmed ? kDimmedAlpha : 1.0));
    if (m_folder) {
        // A folder ignores `icon` and is never enlarged.
        drawPlate(painter, plate, plateRadius, 0.2, 0.3);
        if (m_state.folderPreview) {
            // The inset is 5% of the plate's width on each side, e.g. 3 points on a 60-point
            // plate.
            const double inset = 0.05 * plate.width();
            // The preview is drawn scaled: filter it.
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(plate.adjusted(inset, inset, -inset, -inset), *m_state.folderPreview);
        }
    } else if (!m_state.icon) {
        // Without an icon, TileRasters' placeholder plate at the plate's size is drawn at its
        // corner.
        painter.drawImage(plate.topLeft(), TileRasters::placeholderPlate(plate.size(), plateRadius, scale));
    } else {
        // The rectangle depends on mergeTarget and is snapped to device pixels, so the raster made
        // at its width is drawn 1:1.
        const QRectF destination = TileGeometry::pixelAligned(geometry.iconDestination(m_state.mergeTarget), scale);
        painter.drawImage(destination, rasterized(*m_state.icon, destination.width(), scale));
    }
    if (m_state.showLabel)
        drawLabel(painter, geometry.labelRect(), scale);
    painter.restore();

    if (m_state.showsDeleteBadge)
        drawDeleteBadge(painter, deleteBadge(), scale);
    painter.restore();
}

// Draws a pending merge's plate with two snapped icons side by side. A tile without an icon shows
// only the incoming one.
void TilePainter::drawMergePreview(QPainter &painter, const QRectF &rect, const QImage &incoming, double scale)
{
    const TileGeometry::MergePreview preview = TileGeometry::mergePreview(rect);
    drawPlate(painter, preview.plate, preview.cornerRadius, 0.26, 0.4);

    // The tile's own icon on the left, the incoming one on the right.
    const QRectF left = TileGeometry::pixelAligned(preview.left, scale);
    const QRectF right = TileGeometry::pixelAligned(preview.right, scale);
    if (m_state.icon)
        painter.drawImage(left, rasterized(*m_state.icon, left.width(), scale));
    painter.drawImage(right, rasterized(incoming, right.width(), scale));
}

void TilePainter::drawDeleteBadge(QPainter &painter, const EditModeBadge &badge, double scale)
{
    QRectF disc = badge.rect;
    // A pressed badge shrinks by one point on every side, e.g. a 20-point disc becomes 18.
    if (m_state.deleteBadgePressed)
        disc = disc.adjusted(1, 1, -1, -1);

    // The shadow lies only under the disc; its position is snapped because a
    // blur gains nothing from sub-pixel placement.
    const QImage &shadow = TileRasters::discShadow(disc.width(), scale);
    // The shadow image's corner sits shadowPad up and left of the disc and is shifted vertically
    // by badgeShadowDy. It is then snapped to a device pixel.
    painter.drawImage(QPointF(TileGeometry::snap(disc.x() - TileRasters::shadowPad, scale),
                              TileGeometry::snap(disc.y() - TileRasters::shadowPad + TileRasters::badgeShadowDy, scale)),
                      shadow);

    painter.setPen(Qt::NoPen);
    painter.setBrush(grey(0.97, 0.98));
    painter.drawEllipse(disc);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(black(0.2), 1));
    // The edge is inset by half a point so the one-point outline lies inside the disc.
    painter.drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));

    // Arm and stroke come from the unpressed badge: pressing shrinks the
    // disc and darkens the cross but keeps the cross's size.
    const double arm = badge.crossArm();
    const QPointF c = disc.center();
    QPainterPath cross;
    // Two diagonals through the centre, each ending `arm` away from it along both axes.
    cross.moveTo(c.x() - arm, c.y() - arm);
    cross.lineTo(c.x() + arm, c.y() + arm);
    cross.moveTo(c.x() + arm, c.y() - arm);
    cross.lineTo(c.x() - arm, c.y() + arm);
    painter.setPen(QPen(grey(m_state.deleteBadgePressed ? 0.16 : 0.28, 1), badge.crossLineWidth(), Qt::SolidLine,
                        Qt::RoundCap));
    painter.drawPath(cross);
}

// Describes the label raster still to be made. It gives nothing when no label shows (hidden,
// dragging, merge preview, empty title, no width) or the held raster already matches. The
// rectangle is relative to labelOrigin, as drawLabel passes it.
std::optional<TileRasters::LabelRequest> TilePainter::labelRequest(double scale) const
{
    if (!m_state.showLabel || m_state.dragging || m_state.mergePreviewIcon || m_state.title.isEmpty())
        return std::nullopt;
    const QRectF labelRect = geometry().labelRect();
    // Written as a negation so that a NaN width also counts as no width.
    if (!(labelRect.width() > 0))
        return std::nullopt;
    if (holdsLabel(labelRect, scale))
        return std::nullopt;
    return TileRasters::LabelRequest{m_state.title, QRectF(labelRect.topLeft() - labelOrigin(labelRect, scale), labelRect.size()),
                                     scale, m_state.dimmed};
}

// The held raster serves only while title, rectangle, scale and dimming all match those it was
// made for; a null image never serves.
bool TilePainter::holdsLabel(const QRectF &labelRect, double scale) const
{
    return !m_label.image.isNull() && m_label.text == m_state.title && m_label.rect == labelRect &&
           m_label.scale == scale && m_label.dimmed == m_state.dimmed;
}

// The label image's top-left corner is the label rectangle moved back by TileRasters::shadowPad on
// both axes and snapped to device pixels.
QPointF TilePainter::labelOrigin(const QRectF &labelRect, double scale)
{
    return QPointF(TileGeometry::snap(labelRect.x() - TileRasters::shadowPad, scale),
                   TileGeometry::snap(labelRect.y() - TileRasters::shadowPad, scale));
}

void TilePainter::drawLabel(QPainter &painter, const QRectF &labelRect, double scale)
{
    if (!(labelRect.width() > 0) || m_state.title.isEmpty())
        return;
    LabelRaster &label = m_label;
    if (!holdsLabel(labelRect, scale)) {
        const QPointF origin = labelOrigin(labelRect, scale);
        const QImage image = TileRasters::label(m_state.title, QRectF(labelRect.topLeft() - origin, labelRect.size()), scale,
                                        m_state.dimmed);
        // A failed raster leaves the previous one in place and draws nothing this time.
        if (image.isNull())
            return;
        label.text = m_state.title;
        label.rect = labelRect;
        label.scale = scale;
        label.dimmed = m_state.dimmed;
        label.image = image;
        label.origin = origin;
    }
    // The image's own offset, in device pixels, is divided by the scale to give points.
    painter.drawImage(label.origin + QPointF(label.image.offset()) / scale, label.image);
}
