#include "xvfb_server.h"

#include "x11/global_key_grabber_x11.h"
#include "x11/input_event_source_x11.h"
#include "x11/mac_key_map.h"
#include "x11/show_desktop_watcher_x11.h"
#include "x11/tray_watcher_x11.h"
#include "x11/window_background.h"
#include "x11/shared_store_read_ahead.h"
#include "x11/linux_desktop.h"
#include "x11/root_pixmap_picture.h"
#include "system_events.h"
#include "x11/x11_display.h"

#include "triggers/hot_key_manager.h"
#include "triggers/input_event_bridge.h"
#include "triggers/input_event_monitor.h"

#include "support/temp_env.h"
#include "support/test_files.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>

#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace {

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

struct TapRecord
{
    quint32 type;
    EventTapEvent event;
};

class X11PlatformTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_server = new XvfbServer(); }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_server->isRunning()) << s_server->errorText().toStdString(); }

    QString display() const { return s_server->display(); }
    bool xdotool(const QStringList &arguments) const { return s_server->run(QStringLiteral("xdotool"), arguments); }

    static XvfbServer *s_server;
};

XvfbServer *X11PlatformTest::s_server = nullptr;

// The server repeats a held key soon after its press while this lives; then
// Space and Alt are let go and the rate is put back, so that nothing is held
// or sped up for the cases after one, whatever failed.
class FastRepeat
{
public:
    explicit FastRepeat(XvfbServer &server)
        : m_server(server), m_display(XOpenDisplay(server.display().toLocal8Bit().constData()))
    {
        m_set = m_display && XkbGetAutoRepeatRate(m_display, XkbUseCoreKbd, &m_delay, &m_interval)
                && XkbSetAutoRepeatRate(m_display, XkbUseCoreKbd, 30, 20);
        if (m_display)
            XSync(m_display, False);
    }
    ~FastRepeat()
    {
        if (!m_display)
            return;
        m_server.run(QStringLiteral("xdotool"), {"keyup", "space", "alt"});
        if (m_set)
            XkbSetAutoRepeatRate(m_display, XkbUseCoreKbd, m_delay, m_interval);
        XCloseDisplay(m_display);
    }
    FastRepeat(const FastRepeat &) = delete;
    FastRepeat &operator=(const FastRepeat &) = delete;

    bool isSet() const { return m_set; }

private:
    XvfbServer &m_server;
    Display *m_display;
    unsigned m_delay = 0;
    unsigned m_interval = 0;
    bool m_set = false;
};

// ---- Global hot key ----

TEST_F(X11PlatformTest, GrabbedKeyFiresWithAndWithoutLockKeys)
{
    GlobalKeyGrabberX11 grabber(display());
    int presses = 0;
    ASSERT_TRUE(grabber.installHandler([&] { ++presses; }));
    ASSERT_TRUE(grabber.grab(49, 2048)); // Option-Space

    // Space alone is not the combination; the Option-Space after it is.
    ASSERT_TRUE(xdotool({"key", "space", "alt+space"}));
    ASSERT_TRUE(waitFor([&] { return presses >= 1; }));
    grabber.processPendingEvents();
    EXPECT_EQ(presses, 1);

    ASSERT_TRUE(xdotool({"key", "Caps_Lock", "alt+space", "Caps_Lock"}));
    ASSERT_TRUE(waitFor([&] { return presses >= 2; }));
    ASSERT_TRUE(xdotool({"key", "Num_Lock", "alt+space", "Num_Lock"}));
    ASSERT_TRUE(waitFor([&] { return presses >= 3; }));

    grabber.ungrab();
    ASSERT_TRUE(xdotool({"key", "alt+space", "F4"}));
    grabber.processPendingEvents();
    EXPECT_EQ(presses, 3);
}

// The server repeats a key held down, as presses without releases between;
// a hot key held opens or closes the launcher once, not again with every
// repeat, also when it is registered again (the same preset chosen anew)
// while it is held: the key is still the one held.
TEST_F(X11PlatformTest, GrabbedKeyHeldDownFiresOnce)
{
    GlobalKeyGrabberX11 grabber(display());
    int presses = 0;
    ASSERT_TRUE(grabber.installHandler([&] { ++presses; }));
    ASSERT_TRUE(grabber.grab(49, 2048)); // Option-Space

    const FastRepeat repeat(*s_server);
    ASSERT_TRUE(repeat.isSet());

    ASSERT_TRUE(xdotool({"keydown", "alt", "keydown", "space"}));
    ASSERT_TRUE(waitFor([&] { return grabber.heldRepeats() >= 3; }));
    EXPECT_EQ(presses, 1);

    ASSERT_TRUE(grabber.grab(49, 2048));
    const int before = grabber.heldRepeats();
    ASSERT_TRUE(waitFor([&] { return presses >= 2 || grabber.heldRepeats() >= before + 3; }));
    EXPECT_EQ(presses, 1);

    // Let go and pressed again: another press.
    ASSERT_TRUE(xdotool({"keyup", "space", "key", "space", "keyup", "alt"}));
    ASSERT_TRUE(waitFor([&] { return presses >= 2; }));
    grabber.processPendingEvents();
    EXPECT_EQ(presses, 2);
}

