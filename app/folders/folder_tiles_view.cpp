/*
 * Paints the members of one folder page from the cells, page and icon side the overlay gives it.
 * visibleItems slices the page's members out of the full list; paintEvent pairs them in order with
 * the cell frames. Setting the frames, page or icon side does not repaint; only setItems and
 * setIcon call update.
 */
#include "folders/folder_tiles_view.h"

#include "folders/folder_overlay_geometry.h"
#include "tiles/label_elision.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

FolderTilesView::FolderTilesView(QList<FolderItem> items, int columns, int rowsPerPage, QWidget *parent)
    : QWidget(parent)
    , m_items(std::move(items))
    , m_columns(std::max(1, columns))
    , m_rowsPerPage(std::max(1, rowsPerPage))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
}

QList<FolderItem> FolderTilesView::visibleItems() const
{
    // A 64-bit start keeps page × pageSize from overflowing; a negative page or one past the last
    // member gives an empty slice.
    const qint64 start = qint64(m_page) * pageSize();
    if (m_page < 0 || start >= m_items.size())
        return {};
    const qint64 end = std::min<qint64>(start + pageSize(), m_items.size());
    return m_items.mid(start, end - start);
}

void FolderTilesView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    const double side = m_iconSide;
    QFont font = painter.font();
    // The label size is rounded to whole pixels, but is never below 1.
    font.setPixelSize(std::max(1, int(std::lround(FolderOverlayGeometry::labelFontSize(side)))));
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    const QFontMetricsF metrics(font);

    const QList<FolderItem> visible = visibleItems();
    for (int i = 0; i < visible.size(); ++i) {
        // When there are fewer frames than members, the members without a frame are not drawn.
        if (i >= m_tileFrames.size())
            break;
        const QRectF cell = m_tileFrames.at(i);
        const QRectF icon = FolderOverlayGeometry::iconRect(cell, side);
        const FolderItem &item = visible.at(i);
        // A member with no icon, or with a null image, gets a translucent grey rounded square of
        // the same size instead.
        if (item.icon && !item.icon->isNull()) {
            painter.drawImage(icon, *item.icon);
        } else {
            QPainterPath placeholder;
            placeholder.addRoundedRect(icon, 12, 12);
            painter.fillPath(placeholder, QColor::fromRgbF(0.35f, 0.35f, 0.35f, 0.22f));
        }
        // The label starts 5 below the icon and is inset 3 on each side of the cell.
        const QRectF label(cell.x() + 3, icon.bottom() + 5, cell.width() - 6, FolderOverlayGeometry::labelHeight);
        painter.setPen(QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.94f));
        // One line, as the member's tile on the grid shows its name: a line
        // break would leave only what comes before it in the label.
        painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop,
                         LabelElision::elided(metrics, LabelElision::singleLine(item.title), label.width()));
    }
}

void FolderTilesView::setItems(QList<FolderItem> items)
{
    // The page is kept as it is; visibleItems returns empty if the page now lies past the last
    // member.
    m_items = std::move(items);
    update();
}

void FolderTilesView::setIcon(const QString &id, const QImage &icon)
{
    for (FolderItem &item : m_items) {
        // Every member with this id gets the icon, not just the first one.
        if (item.id == id)
            item.icon = icon;
    }
    update();
}
