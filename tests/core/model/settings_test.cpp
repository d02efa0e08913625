/*
 * Checks how Settings reads, clamps, saves and names its values. It covers loading from an empty
 * store, loading one odd stored value per row, the constructor's own clamping, the typed keys that
 * save writes, and round trips through a memory store and through file stores that share one file.
 * It also checks the localised labels of the hot key, hot corner and view mode enumerations. File
 * tests run under TempHome, so defaults.json sits in a temporary home. Label tests switch the
 * interface language through L10n::setForTesting, and each sets zhHans again at its end.
 */
#include "localization/l10n.h"
#include "model/file_user_defaults.h"
#include "model/memory_user_defaults.h"
#include "model/settings.h"
#include "support/temp_env.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

// Non-finite values are fed in through the store, the constructor and the file. Each must come
// back as a default or a bound, not as itself.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();

TEST(SettingsTest, EmptyStoreLoadsTheDefaults)
{
    MemoryUserDefaults defaults;
    const Settings settings = Settings::load(defaults);
    EXPECT_EQ(settings, Settings());
    // 35 is the default 7 columns times 5 rows.
    EXPECT_EQ(settings.pageSize(), 35);
    EXPECT_EQ(settings.columns, 7);
    EXPECT_EQ(settings.rows, 5);
    EXPECT_DOUBLE_EQ(settings.dim, 0.34);
    EXPECT_EQ(settings.viewMode, Settings::ViewMode::pages);
    EXPECT_EQ(settings.hotKey, Settings::HotKeyPreset::optionSpace);
    EXPECT_EQ(settings.hotCorner, Settings::HotCorner::none);
    EXPECT_FALSE(settings.showHidden);
    EXPECT_TRUE(settings.animate && settings.showLabels && settings.useEventTap && settings.enableF4Shortcut);
    EXPECT_EQ(settings.pinchGesture, PinchGesture::off);
    EXPECT_TRUE(settings.hideOnSystemEvents);
    EXPECT_FALSE(settings.adoptImportGrid);
    EXPECT_DOUBLE_EQ(settings.sideInset, 0.16);
    EXPECT_DOUBLE_EQ(settings.iconScale, 1.0);
    EXPECT_TRUE(settings.useLaunchpadNames && settings.pureUninstall);
    EXPECT_EQ(settings.language, AppLanguage::system);
}

// One stored value and the field it must produce.
struct LoadCase
{
    const char *name;
    // The bare field name; Settings::key turns it into the full stored key.
    const char *field;
    QVariant stored;
    // Receives the loaded Settings and checks the one field the row is about.
    std::function<bool(const Settings &)> holds;
};

class SettingsLoadTest : public ::testing::TestWithParam<LoadCase>
{
};

TEST_P(SettingsLoadTest, ReadsClampsOrKeepsDefault)
{
    const LoadCase &c = GetParam();
    MemoryUserDefaults defaults;
    // If the write failed, load would see an empty store, and every row expecting a default would
    // pass for the wrong reason. ASSERT stops the test at that point.
    ASSERT_TRUE(defaults.setObject(Settings::key(QString::fromLatin1(c.field)), c.stored));
    const Settings settings = Settings::load(defaults);
    EXPECT_TRUE(c.holds(settings)) << "columns=" << settings.columns << " rows=" << settings.rows
                                   << " dim=" << settings.dim << " sideInset=" << settings.sideInset
                                   << " iconScale=" << settings.iconScale;
}

