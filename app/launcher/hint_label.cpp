#include "launcher/hint_label.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QList>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cmath>

namespace {

constexpr QChar ideographicSpace(0x3000);
// Room kept free at each end of a line that fills the label.
constexpr qreal kEndRoom = 12;
// The smallest size a line is drawn at to fit, in pixels.
constexpr int kSmallestSize = 9;

// The advance of an ideographic space: one em, the font's size in pixels.
qreal emOf(const QFont &font)
{
    return font.pixelSize() > 0 ? qreal(font.pixelSize()) : qreal(QFontInfo(font).pixelSize());
}

// A stretch of text between ideographic spaces, and where it starts from
// the line's left edge.
struct Run
{
    QString text;
    qreal x = 0;
};

struct Line
{
    QList<Run> runs;
    qreal width = 0;
};

// `text` laid out in `font` as the label draws it.
Line lineOf(const QString &text, const QFont &font)
{
    const QFontMetricsF metrics(font);
    const qreal em = emOf(font);
    Line line;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(ideographicSpace, start);
        if (end < 0)
            end = text.size();
        const QString stretch = text.mid(start, end - start);
        if (!stretch.isEmpty()) {
            line.runs.append(Run{stretch, line.width});
            line.width += metrics.horizontalAdvance(stretch);
        }
        if (end < text.size())
            line.width += em;
        start = end + 1;
    }
    return line;
}

} // namespace

HintLabel::HintLabel(QWidget *parent) : QLabel(parent) {}

QSize HintLabel::sizeHint() const
{
    if (!text().contains(ideographicSpace))
        return QLabel::sizeHint();
    const QMargins margins = contentsMargins();
    const int m = margin();
    return QSize(int(std::ceil(lineOf(text(), font()).width)) + margins.left() + margins.right() + 2 * m,
                 int(std::ceil(QFontMetricsF(font()).height())) + margins.top() + margins.bottom() + 2 * m);
}

QSize HintLabel::minimumSizeHint() const
{
    return text().contains(ideographicSpace) ? sizeHint() : QLabel::minimumSizeHint();
}

HintLabel::Fitted HintLabel::fitted() const
{
    Fitted shown{font(), text()};
    const qreal room = contentsRect().width() - 2 * margin() - 2 * kEndRoom;
    if (room <= 0 || shown.text.isEmpty())
        return shown;
    qreal width = lineOf(shown.text, shown.font).width;
    if (width <= room)
        return shown;
    const int size = int(std::lround(emOf(shown.font)));
    int smaller = std::max(kSmallestSize, std::min(size - 1, int(std::floor(size * room / width))));
    while (smaller >= kSmallestSize) {
        shown.font.setPixelSize(smaller);
        width = lineOf(shown.text, shown.font).width;
        if (width <= room || smaller == kSmallestSize)
            break;
        --smaller;
    }
    if (width <= room)
        return shown;
    // The longest beginning that fits with the ellipsis after it.
    const QString ellipsis(QChar(0x2026));
    const auto cut = [&](qsizetype length) {
        if (length > 0 && length < shown.text.size() && shown.text.at(length).isLowSurrogate())
            --length;
        return shown.text.left(length).trimmed() + ellipsis;
    };
    qsizetype low = 0;
    qsizetype high = shown.text.size();
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (lineOf(cut(middle), shown.font).width <= room)
            low = middle;
        else
            high = middle - 1;
    }
    shown.text = cut(low);
    return shown;
}

void HintLabel::paintEvent(QPaintEvent *event)
{
    const Fitted shown = fitted();
    if (!shown.text.contains(ideographicSpace) && shown.text == text() && shown.font == font()) {
        QLabel::paintEvent(event);
        return;
    }
    const QRectF area = contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
    const Line line = lineOf(shown.text, shown.font);
    qreal left = area.left();
    if (alignment() & Qt::AlignHCenter)
        left += (area.width() - line.width) / 2;
    else if (alignment() & Qt::AlignRight)
        left = area.right() - line.width;
    // One baseline for every run, from the font the line is drawn in: a run
    // whose letters come from another face stays on the line.
    const QFontMetricsF metrics(shown.font);
    qreal top = area.top() + (area.height() - metrics.height()) / 2;
    if (alignment() & Qt::AlignTop)
        top = area.top();
    else if (alignment() & Qt::AlignBottom)
        top = area.bottom() - metrics.height();
    QPainter painter(this);
    painter.setFont(shown.font);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    for (const Run &run : line.runs)
        painter.drawText(QPointF(left + run.x, top + metrics.ascent()), run.text);
}
