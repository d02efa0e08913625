/*
 * Tests TileGeometry and AppTile. TileGeometry is layout arithmetic: icon, label and plate
 * rectangles, delete badge, merge preview, and device-pixel snapping. AppTile is a widget built
 * from a frame, a layout entry and a title; it draws whatever TileState it is given through
 * setState. The geometry cases compare results with hand-worked rectangles. The widget cases check
 * how the fractional frame maps to widget geometry, the render scale and which state changes
 * schedule a repaint. The rendering cases draw a tile, or a page of 35 tiles, into a QImage over
 * grey 60 at scale 1 and 2. They then probe pixels against colours predicted with overlaid.
 */
#include "model/layout_entry.h"
#include "model/layout_folder.h"
#include "tiles/app_tile.h"
#include "tiles/tile_geometry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace {

// Sets one field of the tile's state, the others as they are.
template <typename Field, typename Value>
void assignState(AppTile &tile, Field TileState::*field, Value &&value)
{
    // Reads the current state, changes one member through the pointer-to-member, and hands the
    // whole state back. Each test thus changes one field without restating the others.
    TileState state = tile.state();
    state.*field = std::forward<Value>(value);
    tile.setState(state);
}

// Used to feed non-finite values to snap, devicePixelSide and the tile's frame.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string rectText(const QRectF &r)
{
    // Spells out a rectangle for failure messages in expectRect.
    return QString("(%1, %2, %3, %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

void expectRect(const QRectF &actual, const QRectF &expected)
{
    // Each component must match within 1e-9. With values of at most a few hundred points, that
    // only allows floating rounding of the hand-worked decimals.
    constexpr double eps = 1e-9;
    EXPECT_TRUE(std::abs(actual.x() - expected.x()) < eps && std::abs(actual.y() - expected.y()) < eps
                && std::abs(actual.width() - expected.width()) < eps
                && std::abs(actual.height() - expected.height()) < eps)
        << "actual " << rectText(actual) << " expected " << rectText(expected);
}

QImage solidImage(QColor color, int side = 256)
{
    // Filled opaque, so probes over the icon read back exactly the fill colour.
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

LayoutEntry folderEntry()
{
    LayoutFolder folder;
    folder.id = QStringLiteral("f1");
    folder.name = QStringLiteral("Tools");
    // A folder entry, used to check that folder tiles draw a plate and a preview instead of an
    // icon.
    return LayoutEntry::makeFolder(folder);
}

// ---------------------------------------------------------------- geometry

struct GeometryCase
{
    const char *name;
    double width;
    double iconSide;
    bool showLabel;
    QRectF icon;
    QRectF label;
    QRectF highlight;
    QRectF plate;
    QRectF enlarged;
};

class TileGeometryTest : public ::testing::TestWithParam<GeometryCase>
{
};

TEST_P(TileGeometryTest, PlacesEveryPart)
{
    const GeometryCase &c = GetParam();
    // The tile is always 150 high at the origin; only the width, the icon side and the label flag
    // vary.
    const TileGeometry g(QRectF(0, 0, c.width, 150), c.iconSide, c.showLabel);
    expectRect(g.iconRect(), c.icon);
    expectRect(g.labelRect(), c.label);
    expectRect(g.highlightPlate(), c.highlight);
    expectRect(g.plateRect(), c.plate);
    // The corner radius is 0.22 times the plate side, for example 0.22 x 75.68 = 16.6496 in the
    // default case.
    EXPECT_NEAR(g.plateCornerRadius(), 0.22 * c.plate.width(), 1e-9);
    // Without enlargement the destination is the icon rectangle itself; with enlargement it is the
    // case's enlarged rectangle.
    expectRect(g.iconDestination(false), c.icon);
    expectRect(g.iconDestination(true), c.enlarged);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TileGeometryTest,
    ::testing::Values(
        // Plate side 0.86 x 88 = 75.68, centred on the icon; the enlarged icon
        // (96.8) grows about the icon's centre and may start above the tile.
        GeometryCase{"DefaultWithLabel", 120, 88, true, QRectF(16, 4, 88, 88), QRectF(2, 98, 116, 38),
                     QRectF(1, 0, 118, 134), QRectF(22.16, 10.16, 75.68, 75.68), QRectF(11.6, -0.4, 96.8, 96.8)},
        GeometryCase{"WithoutLabel", 120, 88, false, QRectF(16, 4, 88, 88), QRectF(2, 98, 116, 38),
                     QRectF(1, 0, 118, 96), QRectF(22.16, 10.16, 75.68, 75.68), QRectF(11.6, -0.4, 96.8, 96.8)},
        GeometryCase{"SmallIcon", 100, 50, true, QRectF(25, 4, 50, 50), QRectF(2, 60, 96, 38), QRectF(1, 0, 98, 96),
                     QRectF(28.5, 7.5, 43, 43), QRectF(22.5, 1.5, 55, 55)}),
    [](const ::testing::TestParamInfo<GeometryCase> &info) { return std::string(info.param.name); });

struct BadgeCase
{
    const char *name;
    double width;
    EditModeBadgePlacement placement;
    QRectF expected;
};

class TileBadgeTest : public ::testing::TestWithParam<BadgeCase>
{
};

// Side min(max(0.16 x 88, 14), 22) = 14.08; centre 0.118 x 88 inside the
// icon's corner, pushed out by 0.02 x side; kept 1 point inside the tile.
TEST_P(TileBadgeTest, SitsOnTheChosenIconCorner)
{
    const BadgeCase &c = GetParam();
    // Default icon side 88; only the width changes between cases.
    AppTile tile(QRectF(0, 0, c.width, 150), LayoutEntry::app("a"), "A");
    // Only the badge corner is changed; every other state field stays at its initial value.
    assignState(tile, &TileState::badgePlacement, c.placement);
    expectRect(tile.deleteBadgeRect(), c.expected);
}

// Worked for TopLeft: 0.118 x 88 = 10.384 in from the corner, less 0.02 x 14.08 = 0.2816, minus
// half the side, 7.04. That gives 16 + 10.384 - 0.2816 - 7.04 = 19.0624 and 4 + ... = 7.0624. On a
// 60-wide tile the icon starts at -14, so the left badge would sit at -10.94 and is held at 1. The
// right badge would end past 59, so it is held at 60 - 1 - 14.08 = 44.92.
INSTANTIATE_TEST_SUITE_P(
    Cases, TileBadgeTest,
    ::testing::Values(BadgeCase{"TopLeft", 120, EditModeBadgePlacement::topLeft,
                                QRectF(19.0624, 7.0624, 14.08, 14.08)},
                      BadgeCase{"TopRight", 120, EditModeBadgePlacement::topRight,
                                QRectF(86.8576, 7.0624, 14.08, 14.08)},
                      // The icon overhangs a 60-point tile: the badge is held 1 point inside.
                      BadgeCase{"ClampedLeft", 60, EditModeBadgePlacement::topLeft, QRectF(1, 7.0624, 14.08, 14.08)},
                      BadgeCase{"ClampedRight", 60, EditModeBadgePlacement::topRight,
                                QRectF(44.92, 7.0624, 14.08, 14.08)}),
    [](const ::testing::TestParamInfo<BadgeCase> &info) { return std::string(info.param.name); });

TEST(TileGeometry, MergePreviewCentresTwoIconsOnAWidePlate)
{
    // The default tile's icon rectangle, 88 square centred at (60, 48).
    const TileGeometry::MergePreview p = TileGeometry::mergePreview(QRectF(16, 4, 88, 88));
    // Plate 1.34 x 88 wide, 1.02 x 88 high, starting 0.88 above the icon.
    expectRect(p.plate, QRectF(60 - 58.96, 3.12, 117.92, 89.76));
    // The corner radius is 0.24 times the plate height, so 0.24 x 89.76 = 21.5424.
    EXPECT_NEAR(p.cornerRadius, 0.24 * 89.76, 1e-9);
    // Squares of 0.52 x 88 with a gap of 0.05 x 88, centred as a pair.
    const double side = 45.76;
    // The pair is 2 x 45.76 + 4.4 = 95.92 wide, so it starts at 60 - 47.96 = 12.04.
    const double x0 = 60 - (2 * side + 4.4) / 2;
    // Centred vertically on the plate: 3.12 + 44.88 - 22.88 = 25.12.
    const double y0 = 3.12 + 89.76 / 2 - side / 2;
    expectRect(p.left, QRectF(x0, y0, side, side));
    expectRect(p.right, QRectF(x0 + side + 4.4, y0, side, side));
}

// ---------------------------------------------------------------- snapping

struct SnapCase
{
    const char *name;
    double value;
    double scale;
    double expected;
};

class SnapTest : public ::testing::TestWithParam<SnapCase>
{
};

// Scales the value to device pixels, rounds halves away from zero, and scales back. For example
// 10.26 x 2 = 20.52 rounds to 21, giving 10.5; at 1.5, 15.39 rounds to 15, giving 10.
TEST_P(SnapTest, RoundsHalvesAwayFromZero)
{
    const SnapCase &c = GetParam();
    EXPECT_NEAR(TileGeometry::snap(c.value, c.scale), c.expected, 1e-12);
}

// Worked: 10.4 x 1.5 = 15.6 rounds to 16, giving 10.667. One third at 1.5 is exactly half a pixel
// and rounds up to one pixel, 2/3 of a point. -1.25 x 2 = -2.5 rounds to -3, giving -1.5. A zero
// or NaN scale gives the same 10.5 as scale 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, SnapTest,
    ::testing::Values(SnapCase{"Scale2", 10.26, 2, 10.5}, SnapCase{"Scale1", 10.26, 1, 10},
                      SnapCase{"Scale1_5", 10.26, 1.5, 10}, SnapCase{"Scale1_5Up", 10.4, 1.5, 10 + 2.0 / 3},
                      SnapCase{"HalfPixelUp", 1.25, 2, 1.5}, SnapCase{"NegativeHalfPixelAwayFromZero", -1.25, 2, -1.5},
                      SnapCase{"HalfAtScale1", 2.5, 1, 3}, SnapCase{"NegativeHalfAtScale1", -2.5, 1, -3},
                      SnapCase{"ThirdAtScale1_5", 1.0 / 3, 1.5, 2.0 / 3},
                      SnapCase{"InvalidScaleCountsAs2", 10.26, 0, 10.5},
                      SnapCase{"NaNScaleCountsAs2", 10.26, kNaN, 10.5}),
    [](const ::testing::TestParamInfo<SnapCase> &info) { return std::string(info.param.name); });

struct AlignCase
{
    const char *name;
    QRectF rect;
    double scale;
    QRectF expected;
};

class PixelAlignTest : public ::testing::TestWithParam<AlignCase>
{
};

// The origin and the size are snapped on their own, and the size never drops below one device
// pixel.
TEST_P(PixelAlignTest, SnapsOriginAndSizeSeparatelyNeverBelowOnePixel)
{
    const AlignCase &c = GetParam();
    expectRect(TileGeometry::pixelAligned(c.rect, c.scale), c.expected);
}

// Worked: at scale 2 a width of 0.1 is 0.2 pixels, which rounds to 0 and is raised to one pixel,
// 0.5 points. At 1.5 the y of 3.3 is 4.95 pixels, which rounds to 5, giving 10/3. The enlarged
// icon at 2 has a width of 193.6 pixels, rounded to 194 = 97 points, so its right edge lands at
// 108.5 against 108.4. At 1.5: 17.4 rounds to 17, -0.6 to -1 and 145.2 to 145 pixels.
INSTANTIATE_TEST_SUITE_P(
    Cases, PixelAlignTest,
    ::testing::Values(AlignCase{"ThinAtScale2", QRectF(10.26, 3.3, 0.1, 0.2), 2, QRectF(10.5, 3.5, 0.5, 0.5)},
                      AlignCase{"ThinAtScale1", QRectF(10.26, 3.3, 0.1, 0.2), 1, QRectF(10, 3, 1, 1)},
                      AlignCase{"ThinAtScale1_5", QRectF(10.26, 3.3, 0.1, 0.2), 1.5,
                                QRectF(10, 10.0 / 3, 2.0 / 3, 2.0 / 3)},
                      // Size and origin snap separately: the right edge may move by more than half a pixel.
                      AlignCase{"EnlargedIconAtScale2", QRectF(11.6, -0.4, 96.8, 96.8), 2,
                                QRectF(11.5, -0.5, 97, 97)},
                      AlignCase{"EnlargedIconAtScale1_5", QRectF(11.6, -0.4, 96.8, 96.8), 1.5,
                                QRectF(34.0 / 3, -2.0 / 3, 290.0 / 3, 290.0 / 3)}),
    [](const ::testing::TestParamInfo<AlignCase> &info) { return std::string(info.param.name); });

TEST(TileGeometry, DevicePixelSideIsAtLeastOneAndBounded)
{
    // The side times the scale, rounded to whole pixels; 88 x 1.5 = 132.
    EXPECT_EQ(TileGeometry::devicePixelSide(88, 2), 176);
    EXPECT_EQ(TileGeometry::devicePixelSide(88, 1.5), 132);
    EXPECT_EQ(TileGeometry::devicePixelSide(88, 1), 88);
    EXPECT_EQ(TileGeometry::devicePixelSide(0.75, 2), 2); // 1.5 rounds up
    // Zero, negative and NaN sides all give the one-pixel minimum, and an oversized side is capped
    // at maximumDevicePixelSide.
    EXPECT_EQ(TileGeometry::devicePixelSide(0, 2), 1);
    EXPECT_EQ(TileGeometry::devicePixelSide(-5, 2), 1);
    EXPECT_EQ(TileGeometry::devicePixelSide(kNaN, 2), 1);
    EXPECT_EQ(TileGeometry::devicePixelSide(1e12, 2), TileGeometry::maximumDevicePixelSide);
}

// ---------------------------------------------------------------- the widget

TEST(AppTile, StartsWithTheInitialStateAndFractionalFrame)
{
    // A frame at a fractional origin, used to check that the widget, which sits at whole pixels,
    // keeps the fraction.
    AppTile tile(QRectF(10.5, 20.25, 120, 150), LayoutEntry::app("com.example.a"), "Example");
    EXPECT_EQ(tile.entry().id, "app:com.example.a");
    EXPECT_EQ(tile.title(), "Example");
    EXPECT_DOUBLE_EQ(tile.iconSide(), 88);
    EXPECT_TRUE(tile.showLabel());
    EXPECT_FALSE(tile.selected() || tile.mergeTarget() || tile.dimmed() || tile.dragging() || tile.showsDeleteBadge()
                 || tile.deleteBadgePressed());
    EXPECT_FALSE(tile.icon() || tile.folderPreview() || tile.mergePreviewIcon());
    EXPECT_EQ(tile.badgePlacement(), EditModeBadgePlacement::topLeft);
    // The tile lets mouse events pass through it to whatever lies beneath.
    EXPECT_TRUE(tile.testAttribute(Qt::WA_TransparentForMouseEvents));

    expectRect(tile.frame(), QRectF(10.5, 20.25, 120, 150));
    // As the numbers here and in the slide test work out, the widget spans floor(left) - 2 to
    // ceil(right) + 2. Here that is 10 - 2 = 8 to 131 + 2 = 133, a width of 125, and 20 - 2 = 18
    // to 171 + 2 = 173, a height of 155.
    expectRect(tile.bounds(), QRectF(0, 0, 120, 150));
    // The widget covers the frame and a margin for small transforms.
    EXPECT_EQ(tile.geometry(), QRect(8, 18, 125, 155));
    // Moving by whole pixels keeps the fraction.
    tile.move(tile.pos() + QPoint(100, 0));
    // A 100-pixel move carries the frame from 10.5 to 110.5, so the half-point fraction survives.
    expectRect(tile.frame(), QRectF(110.5, 20.25, 120, 150));
}

// A slide moves the widget itself, so the whole tile shows where it slides
// to; the frame stays where the tile rests, and a new frame keeps the slide.
TEST(AppTile, ASlideMovesTheWholeWidgetAndKeepsTheFrame)
{
    AppTile tile(QRectF(10.5, 20.25, 120, 150), LayoutEntry::app("a"), "A");
    tile.setSlide(-60.25);
    expectRect(tile.frame(), QRectF(10.5, 20.25, 120, 150));
    // The slid left edge is 10.5 - 60.25 = -49.75, which floors to -50; minus the 2-point margin
    // gives -52.
    EXPECT_EQ(tile.geometry(), QRect(-52, 18, 125, 155));
    tile.setFrame(QRectF(200, 20.25, 120, 150));
    // The slide persists across setFrame: 200 - 60.25 = 139.75 floors to 139, and minus 2 gives
    // 137.
    EXPECT_EQ(tile.geometry(), QRect(137, 18, 125, 155));
    tile.setSlide(0);
    expectRect(tile.frame(), QRectF(200, 20.25, 120, 150));
    // A whole-pixel frame at 200 needs no rounding at its right edge, 320, so the widget is one
    // point narrower: 198 to 322.
    EXPECT_EQ(tile.geometry(), QRect(198, 18, 124, 155));
    EXPECT_EQ(tile.slide(), 0);
}

TEST(AppTile, NonFiniteFrameIsKeptUsable)
{
    // A NaN origin becomes 0, a negative width 0 and a NaN height 0, while the finite y of 5 is
    // kept.
    AppTile tile(QRectF(kNaN, 5, -3, kNaN), LayoutEntry::app("a"), "A");
    expectRect(tile.frame(), QRectF(0, 5, 0, 0));
}

TEST(AppTile, RendersAtScaleTwoInNoWindowAndAtTheWindowsScaleInOne)
{
    AppTile loose(QRectF(0, 0, 120, 150), LayoutEntry::app("a"), "A");
    // A tile with no window renders at scale 2.
    EXPECT_DOUBLE_EQ(loose.renderScale(), 2);
    const QImage icon = solidImage(Qt::red);
    assignState(loose, &TileState::icon, icon);
    // 88 points at scale 2 gives a 176-pixel raster tagged with device pixel ratio 2, so it still
    // paints as 88 points.
    const QImage raster = loose.rasterized(icon, 88);
    EXPECT_EQ(raster.size(), QSize(176, 176));
    EXPECT_DOUBLE_EQ(raster.devicePixelRatio(), 2);
    // A zero side still yields the one-pixel minimum from devicePixelSide.
    EXPECT_EQ(loose.rasterized(icon, 0).size(), QSize(1, 1));

    QWidget window;
    window.resize(300, 300);
    // The window parents the tile and deletes it with itself; once shown, the tile takes the scale
    // from the window's handle.
    auto *tile = new AppTile(QRectF(0, 0, 120, 150), LayoutEntry::app("a"), "A", &window);
    window.show();
    ASSERT_NE(window.windowHandle(), nullptr);
    EXPECT_DOUBLE_EQ(tile->renderScale(), window.windowHandle()->devicePixelRatio());
    assignState(*tile, &TileState::icon, icon);
    const int expected = TileGeometry::devicePixelSide(88, tile->renderScale());
    EXPECT_EQ(tile->rasterized(icon, 88).size(), QSize(expected, expected));
}

// Counts paint events, so a test can see whether a state change scheduled a repaint.
class CountingTile : public AppTile
{
public:
    using AppTile::AppTile;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        AppTile::paintEvent(event);
    }
};

TEST(AppTile, StateFieldsRedrawOnlyOnChange)
{
    QWidget window;
    window.resize(200, 200);
    auto *tile = new CountingTile(QRectF(0, 0, 120, 150), LayoutEntry::app("a"), "A", &window);
    window.show();
    QApplication::processEvents();
    // Flushes pending events first, zeroes the count, acts, then flushes again. Only paints caused
    // by the action itself are counted, since update requests are delivered during processEvents.
    const auto paintsAfter = [&](auto act) {
        QApplication::processEvents();
        tile->paints = 0;
        act();
        QApplication::processEvents();
        return tile->paints;
    };

    EXPECT_GT(paintsAfter([&] { assignState(*tile, &TileState::dimmed, true); }), 0);
    // Setting the same value again schedules no repaint.
    EXPECT_EQ(paintsAfter([&] { assignState(*tile, &TileState::dimmed, true); }), 0);
    EXPECT_GT(paintsAfter([&] { assignState(*tile, &TileState::selected, true); }), 0);
    EXPECT_GT(paintsAfter([&] { assignState(*tile, &TileState::mergeTarget, true); }), 0);
    EXPECT_GT(paintsAfter([&] { assignState(*tile, &TileState::dragging, true); }), 0);
    EXPECT_GT(paintsAfter([&] { assignState(*tile, &TileState::showsDeleteBadge, true); }), 0);
    EXPECT_GT(paintsAfter([&] { assignState(*tile, &TileState::deleteBadgePressed, true); }), 0);
    EXPECT_GT(paintsAfter([&] { assignState(*tile, &TileState::badgePlacement, EditModeBadgePlacement::topRight); }), 0);
    EXPECT_EQ(paintsAfter([&] { assignState(*tile, &TileState::badgePlacement, EditModeBadgePlacement::topRight); }), 0);
    const QImage incoming = solidImage(Qt::blue);
    EXPECT_GT(paintsAfter([&] { assignState(*tile, &TileState::mergePreviewIcon, incoming); }), 0);
    // Handing back the very same image causes no repaint. A copy with identical pixels does cause
    // one, so the comparison is not on pixel content.
    EXPECT_EQ(paintsAfter([&] { assignState(*tile, &TileState::mergePreviewIcon, incoming); }), 0);
    EXPECT_GT(paintsAfter([&] { assignState(*tile, &TileState::mergePreviewIcon, incoming.copy()); }), 0);
    // These have no observers: their owner redraws when it needs to.
    EXPECT_EQ(paintsAfter([&] {
                  assignState(*tile, &TileState::title, "B");
                  assignState(*tile, &TileState::iconSide, 60);
                  assignState(*tile, &TileState::showLabel, false);
                  assignState(*tile, &TileState::icon, solidImage(Qt::red));
                  assignState(*tile, &TileState::folderPreview, solidImage(Qt::green));
              }),
              0);
}

// ---------------------------------------------------------------- rendering

const QColor kBackground(60, 60, 60);

// Renders the tile on an opaque grey at `scale` device pixels per point.
QImage renderTile(AppTile &tile, double scale)
{
    // The image is sized in device pixels and tagged with the scale, so the tile paints in points.
    // It is filled with grey 60 first, so translucent overlays blend to predictable greys.
    const QSize logical = tile.size();
    QImage image(QSize(std::lround(logical.width() * scale), std::lround(logical.height() * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(kBackground);
    tile.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The pixel under a point in tile coordinates (the frame sits at whole pixels).
QColor probe(const QImage &image, const AppTile &tile, QPointF point)
{
    const double scale = image.devicePixelRatio();
    // Adds the frame's offset inside the widget, which differs from the frame origin by the margin
    // and the rounding. For a frame at (0, 0), that offset is (2, 2).
    const QPointF inWidget = point + (tile.frame().topLeft() - QPointF(tile.pos()));
    // Floors to the device pixel that contains the point.
    return image.pixelColor(static_cast<int>(std::floor(inWidget.x() * scale)),
                            static_cast<int>(std::floor(inWidget.y() * scale)));
}

// Grey level of a background pixel under white of this alpha.
int overlaid(double alpha)
{
    // White of this alpha over grey 60: for example 0.2 gives 60 + 39 = 99.
    return static_cast<int>(std::lround(60 + alpha * (255 - 60)));
}

void expectGrey(const QColor &color, int level, int tolerance = 3)
{
    // The default tolerance of 3 absorbs rounding in blending. Callers pass 0 where the plain
    // background must come through untouched.
    EXPECT_NEAR(color.red(), level, tolerance);
    EXPECT_NEAR(color.green(), level, tolerance);
    EXPECT_NEAR(color.blue(), level, tolerance);
}

// The badge's disc: grey 0.97 at alpha 0.98 over anything.
void expectDisc(const QColor &color)
{
    // Grey 0.97 is about 247; at alpha 0.98 it gives about 244 over grey 60 and a green of about
    // 242 over the red icon. Above 235 therefore holds whatever lies underneath.
    EXPECT_GT(color.red(), 235);
    EXPECT_GT(color.green(), 235);
    EXPECT_GT(color.blue(), 235);
}

struct AreaStats
{
    // Only glyph pixels reach near white on the grey and red backgrounds used here.
    int bright = 0; // nearly white: glyphs
    int dark = 0;   // darker than the background: shadow
    // Sentinels: if no bright pixel is found, minX stays above maxX.
    double minX = 1e9;
    double maxX = -1e9;
};

AreaStats scanArea(const QImage &image, const AppTile &tile, const QRectF &area, int brightLevel = 200)
{
    AreaStats stats;
    const double scale = image.devicePixelRatio();
    const QPointF offset = tile.frame().topLeft() - QPointF(tile.pos());
    // The area in device pixels, shifted by the frame's offset within the widget.
    const QRectF device((area.topLeft() + offset) * scale, area.size() * scale);
    // Clamped to the image, so areas reaching past the tile still scan safely.
    for (int y = std::max(0, int(device.top())); y < std::min(image.height(), int(device.bottom())); ++y) {
        for (int x = std::max(0, int(device.left())); x < std::min(image.width(), int(device.right())); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() >= brightLevel && c.green() >= brightLevel && c.blue() >= brightLevel) {
                ++stats.bright;
                // Converts the pixel column back to tile points for the centring and width checks.
                stats.minX = std::min(stats.minX, x / scale - offset.x());
                stats.maxX = std::max(stats.maxX, x / scale - offset.x());
            }
            // Darker than 50 can only be drop shadow, since the background is 60.
            if (c.red() < 50 && c.green() < 50 && c.blue() < 50)
                ++stats.dark;
        }
    }
    return stats;
}

int darkestIn(const QImage &image, const AppTile &tile, const QRectF &area)
{
    const double scale = image.devicePixelRatio();
    const QPointF offset = tile.frame().topLeft() - QPointF(tile.pos());
    const QRectF device((area.topLeft() + offset) * scale, area.size() * scale);
    // Keeps the lowest green level found. On the badge's grey cross, a lower value means a darker
    // cross.
    int darkest = 255;
    for (int y = int(device.top()); y < int(device.bottom()); ++y)
        for (int x = int(device.left()); x < int(device.right()); ++x)
            darkest = std::min(darkest, image.pixelColor(x, y).green());
    return darkest;
}

class RenderedTile : public ::testing::TestWithParam<double>
{
protected:
    // A 120 x 150 tile at whole pixels, icon side 88, an opaque red icon.
    std::unique_ptr<AppTile> makeTile(const LayoutEntry &entry = LayoutEntry::app("com.example.safari"),
                                      const QString &title = "Safari")
    {
        // The frame is at whole pixels, so points map onto device pixels without an offset
        // fraction.
        auto tile = std::make_unique<AppTile>(QRectF(0, 0, 120, 150), entry, title);
        assignState(*tile, &TileState::icon, solidImage(Qt::red));
        return tile;
    }
    // The scale comes from the suite's parameter, 1.0 or 2.0.
    double scale() const { return GetParam(); }
    // The point (8, 94) lies left of the icon, which starts at 16, and above the label, which
    // starts at 98. It is inside the highlight area, so it shows any plate fill there and plain
    // background otherwise.
    const QRectF betweenIconAndLabel = QRectF(8, 94, 1, 1); // inside the highlight plate only
};

TEST_P(RenderedTile, PlainApplicationShowsIconAndShadowedLabel)
{
    auto tile = makeTile();
    const QImage image = renderTile(*tile, scale());
    // (60, 48) is the centre of the icon rectangle, 16 + 44 and 4 + 44.
    EXPECT_EQ((probe(image, *tile, QPointF(60, 48))).rgb(), QColor(Qt::red).rgb());
    // Zero tolerance: a plain tile draws nothing between its icon and its label.
    expectGrey(probe(image, *tile, betweenIconAndLabel.topLeft()), 60, 0);

    const AreaStats label = scanArea(image, *tile, QRectF(0, 98, 120, 44));
    EXPECT_GT(label.bright, 20);
    // Dark pixels appear only if the text casts a shadow darker than the background.
    EXPECT_GT(label.dark, 5) << "the text has a dark shadow";
    // Centred: the glyphs' extent is symmetric about the middle.
    EXPECT_NEAR((label.minX + label.maxX) / 2, 60, 3);
    // Nothing of the label above its rectangle.
    EXPECT_EQ(scanArea(image, *tile, QRectF(0, 93, 120, 4)).bright, 0);
}

// Labels in one row share one baseline: a title with CJK glyphs, whose
// fallback font rises higher than the Latin one, does not push its line
// down. Measured on the first glyph, a Latin A in both titles: the lowest
// row of its columns.
TEST_P(RenderedTile, ACjkTitleKeepsTheLatinBaseline)
{
    // Returns the lowest device row holding part of the first glyph, in points.
    const auto baselineOfFirstGlyph = [this](const QString &title) {
        auto tile = makeTile(LayoutEntry::app("x"), title);
        const QImage image = renderTile(*tile, scale());
        const AreaStats label = scanArea(image, *tile, QRectF(0, 98, 120, 44));
        // Narrows the scan to the label's leftmost bright column plus 3 points, which covers the
        // first glyph only.
        const AreaStats first = scanArea(image, *tile, QRectF(0, 98, label.minX + 3, 44));
        EXPECT_GT(first.bright, 0);
        // The lowest glyph row: scan upward for the first bright one.
        for (double y = 141; y >= 98; y -= 1 / scale())
            if (scanArea(image, *tile, QRectF(0, y, label.minX + 3, 1 / scale())).bright > 0)
                return y;
        // Returns -1 when no glyph row is found, which fails the check against 98.
        return -1.0;
    };
    const double latin = baselineOfFirstGlyph(QStringLiteral("Atlas"));
    EXPECT_GT(latin, 98);
    // Exact equality: the Latin A must land on the very same device row with or without the CJK
    // glyphs after it.
    EXPECT_EQ(baselineOfFirstGlyph(QStringLiteral("A\u5730\u56FE")), latin);
}

TEST_P(RenderedTile, LongTitleIsTruncatedInsideTheLabelRect)
{
    // About 88 characters, far wider than the 116-point label.
    auto tile = makeTile(LayoutEntry::app("x"), QString("An Application With A Very Long Name Indeed").repeated(2));
    const QImage image = renderTile(*tile, scale());
    // The scan extends 2 points beyond each side of the tile, so any text drawn outside the
    // label's 2..118 span would be counted.
    const AreaStats label = scanArea(image, *tile, QRectF(-2, 98, 124, 44));
    EXPECT_GE(label.minX, 2);
    EXPECT_LE(label.maxX, 118);
    // At least 90 of the 116 points are covered, so the title was cut down to the width rather
    // than to a short fragment.
    EXPECT_GT(label.maxX - label.minX, 90) << "a long title fills the width";
    // One line only: no glyphs in the lower part of the label rectangle.
    EXPECT_EQ(scanArea(image, *tile, QRectF(0, 125, 120, 11)).bright, 0);
}

TEST_P(RenderedTile, MergeTargetGetsThePlateAndAnEnlargedIcon)
{
    auto tile = makeTile();
    const QImage before = renderTile(*tile, scale());
    // (13, 48) is left of the plain icon, which starts at 16.
    expectGrey(probe(before, *tile, QPointF(13, 48)), 60, 0);

    assignState(*tile, &TileState::mergeTarget, true);
    const QImage image = renderTile(*tile, scale());
    // The merge-target highlight is white 0.2, which gives 99.
    expectGrey(probe(image, *tile, betweenIconAndLabel.topLeft()), overlaid(0.2));
    // The plate's stroke, white 0.65 two points wide on its edge; its inner
    // half lies over the fill.
    expectGrey(probe(image, *tile, QPointF(60, 133.8)), std::lround(overlaid(0.2) + 0.65 * (255 - overlaid(0.2))), 6);
    // The icon grows by 10 % about its centre: 11.6 .. 108.4.
    EXPECT_EQ((probe(image, *tile, QPointF(13, 48))).rgb(), QColor(Qt::red).rgb());
    // 107.5 lies beyond the plain icon's right edge at 104 but inside the enlarged one's at 108.4.
    EXPECT_EQ((probe(image, *tile, QPointF(107.5, 48))).rgb(), QColor(Qt::red).rgb());
}

TEST_P(RenderedTile, DimmingFadesIconAndLabelButNotPlateOrBadge)
{
    auto tile = makeTile();
    assignState(*tile, &TileState::dimmed, true);
    assignState(*tile, &TileState::mergeTarget, true);
    assignState(*tile, &TileState::showsDeleteBadge, true);
    const QImage image = renderTile(*tile, scale());
    // The red icon at alpha 0.42 over the plate's grey.
    const QColor icon = probe(image, *tile, QPointF(60, 48));
    const int plate = overlaid(0.2);
    // Red is 99 + 0.42 x 156, about 165. Green is 99 x 0.58, about 57, because the icon has no
    // green of its own.
    EXPECT_NEAR(icon.red(), std::lround(plate + 0.42 * (255 - plate)), 3);
    EXPECT_NEAR(icon.green(), std::lround(plate * 0.58), 3);
    // The plate is drawn at full strength under the dimmed content.
    expectGrey(probe(image, *tile, betweenIconAndLabel.topLeft()), overlaid(0.2));
    // Text alpha 0.8 inside the context alpha 0.42: no glyph gets near white.
    // (Inside the plate's stroke.)
    const AreaStats label = scanArea(image, *tile, QRectF(6, 98, 108, 28), 180);
    EXPECT_EQ(label.bright, 0);
    EXPECT_GT(scanArea(image, *tile, QRectF(6, 98, 108, 28), 130).bright, 10);
    // The badge is not dimmed: its disc is nearly white.
    const QRectF badge = tile->deleteBadgeRect();
    // A point below the badge's centre, on the disc and clear of the cross drawn through its
    // middle.
    expectDisc(probe(image, *tile, badge.center() + QPointF(0, 0.35 * badge.height())));
}

TEST_P(RenderedTile, DeleteBadgeDiscCrossAndPressedState)
{
    auto tile = makeTile();
    assignState(*tile, &TileState::showsDeleteBadge, true);
    const QRectF badge = tile->deleteBadgeRect();
    const QPointF onDisc = badge.center() + QPointF(0, 0.35 * badge.height());
    // 0.75 points below the badge's top, inside the unpressed disc but outside a disc shrunk by a
    // point.
    const QPointF nearRim = QPointF(badge.center().x(), badge.top() + 0.75);

    // A 4-point square at the badge's centre, where the cross strokes meet.
    const QRectF middle(badge.center() - QPointF(2, 2), QSizeF(4, 4));

    QImage image = renderTile(*tile, scale());
    expectDisc(probe(image, *tile, onDisc));
    const int cross = darkestIn(image, *tile, middle);
    // Unpressed, the disc covers the rim point, so its green is high.
    EXPECT_GT(probe(image, *tile, nearRim).green(), 150) << "the disc reaches its rim";

    assignState(*tile, &TileState::deleteBadgePressed, true);
    image = renderTile(*tile, scale());
    const int pressedCross = darkestIn(image, *tile, middle);
    EXPECT_LT(pressedCross, cross - 15) << "pressing darkens the cross";
    // Exact greys are checked only at scale 2: 0.28 x 255 is about 71 and 0.16 x 255 about 41.
    if (scale() == 2) {
        // Strokes of 2.2 device pixels cover whole pixels: grey 0.28, then 0.16.
        EXPECT_NEAR(cross, 71, 8);
        EXPECT_NEAR(pressedCross, 41, 8);
    }
    // The pressed disc is a point smaller on every side: the rim shows the icon.
    const QColor rim = probe(image, *tile, nearRim);
    EXPECT_GT(rim.red(), 150);
    // Pressed, the shrunken disc uncovers the rim point: red from the icon shows through with
    // little green.
    EXPECT_LT(rim.green(), 120);

    assignState(*tile, &TileState::deleteBadgePressed, false);
    assignState(*tile, &TileState::badgePlacement, EditModeBadgePlacement::topRight);
    image = renderTile(*tile, scale());
    const QRectF right = tile->deleteBadgeRect();
    EXPECT_GT(right.left(), 60);
    expectDisc(probe(image, *tile, right.center() + QPointF(0, 0.35 * right.height())));
    // After the badge moves to the right corner, the left corner shows the plain red icon again.
    EXPECT_EQ((probe(image, *tile, onDisc)).rgb(), QColor(Qt::red).rgb()) << "no badge left on the left corner";
}

TEST_P(RenderedTile, DraggingDrawsOnlyThePlaceholder)
{
    auto tile = makeTile();
    assignState(*tile, &TileState::dragging, true);
    assignState(*tile, &TileState::mergeTarget, true);
    assignState(*tile, &TileState::dimmed, true);
    assignState(*tile, &TileState::showsDeleteBadge, true);
    assignState(*tile, &TileState::mergePreviewIcon, solidImage(Qt::blue));
    const QImage image = renderTile(*tile, scale());
    // While dragging, the tile draws only a placeholder of white 0.05, about 70. There is no
    // highlight plate, no badge over the background, which stays dark red at 60, and no label,
    // even with other states set.
    expectGrey(probe(image, *tile, QPointF(60, 48)), overlaid(0.05));
    expectGrey(probe(image, *tile, betweenIconAndLabel.topLeft()), 60, 0);
    const QRectF badge = tile->deleteBadgeRect();
    EXPECT_LT(probe(image, *tile, badge.center() + QPointF(0, 0.35 * badge.height())).red(), 100);
    EXPECT_EQ(scanArea(image, *tile, QRectF(0, 98, 120, 44)).bright, 0);
}

TEST_P(RenderedTile, MergePreviewShowsOwnIconLeftIncomingRightAndNothingElse)
{
    auto tile = makeTile();
    assignState(*tile, &TileState::mergeTarget, true);
    assignState(*tile, &TileState::dimmed, true);
    assignState(*tile, &TileState::showsDeleteBadge, true);
    assignState(*tile, &TileState::mergePreviewIcon, solidImage(Qt::blue));
    const QImage image = renderTile(*tile, scale());
    // The preview's rectangles are derived from the tile's own icon rectangle.
    const TileGeometry::MergePreview preview = TileGeometry::mergePreview(tile->tileGeometry().iconRect());
    EXPECT_EQ((probe(image, *tile, preview.left.center())).rgb(), QColor(Qt::red).rgb()) << "not dimmed";
    EXPECT_EQ((probe(image, *tile, preview.right.center())).rgb(), QColor(Qt::blue).rgb());
    // Between the squares: the plate, white 0.26.
    const QPointF gap((preview.left.right() + preview.right.left()) / 2, preview.left.center().y());
    // The preview plate is white 0.26, which gives 111.
    expectGrey(probe(image, *tile, gap), overlaid(0.26));
    // No highlight plate, no label, no badge.
    expectGrey(probe(image, *tile, betweenIconAndLabel.topLeft()), 60, 0);
    EXPECT_EQ(scanArea(image, *tile, QRectF(0, 98, 120, 44)).bright, 0);

    // Without an own icon the left square stays empty.
    assignState(*tile, &TileState::icon, std::nullopt);
    const QImage empty = renderTile(*tile, scale());
    expectGrey(probe(empty, *tile, preview.left.center()), overlaid(0.26));
    EXPECT_EQ((probe(empty, *tile, preview.right.center())).rgb(), QColor(Qt::blue).rgb());
}

TEST_P(RenderedTile, FolderPlateWithPreviewIgnoresIcon)
{
    auto tile = makeTile(folderEntry(), "Tools");
    // The default plate spans 22.16 to 97.84 in x and 10.16 to 85.84 in y.
    const QRectF plate = tile->tileGeometry().plateRect();
    QImage image = renderTile(*tile, scale());
    expectGrey(probe(image, *tile, plate.center()), overlaid(0.2));
    // Just inside the plate, outside the preview's inset: still the plate.
    expectGrey(probe(image, *tile, plate.topLeft() + QPointF(plate.width() / 2, 2)), overlaid(0.2), 4);
    // Beyond the plate, where an application icon would be: background.
    expectGrey(probe(image, *tile, QPointF(18, 48)), 60, 0);

    // A 64-pixel preview image is smaller than the plate's device size, yet its colour must still
    // cover the plate's centre.
    assignState(*tile, &TileState::folderPreview, solidImage(Qt::green, 64));
    assignState(*tile, &TileState::mergeTarget, true);
    image = renderTile(*tile, scale());
    EXPECT_EQ((probe(image, *tile, plate.center())).rgb(), QColor(Qt::green).rgb());
    // A folder is never enlarged: the area an enlarged icon would cover is plate-free.
    expectGrey(probe(image, *tile, QPointF(18, 48)), overlaid(0.2));
}

TEST_P(RenderedTile, ApplicationWithoutIconShowsPlaceholder)
{
    auto tile = makeTile();
    assignState(*tile, &TileState::icon, std::nullopt);
    const QImage image = renderTile(*tile, scale());
    // The placeholder is white 0.16, about 91, at the icon's centre. It does not reach (18, 48).
    expectGrey(probe(image, *tile, QPointF(60, 48)), overlaid(0.16));
    expectGrey(probe(image, *tile, QPointF(18, 48)), 60, 0);
}

TEST_P(RenderedTile, HiddenLabelAndShorterPlate)
{
    auto tile = makeTile();
    assignState(*tile, &TileState::showLabel, false);
    assignState(*tile, &TileState::mergeTarget, true);
    const QImage image = renderTile(*tile, scale());
    EXPECT_EQ(scanArea(image, *tile, QRectF(0, 98, 120, 44)).bright, 0);
    // The plate ends at iconSide + 8 = 96.
    expectGrey(probe(image, *tile, QPointF(8, 90)), overlaid(0.2));
    expectGrey(probe(image, *tile, QPointF(60, 100)), 60, 0);
}

TEST_P(RenderedTile, SelectedTileIsMarkedFaintly)
{
    auto tile = makeTile();
    assignState(*tile, &TileState::selected, true);
    const QImage image = renderTile(*tile, scale());
    // The selection fill is white 0.12, which gives 83, fainter than the merge highlight.
    expectGrey(probe(image, *tile, betweenIconAndLabel.topLeft()), overlaid(0.12));
}

TEST_P(RenderedTile, LayerTransformMovesTheDrawing)
{
    auto tile = makeTile();
    // Moving 2 points down brings the icon's top from 4 to 6: 6.5 is red and 5.5 is background.
    tile->setLayerTransform(QTransform::fromTranslate(0, 2));
    const QImage image = renderTile(*tile, scale());
    EXPECT_EQ((probe(image, *tile, QPointF(60, 6.5))).rgb(), QColor(Qt::red).rgb()) << "top edge moved down";
    expectGrey(probe(image, *tile, QPointF(60, 5.5)), 60, 0);

    // Changes made while transformed show at the next paint.
    assignState(*tile, &TileState::dimmed, true);
    const QImage dimmed = renderTile(*tile, scale());
    // State changed while the transform is set still shows: the dimmed red drops below 200.
    EXPECT_LT(probe(dimmed, *tile, QPointF(60, 50)).red(), 200);
    assignState(*tile, &TileState::dimmed, false);
    assignState(*tile, &TileState::icon, solidImage(Qt::blue));
    assignState(*tile, &TileState::showLabel, false);
    const QImage blue = renderTile(*tile, scale());
    EXPECT_EQ(probe(blue, *tile, QPointF(60, 50)).rgb(), QColor(Qt::blue).rgb());
    EXPECT_EQ(scanArea(blue, *tile, QRectF(0, 98, 120, 44)).bright, 0);

    // A rotation about the centre keeps the centre and moves the corners.
    tile->setLayerTransform(QTransform().rotate(10));
    const QImage rotated = renderTile(*tile, scale());
    EXPECT_EQ(probe(rotated, *tile, QPointF(60, 50)).rgb(), QColor(Qt::blue).rgb());
    // (17, 6) is near the icon's top-left corner, which the rotation moves away.
    expectGrey(probe(rotated, *tile, QPointF(17, 6)), 60, 0);
}

INSTANTIATE_TEST_SUITE_P(Scales, RenderedTile, ::testing::Values(1.0, 2.0),
                         [](const ::testing::TestParamInfo<double> &info) {
                             // The parameter becomes the gtest name suffix, Scale1 or Scale2.
                             return info.param == 1.0 ? std::string("Scale1") : std::string("Scale2");
                         });

// ---------------------------------------------------------------- one page

struct Page
{
    // The host owns the tiles through Qt parenting; the list holds non-owning pointers in creation
    // order.
    std::unique_ptr<QWidget> host;
    QList<AppTile *> tiles;
};

QColor tileColor(int i)
{
    // Hues step by 37 degrees, so neighbouring tiles get clearly different colours.
    return QColor::fromHsv((i * 37) % 360, 255, 230).toRgb();
}

// 7 x 5 tiles of 200 x 160 points on a 1920 x 1080 page, origin x fractional
// by half a point and icon side 87.3, so that icons are snapped.
Page makePage()
{
    Page page;
    page.host = std::make_unique<QWidget>();
    page.host->resize(1920, 1080);
    for (int i = 0; i < 35; ++i) {
        // Seven columns at a 240-point pitch and five rows at 190, each tile 200 x 160. The origin
        // is offset by half a point.
        const QRectF frame(100.5 + (i % 7) * 240, 60 + (i / 7) * 190, 200, 160);
        auto *tile = new AppTile(frame, LayoutEntry::app(QString("app.%1").arg(i)), QString("App %1").arg(i),
                                 page.host.get());
        // An icon side of 87.3 puts the icon at (200 - 87.3) / 2 = 56.35 in the tile, which falls
        // between pixels until snapped.
        assignState(*tile, &TileState::iconSide, 87.3);
        assignState(*tile, &TileState::icon, solidImage(tileColor(i)));
        tile->show();
        page.tiles.append(tile);
    }
    return page;
}

QImage renderPage(QWidget &host, double scale)
{
    QImage image(QSize(std::lround(1920 * scale), std::lround(1080 * scale)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(kBackground);
    host.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QColor pageProbe(const QImage &image, const AppTile &tile, QPointF point)
{
    const double scale = image.devicePixelRatio();
    // The host is rendered from its own origin, so a tile's frame is already in image coordinates.
    const QPointF p = tile.frame().topLeft() + point;
    return image.pixelColor(static_cast<int>(std::floor(p.x() * scale)), static_cast<int>(std::floor(p.y() * scale)));
}

TEST(RenderedPage, EveryTileDrawsItsOwnStateInNoWindowAtScale2)
{
    Page page = makePage();
    assignState(*page.tiles[8], &TileState::dimmed, true);
    assignState(*page.tiles[10], &TileState::mergeTarget, true);
    assignState(*page.tiles[12], &TileState::showsDeleteBadge, true);
    assignState(*page.tiles[20], &TileState::dragging, true);
    const QImage image = renderPage(*page.host, 2);

    for (int i = 0; i < page.tiles.size(); ++i) {
        const AppTile &tile = *page.tiles[i];
        SCOPED_TRACE(i);
        // (100, 48) is the middle of a 200-wide tile, inside an icon that spans 4 to 91.3
        // vertically.
        const QColor icon = pageProbe(image, tile, QPointF(100, 48));
        if (i == 20) {
            expectGrey(icon, overlaid(0.05));
            continue;
        }
        // The dimmed tile's colour is faded, so only its label is checked.
        if (i != 8) {
            EXPECT_EQ((icon).rgb(), tileColor(i).rgb());
        }
        // Every label has glyphs (the dimmed one less bright).
        const double scale = image.devicePixelRatio();
        int glyphs = 0;
        // A 196 x 20-point strip, starting 2 points in and at 97.3, where the label begins: 4 +
        // 87.3 + 6.
        for (int y = 0; y < 20 * scale; ++y)
            for (int x = 0; x < 196 * scale; ++x) {
                const QColor c = image.pixelColor(int((tile.frame().x() + 2) * scale) + x,
                                                  int((tile.frame().y() + 97.3) * scale) + y);
                // Both red and blue must be high, so only near-white glyphs count, not coloured
                // icon pixels. The dimmed tile uses a lower threshold.
                glyphs += c.red() > (i == 8 ? 110 : 200) && c.blue() > (i == 8 ? 110 : 200);
            }
        EXPECT_GT(glyphs, 20);
    }
    // Tile 10, the merge target, shows its highlight at (8, 93); its neighbour, tile 11, does not.
    expectGrey(pageProbe(image, *page.tiles[10], QPointF(8, 93)), overlaid(0.2));
    expectGrey(pageProbe(image, *page.tiles[11], QPointF(8, 93)), 60, 0);
    const QRectF badge = page.tiles[12]->deleteBadgeRect();
    expectDisc(pageProbe(image, *page.tiles[12], badge.center() + QPointF(0, 0.35 * badge.height())));
}

TEST(RenderedPage, IconsLandOnWholeDevicePixels)
{
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        Page page = makePage();
        // At scale 2 an unshown host already renders at 2. At scale 1 the host must be shown to
        // take its scale from the screen.
        if (scale == 1.0) {
            // A shown window on the offscreen platform renders at its own scale.
            page.host->show();
            if (page.tiles[0]->renderScale() != 1.0)
                GTEST_SKIP() << "the offscreen screen is not at scale 1";
            for (AppTile *tile : page.tiles) // whole-pixel frames, as the launcher view snaps them at scale 1
                tile->setFrame(QRectF(std::round(tile->frame().x()), tile->frame().y(), 200, 160));
        }
        const QImage image = renderPage(*page.host, scale);
        const AppTile &tile = *page.tiles[16];
        // Snapped at the tile's render scale, which in both branches equals the scale of the
        // image.
        const QRectF destination =
            TileGeometry::pixelAligned(tile.tileGeometry().iconDestination(false), tile.renderScale());
        const QPointF topLeft = (tile.frame().topLeft() + destination.topLeft()) * scale;
        const QPointF bottomRight = (tile.frame().topLeft() + destination.bottomRight()) * scale;
        // The snapped left edge must be a whole device pixel; otherwise the column checks below
        // would be meaningless.
        ASSERT_NEAR(topLeft.x(), std::round(topLeft.x()), 1e-6);
        const int left = int(std::round(topLeft.x()));
        const int right = int(std::round(bottomRight.x()));
        const int row = int(std::round((topLeft.y() + bottomRight.y()) / 2));
        // Crisp edges: the first and last columns are the icon's colour, the
        // columns beyond them the background.
        EXPECT_EQ((image.pixelColor(left, row)).rgb(), tileColor(16).rgb());
        EXPECT_EQ((image.pixelColor(right - 1, row)).rgb(), tileColor(16).rgb());
        expectGrey(image.pixelColor(left - 1, row), 60, 0);
        expectGrey(image.pixelColor(right, row), 60, 0);
    }
}

} // namespace
