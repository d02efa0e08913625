// Icon loading and wallpaper blur speed.
//   BM_LoadIcons300        300 generated bundles (half .icns with PNG entries
//                          of 256 and 1024 pixels, half 512-pixel .png),
//                          requested from one provider, loaded on its worker,
//                          delivered on the main thread and each rasterized
//                          into a 120-pixel tile image
//   BM_ReadBundleIcon      one bundle icon read and decoded (no threads)
//   BM_Blur1600            the Gaussian blur (radius 13) of a 1600 x 1000
//                          picture (goal: under 100 ms)
//   BM_RenderWallpaper     the whole render: a 3200 x 2000 JPEG decoded,
//                          scaled to 1600 wide and blurred
//   BM_RefreshMainThread   what refresh() costs the main thread: its own
//                          time, the render excluded (it runs off-thread)

#include "desktop_picture.h"
#include "foundation/property_list.h"
#include "tiles/bundle_icon_reader.h"
#include "tiles/gaussian_blur.h"
#include "tiles/icon_provider.h"
#include "tiles/wallpaper_backdrop.h"

#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <QVariantMap>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kBundleCount = 300;

QByteArray png(int side, QColor color)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(color);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(side * 0.1, side * 0.1, side * 0.8, side * 0.8), side * 0.18, side * 0.18);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(side * 0.3, side * 0.3, side * 0.4, side * 0.4));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Writes the most significant byte first, taking bits 24, 16, 8 and 0 in turn. For example, 0x410
// gives the bytes 00 00 04 10.
QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((value >> (24 - 8 * i)) & 0xff);
    return bytes;
}

// Builds an .icns file. Each entry is its 4-byte type, a length that counts its own 8 header
// bytes, and then its data. The file is "icns", the total length including its own 8 header bytes,
// and then the entries. One entry of 100 bytes gives an entry length of 108 and a file length of
// 116.
QByteArray icns(const QList<std::pair<QByteArray, QByteArray>> &entries)
{
    QByteArray body;
    for (const auto &[type, data] : entries)
        body += type + bigEndian32(quint32(data.size() + 8)) + data;
    return QByteArray("icns") + bigEndian32(quint32(body.size() + 8)) + body;
}

// Makes no folders, so callers create the path first, as the Bundles constructor does with mkpath.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// The generated bundles, made once per process.
struct Bundles
{
    QTemporaryDir dir;
    QList<AppItem> apps;

    // Even indexes get an .icns holding 256- and 1024-pixel PNG entries, named without extension
    // in CFBundleIconFile. Odd indexes get a 512-pixel icon.png. The hue steps by 37 degrees
    // modulo 360, so bundle 10 gets hue 10.
    Bundles()
    {
        for (int i = 0; i < kBundleCount; ++i) {
            const QString name = QStringLiteral("App%1").arg(i);
            const QString bundle = dir.filePath(name + QStringLiteral(".app"));
            QDir().mkpath(bundle + QStringLiteral("/Contents/Resources"));
            const QColor color = QColor::fromHsv((i * 37) % 360, 180, 220);
            QVariantMap info{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("bench.") + name}};
            if (i % 2 == 0) {
                info.insert(QStringLiteral("CFBundleIconFile"), QStringLiteral("AppIcon"));
                writeFile(bundle + QStringLiteral("/Contents/Resources/AppIcon.icns"),
                          icns({{"ic08", png(256, color)}, {"ic10", png(1024, color)}}));
            } else {
                info.insert(QStringLiteral("CFBundleIconFile"), QStringLiteral("icon.png"));
                writeFile(bundle + QStringLiteral("/Contents/Resources/icon.png"), png(512, color));
            }
            writeFile(bundle + QStringLiteral("/Contents/Info.plist"), PropertyList::toXml(info));
            apps.append(AppItem(QStringLiteral("bench.") + name, name, bundle));
        }
    }

    // The bundles are built on the first call. The benchmarks call this before their timed loops,
    // so writing the files is never measured. The temporary folder goes when the process ends.
    static Bundles &shared()
    {
        static Bundles bundles;
        return bundles;
    }
};

// Runs the event loop in slices of at most 5 ms until `done` holds or 60 s pass. It does not
// report a timeout, so callers check their own condition afterwards, as BM_LoadIcons300 does with
// its count.
void pumpUntil(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(60000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::yieldCurrentThread();
    }
}

