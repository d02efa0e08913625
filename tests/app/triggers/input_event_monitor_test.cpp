/*
 * Tests how input events become trigger actions. The sequence cases send key, gesture and system
 * events straight into InputEventMonitor::simulate and check the action each step yields. The tap
 * cases send raw desktop fields through inputTapCallback into the shared bridge and check the
 * event it builds. The fixture tests drive a monitor built on a fake event source, fake timers and
 * a fixed uptime clock. They check tap building, fallbacks, the permission poll, rebuild reasons,
 * the status and log lines, and that work queued through the bridge is decided only once the main
 * queue is drained and only while the monitor lives.
 */
#include "fake_input_platform.h"

#include "triggers/input_event_bridge.h"
#include "triggers/input_event_monitor.h"
#include "triggers/input_tap_callback.h"

#include "system_events.h"

#include "localization/l10n.h"
#include "model/memory_user_defaults.h"
#include "support/temp_env.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using Kind = InputTriggerEvent::Kind;
using Origin = InputTriggerEvent::Origin;
using Config = InputTriggerPolicy::Configuration;

constexpr quint64 kOption = InputTriggerPolicy::optionFlag;
constexpr quint64 kShift = InputTriggerPolicy::shiftFlag;
// An extra flag bit beyond option and shift; the first sequence case shows it does not spoil an
// otherwise matching press.
constexpr quint64 kCapsLock = quint64(1) << 16;