TEST_F(X11PlatformTest, KeyHeldByAnotherClientFailsToRegister)
{
    LogCapture log;
    GlobalKeyGrabberX11 first(display());
    GlobalKeyGrabberX11 second(display());
    ASSERT_TRUE(first.grab(118, 0)); // F4
    EXPECT_FALSE(second.grab(118, 0));
    EXPECT_FALSE(second.isGrabbed());
    EXPECT_TRUE(log.contains("[hotkey] grab=failed keyCode=118 modifiers=0 reason=taken"));

    // The failure is the manager's answer too.
    HotKeyManager manager(second);
    EXPECT_FALSE(manager.registerKey(118, 0, [] {}));
    EXPECT_FALSE(manager.isRegistered());

    // Once the other client lets go, the key is free again, and the refused
    // attempt left nothing half-grabbed behind.
    first.ungrab();
    int presses = 0;
    EXPECT_TRUE(manager.registerKey(118, 0, [&] { ++presses; }));
    ASSERT_TRUE(xdotool({"key", "F4"}));
    ASSERT_TRUE(waitFor([&] { return presses == 1; }));
    EXPECT_TRUE(first.grab(49, 2048));
}

// Another client holds Alt+Space with Num Lock only. Our grab of Alt+Space
// with every lock variant is refused for that one variant, but the server has
// already granted the variants asked for before it; they must go back, or a
// third client could no longer take plain Alt+Space.
TEST_F(X11PlatformTest, GrabRefusedForOneLockVariantGivesBackTheVariantsItTook)
{
    std::unique_ptr<X11Display> other = X11Display::open(display());
    ASSERT_TRUE(other);
    const X11Display::ModifierMasks masks = other->modifierMasks();
    ASSERT_NE(masks.numLock, 0u);
    ASSERT_NE(masks.alt, 0u);
    const int space = XKeysymToKeycode(other->handle(), XK_space);
    {
        X11ErrorTrap trap(*other);
        XGrabKey(other->handle(), space, masks.alt | masks.numLock, other->rootWindow(), False, GrabModeAsync,
                 GrabModeAsync);
        ASSERT_TRUE(trap.syncSucceeded());
    }

    LogCapture log;
    GlobalKeyGrabberX11 ours(display());
    EXPECT_FALSE(ours.grab(49, 2048)); // Option-Space
    EXPECT_FALSE(ours.isGrabbed());
    EXPECT_TRUE(log.contains("[hotkey] grab=failed keyCode=49 modifiers=2048 reason=taken"));

    std::unique_ptr<X11Display> third = X11Display::open(display());
    ASSERT_TRUE(third);
    for (unsigned lock : {0u, unsigned(LockMask), unsigned(LockMask) | masks.numLock}) {
        X11ErrorTrap trap(*third);
        XGrabKey(third->handle(), space, masks.alt | lock, third->rootWindow(), False, GrabModeAsync, GrabModeAsync);
        EXPECT_TRUE(trap.syncSucceeded()) << "Alt+Space with lock mask " << lock;
    }
}

// Remaps the server's keyboard as xmodmap does, from a connection of its
// own, and puts back what it changed when it goes, whatever failed.
class KeyboardRemap
{
public:
    explicit KeyboardRemap(const QString &display) : m_display(XOpenDisplay(display.toLocal8Bit().constData()))
    {
        if (m_display)
            m_modifiers = XGetModifierMapping(m_display);
    }
    ~KeyboardRemap()
    {
        if (!m_display)
            return;
        for (const auto &[code, keysyms] : m_keys)
            XChangeKeyboardMapping(m_display, code, int(keysyms.size()), const_cast<KeySym *>(keysyms.data()), 1);
        if (m_modifiers) {
            XSetModifierMapping(m_display, m_modifiers);
            XFreeModifiermap(m_modifiers);
        }
        XCloseDisplay(m_display);
    }
    KeyboardRemap(const KeyboardRemap &) = delete;
    KeyboardRemap &operator=(const KeyboardRemap &) = delete;

