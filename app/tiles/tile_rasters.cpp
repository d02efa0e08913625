#include "tiles/tile_rasters.h"

#include "foundation/finite.h"
#include "tiles/label_elision.h"
#include "tiles/paint_colors.h"

#include <QCache>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QList>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>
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

// Gaussian blur of an alpha mask (row-major, w x h), zero outside, in
// place; `pass` holds as many values, for the pass between. Each output is
// its terms summed in the order of the kernel, whose taps are applied one
// at a time along whole rows.
void blurAlpha(float *alpha, float *pass, int width, int height, double sigma)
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

    for (int y = 0; y < height; ++y) {
        const float *row = alpha + static_cast<size_t>(y) * width;
        float *out = pass + static_cast<size_t>(y) * width;
        std::fill(out, out + width, 0.0f);
        for (int i = -radius; i <= radius; ++i) {
            const float k = kernel[i + radius];
            const int to = std::min(width, width - i);
            for (int x = std::max(0, -i); x < to; ++x)
                out[x] += k * row[x + i];
        }
    }
    for (int y = 0; y < height; ++y) {
        float *out = alpha + static_cast<size_t>(y) * width;
        std::fill(out, out + width, 0.0f);
        const int to = std::min(radius, height - 1 - y);
        for (int i = std::max(-radius, -y); i <= to; ++i) {
            const float k = kernel[i + radius];
            const float *row = pass + static_cast<size_t>(y + i) * width;
            for (int x = 0; x < width; ++x)
                out[x] += k * row[x];
        }
    }
}

// Scratch for shadows, kept by each thread from one raster to the next: a
// page of labels drawn for the first time otherwise took fresh memory twice
// a label, and on a virtual machine those first writes cost more than the
// blur. What an unusually large raster grew it to is given back.
struct ShadowScratch
{
    std::vector<float> alpha;
    std::vector<float> pass;
};
constexpr std::size_t kKeptScratchValues = std::size_t(1) << 16;

// Replaces a premultiplied ARGB `image` with a black shadow of its alpha:
// blurred by a Gaussian of `sigma` pixels, times `opacity`.
void castShadow(QImage &image, double sigma, double opacity)
{
    const int width = image.width();
    const int height = image.height();
    if (width <= 0 || height <= 0)
        return;
    thread_local ShadowScratch scratch;
    const std::size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    scratch.alpha.resize(count);
    scratch.pass.resize(count);
    float *alpha = scratch.alpha.data();
    for (int y = 0; y < height; ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            alpha[static_cast<size_t>(y) * width + x] = qAlpha(row[x]) / 255.0f;
    }
    blurAlpha(alpha, scratch.pass.data(), width, height, sigma);
    for (int y = 0; y < height; ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const float a = std::clamp(alpha[static_cast<size_t>(y) * width + x], 0.0f, 1.0f);
            row[x] = qRgba(0, 0, 0, static_cast<int>(std::lround(a * opacity * 255)));
        }
    }
    if (scratch.alpha.capacity() > kKeptScratchValues)
        scratch = ShadowScratch();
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
    castShadow(mask, kShadowBlur / 2 * scale, kBadgeShadowAlpha);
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

namespace {

QCache<QString, QImage> &sharedLabels()
{
    static QCache<QString, QImage> cache(kSharedLabels); // cost 1 per label
    return cache;
}

QString labelKey(const QString &fontKey, const LabelRequest &request)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
        .arg(request.textRect.x())
        .arg(request.textRect.y())
        .arg(request.textRect.width())
        .arg(request.textRect.height())
        .arg(request.scale)
        .arg(request.dimmed)
        .arg(fontKey, request.title);
}

// The label in `font`, on any thread.
QImage renderLabel(const QFont &font, const LabelRequest &request)
{
    const QRectF &textRect = request.textRect;
    const double scale = request.scale;
    const QFontMetricsF metrics(font);
    const QString text = LabelElision::elided(metrics, LabelElision::singleLine(request.title), textRect.width());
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
    castShadow(image, kShadowBlur / 2 * scale, kLabelShadowAlpha);
    {
        QPainter glyphs(&image);
        glyphs.setFont(font);
        glyphs.setPen(white(request.dimmed ? 0.8 : 0.98));
        glyphs.drawText(baseline + shift, text);
    }
    return image;
}

} // namespace

// What the worker and label() share. A request is the worker's to render
// from the moment it takes it; one label() reaches first is label()'s.
struct LabelBatch::State
{
    enum class Status { waiting, rendering, rendered, handedOver };