// Runs the work the bridge queued for the main thread.
void drainMainQueue()
{
    // Posted events go out first, so the bridge's queued deliveries run before the event loop turn
    // that follows.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

class MonitorFixture : public ::testing::Test
{
protected:
    // Members are built in declaration order, so source, systemEvents, timers and uptime all exist
    // before the monitor that takes them. The clock lambda reads uptime live, so a test can move
    // time by assigning to it.
    MonitorFixture() : monitor(source, systemEvents, timers.factory(), [this] { return uptime; })
    {
        // The callbacks only record, so each test asserts on the recorded actions and trust
        // reports in order.
        monitor.onTrigger = [this](InputTriggerAction action) { actions.push_back(action); };
        monitor.onPermissionChange = [this](bool trusted) { permissions.push_back(trusted); };
    }
    // inputBridge() hands out one bridge shared across tests, so handlers that capture this
    // fixture are cleared before it dies.
    ~MonitorFixture() override { inputBridge().setHandlers({}, {}); }

    // Keeps only the monitor's own status lines, those starting with "[input]", so other logging
    // cannot shift the counts or last() checks.
    QStringList inputLines() const
    {
        QStringList out;
        for (const QString &line : log.lines()) {
            if (line.startsWith(QLatin1String("[input]")))
                out.append(line);
        }
        return out;
    }

    LogCapture log;
    FakeInputEventSource source;
    SystemEvents systemEvents;
    FakeTimers timers;
    // The clock starts at 100 rather than 0, so time-based checks do not begin at zero.
    double uptime = 100;
    InputEventMonitor monitor;
    std::vector<InputTriggerAction> actions;
    std::vector<bool> permissions;
};

// ---- Key, gesture and system sequences through the monitor to actions ----

struct Step
{
    InputTriggerEvent event;
    // Empty means the step must yield no action at all; set means exactly one action of that
    // value.
    std::optional<InputTriggerAction::Value> expected;
};

struct SequenceCase
{
    const char *name;
    Config configuration;
    std::vector<Step> steps;
};

InputTriggerEvent key(qint64 code, quint64 flags, double time, Origin origin = Origin::eventTap, bool repeat = false)
{
    return InputTriggerEvent(Kind::keyDown, origin, code, flags, repeat, 0, 0, time);
}

InputTriggerEvent plain(Kind kind, double time, int fingers = 0)
{
    return InputTriggerEvent(kind, Origin::eventTap, 0, 0, false, fingers, 0, time);
}

// Only the pinch mode and system preference vary; the other constructor arguments match the ones
// the sequence cases pass by hand.
Config pinchConfig(PinchGesture pinch, SystemGesturePreference system = SystemGesturePreference::unknown())
{
    return Config(49, 2048, true, true, pinch, system);
}

class TriggerSequenceTest : public MonitorFixture, public ::testing::WithParamInterface<SequenceCase>
{
};

TEST_P(TriggerSequenceTest, YieldsActions)
{
    const SequenceCase &c = GetParam();
    monitor.configure(c.configuration);
    for (size_t i = 0; i < c.steps.size(); ++i) {
        // Clearing before each step checks every step alone, so an action from an earlier step
        // cannot satisfy a later one.
        actions.clear();
        monitor.simulate(c.steps[i].event);
        if (c.steps[i].expected) {
            ASSERT_EQ(actions.size(), 1u) << "step " << i;
            EXPECT_EQ(InputTriggerAction::Value(actions[0]), *c.steps[i].expected) << "step " << i;
        } else {
            EXPECT_TRUE(actions.empty()) << "step " << i;
        }
    }
}

const auto toggle = std::optional<InputTriggerAction::Value>(InputTriggerAction::toggle);
const auto hide = std::optional<InputTriggerAction::Value>(InputTriggerAction::hide);
const auto none = std::optional<InputTriggerAction::Value>();

INSTANTIATE_TEST_SUITE_P(
    Sequences, TriggerSequenceTest,
    ::testing::Values(
        SequenceCase{"OptionSpaceWithCapsLockToggles", Config(), {{key(49, kOption | kCapsLock, 0), toggle}}},
        SequenceCase{"SecondPressInsideDebounceIsDropped",
                     Config(),
                     {{key(49, kOption, 1.0), toggle}, {key(49, kOption, 1.27), none}, {key(49, kOption, 1.55), toggle}}},
        SequenceCase{"DroppedPressDoesNotMoveTheClock",
                     Config(),
                     {{key(118, 0, 1.0), toggle}, {key(118, 0, 1.2), none}, {key(118, 0, 1.3), toggle}}},
        SequenceCase{"WrongModifiersAndRepeatsDoNothing",
                     Config(),
                     {{key(49, kOption | kShift, 1), none},
                      {key(49, 0, 2), none},
                      {key(49, kOption, 3, Origin::eventTap, true), none},
                      {plain(Kind::flagsChanged, 4), none}}},
        SequenceCase{"TapKeysIgnoredWithoutEventTapButHotKeyWorks",
                     Config(49, 2048, true, false),
                     {{key(118, 0, 1), none}, {key(49, kOption, 2, Origin::hotKey), toggle}}},
        SequenceCase{"LockHidesAndBlocksKeysUntilUnlock",
                     Config(),
                     {{plain(Kind::screenLocked, 1), hide},
                      {key(118, 0, 2), none},
                      {plain(Kind::screenUnlocked, 3), none},
                      {key(118, 0, 4), toggle}}},
        SequenceCase{"SleepWithoutHidingStillLocks",
                     Config(49, 2048, true, true, PinchGesture::off, SystemGesturePreference::unknown(), false),
                     {{plain(Kind::systemSleep, 1), none},
                      {key(118, 0, 2), none},
                      {plain(Kind::systemWake, 3), none},
                      {key(118, 0, 4), toggle}}},
        SequenceCase{"ShowDesktopHides", Config(), {{plain(Kind::showDesktop, 1), hide}}},
        SequenceCase{"FourFingerPinchToggles",
                     pinchConfig(PinchGesture::four),
                     {{plain(Kind::gestureBegan, 1), none},
                      {plain(Kind::gestureChanged, 1.1), none},
                      {plain(Kind::gestureEnded, 2), toggle}}},
        SequenceCase{"PinchWithWrongFingersOrTooSlowDoesNothing",
                     pinchConfig(PinchGesture::four),
                     {{plain(Kind::gestureBegan, 1), none},
                      {plain(Kind::gestureChanged, 1.1, 3), none},
                      {plain(Kind::gestureEnded, 2), none},
                      {plain(Kind::gestureBegan, 10), none},
                      {plain(Kind::gestureChanged, 10.1), none},
                      {plain(Kind::gestureEnded, 13.5), none}}},
        SequenceCase{"SystemPinchInConflictNeverToggles",
                     pinchConfig(PinchGesture::system, SystemGesturePreference(4, true)),
                     {{plain(Kind::gestureBegan, 1), none},
                      {plain(Kind::gestureChanged, 1.1), none},
                      {plain(Kind::gestureEnded, 2), none}}}),
    [](const ::testing::TestParamInfo<SequenceCase> &info) { return std::string(info.param.name); });

// ---- The tap callback: desktop event fields to trigger events ----

struct TapCase
{
    const char *name;
    quint32 type;
    EventTapEvent fields;
    // The test checks that the bridge stamped a positive time, then zeroes it so the rest of the
    // event can be compared whole.
    std::optional<InputTriggerEvent> expected; // time not compared
};

EventTapEvent tapFields(qint64 code, quint64 flags, bool repeat = false, double magnification = 0, int fingers = 0)
{
    EventTapEvent e;
    e.keyCode = code;
    e.flags = flags;
    e.isRepeat = repeat;
    e.magnification = magnification;
    e.fingerCount = fingers;
    return e;
}

class TapCallbackTest : public ::testing::TestWithParam<TapCase>
{
protected:
    // This suite has no monitor fixture, yet it still sets bridge handlers, so it clears them too.
    ~TapCallbackTest() override { inputBridge().setHandlers({}, {}); }
};

TEST_P(TapCallbackTest, DeliversTheEventOfItsType)
{
    const TapCase &c = GetParam();
    std::vector<InputTriggerEvent> delivered;
    int rebuilds = 0;
    inputBridge().setHandlers([&](const InputTriggerEvent &e) { delivered.push_back(e); }, [&] { ++rebuilds; });
    inputTapCallback(c.type, c.fields);
    // Ordinary event types must never ask for a rebuild; only the tap-disabled notices do.
    EXPECT_EQ(rebuilds, 0);
    if (!c.expected) {
        EXPECT_TRUE(delivered.empty());
        return;
    }
    ASSERT_EQ(delivered.size(), 1u);
    InputTriggerEvent got = delivered[0];
    EXPECT_GT(got.time, 0.0);
    got.time = 0;
    EXPECT_EQ(got, *c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Types, TapCallbackTest,
    ::testing::Values(
        TapCase{"KeyDown", 10, tapFields(118, kOption, false), InputTriggerEvent(Kind::keyDown, Origin::eventTap, 118, kOption)},
        TapCase{"RepeatedKeyDown", 10, tapFields(49, kOption, true),
                InputTriggerEvent(Kind::keyDown, Origin::eventTap, 49, kOption, true)},
        TapCase{"FlagsChangedCarriesNoKeyCode", 12, tapFields(58, kOption),
                InputTriggerEvent(Kind::flagsChanged, Origin::eventTap, 0, kOption)},
        TapCase{"GestureBegan", 19, tapFields(0, kOption, false, 0, 4), InputTriggerEvent(Kind::gestureBegan)},
        TapCase{"GestureEnded", 20, tapFields(0, 0, false, 0, 4), InputTriggerEvent(Kind::gestureEnded)},
        TapCase{"MagnifyCarriesMagnificationNotFingers", 30, tapFields(0, 0, false, 0.25, 4),
                InputTriggerEvent(Kind::gestureChanged, Origin::eventTap, 0, 0, false, 0, 0.25)},
        TapCase{"Gesture", 29, tapFields(0, 0, false, 0.5), InputTriggerEvent(Kind::gestureChanged, Origin::eventTap, 0, 0, false, 0, 0.5)},
        TapCase{"SmartMagnify", 32, tapFields(0, 0), InputTriggerEvent(Kind::gestureChanged)},
        TapCase{"SwipeDeliversNothing", 31, tapFields(0, 0), std::nullopt},
        TapCase{"KeyUpDeliversNothing", 11, tapFields(49, 0), std::nullopt}),
    [](const ::testing::TestParamInfo<TapCase> &info) { return std::string(info.param.name); });

TEST(TapCallback, DisabledTapAsksForOneRebuildAndDeliversNothing)
{
    std::vector<InputTriggerEvent> delivered;
    int rebuilds = 0;
    inputBridge().setHandlers([&](const InputTriggerEvent &e) { delivered.push_back(e); }, [&] { ++rebuilds; });
    // Each disabled notice asks for exactly one rebuild, so two notices make 2. After the handlers
    // are cleared, a third notice reaches nothing and the count stays at 2.
    inputTapCallback(EventTapTypes::tapDisabledByTimeout, {});
    inputTapCallback(EventTapTypes::tapDisabledByUserInput, {});
    EXPECT_EQ(rebuilds, 2);
    EXPECT_TRUE(delivered.empty());
    inputBridge().setHandlers({}, {});
    inputTapCallback(EventTapTypes::tapDisabledByTimeout, {});
    EXPECT_EQ(rebuilds, 2);
}

TEST(InputBridge, HandlerMayReplaceTheHandlersWhileRunning)
{
    int calls = 0;
    // The handler clears the bridge's handlers during its own run. The bridge must survive that,
    // and the second delivery must find no handler, so calls stays 1.
    inputBridge().setHandlers(
        [&](const InputTriggerEvent &) {
            ++calls;
            inputBridge().setHandlers({}, {});
        },
        {});
    inputBridge().deliver(InputTriggerEvent(Kind::keyDown));
    inputBridge().deliver(InputTriggerEvent(Kind::keyDown));
    EXPECT_EQ(calls, 1);
}

// ---- Taps, permission and lifecycle ----

TEST_F(MonitorFixture, StartBuildsBothTapsAndReportsTrust)
{
    monitor.start();
    EXPECT_TRUE(monitor.keyTapReady);
    EXPECT_TRUE(monitor.gestureTapReady);
    ASSERT_EQ(source.liveTaps.size(), 2u);
    EXPECT_EQ(source.liveTaps[0]->mask, InputEventMonitor::keyMask);
    EXPECT_EQ(source.liveTaps[1]->mask, InputEventMonitor::gestureMask);
    // The first try for each tap is listen-only; the fallback tests below show what happens when
    // it is refused.
    EXPECT_EQ(source.createCalls[0].second, InputEventSource::TapOption::listenOnly);
    EXPECT_TRUE(source.liveTaps[0]->enabled && source.liveTaps[0]->inMainLoop);
    EXPECT_EQ(permissions, std::vector<bool>{true});
    EXPECT_EQ(inputLines(), QStringList{"[input] trusted=1 keytap=1 gesturetap=1 pinch=off f4=1 reason=start"});
    // Start makes one timer, at 1 second, for the permission poll tested below.
    ASSERT_EQ(timers.live.size(), 1u);
    EXPECT_DOUBLE_EQ(timers.live[0]->interval, 1.0);
}

TEST_F(MonitorFixture, EventTapOffBuildsNoTapAndLogsOnlyTheStatus)
{
    Config config;
    config.useEventTap = false;
    config.pinch = PinchGesture::three;
    config.enableF4 = false;
    monitor.configure(config);
    monitor.start();
    EXPECT_TRUE(source.createCalls.isEmpty());
    EXPECT_FALSE(monitor.keyTapReady);
    EXPECT_FALSE(monitor.gestureTapReady);
    // With the event tap off, the log line ends in "eventTap=off" in place of a reason, and no
    // creation is even tried.
    EXPECT_EQ(inputLines(), QStringList{"[input] trusted=1 keytap=0 gesturetap=0 pinch=three f4=0 eventTap=off"});
}

// The settings window shows the state of the channels in words, not the log's
// key=value line.
TEST_F(MonitorFixture, StatusTextSaysWhatTheXServerGave)
{
    // L10n is process-wide, so the test sets English for its checks and resets the language to
    // zhHans at the end.
    L10n::setForTesting(AppLanguage::en);
    EXPECT_EQ(monitor.statusText(), QStringLiteral("Input channels not running"));
    monitor.start();
    EXPECT_EQ(monitor.statusText(), QStringLiteral("keyboard and gestures ready"));

    source.refuseAll = true;
    // Requesting access rebuilds the taps, and with every tap refused the status reports the
    // refusal.
    monitor.requestAccessibility();
    EXPECT_EQ(monitor.statusText(), QStringLiteral("refused by the X server"));

    Config off;
    off.useEventTap = false;
    monitor.configure(off);
    EXPECT_EQ(monitor.statusText(), QStringLiteral("Off"));
    L10n::setForTesting(AppLanguage::zhHans);
}

TEST_F(MonitorFixture, ConfigureRebuildsOnlyOnceStarted)
{
    // Configuring before start only stores the settings. After start the same call rebuilds and
    // logs reason=config.
    monitor.configure(Config());
    EXPECT_TRUE(source.createCalls.isEmpty());
    monitor.start();
    monitor.configure(pinchConfig(PinchGesture::five));
    EXPECT_EQ(inputLines().last(), "[input] trusted=1 keytap=1 gesturetap=1 pinch=five f4=1 reason=config");
}

// The taps of every rebuild were kept alive (disabled, but holding their
// desktop connections) and a settings change rebuilds: they must be released.
TEST_F(MonitorFixture, RebuildingReleasesTheOldTaps)
{
    monitor.start();
    for (int i = 0; i < 50; ++i)
        monitor.configure(Config());
    // 102 is the 2 taps from start plus 2 for each of the 50 rebuilds. Only the latest 2 stay
    // live, and stop releases those too.
    EXPECT_EQ(source.tapsCreated, 102);
    EXPECT_EQ(source.liveTaps.size(), 2u);
    monitor.stop();
    EXPECT_TRUE(source.liveTaps.empty());
}

TEST_F(MonitorFixture, RefusedListenOnlyTapFallsBackToFilteringTap)
{
    source.refuseListenOnly = true;
    monitor.start();
    EXPECT_TRUE(monitor.keyTapReady);
    ASSERT_GE(source.createCalls.size(), 2);
    // createCalls[0] is the refused listen-only try for the key tap, and [1] is its retry with the
    // default filter, which succeeds.
    EXPECT_EQ(source.createCalls[1].second, InputEventSource::TapOption::defaultFilter);
}

TEST_F(MonitorFixture, RefusedTapsShowAsZeroInTheStatus)
{
    source.refuseAll = true;
    source.trusted = false;
    monitor.start();
    // 4 is 2 taps times 2 options, listen-only then default filter, every try refused.
    EXPECT_EQ(source.createCalls.size(), 4); // two tries for each tap
    EXPECT_EQ(monitor.statusLine(), "trusted=0 keytap=0 gesturetap=0 pinch=off f4=1");
    EXPECT_EQ(permissions, std::vector<bool>{false});
}

TEST_F(MonitorFixture, TapThatCannotJoinTheLoopIsNotReady)
{
    // The tap is created, but failing to join the main loop alone leaves it not ready.
    source.refuseMainLoop = true;
    monitor.start();
    EXPECT_FALSE(monitor.keyTapReady);
    EXPECT_FALSE(monitor.gestureTapReady);
}

TEST_F(MonitorFixture, PermissionPollRebuildsOnlyOnChange)
{
    monitor.start();
    const int created = source.tapsCreated;
    // Two polls with no change in trust build no taps and report nothing new.
    timers.fireAll();
    timers.fireAll();
    EXPECT_EQ(source.tapsCreated, created);
    EXPECT_EQ(permissions.size(), 1u);

    source.trusted = false;
    timers.fireAll();
    EXPECT_EQ(permissions, (std::vector<bool>{true, false}));
    // The change is reported once and rebuilds with reason=poll. The taps still build because the
    // fake refuses nothing, so keytap stays 1.
    EXPECT_EQ(inputLines().last(), "[input] trusted=0 keytap=1 gesturetap=1 pinch=off f4=1 reason=poll");
    // Trust is still false on this poll, so no second report is made.
    timers.fireAll();
    EXPECT_EQ(permissions.size(), 2u);
}

// Where the desktop's answer holds for the life of the process (X11), nothing
// wakes the process to ask again, also after a restart of the monitor; the
// user's own request still checks.
TEST_F(MonitorFixture, PermissionThatCannotChangeIsNeverPolled)
{
    source.trustChanges = false;
    monitor.start();
    EXPECT_TRUE(monitor.keyTapReady);
    EXPECT_EQ(timers.made, 0);
    monitor.stop();
    monitor.start();
    EXPECT_EQ(timers.made, 0);

    source.trusted = false;
    // Even with no poll, an explicit request re-checks trust, logs reason=prompt and reports the
    // new value.
    monitor.requestAccessibility();
    EXPECT_EQ(inputLines().last(), "[input] trusted=0 keytap=1 gesturetap=1 pinch=off f4=1 reason=prompt");
    EXPECT_EQ(permissions.back(), false);
}

TEST_F(MonitorFixture, RequestAccessibilityOpensSettingsAndRebuildsEvenWhenTrusted)
{
    monitor.start();
    monitor.requestAccessibility();
    EXPECT_EQ(source.requestTrustCalls, 1);
    EXPECT_EQ(source.privacySettingsOpened, 1);
    EXPECT_EQ(inputLines().last(), "[input] trusted=1 keytap=1 gesturetap=1 pinch=off f4=1 reason=prompt");
    // Trust is reported again even though it did not change, so the list holds true twice.
    EXPECT_EQ(permissions, (std::vector<bool>{true, true}));
}

TEST_F(MonitorFixture, TapEventReachesTheTriggerOnTheMainQueue)
{
    monitor.start();
    EventTapEvent f4;
    f4.keyCode = 118;
    // The fake tap calls the callback directly, as the desktop would, and the bridge queues the
    // event for the main thread.
    source.tapFor(EventTapTypes::keyDown)->fire(EventTapTypes::keyDown, f4);
    EXPECT_TRUE(actions.empty()); // decided later, never inside the callback
    drainMainQueue();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0], InputTriggerAction::toggle);
}

