#include "app_delegate.h"

#include "shell/app_alert.h"
#include "shell/app_opener.h"
#include "shell/automation_host_adapter.h"
#include "shell/shell_settings_window.h"
#include "triggers/input_event_monitor.h"

#include "launcher/context_menu_actions.h"
#include "launcher/launcher_view.h"
#include "shell/launcher_step_aside.h"
#include "shell/launcher_window.h"
#include "settings/settings_window_controller.h"
#include "session/layout_imports.h"
#include "tiles/bundle_icon_reader.h"
#include "tiles/icon_provider.h"

#include "input_platform.h"

#include "foundation/log.h"
#include "localization/l10n.h"
#include "model/user_defaults.h"

#include "monotonic_clock.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

namespace {

const QString kHasLaunchedKey = QStringLiteral("Tessellon.hasLaunched");

} // namespace

AppDelegate::Platform AppDelegate::Platform::system()
{
    Platform platform;
    platform.tray.systemTrayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    platform.showInformation = [](const QString &message, const QString &informative) {
        AppAlert::information(message, informative);
    };
    platform.showWarning = [](const QString &message, const QString &informative) {
        AppAlert::information(message, informative, AlertBox::Style::warning);
    };
    // Queued, so the menu that asked has closed before shutdown runs; exit()
    // rather than quit(), which would first ask the windows to close, and
    // the launcher window refuses to.
    platform.terminate = [] { QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection); };
    platform.openApplication = [opener = std::make_shared<AppOpener>()](const AppItem &app) {
        return opener->open(app);
    };
    return platform;
}

void AppDelegate::Platform::useInputPlatform(InputPlatform &input)
{
    triggers.keyGrabber = &input.keyGrabber();
    triggers.eventSource = &input.eventSource();
    triggers.systemEvents = &input.systemEvents();
    triggers.pointerLocator = &input.pointerLocator();
    watchSystemEvents = [&input] { input.watchSystemEvents(); };
}

AppDelegate::AppDelegate(LaunchOptions options, Platform platform)
    : m_options(std::move(options)), m_platform(std::move(platform))
{
    if (!m_platform.triggers.uptime)
        m_platform.triggers.uptime = &MonotonicClock::now;
    m_stepAside = std::make_unique<LauncherStepAside>([this] { return m_launcher.get(); });
    if (!m_platform.scheduler) {
        m_platform.scheduler = [this](int milliseconds, std::function<void()> step) {
            // Bound to the delegate: a pause never outlives it.
            QTimer::singleShot(milliseconds, this, std::move(step));
        };
    }
    // The import result, its failure and the about box come from the tray
    // while the launcher may float over everything; it steps down for the
    // alert, which a window manager would otherwise stack under it.
    for (auto *alert : {&m_platform.showInformation, &m_platform.showWarning}) {
        if (!*alert)
            continue;
        *alert = [this, show = std::move(*alert)](const QString &message, const QString &informative) {
            m_stepAside->lowering(m_stepAside->shownLauncherWindow(), [&] { show(message, informative); });
        };
    }
    // Without these the delegate cannot stand; say which one is missing now,
    // in every build, rather than crash later somewhere it is used.
    QStringList missing;
    if (!m_platform.triggers.keyGrabber)
        missing << QStringLiteral("keyGrabber");
    if (!m_platform.triggers.eventSource)
        missing << QStringLiteral("eventSource");
    if (!m_platform.triggers.systemEvents)
        missing << QStringLiteral("systemEvents");
    if (!m_platform.triggers.pointerLocator)
        missing << QStringLiteral("pointerLocator");
    if (!missing.isEmpty())
        qFatal("AppDelegate: the platform lacks %s", qPrintable(missing.join(QStringLiteral(", "))));
    QPointer<AppDelegate> self(this);
    GlobalTriggers::Readings readings;
    readings.settings = [self] { return self && self->m_session ? self->m_session->settings() : Settings(); };
    readings.launcherVisible = [self] { return self && self->launcher().isVisible(); };
    // Whether the hot key is held elsewhere is the session's to keep: the
    // settings window, the tray's tooltip and the launcher's hint line read it
    // there, and so do the triggers.
    GlobalTriggers::HotKeyStatusStore hotKeyStatus;
    hotKeyStatus.heldElsewhere = [self] {
        return self && self->m_session && self->m_session->hotKeyStatus().heldElsewhere();
    };
    hotKeyStatus.setHeldElsewhere = [self](bool held) {
        if (self)
            self->session().hotKeyStatus().setHeldElsewhere(held);
    };
    // The store the delegate was given, like every other setting it reads.
    m_triggers = std::make_unique<GlobalTriggers>(m_platform.triggers, userDefaults(), std::move(readings),
                                                  std::move(hotKeyStatus));
    connect(m_triggers.get(), &GlobalTriggers::actionRequested, this, &AppDelegate::handleTrigger);
    connect(m_triggers.get(), &GlobalTriggers::hotKeyRegistered, this, [this] {
        // The tray's tooltip and the hint line name the key only while it is held.
        if (m_statusItem)
            m_statusItem->updateToolTip();
        if (LauncherView *view = launcherView())
            view->applyEditModeHint();
    });
    m_hooks = std::make_unique<AutomationHooks>(automationHost(), m_platform.scheduler);
    // The quit request that ends a desktop session comes to the application
    // object (eventFilter()); every other event is let through on its type.
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
}

