// The hint line draws its ideographic spaces as blanks of its own: where the
// label's face has the character, the line looks as Qt's own label draws it.
#include "launcher/hint_label.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

namespace {

QImage drawn(QLabel &label, const QString &text, const QFont &font, QSize size)
{
    label.setFont(font);
    label.setAlignment(Qt::AlignCenter);
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label.setPalette(palette);
    label.setText(text);
    label.resize(size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The columns and rows that hold ink, as a box.
QRect inkOf(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) > 40)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// `text` in `family` at 12 pixels, by Qt's label or by the hint's.
QImage drawnIn(const char *family, const QString &text, bool hint)
{
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(12);
    QLabel plain;
    HintLabel hinted;
    return drawn(hint ? hinted : plain, text, font, QSize(1000, 20));
}

struct HintRow
{
    const char *name;
    const char16_t *text;
};

void PrintTo(const HintRow &row, std::ostream *os)
{
    *os << row.name;
}

class HintLabelLooks : public testing::TestWithParam<HintRow>
{
};

TEST_P(HintLabelLooks, AsQtsLabelWhereTheFaceHasTheSpace)
{
    const QString text = QString::fromUtf16(GetParam().text);
    const QImage expected = drawnIn("Noto Sans CJK SC", text, false);
    ASSERT_FALSE(inkOf(expected).isEmpty());
    EXPECT_EQ(drawnIn("Noto Sans CJK SC", text, true), expected);
}

// A Latin face has no ideographic space: Qt's label takes it from the Han
// face, one em wide, and so does the hint's blank. The letters stand where
// they stood (only the line's height, and so its baseline, may differ).
TEST_P(HintLabelLooks, AsWideAsQtsLabelWhereTheFaceLacksTheSpace)
{
    const QString text = QString::fromUtf16(GetParam().text);
    const QRect expected = inkOf(drawnIn("DejaVu Sans", text, false));
    const QRect actual = inkOf(drawnIn("DejaVu Sans", text, true));
    EXPECT_EQ(actual.left(), expected.left());
    EXPECT_EQ(actual.right(), expected.right());
    EXPECT_LE(std::abs(actual.top() - expected.top()), 1) << expected.top() << " " << actual.top();
}

INSTANTIATE_TEST_SUITE_P(
    Languages, HintLabelLooks,
    testing::Values(HintRow{"english", u"Alt+Space to open　·　Esc to close　·　Drag to reorder　·　Right-click for more"},
                    HintRow{"chinese", u"Alt+Space 唤起　·　Esc 退出　·　拖动排序　·　右键更多"},
                    HintRow{"japanese", u"Escで閉じる　·　ドラッグで並べ替え　·　右クリックでその他の操作"},
                    HintRow{"leading", u"　·　Esc"}),
    [](const testing::TestParamInfo<HintRow> &info) { return std::string(info.param.name); });

} // namespace

// A line wider than the label (German on a screen 1024 pixels wide) is set
// smaller, and past the smallest size it ends in an ellipsis: its ink stays
// inside the label, with its beginning, where Qt's centred line would lose
// both ends.
struct FitRow
{
    const char *name;
    int width;
    // What the label draws: the text given, smaller; or its beginning and an
    // ellipsis, at the smallest size.
    bool whole;
};

void PrintTo(const FitRow &row, std::ostream *os)
{
    *os << row.name;
}

class HintLabelFits : public testing::TestWithParam<FitRow>
{
};

TEST_P(HintLabelFits, ALineWiderThanTheLabelStaysInsideIt)
{
    const QString text = QString::fromUtf16(
        u"Alt+Leertaste wird von einem anderen Programm verwendet, bitte in den Einstellungen ein anderes "
        u"Tastenkürzel wählen\u3000·\u3000Esc zum Schließen\u3000·\u3000Ziehen zum Sortieren\u3000·\u3000"
        u"Rechtsklick für mehr");
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(12);
    HintLabel label;
    const QImage image = drawn(label, text, font, QSize(GetParam().width, 20));
    ASSERT_GT(QFontMetricsF(font).horizontalAdvance(text), GetParam().width) << "the line fits as it is";

    const QRect ink = inkOf(image);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GT(ink.left(), 0) << "the line's beginning is cut off";
    EXPECT_LT(ink.right(), GetParam().width - 1) << "the line's end is cut off";
    const HintLabel::Fitted fitted = label.fitted();
    EXPECT_LT(fitted.font.pixelSize(), 12);
    EXPECT_GE(fitted.font.pixelSize(), 9);
    EXPECT_EQ(label.text(), text) << "the text given stays";
    if (GetParam().whole) {
        EXPECT_EQ(fitted.text, text);
    } else {
        EXPECT_TRUE(fitted.text.startsWith(QStringLiteral("Alt+Leertaste wird"))) << fitted.text.toStdString();
        EXPECT_TRUE(fitted.text.endsWith(QChar(0x2026))) << fitted.text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, HintLabelFits,
                         testing::Values(FitRow{"SmallerOnAScreen1024Wide", 1024, true},
                                         FitRow{"EndedByAnEllipsisOnANarrowWindow", 480, false}),
                         [](const testing::TestParamInfo<FitRow> &info) { return std::string(info.param.name); });

// A line the label holds is drawn as it is, at its size.
TEST(HintLabelFit, ALineTheLabelHoldsIsDrawnAsItIs)
{
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(12);
    HintLabel label;
    const QString text = QString::fromUtf16(u"Esc to close\u3000·\u3000Drag to reorder");
    drawn(label, text, font, QSize(1024, 20));
    EXPECT_EQ(label.fitted().text, text);
    EXPECT_EQ(label.fitted().font.pixelSize(), 12);
}
