/*
 * Checks formatTemplate, which expands printf-like patterns. %@ takes text, %d takes integers with
 * or without l, ll or z, %.Nf gives fixed decimals and %% gives a percent sign. Arguments are
 * never expanded again, and a conversion with no argument or of an unknown kind stays as written.
 * NaN given to %d gives 0, and 1e300 is clamped to the largest 64-bit integer.
 */
#include "foundation/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// One case: a name for the test, the pattern, its arguments in order and the exact text expected.
struct FormatCase
{
    const char *name;
    QString pattern;
    std::vector<FormatArg> args;
    QString expected;
};

class FormatTemplateTest : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(FormatTemplateTest, Expands)
{
    const FormatCase &c = GetParam();
    EXPECT_EQ(formatTemplate(c.pattern, c.args).toStdString(), c.expected.toStdString());
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Each case runs as its own test named after its name field, so a failing case reports by name.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatTemplateTest,
    ::testing::Values(
        FormatCase{"TextAndInteger", "[drop] id=%@ slot=%d", {QString("app:x"), 3}, "[drop] id=app:x slot=3"},
        FormatCase{"LongModifiers", "%ld %lld %zd", {1, 2, 3}, "1 2 3"},
        FormatCase{"Fixed", "t=%.3f v=%.0f p=%f", {0.12345, 2.5, 1.0}, "t=0.123 v=2 p=1.000000"},
        FormatCase{"NaNAndInfinity", "%.2f %.2f %d", {kNaN, std::numeric_limits<double>::infinity(), kNaN}, "nan inf 0"},
        FormatCase{"PercentEscape", "100%% %@", {QString("done")}, "100% done"},
        FormatCase{"ArgumentsAreData", "%@", {QString("%d %@ %n")}, "%d %@ %n"},
        FormatCase{"MissingArgumentKeptLiterally", "%@ and %d", {QString("a")}, "a and %d"},
        FormatCase{"UnknownConversionKept", "%s %x %", {QString("a")}, "%s %x %"},
        FormatCase{"IntegerAsText", "%@", {42}, "42"},
        FormatCase{"NonAscii", "%d 个应用（%@）", {10, QString("A、B")}, "10 个应用（A、B）"},
        FormatCase{"HugeDoubleToInteger", "%d", {1e300}, "9223372036854775807"},
        // A Boolean is a number to %d and %f, as printf promotes it, and a word to %@.
        FormatCase{"BooleanAsInteger", "[input] permission=%d/%d", {true, false}, "[input] permission=1/0"},
        FormatCase{"BooleanAsFixed", "%.1f %.1f", {true, false}, "1.0 0.0"},
        FormatCase{"BooleanAsText", "%@ %@", {true, false}, "true false"}),
    [](const ::testing::TestParamInfo<FormatCase> &info) { return std::string(info.param.name); });

} // namespace
