#include "folders/folder_backdrop_pictures.h"
#include "folders/folder_overlay.h"

#include <gtest/gtest.h>

#include <QLinearGradient>
#include <QPainter>

#include <functional>
#include <ostream>
#include <memory>
#include <utility>

namespace {

// A desktop picture with something in every part of it, of `hue`.
QImage desktopPicture(int hue, QSize size = QSize(640, 400))
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor::fromHsv(hue, 200, 230));
    gradient.setColorAt(1, QColor::fromHsv((hue + 120) % 360, 180, 90));
    painter.fillRect(image.rect(), gradient);
    return image;
}

FolderBackdropPictures::Key keyOf(const QImage &backdrop, int members, QSize size = QSize(800, 500))
{
    return FolderBackdropPictures::keyFor(backdrop, size, 1, FolderOverlayGeometry(QSizeF(size), members));
}

// Jobs handed to the executor wait here until the test runs them.
struct HeldJobs
{
    QList<std::function<void()>> jobs;
    FolderBackdropPictures::Executor executor()
    {
        return [this](std::function<void()> job) { jobs.append(std::move(job)); };
    }
    void runAll()
    {
        const QList<std::function<void()>> all = std::exchange(jobs, {});
        for (const std::function<void()> &job : all)
            job();
    }
};

struct PreparedCase
{
    const char *name;
    bool jobRunsFirst;
};

void PrintTo(const PreparedCase &row, std::ostream *out)
{
    *out << row.name;
}

class FolderBackdropPreparedTable : public testing::TestWithParam<PreparedCase>
{
};

// A prepared picture is the one drawing it here would give, whoever drew it:
// its job, or the main thread that needed it before the job started. The job
// run after that must leave it alone (a second answer to the same promise
// would throw).
TEST_P(FolderBackdropPreparedTable, APreparedPictureIsDrawnOnceAndIsTheOneAskedFor)
{
    HeldJobs held;
    FolderBackdropPictures pictures(held.executor());
    const QImage backdrop = desktopPicture(200);
    const FolderBackdropPictures::Key key = keyOf(backdrop, 30);
    pictures.prepare(backdrop, key);
    pictures.prepare(backdrop, key); // on its way already: no second job
    ASSERT_EQ(held.jobs.size(), 1);
    if (GetParam().jobRunsFirst)
        held.runAll();
    const std::optional<QImage> found = pictures.find(key);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, FolderBackdropPictures::render(backdrop, key));
    EXPECT_NO_THROW(held.runAll());
    EXPECT_EQ(pictures.find(key)->cacheKey(), found->cacheKey());
    EXPECT_FALSE(pictures.find(keyOf(backdrop, 3)));
}

INSTANTIATE_TEST_SUITE_P(FolderBackdrop, FolderBackdropPreparedTable,
                         testing::Values(PreparedCase{"ItsJobRanFirst", true},
                                         PreparedCase{"NeededBeforeItsJobRan", false}),
                         [](const testing::TestParamInfo<PreparedCase> &info) { return std::string(info.param.name); });

TEST(FolderBackdropPictures, TheMostRecentlyUsedAreKeptAndAClearDropsEvenThoseOnTheirWay)
{
    HeldJobs held;
    FolderBackdropPictures pictures(held.executor());
    const QImage backdrop = desktopPicture(90);
    const QImage picture = FolderBackdropPictures::render(backdrop, keyOf(backdrop, 7));
    pictures.keep(keyOf(backdrop, 7), picture);
    pictures.keep(keyOf(backdrop, 14), picture);
    EXPECT_TRUE(pictures.find(keyOf(backdrop, 7)));
    pictures.prepare(backdrop, keyOf(backdrop, 21));
    EXPECT_EQ(pictures.keptCount(), FolderBackdropPictures::capacity);
    EXPECT_TRUE(pictures.contains(keyOf(backdrop, 7)));
    EXPECT_TRUE(pictures.contains(keyOf(backdrop, 21)));
    EXPECT_FALSE(pictures.contains(keyOf(backdrop, 14)));

    pictures.clear();
    held.runAll(); // made for nobody
    EXPECT_EQ(pictures.keptCount(), 0);
    EXPECT_FALSE(pictures.find(keyOf(backdrop, 21)));
}

