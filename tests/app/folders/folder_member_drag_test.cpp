#include "folders/folder_member_drag.h"
#include "tiles/tile_pasteboard.h"

#include <gtest/gtest.h>

#include <QDrag>
#include <QMimeData>
#include <QWidget>

#include <ostream>
#include <string>

namespace {

// A member's icon square on the panel, 74 points a side, as the overlay
// shows it; its drag picture is 132 points a side (131.72, rounded up to
// whole pixels), so a press at the icon's centre holds it at (66, 66).
const QRectF icon(200, 120, 74, 74);

struct MemberDragCase
{
    const char *name;
    std::optional<QUrl> fileURL;
    std::optional<QPointF> pressPoint;
    double scale;
    // The bundle handed to other applications (none: no URL at all).
    std::optional<QUrl> expectedURL;
    QPoint expectedHotSpot;

    friend void PrintTo(const MemberDragCase &row, std::ostream *out) { *out << row.name; }
};

class FolderMemberDragTest : public testing::TestWithParam<MemberDragCase>
{
};

TEST_P(FolderMemberDragTest, CarriesTheMemberAndHoldsItsPictureWhereThePressCaughtTheIcon)
{
    const MemberDragCase &row = GetParam();
    const FolderItem item{QStringLiteral("m1"), QStringLiteral("Member 1"), std::nullopt};
    const FolderMemberDrag drag = FolderMemberDrag::make(item, row.fileURL, icon, 74, row.scale, row.pressPoint);

    ASSERT_NE(drag.data, nullptr);
    EXPECT_EQ(TilePasteboard::entryID(drag.data.get()), QStringLiteral("app:m1"));
    EXPECT_EQ(TilePasteboard::fileURL(drag.data.get()), row.expectedURL);
    // The picture the grid's drag shows, at the screen's pixel density.
    EXPECT_EQ(drag.image.size(), FolderMemberDrag::makeImage(item, 74, row.scale).size());
    EXPECT_EQ(drag.image.width(), int(132 * row.scale));
    EXPECT_EQ(drag.hotSpot, row.expectedHotSpot);
}

const QUrl bundle = QUrl::fromLocalFile(QStringLiteral("/Applications/Member 1.app"));

INSTANTIATE_TEST_SUITE_P(
    Cases, FolderMemberDragTest,
    testing::Values(
        MemberDragCase{"PressedAtTheIconsCentre", bundle, icon.center(), 1, bundle, QPoint(66, 66)},
        MemberDragCase{"PressedOffCentre", bundle, icon.center() + QPointF(-20, 12), 1, bundle, QPoint(46, 78)},
        // The hot spot is in points, whatever the pixels a point.
        MemberDragCase{"PressedOffCentreOnADenseScreen", bundle, icon.center() + QPointF(-20, 12), 2, bundle,
                       QPoint(46, 78)},
        MemberDragCase{"WithoutAPressPoint", bundle, std::nullopt, 1, bundle, QPoint(66, 66)},
        // Only a local bundle means something to another application.
        MemberDragCase{"BundleNotALocalFile", QUrl(QStringLiteral("https://example.org/member.app")),
                       icon.center(), 1, std::nullopt, QPoint(66, 66)},
        MemberDragCase{"BundleUnknown", std::nullopt, icon.center(), 1, std::nullopt, QPoint(66, 66)}),
    [](const testing::TestParamInfo<MemberDragCase> &info) { return std::string(info.param.name); });

TEST(FolderMemberDragAttachTest, TheDragTakesTheDataPictureAndHotSpot)
{
    QWidget source;
    FolderMemberDrag built = FolderMemberDrag::make(FolderItem{QStringLiteral("m2"), QStringLiteral("M"), std::nullopt},
                                                    std::nullopt, icon, 74, 1, icon.center() + QPointF(5, 5));
    QDrag drag(&source);
    built.attach(drag, &source);
    EXPECT_EQ(TilePasteboard::entryID(drag.mimeData()), QStringLiteral("app:m2"));
    EXPECT_EQ(drag.hotSpot(), QPoint(71, 71));
    EXPECT_FALSE(drag.pixmap().isNull());
}

TEST(FolderMemberDragImageTest, TheDragImageIsTheEnlargedIconWithRoomForItsShadow)
{
    const QImage image =
        FolderMemberDrag::makeImage(FolderItem{QStringLiteral("a"), QStringLiteral("A"), std::nullopt}, 74, 1);
    EXPECT_EQ(image.width(), 132); // 131.72 points, rounded up to whole pixels
    // The placeholder is translucent white in the middle, nothing in the corner.
    EXPECT_GT(image.pixelColor(66, 66).alpha(), 50);
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
}

} // namespace
