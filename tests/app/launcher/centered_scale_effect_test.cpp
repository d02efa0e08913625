#include "launcher/centered_scale_effect.h"
#include "launcher/picture_reserve.h"
#include "launcher/presentation_curve.h"
#include "tiles/painted_bounds.h"

#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <sys/resource.h>

namespace {

// A child that fills itself and counts how often it is painted.
class CountingView : public QWidget
{
public:
    using QWidget::QWidget;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), Qt::red);
    }
};

struct ScaledHost
{
    ScaledHost()
    {
        window.resize(200, 100);
        host = new QWidget(&window);
        host->setGeometry(window.rect());
        child = new CountingView(host);
        child->setGeometry(50, 25, 100, 50);
        effect = new CenteredScaleEffect(host);
        host->setGraphicsEffect(effect);
        effect->setScale(0.5);
        // Visible, as a window's grid is, without reaching a screen.
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.show();
    }

    QImage render()
    {
        QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        window.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    QWidget window;
    QWidget *host = nullptr;
    CountingView *child = nullptr;
    CenteredScaleEffect *effect = nullptr;
};

// The host is pictured once and the picture is drawn at every scale; its
// content is rendered again only when said to have changed, and the picture
// goes with the effect.
TEST(CenteredScaleEffectTest, PicturesTheHostOnceAndDrawsThePictureAtEachScale)
{
    ScaledHost scaled;
    const QImage half = scaled.render();
    EXPECT_EQ(scaled.child->paints, 1);
    EXPECT_TRUE(scaled.effect->hasPicture());
    // The child, 100 x 50 about the centre, drawn at half size: 75..125 x 37..62.
    EXPECT_EQ(half.pixelColor(100, 50), QColor(Qt::red));
    EXPECT_EQ(half.pixelColor(80, 45), QColor(Qt::red));
    EXPECT_EQ(half.pixelColor(60, 50).alpha(), 0);
    EXPECT_EQ(half.pixelColor(100, 30).alpha(), 0);

    scaled.effect->setScale(0.9);
    const QImage nine = scaled.render();
    EXPECT_EQ(scaled.child->paints, 1);
    // 100 x 50 at 0.9: 55..145 x 27.5..72.5.
    EXPECT_EQ(nine.pixelColor(60, 50), QColor(Qt::red));
    EXPECT_EQ(nine.pixelColor(50, 50).alpha(), 0);

    scaled.effect->refreshPicture();
    scaled.render();
    EXPECT_EQ(scaled.child->paints, 2);

    scaled.host->setGraphicsEffect(nullptr);
    const QImage full = scaled.render();
    EXPECT_EQ(scaled.child->paints, 3);
    EXPECT_EQ(full.pixelColor(52, 27), QColor(Qt::red));
}

// A picture made ahead of the frame, as the launcher's show makes it before
// its window maps, holds the host's content: the frame then only draws it.
// Made through the effect as it was, the picture was the empty one drawn into
// itself, and every frame of the zoom showed nothing.
TEST(CenteredScaleEffectTest, APictureMadeAheadHoldsTheHostAndServesTheNextFrame)
{
    ScaledHost scaled;
    CenteredScaleEffect::pictureAheadOf(scaled.host);
    EXPECT_EQ(scaled.child->paints, 1) << "the child is painted into the picture made ahead";
    EXPECT_TRUE(scaled.effect->hasPicture());

    const QImage half = scaled.render();
    EXPECT_EQ(scaled.child->paints, 1) << "the frame draws the picture made ahead";
    EXPECT_EQ(half.pixelColor(100, 50), QColor(Qt::red));
    EXPECT_EQ(half.pixelColor(80, 45), QColor(Qt::red));
    EXPECT_EQ(half.pixelColor(60, 50).alpha(), 0);
}

// Children that paint a disc in the middle of their rectangle, leaving
// transparent margins: as tiles do, an icon in its cell.
class DiscView : public QWidget
{
public:
    DiscView(QColor colour, QWidget *parent) : QWidget(parent), m_colour(colour) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colour);
        painter.drawEllipse(QRectF(rect()).adjusted(10.5, 8.5, -12, -9));
    }

private:
    QColor m_colour;
};

// A window over an opaque background, with a host of discs scaled about its
// centre: a grid of tiles over the backdrop.
struct DiscGrid
{
    DiscGrid()
    {
        window.resize(320, 200);
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, QColor(20, 40, 60));
        window.setPalette(palette);
        host = new QWidget(&window);
        host->setGeometry(window.rect());
        const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta};
        for (int i = 0; i < 6; ++i)
            (new DiscView(colours[i], host))->setGeometry(30 + (i % 3) * 90, 30 + (i / 3) * 80, 80, 70);
        effect = new CenteredScaleEffect(host);
        host->setGraphicsEffect(effect);
    }

    QImage render()
    {
        QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        window.render(&image);
        return image;
    }

    QWidget window;
    QWidget *host = nullptr;
    CenteredScaleEffect *effect = nullptr;
};