// The overlay's own drawing, without its children (panel, members, title).
QImage overlayPixels(FolderOverlay &overlay)
{
    QImage image(overlay.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    overlay.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return image;
}

// What drawing it in place leaves.
QImage drawnInPlace(FolderOverlay &overlay)
{
    QImage image(overlay.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const FolderOverlayGeometry geometry = overlay.geometryModel();
    FolderBackdropPictures::paint(painter, QRectF(overlay.rect()), overlay.backdropImage(), geometry.panelFrame(),
                                  geometry.cornerRadius());
    return image;
}

QList<FolderItem> members(int count)
{
    QList<FolderItem> items;
    for (int i = 0; i < count; ++i)
        items.append(FolderItem{QStringLiteral("m%1").arg(i), QStringLiteral("Member %1").arg(i), std::nullopt});
    return items;
}

struct PictureCase
{
    const char *name;
    bool desktopPicture;
    // Done to the overlay after it was painted once.
    std::function<void(FolderOverlay &overlay, const std::shared_ptr<FolderBackdropPictures> &pictures)> change;
};

void PrintTo(const PictureCase &row, std::ostream *out)
{
    *out << row.name;
}

class FolderOverlayPictureTable : public testing::TestWithParam<PictureCase>
{
};

// Whatever changed since its last paint, the overlay shows exactly what it
// would draw in place now: never a picture made for another desktop
// picture, size or panel.
TEST_P(FolderOverlayPictureTable, ShowsPixelForPixelWhatDrawingInPlaceWould)
{
    const PictureCase &row = GetParam();
    auto pictures = std::make_shared<FolderBackdropPictures>([](std::function<void()> job) { job(); });
    FolderOverlay overlay(QRect(0, 0, 900, 600), LayoutFolder(QStringLiteral("F"), QStringLiteral("Work"), {}),
                          members(30));
    overlay.setPictures(pictures);
    if (row.desktopPicture)
        overlay.setBackdropImage(desktopPicture(220));
    overlayPixels(overlay);
    if (row.change)
        row.change(overlay, pictures);
    EXPECT_EQ(overlayPixels(overlay), drawnInPlace(overlay));
}

INSTANTIATE_TEST_SUITE_P(
    FolderBackdrop, FolderOverlayPictureTable,
    testing::Values(PictureCase{"DesktopPicture", true, {}}, PictureCase{"NoDesktopPicture", false, {}},
                    PictureCase{"AnotherDesktopPicture", true,
                                [](FolderOverlay &overlay, const std::shared_ptr<FolderBackdropPictures> &) {
                                    overlay.setBackdropImage(desktopPicture(40));
                                }},
                    PictureCase{"Resized", true,
                                [](FolderOverlay &overlay, const std::shared_ptr<FolderBackdropPictures> &) {
                                    overlay.resize(1000, 640);
                                }},
                    PictureCase{"OtherInsetOfTheGrid", true,
                                [](FolderOverlay &overlay, const std::shared_ptr<FolderBackdropPictures> &) {
                                    // A grid with narrower margins than the default.
                                    static const struct NarrowInset final : FolderOverlay::Host
                                    {
                                        std::optional<QUrl> memberFileURL(const QString &) const override
                                        {
                                            return std::nullopt;
                                        }
                                        double gridIconSide() const override
                                        {
                                            return FolderOverlayGeometry::defaultGridIconSide;
                                        }
                                        double sideInsetRatio() const override { return 0.05; }
                                    } narrowInset;
                                    overlay.setHost(&narrowInset);
                                    overlay.refreshGeometry();
                                }},
                    // A folder of one row of members has a lower panel; the
                    // pictures the host shares hold the taller one already.
                    PictureCase{"SharedWithAFolderOfOneRow", true,
                                [](FolderOverlay &overlay, const std::shared_ptr<FolderBackdropPictures> &pictures) {
                                    FolderOverlay small(overlay.geometry(),
                                                        LayoutFolder(QStringLiteral("G"), QStringLiteral("Few"), {}),
                                                        members(3));
                                    small.setPictures(pictures);
                                    small.setBackdropImage(overlay.backdropImage());
                                    EXPECT_EQ(overlayPixels(small), drawnInPlace(small));
                                }}),
    [](const testing::TestParamInfo<PictureCase> &info) { return std::string(info.param.name); });

} // namespace
