#include "global_triggers.h"

#include "triggers/hot_corner_monitor.h"
#include "triggers/hot_key_manager.h"
#include "triggers/input_event_monitor.h"

#include "foundation/log.h"
#include "policy/input_trigger_event.h"

#include "global_key_grabber.h"
#include "main_thread.h"

#include <QPointer>

GlobalTriggers::GlobalTriggers(Platform platform, const UserDefaults &defaults, Readings readings,
                               HotKeyStatusStore hotKeyStatus)
    : m_platform(std::move(platform)), m_defaults(defaults), m_readings(std::move(readings)),
      m_hotKeyStatus(std::move(hotKeyStatus))
{
    const PollTimerFactory timers = m_platform.pollTimers ? m_platform.pollTimers : QtPollTimer::factory();
    m_hotKeys = std::make_unique<HotKeyManager>(*m_platform.keyGrabber);
    m_hotCorner = std::make_unique<HotCornerMonitor>(*m_platform.pointerLocator, timers);
    m_inputMonitor = std::make_unique<InputEventMonitor>(*m_platform.eventSource, *m_platform.systemEvents, timers,
                                                         m_platform.uptime);
    // A remapped keyboard may put the grabbed key where another program
    // holds it, or where it is free again: the user hears of it as of a
    // registration, not from a key that silently stopped working.
    m_platform.keyGrabber->onGrabChanged = [self = QPointer<GlobalTriggers>(this)](bool grabbed) {
        if (self)
            self->announceHotKey(self->settings().hotKey, grabbed);
    };
}

GlobalTriggers::~GlobalTriggers()
{
    m_platform.keyGrabber->onGrabChanged = nullptr;
}

Settings GlobalTriggers::settings() const
{
    return m_readings.settings ? m_readings.settings() : Settings();
}

void GlobalTriggers::prepareInputMonitor()
{
    QPointer<GlobalTriggers> self(this);
    m_inputMonitor->onTrigger = [self](InputTriggerAction action) {
        // Logged even when the triggers are gone: the decision was made.
        Log::write("[trigger] action=%@", action.rawValue());
        if (self)
            emit self->actionRequested(action);
    };
    m_inputMonitor->onPermissionChange = [](bool trusted) { Log::write("[input] permission=%d", trusted ? 1 : 0); };
    m_inputMonitor->configure(inputConfiguration());
}

void GlobalTriggers::startInputMonitor(bool eventTap)
{
    if (eventTap)
        m_inputMonitor->start();
    else
        Log::write("[input] eventTap disabled by --no-event-tap · %@", m_inputMonitor->statusLine());
}

InputTriggerPolicy::Configuration GlobalTriggers::inputConfiguration() const
{
    // The store the triggers were given, like every other setting they read.
    InputTriggerPolicy::Configuration configuration = InputTriggerPolicy::Configuration::fromSettings(
        settings(), InputEventMonitor::systemGesturePreference(m_defaults));
    configuration.hotKeyHeldElsewhere = m_hotKeyStatus.heldElsewhere();
    return configuration;
}

void GlobalTriggers::reconfigure()
{
    // Every settings change comes here, each step of a dragged slider among
    // them; configuring opens the taps anew (new connections to the X
    // server) and forgets a pinch under way, which only a change of what the
    // channels read calls for.
    const InputTriggerPolicy::Configuration configuration = inputConfiguration();
    if (m_inputMonitor->configuration() != configuration)
        m_inputMonitor->configure(configuration);
}

QString GlobalTriggers::inputStatusText() const
{
    return m_inputMonitor->statusText();
}

void GlobalTriggers::registerHotKey()
{
    const Settings::HotKeyPreset preset = settings().hotKey;
    QPointer<GlobalTriggers> self(this);
    GlobalKeyGrabber *grabber = m_platform.keyGrabber;
    const bool registered = m_hotKeys->registerKey(preset.keyCode(), preset.modifiers(), [self, preset, grabber] {
        // The preset is fixed at registration; a new one comes with the next
        // registerHotKey(). The server's stamp is read now, while the
        // grabber is still delivering this press.
        const std::optional<quint64> serverTime = grabber->pressServerTime();
        MainThread::post(self, [self, preset, serverTime] {
            if (self)
                self->fireCarbonHotKey(preset, serverTime);
        });
    });
    announceHotKey(preset, registered);
}

void GlobalTriggers::announceHotKey(Settings::HotKeyPreset preset, bool registered)
{
    // The settings window tells the user; the key would otherwise look set.
    m_hotKeyStatus.setHeldElsewhere(!registered);
    if (!registered)
        Log::write("[hotkey] preset=%@ taken=1", preset.rawValue());
    // The tap hears the key either way; the policy has to know whose it is
    // before anyone hears of the registration.
    if (m_inputMonitor->configuration() != inputConfiguration())
        m_inputMonitor->configure(inputConfiguration());
    emit hotKeyRegistered();
}

void GlobalTriggers::fireCarbonHotKey(Settings::HotKeyPreset preset, std::optional<quint64> serverTime)
{
    if (preset == Settings::HotKeyPreset::disabled)
        return;
    // Through the monitor, so a hot-key press meets the same policy and
    // debounce as a key from the event tap.
    InputTriggerEvent event(InputTriggerEvent::Kind::keyDown, InputTriggerEvent::Origin::hotKey,
                            qint64(preset.keyCode()), InputTriggerPolicy::cgFlags(preset.modifiers()), false, 0, 0,
                            m_platform.uptime());
    // The tap reports the same press with the same stamp; the policy
    // knows the pair by it.
    event.serverTime = serverTime;
    m_inputMonitor->simulate(event);
}

void GlobalTriggers::setupHotCorner()
{
    QPointer<GlobalTriggers> self(this);
    m_hotCorner->setCorner(settings().hotCorner);
    m_hotCorner->isVisible = [self] { return self && self->m_readings.launcherVisible && self->m_readings.launcherVisible(); };
    m_hotCorner->action = [self] {
        if (self)
            emit self->actionRequested(InputTriggerAction::show);
    };
    m_hotCorner->start();
}

void GlobalTriggers::stop()
{
    m_hotCorner->stop();
    m_hotKeys->unregisterKey();
    m_inputMonitor->stop();
}
