#pragma once

// The application delegate on fake desktop services, shared by the tests of
// the parts it assembles.

#include "app/triggers/fake_input_platform.h"
#include "app/session/launcher_session_test_support.h"
#include "app/tiles/icons_test_support.h"
#include "fake_scheduler.h"
#include "support/temp_env.h"
#include "support/test_files.h"

#include "shell/app_delegate.h"
#include "triggers/hot_corner_monitor.h"
#include "triggers/hot_key_manager.h"
#include "triggers/input_event_monitor.h"
#include "shell/launcher_controller.h"
#include "shell/launcher_window.h"
#include "shell/status_menu.h"

#include "launcher/centered_scale_effect.h"
#include "launcher/context_menu_actions.h"
#include "launcher/launcher_view.h"
#include "modal/alert_box.h"
#include "model/layout_backup.h"
#include "support/test_files.h"
#include "settings/popup_button.h"
#include "settings/settings_window_controller.h"
#include "tiles/icon_disk_cache.h"
#include "tiles/icon_provider.h"
#include "tiles/tile_geometry.h"
#include "tiles/wallpaper_backdrop.h"

#include "trash/trash_service.h"
#include "system_events.h"
#include "tray_watcher.h"
#include "window_decorator.h"
#include "window_level.h"

#include <QAction>
#include <QApplication>
#include <QBackingStore>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWindow>

namespace shell_test {

using session_test::NativeFolder;
using session_test::NativePage;

// Unless a test confirms an uninstall, whatever reaches the Trash is a fault.
class RefusingTrash final : public TrashService
{
public:
    QList<TrashOutcome> moveToTrash(const QStringList &paths) override { return refuse(paths); }
    QList<TrashOutcome> moveToTrashWithin(const QString &, const QStringList &paths) override { return refuse(paths); }

private:
    static QList<TrashOutcome> refuse(const QStringList &paths)
    {
        ADD_FAILURE() << "nothing may move: " << paths.join(' ').toStdString();
        return {};
    }
};

// Answers every path as moved and leaves the files where they are: enough for
// the launcher's side of an uninstall, which follows the answer.
class AcceptingTrash final : public TrashService
{
public:
    QList<TrashOutcome> moveToTrash(const QStringList &paths) override { return accept(paths); }
    QList<TrashOutcome> moveToTrashWithin(const QString &, const QStringList &paths) override { return accept(paths); }

private:
    static QList<TrashOutcome> accept(const QStringList &paths)
    {
        QList<TrashOutcome> outcomes;
        for (const QString &path : paths)
            outcomes << TrashOutcome{path, true, path + QStringLiteral(".trashed"), QString(), QString()};
        return outcomes;
    }
};

// Counts the overlay's window hints, which every show from hidden applies.
class HintCountingDecorator final : public WindowDecorator
{
public:
    void applyOverlayHints(QWidget *) override { ++hints; }
    // No compositor: the launcher's window is opaque, as on a desktop
    // without one. A translucent window needs a backing store that keeps
    // alpha, which the offscreen screen's never does, so its fades would go
    // through a picture of the whole view each frame, a way no desktop
    // draws them (the translucent window is the launcher controller's test).
    bool compositing() override { return false; }
    void setBackground(QWidget *, const QColor &) override {}

    int hints = 0;
};

// A desktop whose tray the test brings and takes away.
class FakeTrayWatcher : public TrayWatcher
{
public:
    bool available = false;

