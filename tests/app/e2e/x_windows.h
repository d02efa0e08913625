// Windows of the test's X display, found from the test's own process: a wait
// that polls for a window answers within a few milliseconds and starts no
// program each time.
#pragma once

#include <QList>
#include <QString>

namespace e2e {

// The viewable windows whose WM_NAME is exactly `title`, in the order
// `xdotool search --onlyvisible --name '^title$'` lists them (siblings from
// the bottom up, all of them before their children). Empty when the display
// cannot be reached or goes away meanwhile.
QList<qulonglong> viewableWindowsNamed(const QString &display, const QString &title);

} // namespace e2e
