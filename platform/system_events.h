#pragma once

#include <QObject>

// The desktop's system events: lock, sleep, show desktop, session switches.
// The desktop's watchers emit them; the input monitor listens. A listener on
// the emitting thread has run before the emit returns.
class SystemEvents : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void screenIsLocked();
    void screenIsUnlocked();
    void showDesktopSet();
    // Show-desktop ended.
    void showDesktopAwake();
    // The permission to observe system-wide input may have changed.
    void accessibilityChanged();
    void willSleep();
    void didWake();
    void sessionDidResignActive();
    void sessionDidBecomeActive();
};
