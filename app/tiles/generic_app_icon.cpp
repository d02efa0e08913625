#include "tiles/generic_app_icon.h"

#include "tiles/bundle_icon_reader.h"
#include "tiles/icon_fit.h"

#include <QLinearGradient>
#include <QPainter>

#include <mutex>

namespace {

QImage draw(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // A rounded plate with a soft vertical gradient, like a blank app icon...
    const double inset = side * 0.08;
    const QRectF plate(inset, inset, side - 2 * inset, side - 2 * inset);
    const double radius = plate.width() * 0.225;
    QLinearGradient fill(plate.topLeft(), plate.bottomLeft());
    fill.setColorAt(0, QColor(122, 137, 160));
    fill.setColorAt(1, QColor(78, 92, 114));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(plate, radius, radius);

    // ...carrying a two-by-two grid of light tiles.
    const double tile = plate.width() * 0.22;
    const double spacing = plate.width() * 0.08;
    const double start = plate.center().x() - tile - spacing / 2;
    const double top = plate.center().y() - tile - spacing / 2;
    painter.setBrush(QColor(255, 255, 255, 220));
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            const QRectF square(start + column * (tile + spacing), top + row * (tile + spacing), tile, tile);
            painter.drawRoundedRect(square, tile * 0.22, tile * 0.22);
        }
    }
    painter.end();
    return image;
}

} // namespace

namespace GenericAppIcon {

QImage image(int pixelSide)
{
    static const QImage standard = draw(BundleIconReader::iconPixelSide);
    if (pixelSide == BundleIconReader::iconPixelSide)
        return standard;
    return draw(std::max(1, pixelSide));
}

QImage image()
{
    return image(BundleIconReader::iconPixelSide);
}

QImage fitted(int side)
{
    // The loads of one side come together (a grid, a folder, a drag), so only
    // the last side's picture is kept: one small picture, however many sides
    // were asked for.
    static std::mutex mutex;
    static int lastSide = 0;
    static QImage last;
    const std::lock_guard lock(mutex);
    if (side != lastSide || last.isNull()) {
        last = fittedIcon(image(), side);
        lastSide = side;
    }
    return last;
}

} // namespace GenericAppIcon
