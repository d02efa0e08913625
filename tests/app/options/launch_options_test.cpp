/*
 * Checks how LaunchOptions turns a command line into settings. It covers parse, problems,
 * wantsHelp, usage, parseDropSimulation, the state-folder lookup, the raw-byte argument conversion
 * and the hand-over to a running launcher. Most suites are parameterised: each case struct carries
 * a name that gtest uses as the test suffix and that PrintTo prints, the input arguments, and the
 * expected result. Valued cases build their expectation by changing a default-constructed
 * LaunchOptions, so any field a case does not touch must stay at its default. Arguments are passed
 * through command() so that they start with an executable path, because the parser treats the
 * first element as the program's own name.
 */
#include "options/launch_options.h"

#include "foundation/native_path.h"
#include "options/rules/option_rules.h"
#include "support/temp_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Readable failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// The fields that differ from the defaults, for failure messages.
void PrintTo(const LaunchOptions &o, std::ostream *os)
{
    // A default-constructed baseline, so that only fields that differ are printed and a failure
    // message names just what went wrong.
    const LaunchOptions d;
    std::ostringstream out;
    // Formats an optional text field as a quoted string, or as nil when it holds no value.
    const auto text = [](const std::optional<QString> &v) { return v ? '"' + v->toStdString() + '"' : std::string("nil"); };
    // A generic lambda, so one helper serves every optional numeric field: int and double alike
    // are streamed through their own operator<<.
    const auto number = [](const auto &v) { std::ostringstream s; if (v) s << *v; else s << "nil"; return s.str(); };
// Each macro turns the field name into its printed label with #f. Flags are streamed as bools, so
// they show as 1 or 0.
#define FLAG(f) if (o.f != d.f) out << #f << "=" << o.f << " ";
#define TEXT(f) if (o.f != d.f) out << #f << "=" << text(o.f) << " ";
#define NUMBER(f) if (o.f != d.f) out << #f << "=" << number(o.f) << " ";
    // A field left out of these lists is never shown in a failure message, so each new
    // LaunchOptions field needs an entry here.
    FLAG(show) FLAG(showSettings) FLAG(page) FLAG(scroll) FLAG(openFolder) FLAG(folderPage) FLAG(dumpWindows)
    FLAG(noAnimation) FLAG(lockPage) FLAG(noHover) FLAG(importNative) FLAG(noEventTap) FLAG(listSources)
    FLAG(noLaunchpadNames) FLAG(editMode) FLAG(freezeJiggle) FLAG(editSafeUninstall) FLAG(editTapFirstBadge)
    FLAG(editViaOption) FLAG(editReleaseOption)
    NUMBER(slideProgress) NUMBER(dragProgress) NUMBER(slideDuration) NUMBER(columns) NUMBER(rows) NUMBER(sideInset)
    NUMBER(iconScale) NUMBER(settingsTab)
    TEXT(stateDirectory) TEXT(importSource) TEXT(importPath) TEXT(simulateTrigger) TEXT(pageInputSimulation)
    TEXT(dropSimulation) TEXT(pinchOverride) TEXT(uninstallPreview) TEXT(badgeSide) TEXT(language) TEXT(switchLanguage)
#undef FLAG
#undef TEXT
#undef NUMBER
    if (o.search != d.search)
        out << "search=\"" << o.search.toStdString() << "\" ";
    *os << "{ " << out.str() << "}";
}

