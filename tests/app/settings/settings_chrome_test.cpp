// The settings window's chrome: the tab row's geometry and selection, cards
// and their hairlines, rows, glyphs, and the drawn controls.
#include "settings/popup_button.h"
#include "settings/settings_card.h"
#include "settings/settings_row.h"
#include "settings/settings_separator.h"
#include "settings/settings_slider.h"
#include "settings/settings_symbol.h"
#include "settings/settings_tab_bar.h"
#include "settings/settings_tab_button.h"
#include "settings/toggle_switch.h"

#include <QLabel>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Returns the first `count` of five fixed tab items; with 0 the list is empty, and QList::mid
// stops at the list's end if `count` is larger than five.
QList<SettingsTabBar::Item> items(int count)
{
    const QList<SettingsTabBar::Item> all{{"gearshape", "General"},
                                          {"square.grid.2x2", "Interface"},
                                          {"app.badge", "Apps"},
                                          {"slider.horizontal.3", "Advanced"},
                                          {"info.circle", "About"}};
    return all.mid(0, count);
}

// One width case: the bar's width, how many tabs it gets, the expected left edge of each tab in
// order, and the width every tab should have.
struct BarCase
{
    const char *name;
    int width;
    int tabs;
    QList<int> xs;
    int tabWidth;
};

class TabBarLayoutTest : public ::testing::TestWithParam<BarCase>
{
};

// The bar is 118 pixels tall, and every tab is expected 64 pixels tall with its top at 44. The
// `xs` lists are collected in the order `buttons()` returns them, so that order is checked too.
TEST_P(TabBarLayoutTest, TabsAreCentredInARowFortyFourPixelsDown)
{
    const BarCase &row = GetParam();
    SettingsTabBar bar(items(row.tabs));
    bar.resize(row.width, 118);
    bar.show();
    QList<int> xs;
    for (SettingsTabButton *button : bar.buttons()) {
        xs << button->x();
        EXPECT_EQ(button->geometry().top(), 44);
        EXPECT_EQ(button->size(), QSize(row.tabWidth, 64));
    }
    EXPECT_EQ(xs, row.xs);
    bar.grab(); // draws the hairline, and nothing else without tabs
}

// In every case the tabs step by their width plus 6. For 620: 5×108 + 4×6 = 564, and (620 − 564) /
// 2 = 28 for the first tab. For 160: 5×40 + 24 = 224, so the first tab starts at (160 − 224) / 2 =
// −32. NoTabs makes no buttons, so its tab width is never compared.
INSTANTIATE_TEST_SUITE_P(Widths, TabBarLayoutTest,
                         ::testing::Values(BarCase{"FiveTabsIn620", 620, 5, {28, 142, 256, 370, 484}, 108},
                                           // Narrower tabs, each whole within the bar.
                                           BarCase{"NarrowerThanTheRow", 464, 5, {0, 94, 188, 282, 376}, 88},
                                           BarCase{"AtTheWindowsLeastWidth", 360, 5, {0, 73, 146, 219, 292}, 67},
                                           // Too narrow for the glyphs: centred, overflowing on both sides.
                                           BarCase{"NarrowerThanTheGlyphs", 160, 5, {-32, 14, 60, 106, 152}, 40},
                                           BarCase{"NoTabs", 300, 0, {}, 108}),
                         [](const auto &info) { return std::string(info.param.name); });

// The spy is set up before any change, so its single recorded emission shows that
// `setSelectedIndex` never emits `tabClicked`; only the click does, carrying the tab's index.
TEST(SettingsTabBar, SelectsExactlyOneTabOrNone)
{
    SettingsTabBar bar(items(5));
    QSignalSpy clicked(&bar, &SettingsTabBar::tabClicked);
    EXPECT_TRUE(bar.buttons().at(0)->isSelectedTab());
    bar.setSelectedIndex(3);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(bar.buttons().at(i)->isSelectedTab(), i == 3);
    // Index 5 is one past the last of five tabs, and it leaves no tab selected.
    bar.setSelectedIndex(5);
    for (SettingsTabButton *button : bar.buttons())
        EXPECT_FALSE(button->isSelectedTab());
    bar.buttons().at(1)->click();
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 1);
}

TEST(SettingsTabButton, AnUnknownSymbolShowsTheCircle)
{
    EXPECT_EQ(SettingsTabButton(QStringLiteral("no.such.symbol"), QStringLiteral("X"), 0).symbol(),
              QStringLiteral("circle"));
    EXPECT_EQ(SettingsTabButton(QStringLiteral("gearshape"), QStringLiteral("X"), 0).symbol(),
              QStringLiteral("gearshape"));
    // Each glyph name used by `items()` must be known to `SettingsSymbol`, or its tab would fall
    // back to the circle.
    for (const char *name : {"gearshape", "square.grid.2x2", "app.badge", "slider.horizontal.3", "info.circle"})
        EXPECT_TRUE(SettingsSymbol::exists(QString::fromLatin1(name))) << name;
}