    bool isTrayAvailable() const override { return available; }
    void set(bool value)
    {
        available = value;
        emit trayAvailabilityChanged(value);
    }
};

// The delegate on fake desktop services: fake input, hot key, pointer,
// timers and tray watcher, a virtual clock for the automation pauses, no
// tray, and alerts,
// warnings, quitting and opening applications recorded instead of done.
class AppDelegateTest : public session_test::SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        for (const char *name : {"Atlas", "beacon", "Canvas"})
            makeApp(QString::fromLatin1(name));
    }

    void TearDown() override
    {
        m_delegate.reset();
        SessionTest::TearDown();
    }

    AppDelegate &start(const QStringList &options = {}, bool launch = true)
    {
        AppDelegate::Platform platform;
        platform.sessionEnvironment = environment();
        platform.launcherEnvironment.screens = [] {
            return QList<LauncherController::Screen>{
                {QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 870), true}};
        };
        platform.launcherEnvironment.activateApplication = [] {};
        platform.launcherEnvironment.decorator = decorator;
        platform.triggers.keyGrabber = &keys;
        platform.triggers.eventSource = &events;
        platform.triggers.systemEvents = &systemEvents;
        platform.triggers.pointerLocator = &pointer;
        platform.triggers.pollTimers = timers.factory();
        platform.watchSystemEvents = [this] { ++systemEventStarts; };
        platform.triggers.uptime = [this] { return clock; };
        platform.scheduler = scheduler.function();
        platform.tray.systemTrayAvailable = [this] { return trayAvailable; };
        platform.tray.trayWatcher = &trayWatcher;
        platform.showInformation = [this](const QString &message, const QString &informative) {
            alerts << message + QStringLiteral(" | ") + informative;
            if (m_delegate && m_delegate->launcher().isVisible())
                alertCoverLevels << WindowLevel::of(m_delegate->launcher().window());
        };
        platform.showWarning = [this](const QString &message, const QString &informative) {
            warnings << message + QStringLiteral(" | ") + informative;
            if (m_delegate && m_delegate->launcher().isVisible())
                warningCoverLevels << WindowLevel::of(m_delegate->launcher().window());
        };
        platform.terminate = [this] { ++terminations; };
        platform.openApplication = [this](const AppItem &app) {
            opened << app.stableID();
            return AppOpener::Outcome::opened;
        };
        platform.uninstall.runAlert = [this](QDialog &) {
            ++uninstallAlerts;
            return uninstallAnswer;
        };
        platform.uninstall.showReport = [this](const QString &title, const QString &, bool) {
            LauncherView *view = m_delegate ? m_delegate->launcher().launcherView() : nullptr;
            reports << title + QStringLiteral(" | query=") + (view ? view->grid().query() : QStringLiteral("?"))
                           + QStringLiteral(" field=") + (view ? view->searchField()->text() : QStringLiteral("?"));
        };
        platform.uninstall.uninstallEnvironment = [this](const LauncherSession &) {
            UninstallFlow::Environment environment = UninstallFlow::Environment::system();
            environment.home = path(QStringLiteral("home"));
            environment.trash = trash;
            return environment;
        };
        if (adjustPlatform)
            adjustPlatform(platform);
        const QStringList arguments =
            QStringList{QStringLiteral("tessellon"), QStringLiteral("--state-dir"), stateDir()} + options;
        m_delegate = std::make_unique<AppDelegate>(LaunchOptions::parse(arguments), platform);
        if (launch) {
            m_delegate->applicationDidFinishLaunching();
            finishStart();
        }
        return *m_delegate;
    }

    // A shown launcher arms its triggers and puts up its status item after
    // its first frame: the start is complete once that is out.
    void finishStart()
    {
        const QDeadlineTimer deadline(testCeilingMs(5000));
        while (!m_delegate->startFinished() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(m_delegate->startFinished());
    }

    AppDelegate &delegate() { return *m_delegate; }
    // Changes the next start's platform before the delegate is made.
    std::function<void(AppDelegate::Platform &)> adjustPlatform;
    LauncherController &launcher() { return m_delegate->launcher(); }

    // Runs what was posted to the main thread (relayed tap events, hot-key presses).
    static void processPosted()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    // Runs every automation step, serving the main thread in between.
    void runHooks()
    {
        do {
            processPosted();
        } while (scheduler.runNext());
    }

    QStringList menuTitles(const QMenu &menu) const
    {
        QStringList titles;
        for (const QAction *action : menu.actions())
            titles << (action->isSeparator() ? QStringLiteral("---") : action->text());
        return titles;
    }

    QAction *statusItem(int index) { return delegate().statusItem().menu()->actions().at(index); }

    int linesStartingWith(const QString &prefix) const
    {
        int count = 0;
        for (const QString &line : log.lines())
            count += line.startsWith(prefix) ? 1 : 0;
        return count;
    }

    FakeInputEventSource events;
    FakeKeyGrabber keys;
    FakePointerLocator pointer;
    FakeTimers timers;
    SystemEvents systemEvents;
    FakeScheduler scheduler;
    double clock = 100.0;
    // Whether the desktop shows tray icons right now.
    bool trayAvailable = false;
    FakeTrayWatcher trayWatcher;
    QStringList alerts;
    // The launcher window's level during each alert it was on screen for.
    QList<int> alertCoverLevels;
    QStringList warnings;
    // The same for each warning.
    QList<int> warningCoverLevels;
    int terminations = 0;
    int uninstallAlerts = 0;
    int uninstallAnswer = AlertBox::secondButtonReturn; // Cancel
    std::shared_ptr<TrashService> trash = std::make_shared<RefusingTrash>();
    QStringList reports;
    std::shared_ptr<HintCountingDecorator> decorator = std::make_shared<HintCountingDecorator>();
    int systemEventStarts = 0;
    QStringList opened;
    LogCapture log;

private:
    std::unique_ptr<AppDelegate> m_delegate;
};

} // namespace shell_test
