#pragma once

#include <functional>
#include <memory>
#include <thread>

class QColor;
class QImage;
class QWidget;

// Tells the desktop how to treat a top-level window beyond what Qt's window
// flags say.
class WindowDecorator
{
public:
    virtual ~WindowDecorator() = default;

    // Marks `window` as the launcher's overlay: above ordinary windows, on
    // every virtual desktop, left out of the task bar, the pager and window
    // cycling. Call it before every show: a window manager forgets these hints
    // when the window is hidden (withdrawn). Null does nothing.
    virtual void applyOverlayHints(QWidget *window) = 0;

    // Whether a compositing manager runs on the default screen, so that a
    // translucent window shows what lies under it. Without one an X server
    // shows only a window's colour channels: a translucent window looks as if
    // drawn over black, and the server still keeps an off-screen copy of it.
    virtual bool compositing() = 0;

    // The colour the display server fills `window` with the moment it maps,
    // before the program has painted anything; an invalid colour fills
    // nothing, so whatever was on screen stays until the program paints.
    // Makes the native window if there is none yet. Null does nothing.
    virtual void setBackground(QWidget *window, const QColor &color) = 0;

    // Makes `window`'s backing store with `makeStore`, which returns the
    // store's memory (null when it has none), and where the display server
    // shares that memory with the program, has the server map its side of
    // it in on a worker: a server maps shared memory page by page as it
    // first reads it, and the first frame's copy would wait for every page.
    // Nothing on screen changes. The returned thread is the worker (none
    // started where nothing is shared); destroying it stops the worker and
    // waits for it. The passive decorator only makes the store.
    virtual std::jthread makeBackingStore(QWidget &window, const std::function<const QImage *()> &makeStore);

    // Ties the top-level `window` to `owner` (ICCCM's WM_TRANSIENT_FOR), so
    // that a window manager keeps it above `owner`, in the owner's stacking
    // layer, whatever layer a full-screen owner is raised to. A manager
    // forgets the tie when the owner is withdrawn and does not look again
    // when it comes back: call it whenever the owner is shown anew. Null
    // `owner` unties. Makes the native windows if there are none yet; null
    // `window` does nothing. The passive decorator does nothing.
    virtual void setOwner(QWidget *window, QWidget *owner)
    {
        (void)window;
        (void)owner;
    }

    // Gives the shown top-level `window` the keyboard, in answer to what the
    // user just did (closed another window of the program over it). Asked
    // of the desktop every time: a toolkit that still counts the window
    // active (while a window tied to it, just closed, held the focus) would
    // ask nothing, and a window manager that has moved the focus to no
    // window after the close would leave it there. Null or hidden does
    // nothing.
    virtual void activate(QWidget *window);

    // One that does nothing and reports a compositing desktop: for a desktop
    // that needs no hints and always composites (offscreen, Wayland), and
    // wherever no decorator was handed in.
    static std::unique_ptr<WindowDecorator> passive();
};
