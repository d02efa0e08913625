#include "tiles/generic_app_icon.h"

#include "tiles/bundle_icon_reader.h"

#include <gtest/gtest.h>

namespace {

TEST(GenericAppIconTest, IsAPlateDrawnAtTheSideIconsAreReadAt)
{
    const QImage generic = GenericAppIcon::image();
    EXPECT_EQ(generic.size(), QSize(BundleIconReader::iconPixelSide, BundleIconReader::iconPixelSide));
    // Drawn: opaque in the middle, transparent in the corner.
    EXPECT_EQ(generic.pixelColor(generic.width() / 2, generic.height() / 8).alpha(), 255);
    EXPECT_EQ(generic.pixelColor(1, 1).alpha(), 0);
    EXPECT_EQ(GenericAppIcon::image(32).size(), QSize(32, 32));
}

// Scaled down to the side asked for, never up, also when the side changes
// between asks (only the last side's picture is kept).
TEST(GenericAppIconTest, FittedToTheSideAskedFor)
{
    const QImage generic = GenericAppIcon::image();
    for (const int side : {48, 64, 48, 1024}) {
        SCOPED_TRACE(side);
        const QImage expected = side >= generic.width()
                                    ? generic
                                    : generic.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        EXPECT_EQ(GenericAppIcon::fitted(side), expected);
    }
}

} // namespace
