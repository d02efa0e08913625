#include "fake_input_platform.h"
#include "support/temp_env.h"

#include "triggers/global_triggers.h"
#include "triggers/hot_corner_monitor.h"
#include "triggers/hot_key_manager.h"
#include "triggers/input_event_monitor.h"

#include "model/memory_user_defaults.h"

#include "monotonic_clock.h"
#include "system_events.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace {

// The three triggers on fake desktop services: the settings, the launcher's
// visibility and the clock are the test's; what the triggers ask of the
// launcher is recorded.
class GlobalTriggersTest : public ::testing::Test
{
protected:
    GlobalTriggers &make()
    {
        GlobalTriggers::Platform platform;
        platform.keyGrabber = &keys;
        platform.eventSource = &events;
        platform.systemEvents = &systemEvents;
        platform.pointerLocator = &pointer;
        platform.pollTimers = timers.factory();
        platform.uptime = [this] { return clock; };
        GlobalTriggers::Readings readings;
        readings.settings = [this] { return settings; };
        readings.launcherVisible = [this] { return launcherVisible; };
        GlobalTriggers::HotKeyStatusStore hotKeyStatus;
        hotKeyStatus.heldElsewhere = [this] { return hotKeyHeldElsewhere; };
        hotKeyStatus.setHeldElsewhere = [this](bool held) { hotKeyHeldElsewhere = held; };
        triggers = std::make_unique<GlobalTriggers>(platform, defaults, readings, hotKeyStatus);
        QObject::connect(triggers.get(), &GlobalTriggers::actionRequested,
                         [this](InputTriggerAction action) { actions << action.rawValue(); });
        // What the store says when the registration is announced.
        QObject::connect(triggers.get(), &GlobalTriggers::hotKeyRegistered,
                         [this] { registrations << hotKeyHeldElsewhere; });
        triggers->prepareInputMonitor();
        return *triggers;
    }

    // Runs what was posted to the main thread (hot-key presses).
    static void processPosted()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    FakeInputEventSource events;
    FakeKeyGrabber keys;
    FakePointerLocator pointer;
    FakeTimers timers;
    SystemEvents systemEvents;
    MemoryUserDefaults defaults;
    Settings settings;
    bool launcherVisible = false;
    double clock = 100.0;
    // The store of whether another program holds the hot key: the test's.
    bool hotKeyHeldElsewhere = false;
    QStringList actions;
    QList<bool> registrations;
    LogCapture log;
    std::unique_ptr<GlobalTriggers> triggers;
};

struct RegistrationCase
{
    const char *name;
    Settings::HotKeyPreset preset;
    // Another program holds Alt+Space.
    bool altSpaceTaken;
    std::optional<QPair<quint32, quint32>> grabbed;
    bool heldElsewhere;
};

class GlobalTriggersRegistrationTest : public GlobalTriggersTest,
                                       public ::testing::WithParamInterface<RegistrationCase>
{
};

// The key the settings name is grabbed, or said to be held elsewhere: the
// store and the policy know it before anyone hears of the registration, so a
// press of a key that is another program's never toggles through the tap.
// The store starts with the opposite word, so that a registration that left
// it alone would show.
TEST_P(GlobalTriggersRegistrationTest, TheSettingsKeyIsGrabbedOrSaidToBeHeldElsewhere)
{
    if (GetParam().altSpaceTaken)
        keys.takenByOthers.append({49, 2048});
    settings.hotKey = GetParam().preset;
    hotKeyHeldElsewhere = !GetParam().heldElsewhere;
    GlobalTriggers &triggers = make();
    bool policyKnewFirst = false;
    QObject::connect(&triggers, &GlobalTriggers::hotKeyRegistered, [&] {
        policyKnewFirst = triggers.inputMonitor().configuration().hotKeyHeldElsewhere == GetParam().heldElsewhere;
    });
    triggers.registerHotKey();
    EXPECT_EQ(keys.grabbed, GetParam().grabbed);
    EXPECT_EQ(hotKeyHeldElsewhere, GetParam().heldElsewhere);
    EXPECT_EQ(registrations, QList<bool>{GetParam().heldElsewhere});
    EXPECT_TRUE(policyKnewFirst);
    EXPECT_EQ(triggers.inputConfiguration().hotKeyHeldElsewhere, GetParam().heldElsewhere);
    EXPECT_EQ(log.contains(QStringLiteral("[hotkey] preset=") + GetParam().preset.rawValue() + QStringLiteral(" taken=1")),
              GetParam().heldElsewhere);
}