    // The font made anew from its description: a QFont shared with the main
    // thread would have its glyphs looked up for one thread and the other in
    // turn, each time afresh.
    QString fontDescription;
    // The description names the first family only; the others draw what it
    // lacks (the desktop's face after a language's face not installed).
    QStringList fontFamilies;
    QString fontKey;
    QList<LabelRequest> requests;

    std::mutex mutex;
    std::condition_variable rendered;
    std::vector<Status> status;
    std::vector<QImage> images;
    int renderedAhead = 0;

    // The label of `request` in the font whose key is `labelFontKey` when
    // the worker rendered it or is rendering it (then it is waited for);
    // none when it is not in the batch or not reached yet, and then it is
    // the caller's to render.
    std::optional<QImage> take(const QString &labelFontKey, const LabelRequest &request)
    {
        if (labelFontKey != fontKey)
            return std::nullopt;
        const qsizetype index = requests.indexOf(request);
        if (index < 0)
            return std::nullopt;
        std::unique_lock lock(mutex);
        rendered.wait(lock, [&] { return status[index] != Status::rendering; });
        const Status was = std::exchange(status[index], Status::handedOver);
        if (was != Status::rendered)
            return std::nullopt;
        return std::exchange(images[index], QImage());
    }

    void work(std::stop_token stop)
    {
        QFont font;
        bool sameFont = font.fromString(fontDescription);
        font.setFamilies(fontFamilies);
        sameFont = sameFont && font.key() == fontKey && font.families() == fontFamilies;
        for (std::size_t index = 0; sameFont && !stop.stop_requested(); ++index) {
            {
                std::lock_guard lock(mutex);
                while (index < status.size() && status[index] != Status::waiting)
                    ++index;
                if (index == status.size())
                    break;
                status[index] = Status::rendering;
            }
            QImage image = renderLabel(font, requests[qsizetype(index)]);
            {
                std::lock_guard lock(mutex);
                images[index] = std::move(image);
                status[index] = Status::rendered;
                ++renderedAhead;
            }
            rendered.notify_all();
        }
        std::lock_guard lock(mutex);
        // Whatever it did not reach is left to label().
        for (Status &each : status) {
            if (each == Status::waiting)
                each = Status::handedOver;
        }
    }
};

namespace {

// The batch label() takes from (main thread).
LabelBatch::State *&openBatch()
{
    static LabelBatch::State *batch = nullptr;
    return batch;
}

} // namespace

LabelBatch::LabelBatch(const QList<LabelRequest> &requests)
{
    const QFont font = labelFont();
    const QString fontKey = font.key();
    // Labels the shared rasters hold already are taken from there: a page
    // made anew for a later show asks for those, and a worker would only
    // render them again. No more than the shared rasters keep (the largest
    // page): a scrolling grid asks for the label of every application, most
    // of them out of sight, and the batch holds what it rendered until the
    // next show.
    QList<LabelRequest> toRender;
    for (const LabelRequest &request : requests) {
        if (toRender.size() == kSharedLabels)
            break;
        if (!sharedLabels().contains(labelKey(fontKey, request)))
            toRender.append(request);
    }
    if (toRender.isEmpty())
        return;
    auto state = std::make_unique<State>();
    state->status.assign(std::size_t(toRender.size()), State::Status::waiting);
    state->images.resize(std::size_t(toRender.size()));
    state->requests = std::move(toRender);
    state->fontDescription = font.toString();
    state->fontFamilies = font.families();
    state->fontKey = fontKey;
    m_state = std::move(state);
    openBatch() = m_state.get();
    m_worker = std::jthread([state = m_state.get()](std::stop_token stop) { state->work(stop); });
}

LabelBatch::~LabelBatch()
{
    if (m_state && openBatch() == m_state.get())
        openBatch() = nullptr;
    // The worker stops after the label in hand; m_state outlives it.
    if (m_worker.joinable()) {
        m_worker.request_stop();
        m_worker.join();
    }
}

void LabelBatch::wait()
{
    if (m_worker.joinable())
        m_worker.join();
}

int LabelBatch::renderedAhead() const
{
    if (!m_state)
        return 0;
    std::lock_guard lock(m_state->mutex);
    return m_state->renderedAhead;
}

QImage label(const QString &title, const QRectF &textRect, double scale, bool dimmed)
{
    const LabelRequest request{title, textRect, scale, dimmed};
    const QFont font = labelFont();
    const QString fontKey = font.key();
    const QString key = labelKey(fontKey, request);
    if (const QImage *cached = sharedLabels().object(key))
        return *cached;
    std::optional<QImage> image;
    if (LabelBatch::State *batch = openBatch())
        image = batch->take(fontKey, request);
    if (!image)
        image = renderLabel(font, request);
    if (!image->isNull())
        sharedLabels().insert(key, new QImage(*image));
    return *image;
}

} // namespace TileRasters
