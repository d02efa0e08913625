#pragma once

#include <QImage>
#include <QString>

// Reads an application bundle's own icon: the file its Info.plist names
// (BundleIconFile), checked, then decoded (IconFileDecoder) and scaled to
// iconPixelSide. Of a file with several frames, only those that can serve
// that side are decoded, best first, and no frame over 2048 x 2048 pixels
// nor more than twice that in all. Thread-safe; a load abandoned meanwhile
// (IconLoadAbandonment) stops at once.
class BundleIconReader
{
public:
    // Pixel side icons are read at: large enough for a tile at scale 2.
    static constexpr int iconPixelSide = 256;

    BundleIconReader() = default;
    virtual ~BundleIconReader() = default;

    // The icon; a null image when there is none or it cannot be decoded,
    // said in one log line naming the file where there is one.
    QImage read(const QString &bundlePath) const;

    // read() by a reader of its own: the loader of the launcher's icons.
    static QImage readIcon(const QString &bundlePath);

protected:
    // Between the look-up that found the icon file and its opening, on the
    // reading thread. Nothing happens there; a test's reader puts something
    // else at its path there, as a bundle changed meanwhile may.
    virtual void iconFileFound(const QString &file) const;
    // Between an icon file's size check and the read of its bytes, on the
    // reading thread. Nothing happens there; a test's reader changes the
    // file there, as a bundle copied over the installed one does meanwhile.
    virtual void iconFileChecked(const QString &file) const;
};
