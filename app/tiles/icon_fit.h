#pragma once

#include <QImage>

// `image` scaled down (never up) to fit `side` pixels, the aspect kept:
// icons are held no larger than they are drawn.
inline QImage fittedIcon(QImage image, int side)
{
    if (image.isNull() || (image.width() <= side && image.height() <= side))
        return image;
    QImage scaled = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return scaled.isNull() ? image : scaled;
}