INSTANTIATE_TEST_SUITE_P(
    Presets, GlobalTriggersRegistrationTest,
    ::testing::Values(
        RegistrationCase{"FreeDefault", Settings::HotKeyPreset::optionSpace, false,
                         QPair<quint32, quint32>(49, 2048), false},
        RegistrationCase{"TakenDefault", Settings::HotKeyPreset::optionSpace, true, std::nullopt, true},
        RegistrationCase{"OtherKeyBesideATakenOne", Settings::HotKeyPreset::f4, true, QPair<quint32, quint32>(118, 0),
                         false},
        RegistrationCase{"Disabled", Settings::HotKeyPreset::disabled, false, std::nullopt, false}),
    [](const ::testing::TestParamInfo<RegistrationCase> &info) { return std::string(info.param.name); });

// A press of the hot key goes through the policy on the main thread: one
// toggle, logged, and a second press inside the debounce is dropped.
TEST_F(GlobalTriggersTest, AHotKeyPressAsksForAToggleThroughThePolicy)
{
    GlobalTriggers &triggers = make();
    triggers.registerHotKey();
    keys.press(49, 2048);
    EXPECT_TRUE(actions.isEmpty()) << "handed on, not run inline";
    processPosted();
    EXPECT_EQ(actions, QStringList{QStringLiteral("toggle")});
    EXPECT_TRUE(log.contains(QStringLiteral("[trigger] action=toggle")));
    keys.press(49, 2048);
    processPosted();
    EXPECT_EQ(actions.size(), 1);
    clock += 1.0;
    keys.press(49, 2048);
    processPosted();
    EXPECT_EQ(actions.size(), 2);
}

// A remapped keyboard may put the grabbed key where another program holds
// it, and a later one where it is free again: the store and the policy hear
// of either before anyone hears of the registration, as at a registration.
TEST_F(GlobalTriggersTest, AGrabLostOrWonBackAtARemapIsSaidAsARegistrationIs)
{
    GlobalTriggers &triggers = make();
    QList<bool> policyHeldElsewhere;
    QObject::connect(&triggers, &GlobalTriggers::hotKeyRegistered,
                     [&] { policyHeldElsewhere << triggers.inputMonitor().configuration().hotKeyHeldElsewhere; });
    triggers.registerHotKey();
    keys.remap(false);
    EXPECT_TRUE(hotKeyHeldElsewhere);
    EXPECT_TRUE(log.contains(QStringLiteral("[hotkey] preset=optionSpace taken=1")));
    keys.remap(true);
    EXPECT_FALSE(hotKeyHeldElsewhere);
    EXPECT_EQ(registrations, (QList<bool>{false, true, false}));
    EXPECT_EQ(policyHeldElsewhere, (QList<bool>{false, true, false}));
    EXPECT_EQ(triggers.inputMonitor().configuration().hotKeyHeldElsewhere, false);
}