INSTANTIATE_TEST_SUITE_P(
    Clamping, SettingsLoadTest,
    ::testing::Values(
        LoadCase{"ColumnsAbove", "columns", 12, [](const Settings &s) { return s.columns == 10; }},
        LoadCase{"ColumnsBelow", "columns", 0, [](const Settings &s) { return s.columns == 4; }},
        LoadCase{"RowsBelow", "rows", 1, [](const Settings &s) { return s.rows == 3; }},
        LoadCase{"RowsAbove", "rows", 70, [](const Settings &s) { return s.rows == 7; }},
        LoadCase{"DimAbove", "dim", 0.9, [](const Settings &s) { return s.dim == 0.85; }},
        LoadCase{"DimZeroTaken", "dim", 0.0, [](const Settings &s) { return s.dim == 0.0; }},
        LoadCase{"DimNegative", "dim", -1.5, [](const Settings &s) { return s.dim == 0.0; }},
        LoadCase{"SideInsetAbove", "sideInset", 0.5, [](const Settings &s) { return s.sideInset == 0.28; }},
        LoadCase{"IconScaleBelow", "iconScale", 0.5, [](const Settings &s) { return s.iconScale == 0.75; }},
        LoadCase{"IconScaleInRange", "iconScale", 1.1, [](const Settings &s) { return s.iconScale == 1.1; }},
        LoadCase{"HugeIntegerSaturates", "columns", qint64(1) << 40, [](const Settings &s) { return s.columns == 10; }},
        LoadCase{"HugeNegativeInteger", "rows", -(qint64(1) << 40), [](const Settings &s) { return s.rows == 3; }},
        LoadCase{"HugeDoubleColumns", "columns", 1e300, [](const Settings &s) { return s.columns == 10; }},
        LoadCase{"FractionalColumnsTruncate", "columns", 7.9, [](const Settings &s) { return s.columns == 7; }},
        LoadCase{"IntegerForDouble", "dim", 0, [](const Settings &s) { return s.dim == 0.0; }},
        LoadCase{"NumericTextColumns", "columns", QString(" 8 "), [](const Settings &s) { return s.columns == 8; }}),
    [](const ::testing::TestParamInfo<LoadCase> &info) { return std::string(info.param.name); });

// An unusable stored number keeps the field's default instead of being clamped. A NaN columns
// gives 7, not 4 or 10, and a list stored for dim gives 0.34.
INSTANTIATE_TEST_SUITE_P(
    NonFinite, SettingsLoadTest,
    ::testing::Values(
        LoadCase{"ColumnsNaN", "columns", kNaN, [](const Settings &s) { return s.columns == 7; }},
        LoadCase{"RowsInfinity", "rows", kInfinity, [](const Settings &s) { return s.rows == 5; }},
        LoadCase{"DimNaN", "dim", kNaN, [](const Settings &s) { return s.dim == 0.34; }},
        LoadCase{"DimInfinity", "dim", kInfinity, [](const Settings &s) { return s.dim == 0.34; }},
        LoadCase{"SideInsetMinusInfinity", "sideInset", -kInfinity, [](const Settings &s) { return s.sideInset == 0.16; }},
        LoadCase{"IconScaleNaNText", "iconScale", QString("nan"), [](const Settings &s) { return s.iconScale == 1.0; }},
        LoadCase{"ColumnsNotANumber", "columns", QString("wide"), [](const Settings &s) { return s.columns == 7; }},
        LoadCase{"DimList", "dim", QVariantList{0.5}, [](const Settings &s) { return s.dim == 0.34; }}),
    [](const ::testing::TestParamInfo<LoadCase> &info) { return std::string(info.param.name); });

// Booleans take false, 0 and the text NO, and keep the default for other text. Enumerations match
// their raw strings exactly, case included. A number stored for hotKey or a language in the wrong
// case falls back to the default.
INSTANTIATE_TEST_SUITE_P(
    BooleansAndEnumerations, SettingsLoadTest,
    ::testing::Values(
        LoadCase{"AnimateFalseTaken", "animate", false, [](const Settings &s) { return !s.animate; }},
        LoadCase{"AnimateZero", "animate", 0, [](const Settings &s) { return !s.animate; }},
        LoadCase{"AnimateNoText", "animate", QString("NO"), [](const Settings &s) { return !s.animate; }},
        LoadCase{"AnimateGarbageKeepsDefault", "animate", QString("maybe"), [](const Settings &s) { return s.animate; }},
        LoadCase{"ShowHiddenTrue", "showHidden", true, [](const Settings &s) { return s.showHidden; }},
        LoadCase{"HotKeyExact", "hotKey", QString("f4"), [](const Settings &s) { return s.hotKey == Settings::HotKeyPreset::f4; }},
        LoadCase{"HotKeyUnknown", "hotKey", QString("hyper"),
                 [](const Settings &s) { return s.hotKey == Settings::HotKeyPreset::optionSpace; }},
        LoadCase{"HotKeyOtherCase", "hotKey", QString("ControlSpace"),
                 [](const Settings &s) { return s.hotKey == Settings::HotKeyPreset::optionSpace; }},
        LoadCase{"HotKeyNumber", "hotKey", 2, [](const Settings &s) { return s.hotKey == Settings::HotKeyPreset::optionSpace; }},
        LoadCase{"ViewModeScroll", "viewMode", QString("scroll"),
                 [](const Settings &s) { return s.viewMode == Settings::ViewMode::scroll; }},
        LoadCase{"HotCornerBottomRight", "hotCorner", QString("bottomRight"),
                 [](const Settings &s) { return s.hotCorner == Settings::HotCorner::bottomRight; }},
        LoadCase{"PinchFour", "pinchGesture", QString("four"), [](const Settings &s) { return s.pinchGesture == PinchGesture::four; }},
        LoadCase{"LanguageExact", "language", QString("zh-Hans"), [](const Settings &s) { return s.language == AppLanguage::zhHans; }},
        LoadCase{"LanguageNotLenient", "language", QString("EN"), [](const Settings &s) { return s.language == AppLanguage::system; }}),
    [](const ::testing::TestParamInfo<LoadCase> &info) { return std::string(info.param.name); });