// The largest difference of any channel of any pixel.
int largestDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            largest = std::max({largest, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                                std::abs(p.blue() - q.blue()), std::abs(p.alpha() - q.alpha())});
        }
    }
    return largest;
}

// Drawing only the parts of the picture that hold paint shows what drawing
// the whole picture would: every disc, smoothly scaled, nothing cut off.
TEST(CenteredScaleEffectTest, DrawingThePaintedPartsShowsWhatTheWholePictureWould)
{
    DiscGrid grid;
    grid.window.setAttribute(Qt::WA_DontShowOnScreen);
    grid.window.show();
    QImage whole(grid.host->size(), QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::transparent);
    grid.host->render(&whole);

    for (const double scale : {0.94, 0.97, 0.5}) {
        grid.effect->setScale(scale);
        QImage expected(grid.window.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(QColor(20, 40, 60));
        {
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.translate(160, 100);
            painter.scale(scale, scale);
            painter.translate(-160, -100);
            painter.drawImage(QPointF(0, 0), whole);
        }
        EXPECT_LE(largestDifference(grid.render(), expected), 2) << "scale " << scale;
    }
}

// The frame is exactly the picture's painted parts, each smoothly scaled on
// its own about the centre: whatever the effect does to draw them faster,
// not one pixel of the zoom changes. Discs taller than a few dozen rows of
// pixels, at one and two pixels a point.
TEST(CenteredScaleEffectTest, EachPartIsDrawnAsOneSmoothlyScaledPicture)
{
    for (const double ratio : {1.0, 2.0}) {
        QWidget window;
        window.resize(400, 420);
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, QColor(20, 40, 60));
        window.setPalette(palette);
        auto *host = new QWidget(&window);
        host->setGeometry(window.rect());
        const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
        for (int i = 0; i < 4; ++i)
            (new DiscView(colours[i], host))->setGeometry(17 + (i % 2) * 190, 23 + (i / 2) * 195, 170, 185);
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.show();
        auto *effect = new CenteredScaleEffect(host);
        host->setGraphicsEffect(effect);
        effect->setScale(0.5);
        QImage first(window.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        first.setDevicePixelRatio(ratio);
        first.fill(Qt::transparent);
        window.render(&first);
        // The host's picture as the effect made it.
        ASSERT_NE(effect->pictureBits(), nullptr);
        QImage picture(effect->pictureBits(), first.width(), first.height(), QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        QList<QRect> parts;
        for (QWidget *child : host->findChildren<DiscView *>()) {
            const QRect pixels(child->geometry().topLeft() * ratio, child->geometry().size() * ratio);
            parts.append(PaintedBounds::of(picture, pixels).adjusted(-1, -1, 1, 1));
        }

        for (const double scale : {0.94, 0.9495, 0.973, 0.5}) {
            effect->setScale(scale);
            QImage frame(window.size() * ratio, QImage::Format_ARGB32_Premultiplied);
            frame.setDevicePixelRatio(ratio);
            frame.fill(Qt::transparent);
            window.render(&frame);

            QImage expected(frame.size(), QImage::Format_ARGB32_Premultiplied);
            expected.setDevicePixelRatio(ratio);
            expected.fill(QColor(20, 40, 60));
            {
                QPainter painter(&expected);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.setWorldTransform(
                    PresentationCurve::centeredScale(QRectF(window.rect()), QPointF(0, 0), scale));
                for (const QRect &part : std::as_const(parts))
                    painter.drawImage(QRectF(QPointF(part.topLeft()) / ratio, QSizeF(part.size()) / ratio), picture,
                                      QRectF(part));
            }
            EXPECT_EQ(largestDifference(frame, expected), 0) << "ratio " << ratio << " scale " << scale;
        }
    }
}

// Between frames of a show only what the parts covered and will cover is
// painted again; the window's own pixels afterwards are those of a full
// paint at the new scale, with nothing of the previous frame left over.
TEST(CenteredScaleEffectTest, FramesRepaintOnlyThePartsAndLeaveNothingBehind)
{
    DiscGrid grid;
    grid.window.show();
    QBackingStore *store = grid.window.backingStore();
    ASSERT_NE(store, nullptr);
    for (const double scale : {0.5, 0.7, 0.94, 0.6}) {
        grid.effect->setScale(scale);
        QApplication::processEvents();
        const auto *shown = dynamic_cast<const QImage *>(store->paintDevice());
        ASSERT_NE(shown, nullptr);
        EXPECT_LE(largestDifference(shown->copy(grid.window.rect()).convertToFormat(QImage::Format_ARGB32_Premultiplied),
                                    grid.render()),
                  0)
            << "scale " << scale;
    }
}

// A changed host is pictured again in the memory the picture had, and
// nothing of what it showed before is left in it: a child that moved shows
// only where it is now.
TEST(CenteredScaleEffectTest, ARefreshedPictureShowsOnlyTheHostAsItIsNow)
{
    ScaledHost scaled;
    scaled.render();
    const uchar *memory = scaled.effect->pictureBits();
    ASSERT_NE(memory, nullptr);

    scaled.child->setGeometry(0, 0, 40, 20);
    scaled.effect->refreshPicture();
    EXPECT_FALSE(scaled.effect->hasPicture());
    const QImage moved = scaled.render();
    EXPECT_EQ(scaled.effect->pictureBits(), memory);
    // Where the child was (drawn at half size about the centre): nothing.
    EXPECT_EQ(moved.pixelColor(100, 50).alpha(), 0);
    // Where it is now: 0..40 x 0..20 at half size about (100, 50) is 50..70 x 25..35.
    EXPECT_EQ(moved.pixelColor(60, 30), QColor(Qt::red));
}

// A show's first picture is drawn in the memory prepared for it when that
// has the host's size; otherwise the effect makes its own and the prepared
// memory goes back. Either way the frame is the same.
TEST(CenteredScaleEffectTest, TheFirstPictureUsesPreparedMemoryOfItsSize)
{
    for (const QSize prepared : {QSize(200, 100), QSize(300, 100)}) {
        QWidget window;
        window.resize(200, 100);
        window.setAttribute(Qt::WA_DontShowOnScreen);
        auto *host = new QWidget(&window);
        host->setGeometry(window.rect());
        auto *child = new CountingView(host);
        child->setGeometry(50, 25, 100, 50);
        auto reserve = std::make_shared<PictureReserve>();
        reserve->prepare(prepared);
        CenteredScaleEffect::applyTo(host, 0.5, reserve);
        window.show();

        QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        window.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        EXPECT_TRUE(reserve->isEmpty()) << prepared.width();
        EXPECT_EQ(image.pixelColor(100, 50), QColor(Qt::red)) << prepared.width();
        EXPECT_EQ(image.pixelColor(60, 50).alpha(), 0) << prepared.width();
    }
}

// What the reserve hands out: transparent memory of the size asked for, once.
TEST(PictureReserveTest, APictureTakenBeforeTheWorkerIsDoneIsTransparentAllTheSame)
{
    // Taken at once, a full-screen picture is still being made ready: the
    // taker stops the worker, and what the worker did not reach is
    // transparent all the same.
    for (int i = 0; i < 3; ++i) {
        PictureReserve reserve;
        reserve.prepare(QSize(1920, 1080));
        const QImage picture = reserve.take(QSize(1920, 1080));
        ASSERT_EQ(picture.size(), QSize(1920, 1080));
        const QByteArray bytes(reinterpret_cast<const char *>(picture.constBits()), picture.sizeInBytes());
        EXPECT_EQ(bytes.count('\0'), bytes.size());
    }
}

// Minor page faults the calling thread has taken: memory it wrote first.
long threadMinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// The show's first frame takes the picture: taken before the worker is done,
// it costs the taker no clearing of the rest (at 3840 x 2160, 33 MB written
// page by page on the main thread, more the busier the machine).
TEST(PictureReserveTest, APictureTakenBeforeTheWorkerIsDoneCostsTheTakerNoClearing)
{
    const QSize pixels(3840, 2160);
    const long pages = long(pixels.width()) * pixels.height() * 4 / 4096;
    for (int i = 0; i < 3; ++i) {
        PictureReserve reserve;
        reserve.prepare(pixels);
        const long before = threadMinorFaults();
        const QImage picture = reserve.take(pixels);
        const long faults = threadMinorFaults() - before;
        ASSERT_EQ(picture.size(), pixels);
        EXPECT_LT(faults, pages / 8) << "of " << pages << " pages";
    }
}

TEST(PictureReserveTest, HandsOutTransparentMemoryOfTheSizePreparedOnce)
{
    PictureReserve reserve;
    EXPECT_TRUE(reserve.take(QSize(8, 4)).isNull());
    reserve.prepare(QSize(8, 4));
    EXPECT_FALSE(reserve.isEmpty());
    const QImage picture = reserve.take(QSize(8, 4));
    ASSERT_EQ(picture.size(), QSize(8, 4));
    EXPECT_EQ(picture.format(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            EXPECT_EQ(picture.pixel(x, y), 0u);
    EXPECT_TRUE(reserve.isEmpty());
    EXPECT_TRUE(reserve.take(QSize(8, 4)).isNull());

    reserve.prepare(QSize(8, 4));
    EXPECT_TRUE(reserve.take(QSize(4, 8)).isNull());
    EXPECT_TRUE(reserve.isEmpty());

    reserve.prepare(QSize());
    EXPECT_TRUE(reserve.isEmpty());
    reserve.prepare(QSize(8, 4));
    reserve.release();
    EXPECT_TRUE(reserve.isEmpty());
}

} // namespace
