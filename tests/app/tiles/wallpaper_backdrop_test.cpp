#include "tiles/wallpaper_backdrop.h"

#include "desktop_picture.h"
#include "icons_test_support.h"
#include "support/temp_env.h"
#include "tiles/gaussian_blur.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace icons_test;

namespace {

// Answers with `url`, and keeps the thread of every look-up.
class FakeDesktopPicture : public DesktopPicture
{
public:
    std::optional<QUrl> url;
    std::optional<QUrl> desktopImageURL() const override
    {
        const std::lock_guard lock(m_mutex);
        m_callers.append(QThread::currentThread());
        return url;
    }
    QList<QThread *> callers() const
    {
        const std::lock_guard lock(m_mutex);
        return m_callers;
    }

private:
    mutable std::mutex m_mutex;
    mutable QList<QThread *> m_callers;
};

// Holds the backdrop's jobs (look-ups, and the renders they start) until the
// test runs them, in whatever order it likes. A held look-up finds the
// picture the desktop had when it was queued, as one run at once would.
struct HeldJobs
{
    explicit HeldJobs(std::shared_ptr<FakeDesktopPicture> picture) : picture(std::move(picture)) {}

    std::shared_ptr<FakeDesktopPicture> picture;
    QList<std::function<void()>> jobs;
    QList<bool> ran;

    WallpaperBackdrop::Executor executor()
    {
        return [this](std::function<void()> job) {
            jobs.append([picture = picture, url = picture->url, job = std::move(job)] {
                picture->url = url;
                job();
            });
            ran.append(false);
        };
    }
    // Runs job `index`, then the main thread's events (what it posted).
    void run(qsizetype index)
    {
        ASSERT_LT(index, jobs.size());
        ASSERT_FALSE(ran[index]);
        ran[index] = true;
        jobs[index]();
        QCoreApplication::processEvents();
    }
    // Every job not run yet, oldest first, including those they start.
    void runAll()
    {
        for (qsizetype i = 0; i < jobs.size(); ++i) {
            if (!ran[i])
                run(i);
        }
    }
};

class WallpaperBackdropTest : public ::testing::Test
{
protected:
    WallpaperBackdropTest()
        : picture(std::make_shared<FakeDesktopPicture>()), held(picture), backdrop(new WallpaperBackdrop(picture))
    {
        backdrop->resize(100, 100);
        backdrop->setExecutor(held.executor());
        // Each file's content is a colour name; the render paints it flat.
        backdrop->setRenderer([this](const QUrl &url) -> std::optional<QImage> {
            ++renders;
            QFile file(url.toLocalFile());
            if (!file.open(QIODevice::ReadOnly))
                return std::nullopt;
            const QColor color = QColor::fromString(QString::fromUtf8(file.readAll()).trimmed());
            if (!color.isValid())
                return std::nullopt;
            return solid(40, 20, color);
        });
        backdrop->onReady = [this] { ++readyCalls; };
    }
    ~WallpaperBackdropTest() override { delete backdrop; }

