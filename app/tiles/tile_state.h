#pragma once

#include "policy/edit_mode_badge_placement.h"
#include "tiles/tile_geometry.h"

#include <QImage>
#include <QString>

#include <optional>

// What a tile shows besides its frame and transform, set as one value.
struct TileState
{
    QString title;
    std::optional<QImage> icon;
    // The mosaic of a folder's members, drawn inside the folder plate.
    std::optional<QImage> folderPreview;
    double iconSide = TileGeometry::defaultIconSide;
    bool showLabel = true;
    // A faint plate, so that a multiple selection made with Ctrl or Shift
    // can be seen.
    bool selected = false;
    // A dragged tile hovers over this one to form a folder.
    bool mergeTarget = false;
    // The entry is hidden by the user.
    bool dimmed = false;
    // This tile's entry is being dragged; only the empty placeholder is drawn.
    bool dragging = false;
    // The dragged entry's icon while this tile is the merge target.
    std::optional<QImage> mergePreviewIcon;
    bool showsDeleteBadge = false;
    bool deleteBadgePressed = false;
    EditModeBadgePlacement badgePlacement = EditModeBadgePlacement::topLeft;
};
