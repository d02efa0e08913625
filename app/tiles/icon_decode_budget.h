#pragma once

#include <QtGlobal>

// The pixels one icon may still decode. Real icons stop at 1024 px and the
// grid draws 256 px at most, so a file that asks for more is hostile or
// broken: its frames are left undecoded rather than allowed to take the
// memory and time they ask for.
class IconDecodeBudget
{
public:
    // A frame larger than this is never decoded.
    static constexpr qint64 maximumFramePixels = 2048LL * 2048;
    // What one icon may decode in all, the frames that turned out unreadable
    // included, and how many frames it may try.
    static constexpr qint64 maximumDecodedPixels = 2 * maximumFramePixels;
    static constexpr int maximumFrameAttempts = 8;
    // Frames of one icon file looked at, at most (for an .icns, entries of
    // any type).
    static constexpr int maximumFrames = 1024;
    // Frames looked at through Qt's reader of a multi-frame file (a TIFF's
    // pages), at most: each look has the reader find and read that frame's
    // own directory again, so a file of a thousand pages held the icon loads
    // up for many seconds. An icon has a handful of sizes.
    static constexpr int maximumReaderFrames = 16;

    // Takes a frame of `pixels` when it fits; false leaves it undecoded.
    bool take(qint64 pixels)
    {
        if (pixels > maximumFramePixels || pixels > m_left || m_attempts >= maximumFrameAttempts)
            return false;
        m_left -= pixels;
        ++m_attempts;
        return true;
    }
    bool spent() const { return m_attempts >= maximumFrameAttempts || m_left <= 0; }

private:
    qint64 m_left = maximumDecodedPixels;
    int m_attempts = 0;
};
