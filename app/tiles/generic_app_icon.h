#pragma once

#include <QImage>

// The icon of an application bundle without one of its own, drawn by hand:
// a rounded plate carrying a two-by-two grid of light tiles.
namespace GenericAppIcon {

// The icon `pixelSide` pixels across; the one at the side icons are read at
// (BundleIconReader::iconPixelSide) is drawn once.
QImage image(int pixelSide);
QImage image();

// The icon at the side icons are read at, scaled down (never up) to fit
// `side`: what a load gives for a bundle without an icon. Thread-safe.
QImage fitted(int side);

} // namespace GenericAppIcon