    QUrl pictureFile(const QString &name, const QByteArray &content)
    {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
        return QUrl::fromLocalFile(dir.filePath(name));
    }
    void refreshWith(const std::optional<QUrl> &url)
    {
        picture->url = url;
        backdrop->refresh();
    }
    void runJob(qsizetype index) { held.run(index); }
    void runAll() { held.runAll(); }
    QColor shownColor() const
    {
        const std::optional<QImage> image = backdrop->blurredImage();
        return image ? image->pixelColor(0, 0) : QColor();
    }
    QImage drawn() const
    {
        QImage image(backdrop->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        backdrop->render(&image);
        return image;
    }

    QTemporaryDir dir;
    std::shared_ptr<FakeDesktopPicture> picture;
    HeldJobs held;
    WallpaperBackdrop *backdrop;
    int renders = 0;
    int readyCalls = 0;
};

TEST_F(WallpaperBackdropTest, StartsNotReadyWithNothing)
{
    EXPECT_FALSE(backdrop->isReady());
    EXPECT_FALSE(backdrop->blurredImage().has_value());
    EXPECT_FALSE(backdrop->wallpaperURL().has_value());
}

TEST_F(WallpaperBackdropTest, OlderRenderFinishingLastIsDropped)
{
    const QUrl red = pictureFile("red", "red");
    const QUrl blue = pictureFile("blue", "blue");
    refreshWith(red);
    refreshWith(blue);
    // The look-ups, in order: each starts a render.
    runJob(0);
    runJob(1);
    ASSERT_EQ(held.jobs.size(), 4);
    EXPECT_FALSE(backdrop->isReady());
    EXPECT_EQ(backdrop->wallpaperURL(), blue);

    runJob(3);
    EXPECT_TRUE(backdrop->isReady());
    EXPECT_EQ(shownColor(), QColor(Qt::blue));
    EXPECT_EQ(readyCalls, 1);

    runJob(2);
    EXPECT_EQ(shownColor(), QColor(Qt::blue));
    EXPECT_EQ(readyCalls, 1);
}

TEST_F(WallpaperBackdropTest, OlderRenderFinishingFirstIsDropped)
{
    refreshWith(pictureFile("red", "red"));
    refreshWith(pictureFile("blue", "blue"));
    runJob(0);
    runJob(1);
    runJob(2);
    EXPECT_FALSE(backdrop->isReady());
    EXPECT_FALSE(backdrop->blurredImage().has_value());
    EXPECT_EQ(readyCalls, 0);
    runJob(3);
    EXPECT_EQ(shownColor(), QColor(Qt::blue));
    EXPECT_EQ(readyCalls, 1);
}

TEST_F(WallpaperBackdropTest, SamePictureIsRenderedOnce)
{
    // A layout at a new size refreshes again: the picture pending or shown is
    // not rendered a second time, a changed one is.
    const QUrl red = pictureFile("red", "red");
    refreshWith(red);
    refreshWith(red);
    runAll();
    ASSERT_EQ(renders, 1);
    refreshWith(red);
    runAll();
    EXPECT_EQ(renders, 1);
    EXPECT_TRUE(backdrop->isReady());
    EXPECT_EQ(shownColor(), QColor(Qt::red));
    EXPECT_EQ(readyCalls, 1);
    refreshWith(pictureFile("blue", "blue"));
    runAll();
    EXPECT_EQ(renders, 2);
}

TEST_F(WallpaperBackdropTest, NoPictureMakesItReadyAndKeepsThePicture)
{
    refreshWith(pictureFile("green", "#00ff00"));
    runAll();
    ASSERT_EQ(shownColor(), QColor(Qt::green));

    for (const std::optional<QUrl> &none : {std::optional<QUrl>(), std::optional<QUrl>(QUrl::fromLocalFile(dir.filePath("gone.jpg")))}) {
        refreshWith(none);
        // Not ready while the look-up is out: it may find a new picture.
        EXPECT_FALSE(backdrop->isReady());
        runAll();
        EXPECT_TRUE(backdrop->isReady());
        EXPECT_EQ(shownColor(), QColor(Qt::green));
    }
    EXPECT_EQ(readyCalls, 3);
    EXPECT_EQ(renders, 1);
    EXPECT_EQ(drawn().pixelColor(50, 50), QColor(Qt::green));
}

TEST_F(WallpaperBackdropTest, RenderStillRunningPublishesAfterAPicturelessRefresh)
{
    refreshWith(pictureFile("red", "red"));
    refreshWith(std::nullopt);
    runJob(0);
    runJob(1);
    EXPECT_TRUE(backdrop->isReady());
    EXPECT_EQ(readyCalls, 1);
    runJob(2);
    EXPECT_EQ(shownColor(), QColor(Qt::red));
    EXPECT_EQ(readyCalls, 2);
}

TEST_F(WallpaperBackdropTest, UnreadablePictureClearsToGrey)
{
    refreshWith(pictureFile("red", "red"));
    runAll();
    refreshWith(pictureFile("junk", "not a colour"));
    runAll();
    EXPECT_TRUE(backdrop->isReady());
    EXPECT_FALSE(backdrop->blurredImage().has_value());
    EXPECT_EQ(readyCalls, 2);
    EXPECT_EQ(drawn().pixelColor(10, 90), QColor(51, 51, 51));
    // The same unreadable picture is read again, as a changed file may now be readable.
    refreshWith(pictureFile("junk", "red"));
    runAll();
    EXPECT_EQ(renders, 3);
    EXPECT_EQ(shownColor(), QColor(Qt::red));
}

TEST_F(WallpaperBackdropTest, ViewGoneBeforeTheRenderEndsIsLeftAlone)
{
    // One look-up answered before the view goes, one after.
    refreshWith(pictureFile("red", "red"));
    refreshWith(pictureFile("blue", "blue"));
    runJob(0);
    delete backdrop;
    backdrop = nullptr;
    runAll();
    EXPECT_EQ(readyCalls, 0);
}

// The desktop picture is looked up in the backdrop's jobs, never in refresh()
// on the main thread: reading the desktop's settings loads GIO before the
// first frame. Each case makes its refreshes, checks that none of them looked
// anything up, runs the look-ups in the order given and then the renders they
// started.
struct LookupCase
{
    const char *name;
    // Per refresh, the desktop's picture: a file holding a colour name,
    // "missing" for a file that is not there, "" for none.
    QList<const char *> pictures;
    QList<int> lookupOrder;
    bool newestRenderFirst;
    int renders;
    // Invalid for the plain grey.
    QColor shown;
    int readyCalls;
};

void PrintTo(const LookupCase &c, std::ostream *os)
{
    *os << c.name;
}

class WallpaperLookupTest : public WallpaperBackdropTest, public ::testing::WithParamInterface<LookupCase>
{
};

TEST_P(WallpaperLookupTest, LooksUpInTheJobsAndShowsWhatTheNewestRefreshFound)
{
    const LookupCase &c = GetParam();
    for (const char *name : c.pictures) {
        const QString file = QString::fromLatin1(name);
        if (file.isEmpty())
            refreshWith(std::nullopt);
        else if (file == QLatin1String("missing"))
            refreshWith(QUrl::fromLocalFile(dir.filePath(file)));
        else
            refreshWith(pictureFile(file, name));
    }
    EXPECT_TRUE(picture->callers().isEmpty()) << "looked up by refresh() itself";
    EXPECT_FALSE(backdrop->isReady());
    ASSERT_EQ(held.jobs.size(), c.pictures.size());

    for (const int lookup : c.lookupOrder)
        runJob(lookup);
    EXPECT_EQ(picture->callers().size(), c.pictures.size());
    QList<qsizetype> started;
    for (qsizetype job = c.pictures.size(); job < held.jobs.size(); ++job)
        started.append(job);
    if (c.newestRenderFirst)
        std::reverse(started.begin(), started.end());
    for (const qsizetype job : started)
        runJob(job);

    EXPECT_EQ(renders, c.renders);
    EXPECT_TRUE(backdrop->isReady());
    EXPECT_EQ(readyCalls, c.readyCalls);
    EXPECT_EQ(drawn().pixelColor(50, 50), c.shown.isValid() ? c.shown : QColor(51, 51, 51));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WallpaperLookupTest,
    ::testing::Values(
        LookupCase{"OnePicture", {"red"}, {0}, false, 1, QColor(Qt::red), 1},
        LookupCase{"SamePictureTwice", {"red", "red"}, {0, 1}, false, 1, QColor(Qt::red), 1},
        LookupCase{"SamePictureNewerLookupFirst", {"red", "red"}, {1, 0}, false, 1, QColor(Qt::red), 1},
        LookupCase{"NewerLookupAnsweringFirstWins", {"red", "blue"}, {1, 0}, false, 1, QColor(Qt::blue), 1},
        LookupCase{"NewerRenderFinishingFirstWins", {"red", "blue"}, {0, 1}, true, 2, QColor(Qt::blue), 1},
        LookupCase{"MissingFile", {"missing"}, {0}, false, 0, QColor(), 1},
        LookupCase{"NoPicture", {""}, {0}, false, 0, QColor(), 1},
        LookupCase{"NewerMissingFileAnsweringFirst", {"red", "missing"}, {1, 0}, false, 0, QColor(), 1},
        LookupCase{"PicturelessAfterAPictureStillShowsIt", {"red", ""}, {0, 1}, false, 1, QColor(Qt::red), 2}),
    [](const ::testing::TestParamInfo<LookupCase> &info) { return std::string(info.param.name); });

TEST_F(WallpaperBackdropTest, DrawsThePictureAspectFilledAndCentred)
{
    // Left half red, right half blue, 200 x 100, into 100 x 100: scale 1,
    // x from -50 to 150, so the view shows the middle half.
    backdrop->setRenderer([](const QUrl &) -> std::optional<QImage> {
        QImage image = solid(200, 100, Qt::red);
        QPainter(&image).fillRect(100, 0, 100, 100, Qt::blue);
        return image;
    });
    refreshWith(pictureFile("any", "any"));
    runAll();
    const QImage image = drawn();
    EXPECT_EQ(image.pixelColor(10, 50), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(45, 5), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(55, 95), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(90, 50), QColor(Qt::blue));
}

// The tints lie over whatever the backdrop shows, bottom first, and a change
// of them shows at the next paint (the composed picture is made again).
TEST_F(WallpaperBackdropTest, TintsLieOverThePictureAndOverTheGrey)
{
    const QList<QColor> tints{QColor(255, 255, 255, 51), QColor(0, 0, 0, 128)};
    // Grey 51 under 20% white: 92; then half black: 46.
    backdrop->setTints(tints);
    EXPECT_NEAR(drawn().pixelColor(50, 50).red(), 46, 1);
    EXPECT_EQ(drawn().pixelColor(50, 50).alpha(), 255);

    refreshWith(pictureFile("red", "red"));
    runAll();
    // Red 255 under 20% white stays 255, then half black: 127; green 0 -> 51 -> 25.
    QColor tinted = drawn().pixelColor(50, 50);
    EXPECT_NEAR(tinted.red(), 127, 1);
    EXPECT_NEAR(tinted.green(), 25, 1);

    backdrop->setTints({});
    EXPECT_EQ(drawn().pixelColor(50, 50), QColor(Qt::red));
}

// A repaint of part of the backdrop (what lies under the wobbling tiles)
// paints exactly that part, with the pixels a whole paint gives there, and
// leaves everything else as it was; with and without a picture, on one and on
// two device pixels a point.
struct PartialPaintCase
{
    const char *name;
    bool picture;
    double scale;
};

class WallpaperPartialPaintTest : public WallpaperBackdropTest, public ::testing::WithParamInterface<PartialPaintCase>
{
protected:
    // The backdrop's region `region` (all of it when empty) painted into an
    // image over `under`, the backdrop's origin at `at` in the image.
    QImage paint(const QRegion &region, QPoint at, QColor under) const
    {
        const double scale = GetParam().scale;
        QImage image((backdrop->size() + QSize(at.x(), at.y())) * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(under);
        // render() puts the top-left of the region's bounds at the offset.
        const QPoint bounds = region.isEmpty() ? QPoint() : region.boundingRect().topLeft();
        backdrop->render(&image, at + bounds, region);
        return image;
    }
};

TEST_P(WallpaperPartialPaintTest, PaintsOnlyTheAskedPartWithTheWholePaintsPixels)
{
    backdrop->setTints({QColor(255, 255, 255, 40)});
    if (GetParam().picture) {
        // A picture that differs everywhere: any shift or scaling shows.
        backdrop->setRenderer([](const QUrl &) -> std::optional<QImage> {
            QImage image(160, 120, QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    image.setPixel(x, y, qRgb(x * 255 / 159, y * 255 / 119, (x * 7 + y * 13) % 256));
            return image;
        });
        refreshWith(pictureFile("any", "any"));
        runAll();
        ASSERT_TRUE(backdrop->blurredImage().has_value());
    }
    // Tiles' rectangles: apart, overlapping, touching the edge; painted
    // with the backdrop away from the image's origin, as a window's
    // widgets are.
    const QRegion part = QRegion(10, 12, 30, 20) + QRegion(30, 25, 25, 30) + QRegion(70, 60, 30, 40);
    const QPoint at(7, 5);
    const QImage whole = paint(QRegion(), QPoint(), Qt::magenta);
    const QImage partial = paint(part, at, Qt::magenta);
    const double scale = GetParam().scale;
    const QPoint shift = at * scale;
    int inside = 0;
    for (int y = 0; y < partial.height(); ++y) {
        for (int x = 0; x < partial.width(); ++x) {
            const QPoint point = QPoint(int(x / scale), int(y / scale)) - at;
            SCOPED_TRACE(testing::Message() << "device pixel " << x << "," << y);
            if (part.contains(point)) {
                ++inside;
                ASSERT_EQ(partial.pixel(x, y), whole.pixel(QPoint(x, y) - shift));
            } else {
                ASSERT_EQ(partial.pixelColor(x, y), QColor(Qt::magenta));
            }
        }
    }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(whole.pixelColor(whole.width() - 1, whole.height() - 1).alpha(), 255);
}

INSTANTIATE_TEST_SUITE_P(Cases, WallpaperPartialPaintTest,
                         ::testing::Values(PartialPaintCase{"Picture", true, 1.0},
                                           PartialPaintCase{"PictureAtScale2", true, 2.0},
                                           PartialPaintCase{"Grey", false, 1.0},
                                           PartialPaintCase{"GreyAtScale2", false, 2.0}),
                         [](const ::testing::TestParamInfo<PartialPaintCase> &info) {
                             return std::string(info.param.name);
                         });

// A picture that differs at every pixel: any shift, scaling or tint shows.
QImage gradientPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / (width - 1), y * 255 / (height - 1), (x * 7 + y * 13) % 256));
    return image;
}

// What changes between a refresh and the end of its render: the picture
// shown is fitted to the view and tinted as they are when it is drawn.
struct ChangeMeanwhileCase
{
    const char *name;
    QSize size; // the view's size when the render ends
    QList<QColor> tints; // the tints then
};

class WallpaperChangeMeanwhileTest : public WallpaperBackdropTest,
                                     public ::testing::WithParamInterface<ChangeMeanwhileCase>
{
};

TEST_P(WallpaperChangeMeanwhileTest, ShowsThePictureFittedToTheViewAsItIsThen)
{
    const QList<QColor> tints{QColor(255, 255, 255, 40), QColor(0, 0, 0, 90)};
    backdrop->setTints(tints);
    backdrop->setRenderer([](const QUrl &) -> std::optional<QImage> { return gradientPicture(160, 120); });
    refreshWith(pictureFile("any", "any"));
    backdrop->resize(GetParam().size);
    backdrop->setTints(GetParam().tints);
    runAll();
    ASSERT_TRUE(backdrop->blurredImage().has_value());

    const QImage expected = WallpaperBackdrop::fitPicture(*backdrop->blurredImage(), GetParam().size, GetParam().tints);
    const QImage image = drawn();
    ASSERT_EQ(image.size(), expected.size());
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
            ASSERT_EQ(image.pixel(x, y), expected.pixel(x, y));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WallpaperChangeMeanwhileTest,
    ::testing::Values(
        ChangeMeanwhileCase{"NothingChanged", QSize(100, 100), {QColor(255, 255, 255, 40), QColor(0, 0, 0, 90)}},
        ChangeMeanwhileCase{"TintsChanged", QSize(100, 100), {QColor(0, 0, 0, 200)}},
        ChangeMeanwhileCase{"TintsRemoved", QSize(100, 100), {}},
        ChangeMeanwhileCase{"Resized", QSize(130, 70), {QColor(255, 255, 255, 40), QColor(0, 0, 0, 90)}}),
    [](const ::testing::TestParamInfo<ChangeMeanwhileCase> &info) { return std::string(info.param.name); });

// The frame that first shows a picture copies pixels: the picture is fitted
// to the view's pixels, with the tints over it, by the render on its worker,
// before the main thread ever paints it (at 3840 x 2160 the fitting takes
// tens of milliseconds).
TEST(WallpaperRenderTest, FitsThePictureToTheViewOffTheMainThreadBeforeItIsShown)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("desk.png");
    ASSERT_TRUE(gradientPicture(300, 200).save(file));
    auto picture = std::make_shared<FakeDesktopPicture>();
    picture->url = QUrl::fromLocalFile(file);
    WallpaperBackdrop backdrop(picture);
    backdrop.resize(120, 90);
    const QList<QColor> tints{QColor(255, 255, 255, 51), QColor(0, 0, 0, 128)};
    backdrop.setTints(tints);
    backdrop.refresh();
    ASSERT_TRUE(pumpUntil([&] { return backdrop.isReady(); }));
    ASSERT_TRUE(backdrop.blurredImage().has_value());

