#pragma once

#include "desktop_picture.h"

#include <QString>

#include <optional>

// The picture X wallpaper setters (feh, nitrogen, hsetroot, xsetroot, the
// desktops that draw their own background) publish on the root window: the
// pixmap named by _XROOTPMAP_ID, else by ESETROOT_PMAP_ID. Each look-up opens
// a connection of its own, so any thread may ask.
class RootPixmapPicture : public DesktopPicture
{
public:
    // The server at `display` (":1"), or at $DISPLAY when empty.
    explicit RootPixmapPicture(QString display = QString());

    std::optional<QUrl> desktopImageURL() const override;
    // "x-root-pixmap:<pixmap id>" with the part of the pixmap that the screen
    // shows, clipped to the pixmap; the whole pixmap for an empty area.
    std::optional<QUrl> screenImageURL(const QRect &screenArea) const override;
    // The pixels of such a URL while that pixmap still exists.
    std::optional<QImage> imageAt(const QUrl &url) const override;

    static inline const QString urlScheme = QStringLiteral("x-root-pixmap");

private:
    QString m_display;
};
