#pragma once

#include "folders/folder_item.h"

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QUrl>

#include <memory>
#include <optional>

class QDrag;
class QMimeData;
class QWidget;

// What a member dragged out of an open folder carries and shows: the same
// tile data and picture as a tile dragged on the launcher grid (the launcher
// takes it back as one of its own, another application gets a link to the
// bundle), held under the pointer where the press caught the member's icon.
struct FolderMemberDrag
{
    // "app:" and the member's identifier, and the bundle's file URL when it
    // is a local file.
    std::unique_ptr<QMimeData> data;
    // The enlarged icon with its shadow, `scale` pixels a point.
    QImage image;
    // Where the pointer holds the picture, in points from its top left: the
    // picture lies centred on the icon, so the member does not jump when the
    // drag starts.
    QPoint hotSpot;

    // The drag of `item`, whose icon square is `iconRect` (`iconSide` points)
    // and was pressed at `pressPoint` (same coordinates; none: at its centre).
    static FolderMemberDrag make(const FolderItem &item, const std::optional<QUrl> &fileURL, const QRectF &iconRect,
                                 double iconSide, double scale, const std::optional<QPointF> &pressPoint);

    // The picture of a member under the pointer while it is dragged.
    static QImage makeImage(const FolderItem &item, double side, double scale = 1);

    // Hands the data, picture and hot spot to `drag`, started from `source`;
    // call just before running it. The data is the drag's after this.
    void attach(QDrag &drag, const QWidget *source);
};