    // Moves `keysym` from its key to a key that has no keysym. `between`
    // runs while no key has it (xmodmap clears a key, then fills another).
    bool moveKey(KeySym keysym, const std::function<void()> &between = {})
    {
        if (!m_display)
            return false;
        const KeyCode from = XKeysymToKeycode(m_display, keysym);
        int low = 0;
        int high = 0;
        XDisplayKeycodes(m_display, &low, &high);
        KeyCode to = 0;
        for (int code = high; code >= low && !to; --code) {
            if (XkbKeycodeToKeysym(m_display, KeyCode(code), 0, 0) == NoSymbol)
                to = KeyCode(code);
        }
        if (!from || !to)
            return false;
        remember(from);
        remember(to);
        KeySym none = NoSymbol;
        XChangeKeyboardMapping(m_display, from, 1, &none, 1);
        if (between) {
            XSync(m_display, False);
            between();
        }
        XChangeKeyboardMapping(m_display, to, 1, &keysym, 1);
        XSync(m_display, False);
        return XKeysymToKeycode(m_display, keysym) == to;
    }

    // Empties modifier `from` (Mod1MapIndex) and puts the key of `keysym` on
    // modifier `to` instead.
    bool moveModifier(KeySym keysym, int from, int to)
    {
        const KeyCode code = m_display ? XKeysymToKeycode(m_display, keysym) : 0;
        if (!code || !m_modifiers)
            return false;
        XModifierKeymap *map = XGetModifierMapping(m_display);
        for (int i = 0; i < 8 * map->max_keypermod; ++i) {
            if (i / map->max_keypermod == from || map->modifiermap[i] == code)
                map->modifiermap[i] = 0;
        }
        map = XInsertModifiermapEntry(map, code, to);
        const int status = XSetModifierMapping(m_display, map);
        XFreeModifiermap(map);
        XSync(m_display, False);
        return status == MappingSuccess;
    }

private:
    void remember(KeyCode code)
    {
        int perKey = 0;
        KeySym *keysyms = XGetKeyboardMapping(m_display, code, 1, &perKey);
        m_keys.emplace_back(code, std::vector<KeySym>(keysyms, keysyms + perKey));
        XFree(keysyms);
    }

    Display *m_display;
    XModifierKeymap *m_modifiers = nullptr;
    std::vector<std::pair<KeyCode, std::vector<KeySym>>> m_keys;
};