AppDelegate::~AppDelegate() = default;

LauncherSession &AppDelegate::session()
{
    if (!m_session) {
        LaunchOptions copy = m_options;
        std::optional<LayoutStore::ReadAhead> layout;
        if (m_layoutAhead.valid())
            layout = m_layoutAhead.get();
        m_session = std::make_unique<LauncherSession>(copy, m_platform.sessionEnvironment, std::move(layout));
        if (std::optional<FolderReading> reading = std::exchange(m_readingAhead, std::nullopt))
            m_session->takeReadingAhead(std::move(*reading));
    }
    return *m_session;
}

IconProvider &AppDelegate::icons()
{
    if (!m_icons) {
        m_icons = std::make_unique<IconProvider>(IconProvider::Loader(&BundleIconReader::readIcon),
                                                 std::make_shared<IconDiskCache>(IconDiskCache::defaultDirectory()));
        // The disk cache keeps the icons of the applications installed now;
        // before the start's reading is whole, that is not known yet, and
        // the provider asks again when its next loads end.
        connect(m_icons.get(), &IconProvider::diskCachePrunable, this, [this] {
            QSet<QString> paths;
            if (m_session && !m_session->startPending()) {
                for (const AppItem &app : m_session->apps())
                    paths.insert(app.path);
            }
            m_icons->pruneDiskCache(paths);
        });
    }
    return *m_icons;
}

LauncherController &AppDelegate::launcher()
{
    if (!m_launcher)
        m_launcher = std::make_unique<LauncherController>(m_options, m_platform.launcherEnvironment);
    // The window may have gone up before the launcher view was built.
    if (!m_launcher->hasContent())
        m_launcher->attachLauncherView(session(), icons());
    return *m_launcher;
}

SettingsWindowController &AppDelegate::settingsWindow()
{
    return shellSettingsWindow().controller();
}

ShellSettingsWindow &AppDelegate::shellSettingsWindow()
{
    if (!m_settingsWindow) {
        QPointer<AppDelegate> self(this);
        m_settingsWindow = std::make_unique<ShellSettingsWindow>(
            session(), *m_stepAside, *m_triggers,
            [self]() -> LauncherController * { return self ? self->m_launcher.get() : nullptr; },
            m_platform.launcherEnvironment.decorator);
        connect(m_settingsWindow.get(), &ShellSettingsWindow::hotKeyChanged, this, [this] {
            registerHotKey();
            // The tray's tooltip names the hot key.
            statusItem().rebuildStatusMenu();
        });
        connect(m_settingsWindow.get(), &ShellSettingsWindow::hotCornerChanged, this, &AppDelegate::setupHotCorner);
        connect(m_settingsWindow.get(), &ShellSettingsWindow::accessibilityRequested, this,
                [this] { m_triggers->inputMonitor().requestAccessibility(); });
    }
    return *m_settingsWindow;
}

