#pragma once

#include "tiles/affine_sampler.h"

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QTransform>

class QPainter;
class TilePainter;

// A tile under a layer transform (the edit-mode wobble, shifts): the tile is
// drawn once into a picture that is then transformed on every frame, so a
// wobbling page costs one filtered blit per tile. Most of a cell is empty
// around the icon and the name: only the painted part is kept.
class TileLayerPicture
{
public:
    // The tile's look changed: the picture is made afresh when next drawn.
    void clear()
    {
        m_picture = QImage();
        m_sampled = {};
        m_rect = QRectF();
        m_opaque = QRectF();
    }

    // What the picture covers in the tile's bounds coordinates; empty while
    // there is none.
    QRectF rect() const { return m_rect; }
    // A rectangle of the picture (bounds coordinates) whose pixels are all
    // opaque, such as the inside of an icon, or empty: drawn turned, it
    // hides whatever lies under it.
    QRectF opaqueRect() const { return m_opaque; }

    // Draws `tile` under `boundsToPainter` (the tile's bounds coordinates to
    // the painter's) where it meets `area` (the painter's coordinates), with
    // `margin` points kept around the bounds so that the turned picture's
    // edges stay whole. The picture is made first if it is stale or of
    // another scale; without memory for it the tile is drawn directly.
    void draw(QPainter &painter, TilePainter &tile, double scale, double margin, const QTransform &boundsToPainter,
              const QRect &area);

private:
    // False when there is no memory for the picture.
    bool build(TilePainter &tile, double scale, double margin);
    // Draws the picture under the transform into `area` by sampling it onto
    // the device pixels; false, and nothing drawn, where the painter's
    // device is not in reach of that.
    bool drawSampled(QPainter &painter, const QTransform &boundsToPainter, const QRect &area);

    // Device pixel ratio = the scale it was drawn at.
    QImage m_picture;
    // Its top-left corner in bounds coordinates.
    QPointF m_origin;
    // The same picture with what the sampled drawing needs of it.
    AffineSampler::Picture m_sampled;
    // rect(), asked for several times on every frame of a wobble.
    QRectF m_rect;
    QRectF m_opaque;
};
