#include "tiles/tile_rasters.h"

#include "foundation/finite.h"
#include "tiles/paint_colors.h"

#include <QCache>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace TileRasters {

namespace {

using PaintColors::white;

constexpr double kLabelFontSize = 12.5;
// Shadows: a blur radius of 3 points, i.e. a Gaussian of half that deviation.
constexpr double kShadowBlur = 3;
constexpr double kLabelShadowAlpha = 0.65;
// Label shadow 1 point below the text.
constexpr double kLabelShadowDy = 1;
constexpr double kBadgeShadowAlpha = 0.38;
constexpr double kShadowPad = shadowPad;

// Gaussian blur of an alpha mask (row-major, w x h), zero outside.
void blurAlpha(std::vector<float> &alpha, int width, int height, double sigma)
{
    if (sigma < 0.2 || width <= 0 || height <= 0)
        return;
    const int radius = static_cast<int>(std::ceil(3 * sigma));
    std::vector<float> kernel(2 * radius + 1);
    float sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        kernel[i + radius] = static_cast<float>(std::exp(-(i * i) / (2 * sigma * sigma)));
        sum += kernel[i + radius];
    }
    for (float &k : kernel)
        k /= sum;

    std::vector<float> pass(alpha.size());
    for (int y = 0; y < height; ++y) {
        const float *row = alpha.data() + static_cast<size_t>(y) * width;
        float *out = pass.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            float value = 0;
            const int from = std::max(-radius, -x);
            const int to = std::min(radius, width - 1 - x);
            for (int i = from; i <= to; ++i)
                value += kernel[i + radius] * row[x + i];
            out[x] = value;
        }
    }
    for (int y = 0; y < height; ++y) {
        const int from = std::max(-radius, -y);
        const int to = std::min(radius, height - 1 - y);
        float *out = alpha.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            float value = 0;
            for (int i = from; i <= to; ++i)
                value += kernel[i + radius] * pass[static_cast<size_t>(y + i) * width + x];
            out[x] = value;
        }
    }
}

// The alpha channel of a premultiplied ARGB image as floats 0..1.
std::vector<float> alphaOf(const QImage &image)
{
    std::vector<float> alpha(static_cast<size_t>(image.width()) * image.height());
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            alpha[static_cast<size_t>(y) * image.width() + x] = qAlpha(row[x]) / 255.0f;
    }
    return alpha;
}

// A premultiplied black image whose alpha is `alpha` times `opacity`.
void fillShadow(QImage &image, const std::vector<float> &alpha, double opacity)
{
    for (int y = 0; y < image.height(); ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const float a = std::clamp(alpha[static_cast<size_t>(y) * image.width() + x], 0.0f, 1.0f);
            row[x] = qRgba(0, 0, 0, static_cast<int>(std::lround(a * opacity * 255)));
        }
    }
}

QString singleLine(QString text)
{
    for (QChar &c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t') || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return text;
}

// Rasters kept for all tiles, by count: three pages' worth, as many as the
// grid keeps icons decoded for (the current page and the one on either side,
// 35 tiles a page), so that memory follows what is shown, not how many
// applications there are. The grid lets an icon's rasters go when it drops
// the icon (keepIconsOf()).
constexpr int kSharedRasters = 105;
// Labels kept for later tiles, by count: two pages' worth. A label is
// rendered when its tile is first drawn, so the labels of the page shown and
// of the page or search results shown before it are what a turn back or the
// same search again draws at once; older ones are rendered again.
constexpr int kSharedLabels = 70;

// Icons as rasterized for any tile, by source image, pixel side and scale
// (main thread only): a rebuild makes new tiles for the same icons, and
// smooth scaling is most of their first paint.
using RasterKey = QPair<qint64, QPair<int, int>>;
QCache<RasterKey, QImage> &sharedIconRasters()
{
    static QCache<RasterKey, QImage> cache(kSharedRasters); // cost 1 per raster
    return cache;
}

RasterKey rasterKey(const QImage &image, int pixels, double scale)
{
    return RasterKey(image.cacheKey(), QPair<int, int>(pixels, int(std::lround(scale * 1000))));
}

} // namespace

QSize rasterSize(const QSizeF &logical, double scale)
{
    const auto side = [scale](double v) {
        const double pixels = std::ceil(finiteOr(v, 0) * scale);
        return static_cast<int>(std::clamp(pixels, 1.0, static_cast<double>(maximumRasterSide)));
    };
    return QSize(side(logical.width()), side(logical.height()));
}

QFont labelFont()
{
    QFont font = QGuiApplication::font();
    // Logical pixels, as every size of the layout.
    font.setPixelSize(int(std::lround(kLabelFontSize)));
    font.setWeight(QFont::Medium);
    return font;
}

