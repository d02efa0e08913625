// The hint line draws its ideographic spaces as blanks of its own: where the
// label's face has the character, the line looks as Qt's own label draws it.
#include "launcher/hint_label.h"

#include <QFont>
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
