/*
 * Checks that command-line overrides change the settings for one run while the user's own values
 * survive. The parameterised test loads the user's settings from in-memory defaults, applies the
 * parsed options to a copy, and compares that copy with one the case's lambda edits by hand. It
 * then requires userSettings() to give back the loaded values and changesPageSize() to agree with
 * pageSize(). The other two tests cover when unreadable values are logged, and how releaseChanged,
 * releaseGrid and releaseLanguage each end only their own override.
 */
#include "session/command_line_overrides.h"

#include "model/memory_user_defaults.h"
#include "support/temp_env.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <ostream>

namespace {

LaunchOptions optionsOf(const QStringList &options)
{
    // A program name goes first, so the options follow it as they do in a real argument list.
    return LaunchOptions::parse(QStringList{QStringLiteral("tessellon")} + options);
}

// The user's own settings as the defaults hold them.
Settings userSettings(const QVariantMap &stored)
{
    // Each stored pair is written into fresh defaults, so a case with an empty map loads settings
    // from nothing stored.
    MemoryUserDefaults defaults;
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        defaults.setObject(it.key(), it.value());
    return Settings::load(defaults);
}

QVariantMap storedGrid(int columns, int rows)
{
    // Only columns and rows are stored, under the keys Settings::key gives for these names.
    return {{Settings::key(u"columns"), columns}, {Settings::key(u"rows"), rows}};
}

struct OverrideCase
{
    const char *name;
    QStringList options;
    QVariantMap storedDefaults;
    // Starts from a copy of the user's own settings; an empty lambda means the overrides leave the
    // run's settings equal to the user's.
    std::function<void(Settings &)> expect; // applied to the user's own settings
};

void PrintTo(const OverrideCase &c, std::ostream *os)
{
    *os << c.name;
}

class CommandLineOverridesTest : public ::testing::TestWithParam<OverrideCase>
{
protected:
    TempHome home;
};

// The overrides change the settings for the run, inside the ranges the
// settings always keep, while the user's own values stay what a save writes.
TEST_P(CommandLineOverridesTest, AppliesForTheRunAndKeepsTheUsersOwn)
{
    const OverrideCase &c = GetParam();
    const Settings own = userSettings(c.storedDefaults);
    Settings expected = own;
    // The expectation is built from the loaded settings, so clamping cases depend on no stored
    // grid.
    c.expect(expected);

    CommandLineOverrides overrides(optionsOf(c.options));
    Settings inForce = own;
    overrides.applyTo(inForce);
    EXPECT_EQ(inForce, expected);
    // These lower bounds hold for every case, including zero, negative and saturated values.
    EXPECT_GE(inForce.columns, 1);
    EXPECT_GE(inForce.rows, 1);
    // Whatever applyTo changed, what a save would write is still the loaded settings.
    EXPECT_EQ(overrides.userSettings(inForce), own);
    // For GridOfTheSamePageSize the grid goes from 6 by 4 to 4 by 6, so changesPageSize must
    // follow pageSize() rather than the column or row count alone.
    EXPECT_EQ(overrides.changesPageSize(inForce), inForce.pageSize() != own.pageSize());
}

INSTANTIATE_TEST_SUITE_P(
    Overrides, CommandLineOverridesTest,
    ::testing::Values(
        OverrideCase{"None", {}, storedGrid(6, 4), [](Settings &) {}},
        OverrideCase{"GridInRange", {"--columns", "8", "--rows", "4"}, storedGrid(6, 6),
                     [](Settings &s) {
                         s.columns = 8;
                         s.rows = 4;
                     }},
        OverrideCase{"GridOfTheSamePageSize", {"--columns", "4", "--rows", "6"}, storedGrid(6, 4),
                     [](Settings &s) {
                         s.columns = 4;
                         s.rows = 6;
                     }},
        OverrideCase{"ZeroColumnsHeldAtTheSmallestGrid", {"--columns", "0"}, {}, [](Settings &s) { s.columns = 4; }},
        OverrideCase{"NegativeRowsHeldAtTheSmallestGrid", {"--rows", "-2"}, {}, [](Settings &s) { s.rows = 3; }},
        OverrideCase{"HugeRowsHeldAtTheLargestGrid", {"--rows", "99"}, {}, [](Settings &s) { s.rows = 7; }},
        OverrideCase{"SaturatedColumns", {"--columns", "99999999999"}, {}, [](Settings &s) { s.columns = 10; }},
        OverrideCase{"InsetAndScale", {"--side-inset", "0.2", "--icon-scale", "1.2"}, {},
                     [](Settings &s) {
                         s.sideInset = 0.2;
                         s.iconScale = 1.2;
                     }},
        OverrideCase{"InsetAndScaleOutOfRange", {"--side-inset", "5", "--icon-scale", "-1"}, {},
                     [](Settings &s) {
                         // Out-of-range values are held at the ends of each setting's range: an
                         // inset of 5 becomes 0.28 and a scale of -1 becomes 0.75.
                         s.sideInset = 0.28;
                         s.iconScale = 0.75;
                     }},
        OverrideCase{"NotANumberIgnored", {"--icon-scale", "nan", "--side-inset", "inf"},
                     {{Settings::key(u"iconScale"), 0.9}}, [](Settings &) {}},
        OverrideCase{"Scroll", {"--scroll"}, {}, [](Settings &s) { s.viewMode = Settings::ViewMode::scroll; }},
        OverrideCase{"PinchThree", {"--pinch", "three"}, {{Settings::key(u"pinchGesture"), "four"}},
                     [](Settings &s) { s.pinchGesture = PinchGesture::three; }},
        OverrideCase{"PinchUnknownKeepsLoaded", {"--pinch", "seven"}, {{Settings::key(u"pinchGesture"), "four"}},
                     [](Settings &) {}},
        OverrideCase{"NoLaunchpadNames", {"--no-launchpad-names"}, {}, [](Settings &s) { s.useLaunchpadNames = false; }}),
    [](const ::testing::TestParamInfo<OverrideCase> &info) { return std::string(info.param.name); });

// Values read here rather than by the option parser: one line naming each,
// and the run goes on without it.
TEST(CommandLineOverridesLogTest, UnreadableLanguageOrPinchIsNamedAndIgnored)
{
    LogCapture log;
    CommandLineOverrides overrides(optionsOf({"--language", "xx", "--pinch", "bogus"}));
    // The language and pinch values are read only in applyTo(), so building the overrides logs
    // nothing.
    EXPECT_TRUE(log.lines().isEmpty()) << "nothing is read before applyTo()";
    Settings settings;
    overrides.applyTo(settings);
    EXPECT_EQ(log.lines(), (QStringList{"[options] unreadable value option=--language value=xx; ignored",
                                        "[options] unreadable value option=--pinch value=bogus; ignored"}));
    // Both values were ignored, so default settings stay default.
    EXPECT_EQ(settings, Settings());
    // With no readable language override, language() gives the settings' own language.
    EXPECT_EQ(overrides.language(settings), settings.language);
}

// What the user sets during the run is the user's from then on; every other
// override still holds.
TEST(CommandLineOverridesReleaseTest, AUsersChangeEndsThatOverrideAlone)
{
    Settings own;
    own.columns = 5;
    own.rows = 3;
    own.language = AppLanguage::fr;
    CommandLineOverrides overrides(optionsOf({"--columns", "9", "--scroll", "--language", "de"}));
    Settings inForce = own;
    overrides.applyTo(inForce);
    // Columns go from 5 to 9, so the page size changes; the rest of the test relies on this.
    ASSERT_TRUE(overrides.changesPageSize(inForce));
    EXPECT_EQ(overrides.language(inForce), AppLanguage::de);

    Settings changed = inForce;
    changed.dim = 0.5;
    // releaseChanged compares the settings before and after a user change and ends only the
    // overrides whose values changed.
    overrides.releaseChanged(inForce, changed);
    EXPECT_EQ(overrides.userSettings(changed).columns, 5) << "an unrelated change ends no override";
    EXPECT_EQ(overrides.userSettings(changed).dim, 0.5);

    Settings regridded = changed;
    regridded.columns = 6;
    // The user's change of columns ends the columns override, so the user's 6 is what remains and
    // the page size matches it again.
    overrides.releaseChanged(changed, regridded);
    EXPECT_EQ(overrides.userSettings(regridded).columns, 6);
    EXPECT_FALSE(overrides.changesPageSize(regridded));
    EXPECT_EQ(overrides.userSettings(regridded).viewMode, own.viewMode) << "the scroll override still holds";

    // A grid taken as the user's own even where it equals the override.
    CommandLineOverrides adopted(optionsOf({"--columns", "9", "--rows", "4"}));
    Settings adoptedInForce = own;
    adopted.applyTo(adoptedInForce);
    // releaseGrid keeps the overridden 9 by 4 as the user's own grid, even though the values stay
    // the same.
    adopted.releaseGrid();
    EXPECT_EQ(adopted.userSettings(adoptedInForce).columns, 9);
    EXPECT_EQ(adopted.userSettings(adoptedInForce).rows, 4);

    // The language override outlives a change of the language setting, until
    // it is let go.
    Settings relanguaged = regridded;
    relanguaged.language = AppLanguage::ja;
    // A change of the language setting alone does not end the language override.
    overrides.releaseChanged(regridded, relanguaged);
    EXPECT_EQ(overrides.language(relanguaged), AppLanguage::de);
    // Only releaseLanguage ends it, and the settings' language, ja here, takes effect.
    overrides.releaseLanguage();
    EXPECT_EQ(overrides.language(relanguaged), AppLanguage::ja);
}

} // namespace