    // Not painted yet, and the picture is fitted already.
    const QImage fitted = backdrop.fittedPicture();
    ASSERT_FALSE(fitted.isNull());
    const QImage expected = WallpaperBackdrop::fitPicture(*backdrop.blurredImage(), QSize(120, 90), tints);
    ASSERT_EQ(fitted.size(), expected.size());
    EXPECT_EQ(fitted.format(), QImage::Format_RGB32);
    EXPECT_TRUE(fitted == expected);

    // The first paint draws that very picture, not one made again.
    QImage image(backdrop.size(), QImage::Format_ARGB32_Premultiplied);
    backdrop.render(&image);
    EXPECT_EQ(backdrop.fittedPicture().cacheKey(), fitted.cacheKey());
    EXPECT_EQ(image.pixel(60, 45), expected.pixel(60, 45));
}

TEST(WallpaperRenderTest, LooksUpAndBlursOffTheMainThreadAndPublishesOnIt)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("desk.png");
    ASSERT_TRUE(solid(300, 200, QColor(200, 100, 50)).save(file));
    auto picture = std::make_shared<FakeDesktopPicture>();
    picture->url = QUrl::fromLocalFile(file);
    WallpaperBackdrop backdrop(picture);
    std::atomic<QThread *> renderThread{nullptr};
    backdrop.setRenderer([&](const QUrl &url) {
        renderThread = QThread::currentThread();
        return WallpaperBackdrop::renderWallpaper(url);
    });
    QThread *readyThread = nullptr;
    backdrop.onReady = [&] { readyThread = QThread::currentThread(); };
    backdrop.refresh();
    ASSERT_TRUE(pumpUntil([&] { return backdrop.isReady(); }));
    ASSERT_EQ(picture->callers().size(), 1);
    EXPECT_NE(picture->callers().first(), qApp->thread());
    EXPECT_NE(renderThread.load(), qApp->thread());
    EXPECT_EQ(readyThread, qApp->thread());
    ASSERT_TRUE(backdrop.blurredImage().has_value());
    EXPECT_EQ(backdrop.blurredImage()->size(), QSize(300, 200));
    // Far from the edges a flat picture stays flat.
    EXPECT_EQ(backdrop.blurredImage()->pixelColor(150, 100), QColor(200, 100, 50));
}

struct ScaleCase
{
    const char *name;
    QSize picture;
    QSize rendered;
};

class WallpaperScaleTest : public ::testing::TestWithParam<ScaleCase>
{
};

TEST_P(WallpaperScaleTest, FitsTheBoundsAndIsNeverEnlarged)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("desk.jpg");
    ASSERT_TRUE(solid(GetParam().picture.width(), GetParam().picture.height(), Qt::gray).save(file));
    const std::optional<QImage> image = WallpaperBackdrop::renderWallpaper(QUrl::fromLocalFile(file));
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->size(), GetParam().rendered);
}

INSTANTIATE_TEST_SUITE_P(Cases, WallpaperScaleTest,
                         ::testing::Values(ScaleCase{"Narrow", {1000, 500}, {1000, 500}},
                                           ScaleCase{"Exactly1600", {1600, 900}, {1600, 900}},
                                           ScaleCase{"Double", {3200, 1800}, {1600, 900}},
                                           ScaleCase{"Odd", {2000, 1001}, {1600, 801}},
                                           // An aspect-filled screen shows a short cut of it;
                                           // its blur would cost what its height is.
                                           ScaleCase{"FarTallerThanWide", {400, 12800}, {200, 6400}}),
                         [](const ::testing::TestParamInfo<ScaleCase> &info) { return std::string(info.param.name); });

// The same picture, left half blue and right half red, stored with a colour
// table (a one-bit or an eight-bit palette PNG) or in true colour, becomes the
// same backdrop.
struct PictureFormatCase
{
    const char *name;
    QImage::Format format;
};

class WallpaperPictureFormatTest : public ::testing::TestWithParam<PictureFormatCase>
{
};

