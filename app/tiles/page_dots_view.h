#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>

#include <functional>

// The row of page dots under the paged grid: one dot per page, the current
// one bright. A click on a dot reports its index; any other click travels on
// to the parent as a click on the background.
class PageDotsView : public QWidget
{
public:
    explicit PageDotsView(QWidget *parent = nullptr);

    // Neither is clamped: a current page outside 0 ..< count lights no dot.
    // Assigning the value already held does not redraw.
    int count() const { return m_count; }
    void setCount(int count);
    int current() const { return m_current; }
    void setCurrent(int current);

    std::function<void(int index)> onClick;

    // Paints a row of `count` dots on `widget`, each in the rectangle
    // `dotRect` gives for it, the current one in `currentColor` and the
    // others in `otherColor`; nothing for a single page or none. The open
    // folder's dots are painted so too, in their own colours and places.
    static void paintDots(QWidget &widget, int count, int current, const QColor &currentColor, const QColor &otherColor,
                          const std::function<QRectF(int index)> &dotRect);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    int m_count = 1;
    int m_current = 0;
};