TEST(SettingsTest, UnusableNumberIsLoggedOnce)
{
    MemoryUserDefaults defaults;
    // Written under the stored key directly, so load meets a NaN. The single captured log line
    // must name that key.
    defaults.setDouble(QStringLiteral("Tessellon.dim"), kNaN);
    LogCapture log;
    Settings::load(defaults);
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().contains(QStringLiteral("key=Tessellon.dim")));
}

TEST(SettingsTest, ConstructorClampsNumericFields)
{
    // 0 columns becomes 4 and an iconScale of 2.0 becomes 1.25.
    const Settings settings(0, 5, 0.34, Settings::ViewMode::pages, Settings::HotKeyPreset::optionSpace,
                            Settings::HotCorner::none, false, true, true, true, true, PinchGesture::off, true, false,
                            0.16, false, 2.0);
    EXPECT_EQ(settings.columns, 4);
    EXPECT_EQ(settings.iconScale, 1.25);
    // The parameter before iconScale is useLaunchpadNames.
    EXPECT_FALSE(settings.useLaunchpadNames);

    // The constructor gives a NaN dim the default but clamps an infinite one to 0.85. load, by
    // contrast, keeps 0.34 for an infinite stored dim.
    const Settings notANumber(7, 5, kNaN);
    EXPECT_EQ(notANumber.dim, 0.34);
    const Settings infinite(7, 5, kInfinity);
    EXPECT_EQ(infinite.dim, 0.85);
}

TEST(SettingsTest, SaveWritesNineteenTypedKeysAsHeld)
{
    Settings settings;
    settings.columns = 20; // assigned directly: not clamped, saved as is
    settings.dim = 0.5;
    settings.hotCorner = Settings::HotCorner::topLeft;
    settings.language = AppLanguage::ja;
    settings.animate = false;
    MemoryUserDefaults defaults;
    settings.save(defaults);

    const QVariantMap stored = defaults.dictionaryRepresentation();
    // save writes 19 keys, and each one is listed by Settings::allKeys.
    EXPECT_EQ(stored.keys().size(), 19);
    for (const QString &key : Settings::allKeys())
        EXPECT_TRUE(stored.contains(key)) << key.toStdString();
    // Whole-number fields are stored as qint64, doubles as double, booleans as bool, and
    // enumerations and language by their raw value strings.
    EXPECT_EQ(stored.value("Tessellon.columns"), QVariant(qint64(20)));
    EXPECT_EQ(stored.value("Tessellon.rows"), QVariant(qint64(5)));
    EXPECT_EQ(stored.value("Tessellon.dim"), QVariant(0.5));
    EXPECT_EQ(stored.value("Tessellon.iconScale"), QVariant(1.0));
    EXPECT_EQ(stored.value("Tessellon.animate"), QVariant(false));
    EXPECT_EQ(stored.value("Tessellon.hideOnSystemEvents"), QVariant(true));
    EXPECT_EQ(stored.value("Tessellon.viewMode"), QVariant(QStringLiteral("pages")));
    EXPECT_EQ(stored.value("Tessellon.hotKey"), QVariant(QStringLiteral("optionSpace")));
    EXPECT_EQ(stored.value("Tessellon.hotCorner"), QVariant(QStringLiteral("topLeft")));
    EXPECT_EQ(stored.value("Tessellon.pinchGesture"), QVariant(QStringLiteral("off")));
    EXPECT_EQ(stored.value("Tessellon.language"), QVariant(QStringLiteral("ja")));

    // load clamps the saved 20 down to 10, the bound that direct assignment skipped.
    EXPECT_EQ(Settings::load(defaults).columns, 10);
}