TEST_P(WallpaperPictureFormatTest, ShowsThePicturesColours)
{
    const QColor blue(30, 30, 200);
    const QColor red(200, 30, 30);
    QImage halves(1920, 1080, QImage::Format_Mono);
    halves.setColorTable({blue.rgb(), red.rgb()});
    halves.fill(0);
    for (int y = 0; y < halves.height(); ++y) {
        for (int x = halves.width() / 2; x < halves.width(); ++x)
            halves.setPixel(x, y, 1);
    }
    const QImage stored = halves.convertToFormat(GetParam().format);
    ASSERT_EQ(stored.format(), GetParam().format);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("desk.png"));
    ASSERT_TRUE(stored.save(file));
    ASSERT_EQ(QImageReader(file).read().format(), GetParam().format) << "stored as it is";

    LogCapture log;
    for (const std::optional<QImage> &image :
         {WallpaperBackdrop::renderWallpaper(QUrl::fromLocalFile(file)), WallpaperBackdrop::renderImage(stored)}) {
        ASSERT_TRUE(image.has_value());
        ASSERT_EQ(image->size(), QSize(1600, 900));
        EXPECT_EQ(image->pixelColor(400, 450).name().toStdString(), blue.name().toStdString());
        EXPECT_EQ(image->pixelColor(1200, 450).name().toStdString(), red.name().toStdString());
    }
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Formats, WallpaperPictureFormatTest,
                         ::testing::Values(PictureFormatCase{"OneBitPalette", QImage::Format_Mono},
                                           PictureFormatCase{"EightBitPalette", QImage::Format_Indexed8},
                                           PictureFormatCase{"TrueColour", QImage::Format_RGB32}),
                         [](const ::testing::TestParamInfo<PictureFormatCase> &info) {
                             return std::string(info.param.name);
                         });

// A few hundred bytes can declare a picture of billions of pixels, and a
// progressive JPEG's decoder sets aside memory for all of them even when
// asked for a picture 1600 wide: such a picture is not read.
TEST(WallpaperRenderTest, PictureDeclaringTooManyPixelsIsNotRead)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("huge.jpg");
    {
        QImageWriter writer(file, "jpeg");
        writer.setProgressiveScanWrite(true);
        ASSERT_TRUE(writer.write(solid(64, 64, Qt::gray)));
    }
    QFile jpeg(file);
    ASSERT_TRUE(jpeg.open(QIODevice::ReadWrite));
    QByteArray bytes = jpeg.readAll();
    // The progressive frame header: marker, length, precision, then the
    // height and width, two bytes each.
    const qsizetype frame = bytes.indexOf("\xff\xc2");
    ASSERT_GE(frame, 0);
    for (const qsizetype at : {frame + 5, frame + 7}) {
        bytes[at] = char(20000 >> 8);
        bytes[at + 1] = char(20000 & 0xff);
    }
    ASSERT_TRUE(jpeg.seek(0));
    ASSERT_EQ(jpeg.write(bytes), bytes.size());
    jpeg.close();
    ASSERT_EQ(QImageReader(file).size(), QSize(20000, 20000));

    LogCapture log;
    EXPECT_FALSE(WallpaperBackdrop::renderWallpaper(QUrl::fromLocalFile(file)).has_value());
    EXPECT_TRUE(log.contains(QStringLiteral("[wallpaper] unreadable file=") + file +
                             QStringLiteral(" error=picture too large (20000x20000)")))
        << log.lines().join(QLatin1Char('\n')).toStdString();
}

TEST(WallpaperRenderTest, UnreadableFileRendersNothing)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("broken.jpg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xff\xd8 not really");
    file.close();
    LogCapture log;
    EXPECT_FALSE(WallpaperBackdrop::renderWallpaper(QUrl::fromLocalFile(file.fileName())).has_value());
    EXPECT_TRUE(log.contains("[wallpaper] unreadable"));
}

// The look-up saw a regular file; by the time the render runs, the path may
// name a FIFO, whose opening for reading waits for a writer. A writer waits
// on it here: it gets in only if the render opens the FIFO, and then lets the
// render read an end at once. The render returns only after that writer has
// left (or without having opened the FIFO), so nothing here waits on time; at
// the end the test opens it itself to let a writer still waiting go.
TEST(WallpaperRenderTest, PathBecomingAFifoIsNotOpened)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("desk.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    std::atomic<bool> writerGotIn = false;
    std::atomic<bool> renderReturned = false;
    std::atomic<bool> openedByTheRender = false;
    std::thread writer([&] {
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_CLOEXEC);
        if (fd >= 0) {
            if (!renderReturned)
                openedByTheRender = true;
            writerGotIn = true;
            ::close(fd);
        }
    });
    LogCapture log;
    const std::optional<QImage> image = WallpaperBackdrop::renderWallpaper(QUrl::fromLocalFile(fifo));
    renderReturned = true;
    if (!writerGotIn) {
        const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        writer.join();
        if (reader >= 0)
            ::close(reader);
    } else {
        writer.join();
    }
    EXPECT_FALSE(image.has_value());
    EXPECT_FALSE(openedByTheRender) << "the render opened the FIFO";
    EXPECT_TRUE(log.contains(QStringLiteral("[wallpaper] unreadable file=") + fifo
                             + QStringLiteral(" error=not a regular file")))
        << log.lines().join(QLatin1Char('\n')).toStdString();
}

TEST(GaussianBlurTest, SinglePixelSpreadsSymmetricallyAndKeepsItsBrightness)
{
    QImage image(41, 41, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setPixelColor(20, 20, Qt::white);
    const QImage blurred = GaussianBlur::apply(image, 2.0);
    ASSERT_EQ(blurred.size(), image.size());

    double total = 0;
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 41; ++x)
            total += qAlpha(blurred.pixel(x, y));
    EXPECT_NEAR(total, 255.0, 255.0 * 0.08);

    const auto alphaAt = [&](int x, int y) { return qAlpha(blurred.pixel(x, y)); };
    for (int d = 1; d <= 8; ++d) {
        SCOPED_TRACE(d);
        EXPECT_EQ(alphaAt(20 + d, 20), alphaAt(20 - d, 20));
        EXPECT_EQ(alphaAt(20, 20 + d), alphaAt(20, 20 - d));
        EXPECT_EQ(alphaAt(20 + d, 20), alphaAt(20, 20 + d));
        EXPECT_EQ(alphaAt(20 + d, 20 + d), alphaAt(20 - d, 20 - d));
        EXPECT_LE(alphaAt(20 + d, 20), alphaAt(20 + d - 1, 20));
    }
    EXPECT_GT(alphaAt(20, 20), alphaAt(23, 20));
    EXPECT_GT(alphaAt(22, 20), 0);
    EXPECT_EQ(alphaAt(0, 0), 0);
    // White stays white where it lands: colour equals alpha (premultiplied).
    EXPECT_EQ(qRed(blurred.pixel(21, 20)), alphaAt(21, 20));
}

