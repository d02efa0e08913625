// Windows of the test's X display, found from the test's own process: a wait
// that polls for a window answers within a few milliseconds and starts no
// program each time.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

namespace e2e {

// The viewable windows whose WM_NAME is exactly `title`, in the order
// `xdotool search --onlyvisible --name '^title$'` lists them (siblings from
// the bottom up, all of them before their children). Empty when the display
// cannot be reached or goes away meanwhile.
QList<qulonglong> viewableWindowsNamed(const QString &display, const QString &title);

// The rectangle, in root coordinates, of what the root window stacks for
// `window`: the frame a window manager put it in, or the window itself on
// a bare server. Empty when the display or the window cannot be reached.
QRect topLevelGeometry(const QString &display, qulonglong window);

// The centre, in root coordinates, of the close button of the frame a
// window manager drew around `window`: the rightmost small window drawn
// above the client in the frame's title strip (a manager draws each button
// as a window of its own). None on a bare server or when there is none.
std::optional<QPoint> closeButtonCentre(const QString &display, qulonglong window);

} // namespace e2e
