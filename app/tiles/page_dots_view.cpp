/*
 * Draws one dot per page, the current one brighter, and turns a press on a dot into an onClick
 * call with its index. The setters repaint only when the value changes. PageDotsGeometry places
 * each dot and finds which dot a point hits, so painting and hit testing share one layout.
 */
#include "tiles/page_dots_view.h"

#include "policy/page_dots_geometry.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

PageDotsView::PageDotsView(QWidget *parent)
    : QWidget(parent)
{
    // Only the dots are painted; the rest of the widget shows what lies behind it.
    setAttribute(Qt::WA_TranslucentBackground);
}

void PageDotsView::setCount(int count)
{
    if (count == m_count)
        return;
    m_count = count;
    update();
}

void PageDotsView::setCurrent(int current)
{
    if (current == m_current)
        return;
    m_current = current;
    update();
}

void PageDotsView::paintDots(QWidget &widget, int count, int current, const QColor &currentColor,
                             const QColor &otherColor, const std::function<QRectF(int index)> &dotRect)
{
    if (count <= 1)
        return;
    QPainter painter(&widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        painter.setBrush(i == current ? currentColor : otherColor);
        painter.drawEllipse(dotRect(i));
    }
}

void PageDotsView::paintEvent(QPaintEvent *)
{
    // The alphas 0.95 and 0.35 round to the 8-bit values 242 and 89.
    const QColor bright(255, 255, 255, int(std::lround(0.95 * 255)));
    const QColor faint(255, 255, 255, int(std::lround(0.35 * 255)));
    paintDots(*this, m_count, m_current, bright, faint,
              [this](int i) { return PageDotsGeometry::dotRect(i, m_count, width(), height()); });
}

void PageDotsView::mousePressEvent(QMouseEvent *event)
{
    const std::optional<int> index = PageDotsGeometry::index(event->position(), m_count, width());
    if (!index) {
        QWidget::mousePressEvent(event); // ignored: the parent sees the click
        return;
    }
    // The press is accepted before the callback, so it stops here even when onClick is unset.
    event->accept();
    if (onClick)
        onClick(*index);
}