// A black-to-white step blurred with sigma 13 follows the normal
// distribution's curve: 16% one sigma before the step, 84% one after.
TEST(GaussianBlurTest, StepEdgeFollowsTheGaussianOfRadius13)
{
    QImage image(400, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter(&image).fillRect(200, 0, 200, 200, Qt::white);
    const QImage blurred = GaussianBlur::apply(image, WallpaperBackdrop::blurRadius);
    const auto level = [&](int x) { return qRed(blurred.pixel(x, 100)) / 255.0; };
    // The step lies between pixels 199 and 200, at 199.5.
    EXPECT_NEAR(level(199) + level(200), 1.0, 0.02);
    EXPECT_NEAR(level(200 + 13), 0.841, 0.03);
    EXPECT_NEAR(level(199 - 13), 0.159, 0.03);
    EXPECT_NEAR(level(200 + 26), 0.977, 0.02);
    EXPECT_NEAR(level(100), 0.0, 0.005);
    EXPECT_NEAR(level(300), 1.0, 0.005);
    // Outside the picture counts as transparent: the border fades out.
    EXPECT_LT(qAlpha(blurred.pixel(399, 100)), 200);
    EXPECT_EQ(qAlpha(blurred.pixel(300, 100)), 255);
}

struct PictureUriCase
{
    const char *name;
    QByteArray output;
    std::optional<QString> path;
};

class PictureUriTest : public ::testing::TestWithParam<PictureUriCase>
{
};

TEST_P(PictureUriTest, Parses)
{
    const std::optional<QUrl> url = GnomeDesktopPicture::parsePictureUri(GetParam().output);
    ASSERT_EQ(url.has_value(), GetParam().path.has_value());
    if (url) {
        EXPECT_EQ(url->toLocalFile(), *GetParam().path);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PictureUriTest,
    ::testing::Values(
        PictureUriCase{"FileUri", "'file:///usr/share/backgrounds/a.jpg'\n", QString("/usr/share/backgrounds/a.jpg")},
        PictureUriCase{"EscapedSpace", "'file:///home/u/My%20Pictures/b.png'\n", QString("/home/u/My Pictures/b.png")},
        PictureUriCase{"DoubleQuotedWithQuote", "\"file:///home/u/it's.png\"\n", QString("/home/u/it's.png")},
        PictureUriCase{"BackslashEscape", "'file:///home/u/it\\'s.png'\n", QString("/home/u/it's.png")},
        PictureUriCase{"BarePath", "'/srv/wall.jpg'", QString("/srv/wall.jpg")},
        // A path's characters that GLib does not print as they are.
        PictureUriCase{"ControlEscape", "'/srv/a\\tb.jpg'", QString("/srv/a\tb.jpg")},
        PictureUriCase{"FormatCharacterEscape", "'/srv/soft\\u00adhy.jpg'", QString::fromUtf8("/srv/soft\u00adhy.jpg")},
        PictureUriCase{"LongEscape", "'/srv/\\U000e0001tag.jpg'", QString::fromUtf8("/srv/\U000e0001tag.jpg")},
        PictureUriCase{"LocalhostUri", "'file://localhost/usr/share/backgrounds/a.jpg'",
                       QString("/usr/share/backgrounds/a.jpg")},
        PictureUriCase{"OtherHostsFile", "'file://server/share/a.jpg'", std::nullopt},
        PictureUriCase{"RelativeFileUri", "'file:backgrounds/a.jpg'", std::nullopt},
        PictureUriCase{"EscapedNul", "'file:///pictures/a%00.jpg'", std::nullopt},
        PictureUriCase{"Empty", "''\n", std::nullopt},
        PictureUriCase{"Remote", "'https://example.com/a.jpg'\n", std::nullopt},
        PictureUriCase{"Unquoted", "file:///a.jpg\n", std::nullopt},
        PictureUriCase{"Nothing", "", std::nullopt}),
    [](const ::testing::TestParamInfo<PictureUriCase> &info) { return std::string(info.param.name); });

TEST(GnomeDesktopPictureTest, DarkStyleReadsTheDarkPictureFirst)
{
    QHash<QString, QByteArray> settings{
        {"org.gnome.desktop.interface color-scheme", "'prefer-dark'\n"},
        {"org.gnome.desktop.background picture-uri", "'file:///light.jpg'\n"},
        {"org.gnome.desktop.background picture-uri-dark", "'file:///dark.jpg'\n"},
    };
    QStringList asked;
    GnomeDesktopPicture gnome([&](const QStringList &arguments) -> std::optional<QByteArray> {
        EXPECT_EQ(arguments.first(), "get");
        const QString key = arguments.mid(1).join(' ');
        asked << key;
        if (settings.contains(key))
            return settings.value(key);
        return std::nullopt;
    });
    EXPECT_EQ(gnome.desktopImageURL(), QUrl("file:///dark.jpg"));

    settings["org.gnome.desktop.background picture-uri-dark"] = "''\n";
    EXPECT_EQ(gnome.desktopImageURL(), QUrl("file:///light.jpg"));

    settings["org.gnome.desktop.interface color-scheme"] = "'default'\n";
    settings["org.gnome.desktop.background picture-uri-dark"] = "'file:///dark.jpg'\n";
    EXPECT_EQ(gnome.desktopImageURL(), QUrl("file:///light.jpg"));

    // No GNOME settings at all: nothing, and the backdrop stays grey.
    settings.clear();
    EXPECT_FALSE(gnome.desktopImageURL().has_value());
    EXPECT_FALSE(GnomeDesktopPicture(nullptr).desktopImageURL().has_value());
}

// GNOME's picture may be a slideshow file, which no decoder reads: the
// picture shown is its first static one, the largest variant when it has
// several sizes.
struct SlideshowCase
{
    const char *name;
    QByteArray xml;
    // Relative to the test's folder; null for none.
    const char *picture;
};

class SlideshowPictureTest : public ::testing::TestWithParam<SlideshowCase>
{
};

TEST_P(SlideshowPictureTest, NamesTheStaticPicture)
{
    QTemporaryDir dir;
    QByteArray xml = GetParam().xml;
    xml.replace("DIR", QFile::encodeName(dir.path()));
    QFile file(dir.filePath(QStringLiteral("slides.xml")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(xml);
    file.close();
    const QByteArray uri = "'" + QUrl::fromLocalFile(file.fileName()).toEncoded() + "'";
    GnomeDesktopPicture gnome([&](const QStringList &arguments) -> std::optional<QByteArray> {
        if (arguments.at(2) == QLatin1String("picture-uri"))
            return uri;
        return std::nullopt;
    });
    const std::optional<QUrl> expected =
        GetParam().picture ? std::optional(QUrl::fromLocalFile(dir.filePath(QString::fromLatin1(GetParam().picture))))
                           : std::nullopt;
    EXPECT_EQ(gnome.desktopImageURL(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SlideshowPictureTest,
    ::testing::Values(
        SlideshowCase{"TimedDayAndNight",
                      "<background><starttime><year>2011</year><hour>8</hour></starttime>"
                      "<static><duration>43200.0</duration><file>DIR/day.jpg</file></static>"
                      "<transition type=\"overlay\"><duration>3600.0</duration><from>DIR/day.jpg</from>"
                      "<to>DIR/night.jpg</to></transition>"
                      "<static><duration>43200.0</duration><file>DIR/night.jpg</file></static></background>",
                      "day.jpg"},
        SlideshowCase{"Sizes",
                      "<background><static><duration>1</duration><file>"
                      "<size width=\"1024\" height=\"768\">DIR/small.jpg</size>"
                      "<size width=\"3840\" height=\"2160\">DIR/large.jpg</size>"
                      "<size width=\"1920\" height=\"1080\">DIR/medium.jpg</size>"
                      "</file></static></background>",
                      "large.jpg"},
        // Sizes no picture has, whose product no integer holds: still the
        // largest declared.
        SlideshowCase{"SizesBeyondAnyNumber",
                      "<background><static><duration>1</duration><file>"
                      "<size width=\"1920\" height=\"1080\">DIR/medium.jpg</size>"
                      "<size width=\"5000000000\" height=\"5000000000\">DIR/vast.jpg</size>"
                      "<size width=\"1024\" height=\"768\">DIR/small.jpg</size>"
                      "</file></static></background>",
                      "vast.jpg"},
        SlideshowCase{"NoStaticPicture", "<background><starttime/></background>", nullptr},
        SlideshowCase{"NotASlideshow", "<schemalist/>", nullptr}),
    [](const ::testing::TestParamInfo<SlideshowCase> &info) { return std::string(info.param.name); });

// Schemas compiled into a directory of their own, as glib-compile-schemas
// leaves them for GSettings.
class GSettingsSchemaTest : public ::testing::Test
{
protected:
    // Into `folder`, the test's own directory when empty.
    void compile(const QString &fileName, const QByteArray &xml, QString folder = QString())
    {
        ASSERT_TRUE(dir.isValid());
        if (folder.isEmpty())
            folder = dir.path();
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile file(QDir(folder).filePath(fileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(xml);
        file.close();
        QProcess compiler;
        compiler.start(QStringLiteral("glib-compile-schemas"), {folder});
        ASSERT_TRUE(compiler.waitForFinished(10000)) << "glib-compile-schemas is needed (libglib2.0-bin)";
        ASSERT_EQ(compiler.exitCode(), 0) << compiler.readAllStandardError().toStdString();
    }

    // Both pictures, the dark one in force; its name holds a quote.
    void compileLightAndDark()
    {
        compile(QStringLiteral("org.gnome.desktop.background.gschema.xml"), R"(<schemalist>
  <schema id="org.gnome.desktop.background" path="/org/gnome/desktop/background/">
    <key name="picture-uri" type="s"><default>'file:///pictures/light.jpg'</default></key>
    <key name="picture-uri-dark" type="s"><default>"file:///pictures/it's dark.jpg"</default></key>
  </schema>
  <schema id="org.gnome.desktop.interface" path="/org/gnome/desktop/interface/">
    <key name="color-scheme" type="s"><default>'prefer-dark'</default></key>
  </schema>
</schemalist>
)");
    }

    QTemporaryDir dir;
};

TEST_F(GSettingsSchemaTest, ReadsThePictureOfTheStyleInForce)
{
    compileLightAndDark();
    const GnomeDesktopPicture::Runner reader = GnomeDesktopPicture::settingsReader(dir.path());
    EXPECT_EQ(reader({"get", "org.gnome.desktop.background", "picture-uri"}),
              QByteArray("'file:///pictures/light.jpg'"));
    EXPECT_EQ(GnomeDesktopPicture(reader).desktopImageURL(), QUrl::fromLocalFile("/pictures/it's dark.jpg"));
    // The defaults are no one's choice: the user set no value.
    EXPECT_EQ(reader({"get-user-value", "org.gnome.desktop.background", "picture-uri"}), std::nullopt);
    EXPECT_FALSE(GnomeDesktopPicture(reader, GnomeDesktopPicture::gnomeKeys(), GnomeDesktopPicture::Values::SetByTheUser)
                     .desktopImageURL());
}

// The backdrop looks the picture up on worker threads, several at once when
// refreshes follow each other.
TEST_F(GSettingsSchemaTest, ReadsOnSeveralThreadsAtOnce)
{
    compileLightAndDark();
    const GnomeDesktopPicture gnome(GnomeDesktopPicture::settingsReader(dir.path()));
    constexpr int threads = 4;
    constexpr int reads = 25;
    std::vector<std::vector<std::optional<QUrl>>> found(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&gnome, &into = found[t]] {
            for (int i = 0; i < reads; ++i)
                into.push_back(gnome.desktopImageURL());
        });
    }
    for (std::thread &worker : workers)
        worker.join();
    for (const std::vector<std::optional<QUrl>> &urls : found) {
        ASSERT_EQ(urls.size(), size_t(reads));
        for (const std::optional<QUrl> &url : urls)
            EXPECT_EQ(url, QUrl::fromLocalFile("/pictures/it's dark.jpg"));
    }
}

TEST_F(GSettingsSchemaTest, MissingSchemaOrKeyIsNothingNotAnAbort)
{
    // Only the background schema, without its dark key, and no interface
    // schema at all: the light picture.
    compile(QStringLiteral("org.gnome.desktop.background.gschema.xml"), R"(<schemalist>
  <schema id="org.gnome.desktop.background" path="/org/gnome/desktop/background/">
    <key name="picture-uri" type="s"><default>'file:///pictures/light.jpg'</default></key>
  </schema>
</schemalist>
)");
    const GnomeDesktopPicture::Runner reader = GnomeDesktopPicture::settingsReader(dir.path());
    EXPECT_EQ(reader({"get", "org.gnome.desktop.interface", "color-scheme"}), std::nullopt);
    EXPECT_EQ(reader({"get", "org.gnome.desktop.background", "picture-uri-dark"}), std::nullopt);
    EXPECT_EQ(GnomeDesktopPicture(reader).desktopImageURL(), QUrl::fromLocalFile("/pictures/light.jpg"));

    // A directory without compiled schemas, and one that does not exist.
    QTemporaryDir empty;
    EXPECT_FALSE(GnomeDesktopPicture(GnomeDesktopPicture::settingsReader(empty.path())).desktopImageURL());
    EXPECT_FALSE(GnomeDesktopPicture(GnomeDesktopPicture::settingsReader(empty.filePath("none"))).desktopImageURL());
}

// The desktop's own settings backend (dconf) keeps a file under the user's
// runtime folder, else under the cache folder GLib takes from $HOME: with
// "/" for a home it would write into the root folder, and what it read
// there would be no one's settings of this user's. Without a home of the
// user's no setting is read.
TEST_F(GSettingsSchemaTest, WithoutAHomeOfTheUsersNoSettingIsRead)
{
    compileLightAndDark();
    TempHome home;
    ScopedEnv env;
    // The schemas, where the system's are not installed; a backend that
    // writes nothing, should the one in force not be made yet.
    env.set("GSETTINGS_SCHEMA_DIR", dir.path());
    env.set("GSETTINGS_BACKEND", QStringLiteral("memory"));
    const GnomeDesktopPicture::Runner reader = GnomeDesktopPicture::settingsReader();
    const QStringList key{"get", "org.gnome.desktop.background", "picture-uri"};
    ASSERT_TRUE(reader(key).has_value()) << "no background schema to read";

    env.unset("XDG_CONFIG_HOME");
    env.unset("XDG_CACHE_HOME");
    for (const QString &root : {QStringLiteral("/"), QStringLiteral("//")}) {
        env.set("HOME", root);
        EXPECT_EQ(reader(key), std::nullopt) << root.toStdString();
    }
    env.unset("HOME");
    EXPECT_EQ(reader(key), std::nullopt) << "HOME unset";
}

// Cinnamon and MATE keep the picture in schemas of their own, MATE as a bare
// path; each is read when it is the only desktop installed.
TEST_F(GSettingsSchemaTest, CinnamonAndMateSchemasNameTheirPictures)
{
    compile(QStringLiteral("desktops.gschema.xml"), R"(<schemalist>
  <schema id="org.cinnamon.desktop.background" path="/org/cinnamon/desktop/background/">
    <key name="picture-uri" type="s"><default>'file:///pictures/cinnamon.jpg'</default></key>
  </schema>
  <schema id="org.mate.background" path="/org/mate/desktop/background/">
    <key name="picture-filename" type="s"><default>'/pictures/mate.jpg'</default></key>
  </schema>
</schemalist>
)");
    const GnomeDesktopPicture::Runner reader = GnomeDesktopPicture::settingsReader(dir.path());
    EXPECT_FALSE(GnomeDesktopPicture(reader, GnomeDesktopPicture::gnomeKeys()).desktopImageURL());
    EXPECT_EQ(GnomeDesktopPicture(reader, GnomeDesktopPicture::cinnamonKeys()).desktopImageURL(),
              QUrl::fromLocalFile("/pictures/cinnamon.jpg"));
    EXPECT_EQ(GnomeDesktopPicture(reader, GnomeDesktopPicture::mateKeys()).desktopImageURL(),
              QUrl::fromLocalFile("/pictures/mate.jpg"));
}

// A system with GNOME's settings schemas but not its pictures (a stock
// install running another desktop): the defaults of GNOME's and MATE's
// schemas name files that do not exist, and the scratch home's Xfce channel
// names the picture the desktop shows. Whichever desktop runs, that picture
// is the backdrop.
class OtherDesktopsPictureTest : public GSettingsSchemaTest, public ::testing::WithParamInterface<const char *>
{
protected:
    void SetUp() override
    {
        const QString missing = home.filePath(QStringLiteral("data/backgrounds/gnome/adwaita-l.webp"));
        compile(QStringLiteral("desktops.gschema.xml"), QStringLiteral(R"(<schemalist>
  <schema id="org.gnome.desktop.background" path="/org/gnome/desktop/background/">
    <key name="picture-uri" type="s"><default>'%1'</default></key>
    <key name="picture-uri-dark" type="s"><default>'%1'</default></key>
  </schema>
  <schema id="org.gnome.desktop.interface" path="/org/gnome/desktop/interface/">
    <key name="color-scheme" type="s"><default>'default'</default></key>
  </schema>
  <schema id="org.mate.background" path="/org/mate/desktop/background/">
    <key name="picture-filename" type="s"><default>'%2'</default></key>
  </schema>
</schemalist>
)").arg(QUrl::fromLocalFile(missing).toString(), missing).toUtf8(),
                home.filePath(QStringLiteral("data/glib-2.0/schemas")));
        picture = home.filePath(QStringLiteral("Pictures/xfce blue.png"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(picture).path()));
        ASSERT_TRUE(solid(300, 200, QColor(20, 40, 220)).save(picture));
        writeFile(home.filePath(QStringLiteral("config/xfce4/xfconf/xfce4-perchannel-xml/xfce4-desktop.xml")),
                  QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-desktop" version="1.0">
  <property name="backdrop" type="empty"><property name="screen0" type="empty">
    <property name="monitor0" type="empty"><property name="workspace0" type="empty">
      <property name="last-image" type="string" value="%1"/>
    </property></property>
  </property></property>
</channel>
)").arg(picture).toUtf8());
    }

    TempHome home;
    QString picture;
};

TEST_P(OtherDesktopsPictureTest, ThePictureTheDesktopShowsIsTheBackdrop)
{
    const std::shared_ptr<DesktopPicture> settings = DesktopPicture::desktopSettings(
        QString::fromLatin1(GetParam()),
        GnomeDesktopPicture::settingsReader(home.filePath(QStringLiteral("data/glib-2.0/schemas"))));
    EXPECT_EQ(settings->desktopImageURL(), QUrl::fromLocalFile(picture));

    WallpaperBackdrop backdrop(settings);
    backdrop.resize(100, 100);
    backdrop.setExecutor([](std::function<void()> job) { job(); });
    backdrop.refresh();
    ASSERT_TRUE(pumpUntil([&] { return backdrop.isReady(); }));
    EXPECT_EQ(backdrop.wallpaperURL(), QUrl::fromLocalFile(picture));
    ASSERT_TRUE(backdrop.blurredImage().has_value());
    // Far from the edges a flat picture stays flat.
    EXPECT_EQ(backdrop.blurredImage()->pixelColor(150, 100), QColor(20, 40, 220));
}

INSTANTIATE_TEST_SUITE_P(Desktops, OtherDesktopsPictureTest,
                         ::testing::Values("XFCE", "", "KDE", "MATE", "GNOME", "ubuntu:GNOME", "X-Cinnamon"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             const QString name = QString::fromLatin1(info.param).remove(QLatin1Char(':'))
                                                      .remove(QLatin1Char('-'));
                             return name.isEmpty() ? std::string("None") : name.toStdString();
                         });

// A GSettings value counts on another desktop than its own only where the
// user set it; on its own desktop, the schema's default is the picture shown.
TEST(DesktopSettingsOrderTest, AnotherDesktopsDefaultIsNoOnesChoice)
{
    QTemporaryDir dir;
    const QString byDefault = dir.filePath(QStringLiteral("default.png"));
    const QString chosen = dir.filePath(QStringLiteral("chosen.png"));
    for (const QString &file : {byDefault, chosen})
        ASSERT_TRUE(solid(8, 8, Qt::gray).save(file));
    TempHome home; // no Xfce or Plasma settings
    QHash<QString, QByteArray> defaults{
        {QStringLiteral("org.gnome.desktop.background picture-uri"), "'" + QUrl::fromLocalFile(byDefault).toEncoded() + "'"},
        {QStringLiteral("org.cinnamon.desktop.background picture-uri"), "'" + QUrl::fromLocalFile(byDefault).toEncoded() + "'"},
    };
    QHash<QString, QByteArray> userValues;
    const DesktopPicture::SettingsReader reader = [&](const QStringList &arguments) -> std::optional<QByteArray> {
        const QString key = arguments.mid(1).join(QLatin1Char(' '));
        if (userValues.contains(key))
            return userValues.value(key);
        if (arguments.first() == QLatin1String("get") && defaults.contains(key))
            return defaults.value(key);
        return std::nullopt;
    };
    EXPECT_EQ(DesktopPicture::desktopSettings(QStringLiteral("XFCE"), reader)->desktopImageURL(), std::nullopt);
    EXPECT_EQ(DesktopPicture::desktopSettings(QString(), reader)->desktopImageURL(), std::nullopt);
    EXPECT_EQ(DesktopPicture::desktopSettings(QStringLiteral("GNOME"), reader)->desktopImageURL(),
              QUrl::fromLocalFile(byDefault));
    EXPECT_EQ(DesktopPicture::desktopSettings(QStringLiteral("X-Cinnamon"), reader)->desktopImageURL(),
              QUrl::fromLocalFile(byDefault));

    userValues.insert(QStringLiteral("org.cinnamon.desktop.background picture-uri"),
                      "'" + QUrl::fromLocalFile(chosen).toEncoded() + "'");
    EXPECT_EQ(DesktopPicture::desktopSettings(QStringLiteral("XFCE"), reader)->desktopImageURL(),
              QUrl::fromLocalFile(chosen));
    // The running desktop is asked first.
    EXPECT_EQ(DesktopPicture::desktopSettings(QStringLiteral("GNOME"), reader)->desktopImageURL(),
              QUrl::fromLocalFile(byDefault));
}

// The settings files of Xfce and Plasma, each read from a file of the
// desktop's own format.
struct SettingsFileCase
{
    const char *name;
    bool plasma;
    QByteArray text;
    std::optional<QString> path;
};

class DesktopSettingsFileTest : public ::testing::TestWithParam<SettingsFileCase>
{
};

TEST_P(DesktopSettingsFileTest, NamesThePictureOrNothing)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("settings"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(GetParam().text);
    out.close();
    const auto picture = std::make_unique<SettingsFileDesktopPicture>(
        GetParam().plasma ? SettingsFileDesktopPicture::Format::plasmaApplets : SettingsFileDesktopPicture::Format::xfceChannel,
        file);
    const std::optional<QUrl> url = picture->desktopImageURL();
    ASSERT_EQ(url.has_value(), GetParam().path.has_value()) << (url ? url->toString().toStdString() : "");
    if (url)
        EXPECT_EQ(url->toLocalFile(), *GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopSettingsFileTest,
    ::testing::Values(
        SettingsFileCase{"XfceChannel", false, R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-desktop" version="1.0">
  <property name="backdrop" type="empty">
    <property name="screen0" type="empty">
      <property name="monitorVirtual1" type="empty">
        <property name="workspace0" type="empty">
          <property name="color-style" type="int" value="0"/>
          <property name="last-image" type="string" value="/usr/share/backgrounds/xfce/blue.png"/>
        </property>
        <property name="workspace1" type="empty">
          <property name="last-image" type="string" value="/other.png"/>
        </property>
      </property>
    </property>
  </property>
</channel>
)",
                         QString("/usr/share/backgrounds/xfce/blue.png")},
        SettingsFileCase{"XfceEmptyImageSkipped", false, R"(<channel name="xfce4-desktop" version="1.0">
  <property name="backdrop" type="empty"><property name="screen0" type="empty">
    <property name="monitor0" type="empty"><property name="workspace0" type="empty">
      <property name="last-image" type="string" value=""/></property></property>
    <property name="monitor1" type="empty"><property name="workspace0" type="empty">
      <property name="last-image" type="string" value="/second.jpg"/></property></property>
  </property></property>
</channel>)",
                         QString("/second.jpg")},
        SettingsFileCase{"XfceNoImage", false, R"(<channel name="xfce4-desktop" version="1.0"/>)", std::nullopt},
        SettingsFileCase{"XfceMalformed", false, "<channel name=\"xfce4-desktop\"><property", std::nullopt},
        SettingsFileCase{"PlasmaApplets", true, R"([ActionPlugins][0]
RightButton;NoModifier=org.kde.contextmenu

[Containments][1]
activityId=
formfactor=0
wallpaperplugin=org.kde.image

[Containments][1][Wallpaper][org.kde.image][General]
Image=file:///home/u/Pictures/My%20Wall.jpg
SlidePaths=/usr/share/wallpapers/

[Containments][2][General]
Image=file:///not/this.jpg
)",
                         QString("/home/u/Pictures/My Wall.jpg")},
        SettingsFileCase{"PlasmaBarePath", true, "[Containments][7][Wallpaper][org.kde.image][General]\nImage=/srv/w.png\n",
                         QString("/srv/w.png")},
        SettingsFileCase{"PlasmaNoImage", true, "[Containments][1]\nwallpaperplugin=org.kde.color\n", std::nullopt},
        SettingsFileCase{"PlasmaRemote", true,
                         "[Containments][1][Wallpaper][org.kde.image][General]\nImage=https://example.com/a.jpg\n",
                         std::nullopt}),
    [](const ::testing::TestParamInfo<SettingsFileCase> &info) { return std::string(info.param.name); });

TEST(DesktopSettingsFileTest, MissingFileIsNothing)
{
    QTemporaryDir dir;
    EXPECT_FALSE(SettingsFileDesktopPicture(SettingsFileDesktopPicture::Format::xfceChannel, dir.filePath("none.xml"))
                     .desktopImageURL());
    EXPECT_FALSE(SettingsFileDesktopPicture(SettingsFileDesktopPicture::Format::plasmaApplets, dir.filePath("none"))
                     .desktopImageURL());
}

// Each desktop's own file is looked for under the user's configuration
// folder: $XDG_CONFIG_HOME when it is absolute, ~/.config otherwise (a
// relative value is ignored rather than read against the working folder).
TEST(DesktopSettingsFileTest, TheDesktopsOwnFileIsUnderTheConfigFolder)
{
    TempHome home;
    const QString absolute = home.filePath(QStringLiteral("elsewhere"));
    const auto write = [](const QString &file, const QByteArray &text) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
    };
    const auto place = [&](const QString &base, const QString &picture) {
        write(base + QStringLiteral("/xfce4/xfconf/xfce4-perchannel-xml/xfce4-desktop.xml"),
              "<channel name=\"xfce4-desktop\"><property name=\"last-image\" value=\"" + picture.toUtf8() +
                  "\"/></channel>");
        write(base + QStringLiteral("/plasma-org.kde.plasma.desktop-appletsrc"),
              "[Containments][1][Wallpaper][org.kde.image][General]\nImage=" + picture.toUtf8() + "\n");
    };
    place(home.filePath(QStringLiteral(".config")), QStringLiteral("/home.png"));
    place(absolute, QStringLiteral("/elsewhere.png"));
    // A relative value names a folder that holds a file too, below the
    // working folder: it must not be the one read.
    const QString working = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(home.path()));
    place(home.filePath(QStringLiteral("relative")), QStringLiteral("/relative.png"));

    struct Case
    {
        std::optional<QString> configHome;
        const char *picture;
    };
    const Case cases[] = {
        {std::nullopt, "/home.png"},
        {absolute, "/elsewhere.png"},
        {QStringLiteral("relative"), "/home.png"},
    };
    for (const Case &c : cases) {
        ScopedEnv env;
        c.configHome ? env.set("XDG_CONFIG_HOME", *c.configHome) : env.unset("XDG_CONFIG_HOME");
        for (const auto format :
             {SettingsFileDesktopPicture::Format::xfceChannel, SettingsFileDesktopPicture::Format::plasmaApplets}) {
            EXPECT_EQ(SettingsFileDesktopPicture(format).desktopImageURL(),
                      QUrl::fromLocalFile(QString::fromLatin1(c.picture)))
                << c.configHome.value_or(QStringLiteral("(unset)")).toStdString() << " " << int(format);
        }
    }
    QDir::setCurrent(working);
}

// Opening a FIFO for reading waits for a writer: a settings file that is one
// would hold the worker that looks the picture up for good. The look-ups run
// on a thread of their own, so that a wait fails the test instead of hanging
// it; a writer then lets the thread go.
TEST(DesktopSettingsFileTest, FifoIsNothingAndNotWaitedOn)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    LogCapture log;
    std::promise<std::pair<bool, bool>> found;
    std::future<std::pair<bool, bool>> answer = found.get_future();
    std::thread lookUp([&] {
        found.set_value(
            {SettingsFileDesktopPicture(SettingsFileDesktopPicture::Format::xfceChannel, fifo).desktopImageURL().has_value(),
             SettingsFileDesktopPicture(SettingsFileDesktopPicture::Format::plasmaApplets, fifo).desktopImageURL().has_value()});
    });
    const bool answered = answer.wait_for(std::chrono::milliseconds(testCeilingMs(5000))) == std::future_status::ready;
    while (answer.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        // Each open of the FIFO waiting for a writer ends once one comes.
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0)
            ::close(writer);
        answer.wait_for(std::chrono::milliseconds(50));
    }
    lookUp.join();
    ASSERT_TRUE(answered) << "the look-up waited on the FIFO";
    const std::pair<bool, bool> urls = answer.get();
    EXPECT_FALSE(urls.first);
    EXPECT_FALSE(urls.second);
    EXPECT_TRUE(log.contains(QStringLiteral("[desktop] unreadable file=") + fifo))
        << log.lines().join(QLatin1Char('\n')).toStdString();
}

