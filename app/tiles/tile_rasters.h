#pragma once

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSet>
#include <QSize>
#include <QSizeF>
#include <QString>

// The pictures every tile draws the same way, made once and shared by all
// tiles (main thread only): a page rebuild makes new tiles with the same
// titles and icons, and blurring shadows and smooth scaling are most of a
// tile's first paint.
namespace TileRasters {

// Room around a label or a disc for its blurred shadow.
inline constexpr double shadowPad = 6;
// The badge's shadow lies 1 point above its disc.
inline constexpr double badgeShadowDy = -1;

// No raster for a label, a shadow or a tile's picture grows beyond this
// many pixels a side.
inline constexpr int maximumRasterSide = 8192;

// The pixels of an image `logical` points large at `scale`: at least one,
// at most maximumRasterSide a side.
QSize rasterSize(const QSizeF &logical, double scale);

// The label's font: the application font at 12.5 points (logical pixels,
// rounded to whole ones), medium weight.
QFont labelFont();

// The label's text with its blurred shadow, for `textRect` inside an area
// padded by shadowPad. The image covers only the part of that area the text
// and its shadow can reach; its offset() is where it starts in that padded
// area, in device pixels. A null image when there is no memory for it.
QImage label(const QString &title, const QRectF &textRect, double scale, bool dimmed);

// The blurred shadow of a disc of `diameter` points, padded by shadowPad on
// every side: edit mode repaints every badge on every wobble frame.
const QImage &discShadow(double diameter, double scale);

// The plate a tile shows until its icon arrives: a page of tiles without
// icons would otherwise fill 35 anti-aliased rounded rectangles on every paint.
const QImage &placeholderPlate(const QSizeF &size, double radius, double scale);

// `image` scaled to `pixels` a side at `scale`, as rasterized for any tile
// before, or null.
const QImage *sharedIcon(const QImage &image, int pixels, double scale);
void keepIcon(const QImage &image, int pixels, double scale, const QImage &raster);
// Lets the rasters go but those of the images whose cacheKey() is in
// `sources`: a raster of the size decoded is the decoded icon itself, which
// would outlive the icon cache letting it go.
void keepIconsOf(const QSet<qint64> &sources);

} // namespace TileRasters
