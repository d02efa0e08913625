#pragma once

#include "triggers/poll_timer.h"

#include "model/settings.h"
#include "policy/input_trigger_action.h"
#include "policy/input_trigger_policy.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class GlobalKeyGrabber;
class HotCornerMonitor;
class HotKeyManager;
class InputEventMonitor;
class InputEventSource;
class PointerLocator;
class SystemEvents;
class UserDefaults;

// The three global triggers, the event tap, the hot key and the hot corner,
// armed from the settings and re-armed when they change. What a trigger asks
// of the launcher it reports by actionRequested(); it never touches the
// launcher itself. Main thread only.
class GlobalTriggers : public QObject
{
    Q_OBJECT

public:
    // The desktop's side of the triggers; the four pointers must be set and
    // outlive the triggers.
    struct Platform
    {
        GlobalKeyGrabber *keyGrabber = nullptr;
        InputEventSource *eventSource = nullptr;
        SystemEvents *systemEvents = nullptr;
        PointerLocator *pointerLocator = nullptr;
        // Unset: Qt's timers.
        PollTimerFactory pollTimers;
        // Seconds of system uptime: the clock of every trigger event. Must be set.
        std::function<double()> uptime;
    };

    // What the triggers read, each at the moment it is needed: the settings
    // in force, and whether the launcher is on screen (the hot corner only
    // shows a hidden one).
    struct Readings
    {
        std::function<Settings()> settings;
        std::function<bool()> launcherVisible;
    };

    // Where it is kept whether another program holds the settings' hot key:
    // one place, which the launcher's hint, the tray's tool tip and the
    // settings window read as well. The triggers write it at each
    // registerHotKey() and read it whenever they configure the policy; they
    // keep no copy. Both must be set.
    struct HotKeyStatusStore
    {
        std::function<bool()> heldElsewhere;
        std::function<void(bool heldElsewhere)> setHeldElsewhere;
    };

    // `defaults` is the store the system gesture preference is read from; it
    // outlives the triggers.
    GlobalTriggers(Platform platform, const UserDefaults &defaults, Readings readings, HotKeyStatusStore hotKeyStatus);
    ~GlobalTriggers() override;

    GlobalTriggers(const GlobalTriggers &) = delete;
    GlobalTriggers &operator=(const GlobalTriggers &) = delete;

    InputEventMonitor &inputMonitor() { return *m_inputMonitor; }
    HotKeyManager &hotKeys() { return *m_hotKeys; }
    HotCornerMonitor &hotCorner() { return *m_hotCorner; }

    // The trigger policy's callbacks and configuration; no device yet.
    void prepareInputMonitor();
    // The desktop's side of the policy: the event tap, unless `eventTap` is
    // false ("--no-event-tap"), which leaves the monitor configured only.
    void startInputMonitor(bool eventTap);
    // The policy's configuration from the settings in force, the system
    // gesture preference and whose the hot key is.
    InputTriggerPolicy::Configuration inputConfiguration() const;
    // Configures the input monitor afresh (after every settings change) when
    // the configuration differs from the one it has.
    void reconfigure();

    // Grabs the settings' hot key; the one held before is let go. Whether
    // another program holds it goes to the store, and hotKeyRegistered()
    // follows once the policy knows whose the key is.
    void registerHotKey();
    // Gives the hot corner the settings' corner and starts its poll.
    void setupHotCorner();
    // Disarms all three.
    void stop();

    // What the settings window's input-status line shows.
    QString inputStatusText() const;

signals:
    // A trigger asks the launcher to toggle, show or hide.
    void actionRequested(InputTriggerAction action);
    // The hot key was registered afresh, or its grab went or came back with
    // a remapped keyboard; the store says whether another program holds it
    // (then it opens nothing).
    void hotKeyRegistered();

private:
    // `serverTime`: the display server's stamp of the press, when it gave one.
    void fireCarbonHotKey(Settings::HotKeyPreset preset, std::optional<quint64> serverTime);
    // Whether the settings' key is ours (`registered`) to the store, the
    // policy and then whoever listens to hotKeyRegistered().
    void announceHotKey(Settings::HotKeyPreset preset, bool registered);
    Settings settings() const;

    Platform m_platform;
    const UserDefaults &m_defaults;
    Readings m_readings;
    HotKeyStatusStore m_hotKeyStatus;
    std::unique_ptr<HotKeyManager> m_hotKeys;
    std::unique_ptr<HotCornerMonitor> m_hotCorner;
    std::unique_ptr<InputEventMonitor> m_inputMonitor;
};
