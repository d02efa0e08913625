#pragma once

#include "global_key_grabber.h"

#include <QString>

#include <memory>

class X11Display;

// The global hot key on X: a passive grab of the key on the root window, taken
// with the combination's modifiers and again with Caps Lock and Num Lock added,
// so that the lock keys do not disable it. A grab that another client already
// holds fails with BadAccess; the grabber waits for the server's answer and
// reports the failure instead of a hot key that never fires. A key held down
// fires once: the server's auto-repeat of it is not another press. When the
// keyboard is remapped (xmodmap, another keyboard map) so that the key or a
// modifier lies elsewhere, the grab moves there.
class GlobalKeyGrabberX11 : public GlobalKeyGrabber
{
public:
    // `displayName` as for XOpenDisplay (":1"); empty for $DISPLAY.
    explicit GlobalKeyGrabberX11(QString displayName = {});
    ~GlobalKeyGrabberX11() override;

    bool installHandler(std::function<void()> onPress) override;
    void removeHandler() override;
    std::optional<quint64> pressServerTime() const override { return m_pressServerTime; }
    bool grab(quint32 keyCode, quint32 presetModifiers) override;
    void ungrab() override;

    bool isGrabbed() const { return m_grabbedKey != 0; }
    // The presses of the grabbed key that the server repeated since it last
    // went down, and that did not fire again.
    int heldRepeats() const { return m_heldRepeats; }
    // Waits until the server has handled everything sent so far and handles
    // the key presses that came back (for callers that must not wait for the
    // event loop).
    void processPendingEvents();

private:
    bool ensureDisplay();
    // `serverTime`: the event's X server time (an Xlib Time).
    void handlePress(unsigned keycode, unsigned state, unsigned long serverTime);
    void handleRelease(unsigned keycode);
    // Grabs the combination again where the keyboard now has it.
    void keyboardRemapped();
    // The server's side of grab() and ungrab(): the combination's key where
    // the keyboard has it now; the combination asked for stays as it is.
    bool grabWhereMapped(quint32 keyCode, quint32 presetModifiers);
    void releaseGrab();

    QString m_displayName;
    std::unique_ptr<X11Display> m_display;
    std::function<void()> m_onPress;
    // The combination as grab() was given it, claimed from a grab() that
    // succeeded until ungrab(), also while a remapped keyboard leaves it
    // without a grab.
    quint32 m_keyCode = 0;
    quint32 m_presetModifiers = 0;
    bool m_claimed = false;
    // The X key code and modifier mask of the current grab; 0 without one.
    unsigned m_grabbedKey = 0;
    unsigned m_grabbedModifiers = 0;
    unsigned m_ignoredModifiers = 0;
    // The X key code of the grabbed key while it is down (0 when none): a
    // press until its release is the server's auto-repeat (reported without
    // releases between, see ensureDisplay()). A grab made again while the key
    // is down keeps it: the release still comes here, and the repeats until
    // then are no new press.
    unsigned m_heldKey = 0;
    int m_heldRepeats = 0;
    // Set only while the press handler runs.
    std::optional<quint64> m_pressServerTime;
};