const QImage &discShadow(double diameter, double scale)
{
    static QHash<QPair<int, int>, QImage> cache;
    const QPair<int, int> key(static_cast<int>(std::lround(diameter * scale * 4)),
                              static_cast<int>(std::lround(scale * 100)));
    auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    if (cache.size() >= 16)
        cache.clear();

    const double side = diameter + 2 * kShadowPad;
    QImage mask(rasterSize(QSizeF(side, side), scale), QImage::Format_ARGB32_Premultiplied);
    mask.setDevicePixelRatio(scale);
    mask.fill(Qt::transparent);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawEllipse(QRectF(kShadowPad, kShadowPad, diameter, diameter));
    }
    std::vector<float> alpha = alphaOf(mask);
    blurAlpha(alpha, mask.width(), mask.height(), kShadowBlur / 2 * scale);
    fillShadow(mask, alpha, kBadgeShadowAlpha);
    return *cache.insert(key, mask);
}

const QImage &placeholderPlate(const QSizeF &size, double radius, double scale)
{
    static QHash<QString, QImage> plates;
    const QString key = QStringLiteral("%1:%2:%3:%4").arg(size.width()).arg(size.height()).arg(radius).arg(scale);
    if (const auto found = plates.constFind(key); found != plates.constEnd())
        return *found;
    if (plates.size() >= 16)
        plates.clear(); // sizes come from a handful of grids
    QImage image(rasterSize(size, scale), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(white(0.16));
    painter.drawRoundedRect(QRectF(QPointF(0, 0), size), radius, radius);
    painter.end();
    return *plates.insert(key, image);
}

const QImage *sharedIcon(const QImage &image, int pixels, double scale)
{
    return sharedIconRasters().object(rasterKey(image, pixels, scale));
}

void keepIcon(const QImage &image, int pixels, double scale, const QImage &raster)
{
    sharedIconRasters().insert(rasterKey(image, pixels, scale), new QImage(raster));
}

void keepIconsOf(const QSet<qint64> &sources)
{
    QCache<RasterKey, QImage> &cache = sharedIconRasters();
    const QList<RasterKey> keys = cache.keys();
    for (const RasterKey &key : keys) {
        if (!sources.contains(key.first))
            cache.remove(key);
    }
}

QImage label(const QString &title, const QRectF &textRect, double scale, bool dimmed)
{
    static QCache<QString, QImage> cache(kSharedLabels); // cost 1 per label
    const QFont font = labelFont();
    const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                            .arg(textRect.x())
                            .arg(textRect.y())
                            .arg(textRect.width())
                            .arg(textRect.height())
                            .arg(scale)
                            .arg(dimmed)
                            .arg(font.key(), title);
    if (const QImage *cached = cache.object(key))
        return *cached;

    const QFontMetricsF metrics(font);
    const QString text = metrics.elidedText(singleLine(title), Qt::ElideRight, textRect.width());
    const QSizeF logical(textRect.width() + 2 * kShadowPad, textRect.height() + 2 * kShadowPad);
    const QSize full = rasterSize(logical, scale);
    // The line is centred on its advance; glyphs may reach a little past it
    // (overhangs, bearings), so a point more on each side before the pad.
    const double advance = std::min(metrics.horizontalAdvance(text), textRect.width());
    const double left = textRect.center().x() - advance / 2 - kShadowPad - 1;
    const double right = textRect.center().x() + advance / 2 + kShadowPad + 1;
    const double bottom = textRect.top() + metrics.height() + kLabelShadowDy + kShadowPad;
    const int x0 = std::clamp(static_cast<int>(std::floor(finiteOr(left, 0) * scale)), 0, full.width() - 1);
    const int x1 = std::clamp(static_cast<int>(std::ceil(finiteOr(right, 0) * scale)), x0 + 1, full.width());
    const int y1 = std::clamp(static_cast<int>(std::ceil(finiteOr(bottom, 0) * scale)), 1, full.height());
    const QPointF shift(-x0 / scale, 0);
    // Drawn on the label font's own baseline: laid out top-aligned, a line
    // with glyphs from a taller fallback font (CJK) would sink below the
    // Latin labels of the same row.
    const QPointF baseline(textRect.center().x() - metrics.horizontalAdvance(text) / 2,
                           textRect.top() + metrics.ascent());
    QImage image(x1 - x0, y1, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.setDevicePixelRatio(scale);
    image.setOffset(QPoint(x0, 0));
    image.fill(Qt::transparent);
    {
        QPainter mask(&image);
        mask.setFont(font);
        mask.setPen(Qt::black);
        mask.drawText(baseline + shift + QPointF(0, kLabelShadowDy), text);
    }
    std::vector<float> alpha = alphaOf(image);
    blurAlpha(alpha, image.width(), image.height(), kShadowBlur / 2 * scale);
    fillShadow(image, alpha, kLabelShadowAlpha);
    {
        QPainter glyphs(&image);
        glyphs.setFont(font);
        glyphs.setPen(white(dimmed ? 0.8 : 0.98));
        glyphs.drawText(baseline + shift, text);
    }
    cache.insert(key, new QImage(image));
    return image;
}

} // namespace TileRasters