// Its columns, rows, dim, enumerations and language all differ from the defaults, so a round trip
// that lost one of them would fail the comparison.
Settings unusualSettings()
{
    return Settings(9, 4, 0.6, Settings::ViewMode::scroll, Settings::HotKeyPreset::commandShiftSpace,
                    Settings::HotCorner::bottomLeft, true, false, false, false, false, PinchGesture::system, false,
                    true, 0.02, false, 0.8, false, AppLanguage::de);
}

TEST(SettingsTest, RoundTripsThroughMemoryStore)
{
    MemoryUserDefaults defaults;
    unusualSettings().save(defaults);
    EXPECT_EQ(Settings::load(defaults), unusualSettings());
}

TEST(SettingsTest, PersistsAcrossFileStoreInstances)
{
    // TempHome points the file store at a temporary home; the path check below shows where the
    // file lands.
    TempHome home;
    {
        // The first store is destroyed at the closing brace, before the second is made, so the
        // second sees the values only through the file.
        FileUserDefaults first;
        unusualSettings().save(first);
    }
    FileUserDefaults second;
    EXPECT_EQ(second.filePath(), home.filePath(QStringLiteral("config/Tessellon/defaults.json")));
    EXPECT_EQ(Settings::load(second), unusualSettings());
    // Whole numbers stored as doubles come back equal too.
    Settings whole;
    whole.iconScale = 1.0;
    whole.dim = 0.0;
    whole.save(second);
    // A third store reads what the second one just saved.
    FileUserDefaults third;
    EXPECT_EQ(Settings::load(third), whole);
}

// Two launchers share the settings file, and each saves its whole record at
// every change of it. A launcher that changes one setting keeps what the other
// saved of the rest: at its first save, and at every one after it.
TEST(SettingsTest, TwoLaunchersSavingTheirRecordsKeepEachOthersChanges)
{
    TempHome home;
    {
        // Seeds the file with a full default record, so both stores below start from the same
        // saved state.
        FileUserDefaults seed;
        Settings().save(seed);
    }
    FileUserDefaults mine;
    FileUserDefaults theirs;
    // Each launcher loads its own copy through its own store, so shown never sees other.columns =
    // 9.
    Settings shown = Settings::load(mine);
    Settings other = Settings::load(theirs);

    other.columns = 9;
    other.save(theirs);
    shown.dim = 0.5;
    shown.save(mine);
    shown.animate = !shown.animate;
    // A second save from mine, after theirs has saved, must still keep columns 9. This checks the
    // later saves, not only the first one.
    shown.save(mine);

    // A fresh store reads what the three saves left in the file.
    const Settings saved = Settings::load(FileUserDefaults());
    EXPECT_EQ(saved.columns, 9);
    Settings expected;
    expected.columns = 9;
    expected.dim = 0.5;
    expected.animate = shown.animate;
    EXPECT_EQ(saved, expected);
}

TEST(SettingsTest, NonFiniteDoubleSavedToFileComesBackAsDefault)
{
    TempHome home;
    Settings settings;
    // Assigned directly, so no constructor clamping applies before save. Whatever reaches the
    // file, load must give back the defaults.
    settings.sideInset = kNaN;
    settings.dim = kInfinity;
    {
        FileUserDefaults first;
        settings.save(first);
    }
    FileUserDefaults second;
    const Settings loaded = Settings::load(second);
    EXPECT_EQ(loaded.sideInset, 0.16);
    EXPECT_EQ(loaded.dim, 0.34);
}

// One preset's raw string, key code, modifier mask and English label, compared exactly as given.
struct HotKeyCase
{
    Settings::HotKeyPreset preset;
    const char *rawValue;
    quint32 keyCode;
    quint32 modifiers;
    const char *englishLabel;
};

