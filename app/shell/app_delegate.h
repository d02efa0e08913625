#pragma once

#include "shell/automation_hooks.h"
#include "options/launch_options.h"
#include "shell/launcher_controller.h"
#include "shell/menu_commands.h"
#include "shell/open_app_flow.h"
#include "shell/status_item.h"
#include "shell/uninstall_host.h"
#include "session/folder_readings.h"
#include "session/launcher_session.h"
#include "triggers/global_triggers.h"

#include "policy/input_trigger_action.h"

#include <QObject>
#include <QString>

#include <functional>
#include <future>
#include <memory>
#include <optional>

class IconProvider;
class InputPlatform;
class LauncherStepAside;
class LauncherView;
class QMenu;
class SettingsWindowController;
class ShellSettingsWindow;
class UserDefaults;

// The root of every long-lived object of the running program, and the one
// that assembles them: the session, the launcher window, the global
// triggers, the status item with the menus' commands, the opening of
// applications, the settings window and the uninstall flow. It routes the
// application's life: start-up wires the parts to one another and shows the
// launcher, a reopen or a later start brings it forward, and shutdown saves
// the session and disarms the triggers. Main thread only.
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    // Everything the delegate reaches outside the process. system() is the
    // real desktop apart from the input platform, which main() creates and
    // fills in (the triggers' keyGrabber, eventSource, systemEvents and
    // pointerLocator must be set); tests substitute fakes. Unset functions
    // take the real ones.
    struct Platform
    {
        LauncherSession::Environment sessionEnvironment = LauncherSession::Environment::system();
        LauncherController::Environment launcherEnvironment;
        // The desktop's side of the triggers. Their four pointers must be
        // set; an unset clock is the system's uptime.
        GlobalTriggers::Platform triggers;
        // Starts the system events the triggers hear (sleep, lock, show
        // desktop); run once launching has finished. Unset: nothing to start.
        std::function<void()> watchSystemEvents;
        // Takes the triggers' four pointers and the start of the system
        // events from `input`, which outlives the delegate.
        void useInputPlatform(InputPlatform &input);
        // Runs a step later on the main thread (the automation hooks' pauses).
        AutomationHooks::Scheduler scheduler;
        // The tray the status item goes into.
        StatusItem::Environment tray;
        // A modal one-button information alert.
        std::function<void(const QString &message, const QString &informative)> showInformation;
        // A modal one-button alert that something failed.
        std::function<void(const QString &message, const QString &informative)> showWarning;
        // Asks the application to end; termination then runs
        // applicationWillTerminate().
        std::function<void()> terminate;
        // Opens an application (the launcher is already hiding) and says
        // what came of it; the person is told when nothing opened.
        OpenAppFlow::Open openApplication;
        // The uninstall's alerts and its home, protected folders and Trash.
        UninstallHost::Environment uninstall;

        static Platform system();
    };

    explicit AppDelegate(LaunchOptions options, Platform platform = Platform::system());
    ~AppDelegate() override;

    AppDelegate(const AppDelegate &) = delete;
    AppDelegate &operator=(const AppDelegate &) = delete;

    // When the launcher shows at start: makes ready the memory of the
    // window's first frame on workers, builds the launcher on the reading of
    // the folders begun at process start, and only then puts the window up,
    // so that its first paint is the grid. Without a window to show,
    // finishes launching when the event loop turns.
    void applicationWillFinishLaunching();
    // A reading of the application folders begun at process start
    // (FolderReadings::readAhead()), for the session's first rescan.
    void takeReadingAhead(FolderReading reading);
    // The layout file read from process start (LayoutStore::readAhead()),
    // for the session to load; waited for when the session is made.
    void takeLayoutAhead(std::future<std::optional<LayoutStore::ReadAhead>> layout);
    // The start-up sequence: session, wiring, hooks, then the launcher is
    // shown; the triggers and the status item follow its first frame.
    void applicationDidFinishLaunching();
    // A click on the Dock icon (here: a second start): always shows the
    // launcher, never toggles it.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    // A later start handed its command line over: its import runs here, the
    // launcher comes forward as for a reopen, and "--settings" opens the
    // settings window.
    void handleLaterStart(const LaunchOptions &options);
    // Saves the session and disarms the triggers; runs once.
    void applicationWillTerminate();
    // Built afresh on each call; the caller owns it.
    std::unique_ptr<QMenu> applicationDockMenu();

    // The parts the delegate owns, created on first use.
    LauncherSession &session();
    // The one icon loader and cache; the launcher view and the menus use it.
    IconProvider &icons();
    LauncherController &launcher();
    // The settings window, hidden until asked for.
    SettingsWindowController &settingsWindow();
    // The event tap, the hot key and the hot corner.
    GlobalTriggers &triggers() { return *m_triggers; }
    // The tray icon with the status menu (also without a tray to show it).
    StatusItem &statusItem();
    const LaunchOptions &options() const { return m_options; }

    // How long the rest of the start waits for the launcher's first frame, in
    // milliseconds: a window manager may keep a window unmapped.
    static constexpr int firstFrameWait = 250;

    // The start is complete: triggers armed, status item up, system events
    // watched. A plain start gets there after the launcher's first frame.
    bool startFinished() const { return m_startFinished; }

    // Re-arms the hot key from the current settings (the settings window
    // asks for this after the preset changed).
    void registerHotKey();
    // Re-arms the hot corner from the current settings.
    void setupHotCorner();

protected:
    // The application's quit request, which the desktop sends as its session
    // ends (a logout), ends the launcher as terminate() does.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void wireCallbacks();
    // Everything that waits on the X server or the tray: the event tap, the
    // status item, the hot key and the hot corner. Once.
    void connectToDesktop();
    void handleTrigger(InputTriggerAction action);
    void languageDidChange();
    void finishAfterFirstFrame();
    void scheduleAutomationHooks();
    AutomationHooks::Host automationHost();

    // The parts that the wiring connects, created on first use.
    MenuCommands &menuCommands();
    OpenAppFlow &openApps();
    ShellSettingsWindow &shellSettingsWindow();

    void showSettings();
    void open(const AppItem &app);
    // The launcher view of the launcher window; null only without one.
    LauncherView *launcherView();

    UserDefaults &userDefaults() const;

    LaunchOptions m_options;
    Platform m_platform;
    // Before everything that steps the launcher aside: destroyed after it.
    std::unique_ptr<LauncherStepAside> m_stepAside;
    std::unique_ptr<LauncherSession> m_session;
    // Held until the session is made.
    std::optional<FolderReading> m_readingAhead;
    std::future<std::optional<LayoutStore::ReadAhead>> m_layoutAhead;
    std::unique_ptr<IconProvider> m_icons;
    std::unique_ptr<LauncherController> m_launcher;
    // Before the settings window, which shows their status: destroyed after it.
    std::unique_ptr<GlobalTriggers> m_triggers;
    std::unique_ptr<UninstallHost> m_uninstall;
    std::unique_ptr<ShellSettingsWindow> m_settingsWindow;
    // Before the status item, whose menu runs them: destroyed after it.
    std::unique_ptr<MenuCommands> m_commands;
    std::unique_ptr<OpenAppFlow> m_openApps;
    std::unique_ptr<StatusItem> m_statusItem;
    std::unique_ptr<AutomationHooks> m_hooks;
    bool m_launched = false;
    // The system events are watched once the first frame is out.
    bool m_startFinished = false;
    // The triggers and the tray are up (after the first frame, or at once).
    bool m_desktopConnected = false;
    // applicationWillTerminate() has run: the layout is saved and the
    // triggers are stopped; nothing starts them again.
    bool m_terminated = false;
};
