/*
 * Paints a folder's mosaic into a transparent square image: up to nine member icons, laid out
 * three by three in member order, each taken from the IconProvider at once.
 */
#include "tiles/folder_mosaic.h"

#include "tiles/icon_provider.h"

#include <QPainter>

#include <cmath>

namespace FolderMosaic {

QImage draw(IconProvider &icons, const QList<std::optional<AppItem>> &members, double side, double scale)
{
    if (!std::isfinite(side) || side <= 0)
        return {};
    if (!std::isfinite(scale) || scale <= 0)
        scale = 1;
    const int pixels = std::max(1, int(std::lround(side * scale)));
    QImage mosaic(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    mosaic.fill(Qt::transparent);
    mosaic.setDevicePixelRatio(scale);

    const double pad = 0.05 * side;
    const double gap = 0.04 * side;
    // Three cells and two gaps fill the side less both pads; for side 60: pad 3, gap 2.4, cell (60
    // − 6 − 4.8) / 3 = 16.4.
    const double cell = (side - 2 * pad - 2 * gap) / 3;

    QPainter painter(&mosaic);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    const int shown = int(std::min<qsizetype>(shownMembers, members.size()));
    for (int i = 0; i < shown; ++i) {
        // An unknown member keeps its index, so its cell stays empty rather than being filled by
        // the next member.
        if (!members.at(i))
            continue;
        const QImage image = icons.iconNow(*members.at(i));
        const int column = i % 3;
        const int row = i / 3;
        const QRectF square(pad + column * (cell + gap), pad + row * (cell + gap), cell, cell);
        painter.drawImage(square, image);
    }
    painter.end();
    return mosaic;
}

} // namespace FolderMosaic
