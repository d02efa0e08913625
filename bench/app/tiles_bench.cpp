// Painting one launcher page: 35 application tiles (7 x 5) with icons and
// labels on a 1920 x 1080 page, the way the launcher view repaints it on
// every page slide and wobble frame. Goal: under 4 ms per page. The same
// page drawn by one painter, tile after tile, as a page canvas would draw
// its tiles as items, weighs what a widget per tile costs.
// The wobble's sampling alone: a page of 35 turned tile pictures drawn by
// AffineSampler at scale 1 and 2, and the same pictures drawn by pixman's
// bilinear affine compositing (the X server's and cairo's), to weigh one
// against the other.
// The backdrop's first paint of a newly rendered desktop picture at 3840 x
// 2160 (goal: within the show's first frame, 8 ms, with the rest of it),
// and what fitting the picture to the screen costs by itself, which the
// render does off the main thread.
#include "desktop_picture.h"
#include "model/layout_entry.h"
#include "tiles/affine_sampler.h"
#include "tiles/app_tile.h"
#include "tiles/tile_layer_picture.h"
#include "tiles/tile_painter.h"
#include "tiles/wallpaper_backdrop.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QTransform>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace {

// Sets one field of the tile's state, the others as they are.
template <typename Field, typename Value>
void assignState(AppTile &tile, Field TileState::*field, Value &&value)
{
    TileState state = tile.state();
    state.*field = std::forward<Value>(value);
    tile.setState(state);
}

const char *const kTitles[] = {"Safari", "Mail", "Calendar", "Photos", "Music", "Visual Studio Code",
                               "System Settings", "Terminal", "Preview", "Microsoft Word", "Xcode",
                               "Activity Monitor"};

QImage makeIcon(int i)
{
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 256, 256);
    gradient.setColorAt(0, QColor::fromHsv((i * 37) % 360, 200, 240));
    gradient.setColorAt(1, QColor::fromHsv((i * 37 + 60) % 360, 255, 140));
    painter.setBrush(gradient);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(12, 12, 232, 232), 52, 52);
    return image;
}

struct Page
{
    std::unique_ptr<QWidget> host;
    QList<AppTile *> tiles;

    explicit Page(bool shown)
    {
        host = std::make_unique<QWidget>();
        host->resize(1920, 1080);
        for (int i = 0; i < 35; ++i) {
            // Cells of a 7 x 5 grid at 1920 x 1080 (icon side 88 as the grid gives it).
            const QRectF frame(160 + (i % 7) * 232, 120 + (i / 7) * 168, 140, 150);
            auto *tile = new AppTile(frame, LayoutEntry::app(QString("app.%1").arg(i)),
                                     QString::fromUtf8(kTitles[i % 12]), host.get());
            assignState(*tile, &TileState::icon, makeIcon(i));
            tile->show();
            tiles.append(tile);
        }
        if (shown)
            host->show();
    }
};