// A keyboard remapped while the launcher runs (xmodmap at login, another
// keyboard map) may put the hot key or a modifier elsewhere: the grab follows,
// also when the key was on no key at all for a while in between, and says
// when the grab went and when it came back.
TEST_F(X11PlatformTest, GrabFollowsTheKeyboardWhenItIsRemapped)
{
    struct Case
    {
        const char *name;
        std::function<bool(KeyboardRemap &, GlobalKeyGrabberX11 &)> remap;
        QStringList keys;
        std::vector<bool> grabChanges;
    };
    const std::vector<Case> cases{
        {"Space on another key",
         [](KeyboardRemap &map, GlobalKeyGrabberX11 &) { return map.moveKey(XK_space); },
         {"alt+space"},
         {}},
        {"Space on no key, then on another key",
         [](KeyboardRemap &map, GlobalKeyGrabberX11 &grabber) {
             return map.moveKey(XK_space, [&] { grabber.processPendingEvents(); });
         },
         {"alt+space"},
         {false, true}},
        {"Alt on another modifier",
         [](KeyboardRemap &map, GlobalKeyGrabberX11 &) {
             return map.moveModifier(XK_Alt_L, Mod1MapIndex, Mod3MapIndex);
         },
         {"alt+space"},
         {}},
        {"Num Lock on another modifier",
         [](KeyboardRemap &map, GlobalKeyGrabberX11 &) {
             return map.moveModifier(XK_Num_Lock, Mod2MapIndex, Mod3MapIndex);
         },
         {"Num_Lock", "alt+space", "Num_Lock"},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KeyboardRemap map(display());
        GlobalKeyGrabberX11 grabber(display());
        int presses = 0;
        std::vector<bool> grabChanges;
        grabber.onGrabChanged = [&](bool grabbed) { grabChanges.push_back(grabbed); };
        ASSERT_TRUE(grabber.installHandler([&] { ++presses; }));
        ASSERT_TRUE(grabber.grab(49, 2048)); // Option-Space

        ASSERT_TRUE(c.remap(map, grabber));
        grabber.processPendingEvents();
        ASSERT_TRUE(xdotool(QStringList{QStringLiteral("key")} + c.keys));
        EXPECT_TRUE(waitFor([&] { return presses == 1; }));
        EXPECT_TRUE(grabber.isGrabbed());
        EXPECT_EQ(grabChanges, c.grabChanges);
    }
}

TEST_F(X11PlatformTest, UnknownKeyCodeIsRefused)
{
    GlobalKeyGrabberX11 grabber(display());
    EXPECT_FALSE(grabber.grab(127, 0)); // no such macOS key here
}

TEST(X11NoServer, EverythingFailsPolitely)
{
    GlobalKeyGrabberX11 grabber(QStringLiteral(":9999"));
    EXPECT_FALSE(grabber.installHandler([] {}));
    EXPECT_FALSE(grabber.grab(49, 2048));
    InputEventSourceX11 source(QStringLiteral(":9999"));
    EXPECT_FALSE(source.isProcessTrusted());
    EXPECT_EQ(source.createTap(InputEventMonitor::keyMask, InputEventSource::TapOption::listenOnly, {}), nullptr);
    SystemEvents events;
    ShowDesktopWatcherX11 watcher(events, QStringLiteral(":9999"));
    EXPECT_FALSE(watcher.start());
    TrayWatcherX11 trayWatcher(QStringLiteral(":9999"));
    EXPECT_FALSE(trayWatcher.start());
    EXPECT_FALSE(trayWatcher.isTrayAvailable());
}

// One press of the grabbed key reaches both the grab and the tap. Each is
// handled whenever this process gets to it, so only the server's own stamp,
// the same on both, says they are one press.
TEST_F(X11PlatformTest, GrabAndTapStampOnePressWithTheSameServerTime)
{
    GlobalKeyGrabberX11 grabber(display());
    std::vector<std::optional<quint64>> grabTimes;
    ASSERT_TRUE(grabber.installHandler([&] { grabTimes.push_back(grabber.pressServerTime()); }));
    ASSERT_TRUE(grabber.grab(49, 2048)); // Option-Space
    EXPECT_EQ(grabber.pressServerTime(), std::nullopt); // only while a press is delivered

    InputEventSourceX11 source(display());
    std::vector<std::optional<quint64>> tapTimes;
    std::unique_ptr<EventTap> tap = source.createTap(
        InputEventMonitor::keyMask, InputEventSource::TapOption::listenOnly,
        [&](quint32 type, const EventTapEvent &event) {
            if (type == EventTapTypes::keyDown && event.keyCode == 49)
                tapTimes.push_back(event.serverTime);
        });
    ASSERT_TRUE(tap);
    ASSERT_TRUE(tap->addToMainLoop());
    tap->setEnabled(true);

    ASSERT_TRUE(xdotool({"key", "alt+space"}));
    ASSERT_TRUE(xdotool({"key", "alt+space"}));
    ASSERT_TRUE(waitFor([&] { return grabTimes.size() >= 2 && tapTimes.size() >= 2; }));
    ASSERT_EQ(grabTimes.size(), 2u);
    ASSERT_EQ(tapTimes.size(), 2u);
    ASSERT_TRUE(grabTimes[0] && grabTimes[1]);
    EXPECT_EQ(grabTimes, tapTimes);
    EXPECT_NE(grabTimes[0], grabTimes[1]);
}

// ---- Event taps ----

TEST_F(X11PlatformTest, RawKeysReachTheTapWithMacCodesAndFlags)
{
    InputEventSourceX11 source(display());
    EXPECT_TRUE(source.isProcessTrusted());
    std::vector<TapRecord> records;
    std::unique_ptr<EventTap> tap = source.createTap(
        InputEventMonitor::keyMask, InputEventSource::TapOption::listenOnly,
        [&](quint32 type, const EventTapEvent &event) { records.push_back({type, event}); });
    ASSERT_TRUE(tap);
    ASSERT_TRUE(tap->addToMainLoop());
    tap->setEnabled(true);

    ASSERT_TRUE(xdotool({"key", "F4"}));
    ASSERT_TRUE(waitFor([&] { return !records.empty(); }));
    EXPECT_EQ(records[0].type, EventTapTypes::keyDown);
    EXPECT_EQ(records[0].event.keyCode, 118);
    EXPECT_FALSE(records[0].event.isRepeat);
    EXPECT_EQ(records[0].event.flags & EventTapFlags::option, 0u);

    records.clear();
    ASSERT_TRUE(xdotool({"keydown", "alt", "key", "F4", "keyup", "alt"}));
    ASSERT_TRUE(waitFor([&] { return records.size() >= 3; }));
    ASSERT_EQ(records.size(), 3u); // key up is not in the mask
    EXPECT_EQ(records[0].type, EventTapTypes::flagsChanged);
    EXPECT_EQ(records[0].event.keyCode, 58);
    EXPECT_NE(records[0].event.flags & EventTapFlags::option, 0u);
    EXPECT_EQ(records[1].type, EventTapTypes::keyDown);
    EXPECT_NE(records[1].event.flags & EventTapFlags::option, 0u);
    EXPECT_EQ(records[2].type, EventTapTypes::flagsChanged);
    EXPECT_EQ(records[2].event.flags & EventTapFlags::option, 0u);

    // AltGr types characters (AltGr+Space a non-breaking space on many
    // layouts): it is no Alt, for the tap as for the key grab, so such a
    // press never passes for the Alt+Space hot key.
    records.clear();
    ASSERT_TRUE(xdotool({"keydown", "ISO_Level3_Shift", "key", "space", "keyup", "ISO_Level3_Shift"}));
    ASSERT_TRUE(waitFor([&] {
        return std::any_of(records.begin(), records.end(),
                           [](const TapRecord &r) { return r.type == EventTapTypes::keyDown; });
    }));
    for (const TapRecord &record : records) {
        EXPECT_EQ(record.event.flags & EventTapFlags::option, 0u) << "type " << record.type;
        EXPECT_NE(record.event.keyCode, 61) << "type " << record.type;
    }

    // A disabled tap reports nothing.
    records.clear();
    tap->setEnabled(false);
    ASSERT_TRUE(xdotool({"key", "F4"}));
    InputEventSourceX11::processPendingEvents(*tap);
    EXPECT_TRUE(records.empty());
    tap->setEnabled(true);
    ASSERT_TRUE(xdotool({"key", "Escape"}));
    ASSERT_TRUE(waitFor([&] { return !records.empty(); }));
    EXPECT_EQ(records[0].event.keyCode, 53);
}

TEST_F(X11PlatformTest, GestureTapExistsWhenTheServerHasPinches)
{
    InputEventSourceX11 source(display());
    const std::optional<int> version = source.serverXInputVersion();
    ASSERT_TRUE(version);
    std::unique_ptr<EventTap> tap =
        source.createTap(InputEventMonitor::gestureMask, InputEventSource::TapOption::listenOnly, {});
    EXPECT_EQ(tap != nullptr, InputEventSourceX11::supportsGestures(*version)) << "XInput " << *version;
}

TEST_F(X11PlatformTest, MonitorTogglesOnRealF4AndRebuildsWithoutLeaking)
{
    InputEventSourceX11 source(display());
    SystemEvents events;
    InputEventMonitor monitor(source, events);
    std::vector<InputTriggerAction> actions;
    monitor.onTrigger = [&](InputTriggerAction action) { actions.push_back(action); };
    const int before = openDescriptors();
    monitor.start();
    EXPECT_TRUE(monitor.isTrusted);
    EXPECT_TRUE(monitor.keyTapReady);

    ASSERT_TRUE(xdotool({"key", "F4"}));
    ASSERT_TRUE(waitFor([&] { return !actions.empty(); }));
    EXPECT_EQ(actions[0], InputTriggerAction::toggle);

    // Every settings change rebuilds the taps: their connections must go.
    for (int i = 0; i < 5; ++i)
        monitor.configure(InputTriggerPolicy::Configuration());
    const int settled = openDescriptors();
    for (int i = 0; i < 30; ++i)
        monitor.configure(InputTriggerPolicy::Configuration());
    EXPECT_EQ(openDescriptors(), settled);
    EXPECT_TRUE(monitor.keyTapReady);
    monitor.stop();
    EXPECT_FALSE(monitor.keyTapReady);
    EXPECT_LE(openDescriptors(), before + 1); // the permission probe stays connected
    inputBridge().setHandlers({}, {});
}

// ---- Show desktop ----

TEST_F(X11PlatformTest, ShowingDesktopPropertyIsSeen)
{
    SystemEvents events;
    QStringList posted;
    QObject::connect(&events, &SystemEvents::showDesktopSet, [&posted] { posted.append(QStringLiteral("set")); });
    QObject::connect(&events, &SystemEvents::showDesktopAwake, [&posted] { posted.append(QStringLiteral("awake")); });
    ShowDesktopWatcherX11 watcher(events, display());
    ASSERT_TRUE(watcher.start());

    const auto setShowing = [&](const char *value) {
        return s_server->run(QStringLiteral("xprop"),
                             {"-root", "-f", "_NET_SHOWING_DESKTOP", "32c", "-set", "_NET_SHOWING_DESKTOP", value});
    };
    ASSERT_TRUE(setShowing("1"));
    ASSERT_TRUE(waitFor([&] { return posted.size() >= 1; }));
    ASSERT_TRUE(setShowing("1")); // rewritten unchanged: no event
    ASSERT_TRUE(setShowing("0"));
    ASSERT_TRUE(waitFor([&] { return posted.size() >= 2; }));
    watcher.processPendingEvents();
    EXPECT_EQ(posted, (QStringList{QStringLiteral("set"), QStringLiteral("awake")}));
}

// ---- System tray ----

// A tray is a client that owns _NET_SYSTEM_TRAY_S0. The watcher hears of it
// coming and going, whether the owner's window is destroyed or its client
// ends; a watcher started while a tray is there starts with it.
TEST_F(X11PlatformTest, TrayWatcherFollowsTheTraySelectionOwner)
{
    TrayWatcherX11 watcher(display());
    ASSERT_TRUE(watcher.start());
    EXPECT_FALSE(watcher.isTrayAvailable());
    std::vector<bool> changes;
    QObject::connect(&watcher, &TrayWatcher::trayAvailabilityChanged,
                     [&changes](bool available) { changes.push_back(available); });

    // The panel: a connection of its own and a window that takes the selection.
    const auto closeDisplay = [](Display *d) { XCloseDisplay(d); };
    std::unique_ptr<Display, decltype(closeDisplay)> panel(XOpenDisplay(display().toLocal8Bit().constData()),
                                                           closeDisplay);
    ASSERT_NE(panel, nullptr);
    const Atom selection = XInternAtom(panel.get(), "_NET_SYSTEM_TRAY_S0", False);
    const auto takeTray = [&] {
        const Window window = XCreateSimpleWindow(panel.get(), DefaultRootWindow(panel.get()), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(panel.get(), selection, window, CurrentTime);
        XSync(panel.get(), False);
        return window;
    };

    const Window first = takeTray();
    ASSERT_TRUE(waitFor([&] { return changes.size() >= 1; }));
    EXPECT_TRUE(watcher.isTrayAvailable());
    TrayWatcherX11 late(display());
    ASSERT_TRUE(late.start());
    EXPECT_TRUE(late.isTrayAvailable());

    XDestroyWindow(panel.get(), first);
    XSync(panel.get(), False);
    ASSERT_TRUE(waitFor([&] { return changes.size() >= 2; }));
    EXPECT_FALSE(watcher.isTrayAvailable());

    takeTray();
    ASSERT_TRUE(waitFor([&] { return changes.size() >= 3; }));
    panel.reset();
    ASSERT_TRUE(waitFor([&] { return changes.size() >= 4; }));
    watcher.processPendingEvents();
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true, false}));
    EXPECT_FALSE(watcher.isTrayAvailable());
}

