#include "tiles/tile_painter.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

QImage solidImage(QColor color, int side = 256)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// Sets the icon, the rest of the state as it is.
void setIcon(TilePainter &tile, const QImage &icon)
{
    TileState state = tile.state();
    state.icon = icon;
    tile.setState(state);
}

TEST(TilePainter, IconCacheFollowsImageIdentityAndHoldsFourSizes)
{
    TilePainter tile(false, QStringLiteral("A"));
    tile.setSize(QSizeF(120, 150));
    const QImage icon = solidImage(Qt::red);
    setIcon(tile, icon);
    tile.rasterized(icon, 88, 2);
    tile.rasterized(icon, 44, 2);
    EXPECT_EQ(tile.rasterizedIconSides(), (QList<int>{88, 176}));

    // A copy shares the image: same icon, cache kept.
    const QImage copy = icon;
    setIcon(tile, copy);
    EXPECT_EQ(tile.rasterizedIconSides().size(), 2);

    // An equal but distinct image empties the cache.
    setIcon(tile, icon.copy());
    EXPECT_TRUE(tile.rasterizedIconSides().isEmpty());

    // Other images (the incoming icon of a merge preview) are never stored.
    tile.rasterized(solidImage(Qt::blue), 88, 2);
    EXPECT_TRUE(tile.rasterizedIconSides().isEmpty());

    const QImage own = *tile.state().icon;
    for (double side : {10.0, 20.0, 30.0, 40.0})
        tile.rasterized(own, side, 2);
    EXPECT_EQ(tile.rasterizedIconSides(), (QList<int>{20, 40, 60, 80}));
    // A cached size is returned as it is, the cache unchanged.
    EXPECT_EQ(tile.rasterized(own, 20, 2).cacheKey(), tile.rasterized(own, 20, 2).cacheKey());
    // A fifth size starts afresh with only itself.
    tile.rasterized(own, 50, 2);
    EXPECT_EQ(tile.rasterizedIconSides(), (QList<int>{100}));

    // A null image is no icon at all.
    setIcon(tile, QImage());
    EXPECT_FALSE(tile.state().icon.has_value());
}

} // namespace