void paintPage(benchmark::State &state, Page &page, double scale)
{
    QImage target(QSize(std::lround(1920 * scale), std::lround(1080 * scale)), QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(scale);
    target.fill(Qt::black);
    // Only the tiles: the launcher view's backdrop is not part of this.
    const auto render = [&] { page.host->render(&target, QPoint(), QRegion(), QWidget::DrawChildren); };
    render(); // warm the icon and label caches
    for (auto _ : state) {
        render();
        benchmark::DoNotOptimize(target.constBits());
    }
}

// The common case: a window at scale 1, cached rasters drawn 1:1.
void BM_PaintPage_Window(benchmark::State &state)
{
    Page page(true);
    paintPage(state, page, 1);
}
BENCHMARK(BM_PaintPage_Window)->Unit(benchmark::kMillisecond);

// A page at scale 2 (as a tile in no window renders) into a 3840 x 2160 image.
void BM_PaintPage_Scale2(benchmark::State &state)
{
    Page page(false);
    paintPage(state, page, 2);
}
BENCHMARK(BM_PaintPage_Scale2)->Unit(benchmark::kMillisecond);

// Edit mode: every tile wobbles (a small rotation) and shows its delete badge.
void BM_PaintPage_EditMode(benchmark::State &state)
{
    Page page(true);
    for (int i = 0; i < page.tiles.size(); ++i) {
        QTransform wobble;
        wobble.translate(0.4, -0.2);
        wobble.rotateRadians(std::sin(i * 2.399963) * 0.8 * M_PI / 180);
        page.tiles[i]->setLayerTransform(wobble);
        assignState(*page.tiles[i], &TileState::showsDeleteBadge, true);
    }
    paintPage(state, page, 1);
}
BENCHMARK(BM_PaintPage_EditMode)->Unit(benchmark::kMillisecond);

// The first paint after a rebuild: new tiles, every icon resampled; the
// labels' text and shadows come from the shared label cache.
void BM_PaintPage_Rebuild(benchmark::State &state)
{
    QImage target(QSize(1920, 1080), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        state.PauseTiming();
        auto page = std::make_unique<Page>(true);
        state.ResumeTiming();
        page->host->render(&target, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(target.constBits());
        state.PauseTiming();
        page.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PaintPage_Rebuild)->Unit(benchmark::kMillisecond);

// The very first paint: titles never drawn before, so every label's text is
// laid out and its shadow blurred too.
void BM_PaintPage_NewTitles(benchmark::State &state)
{
    QImage target(QSize(1920, 1080), QImage::Format_ARGB32_Premultiplied);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto page = std::make_unique<Page>(true);
        ++round;
        for (AppTile *tile : page->tiles)
            assignState(*tile, &TileState::title, tile->title() + QString::number(round));
        state.ResumeTiming();
        page->host->render(&target, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(target.constBits());
        state.PauseTiming();
        page.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PaintPage_NewTitles)->Unit(benchmark::kMillisecond);

// The page of Page, each tile drawn by its TilePainter through one painter
// into the page's image at scale 1: no widget per tile.
struct PaintedPage
{
    explicit PaintedPage(bool wobbling)
    {
        for (int i = 0; i < 35; ++i) {
            tiles.push_back(std::make_unique<TilePainter>(false, QString::fromUtf8(kTitles[i % 12])));
            TilePainter &tile = *tiles.back();
            tile.setSize(QSizeF(140, 150));
            TileState state = tile.state();
            state.icon = makeIcon(i);
            state.showsDeleteBadge = wobbling;
            tile.setState(state);
            frames.append(QRectF(160 + (i % 7) * 232, 120 + (i / 7) * 168, 140, 150));
            QTransform wobble;
            if (wobbling) {
                wobble.translate(0.4, -0.2);
                wobble.rotateRadians(std::sin(i * 2.399963) * 0.8 * M_PI / 180);
            }
            // About the tile's centre, as a tile widget turns its picture.
            QTransform boundsToPage;
            boundsToPage.translate(frames.last().center().x(), frames.last().center().y());
            boundsToPage = wobble * boundsToPage;
            boundsToPage.translate(-70, -75);
            transforms.append(boundsToPage);
        }
        pictures.resize(tiles.size());
    }

    void paint(QPainter &painter, bool wobbling)
    {
        for (size_t i = 0; i < tiles.size(); ++i) {
            if (wobbling) {
                const QRect area = frames[qsizetype(i)].toAlignedRect().adjusted(-2, -2, 2, 2);
                pictures[i].draw(painter, *tiles[i], 1, 2, transforms[qsizetype(i)], area);
            } else {
                painter.save();
                painter.translate(frames[qsizetype(i)].topLeft());
                tiles[i]->paint(painter, 1);
                painter.restore();
            }
        }
    }

    std::vector<std::unique_ptr<TilePainter>> tiles;
    std::vector<TileLayerPicture> pictures;
    QList<QRectF> frames;
    QList<QTransform> transforms;
};

void paintWithOnePainter(benchmark::State &state, bool wobbling)
{
    PaintedPage page(wobbling);
    QImage target(QSize(1920, 1080), QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::black);
    const auto render = [&] {
        QPainter painter(&target);
        page.paint(painter, wobbling);
    };
    render(); // warm the icon and label caches
    for (auto _ : state) {
        render();
        benchmark::DoNotOptimize(target.constBits());
    }
}

// BM_PaintPage_Window's page by one painter.
void BM_PaintPage_OnePainter(benchmark::State &state)
{
    paintWithOnePainter(state, false);
}
BENCHMARK(BM_PaintPage_OnePainter)->Unit(benchmark::kMillisecond);

// BM_PaintPage_EditMode's page by one painter.
void BM_PaintPage_EditMode_OnePainter(benchmark::State &state)
{
    paintWithOnePainter(state, true);
}
BENCHMARK(BM_PaintPage_EditMode_OnePainter)->Unit(benchmark::kMillisecond);

// One wobble frame's pictures: each of a page's 35 tile pictures (icon and
// name, a transparent border, the size a tile keeps at `scale`) with its own
// small turn and sub-pixel drift, and one buffer as large as its turned
// bounds, as the tiles share one.
struct WobblePage
{
    explicit WobblePage(double scale)
    {
        const QSize size(std::lround(104 * scale), std::lround(124 * scale));
        for (int i = 0; i < 35; ++i) {
            QImage composite(size, QImage::Format_ARGB32_Premultiplied);
            composite.fill(Qt::transparent);
            {
                QPainter painter(&composite);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.scale(scale, scale);
                painter.drawImage(QRectF(8, 1, 88, 88), makeIcon(i));
                QFont font;
                font.setPixelSize(13);
                painter.setFont(font);
                painter.setPen(Qt::white);
                painter.drawText(QRectF(1, 96, 102, 26), Qt::AlignCenter, QString::fromUtf8(kTitles[i % 12]));
            }
            pictures.emplace_back(composite);
            QTransform transform;
            transform.translate(size.width() / 2.0 + 2 + 0.37 * std::sin(i * 1.7),
                                size.height() / 2.0 + 2 + 0.23 * i / 35);
            transform.rotateRadians(std::sin(i * 2.399963) * 0.8 * M_PI / 180);
            transform.translate(-size.width() / 2.0, -size.height() / 2.0);
            transforms.push_back(transform);
        }
        target = QImage(size + QSize(4, 4), QImage::Format_ARGB32_Premultiplied);
    }

    std::vector<AffineSampler::Picture> pictures;
    std::vector<QTransform> transforms;
    QImage target;
};

// With a second argument of 1 the frame's other work is stood in for by a
// window's worth of pixels written between frames (not timed), which leaves
// the pictures to be read from further out than the processor's nearer
// caches, as they are in the running program.
class ColdCaches
{
public:
    ColdCaches(benchmark::State &state, double scale)
        : m_state(state), m_window(state.range(1) != 0 ? size_t(1920 * 1080 * scale * scale) : 0)
    {
    }

    void between()
    {
        if (m_window.empty())
            return;
        m_state.PauseTiming();
        std::fill(m_window.begin(), m_window.end(), quint32(m_state.iterations()));
        benchmark::DoNotOptimize(m_window.data());
        m_state.ResumeTiming();
    }

private:
    benchmark::State &m_state;
    std::vector<quint32> m_window;
};

// One wobble frame's sampling by AffineSampler, without the painting around it.
void BM_SampleWobblePage(benchmark::State &state)
{
    const double scale = double(state.range(0));
    WobblePage page(scale);
    ColdCaches caches(state, scale);
    for (auto _ : state) {
        caches.between();
        for (int i = 0; i < 35; ++i) {
            AffineSampler::draw(page.pictures[i], page.transforms[i], page.target);
            benchmark::DoNotOptimize(page.target.constBits());
        }
    }
    state.SetItemsProcessed(state.iterations() * 35 * page.target.width() * page.target.height());
}
BENCHMARK(BM_SampleWobblePage)->Args({1, 0})->Args({2, 0})->Args({1, 1})->Args({2, 1})->Unit(benchmark::kMicrosecond);

// pixman's image of a picture, to draw under `sourceToTarget`: pixman maps
// each target pixel's centre back into the picture, so it takes the inverse.
pixman_image_t *pixmanPicture(const QImage &image, const QTransform &sourceToTarget)
{
    pixman_image_t *picture =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, image.width(), image.height(),
                                 reinterpret_cast<uint32_t *>(const_cast<uchar *>(image.constBits())),
                                 int(image.bytesPerLine()));
    const QTransform back = sourceToTarget.inverted();
    pixman_transform_t transform;
    pixman_transform_init_identity(&transform);
    transform.matrix[0][0] = pixman_double_to_fixed(back.m11());
    transform.matrix[0][1] = pixman_double_to_fixed(back.m21());
    transform.matrix[0][2] = pixman_double_to_fixed(back.dx());
    transform.matrix[1][0] = pixman_double_to_fixed(back.m12());
    transform.matrix[1][1] = pixman_double_to_fixed(back.m22());
    transform.matrix[1][2] = pixman_double_to_fixed(back.dy());
    pixman_image_set_transform(picture, &transform);
    pixman_image_set_filter(picture, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(picture, PIXMAN_REPEAT_NONE);
    return picture;
}

// The same frame's sampling by pixman: each picture drawn (source, so that
// what it does not reach is transparent, as AffineSampler::draw leaves it)
// into the shared buffer. The "differs" counter is the largest difference of
// one channel between pixman's pixels and AffineSampler's over the page.
void BM_PixmanWobblePage(benchmark::State &state)
{
    const double scale = double(state.range(0));
    WobblePage page(scale);
    ColdCaches caches(state, scale);
    std::vector<pixman_image_t *> pictures;
    for (int i = 0; i < 35; ++i)
        pictures.push_back(pixmanPicture(page.pictures[i].image, page.transforms[i]));
    pixman_image_t *target =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, page.target.width(), page.target.height(),
                                 reinterpret_cast<uint32_t *>(page.target.bits()), int(page.target.bytesPerLine()));
    const auto drawOne = [&](int i) {
        pixman_image_composite32(PIXMAN_OP_SRC, pictures[i], nullptr, target, 0, 0, 0, 0, 0, 0,
                                 page.target.width(), page.target.height());
    };

    int differs = 0;
    QImage sampled(page.target.size(), QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < 35; ++i) {
        drawOne(i);
        AffineSampler::draw(page.pictures[i], page.transforms[i], sampled);
        for (int y = 0; y < sampled.height(); ++y) {
            const auto *a = reinterpret_cast<const quint32 *>(page.target.constScanLine(y));
            const auto *b = reinterpret_cast<const quint32 *>(sampled.constScanLine(y));
            for (int x = 0; x < sampled.width(); ++x) {
                for (int shift = 0; shift < 32; shift += 8)
                    differs = std::max(differs, std::abs(int((a[x] >> shift) & 0xff) - int((b[x] >> shift) & 0xff)));
            }
        }
    }

    for (auto _ : state) {
        caches.between();
        for (int i = 0; i < 35; ++i) {
            drawOne(i);
            benchmark::DoNotOptimize(page.target.constBits());
        }
    }
    state.SetItemsProcessed(state.iterations() * 35 * page.target.width() * page.target.height());
    state.counters["differs"] = differs;
    pixman_image_unref(target);
    for (pixman_image_t *picture : pictures)
        pixman_image_unref(picture);
}
BENCHMARK(BM_PixmanWobblePage)->Args({1, 0})->Args({2, 0})->Args({1, 1})->Args({2, 1})->Unit(benchmark::kMicrosecond);

// Names the picture it is given.
class GivenDesktopPicture : public DesktopPicture
{
public:
    std::optional<QUrl> url;
    std::optional<QUrl> desktopImageURL() const override { return url; }
};

const QSize kScreen4K(3840, 2160);
const QList<QColor> kBackdropTints{QColor(255, 255, 255, 10), QColor(0, 0, 0, 60)};

// A picture as the render leaves it, scaled down to 1600 pixels wide and
// blurred: smooth gradients.
QImage renderedPicture()
{
    QImage image(1600, 900, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, image.height());
    sky.setColorAt(0, QColor(40, 90, 160));
    sky.setColorAt(1, QColor(220, 130, 60));
    painter.fillRect(image.rect(), sky);
    return image;
}

// CPU time the calling thread has used.
double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Every iteration shows another picture: it is rendered and published
// (outside the measured part, as a worker does it while the main thread
// draws other frames), then the backdrop paints the whole screen with it.
void BM_BackdropFirstPaint4K(benchmark::State &state)
{
    QTemporaryDir dir;
    QList<QUrl> files;
    for (const QString &name : {QStringLiteral("a.png"), QStringLiteral("b.png")}) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write("picture") <= 0) {
            state.SkipWithError("cannot write the picture files");
            return;
        }
        files.append(QUrl::fromLocalFile(file.fileName()));
    }
    auto picture = std::make_shared<GivenDesktopPicture>();
    WallpaperBackdrop backdrop(picture);
    backdrop.resize(kScreen4K);
    backdrop.setTints(kBackdropTints);
    const QImage rendered = renderedPicture();
    backdrop.setRenderer([rendered](const QUrl &) -> std::optional<QImage> { return rendered; });
    backdrop.setExecutor([](std::function<void()> job) { job(); });
    QImage target(kScreen4K, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    int turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        picture->url = files.at(turn++ % files.size());
        backdrop.refresh();
        QCoreApplication::processEvents(); // the look-up's decision and the render's result
        if (!backdrop.isReady() || !backdrop.blurredImage()) {
            state.SkipWithError("no picture published");
            return;
        }
        state.ResumeTiming();
        backdrop.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    // The fitting alone, a few times, on this thread.
    const double before = threadCpuSeconds();
    constexpr int kFits = 5;
    for (int i = 0; i < kFits; ++i)
        benchmark::DoNotOptimize(WallpaperBackdrop::fitPicture(rendered, kScreen4K, kBackdropTints).constBits());
    state.counters["fit_ms"] = (threadCpuSeconds() - before) / kFits * 1e3;
}
BENCHMARK(BM_BackdropFirstPaint4K)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
