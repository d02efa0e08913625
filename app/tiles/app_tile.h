#pragma once

#include "model/layout_entry.h"
#include "policy/edit_mode_badge_placement.h"
#include "tiles/tile_geometry.h"
#include "tiles/tile_layer_picture.h"
#include "tiles/tile_painter.h"
#include "tiles/tile_state.h"

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;
class WallpaperBackdrop;

// One slot of the launcher grid as a widget: where the tile sits (its frame
// and the sideways slide of a row reflow), its layer transform, and when it
// is painted again. How it looks is its TilePainter's; under a layer
// transform it shows its TileLayerPicture. The tile has no children and
// handles no input: it is transparent for mouse and drop events, so the
// launcher view hit-tests tiles (and deleteBadgeRect()) itself.
//
// Images are QImage rather than QPixmap so that tiles can be painted off the
// GUI thread's screen (offscreen tests, drag images). The rendering scale is
// the device pixel ratio of the tile's window, or 2 while the tile is in no
// window.
class AppTile : public QWidget
{
public:
    // Room kept around the frame so that a small layer transform (the
    // edit-mode wobble) does not clip the highlight plate.
    static constexpr int paintMargin = 2;

    AppTile(const QRectF &frame, LayoutEntry entry, QString title, QWidget *parent = nullptr);
    ~AppTile() override;

    // The tile's rectangle in its parent, with fractional coordinates: the
    // widget geometry is the enclosing integer rectangle grown by
    // paintMargin, and the fraction is applied while painting. Moving the
    // widget by whole pixels keeps the fraction.
    QRectF frame() const;
    void setFrame(const QRectF &frame);
    // How far the whole tile is moved sideways from its frame (the row
    // reflow while a tile is dragged over the row): the widget itself moves,
    // so the tile shows whole wherever it slides, and frame() stays the
    // place it rests at. 0 by default.
    double slide() const { return m_slide; }
    void setSlide(double x);
    // (0, 0, frame width, frame height): the coordinates of every geometry below.
    QRectF bounds() const { return m_painter.bounds(); }

    const LayoutEntry &entry() const { return m_entry; }

    const TileState &state() const { return m_painter.state(); }
    // Takes every field at once. A different icon (by identity) empties the
    // icon cache; a change of what editing shows (selection, merge target,
    // dimming, dragging, merge preview, delete badge) redraws; the other
    // fields are drawn at the next paint.
    void setState(const TileState &state);

    // The state, field by field.
    QString title() const { return state().title; }

    // Assigning a different image (by identity) empties the icon cache; no redraw.
    const std::optional<QImage> &icon() const { return state().icon; }

    // The mosaic of a folder's members, drawn inside the folder plate.
    const std::optional<QImage> &folderPreview() const { return state().folderPreview; }

    double iconSide() const { return state().iconSide; }

    bool showLabel() const { return state().showLabel; }

    // Redraw on change. A selected tile gets a faint plate so that a
    // multiple selection made with Ctrl or Shift can be seen.
    bool selected() const { return state().selected; }

    // Redraw on change: a dragged tile hovers over this one to form a folder.
    bool mergeTarget() const { return state().mergeTarget; }

    // Redraw on change: the entry is hidden by the user.
    bool dimmed() const { return state().dimmed; }

    // Redraw on change: this tile's entry is being dragged; only the empty
    // placeholder is drawn.
    bool dragging() const { return state().dragging; }

    // Redraw when a different image (by identity) is set: the dragged
    // entry's icon while this tile is the merge target.
    const std::optional<QImage> &mergePreviewIcon() const { return state().mergePreviewIcon; }

    // Redraw on change.
    bool showsDeleteBadge() const { return state().showsDeleteBadge; }
    bool deleteBadgePressed() const { return state().deleteBadgePressed; }
    EditModeBadgePlacement badgePlacement() const { return state().badgePlacement; }

    // The delete badge in tile coordinates, also while it is not shown.
    QRectF deleteBadgeRect() const { return m_painter.deleteBadge().rect; }

    // A transform applied about the centre of the bounds while painting,
    // like a layer transform about its anchor point (wobble, shifts). Redraw
    // on change; the identity by default. While it is not the identity the
    // tile is drawn once into an image that is then transformed on every
    // frame, so a wobbling page costs one filtered blit per tile.
    QTransform layerTransform() const { return m_layerTransform; }
    void setLayerTransform(const QTransform &transform);

    // The backdrop under the tile, with nothing else between them (the
    // tile's parent paints nothing), or null, the default. While the tile is
    // under a layer transform and overlaps none of the widgets beside it, it
    // then paints the backdrop under its picture itself and tells Qt that it
    // paints its whole rectangle (Qt::WA_OpaquePaintEvent): a new pose then
    // repaints the tile alone, where the backdrop would otherwise be painted
    // first and the picture blended over it in a second pass.
    void setUnderlay(WallpaperBackdrop *backdrop);

    // Called after every paint; unset by default. The owner learns from it
    // when what a page shows has reached the window.
    std::function<void()> onPainted;
    // Painted at least once with its icon or folder preview in place.
    bool paintedImage() const { return m_paintedImage; }
    // Painted at least once.
    bool painted() const { return m_painted; }

    // The device pixel ratio of the tile's window, or 2 in no window.
    double renderScale() const;
    TileGeometry tileGeometry() const { return m_painter.geometry(); }

    // Paints the tile into `painter` in bounds coordinates (no frame offset,
    // no layer transform) at renderScale().
    void drawContents(QPainter &painter) { m_painter.paint(painter, renderScale()); }

    // TilePainter::rasterized() at renderScale().
    QImage rasterized(const QImage &image, double side) { return m_painter.rasterized(image, side, renderScale()); }
    // The label its next paint renders, if any (TilePainter::labelRequest()).
    std::optional<TileRasters::LabelRequest> labelRequest() const { return m_painter.labelRequest(renderScale()); }
    void invalidateRenderedIcons();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    // Puts the widget around `shown`, the frame moved by the slide.
    void place(const QRectF &shown);
    // Whether the tile paints the backdrop under itself now, and tells Qt so.
    void updateUnderlaying();
    // Whether a widget the tile lies on draws it through a graphics effect.
    bool underEffect() const;
    // Bounds coordinates to widget coordinates under the layer transform.
    QTransform layerPaintTransform() const;
    // What the transformed picture covers in the widget; empty when not known
    // (no picture yet, no transform).
    QRect layerPaintRect() const;
    // A rectangle of the widget where the transformed picture is opaque
    // everywhere (inside an icon), so that nothing under it shows; empty
    // when there is none or it is not known.
    QRect layerOpaqueRect() const;

    const LayoutEntry m_entry;
    TilePainter m_painter;
    TileLayerPicture m_layerPicture;
    QPointF m_paintOffset; // shown frame's origin minus widget origin
    // Where the last paint under a layer transform drew the picture (widget
    // coordinates), which the next pose paints over; empty otherwise.
    QRect m_drawnRect;
    double m_slide = 0;
    QTransform m_layerTransform;
    QPointer<WallpaperBackdrop> m_underlay;
    bool m_painted = false;
    bool m_paintedImage = false;
};