// ---- Window background ----

// The server fills a window with a raw pixel in the layout of its visual:
// premultiplied with the alpha in the spare bits at depth 32, the colour as
// over black without alpha, each channel scaled to its mask's width.
TEST(WindowBackgroundPixel, FollowsTheVisualsLayout)
{
    struct Case
    {
        const char *name;
        QColor color;
        int depth;
        std::uint32_t red, green, blue;
        std::uint32_t pixel;
    };
    const QColor halfOrange(200, 100, 50, 128);
    const std::vector<Case> cases{
        {"opaque red, 24 bit", QColor(255, 0, 0), 24, 0xff0000, 0xff00, 0xff, 0xff0000},
        {"translucent, 24 bit: over black", halfOrange, 24, 0xff0000, 0xff00, 0xff, 0x643219},
        {"translucent, 32 bit: premultiplied", halfOrange, 32, 0xff0000, 0xff00, 0xff, 0x80643219},
        {"clear, 32 bit", QColor(255, 255, 255, 0), 32, 0xff0000, 0xff00, 0xff, 0x0},
        {"opaque white, 32 bit", QColor(255, 255, 255), 32, 0xff0000, 0xff00, 0xff, 0xffffffff},
        {"dimming black, 24 bit", QColor(0, 0, 0, 87), 24, 0xff0000, 0xff00, 0xff, 0x0},
        {"red, blue first", QColor(255, 0, 0), 24, 0xff, 0xff00, 0xff0000, 0xff},
        {"white, 16 bit", QColor(255, 255, 255), 16, 0xf800, 0x07e0, 0x001f, 0xffff},
        {"grey, 16 bit", QColor(128, 128, 128), 16, 0xf800, 0x07e0, 0x001f, 0x8410},
    };
    for (const Case &c : cases)
        EXPECT_EQ(windowBackgroundPixel(c.color, c.depth, c.red, c.green, c.blue), c.pixel) << c.name;
}

