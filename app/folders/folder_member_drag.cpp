/*
 * Builds what a member dragged out of a folder carries, then gives it to a QDrag. make() fills the
 * data, picture and hot spot, and attach() moves the data into the drag, so attach() runs once per
 * drag.
 */
#include "folders/folder_member_drag.h"

#include "tiles/drag_image.h"
#include "tiles/tile_pasteboard.h"

#include <QDrag>
#include <QMimeData>
#include <QSizeF>

FolderMemberDrag FolderMemberDrag::make(const FolderItem &item, const std::optional<QUrl> &fileURL,
                                        const QRectF &iconRect, double iconSide, double scale,
                                        const std::optional<QPointF> &pressPoint)
{
    FolderMemberDrag drag;
    const QString path = fileURL && fileURL->isLocalFile() ? fileURL->toLocalFile() : QString();
    drag.data = TilePasteboard::makeMimeData(QStringLiteral("app:") + item.id, path);
    drag.image = makeImage(item, iconSide, scale);
    // The image is measured in pixels, and dividing by scale gives points: 120 pixels at scale 2
    // are 60 points.
    const QSizeF imageSize = QSizeF(drag.image.size()) / scale;
    const QPointF imageOrigin = iconRect.center() - QPointF(imageSize.width() / 2, imageSize.height() / 2);
    // This is the press minus the picture's top left. A press 5 points right of the centre of a
    // 60-point picture gives hot spot x 35 (30 + 5).
    drag.hotSpot = (pressPoint.value_or(iconRect.center()) - imageOrigin).toPoint();
    return drag;
}

QImage FolderMemberDrag::makeImage(const FolderItem &item, double side, double scale)
{
    // The same picture as a tile dragged on the grid.
    return DragImage::render(DragImage::Content{DragImage::Kind::application, item.icon}, side, scale);
}

void FolderMemberDrag::attach(QDrag &drag, const QWidget *source)
{
    drag.setMimeData(data.release());
    DragImage::attach(drag, image, source);
    drag.setHotSpot(hotSpot);
}
