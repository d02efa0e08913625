#include "user_screen.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

QScreen *userScreen()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    // With one monitor the pointer is on it. Asking the display server where
    // the pointer is waits for its answer, and each show asks more than once,
    // while the server is busy putting the window up.
    if (screens.size() == 1)
        return screens.first();
    if (QScreen *screen = QGuiApplication::screenAt(QCursor::pos()))
        return screen;
    if (QScreen *primary = QGuiApplication::primaryScreen())
        return primary;
    return screens.isEmpty() ? nullptr : screens.first();
}