// A source with a picture of its own: pixels behind a URL that is no file.
class PixelsPicture : public DesktopPicture
{
public:
    PixelsPicture(QString name, QColor color) : m_url(QStringLiteral("x-test:") + name), m_color(color) {}
    std::optional<QUrl> desktopImageURL() const override { return screenImageURL(QRect()); }
    std::optional<QUrl> screenImageURL(const QRect &area) const override
    {
        const std::lock_guard lock(m_mutex);
        m_areas.append(area);
        return m_url;
    }
    std::optional<QImage> imageAt(const QUrl &url) const override
    {
        if (url != m_url)
            return std::nullopt;
        return solid(64, 32, m_color);
    }
    QList<QRect> areas() const
    {
        const std::lock_guard lock(m_mutex);
        return m_areas;
    }

private:
    QUrl m_url;
    QColor m_color;
    mutable std::mutex m_mutex;
    mutable QList<QRect> m_areas;
};

TEST(FirstDesktopPictureTest, TheFirstSourceThatAnswersNamesThePictureAndReadsItsPixels)
{
    QTemporaryDir dir;
    ASSERT_TRUE(solid(8, 8, Qt::gray).save(dir.filePath("file.png")));
    const auto nothing = std::make_shared<FakeDesktopPicture>();
    const auto file = std::make_shared<FakeDesktopPicture>();
    file->url = QUrl::fromLocalFile(dir.filePath("file.png"));
    // A setting left behind, or a default naming a picture not installed.
    const auto missing = std::make_shared<FakeDesktopPicture>();
    missing->url = QUrl::fromLocalFile(dir.filePath("missing.png"));
    const auto pixels = std::make_shared<PixelsPicture>(QStringLiteral("root"), Qt::red);

    FirstDesktopPicture first({nothing, pixels, file});
    EXPECT_EQ(first.screenImageURL(QRect(1920, 0, 1920, 1080)), QUrl("x-test:root"));
    EXPECT_EQ(pixels->areas(), QList<QRect>{QRect(1920, 0, 1920, 1080)}) << "the screen's area reaches the source";
    const std::optional<QImage> image = first.imageAt(QUrl("x-test:root"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelColor(0, 0), QColor(Qt::red));
    EXPECT_FALSE(first.imageAt(QUrl("x-test:other")));

    EXPECT_EQ(FirstDesktopPicture({nothing, file, pixels}).desktopImageURL(), file->url);
    // A picture that does not exist is no answer: the next source is asked.
    EXPECT_EQ(FirstDesktopPicture({missing, file, pixels}).desktopImageURL(), file->url);
    EXPECT_EQ(FirstDesktopPicture({missing, pixels, file}).desktopImageURL(), QUrl("x-test:root"));
    // None answers: nothing, and the backdrop stays grey.
    EXPECT_FALSE(FirstDesktopPicture({nothing, nullptr}).desktopImageURL());
    EXPECT_FALSE(FirstDesktopPicture({nothing, missing}).desktopImageURL());
}

// A picture that only its source holds (the X root window's) is read from
// the source and blurred as a file's would be.
TEST(WallpaperRenderTest, APictureOfPixelsBecomesTheBackdrop)
{
    const auto pixels = std::make_shared<PixelsPicture>(QStringLiteral("root"), QColor(0, 0, 255));
    WallpaperBackdrop backdrop(pixels);
    backdrop.resize(100, 100);
    backdrop.setExecutor([](std::function<void()> job) { job(); });
    backdrop.refresh();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_TRUE(backdrop.isReady());
    ASSERT_TRUE(backdrop.blurredImage());
    EXPECT_EQ(backdrop.wallpaperURL(), QUrl("x-test:root"));
    const QColor shown = backdrop.blurredImage()->pixelColor(32, 16);
    EXPECT_EQ(shown.red(), 0);
    EXPECT_EQ(shown.green(), 0);
    EXPECT_GT(shown.blue(), 0);
    ASSERT_EQ(pixels->areas().size(), 1);
    EXPECT_FALSE(pixels->areas().first().isEmpty()) << "the user's screen's area is asked for";
}
} // namespace