void BM_LoadIcons300(benchmark::State &state)
{
    const Bundles &bundles = Bundles::shared();
    QImage tile(120, 120, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // A new provider each iteration, so no icon is already cached from the previous one.
        IconProvider provider;
        int rasterized = 0;
        QObject::connect(&provider, &IconProvider::loaded, [&](const QString &) {
            QPainter painter(&tile);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            // Pairs each delivery with the app at the current count of deliveries. It does not use
            // the string the signal carries.
            painter.drawImage(QRectF(0, 0, 120, 120), *provider.cachedIcon(bundles.apps.at(rasterized)));
            ++rasterized;
        });
        for (const AppItem &app : bundles.apps)
            provider.icon(app);
        pumpUntil([&] { return provider.pendingCount() == 0; });
        if (rasterized != kBundleCount)
            state.SkipWithError("not every icon arrived");
    }
    // Counts 300 items per iteration, so the report gives icons per second.
    state.SetItemsProcessed(state.iterations() * kBundleCount);
}
BENCHMARK(BM_LoadIcons300)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadBundleIcon(benchmark::State &state)
{
    const Bundles &bundles = Bundles::shared();
    // Argument 0: an .icns bundle; 1: a .png bundle.
    const QString path = bundles.apps.at(int(state.range(0))).path;
    // readIcon runs on the calling thread, with no provider and no event loop involved.
    for (auto _ : state)
        benchmark::DoNotOptimize(BundleIconReader::readIcon(path));
}
BENCHMARK(BM_ReadBundleIcon)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A gradient with 200 rectangles of 40 x 25 scattered over it by index. At 1600 x 1000, rectangle
// 1 lands at x 7919 % 1600 = 1519, y 104729 % 1000 = 729.
QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(20, 60, 140));
    gradient.setColorAt(0.5, QColor(220, 140, 60));
    gradient.setColorAt(1, QColor(30, 120, 70));
    painter.fillRect(image.rect(), gradient);
    for (int i = 0; i < 200; ++i)
        painter.fillRect(QRectF((i * 7919) % width, (i * 104729) % height, 40, 25), QColor::fromHsv(i % 360, 200, 200));
    painter.end();
    return image;
}

void BM_Blur1600(benchmark::State &state)
{
    // Built before the loop, so only the blur is timed.
    const QImage image = picture(1600, 1000);
    for (auto _ : state)
        benchmark::DoNotOptimize(GaussianBlur::apply(image, WallpaperBackdrop::blurRadius));
}
BENCHMARK(BM_Blur1600)->Unit(benchmark::kMillisecond);

struct WallpaperFile
{
    QTemporaryDir dir;
    // This initializer relies on `dir` being declared first: members are constructed in
    // declaration order.
    QString path = dir.filePath(QStringLiteral("desktop.jpg"));
    WallpaperFile() { picture(3200, 2000).save(path, "JPEG", 90); }
};

void BM_RenderWallpaper(benchmark::State &state)
{
    // Each benchmark has its own static, so each writes its own JPEG once, outside the timed loop.
    static WallpaperFile file;
    const QUrl url = QUrl::fromLocalFile(file.path);
    for (auto _ : state)
        benchmark::DoNotOptimize(WallpaperBackdrop::renderWallpaper(url));
}
BENCHMARK(BM_RenderWallpaper)->Unit(benchmark::kMillisecond);

// A desktop that always names the same picture.
class FixedPicture : public DesktopPicture
{
public:
    QUrl url;
    std::optional<QUrl> desktopImageURL() const override { return url; }
};

// The backdrop is reused across iterations. Waiting for the off-thread render happens with timing
// paused. Iterations are fixed at 20 because each one pays for a whole render.
void BM_RefreshMainThread(benchmark::State &state)
{
    static WallpaperFile file;
    auto desktop = std::make_shared<FixedPicture>();
    desktop->url = QUrl::fromLocalFile(file.path);
    WallpaperBackdrop backdrop(desktop);
    for (auto _ : state) {
        backdrop.refresh(); // timed: the main thread's share
        state.PauseTiming();
        pumpUntil([&] { return backdrop.isReady(); });
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RefreshMainThread)->Unit(benchmark::kMicrosecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    // The platform must be chosen before QApplication is constructed. An explicit QT_QPA_PLATFORM
    // from the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Any argument the benchmark library does not know ends the run with exit code 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