// ---- Frame memory read ahead ----

// Read in every row, the sampled columns lie in every page that holds a
// pixel of the image, whatever its width, padding and page size; and they
// are few, about one a page of a row.
TEST(PageSamplingColumns, EveryPageHoldingAPixelHoldsASampledOne)
{
    struct Case
    {
        const char *name;
        int width, height, stride, page;
    };
    const std::vector<Case> cases{
        {"full HD rows, two pages and a bit each", 1920, 6, 7680, 4096},
        {"4K rows", 3840, 4, 15360, 4096},
        {"a pixel more than a page", 1025, 7, 4100, 4096},
        {"padded rows", 1000, 9, 4608, 4096},
        {"narrow rows, many to a page", 100, 90, 400, 4096},
        {"one pixel", 1, 3, 4, 4096},
        {"large pages", 1920, 20, 7680, 16384},
        {"rows of exactly a page", 1024, 5, 4096, 4096},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> columns = pageSamplingColumns(c.width, c.page);
        ASSERT_FALSE(columns.empty());
        EXPECT_TRUE(std::is_sorted(columns.begin(), columns.end()));
        EXPECT_GE(columns.front(), 0);
        EXPECT_LT(columns.back(), c.width);
        EXPECT_LE(int(columns.size()), c.width * 4 / c.page + 2);
        std::set<long> pages, sampled;
        for (long y = 0; y < c.height; ++y) {
            for (long x = 0; x < c.width; ++x)
                pages.insert((y * c.stride + 4 * x) / c.page);
            for (const int x : columns)
                sampled.insert((y * c.stride + 4 * long(x)) / c.page);
        }
        EXPECT_EQ(sampled, pages);
    }
    EXPECT_TRUE(pageSamplingColumns(0, 4096).empty());
}