namespace {

// Prepends an executable path because the parser skips the first element as the program's name.
// Without it the first option would be lost, as the bare "--help" check in the help test shows.
QStringList command(const QStringList &options)
{
    return QStringList{QStringLiteral("/usr/bin/tessellon")} + options;
}

// ---------------------------------------------------------------- flags

struct FlagCase
{
    // Used both as the gtest name suffix and as the printed case label, so it must be unique and
    // contain only letters, digits or underscores.
    const char *name;
    // The exact option text; the test also passes its upper-case form to prove that matching is
    // case-sensitive.
    const char *option;
    // A pointer to the bool member the option should set, so one test body can set and read any
    // flag.
    bool LaunchOptions::*field;
};

// Prints only the name, so a failure shows a readable label instead of the raw bytes of the
// struct.
void PrintTo(const FlagCase &c, std::ostream *os)
{
    *os << c.name;
}

class LaunchOptionsFlagTest : public ::testing::TestWithParam<FlagCase>
{
};

// Each flag sets its own field and nothing else, wherever it stands, and does
// not consume the argument after it.
TEST_P(LaunchOptionsFlagTest, SetsOnlyItsFieldAndConsumesNothing)
{
    // The flag is placed between two valued options. If it swallowed "--columns" as its own value,
    // or upset "--page 3" before it, page or columns would differ from the expectation.
    const FlagCase &c = GetParam();
    const LaunchOptions parsed =
        LaunchOptions::parse(command({QStringLiteral("--page"), QStringLiteral("3"), QString::fromLatin1(c.option),
                                      QStringLiteral("--columns"), QStringLiteral("6")}));
    LaunchOptions expected;
    // Sets the one flag through the member pointer. Every other flag stays false, so a flag that
    // also set a neighbour shows up as a mismatch.
    expected.*(c.field) = true;
    expected.page = 3;
    expected.columns = 6;
    // Compares the whole struct, so this also catches any side effect of the flag on unrelated
    // fields.
    EXPECT_EQ(parsed, expected);
    // Unknown letter case is no option.
    EXPECT_FALSE(LaunchOptions::parse(command({QString::fromLatin1(c.option).toUpper()})).*(c.field));
}

// One case per boolean option, eighteen in all. The name generator reuses FlagCase::name, so a
// failure reads as, for example,
// AllFlags/LaunchOptionsFlagTest.SetsOnlyItsFieldAndConsumesNothing/Show.
INSTANTIATE_TEST_SUITE_P(
    AllFlags, LaunchOptionsFlagTest,
    ::testing::Values(FlagCase{"Show", "--show", &LaunchOptions::show},
                      FlagCase{"Settings", "--settings", &LaunchOptions::showSettings},
                      FlagCase{"Scroll", "--scroll", &LaunchOptions::scroll},
                      FlagCase{"Folder", "--folder", &LaunchOptions::openFolder},
                      FlagCase{"DumpWindows", "--dump-windows", &LaunchOptions::dumpWindows},
                      FlagCase{"NoAnimation", "--no-animation", &LaunchOptions::noAnimation},
                      FlagCase{"LockPage", "--lock-page", &LaunchOptions::lockPage},
                      FlagCase{"NoHover", "--no-hover", &LaunchOptions::noHover},
                      FlagCase{"ImportNative", "--import-native", &LaunchOptions::importNative},
                      FlagCase{"NoEventTap", "--no-event-tap", &LaunchOptions::noEventTap},
                      FlagCase{"ListSources", "--list-sources", &LaunchOptions::listSources},
                      FlagCase{"NoLaunchpadNames", "--no-launchpad-names", &LaunchOptions::noLaunchpadNames},
                      FlagCase{"EditMode", "--edit-mode", &LaunchOptions::editMode},
                      FlagCase{"FreezeJiggle", "--freeze-jiggle", &LaunchOptions::freezeJiggle},
                      FlagCase{"EditSafeUninstall", "--edit-safe-uninstall", &LaunchOptions::editSafeUninstall},
                      FlagCase{"EditTapFirstBadge", "--edit-tap-first-badge", &LaunchOptions::editTapFirstBadge},
                      FlagCase{"EditViaOption", "--edit-via-option", &LaunchOptions::editViaOption},
                      FlagCase{"EditReleaseOption", "--edit-release-option", &LaunchOptions::editReleaseOption}),
    [](const ::testing::TestParamInfo<FlagCase> &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- valued options

struct ValueCase
{
    // The test-name suffix, so it must be unique within the suite.
    const char *name;
    // The options alone; the executable path is added by command() in the test body.
    QStringList arguments;
    // An empty lambda means the parse must give exactly the defaults, that is, the value was
    // rejected or ignored.
    std::function<void(LaunchOptions &)> expect; // applied to the defaults
};

void PrintTo(const ValueCase &c, std::ostream *os)
{
    *os << c.name;
}

class LaunchOptionsValueTest : public ::testing::TestWithParam<ValueCase>
{
};

// Starts from defaults, applies the case's edits, then compares against the parsed options as a
// whole.
TEST_P(LaunchOptionsValueTest, Parses)
{
    const ValueCase &c = GetParam();
    LaunchOptions expected;
    c.expect(expected);
    EXPECT_EQ(LaunchOptions::parse(command(c.arguments)), expected);
}

// Converts from UTF-8, so multi-byte literals such as the full-width digit case arrive as one code
// point rather than as several Latin-1 characters.
QStringList args(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list << QString::fromUtf8(item);
    return list;
}

// Groups, in order: good values, missing values, signed values, unreadable numbers, repeats and
// stray words. Integers accept an optional sign and decimal digits only. 9223372036854775808,
// which is 2^63 and one past the largest 64-bit value, is rejected. 9223372036854775807 and
// -9223372036854775808 are read and then clamped to the int range. Doubles accept exponent and hex
// forms ("1e-1" is 0.1, and "0x1p-2" is 1×2^-2 = 0.25), a leading dot, and infinities. A comma,
// surrounding blanks, trailing text and a double sign are rejected. An empty "--search" equals the
// default, while an empty "--state-dir" is kept as a present but empty value.
INSTANTIATE_TEST_SUITE_P(
    AllValues, LaunchOptionsValueTest,
    ::testing::Values(
        // Every valued option with a good value.
        ValueCase{"Page", args({"--page", "4"}), [](LaunchOptions &o) { o.page = 4; }},
        ValueCase{"Search", args({"--search", "sa fa"}), [](LaunchOptions &o) { o.search = "sa fa"; }},
        ValueCase{"FolderPage", args({"--folder-page", "2"}), [](LaunchOptions &o) { o.folderPage = 2; }},
        ValueCase{"SlideProgress", args({"--slide-progress", "0.5"}), [](LaunchOptions &o) { o.slideProgress = 0.5; }},
        ValueCase{"DragProgress", args({"--drag-progress", "-0.25"}), [](LaunchOptions &o) { o.dragProgress = -0.25; }},
        ValueCase{"SlideDuration", args({"--slide-duration", "1e-1"}), [](LaunchOptions &o) { o.slideDuration = 0.1; }},
        ValueCase{"Columns", args({"--columns", "9"}), [](LaunchOptions &o) { o.columns = 9; }},
        ValueCase{"Rows", args({"--rows", "+6"}), [](LaunchOptions &o) { o.rows = 6; }},
        ValueCase{"SideInset", args({"--side-inset", "0.2"}), [](LaunchOptions &o) { o.sideInset = 0.2; }},
        ValueCase{"IconScale", args({"--icon-scale", "1.1"}), [](LaunchOptions &o) { o.iconScale = 1.1; }},
        ValueCase{"StateDir", args({"--state-dir", "/tmp/s"}), [](LaunchOptions &o) { o.stateDirectory = "/tmp/s"; }},
        ValueCase{"ImportSource", args({"--import-source", "launchNext"}),
                  [](LaunchOptions &o) { o.importSource = "launchNext"; }},
        ValueCase{"ImportPath", args({"--import-path", "/x/db"}), [](LaunchOptions &o) { o.importPath = "/x/db"; }},
        ValueCase{"SimulateTrigger", args({"--simulate-trigger", "hotkey"}),
                  [](LaunchOptions &o) { o.simulateTrigger = "hotkey"; }},
        ValueCase{"SimulatePageInput", args({"--simulate-page-input", "wheel:-3"}),
                  [](LaunchOptions &o) { o.pageInputSimulation = "wheel:-3"; }},
        ValueCase{"SimulateDrop", args({"--simulate-drop", "a,b"}), [](LaunchOptions &o) { o.dropSimulation = "a,b"; }},
        ValueCase{"Pinch", args({"--pinch", "three"}), [](LaunchOptions &o) { o.pinchOverride = "three"; }},
        ValueCase{"UninstallPreview", args({"--uninstall-preview", "com.x"}),
                  [](LaunchOptions &o) { o.uninstallPreview = "com.x"; }},
        ValueCase{"BadgeSide", args({"--badge-side", "right"}), [](LaunchOptions &o) { o.badgeSide = "right"; }},
        ValueCase{"Language", args({"--language", "fr"}), [](LaunchOptions &o) { o.language = "fr"; }},
        ValueCase{"SettingsTab", args({"--settings-tab", "3"}), [](LaunchOptions &o) { o.settingsTab = 3; }},
        ValueCase{"SwitchLanguage", args({"--switch-language", "ja"}), [](LaunchOptions &o) { o.switchLanguage = "ja"; }},

        // Missing values: last argument, or followed by another option.
        ValueCase{"PageLast", args({"--page"}), [](LaunchOptions &) {}},
        ValueCase{"ColumnsBeforeOption", args({"--columns", "--show"}), [](LaunchOptions &o) { o.show = true; }},
        ValueCase{"SearchBeforeOption", args({"--search", "--show"}), [](LaunchOptions &o) { o.show = true; }},
        ValueCase{"TextBeforeOption", args({"--language", "--import-source", "appGrid"}),
                  [](LaunchOptions &o) { o.importSource = "appGrid"; }},
        ValueCase{"SearchEmpty", args({"--search", ""}), [](LaunchOptions &) {}},
        ValueCase{"StateDirEmpty", args({"--state-dir", ""}), [](LaunchOptions &o) { o.stateDirectory = ""; }},
        // A single hyphen starts a value, not an option.
        ValueCase{"NegativePage", args({"--page", "-2"}), [](LaunchOptions &o) { o.page = -2; }},
        ValueCase{"DashText", args({"--search", "-x"}), [](LaunchOptions &o) { o.search = "-x"; }},
        ValueCase{"NegativeColumnsKept", args({"--columns", "-3"}), [](LaunchOptions &o) { o.columns = -3; }},
        ValueCase{"FolderPageNegative", args({"--folder-page", "-3"}), [](LaunchOptions &) {}},

        // Values that are not numbers.
        ValueCase{"PageWord", args({"--page", "two"}), [](LaunchOptions &) {}},
        ValueCase{"FolderPageWord", args({"--folder-page", "x"}), [](LaunchOptions &) {}},
        ValueCase{"SettingsTabTrailingLetter", args({"--settings-tab", "2a"}), [](LaunchOptions &) {}},
        ValueCase{"ColumnsFraction", args({"--columns", "7.0"}), [](LaunchOptions &) {}},
        ValueCase{"ColumnsBlank", args({"--columns", " 7"}), [](LaunchOptions &) {}},
        ValueCase{"ColumnsHex", args({"--columns", "0x7"}), [](LaunchOptions &) {}},
        ValueCase{"RowsSignOnly", args({"--rows", "-"}), [](LaunchOptions &) {}},
        ValueCase{"RowsFullWidthDigit", args({"--rows", "７"}), [](LaunchOptions &) {}},
        ValueCase{"RowsBeyond64Bits", args({"--rows", "9223372036854775808"}), [](LaunchOptions &) {}},
        ValueCase{"PageWithin64BitsSaturates", args({"--page", "9223372036854775807"}),
                  [](LaunchOptions &o) { o.page = std::numeric_limits<int>::max(); }},
        ValueCase{"PageSmallest64Bits", args({"--page", "-9223372036854775808"}),
                  [](LaunchOptions &o) { o.page = std::numeric_limits<int>::min(); }},
        ValueCase{"SlideDecimalComma", args({"--slide-progress", "0,5"}), [](LaunchOptions &) {}},
        ValueCase{"SlideTrailingText", args({"--slide-progress", "0.5s"}), [](LaunchOptions &) {}},
        ValueCase{"SlideLeadingBlank", args({"--slide-progress", " 0.5"}), [](LaunchOptions &) {}},
        ValueCase{"SlideDoubleSign", args({"--slide-progress", "+-1"}), [](LaunchOptions &) {}},
        ValueCase{"SlideEmpty", args({"--slide-progress", ""}), [](LaunchOptions &) {}},
        ValueCase{"SlideHexLiteral", args({"--slide-progress", "0x1p-2"}), [](LaunchOptions &o) { o.slideProgress = 0.25; }},
        ValueCase{"SlideLeadingDot", args({"--slide-duration", ".5"}), [](LaunchOptions &o) { o.slideDuration = 0.5; }},
        ValueCase{"SlideHugeIsInfinite", args({"--slide-duration", "1e999"}),
                  [](LaunchOptions &o) { o.slideDuration = std::numeric_limits<double>::infinity(); }},
        ValueCase{"SlideInfinity", args({"--slide-duration", "-inf"}),
                  [](LaunchOptions &o) { o.slideDuration = -std::numeric_limits<double>::infinity(); }},

        // Repeated options: the first occurrence counts.
        ValueCase{"LanguageTwice", args({"--language", "de", "--language", "ja"}),
                  [](LaunchOptions &o) { o.language = "de"; }},
        ValueCase{"FirstMissingHidesSecond", args({"--page", "--show", "--page", "5"}),
                  [](LaunchOptions &o) { o.show = true; }},
        ValueCase{"FlagTwice", args({"--show", "--show"}), [](LaunchOptions &o) { o.show = true; }},

        // Values and words that are no option are ignored; order is free.
        ValueCase{"StrayWordsIgnored", args({"hello", "-show", "--unknown", "7", "--rows", "4", "--page", "1"}),
                  [](LaunchOptions &o) {
                      // Only these two are set. "-show" has a single hyphen, so it is not
                      // "--show", and the "7" after the unknown option is just a stray word, not
                      // taken as a value.
                      o.rows = 4;
                      o.page = 1;
                  }},
        ValueCase{"DoubleHyphenAloneIsNoValue", args({"--search", "--"}), [](LaunchOptions &) {}}),
    [](const ::testing::TestParamInfo<ValueCase> &info) { return std::string(info.param.name); });

// Even a list without the executable name yields defaults, so parse must cope with having no first
// element to skip.
TEST(LaunchOptionsParse, NoArgumentsAtAllGivesDefaults)
{
    EXPECT_EQ(LaunchOptions::parse(QStringList{}), LaunchOptions{});
    EXPECT_EQ(LaunchOptions::parse(command({})), LaunchOptions{});
}

// What the parser passes over is named, one text per argument.
struct ProblemCase
{
    // The test-name suffix for the case.
    const char *name;
    // The options passed after the executable path.
    QStringList arguments;
    // Expected messages in argument order: "unknown option=…", "unreadable value option=… value=…"
    // or "missing value option=…". An empty list means everything was understood.
    QStringList problems;
};

class LaunchOptionsProblemTest : public ::testing::TestWithParam<ProblemCase>
{
};

// problems is checked on its own, apart from parse, so its messages must follow the same rules
// about what counts as a value.
TEST_P(LaunchOptionsProblemTest, NamesWhatCannotBeRead)
{
    EXPECT_EQ(LaunchOptions::problems(command(GetParam().arguments)), GetParam().problems);
}

// The last case shows that "-x" after "--search" is read as the search text, not reported as an
// unknown option, because it has only one hyphen.
INSTANTIATE_TEST_SUITE_P(
    Cases, LaunchOptionsProblemTest,
    ::testing::Values(
        ProblemCase{"AllReadable", {"--columns", "7", "--icon-scale", "1.5", "--show", "--language", "de"}, {}},
        ProblemCase{"LettersForAWholeNumber", {"--columns", "abc"}, {"unreadable value option=--columns value=abc"}},
        ProblemCase{"LettersForANumber", {"--side-inset", "wide"}, {"unreadable value option=--side-inset value=wide"}},
        ProblemCase{"UnknownOption", {"--colums", "7"}, {"unknown option=--colums"}},
        ProblemCase{"MissingValue", {"--page", "--show"}, {"missing value option=--page"}},
        ProblemCase{"Several",
                    {"--bogus", "--rows", "1.5", "--settings-tab"},
                    {"unknown option=--bogus", "unreadable value option=--rows value=1.5",
                     "missing value option=--settings-tab"}},
        ProblemCase{"ValueLooksLikeAnOptionOfItsOwn", {"--search", "-x"}, {}}),
    [](const ::testing::TestParamInfo<ProblemCase> &info) { return std::string(info.param.name); });

// "--simulate-drop": the numbers of a drop, by slot, or by a pointer across a slot.
struct DropSpecCase
{
    // The test-name suffix for the case.
    const char *name;
    // Slash-separated numbers, optionally preceded by the word "pointer".
    QString spec;
    // nullopt when the whole spec must be rejected.
    std::optional<LaunchOptions::DropSimulation> expected;
};

void PrintTo(const DropSpecCase &c, std::ostream *os)
{
    *os << c.name;
}

class LaunchOptionsDropSpecTest : public ::testing::TestWithParam<DropSpecCase>
{
};

// Checks presence first with ASSERT_EQ, so the field comparisons below only dereference when both
// sides hold a value.
TEST_P(LaunchOptionsDropSpecTest, Parses)
{
    const DropSpecCase &c = GetParam();
    const std::optional<LaunchOptions::DropSimulation> parsed = LaunchOptions::parseDropSimulation(c.spec);
    ASSERT_EQ(parsed.has_value(), c.expected.has_value());
    if (!parsed)
        return;
    EXPECT_EQ(parsed->pointer, c.expected->pointer);
    EXPECT_EQ(parsed->page, c.expected->page);
    EXPECT_EQ(parsed->from, c.expected->from);
    EXPECT_EQ(parsed->to, c.expected->to);
    // The ratio is derived from a percentage, so it is compared within a few units of precision
    // instead of exactly.
    EXPECT_DOUBLE_EQ(parsed->ratio, c.expected->ratio);
}

using Drop = LaunchOptions::DropSimulation;

// Each Drop is listed as pointer, page, from, to, ratio. Three numbers give page/from/to with
// ratio 0.5; a fourth is a percentage, so 25 becomes 0.25. The percentage is clamped to the edges:
// 150 gives 1.0 and -5 gives 0.0. Empty parts and words are skipped, and "pointer" only counts in
// first place. Two or five numbers, a "+" sign, or 99999999999, which exceeds 2^31−1, reject the
// whole spec.
INSTANTIATE_TEST_SUITE_P(
    Cases, LaunchOptionsDropSpecTest,
    ::testing::Values(
        DropSpecCase{"BySlot", "1/0/3", Drop{false, 1, 0, 3, 0.5}},
        DropSpecCase{"ByPointerAcrossTheMiddle", "pointer/0/1/4", Drop{true, 0, 1, 4, 0.5}},
        DropSpecCase{"ByPointerAQuarterAcross", "pointer/0/1/4/25", Drop{true, 0, 1, 4, 0.25}},
        DropSpecCase{"PercentAboveAHundredIsTheFarEdge", "pointer/0/1/4/150", Drop{true, 0, 1, 4, 1.0}},
        DropSpecCase{"NegativePercentIsTheNearEdge", "0/1/4/-5", Drop{false, 0, 1, 4, 0.0}},
        // Checked against the pages when the drop runs, not here.
        DropSpecCase{"NegativeNumbersParse", "-1/0/2", Drop{false, -1, 0, 2, 0.5}},
        DropSpecCase{"EmptyPartsPassedOver", "0//1/2/", Drop{false, 0, 1, 2, 0.5}},
        DropSpecCase{"WordsPassedOver", "page/0/1/2", Drop{false, 0, 1, 2, 0.5}},
        DropSpecCase{"PointerOnlyAsThePrefix", "0/pointer/1/2", Drop{false, 0, 1, 2, 0.5}},
        DropSpecCase{"APlusSignIsNoNumber", "+0/1/2", std::nullopt},
        DropSpecCase{"TooFewNumbers", "pointer/0/1", std::nullopt},
        DropSpecCase{"TooManyNumbers", "0/1/2/3/4", std::nullopt},
        DropSpecCase{"BeyondAnInt", "0/1/99999999999", std::nullopt},
        DropSpecCase{"Empty", "", std::nullopt}),
    [](const ::testing::TestParamInfo<DropSpecCase> &info) { return std::string(info.param.name); });

// The usage text names each option the parser knows once, on a line of its
// own, with a placeholder exactly where the option takes a value.
TEST(LaunchOptionsUsage, EveryKnownOptionHasOneLine)
{
    // Blank lines are dropped so that a trailing newline adds no empty entry.
    const QStringList lines = LaunchOptions::usage().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList named;
    for (const QString &line : lines) {
        // Only lines that begin with two spaces and "--" are read as option lines. Headings,
        // descriptions and the short "-h" form are skipped.
        if (!line.startsWith(QLatin1String("  --")))
            continue;
        // simplified() collapses runs of blanks, so the option is always the first word and a
        // placeholder, if present, the second.
        const QStringList words = line.simplified().split(QLatin1Char(' '));
        const QString option = words.at(0);
        // Fails if the usage text lists an option twice.
        EXPECT_FALSE(named.contains(option)) << option.toStdString();
        named.append(option);
        // Only a valued option is missing its value when nothing follows.
        const bool valued = words.size() > 1 && words.at(1) == words.at(1).toUpper() && words.at(1).at(0).isLetter();
        // The second word counts as a value placeholder only when it is all upper case and starts
        // with a letter. Followed directly by "--show", a valued option must report a missing
        // value and a flag must report nothing, so the usage text and the parser cannot disagree
        // about which options take values.
        EXPECT_EQ(LaunchOptions::problems(command({option, QStringLiteral("--show")})).isEmpty(), !valued)
            << line.toStdString();
    }
    // The number of option lines; it must be updated with every option added to or removed from
    // the usage text.
    EXPECT_EQ(named.size(), 41);
    EXPECT_TRUE(named.contains(QStringLiteral("--help")));
}

TEST(LaunchOptionsUsage, HelpIsAskedForAnywhereButNotByAValue)
{
    // Each row pairs a command line (the executable path is added later) with whether it asks for
    // help.
    const struct
    {
        QStringList arguments;
        bool help;
    } rows[] = {
        {{QStringLiteral("--show"), QStringLiteral("--help")}, true},
        {{QStringLiteral("-h")}, true},
        {{QStringLiteral("--search"), QStringLiteral("help")}, false},
        // "-h" as a value is the value: a search for it, a file named so.
        {{QStringLiteral("--search"), QStringLiteral("-h")}, false},
        {{QStringLiteral("--import-path"), QStringLiteral("-h"), QStringLiteral("--show")}, false},
        {{QStringLiteral("--page"), QStringLiteral("-h")}, false},
        {{QStringLiteral("-style"), QStringLiteral("-h")}, false},
        // An option after a value, or where a value would be, is one.
        {{QStringLiteral("--search"), QStringLiteral("x"), QStringLiteral("-h")}, true},
        {{QStringLiteral("--search"), QStringLiteral("--help")}, true},
        {{QStringLiteral("--show"), QStringLiteral("-h")}, true},
    };
    // "-h" or "--help" asks for help wherever it stands as an option, but not where it fills an
    // option's value slot, as with "--search -h" or "--page -h".
    for (const auto &row : rows)
        EXPECT_EQ(LaunchOptions::wantsHelp(command(row.arguments)), row.help) << row.arguments.join(' ').toStdString();
    // A lone "--help" is in the program-name position and is skipped, so it does not ask for help.
    EXPECT_FALSE(LaunchOptions::wantsHelp(QStringList{QStringLiteral("--help")})) << "the executable's own name";
}

// NaN is accepted as a number. It is checked with isnan because NaN compares unequal even to
// itself, so EXPECT_EQ against an expected NaN would always fail.
TEST(LaunchOptionsParse, NotANumberIsKeptAsParsed)
{
    const LaunchOptions o = LaunchOptions::parse(command({QStringLiteral("--icon-scale"), QStringLiteral("nan")}));
    ASSERT_TRUE(o.iconScale.has_value());
    EXPECT_TRUE(std::isnan(*o.iconScale));
}

// Every valued option and flag in one command line. If any option took the wrong argument as its
// value, a later field would come out wrong.
TEST(LaunchOptionsParse, AllFortyOptionsTogether)
{
    // The argument list for all options at once.
    const LaunchOptions o = LaunchOptions::parse(command(args(
        {"--show", "--settings", "--page", "2", "--search", "q", "--scroll", "--folder", "--folder-page", "1",
         "--dump-windows", "--no-animation", "--lock-page", "--no-hover", "--slide-progress", "0.1",
         "--drag-progress", "0.2", "--slide-duration", "0.3", "--columns", "8", "--rows", "6", "--side-inset", "0.1",
         "--icon-scale", "0.9", "--state-dir", "s", "--import-native", "--import-source", "appGrid", "--import-path",
         "p", "--no-event-tap", "--simulate-trigger", "t", "--list-sources", "--simulate-page-input", "pi",
         "--simulate-drop", "d", "--pinch", "four", "--no-launchpad-names", "--uninstall-preview", "u", "--edit-mode",
         "--freeze-jiggle", "--edit-safe-uninstall", "--edit-tap-first-badge", "--badge-side", "left",
         "--edit-via-option", "--edit-release-option", "--language", "es", "--settings-tab", "4",
         "--switch-language", "ru"})));
    // All eighteen flags are expected together; a false one only shows as a failed conjunction
    // here, not by name.
    EXPECT_TRUE(o.show && o.showSettings && o.scroll && o.openFolder && o.dumpWindows && o.noAnimation && o.lockPage
                && o.noHover && o.importNative && o.noEventTap && o.listSources && o.noLaunchpadNames && o.editMode
                && o.freezeJiggle && o.editSafeUninstall && o.editTapFirstBadge && o.editViaOption
                && o.editReleaseOption);
    EXPECT_EQ(o.page, 2);
    EXPECT_EQ(o.search, "q");
    EXPECT_EQ(o.folderPage, 1);
    // Exact comparison holds because the parser and the compiler round the same decimal text to
    // the same nearest double.
    EXPECT_EQ(o.slideProgress, 0.1);
    EXPECT_EQ(o.dragProgress, 0.2);
    EXPECT_EQ(o.slideDuration, 0.3);
    EXPECT_EQ(o.columns, 8);
    EXPECT_EQ(o.rows, 6);
    EXPECT_EQ(o.sideInset, 0.1);
    EXPECT_EQ(o.iconScale, 0.9);
    EXPECT_EQ(o.stateDirectory, "s");
    EXPECT_EQ(o.importSource, "appGrid");
    EXPECT_EQ(o.importPath, "p");
    EXPECT_EQ(o.simulateTrigger, "t");
    EXPECT_EQ(o.pageInputSimulation, "pi");
    EXPECT_EQ(o.dropSimulation, "d");
    EXPECT_EQ(o.pinchOverride, "four");
    EXPECT_EQ(o.uninstallPreview, "u");
    EXPECT_EQ(o.badgeSide, "left");
    EXPECT_EQ(o.language, "es");
    EXPECT_EQ(o.settingsTab, 4);
    EXPECT_EQ(o.switchLanguage, "ru");
}

// ---------------------------------------------------------------- state directory

TEST(LaunchOptionsStateDirectory, OptionWinsOverEnvironment)
{
    // Without the option, the state folder comes from APP_STATE_DIR in the given environment.
    QProcessEnvironment env;
    env.insert(QStringLiteral("APP_STATE_DIR"), QStringLiteral("/env/state"));
    LaunchOptions o;
    // No state-dir option is set yet, so the environment value is used.
    EXPECT_EQ(o.effectiveStateDirectory(env), QStringLiteral("/env/state"));
    o.stateDirectory = QStringLiteral("/opt/state");
    // Once the option is set it wins, even though the environment still holds a value.
    EXPECT_EQ(o.effectiveStateDirectory(env), QStringLiteral("/opt/state"));
}

TEST(LaunchOptionsStateDirectory, RelativeAndEmptyPathsAreTakenFromTheCurrentDirectory)
{
    LaunchOptions o;
    o.stateDirectory = QStringLiteral("rel/state");
    // A relative option is joined to the current directory without resolving "." or "..".
    EXPECT_EQ(o.effectiveStateDirectory(QProcessEnvironment()), QDir::current().absoluteFilePath("rel/state"));
    // An empty option still names a directory: the current one.
    o.stateDirectory = QString();
    // A present but empty option still resolves to the current directory, unlike an empty
    // environment variable, which gives nullopt in the last state-folder test.
    EXPECT_EQ(o.effectiveStateDirectory(QProcessEnvironment()), QDir::currentPath());

    QProcessEnvironment env;
    env.insert(QStringLiteral("APP_STATE_DIR"), QStringLiteral("envrel"));
    // A relative environment value is joined to the current directory in the same way.
    EXPECT_EQ(LaunchOptions().effectiveStateDirectory(env), QDir::current().absoluteFilePath("envrel"));
}

// A path that is not UTF-8 (a folder made on another system) keeps its bytes
// from the command line to the state folder and to the hand-over line: with
// U+FFFD in their place it would name another folder, or none.
TEST(LaunchOptionsNativeBytes, PathsKeepTheirBytes)
{
    // Raw argv bytes, some of which are not valid UTF-8, as a process would receive them.
    const std::vector<std::string> raw{"tessellon",   "--state-dir", "/s/state\xff", "--import-path",
                                       "in\xfe.db", "--search",    "caf\xe9"};
    // arguments() must keep one entry per raw argument, each converting back to the exact same
    // bytes through NativePath::encode.
    const QStringList arguments = LaunchOptions::arguments(raw);
    ASSERT_EQ(arguments.size(), qsizetype(raw.size()));
    for (qsizetype i = 0; i < arguments.size(); ++i)
        EXPECT_EQ(NativePath::encode(arguments.at(i)).toStdString(), raw[size_t(i)]);

    // The parsed paths and the resolved state folder must also encode back to their original
    // bytes.
    const LaunchOptions o = LaunchOptions::parse(arguments);
    ASSERT_TRUE(o.stateDirectory && o.importPath);
    EXPECT_EQ(NativePath::encode(*o.stateDirectory), "/s/state\xff");
    EXPECT_EQ(NativePath::encode(*o.importPath), "in\xfe.db");
    const std::optional<QString> state = o.effectiveStateDirectory(QProcessEnvironment());
    ASSERT_TRUE(state);
    EXPECT_EQ(NativePath::encode(*state), "/s/state\xff");

    // The start directory also holds bytes that are not UTF-8. Without the executable, six entries
    // remain, and the two checked below are the values of "--state-dir" and "--import-path".
    const QStringList handedOver = LaunchOptions::forHandOver(arguments, NativePath::decode("/home/\xe9"));
    ASSERT_EQ(handedOver.size(), 6);
    EXPECT_EQ(NativePath::encode(handedOver.at(1)), "/s/state\xff");
    // The relative import path is joined to the start directory, and both parts keep their bytes.
    EXPECT_EQ(NativePath::encode(handedOver.at(3)), "/home/\xe9/in\xfe.db");
}

// $APP_STATE_DIR as the bytes the process was given: the folder that the
// single instance's key names too.
TEST(LaunchOptionsNativeBytes, EnvironmentStateFolderKeepsItsBytes)
{
    // A QString could not carry the raw bytes, so the variable is written with qputenv below.
    ScopedEnv env;
    env.set("APP_STATE_DIR", QString());
    qputenv("APP_STATE_DIR", QByteArray("/s/env\xff"));
    // systemEnvironment() reads the live process environment, so it sees the bytes written just
    // above.
    const std::optional<QString> state = LaunchOptions().effectiveStateDirectory(QProcessEnvironment::systemEnvironment());
    ASSERT_TRUE(state);
    EXPECT_EQ(NativePath::encode(*state), "/s/env\xff");
}

// A relative state folder, started from a folder whose name is not UTF-8.
TEST(LaunchOptionsNativeBytes, RelativeStateFolderKeepsTheCurrentFoldersBytes)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // A folder name ending in a byte that is not valid UTF-8, built as bytes under the temporary
    // directory.
    const QByteArray folder = QFile::encodeName(root.path()) + "/start\xff";
    // Made with POSIX mkdir so the name reaches the kernel as bytes, without going through
    // QString.
    if (::mkdir(folder.constData(), 0700) != 0) {
        // A file system that takes only UTF-8 names cannot hold such a folder.
        if (errno == EILSEQ || errno == EINVAL)
            GTEST_SKIP() << "this file system takes only UTF-8 names";
        // Any other mkdir error is a real failure, so its reason is printed.
        FAIL() << std::strerror(errno);
    }
    const QString before = QDir::currentPath();
    // The POSIX chdir takes the bytes directly; the test then runs from inside the unusual folder.
    ASSERT_EQ(::chdir(folder.constData()), 0);
    LaunchOptions o;
    o.stateDirectory = QStringLiteral("state");
    // The result is taken while the process is still inside that folder.
    const std::optional<QString> state = o.effectiveStateDirectory(QProcessEnvironment());
    // The old directory is restored and the folder removed before any assertion. A failing ASSERT
    // would return at once and would otherwise leave the process inside a folder meant to be
    // deleted.
    QDir::setCurrent(before);
    ::rmdir(folder.constData());
    ASSERT_TRUE(state);
    // The relative "state" must be joined to the current folder's true bytes.
    EXPECT_EQ(NativePath::encode(*state), folder + "/state");
}

TEST(LaunchOptionsStateDirectory, EmptyOrMissingEnvironmentMeansNone)
{
    // With APP_STATE_DIR absent and no option, there is no state folder.
    QProcessEnvironment env;
    EXPECT_EQ(LaunchOptions().effectiveStateDirectory(env), std::nullopt);
    env.insert(QStringLiteral("APP_STATE_DIR"), QString());
    // An empty variable counts the same as an absent one.
    EXPECT_EQ(LaunchOptions().effectiveStateDirectory(env), std::nullopt);
}

} // namespace

namespace {

// What a later start hands to the running launcher: its options without the
// executable, paths joined to the directory it was started in (as written:
// "." and ".." are the kernel's to resolve), and which of its options the
// running launcher leaves undone.
TEST(LaunchOptionsHandOver, PathsBecomeAbsoluteAndTheRestIsNamed)
{
    // Given without command(); "tessellon" in first place plays the executable name.
    const QStringList arguments{QStringLiteral("tessellon"),     QStringLiteral("--import-path"),
                                QStringLiteral("stores/../a.db"), QStringLiteral("--import-source"),
                                QStringLiteral("launchNext"),    QStringLiteral("--state-dir"),
                                QStringLiteral("./state/.."),    QStringLiteral("--columns"),
                                QStringLiteral("5"),             QStringLiteral("--settings"),
                                QStringLiteral("--no-animation"), QStringLiteral("--columns"),
                                QStringLiteral("6")};
    // The executable is dropped, order and repeats are kept, and only the two path values are
    // joined to "/home/u/work". Their "." and ".." stay exactly as written.
    EXPECT_EQ(LaunchOptions::forHandOver(arguments, QStringLiteral("/home/u/work")),
              (QStringList{QStringLiteral("--import-path"), QStringLiteral("/home/u/work/stores/../a.db"),
                           QStringLiteral("--import-source"), QStringLiteral("launchNext"),
                           QStringLiteral("--state-dir"), QStringLiteral("/home/u/work/./state/.."),
                           QStringLiteral("--columns"), QStringLiteral("5"), QStringLiteral("--settings"),
                           QStringLiteral("--no-animation"), QStringLiteral("--columns"), QStringLiteral("6")}));
    // The options the running launcher does not carry out, each named once and in order of first
    // appearance, even though "--columns" appears twice.
    EXPECT_EQ(LaunchOptions::notHandedOver(arguments),
              (QStringList{QStringLiteral("--columns"), QStringLiteral("--no-animation")}));

    // An absolute path stays; a missing value swallows nothing.
    EXPECT_EQ(LaunchOptions::forHandOver({QStringLiteral("tessellon"), QStringLiteral("--import-path"),
                                          QStringLiteral("/x/y.db")},
                                         QStringLiteral("/elsewhere")),
              (QStringList{QStringLiteral("--import-path"), QStringLiteral("/x/y.db")}));
    // The missing value is not filled in from "--show", and nothing is joined to the directory.
    EXPECT_EQ(LaunchOptions::forHandOver({QStringLiteral("tessellon"), QStringLiteral("--import-path"),
                                          QStringLiteral("--show")},
                                         QStringLiteral("/elsewhere")),
              (QStringList{QStringLiteral("--import-path"), QStringLiteral("--show")}));
    // With only the executable there is nothing to hand over.
    EXPECT_TRUE(LaunchOptions::forHandOver({QStringLiteral("tessellon")}, QStringLiteral("/")).isEmpty());
    // "--show", "--settings-tab 2" and "--import-native" are all carried out by the running
    // launcher, so none is named.
    EXPECT_TRUE(LaunchOptions::notHandedOver({QStringLiteral("tessellon"), QStringLiteral("--show"),
                                              QStringLiteral("--settings-tab"), QStringLiteral("2"),
                                              QStringLiteral("--import-native")})
                    .isEmpty());
}

struct HandedOverValueCase
{
    // The test-name suffix for the case.
    const char *name;
    // The options passed after the executable path.
    QStringList options;
    // Each option expected to be named as not carried out, once each and in argument order; empty
    // when all are applied.
    QStringList notApplied;
};

void PrintTo(const HandedOverValueCase &c, std::ostream *os)
{
    *os << c.name;
}

class LaunchOptionsHandOverValueTest : public ::testing::TestWithParam<HandedOverValueCase>
{
};

// An option the running launcher carries out, given without its value or
// with one it cannot read, is not carried out: the later start names it and
// ends with status 2 rather than say it handed over all it was given. A
// "--state-dir" without a folder found the launcher of the state taken by
// itself, not the one meant.
TEST_P(LaunchOptionsHandOverValueTest, IsNamedAsNotApplied)
{
    // notHandedOver is given the full command line, with the executable path in first place.
    const QStringList arguments = command(GetParam().options);
    EXPECT_EQ(LaunchOptions::notHandedOver(arguments), GetParam().notApplied);
    std::vector<std::string> bytes;
    for (const QString &argument : arguments)
        bytes.push_back(argument.toStdString());
    // The byte-level rule must agree with notHandedOver: status 0 when nothing is named and 2
    // otherwise. The arguments are converted with toStdString, so they reach it as UTF-8 bytes.
    EXPECT_EQ(option_rules::handedOverStatus(bytes), GetParam().notApplied.isEmpty() ? 0 : 2);
}

// A valued option that the running launcher carries out is named when its value is missing or, for
// "--settings-tab", not a whole number within 64 bits. A leading "+", the smallest 64-bit value
// and a lone "-" are accepted as values.
INSTANTIATE_TEST_SUITE_P(
    Options, LaunchOptionsHandOverValueTest,
    ::testing::Values(
        HandedOverValueCase{"StateDirLast", args({"--import-native", "--state-dir"}), args({"--state-dir"})},
        HandedOverValueCase{"StateDirBeforeAnImport", args({"--state-dir", "--import-path", "/x/a.db"}),
                            args({"--state-dir"})},
        HandedOverValueCase{"ImportPathBeforeShow", args({"--import-path", "--show"}), args({"--import-path"})},
        HandedOverValueCase{"ImportSourceLast", args({"--import-source"}), args({"--import-source"})},
        HandedOverValueCase{"SettingsTabLast", args({"--settings", "--settings-tab"}), args({"--settings-tab"})},
        HandedOverValueCase{"NamedOnceAmongOthers", args({"--state-dir", "--columns", "--state-dir"}),
                            args({"--state-dir", "--columns"})},
        HandedOverValueCase{"SettingsTabWord", args({"--settings", "--settings-tab", "two"}), args({"--settings-tab"})},
        HandedOverValueCase{"SettingsTabFraction", args({"--settings-tab", "1.5"}), args({"--settings-tab"})},
        HandedOverValueCase{"SettingsTabSignTwice", args({"--settings-tab", "+-1"}), args({"--settings-tab"})},
        HandedOverValueCase{"SettingsTabBeyond64Bits", args({"--settings-tab", "9223372036854775808"}),
                            args({"--settings-tab"})},
        HandedOverValueCase{"SettingsTabSigned", args({"--settings", "--settings-tab", "+2"}), {}},
        HandedOverValueCase{"SettingsTabSmallest64Bits", args({"--settings-tab", "-9223372036854775808"}), {}},
        HandedOverValueCase{"FirstHasItsValue", args({"--state-dir", "/s", "--settings-tab", "1", "--settings"}), {}},
        HandedOverValueCase{"DashValueIsAValue", args({"--import-path", "-"}), {}}),
    [](const ::testing::TestParamInfo<HandedOverValueCase> &info) { return std::string(info.param.name); });

// "link/../store.db" where link is a symbolic link into another folder: the
// kernel resolves ".." from the link's target, so the handed-over path must
// open that folder's neighbour, not the store.db beside the link.
TEST(LaunchOptionsHandOver, PathThroughASymbolicLinkOpensWhatTheKernelWould)
{
    // Layout: work/link points to elsewhere/inner, and there are two store.db files with different
    // contents. One is beside the link and one is where the kernel's ".." from the link's target
    // leads.
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QDir root(scratch.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("work")));
    ASSERT_TRUE(root.mkpath(QStringLiteral("elsewhere/inner")));
    ASSERT_TRUE(QFile::link(scratch.filePath(QStringLiteral("elsewhere/inner")),
                            scratch.filePath(QStringLiteral("work/link"))));
    // A write counts as done only if the file opened and every byte was written.
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    ASSERT_TRUE(write(scratch.filePath(QStringLiteral("elsewhere/store.db")), "behind the link"));
    ASSERT_TRUE(write(scratch.filePath(QStringLiteral("work/store.db")), "beside the link"));