// One press of the key we hold reaches us through the grab and through the
// tap, each handled whenever the main thread gets to it: here a second
// apart, in either order. The server stamps both alike: one toggle.
class GlobalTriggersOnePressTwiceTest : public GlobalTriggersTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(GlobalTriggersOnePressTwiceTest, GrabAndTapCopiesOfOnePressToggleOnce)
{
    const bool grabFirst = GetParam();
    GlobalTriggers &triggers = make();
    triggers.startInputMonitor(true);
    triggers.registerHotKey();
    FakeEventTap *keyTap = nullptr;
    for (FakeEventTap *tap : events.liveTaps) {
        if (tap->mask & EventTapTypes::maskBit(EventTapTypes::keyDown))
            keyTap = tap;
    }
    ASSERT_NE(keyTap, nullptr);
    EventTapEvent tapped;
    tapped.keyCode = 49;
    tapped.flags = EventTapFlags::option;
    tapped.serverTime = 5000;

    // The tap stamps its copy with the monotonic clock when it handles it.
    const double now = MonotonicClock::now();
    if (grabFirst) {
        clock = now - 1.0;
        keys.press(49, 2048, 5000);
        processPosted();
        keyTap->fire(EventTapTypes::keyDown, tapped);
    } else {
        keyTap->fire(EventTapTypes::keyDown, tapped);
        clock = now + 1.0;
        keys.press(49, 2048, 5000);
    }
    processPosted();
    EXPECT_EQ(actions, QStringList{QStringLiteral("toggle")});

    // The next press is another one, well past the debounce.
    clock = MonotonicClock::now() + 2.0;
    keys.press(49, 2048, 6000);
    processPosted();
    EXPECT_EQ(actions.size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Orders, GlobalTriggersOnePressTwiceTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "GrabFirst" : "TapFirst");
                         });

// A settings change reaches the policy when the triggers are reconfigured,
// with the system gesture read from the store the triggers were given and
// whose the hot key is read from its own store.
TEST_F(GlobalTriggersTest, ReconfiguringFollowsTheSettingsAndTheGivenStore)
{
    defaults.setPersistentDomain(QStringLiteral("com.apple.AppleMultitouchTrackpad"),
                                 {{QStringLiteral("TrackpadFourFingerPinchGesture"), 2}});
    GlobalTriggers &triggers = make();
    EXPECT_TRUE(triggers.inputMonitor().configuration().enableF4);
    settings.enableF4Shortcut = false;
    EXPECT_TRUE(triggers.inputMonitor().configuration().enableF4) << "not before it is asked to";
    triggers.reconfigure();
    EXPECT_FALSE(triggers.inputMonitor().configuration().enableF4);
    EXPECT_EQ(triggers.inputMonitor().configuration().systemGesture, SystemGesturePreference(4, true));

    // Whose the hot key is comes from its store at every configuration too:
    // the triggers keep no word of their own on it.
    triggers.registerHotKey();
    ASSERT_FALSE(triggers.inputMonitor().configuration().hotKeyHeldElsewhere);
    hotKeyHeldElsewhere = true;
    triggers.reconfigure();
    EXPECT_TRUE(triggers.inputMonitor().configuration().hotKeyHeldElsewhere);
}

// Every settings change reconfigures the triggers, a slider's every step
// among them: only a change the input channels read opens new taps (each a
// connection to the X server, and a pinch under way forgotten).
struct ReconfigureCase
{
    const char *name;
    void (*change)(Settings &settings);
    bool rebuilds;
};

void PrintTo(const ReconfigureCase &c, std::ostream *os)
{
    *os << c.name;
}

class GlobalTriggersReconfigureTest : public GlobalTriggersTest, public ::testing::WithParamInterface<ReconfigureCase>
{
};

TEST_P(GlobalTriggersReconfigureTest, OnlyAChangeOfTheInputChannelsOpensNewTaps)
{
    GlobalTriggers &triggers = make();
    triggers.startInputMonitor(true);
    const int created = events.tapsCreated;
    ASSERT_GT(created, 0);
    GetParam().change(settings);
    triggers.reconfigure();
    EXPECT_EQ(events.tapsCreated > created, GetParam().rebuilds);
    EXPECT_EQ(triggers.inputMonitor().configuration(), triggers.inputConfiguration());
}

