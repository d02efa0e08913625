#pragma once

#include "model/app_item.h"

#include <QImage>
#include <QList>

#include <optional>

class IconProvider;

// The picture of a folder: a square mosaic, three by three, of its first
// members' icons, in the folder's order.
namespace FolderMosaic {

// Members shown, at most: the rest are not even looked at.
inline constexpr int shownMembers = 9;

// The mosaic of `members` (the first shownMembers; an unknown one leaves its
// cell empty), side points across (pixels = side x scale; the image's device
// pixel ratio is scale). It must come back finished, so an icon not cached
// yet is read here and cached (IconProvider::iconNow): folder tiles are
// redrawn on every icon arrival, and the next mosaic does not read it again.
// A null image for a side that is not a positive number.
QImage draw(IconProvider &icons, const QList<std::optional<AppItem>> &members, double side, double scale = 1.0);

} // namespace FolderMosaic