TEST(SettingsEnumerationTest, HotKeyPresets)
{
    L10n::setForTesting(AppLanguage::en);
    const HotKeyCase cases[] = {
        {Settings::HotKeyPreset::optionSpace, "optionSpace", 49, 2048, "⌥ Space"},
        {Settings::HotKeyPreset::f4, "f4", 118, 0, "F4"},
        {Settings::HotKeyPreset::commandShiftSpace, "commandShiftSpace", 49, 768, "⌘ ⇧ Space"},
        {Settings::HotKeyPreset::controlSpace, "controlSpace", 49, 4096, "⌃ Space"},
        {Settings::HotKeyPreset::disabled, "disabled", 0, 0, "Off"},
    };
    // The loop indexes allCases by row, so the count must be 5 and the table must follow allCases
    // order.
    ASSERT_EQ(Settings::HotKeyPreset::allCases().size(), 5);
    for (qsizetype i = 0; i < 5; ++i) {
        const HotKeyCase &c = cases[i];
        EXPECT_EQ(Settings::HotKeyPreset::allCases()[i], c.preset);
        EXPECT_EQ(c.preset.rawValue(), QString::fromUtf8(c.rawValue));
        EXPECT_EQ(Settings::HotKeyPreset::fromRawValue(QString::fromUtf8(c.rawValue)), c.preset);
        EXPECT_EQ(c.preset.keyCode(), c.keyCode);
        EXPECT_EQ(c.preset.modifiers(), c.modifiers);
        EXPECT_EQ(c.preset.label().toStdString(), c.englishLabel);
    }
    // Only the disabled label is checked in zhHans.
    L10n::setForTesting(AppLanguage::zhHans);
    EXPECT_EQ(Settings::HotKeyPreset(Settings::HotKeyPreset::disabled).label(), QStringLiteral("关闭"));
}

// The key's name is a word of the interface language, as every other text
// is; the modifier glyphs stay for the display to name.
TEST(SettingsEnumerationTest, TheSpaceKeyIsNamedInTheInterfaceLanguage)
{
    // The optionSpace label in seven languages: the ⌥ glyph is the same in every row, and only the
    // word for the key changes.
    const std::pair<AppLanguage, const char *> rows[] = {
        {AppLanguage::zhHans, "⌥ 空格"},    {AppLanguage::en, "⌥ Space"},    {AppLanguage::fr, "⌥ Espace"},
        {AppLanguage::de, "⌥ Leertaste"}, {AppLanguage::ja, "⌥ スペース"}, {AppLanguage::ru, "⌥ Пробел"},
        {AppLanguage::es, "⌥ Espacio"},
    };
    for (const auto &[language, label] : rows) {
        L10n::setForTesting(language);
        EXPECT_EQ(Settings::HotKeyPreset(Settings::HotKeyPreset::optionSpace).label().toStdString(), label)
            << language.rawValue().toStdString();
    }
    L10n::setForTesting(AppLanguage::de);
    // The word for the key also follows the language when several modifier glyphs come before it.
    EXPECT_EQ(Settings::HotKeyPreset(Settings::HotKeyPreset::commandShiftSpace).label(), QStringLiteral(u"⌘ ⇧ Leertaste"));
    L10n::setForTesting(AppLanguage::zhHans);
}

TEST(SettingsEnumerationTest, CornersAndViewModesFollowTheLanguage)
{
    L10n::setForTesting(AppLanguage::en);
    QStringList corners;
    // Builds raw=label pairs in allCases order, so one comparison checks the order, every raw
    // value and every English label.
    for (Settings::HotCorner corner : Settings::HotCorner::allCases())
        corners << corner.rawValue() + QLatin1Char('=') + corner.label();
    EXPECT_EQ(corners.join(u',').toStdString(),
              "none=Off,topLeft=Top left,topRight=Top right,bottomLeft=Bottom left,bottomRight=Bottom right");
    QStringList modes;
    for (Settings::ViewMode mode : Settings::ViewMode::allCases())
        modes << mode.rawValue() + QLatin1Char('=') + mode.label();
    EXPECT_EQ(modes.join(u',').toStdString(), "pages=Pages,scroll=Vertical scroll");
    L10n::setForTesting(AppLanguage::zhHans);
    EXPECT_EQ(Settings::ViewMode(Settings::ViewMode::scroll).label(), QStringLiteral("纵向滚动"));
    // fromRawValue is case-sensitive and gives no value for an unknown or empty string, rather
    // than falling back to a default.
    EXPECT_FALSE(Settings::HotCorner::fromRawValue(QStringLiteral("TopLeft")).has_value());
    EXPECT_FALSE(Settings::ViewMode::fromRawValue(QStringLiteral("")).has_value());
}

} // namespace