TEST_F(MonitorFixture, DisabledTapIsRebuiltOncePerNotice)
{
    monitor.start();
    FakeEventTap *keyTap = source.tapFor(EventTapTypes::keyDown);
    keyTap->disable();
    drainMainQueue();
    // A disabled key tap triggers one rebuild with reason tap-disabled. Two lines in all, start
    // and this one, show a single rebuild for the notice.
    EXPECT_EQ(inputLines().last(), "[input] trusted=1 keytap=1 gesturetap=1 pinch=off f4=1 reason=tap-disabled");
    EXPECT_EQ(inputLines().size(), 2);
    // Two live taps after the rebuild show that the disabled pair was released, not kept beside
    // the new one.
    EXPECT_EQ(source.liveTaps.size(), 2u);
}

TEST_F(MonitorFixture, SecondStartRegistersNothingTwice)
{
    monitor.start();
    monitor.start();
    // The second start makes no second timer and adds no second signal connection, so one lock
    // yields exactly one hide.
    EXPECT_EQ(timers.made, 1);
    emit systemEvents.screenIsLocked();
    EXPECT_EQ(actions.size(), 1u);
}

TEST_F(MonitorFixture, StopDetachesEverything)
{
    monitor.stop(); // before start: nothing
    monitor.start();
    FakeEventTap *keyTap = source.tapFor(EventTapTypes::keyDown);
    EventTapEvent f4;
    f4.keyCode = 118;
    // The event is already on the main queue before stop, so the drain below still turns it into
    // an action.
    keyTap->fire(EventTapTypes::keyDown, f4); // queued before the stop: still decided
    monitor.stop();
    monitor.stop();
    EXPECT_TRUE(source.liveTaps.empty());
    EXPECT_TRUE(timers.live.empty());
    drainMainQueue();
    EXPECT_EQ(actions.size(), 1u);

    // After stop, neither system signals nor tap callbacks reach the monitor, so the count stays
    // at 1.
    emit systemEvents.screenIsLocked();
    inputTapCallback(EventTapTypes::keyDown, f4);
    drainMainQueue();
    EXPECT_EQ(actions.size(), 1u);

    // Hot-key presses and simulated triggers still work while stopped.
    monitor.simulate(InputTriggerEvent(Kind::keyDown, Origin::hotKey, 49, kOption, false, 0, 0, 1e9));
    // Time 1e9 is far past the earlier toggle made near uptime 100, so the debounce cannot drop
    // this press.
    EXPECT_EQ(actions.size(), 2u);
}