MenuCommands &AppDelegate::menuCommands()
{
    if (!m_commands) {
        MenuCommands::Environment environment;
        environment.showInformation = m_platform.showInformation;
        environment.showWarning = m_platform.showWarning;
        environment.terminate = m_platform.terminate;
        m_commands = std::make_unique<MenuCommands>(session(), icons(), std::move(environment));
        connect(m_commands.get(), &MenuCommands::launcherRequested, this, [this] { launcher().show(); });
        connect(m_commands.get(), &MenuCommands::settingsRequested, this, &AppDelegate::showSettings);
        connect(m_commands.get(), &MenuCommands::openRequested, this, &AppDelegate::open);
    }
    return *m_commands;
}

OpenAppFlow &AppDelegate::openApps()
{
    if (!m_openApps) {
        m_openApps = std::make_unique<OpenAppFlow>(session(), m_platform.openApplication, m_platform.showInformation);
        connect(m_openApps.get(), &OpenAppFlow::aboutToOpen, this, [this] { launcher().hide(); });
    }
    return *m_openApps;
}

StatusItem &AppDelegate::statusItem()
{
    if (!m_statusItem)
        m_statusItem = std::make_unique<StatusItem>(session(), menuCommands(), m_platform.tray);
    return *m_statusItem;
}

LauncherView *AppDelegate::launcherView()
{
    return launcher().launcherView();
}

UserDefaults &AppDelegate::userDefaults() const
{
    return m_platform.sessionEnvironment.userDefaults ? *m_platform.sessionEnvironment.userDefaults
                                                      : UserDefaults::standard();
}

// ------------------------------------------------------------------- start-up

void AppDelegate::applicationWillFinishLaunching()
{
    if (m_launched || m_launcher)
        return;
    // With "--dump-windows" the launcher is shown (or not) by the start-up
    // sequence alone, so the window lines it logs are the only ones.
    if (m_options.dumpWindows) {
        QTimer::singleShot(0, this, &AppDelegate::applicationDidFinishLaunching);
        return;
    }
    // The window goes up with the grid built: the applications have been
    // read since the process started, and what is left of that reading is
    // waited for while the memory of the window's first frame, its backing
    // store and the picture the show zooms, is made ready on workers. The
    // X server fills the window with the dimmed placeholder the moment it
    // maps; the launcher's first paint follows at once.
    m_launcher = std::make_unique<LauncherController>(m_options, m_platform.launcherEnvironment);
    m_launcher->setPlaceholder(QColor::fromRgbF(0, 0, 0, float(Settings::load(userDefaults()).dim)));
    m_launcher->prepareFirstShow();
    // Read on a worker while the session is made, unless the reading begun
    // at process start is of these folders.
    session().prefetchScan();
    applicationDidFinishLaunching();
}

void AppDelegate::takeLayoutAhead(std::future<std::optional<LayoutStore::ReadAhead>> layout)
{
    if (!m_session)
        m_layoutAhead = std::move(layout);
}

void AppDelegate::takeReadingAhead(FolderReading reading)
{
    if (m_session)
        m_session->takeReadingAhead(std::move(reading));
    else
        m_readingAhead = std::move(reading);
}