// ---- Key map ----

TEST(MacKeyMap, PresetKeysAndModifiers)
{
    EXPECT_EQ(MacKeyMap::keysymForKeyCode(49), 0x20u);   // space
    EXPECT_EQ(MacKeyMap::keysymForKeyCode(118), 0xFFC1u); // F4
    EXPECT_EQ(MacKeyMap::keysymForKeyCode(127), 0u);
    EXPECT_EQ(MacKeyMap::keyCodeForKeysym(0xFFE9), 58); // Alt_L
    EXPECT_EQ(MacKeyMap::keyCodeForKeysym(0xFFEA), 61); // Alt_R
    EXPECT_EQ(MacKeyMap::keyCodeForKeysym(0xFE03), -1); // AltGr is no Alt
    EXPECT_EQ(MacKeyMap::keyCodeForKeysym(0x41), 0);    // A like a
    EXPECT_EQ(MacKeyMap::keyCodeForKeysym(0x12345), -1);
    EXPECT_EQ(MacKeyMap::modifierFlagForKeyCode(58), EventTapFlags::option);
    EXPECT_EQ(MacKeyMap::modifierFlagForKeyCode(55), EventTapFlags::command);
    EXPECT_TRUE(MacKeyMap::isModifierKeyCode(57));
    EXPECT_FALSE(MacKeyMap::isModifierKeyCode(49));
    for (quint32 code = 0; code < 128; ++code) {
        if (const quint32 keysym = MacKeyMap::keysymForKeyCode(code)) {
            EXPECT_EQ(MacKeyMap::keyCodeForKeysym(keysym), qint64(code)) << code;
        }
    }
}

} // namespace

namespace {

// What a wallpaper setter does: a pixmap of the root window's size, its left
// half red and its right half blue, published on the root window under
// `property`. The pixmap lives as long as this connection.
class WallpaperSetter
{
public:
    explicit WallpaperSetter(const QString &display)
        : m_connection(xcb_connect(display.toLocal8Bit().constData(), nullptr))
    {
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    }
    ~WallpaperSetter() { xcb_disconnect(m_connection); }

    bool connected() const { return xcb_connection_has_error(m_connection) == 0 && m_screen; }
    int width() const { return m_screen->width_in_pixels; }
    int height() const { return m_screen->height_in_pixels; }

    xcb_pixmap_t paint()
    {
        const xcb_pixmap_t pixmap = xcb_generate_id(m_connection);
        xcb_create_pixmap(m_connection, m_screen->root_depth, pixmap, m_screen->root, uint16_t(width()),
                          uint16_t(height()));
        fill(pixmap, 0xff0000, xcb_rectangle_t{0, 0, uint16_t(width() / 2), uint16_t(height())});
        fill(pixmap, 0x0000ff,
             xcb_rectangle_t{int16_t(width() / 2), 0, uint16_t(width() - width() / 2), uint16_t(height())});
        return pixmap;
    }