TEST_F(MonitorFixture, RestartAfterStopWorksAgain)
{
    monitor.start();
    monitor.stop();
    monitor.start();
    EXPECT_EQ(source.liveTaps.size(), 2u);
    // Restart builds two taps again and reconnects the system signals, so show-desktop hides once.
    emit systemEvents.showDesktopSet();
    EXPECT_EQ(actions.size(), 1u);
}

TEST(InputEventMonitorLifetime, QueuedEventForAGoneMonitorIsDropped)
{
    FakeInputEventSource source;
    SystemEvents systemEvents;
    FakeTimers timers;
    int fired = 0;
    {
        // The monitor is built without a clock and dies at the end of this block, with an event
        // still queued for it.
        InputEventMonitor monitor(source, systemEvents, timers.factory());
        monitor.onTrigger = [&](InputTriggerAction) { ++fired; };
        monitor.start();
        EventTapEvent f4;
        f4.keyCode = 118;
        source.tapFor(EventTapTypes::keyDown)->fire(EventTapTypes::keyDown, f4);
    }
    EXPECT_TRUE(source.liveTaps.empty());
    // The queued event is dropped rather than handed to the destroyed monitor, and the lock signal
    // no longer reaches it.
    drainMainQueue();
    EXPECT_EQ(fired, 0);
    emit systemEvents.screenIsLocked();
    EXPECT_EQ(fired, 0);
}