void AppDelegate::applicationDidFinishLaunching()
{
    if (m_launched)
        return;
    m_launched = true;

    session().logLanguageChoice();
    // What a start leaves for after its first page waits for the launcher's
    // first frame (finishAfterFirstFrame()).
    if (!m_options.dumpWindows)
        session().holdStartFinish();
    session().start();
    wireCallbacks();
    m_triggers->prepareInputMonitor();
    connect(&L10n::announcer(), &LanguageAnnouncer::languageChanged, this, &AppDelegate::languageDidChange);
    session().imports().logAvailableLayoutSources(m_options);
    scheduleAutomationHooks();
    // A settings window or a window dump at start shows what the desktop
    // answered at once; a plain start has the launcher drawn first.
    if (m_options.dumpWindows || m_options.showSettings)
        connectToDesktop();

    if (!m_options.dumpWindows) {
        launcher().show();
        userDefaults().setBool(kHasLaunchedKey, true);
        if (m_options.showSettings)
            showSettings();
    } else {
        if (m_options.show)
            launcher().show();
        if (m_options.showSettings)
            showSettings();
        launcher().dumpWindowInfo();
        if (m_settingsWindow && m_settingsWindow->isMade() && m_settingsWindow->controller().isVisible())
            Log::writeLine(m_settingsWindow->controller().windowLine());
    }

    finishAfterFirstFrame();
    m_hooks->logReadyWhenIconsLoaded();

    if (m_options.settingsTab && m_options.showSettings)
        shellSettingsWindow().selectTab(*m_options.settingsTab);

    if (m_options.editMode || m_options.editViaOption || m_options.editReleaseOption) {
        AutomationHooks::EditModeFlags flags;
        flags.editMode = m_options.editMode;
        flags.editViaOption = m_options.editViaOption;
        flags.editReleaseOption = m_options.editReleaseOption;
        flags.editTapFirstBadge = m_options.editTapFirstBadge;
        m_hooks->scheduleEditMode(flags);
    }
}

