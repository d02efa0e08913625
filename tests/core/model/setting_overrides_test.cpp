// Values set for one run over the user's own settings: what is stored stays
// the user's, until the user sets a held field to something else.
#include "model/setting_overrides.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// One row: what the user changes while columns and viewMode are held, and the stored values
// expected after releaseChanged.
struct OverrideCase
{
    const char *name;
    // What the user changes while the overrides are in force.
    std::function<void(Settings &)> change;
    // The user's settings afterwards.
    int columns;
    int rows;
    Settings::ViewMode viewMode;
};

class SettingOverridesTest : public ::testing::TestWithParam<OverrideCase>
{
};

TEST_P(SettingOverridesTest, StoredValuesStayTheUsersUntilTheUserSetsThem)
{
    const OverrideCase &c = GetParam();
    Settings settings; // the user's own: 7 columns, 5 rows, pages
    SettingOverrides overrides;
    ASSERT_TRUE(overrides.isEmpty());
    // hold takes the settings and a member pointer and records that member's value at the call,
    // here the user's 7, before columns is overridden to 9.
    overrides.hold(settings, &Settings::columns);
    settings.columns = 9;
    overrides.hold(settings, &Settings::viewMode);
    settings.viewMode = Settings::ViewMode::scroll;
    // userSettings lays the recorded values over the held fields of the live settings, giving 7
    // and pages, while unheld fields such as rows pass through.
    EXPECT_EQ(overrides.userSettings(settings).columns, 7);
    EXPECT_EQ(overrides.userSettings(settings).viewMode, Settings::ViewMode::pages);

    const Settings before = settings;
    c.change(settings);
    // A held field the user set to a new value is released, and that value becomes the user's.
    // Setting it to the value it already has, 9 in HeldFieldSetToTheOverride, releases nothing.
    overrides.releaseChanged(before, settings);
    const Settings stored = overrides.userSettings(settings);
    EXPECT_EQ(stored.columns, c.columns);
    EXPECT_EQ(stored.rows, c.rows);
    EXPECT_EQ(stored.viewMode, c.viewMode);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingOverridesTest,
    ::testing::Values(
        OverrideCase{"NothingChanged", [](Settings &) {}, 7, 5, Settings::ViewMode::pages},
        OverrideCase{"AnotherFieldChanged", [](Settings &s) { s.rows = 6; }, 7, 6, Settings::ViewMode::pages},
        OverrideCase{"HeldFieldSetToTheOverride", [](Settings &s) { s.columns = 9; }, 7, 5, Settings::ViewMode::pages},
        OverrideCase{"HeldFieldSetAnew", [](Settings &s) { s.columns = 4; }, 4, 5, Settings::ViewMode::pages},
        OverrideCase{"BothHeldFieldsSetAnew",
                     [](Settings &s) {
                         s.columns = 8;
                         s.viewMode = Settings::ViewMode::pages;
                     },
                     8, 5, Settings::ViewMode::pages}),
    [](const ::testing::TestParamInfo<OverrideCase> &info) { return std::string(info.param.name); });

TEST(SettingOverrides, AReleasedFieldIsTheUsersAndASecondHoldKeepsTheFirstValue)
{
    Settings settings;
    SettingOverrides overrides;
    overrides.hold(settings, &Settings::columns);
    overrides.hold(settings, &Settings::rows);
    settings.columns = 9;
    settings.rows = 6;
    overrides.hold(settings, &Settings::columns); // the user's 7 stays aside
    EXPECT_TRUE(overrides.holds(&Settings::columns));
    EXPECT_EQ(overrides.userSettings(settings).columns, 7);

    // release drops the recorded value of that field alone, so columns now shows the live 9.
    overrides.release(&Settings::columns);
    EXPECT_FALSE(overrides.holds(&Settings::columns));
    EXPECT_EQ(overrides.userSettings(settings).columns, 9);
    EXPECT_EQ(overrides.userSettings(settings).rows, 5) << "only the released field";
    overrides.release(&Settings::rows);
    // isEmpty turns true once the last held field is released.
    EXPECT_TRUE(overrides.isEmpty());
}

} // namespace
