/*
 * Turns Qt's screen coordinates, y growing downwards from the top left, into the locator's y-up
 * ones by reflecting each point and frame about the primary screen's bottom edge, read afresh on
 * every call.
 */
#include "screen_pointer_locator.h"

#include "user_screen.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace {

// Without a primary screen this is 0, and coordinates are then reflected about y = 0.
int primaryBottom()
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (!primary)
        return 0;
    const QRect g = primary->geometry();
    return g.y() + g.height();
}

} // namespace

QPointF ScreenPointerLocator::toUnflipped(QPoint point, int primaryBottom)
{
    // The minus one keeps a pixel inside its screen, whose frame holds its bottom edge but not its
    // top: on a 1080-high primary at y 0, the top row 0 becomes 1079.
    return QPointF(point.x(), primaryBottom - point.y() - 1);
}

QRectF ScreenPointerLocator::toUnflipped(const QRect &frame, int primaryBottom)
{
    return QRectF(frame.x(), primaryBottom - (frame.y() + frame.height()), frame.width(), frame.height());
}

QPointF ScreenPointerLocator::pointerLocation() const
{
    return toUnflipped(QCursor::pos(), primaryBottom());
}

QList<QRectF> ScreenPointerLocator::screenFrames() const
{
    const int bottom = primaryBottom();
    QList<QRectF> frames;
    for (const QScreen *screen : QGuiApplication::screens())
        frames.append(toUnflipped(screen->geometry(), bottom));
    return frames;
}

std::optional<QRectF> ScreenPointerLocator::mainScreenFrame() const
{
    const QScreen *screen = userScreen();
    if (!screen)
        return std::nullopt;
    return toUnflipped(screen->geometry(), primaryBottom());
}
