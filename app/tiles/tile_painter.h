#pragma once

#include "policy/edit_mode_badge.h"
#include "tiles/tile_geometry.h"
#include "tiles/tile_rasters.h"
#include "tiles/tile_state.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

class QPainter;

// How one slot of the launcher grid looks: an application icon or a folder
// plate with its preview, the name under it, and the states editing gives a
// tile (selection and merge highlights, folder-to-be preview, drag
// placeholder, dimming for hidden entries, delete badge), drawn into any
// painter in the tile's own coordinates: origin at the top-left, the tile's
// size. It knows no widget, so whatever shows a tile (its widget, a drag
// image) draws it through this.
//
// An image's identity is its cacheKey(): copies of one QImage are the same
// icon, an equal image loaded again is a different one. Icons are rasterised
// once per device-pixel size (at most four sizes) from the source image with
// smooth scaling and drawn 1:1 into pixel-aligned rectangles; the label is
// kept as the picture last drawn of it.
class TilePainter
{
public:
    // Cached icon sizes; one more empties the cache.
    static constexpr int maximumRasterizedSizes = 4;

    // What a new state changes in what was drawn.
    enum class Change {
        none,
        // Drawn differently at the next paint; nothing asks for one.
        content,
        // What editing shows: to be drawn again now.
        shown,
    };

    TilePainter(bool folder, QString title);

    // A folder draws its plate and preview and ignores `icon`.
    bool isFolder() const { return m_folder; }

    QSizeF size() const { return m_size; }
    // (0, 0, width, height): the coordinates of every geometry below.
    QRectF bounds() const { return QRectF(QPointF(0, 0), m_size); }
    // Non-finite and negative sides count as 0. True when the size changed.
    bool setSize(const QSizeF &size);

    const TileState &state() const { return m_state; }
    // Takes every field at once; null images count as none. A different
    // icon (by identity) empties the icon cache.
    Change setState(const TileState &state);

    TileGeometry geometry() const;
    EditModeBadge deleteBadge() const;

    // Draws the tile into `painter` in bounds coordinates, its rasters made
    // for `scale` device pixels a point.
    void paint(QPainter &painter, double scale);

    // `image` at `side` points as a square raster of devicePixelSide(side,
    // scale) pixels whose device pixel ratio is the scale. Renderings of the
    // tile's own icon are cached by pixel side; other images are made afresh
    // each time. A null image is returned unchanged.
    QImage rasterized(const QImage &image, double side, double scale);
    // Pixel sides currently cached, smallest first.
    QList<int> rasterizedIconSides() const { return m_rasterizedIcons.keys(); }
    void invalidateRenderedIcons() { m_rasterizedIcons.clear(); }
    // The label's font changed: it is laid out afresh at the next paint.
    void invalidateLabel() { m_label = LabelRaster(); }
    // The label the next paint at `scale` renders, unless it is drawn
    // already; none when the tile shows no label.
    std::optional<TileRasters::LabelRequest> labelRequest(double scale) const;

private:
    struct LabelRaster
    {
        QString text;
        QRectF rect;
        double scale = 0;
        bool dimmed = false;
        QImage image; // device pixel ratio = scale
        QPointF origin; // top-left of the padded label area in tile coordinates; the image starts at its offset()
    };

    void drawMergePreview(QPainter &painter, const QRectF &rect, const QImage &incoming, double scale);
    void drawDeleteBadge(QPainter &painter, const EditModeBadge &badge, double scale);
    void drawLabel(QPainter &painter, const QRectF &labelRect, double scale);
    // Whether the kept label raster is the state's label at `labelRect` and `scale`.
    bool holdsLabel(const QRectF &labelRect, double scale) const;
    // Top-left of the padded label area, in tile coordinates.
    static QPointF labelOrigin(const QRectF &labelRect, double scale);

    const bool m_folder;
    QSizeF m_size;
    TileState m_state;
    QMap<int, QImage> m_rasterizedIcons;
    LabelRaster m_label;
};
