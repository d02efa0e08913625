/*
 * Draws an open folder's page dots and turns a press on them into a page choice. setPages() stores
 * the count and the current page and repaints. Painting uses the grid's dot painter with this
 * view's own colours and dot rectangles. A press asks FolderDotsGeometry for the page under its x
 * and passes it to onSelect when one is set.
 */
#include "folders/folder_dots_view.h"

#include "folders/folder_dots_geometry.h"
#include "tiles/page_dots_view.h"

#include <QMouseEvent>
#include <QWheelEvent>

FolderDotsView::FolderDotsView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
}

void FolderDotsView::setPages(int pageCount, int current)
{
    m_pageCount = pageCount;
    m_current = current;
    update();
}

void FolderDotsView::paintEvent(QPaintEvent *)
{
    PageDotsView::paintDots(*this, m_pageCount, m_current, QColor::fromRgbF(0.12f, 0.12f, 0.12f, 0.78f),
                            QColor::fromRgbF(0.2f, 0.2f, 0.2f, 0.28f),
                            [this](int i) { return FolderDotsGeometry::dotRect(i, m_pageCount, QSizeF(size())); });
}

void FolderDotsView::mousePressEvent(QMouseEvent *event)
{
    // Taken even when there is nothing to select: the press never reaches the panel.
    event->accept();
    const std::optional<int> page = FolderDotsGeometry::pageAt(event->position().x(), m_pageCount, width());
    if (page && onSelect)
        onSelect(*page);
}

void FolderDotsView::wheelEvent(QWheelEvent *event)
{
    // Ignored, so Qt hands the wheel on to the parent widget instead of stopping it here.
    event->ignore();
}