INSTANTIATE_TEST_SUITE_P(
    SettingsChanges, GlobalTriggersReconfigureTest,
    ::testing::Values(ReconfigureCase{"Dim", [](Settings &s) { s.dim = 0.6; }, false},
                      ReconfigureCase{"IconScale", [](Settings &s) { s.iconScale = 1.1; }, false},
                      ReconfigureCase{"Columns", [](Settings &s) { s.columns = 9; }, false},
                      ReconfigureCase{"Nothing", [](Settings &) {}, false},
                      ReconfigureCase{"F4", [](Settings &s) { s.enableF4Shortcut = false; }, true},
                      ReconfigureCase{"Pinch", [](Settings &s) { s.pinchGesture = PinchGesture::four; }, true}),
    [](const ::testing::TestParamInfo<ReconfigureCase> &info) { return std::string(info.param.name); });

// The hot corner asks for the launcher only while it is hidden, at the
// third poll in the corner.
TEST_F(GlobalTriggersTest, TheHotCornerAsksToShowAHiddenLauncher)
{
    settings.hotCorner = Settings::HotCorner::topLeft;
    GlobalTriggers &triggers = make();
    triggers.setupHotCorner();
    ASSERT_TRUE(triggers.hotCorner().isRunning());
    pointer.pointer = QPointF(2, 898);
    launcherVisible = true;
    for (int poll = 0; poll < 4; ++poll)
        timers.fireAll();
    EXPECT_TRUE(actions.isEmpty());
    launcherVisible = false;
    for (int poll = 0; poll < 3; ++poll)
        timers.fireAll();
    EXPECT_EQ(actions, QStringList{QStringLiteral("show")});
}

TEST_F(GlobalTriggersTest, WithoutTheEventTapTheMonitorIsOnlyConfigured)
{
    GlobalTriggers &triggers = make();
    triggers.startInputMonitor(false);
    EXPECT_FALSE(triggers.inputMonitor().isStarted());
    EXPECT_EQ(events.tapsCreated, 0);
    EXPECT_TRUE(log.contains(QStringLiteral("[input] eventTap disabled by --no-event-tap · ")));
    triggers.startInputMonitor(true);
    EXPECT_TRUE(triggers.inputMonitor().isStarted());
}

TEST_F(GlobalTriggersTest, StoppingDisarmsAllThree)
{
    settings.hotCorner = Settings::HotCorner::bottomRight;
    GlobalTriggers &triggers = make();
    triggers.startInputMonitor(true);
    triggers.registerHotKey();
    triggers.setupHotCorner();
    ASSERT_TRUE(keys.grabbed);
    triggers.stop();
    EXPECT_FALSE(keys.grabbed);
    EXPECT_FALSE(triggers.hotKeys().isRegistered());
    EXPECT_FALSE(triggers.hotCorner().isRunning());
    EXPECT_FALSE(triggers.inputMonitor().isStarted());
    EXPECT_TRUE(events.liveTaps.empty());
}

// The policy's decision is logged even when the triggers are gone, and
// nothing else happens then; a hot-key press left in flight does nothing.
TEST_F(GlobalTriggersTest, CallbacksOutliveTheTriggersHarmlessly)
{
    GlobalTriggers &triggers = make();
    triggers.registerHotKey();
    std::function<void(InputTriggerAction)> trigger = triggers.inputMonitor().onTrigger;
    std::function<void()> press = keys.onPress;
    this->triggers.reset();
    ASSERT_TRUE(trigger);
    trigger(InputTriggerAction::hide);
    EXPECT_TRUE(log.contains(QStringLiteral("[trigger] action=hide")));
    if (press)
        press();
    processPosted();
    EXPECT_TRUE(actions.isEmpty());
    // A remap after the triggers went is nobody's news.
    keys.remap(false);
    EXPECT_FALSE(hotKeyHeldElsewhere);
    EXPECT_EQ(registrations, QList<bool>{false});
}

} // namespace