    const QString work = scratch.filePath(QStringLiteral("work"));
    // The relative path must be handed over as written. Lexically folding "link/.." would turn it
    // into work/store.db, the wrong file.
    const QStringList handedOver = LaunchOptions::forHandOver(
        {QStringLiteral("tessellon"), QStringLiteral("--import-path"), QStringLiteral("link/../store.db")}, work);
    ASSERT_EQ(handedOver.size(), 2);
    EXPECT_EQ(handedOver.at(1), work + QStringLiteral("/link/../store.db"));

    // What this start itself would open: the relative path from its own directory.
    const int directory = ::open(QFile::encodeName(work).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(directory, 0);
    QFile kernel;
    // The QFile takes over the descriptor from openat and closes it itself. A failed openat
    // returns -1, which makes this open fail.
    ASSERT_TRUE(kernel.open(::openat(directory, "link/../store.db", O_RDONLY | O_CLOEXEC), QIODevice::ReadOnly,
                            QFileDevice::AutoCloseHandle));
    ::close(directory);
    const QByteArray expected = kernel.readAll();
    // The kernel resolved ".." from the link's target, reaching elsewhere/store.db.
    ASSERT_EQ(expected, QByteArray("behind the link"));
    QFile opened(handedOver.at(1));
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    // The handed-over absolute path must open the same file the kernel chose for the relative one.
    EXPECT_EQ(opened.readAll(), expected);
}

} // namespace
