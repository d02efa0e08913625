#pragma once

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSet>
#include <QSize>
#include <QSizeF>
#include <QList>
#include <QString>

#include <memory>
#include <thread>

// The pictures every tile draws the same way, made once and shared by all
// tiles (main thread only; a LabelBatch renders labels ahead on a worker of
// its own): a page rebuild makes new tiles with the same titles and icons,
// and blurring shadows and smooth scaling are most of a tile's first paint.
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

// What label() is asked for.
struct LabelRequest
{
    QString title;
    QRectF textRect;
    double scale = 1;
    bool dimmed = false;

    bool operator==(const LabelRequest &) const = default;
};

// Labels rendered ahead on a worker thread: the first frame of a page draws
// every label of the page, and rendering them there (text twice, a blurred
// shadow) was most of that frame's work, while the main thread had the
// window to show first. label() takes from the open batch what it holds:
// a label the worker is rendering is waited for, one it has not reached is
// label()'s own to render (the worker then passes over it). Made on the
// main thread, one open at a time (the newest); the labels label() holds
// already are left out.
class LabelBatch
{
public:
    explicit LabelBatch(const QList<LabelRequest> &requests);
    // Stops the worker after the label in hand and waits for it.
    ~LabelBatch();

    LabelBatch(const LabelBatch &) = delete;
    LabelBatch &operator=(const LabelBatch &) = delete;

    // Waits until the worker has rendered every label not taken from it.
    void wait();
    // How many labels the worker rendered.
    int renderedAhead() const;

    struct State;

private:
    std::unique_ptr<State> m_state;
    // Declared last: joined before the state it works on goes.
    std::jthread m_worker;
};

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
