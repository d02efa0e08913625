#include "tiles/folder_mosaic.h"

#include "tiles/icon_provider.h"

#include "fake_icon_loader.h"
#include "icons_test_support.h"

#include <QSemaphore>

#include <gtest/gtest.h>

using namespace icons_test;

namespace {

AppItem app(const QString &id, const QString &path)
{
    return AppItem(id, id, path);
}

QColor pixelColor(const QImage &image, double x, double y)
{
    return image.pixelColor(int(x), int(y));
}

class FolderMosaicTest : public ::testing::Test
{
protected:
    FolderMosaicTest() : provider(disk.loader())
    {
        for (int i = 0; i < 12; ++i) {
            const QString id = QStringLiteral("app.%1").arg(i);
            apps.insert(id, app(id, QStringLiteral("/Apps/P%1.app").arg(i)));
            disk.colors.insert(QStringLiteral("/Apps/P%1.app").arg(i), colorOf(i));
        }
    }
    static QColor colorOf(int i) { return QColor(20 * i + 10, 255 - 20 * i, 100); }
    // The folder's members as its owner knows them: a negative index is an
    // identifier no application has.
    QList<std::optional<AppItem>> members(const QList<int> &indexes) const
    {
        QList<std::optional<AppItem>> result;
        for (int i : indexes) {
            if (i < 0)
                result << std::nullopt;
            else
                result << apps.value(QStringLiteral("app.%1").arg(i));
        }
        return result;
    }

    FakeLoader disk;
    QHash<QString, AppItem> apps;
    IconProvider provider;
};

TEST_F(FolderMosaicTest, FillsAThreeByThreeMosaicRowByRow)
{
    // side 300: pad 15, gap 12, cell 82; cell i at (15 + col * 94, 15 + row * 94).
    const QImage mosaic = FolderMosaic::draw(provider, members({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), 300);
    ASSERT_EQ(mosaic.size(), QSize(300, 300));
    for (int i = 0; i < 9; ++i) {
        const double x = 15 + (i % 3) * 94;
        const double y = 15 + (i / 3) * 94;
        SCOPED_TRACE(i);
        EXPECT_EQ(pixelColor(mosaic, x + 41, y + 41), colorOf(i));
        EXPECT_EQ(pixelColor(mosaic, x + 1, y + 1), colorOf(i));
        EXPECT_EQ(pixelColor(mosaic, x + 81, y + 81), colorOf(i));
        // The gap and the padding stay clear.
        EXPECT_EQ(pixelColor(mosaic, x - 2, y + 41).alpha(), 0);
    }
    EXPECT_EQ(pixelColor(mosaic, 299, 299).alpha(), 0);
    // The tenth and later applications are not even looked at.
    EXPECT_FALSE(disk.paths().contains("/Apps/P9.app"));
}

TEST_F(FolderMosaicTest, UnknownIdentifierLeavesItsCellEmpty)
{
    const QImage mosaic = FolderMosaic::draw(provider, members({0, -1, 2}), 300);
    EXPECT_EQ(pixelColor(mosaic, 15 + 41, 15 + 41), colorOf(0));
    EXPECT_EQ(pixelColor(mosaic, 109 + 41, 15 + 41).alpha(), 0);
    EXPECT_EQ(pixelColor(mosaic, 203 + 41, 15 + 41), colorOf(2));
}

TEST_F(FolderMosaicTest, EmptyFolderGivesATransparentSquareAtTheScale)
{
    const QImage mosaic = FolderMosaic::draw(provider, {}, 40, 2);
    ASSERT_EQ(mosaic.size(), QSize(80, 80));
    EXPECT_DOUBLE_EQ(mosaic.devicePixelRatio(), 2.0);
    for (int y = 0; y < 80; y += 7)
        for (int x = 0; x < 80; x += 7)
            EXPECT_EQ(mosaic.pixelColor(x, y).alpha(), 0);
    EXPECT_TRUE(FolderMosaic::draw(provider, {}, 0).isNull());
}

// Folder tiles are redrawn on every icon arrival at start-up; each redraw
// used to read the same missing icons from disk again on the main thread.
TEST_F(FolderMosaicTest, IconsReadForAPreviewAreReadOnce)
{
    const QList<std::optional<AppItem>> folder = members({0, 1, 2, 3});
    const QImage first = FolderMosaic::draw(provider, folder, 60);
    EXPECT_EQ(disk.paths().size(), 4);
    const QImage again = FolderMosaic::draw(provider, folder, 60);
    EXPECT_EQ(again, first);
    EXPECT_EQ(disk.paths().size(), 4);

    // The tile asks next: a cache hit, no second read, no load queued.
    const std::optional<QImage> tileIcon = provider.icon(apps.value("app.2"));
    ASSERT_TRUE(tileIcon.has_value());
    EXPECT_EQ(tileIcon->pixelColor(0, 0), colorOf(2));
    EXPECT_EQ(provider.pendingCount(), 0);
}

TEST_F(FolderMosaicTest, PreviewDuringAPendingLoadKeepsOneEntryAndStillTellsTheTile)
{
    QSemaphore gate;
    disk.gate = &gate;
    QStringList delivered;
    QObject::connect(&provider, &IconProvider::loaded, [&](const QString &id) { delivered << id; });
    provider.icon(apps.value("app.5"));
    disk.started.acquire();
    disk.gate = nullptr; // the preview's own read goes through
    const QImage mosaic = FolderMosaic::draw(provider, members({5}), 30);
    EXPECT_EQ(provider.pendingCount(), 1);
    gate.release();
    ASSERT_TRUE(pumpUntil([&] { return provider.pendingCount() == 0; }));
    EXPECT_EQ(delivered, QStringList{"app.5"});
    ASSERT_TRUE(provider.cachedIcon(apps.value("app.5")).has_value());
}

} // namespace