void AppDelegate::finishAfterFirstFrame()
{
    // Joining the system and session buses waits on answers from the bus
    // daemons, tens of milliseconds on a busy desktop, and sleep or lock
    // events are no part of drawing the launcher: watching them starts after
    // its first frame (at the latest after firstFrameWait; at once when
    // nothing is shown). So do the triggers and the tray, each a round trip
    // or more to the X server: nobody presses the hot key in the few
    // milliseconds between.
    auto finish = [self = QPointer<AppDelegate>(this)] {
        if (!self || self->m_startFinished || self->m_terminated)
            return;
        self->m_startFinished = true;
        self->session().allowStartFinish();
        self->connectToDesktop();
        if (self->m_platform.watchSystemEvents)
            self->m_platform.watchSystemEvents();
    };
    if (!m_launcher || !m_launcher->isVisible()) {
        QTimer::singleShot(0, this, finish);
        return;
    }
    connect(m_launcher->window(), &LauncherWindow::framePainted, this, finish,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    QTimer::singleShot(firstFrameWait, this, finish);
}

void AppDelegate::scheduleAutomationHooks()
{
    if (m_options.simulateTrigger)
        m_hooks->scheduleSimulatedTrigger(*m_options.simulateTrigger);
    if (m_options.pageInputSimulation)
        m_hooks->schedulePageInput(*m_options.pageInputSimulation);
    if (m_options.uninstallPreview)
        m_hooks->scheduleUninstallPreview(*m_options.uninstallPreview);
    if (m_options.dropSimulation)
        m_hooks->scheduleDrop(*m_options.dropSimulation);
    if (m_options.switchLanguage)
        m_hooks->scheduleLanguageSwitch(*m_options.switchLanguage);
}

AutomationHooks::Host AppDelegate::automationHost()
{
    // Every part is asked for when a hook runs: the session and the launcher
    // are created later than the hooks.
    QPointer<AppDelegate> self(this);
    AutomationHostAdapter::Parts parts;
    parts.session = [self] { return self ? &self->session() : nullptr; };
    parts.icons = [self] { return self ? &self->icons() : nullptr; };
    parts.launcher = [self] { return self ? &self->launcher() : nullptr; };
    parts.inputMonitor = [self] { return self ? &self->m_triggers->inputMonitor() : nullptr; };
    parts.startFinished = [self] { return !self || self->m_startFinished; };
    parts.uptime = m_platform.triggers.uptime;
    return AutomationHostAdapter::host(std::move(parts));
}

// --------------------------------------------------------------------- wiring

void AppDelegate::wireCallbacks()
{
    if (LauncherView *view = launcherView()) {
        connect(view, &LauncherView::hideRequested, this, [this] { launcher().hide(); });
        connect(view, &LauncherView::openAppRequested, this, &AppDelegate::open);
        connect(view, &LauncherView::settingsRequested, this, &AppDelegate::showSettings);
        m_uninstall = std::make_unique<UninstallHost>(session(), *view, *m_stepAside, m_platform.uninstall);
        // The launcher's prompts run with the alert watchdog, the launcher
        // stepped aside.
        view->runModal = [](QDialog &dialog) { return AppAlert::run(dialog); };
        view->contextMenuActions().setStepAside(m_stepAside.get());
    }
    // The launcher view connected its own settings handler when it was
    // built; this one runs beside it on every settings change.
    connect(&session(), &LauncherSession::settingsChanged, this, [this] {
        m_triggers->reconfigure();
        // A change made elsewhere while the window is open (an import from
        // the tray or a later start adopting its source's grid, an
        // uninstall's choice of a pure uninstall) shows in its controls.
        if (m_settingsWindow) {
            m_settingsWindow->refreshSettings();
            m_settingsWindow->refreshInputStatus();
        }
    });
}

void AppDelegate::connectToDesktop()
{
    if (m_desktopConnected)
        return;
    m_desktopConnected = true;
    m_triggers->startInputMonitor(!m_options.noEventTap);
    if (m_settingsWindow)
        m_settingsWindow->refreshInputStatus();
    statusItem().setupStatusItem();
    registerHotKey();
    setupHotCorner();
}

void AppDelegate::handleTrigger(InputTriggerAction action)
{
    switch (action) {
    case InputTriggerAction::toggle: launcher().toggle(); break;
    case InputTriggerAction::show: launcher().show(); break;
    case InputTriggerAction::hide: launcher().hide(); break;
    }
}

void AppDelegate::registerHotKey()
{
    m_triggers->registerHotKey();
}

void AppDelegate::setupHotCorner()
{
    m_triggers->setupHotCorner();
}

void AppDelegate::open(const AppItem &app)
{
    openApps().open(app);
}

void AppDelegate::languageDidChange()
{
    statusItem().rebuildStatusMenu();
    if (LauncherView *view = m_launcher ? m_launcher->launcherView() : nullptr)
        view->refreshLocalizedText();
}

// ------------------------------------------------------------------- shutdown

bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows)
{
    (void)hasVisibleWindows; // the launcher comes forward either way
    launcher().show();
    return true;
}

void AppDelegate::handleLaterStart(const LaunchOptions &options)
{
    session().imports().importRequested(options);
    applicationShouldHandleReopen(launcher().isVisible());
    if (options.showSettings) {
        showSettings();
        if (options.settingsTab)
            shellSettingsWindow().selectTab(*options.settingsTab);
    }
}

void AppDelegate::applicationWillTerminate()
{
    if (m_terminated)
        return;
    m_terminated = true;
    if (m_session)
        m_session->save();
    m_triggers->stop();
}

bool AppDelegate::eventFilter(QObject *watched, QEvent *event)
{
    // A quit asks every window to close first, and the launcher's window
    // hides instead: a launcher on screen would refuse the end of the
    // desktop session and outlive it. The request ends it as the tray's
    // Quit does, through the shutdown that saves the layout.
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance() && m_platform.terminate) {
        event->accept();
        m_platform.terminate();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

std::unique_ptr<QMenu> AppDelegate::applicationDockMenu()
{
    return menuCommands().dockMenu();
}

// ------------------------------------------------------------ settings window

void AppDelegate::showSettings()
{
    shellSettingsWindow().show();
}