    void publish(const char *property, xcb_pixmap_t pixmap)
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_screen->root, atom(property), XCB_ATOM_PIXMAP, 32, 1,
                            &pixmap);
        sync();
    }
    void remove(const char *property)
    {
        xcb_delete_property(m_connection, m_screen->root, atom(property));
        sync();
    }
    void free(xcb_pixmap_t pixmap)
    {
        xcb_free_pixmap(m_connection, pixmap);
        sync();
    }

private:
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
        std::free(reply);
        return atom;
    }
    void fill(xcb_pixmap_t pixmap, uint32_t pixel, xcb_rectangle_t rectangle)
    {
        const xcb_gcontext_t gc = xcb_generate_id(m_connection);
        xcb_create_gc(m_connection, gc, pixmap, XCB_GC_FOREGROUND, &pixel);
        xcb_poly_fill_rectangle(m_connection, pixmap, gc, 1, &rectangle);
        xcb_free_gc(m_connection, gc);
    }
    // A round trip: everything sent before has been carried out.
    void sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    xcb_connection_t *m_connection;
    xcb_screen_t *m_screen = nullptr;
};

// Read here rather than by QImage::pixel, so that the sanitizer sees the
// access: an image left on memory that was freed fails here.
QColor middleOf(const QImage &image)
{
    if (image.format() != QImage::Format_RGB32)
        return image.pixelColor(image.width() / 2, image.height() / 2);
    const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(image.height() / 2));
    return QColor::fromRgb(line[image.width() / 2]);
}

} // namespace

TEST_F(X11PlatformTest, RootPixmapASetterPublishesIsEachMonitorsPicture)
{
    WallpaperSetter setter(display());
    ASSERT_TRUE(setter.connected());
    const RootPixmapPicture picture(display());
    const int w = setter.width();
    const int h = setter.height();

    // Nothing published: no picture, the desktops' settings are asked next.
    setter.remove("_XROOTPMAP_ID");
    setter.remove("ESETROOT_PMAP_ID");
    EXPECT_FALSE(picture.desktopImageURL());

    const xcb_pixmap_t pixmap = setter.paint();
    setter.publish("_XROOTPMAP_ID", pixmap);
    // Each half of the desktop is one monitor's picture.
    const std::optional<QUrl> left = picture.screenImageURL(QRect(0, 0, w / 2, h));
    const std::optional<QUrl> right = picture.screenImageURL(QRect(w / 2, 0, w - w / 2, h));
    ASSERT_TRUE(left && right);
    EXPECT_EQ(left->scheme(), RootPixmapPicture::urlScheme);
    EXPECT_NE(*left, *right);
    const std::optional<QImage> leftImage = picture.imageAt(*left);
    const std::optional<QImage> rightImage = picture.imageAt(*right);
    ASSERT_TRUE(leftImage && rightImage);
    EXPECT_EQ(leftImage->size(), QSize(w / 2, h));
    EXPECT_EQ(middleOf(*leftImage), QColor(255, 0, 0));
    EXPECT_EQ(middleOf(*rightImage), QColor(0, 0, 255));
    // The whole desktop, and an area partly off it, clipped to the pixmap.
    const std::optional<QImage> whole = picture.imageAt(*picture.desktopImageURL());
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->size(), QSize(w, h));
    const std::optional<QImage> clipped = picture.imageAt(*picture.screenImageURL(QRect(w - 10, 0, 100, h)));
    ASSERT_TRUE(clipped);
    EXPECT_EQ(clipped->size(), QSize(10, h));

    // The older setters' property when the first is missing.
    setter.remove("_XROOTPMAP_ID");
    setter.publish("ESETROOT_PMAP_ID", pixmap);
    EXPECT_TRUE(picture.desktopImageURL());

    // A pixmap that is gone names no picture, and its URL reads nothing.
    setter.free(pixmap);
    EXPECT_FALSE(picture.desktopImageURL());
    EXPECT_FALSE(picture.imageAt(*left));
    setter.remove("ESETROOT_PMAP_ID");

    // Not its URL, or no server: nothing.
    EXPECT_FALSE(picture.imageAt(QUrl::fromLocalFile("/pictures/a.jpg")));
    EXPECT_FALSE(RootPixmapPicture(QStringLiteral(":65000")).desktopImageURL());
}
