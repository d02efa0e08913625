/*
 * Checks, per case, that LabelElision::elided cuts a name at the same place as Qt's own right
 * elision but drops the spaces before the ellipsis, for example "Quiet " plus ellipsis becomes
 * "Quiet" plus ellipsis. A cut inside a word, a name that fits, and a name already ending in an
 * ellipsis come out as Qt gives them. Each case first asserts what Qt alone gives, so that a font
 * with other metrics stops at that precondition rather than failing the elision itself.
 */
#include "tiles/label_elision.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>

namespace {

// The one-character ellipsis that Qt's elidedText appends, so the expected strings match its
// output character for character.
const QString kEllipsis(QChar(0x2026));

struct ElisionCase
{
    const char *name;
    QString text;
    // The label is as wide as this line, as Qt's own shortening gives it.
    QString widthOf;
    QString shown;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const ElisionCase &c, std::ostream *os)
{
    *os << c.name;
}

class LabelElisionTest : public ::testing::TestWithParam<ElisionCase>
{
};

TEST_P(LabelElisionTest, ShowsTheNameCutAsTheLauncherCutsItsLines)
{
    const ElisionCase &c = GetParam();
    QFont font;
    font.setPixelSize(12);
    const QFontMetricsF metrics(font);
    // This is a quarter pixel over the line's own advance, so the line still fits after
    // floating-point rounding; the assertion below checks that Qt stops exactly there.
    const qreal width = metrics.horizontalAdvance(c.widthOf) + 0.25;
    // What Qt's shortening alone gives for this width.
    ASSERT_EQ(metrics.elidedText(c.text, Qt::ElideRight, width).toStdString(), c.widthOf.toStdString());
    const QString shown = LabelElision::elided(metrics, c.text, width);
    EXPECT_EQ(shown.toStdString(), c.shown.toStdString());
    // Dropping spaces only shortens the text, so the result must still fit the width.
    EXPECT_LE(metrics.horizontalAdvance(shown), width);
}

// The case names double as test names, so each must be a valid gtest identifier and unique.
INSTANTIATE_TEST_SUITE_P(
    Cuts, LabelElisionTest,
    ::testing::Values(ElisionCase{"AfterASpace", QStringLiteral("Quiet Notes Studio"),
                                  QStringLiteral("Quiet ") + kEllipsis, QStringLiteral("Quiet") + kEllipsis},
                      ElisionCase{"AfterSeveralSpaces", QStringLiteral("Quiet   Notes Studio"),
                                  QStringLiteral("Quiet   ") + kEllipsis, QStringLiteral("Quiet") + kEllipsis},
                      ElisionCase{"InAWord", QStringLiteral("Bright Photos"), QStringLiteral("Brig") + kEllipsis,
                                  QStringLiteral("Brig") + kEllipsis},
                      ElisionCase{"NotAtAll", QStringLiteral("Mail"), QStringLiteral("Mail"), QStringLiteral("Mail")},
                      ElisionCase{"ANameEndingInAnEllipsisThatFits", QStringLiteral("Wait ") + kEllipsis,
                                  QStringLiteral("Wait ") + kEllipsis, QStringLiteral("Wait ") + kEllipsis}),
    [](const ::testing::TestParamInfo<ElisionCase> &info) { return std::string(info.param.name); });

} // namespace
