/*
 * Builds the Linux input platform as one object that owns the X11 event source, the key grabber,
 * the pointer locator and the SystemEvents hub. A D-Bus source and a show-desktop watcher both
 * feed that hub. watchSystemEvents starts those two feeds once, and later calls do nothing.
 */
#include "x11/linux_desktop.h"

#include "input_platform.h"

#include "x11/global_key_grabber_x11.h"
#include "x11/input_event_source_x11.h"
#include "x11/show_desktop_watcher_x11.h"
#include "screen_pointer_locator.h"
#include "system_events_dbus.h"
#include "system_events.h"

#include "foundation/log.h"

namespace {

class LinuxInputPlatform final : public InputPlatform
{
public:
    void watchSystemEvents() override
    {
        if (m_watching)
            return;
        m_watching = true;
        m_dbus.start();
        // With no X server the failure is only logged: the D-Bus events still flow, and m_watching
        // stays true, so there is no retry.
        if (!m_showDesktop.start())
            Log::write("[input] systemEvents display=none connected=0 events=showDesktop");
    }

    InputEventSource &eventSource() override { return m_eventSource; }
    GlobalKeyGrabber &keyGrabber() override { return m_keyGrabber; }
    PointerLocator &pointerLocator() override { return m_pointerLocator; }
    SystemEvents &systemEvents() override { return m_systemEvents; }

private:
    InputEventSourceX11 m_eventSource;
    GlobalKeyGrabberX11 m_keyGrabber;
    ScreenPointerLocator m_pointerLocator;
    SystemEvents m_systemEvents;
    // Declared after m_systemEvents, so both feeds are built after the hub they reference and
    // destroyed before it.
    SystemEventsDBus m_dbus{m_systemEvents};
    ShowDesktopWatcherX11 m_showDesktop{m_systemEvents};
    bool m_watching = false;
};

} // namespace

std::unique_ptr<InputPlatform> makeLinuxInputPlatform()
{
    return std::make_unique<LinuxInputPlatform>();
}