TEST(SettingsTabButton, CaptionFontIsInPixelsAndHeavierWhenSelected)
{
    SettingsTabButton button(QStringLiteral("gearshape"), QStringLiteral("General"), 0);
    // QFont reports a point size of −1 when its size was set in pixels, so this checks that the
    // caption is sized in pixels, not points.
    EXPECT_EQ(button.font().pointSizeF(), -1);
    EXPECT_EQ(button.font().pixelSize(), 12);
    const int unselected = button.font().weight();
    button.setSelectedTab(true);
    EXPECT_GT(button.font().weight(), unselected);
}

struct CardCase
{
    const char *name;
    int views;
    int separators;
};

class SettingsCardTest : public ::testing::TestWithParam<CardCase>
{
};

// Each card gets fresh, parentless widgets; `separators` is always one less than `views`.
TEST_P(SettingsCardTest, HairlinesOnlyBetweenRows)
{
    QList<QWidget *> views;
    for (int i = 0; i < GetParam().views; ++i)
        views << new QWidget;
    SettingsCard card(views, 568);
    EXPECT_EQ(card.findChildren<SettingsSeparator *>().size(), GetParam().separators);
    EXPECT_EQ(card.width(), 568);
}

INSTANTIATE_TEST_SUITE_P(Counts, SettingsCardTest,
                         ::testing::Values(CardCase{"One", 1, 0}, CardCase{"Four", 4, 3}),
                         [](const auto &info) { return std::string(info.param.name); });

// The control is fixed at 200 pixels. With an 18-pixel margin on each side and a 12-pixel gap, the
// title has at most 568 − 18 − 200 − 12 − 18 = 320 pixels.
TEST(SettingsRow, ALongTitleWrapsOntoTwoLinesAndYieldsToTheControl)
{
    auto *control = new PopupButton;
    control->setFixedWidth(200);
    SettingsRow row(QStringLiteral("A very long title that cannot possibly fit on one line beside its pop-up control "
                                   "and goes on and on and on and on"),
                    control);
    row.resize(568, SettingsRow::rowHeight);
    row.show();
    // The row stays 50 pixels tall even though its title wraps.
    EXPECT_EQ(row.height(), 50);
    EXPECT_EQ(control->geometry().right() + 1, 568 - 18);
    EXPECT_LE(row.titleLabel()->geometry().right() + 1, control->x() - 12);
    EXPECT_EQ(row.titleLabel()->x(), 18);
    const int line = QFontMetrics(row.titleLabel()->font()).lineSpacing();
    // Taller than one line and no taller than two, so the title wraps onto exactly two lines.
    EXPECT_GT(row.titleLabel()->height(), line);
    EXPECT_LE(row.titleLabel()->height(), 2 * line);
    EXPECT_EQ(row.titleLabel()->font().pixelSize(), 15);
}

TEST(ToggleSwitch, AClickFlipsItAndReportsTheNewState)
{
    ToggleSwitch toggle;
    QSignalSpy clicked(&toggle, &QAbstractButton::clicked);
    // `setChecked` emits no `clicked`; only a user-style `click()` does.
    toggle.setChecked(true);
    EXPECT_EQ(clicked.count(), 0);
    toggle.click();
    EXPECT_FALSE(toggle.isChecked());
    ASSERT_EQ(clicked.count(), 1);
    // The signal carries the state after the flip: false, after starting from true.
    EXPECT_FALSE(clicked.at(0).at(0).toBool());
    // Grabbing paints the switch offscreen, exercising its drawing code.
    toggle.grab();
}

TEST(SettingsSlider, RealValuesRoundTripInThousandths)
{
    SettingsSlider slider;
    slider.setDoubleRange(0.02, 0.28);
    slider.setDoubleValue(0.16);
    // The value is compared exactly after the round trip, not within a tolerance.
    EXPECT_EQ(slider.doubleValue(), 0.16);
    EXPECT_EQ(slider.doubleMinimum(), 0.02);
    EXPECT_EQ(slider.doubleMaximum(), 0.28);
    // A value above the range is clamped to the maximum, 0.28.
    slider.setDoubleValue(0.5);
    EXPECT_EQ(slider.doubleValue(), 0.28);
    slider.grab();
}

TEST(PopupButton, ReplacingItemsKeepsTheirOrder)
{
    PopupButton popup;
    popup.setItems({QStringLiteral("a"), QStringLiteral("b")});
    // The second call replaces the first list rather than appending to it, so "a" and "b" are
    // gone.
    popup.setItems({QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")});
    EXPECT_EQ(popup.items(), (QStringList{"c", "d", "e"}));
    popup.grab();
}

} // namespace