// ---- System events to actions ----

struct SystemCase
{
    const char *name;
    // A pointer to the signal to emit, so each case fires a different notification through the
    // same test body.
    void (SystemEvents::*signal)();
    bool hideOnSystemEvents;
    std::optional<InputTriggerAction::Value> expected;
    // True when the notice must build new taps and log reason=system.
    bool rebuilds;
};

class SystemEventTest : public MonitorFixture, public ::testing::WithParamInterface<SystemCase>
{
};

TEST_P(SystemEventTest, MapsToAction)
{
    const SystemCase &c = GetParam();
    Config config;
    config.hideOnSystemEvents = c.hideOnSystemEvents;
    monitor.configure(config);
    monitor.start();
    // The count is taken after start's own taps, so only taps built by the notice count as a
    // rebuild.
    const int created = source.tapsCreated;
    emit (systemEvents.*c.signal)();
    if (c.expected) {
        ASSERT_EQ(actions.size(), 1u);
        EXPECT_EQ(InputTriggerAction::Value(actions[0]), *c.expected);
    } else {
        EXPECT_TRUE(actions.empty());
    }
    EXPECT_EQ(source.tapsCreated > created, c.rebuilds);
    if (c.rebuilds) {
        EXPECT_TRUE(inputLines().last().endsWith(" reason=system"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Notifications, SystemEventTest,
    ::testing::Values(SystemCase{"Lock", &SystemEvents::screenIsLocked, true, hide, false},
                      SystemCase{"LockWithoutHiding", &SystemEvents::screenIsLocked, false, none, false},
                      SystemCase{"Unlock", &SystemEvents::screenIsUnlocked, true, none, false},
                      SystemCase{"ShowDesktop", &SystemEvents::showDesktopSet, true, hide, false},
                      SystemCase{"Sleep", &SystemEvents::willSleep, true, hide, false},
                      SystemCase{"Wake", &SystemEvents::didWake, true, none, false},
                      SystemCase{"SessionLeftIsShowDesktop", &SystemEvents::sessionDidResignActive, true, hide, false},
                      SystemCase{"SessionBackIsWake", &SystemEvents::sessionDidBecomeActive, true, none, false},
                      SystemCase{"PermissionNoticeRebuilds", &SystemEvents::accessibilityChanged, true, none, true},
                      SystemCase{"ShowDesktopEndRebuilds", &SystemEvents::showDesktopAwake, true, none, true}),
    [](const ::testing::TestParamInfo<SystemCase> &info) { return std::string(info.param.name); });

TEST_F(MonitorFixture, SessionSwitchLocksKeysUntilTheUserReturns)
{
    monitor.start();
    emit systemEvents.willSleep();
    monitor.simulate(key(118, 0, 1000));
    // Sleep hides and blocks keys, so the key at 1000 adds nothing.
    EXPECT_EQ(actions.size(), 1u); // only the hide
    // A returning session acts as wake and lets keys through again.
    emit systemEvents.sessionDidBecomeActive();
    monitor.simulate(key(118, 0, 1001));
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[1], InputTriggerAction::toggle);
}

// ---- The system's pinch preference ----

TEST(SystemGesturePreferenceReading, DomainValuesAreParsed)
{
    MemoryUserDefaults defaults;
    // With no stored domain the result is unknown.
    EXPECT_EQ(InputEventMonitor::systemGesturePreference(defaults), SystemGesturePreference::unknown());
    defaults.setPersistentDomain("com.apple.AppleMultitouchTrackpad",
                                 {{"TrackpadThreeFingerPinchGesture", QString("1")},
                                  {"TrackpadFiveFingerPinchGesture", 0},
                                  {"Unrelated", 7}});
    // The string "1" counts as set, the five-finger 0 does not, and the unrelated key is ignored,
    // which gives three fingers in use.
    EXPECT_EQ(InputEventMonitor::systemGesturePreference(defaults), SystemGesturePreference(3, true));
    defaults.setPersistentDomain("com.apple.AppleMultitouchTrackpad",
                                 {{"TrackpadFourFingerPinchGesture", true}, {"TrackpadFiveFingerPinchGesture", 2}});
    // With four-finger true and five-finger 2, the result is five fingers; the test pins this
    // outcome.
    EXPECT_EQ(InputEventMonitor::systemGesturePreference(defaults), SystemGesturePreference(5, true));
}

} // namespace
