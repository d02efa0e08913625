#include "app_delegate_fixture.h"

// The delegate routes the application's life: the start-up sequence, the
// hooks it schedules, reopening, a change of language and shutdown.

#include <atomic>
#include <future>
#include <memory>

namespace {

using namespace shell_test;

// --- Start-up ---------------------------------------------------------------------------

TEST_F(AppDelegateTest, PlainStartArmsEveryTriggerShowsTheLauncherAndMarksTheFirstLaunch)
{
    start();
    // The test environment's locale is "C", which reads as English.
    EXPECT_TRUE(log.contains(QStringLiteral("[language] startup=en preference=system override=none")))
        << log.lines().join('\n').toStdString();
    EXPECT_EQ(linesStartingWith(QStringLiteral("[scan] apps=3 ")), 1);
    EXPECT_TRUE(launcher().isVisible());
    EXPECT_EQ(defaults.boolValue(QStringLiteral("Tessellon.hasLaunched")), std::optional<bool>(true));
    // Option-Space, the default preset.
    EXPECT_EQ(keys.grabbed, (std::optional<QPair<quint32, quint32>>({49, 2048})));
    EXPECT_TRUE(delegate().triggers().inputMonitor().isStarted());
    EXPECT_NE(events.tapFor(10), nullptr);
    EXPECT_TRUE(delegate().triggers().hotCorner().isRunning());
    EXPECT_TRUE(log.contains(QStringLiteral("[status] tray=unavailable")));
    EXPECT_FALSE(delegate().statusItem().hasTrayIcon());
    ASSERT_NE(delegate().statusItem().menu(), nullptr);
    EXPECT_EQ(delegate().statusItem().menu()->actions().size(), 10);
    EXPECT_EQ(delegate().statusItem().toolTip(), QStringLiteral(u"Tessellon · Alt+Space opens the launcher"));
    // No source listing unless asked for.
    EXPECT_EQ(linesStartingWith(QStringLiteral("[sources]")), 0);
}

// The launcher's window among the top-level widgets, when one is shown.
LauncherWindow *shownLauncherWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<LauncherWindow *>(widget); window && window->isVisible())
            return window;
    }
    return nullptr;
}

// The window goes up only once the launcher is built on the folders as they
// are, with the memory of its first frame made ready, so that its first paint
// is the grid.
TEST_F(AppDelegateTest, TheWindowGoesUpWithTheGridBuiltOnTheFoldersAsTheyAreNow)
{
    start({}, false);
    makeApp("Dune");
    // What the window held when it went up.
    struct ShowWatch : QObject
    {
        bool shown = false;
        bool hadContent = false;
        bool nativeBeforeShow = false;
        bool gridPictured = false;
        QColor placeholder;
        int scanLines = -1;
        QString pages;
        std::function<int()> countScanLines;
        std::function<QString()> describePages;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            auto *window = qobject_cast<LauncherWindow *>(watched);
            if (window != nullptr && event->type() == QEvent::Show && !shown) {
                shown = true;
                hadContent = window->contentView() != nullptr;
                nativeBeforeShow = window->testAttribute(Qt::WA_WState_Created) && window->backingStore() != nullptr
                                   && window->backingStore()->size() == window->size();
                placeholder = window->placeholder();
                auto *view = qobject_cast<LauncherView *>(window->contentView());
                const auto *zoom =
                    view ? dynamic_cast<const CenteredScaleEffect *>(view->grid().tilesHost()->graphicsEffect())
                         : nullptr;
                gridPictured = zoom != nullptr && zoom->hasPicture();
                scanLines = countScanLines();
                pages = describePages();
            }
            return false;
        }
    } watch;
    watch.countScanLines = [this] { return linesStartingWith(QStringLiteral("[scan] apps=4 ")); };
    watch.describePages = [this] { return session_test::describe(delegate().session().displayPages()); };
    qApp->installEventFilter(&watch);
    delegate().applicationWillFinishLaunching();
    qApp->removeEventFilter(&watch);

    ASSERT_TRUE(watch.shown);
    EXPECT_TRUE(watch.hadContent) << "the launcher is built before the window goes up";
    EXPECT_EQ(watch.scanLines, 1);
    EXPECT_EQ(watch.pages.toStdString(), "com.t.atlas com.t.beacon com.t.canvas com.t.dune");
    EXPECT_TRUE(watch.nativeBeforeShow) << "the backing store is sized, its memory made ready, before the show";
    EXPECT_FALSE(watch.gridPictured) << "the icons are still to come: the first frame pictures the grid, once";
    EXPECT_EQ(watch.placeholder.rgb(), QColor(Qt::black).rgb());
    EXPECT_NEAR(watch.placeholder.alphaF(), 0.34, 0.01) << "the default dim";
    LauncherWindow *window = shownLauncherWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->contentView(), launcher().launcherView());
    EXPECT_EQ(linesStartingWith(QStringLiteral("[scan] ")), 1);
    EXPECT_EQ(systemEventStarts, 0);
    EXPECT_FALSE(delegate().startFinished());

    // Frames painted with the launcher in the window, and how many of them
    // were out when the system events began to be watched, and when the
    // triggers and the status item came.
    int launcherFrames = 0;
    int framesBeforeSystemEvents = -1;
    int framesBeforeTriggers = -1;
    const int startsBefore = systemEventStarts;
    // What was there at a frame counts the frames before that one.
    QObject::connect(window, &LauncherWindow::framePainted, [&] {
        if (framesBeforeSystemEvents < 0 && systemEventStarts > startsBefore)
            framesBeforeSystemEvents = launcherFrames;
        if (framesBeforeTriggers < 0 && (keys.grabbed || delegate().triggers().inputMonitor().isStarted() ||
                                         delegate().triggers().hotCorner().isRunning() ||
                                         log.contains(QStringLiteral("[status] tray=unavailable"))))
            framesBeforeTriggers = launcherFrames;
        if (window->contentView() != nullptr)
            ++launcherFrames;
    });

    const QDeadlineTimer deadline(testCeilingMs(5000));
    // Its fade weighs it against what the window paints under it, the dimmed
    // placeholder here.
    ASSERT_TRUE(launcher().launcherView()->presentation().underlay());
    EXPECT_EQ(launcher().launcherView()->presentation().underlay()(), window->underlay());
    EXPECT_TRUE(window->underlay().has_value());
    // The buses are joined, and the triggers and the status item come, once
    // the launcher's first frame is out.
    while (systemEventStarts == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(systemEventStarts, 1);
    EXPECT_TRUE(delegate().startFinished());
    EXPECT_TRUE(delegate().triggers().inputMonitor().isStarted());
    EXPECT_EQ(keys.grabbed, (std::optional<QPair<quint32, quint32>>({49, 2048})));
    EXPECT_TRUE(delegate().triggers().hotCorner().isRunning());
    EXPECT_TRUE(log.contains(QStringLiteral("[status] tray=unavailable")));
    EXPECT_GE(launcherFrames, 1);
    window->update();
    while ((framesBeforeSystemEvents < 0 || framesBeforeTriggers < 0) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_GE(framesBeforeSystemEvents, 1) << "not before the launcher's first frame";
    EXPECT_GE(framesBeforeTriggers, 1) << "not before the launcher's first frame";

    // Later turns of the event loop start nothing twice.
    processPosted();
    EXPECT_EQ(linesStartingWith(QStringLiteral("[scan] ")), 1);
    EXPECT_EQ(systemEventStarts, 1);
}

// The folders are read from the start of the process, before the delegate
// and its session exist. The window goes up with the grid built on that
// reading when nothing changed since it began, and on the folders read again
// when a bundle came or went meanwhile, so that its first frame shows the
// folders as they are when it shows.
struct ReadingAheadShowCase
{
    const char *name;
    enum class Change {
        none,
        install, // Dune
        remove,  // beacon
    } change;
    const char *pages;
    // Readings the session made of its own.
    int sessionReadings;
};

void PrintTo(const ReadingAheadShowCase &c, std::ostream *os)
{
    *os << c.name;
}

class AppDelegateReadingAheadTest : public AppDelegateTest, public ::testing::WithParamInterface<ReadingAheadShowCase>
{
};

TEST_P(AppDelegateReadingAheadTest, TheWindowGoesUpWithTheFoldersAsTheyAreWhenItShows)
{
    using Change = ReadingAheadShowCase::Change;
    const ReadingAheadShowCase &c = GetParam();
    const auto sessionReadings = std::make_shared<std::atomic<int>>(0);
    readFolders = [sessionReadings](const QStringList &directories, const QStringList &customSources,
                                    QStringList *listedFolders, const AppScanner::Progress &progress) {
        ++*sessionReadings;
        return AppScanner(directories).scan(customSources, listedFolders, progress);
    };
    ageFolder(appsDir());
    FolderReading reading = FolderReadings::readAhead({appsDir()}, {});
    start({}, false);
    delegate().takeReadingAhead(std::move(reading));
    if (c.change == Change::install)
        makeApp("Dune");
    else if (c.change == Change::remove)
        ASSERT_TRUE(QDir(appsDir() + QStringLiteral("/beacon.app")).removeRecursively());

    struct ShowWatch : QObject
    {
        bool shown = false;
        std::function<void()> atShow;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (qobject_cast<LauncherWindow *>(watched) != nullptr && event->type() == QEvent::Show && !shown) {
                shown = true;
                atShow();
            }
            return false;
        }
    } watch;
    QString pagesAtShow;
    int readingsAtShow = -1;
    watch.atShow = [&] {
        pagesAtShow = session_test::describe(delegate().session().displayPages());
        readingsAtShow = *sessionReadings;
    };
    qApp->installEventFilter(&watch);
    delegate().applicationWillFinishLaunching();
    qApp->removeEventFilter(&watch);

    ASSERT_TRUE(watch.shown);
    EXPECT_EQ(pagesAtShow.toStdString(), c.pages);
    EXPECT_EQ(readingsAtShow, c.sessionReadings);
    EXPECT_EQ(linesStartingWith(QStringLiteral("[scan] apps=")), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Readings, AppDelegateReadingAheadTest,
    ::testing::Values(ReadingAheadShowCase{"NothingChanged", ReadingAheadShowCase::Change::none,
                                           "com.t.atlas com.t.beacon com.t.canvas", 0},
                      ReadingAheadShowCase{"ABundleInstalledMeanwhile", ReadingAheadShowCase::Change::install,
                                           "com.t.atlas com.t.beacon com.t.canvas com.t.dune", 1},
                      ReadingAheadShowCase{"ABundleRemovedMeanwhile", ReadingAheadShowCase::Change::remove,
                                           "com.t.atlas com.t.canvas", 1}),
    [](const ::testing::TestParamInfo<ReadingAheadShowCase> &info) { return std::string(info.param.name); });

TEST_F(AppDelegateTest, AWindowDumpStartPutsUpNoEarlyWindow)
{
    start({QStringLiteral("--dump-windows"), QStringLiteral("--show")}, false);
    delegate().applicationWillFinishLaunching();
    EXPECT_EQ(shownLauncherWindow(), nullptr);
    processPosted();
    EXPECT_TRUE(launcher().isVisible());
    EXPECT_EQ(linesStartingWith(QStringLiteral("[windows] launcher ")), 2);
}

TEST_F(AppDelegateTest, TheSettingsWindowIsBuiltWhenFirstAskedFor)
{
    start();
    const QWidgetList before = QApplication::topLevelWidgets();
    QWidget *settings = delegate().settingsWindow().window();
    EXPECT_FALSE(before.contains(settings)) << "start-up builds no settings window";
}

TEST_F(AppDelegateTest, WindowDumpWithoutShowLeavesTheLauncherHiddenAndWritesNoFirstLaunchMark)
{
    start({QStringLiteral("--dump-windows")});
    EXPECT_FALSE(launcher().isVisible());
    EXPECT_EQ(linesStartingWith(QStringLiteral("[windows] launcher x=0 y=0 w=1440 h=900 id=")), 1);
    EXPECT_EQ(linesStartingWith(QStringLiteral("[screens] ")), 1);
    EXPECT_FALSE(defaults.contains(QStringLiteral("Tessellon.hasLaunched")));
    EXPECT_EQ(linesStartingWith(QStringLiteral("[windows] settings")), 0);
}

// Hidden, with the default settings (no hot corner), no tray and an input
// permission that cannot change (X11): nothing is left to wake the process.
TEST_F(AppDelegateTest, AHiddenIdleLauncherWithoutATrayArmsNoPoll)
{
    events.trustChanges = false;
    start({QStringLiteral("--dump-windows")});
    ASSERT_FALSE(launcher().isVisible());
    ASSERT_FALSE(delegate().statusItem().hasTrayIcon());
    EXPECT_TRUE(delegate().triggers().inputMonitor().isStarted());
    const auto active = std::count_if(timers.live.begin(), timers.live.end(),
                                      [](const FakeTimers::Timer *timer) { return timer->active; });
    EXPECT_EQ(active, 0);
}

TEST_F(AppDelegateTest, WindowDumpWithShowShowsAndDumpsOncePerShowPlusTheStartUpDump)
{
    start({QStringLiteral("--dump-windows"), QStringLiteral("--show")});
    EXPECT_TRUE(launcher().isVisible());
    EXPECT_EQ(linesStartingWith(QStringLiteral("[windows] launcher ")), 2);
}

TEST_F(AppDelegateTest, ListSourcesAndLanguageOverrideAreLogged)
{
    start({QStringLiteral("--list-sources"), QStringLiteral("--language"), QStringLiteral("en")});
    EXPECT_TRUE(log.contains(QStringLiteral("[language] startup=en preference=system override=en")));
    EXPECT_TRUE(log.contains(QStringLiteral("[sources] count=")));
    EXPECT_EQ(delegate().statusItem().menu()->actions().at(0)->text(), QStringLiteral("Show Tessellon"));
}

// --- Language ---------------------------------------------------------------------------

TEST_F(AppDelegateTest, LanguageSwitchHookRebuildsTheStatusMenuInTheNewLanguage)
{
    start({QStringLiteral("--language"), QStringLiteral("zh-Hans"), QStringLiteral("--switch-language"),
           QStringLiteral("en")});
    EXPECT_EQ(menuTitles(*delegate().statusItem().menu()).value(0), QStringLiteral("显示 Tessellon"));
    scheduler.advance(1500);
    EXPECT_TRUE(log.contains(QStringLiteral("[language] switched=en current=en")));
    EXPECT_EQ(menuTitles(*delegate().statusItem().menu()),
              (QStringList{QStringLiteral("Show Tessellon"), QStringLiteral("Settings…"), QStringLiteral("---"),
                           QStringLiteral("Frequent Apps"), QStringLiteral("---"),
                           QStringLiteral("Import System Launcher Layout"), QStringLiteral("Rescan Apps"),
                           QStringLiteral("---"), QStringLiteral("About Tessellon"), QStringLiteral("Quit Tessellon")}));
    EXPECT_EQ(delegate().statusItem().toolTip(), QStringLiteral(u"Tessellon · Alt+Space opens the launcher"));
    // For this run only.
    EXPECT_FALSE(defaults.contains(QStringLiteral("Tessellon.language")));
}

TEST_F(AppDelegateTest, UnknownLanguageSwitchChangesNothing)
{
    start({QStringLiteral("--language"), QStringLiteral("en"), QStringLiteral("--switch-language"),
           QStringLiteral("system")});
    EXPECT_TRUE(log.contains(QStringLiteral("[language] unknown spec=system")));
    runHooks();
    EXPECT_EQ(L10n::current(), AppLanguage::en);
    EXPECT_EQ(linesStartingWith(QStringLiteral("[language] switched")), 0);
}

// The launcher is built into the window that is already up, at that
// window's scale: built anywhere else, its first layout would take a scale
// of 2 and read the first pages' icons at twice the size its tiles draw,
// which the main thread then has to scale down.
TEST_F(AppDelegateTest, TheLauncherBuiltAfterItsWindowReadsIconsOnlyAtTheSizeItDraws)
{
    const TempHome home;
    const QString bundle = icons_test::makeBundle(
        appsDir(), QStringLiteral("Dune"), QStringLiteral("Icon.png"),
        {{QStringLiteral("Icon.png"), icons_test::encoded(icons_test::solid(512, 512, Qt::darkCyan))}});
    start({}, false);
    delegate().applicationWillFinishLaunching();
    IconProvider &icons = delegate().icons();
    ASSERT_TRUE(icons_test::pumpUntil([&] { return icons.pendingCount() == 0; }));
    ASSERT_NE(icons.diskCache(), nullptr);

    const int drawn = icons.pixelSide();
    EXPECT_EQ(drawn,
              TileGeometry::devicePixelSide(launcher().launcherView()->grid().layouter().geometry().iconSide(), 1));
    const QStringList stored =
        QDir(icons.diskCache()->directory()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    EXPECT_EQ(stored.join(QLatin1Char(' ')).toStdString(),
              QFileInfo(icons.diskCache()->fileFor(bundle, drawn)).fileName().toStdString())
        << "every icon read is of the size drawn";
}

// The icon disk cache keeps what the applications installed now draw: once
// the first loads have ended, the entry of a bundle gone since the last run
// goes, and the installed one's stays.
TEST_F(AppDelegateTest, IconCacheDropsTheEntriesOfBundlesNoLongerInstalled)
{
    const TempHome home;
    const QString bundle = icons_test::makeBundle(
        appsDir(), QStringLiteral("Dune"), QStringLiteral("Icon.png"),
        {{QStringLiteral("Icon.png"), icons_test::encoded(icons_test::solid(512, 512, Qt::darkCyan))}});
    const QString gone = home.filePath(QStringLiteral("Gone.app"));
    IconDiskCache lastRun(IconDiskCache::defaultDirectory());
    lastRun.write(gone, 64, icons_test::solid(64, 64, Qt::red), IconDiskCache::stamps({gone + "/Contents/Info.plist"}));
    ASSERT_TRUE(QFileInfo::exists(lastRun.fileFor(gone, 64)));

    LogCapture log;
    start({}, false);
    delegate().applicationWillFinishLaunching();
    IconProvider &icons = delegate().icons();
    ASSERT_TRUE(icons_test::pumpUntil([&] { return log.contains(QStringLiteral("[icons] pruned icon cache")); }))
        << log.lines().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(icons_test::pumpUntil([&] { return icons.pendingCount() == 0; }));
    EXPECT_FALSE(QFileInfo::exists(lastRun.fileFor(gone, 64)));
    EXPECT_TRUE(QFileInfo::exists(lastRun.fileFor(bundle, icons.pixelSide())));
}

// --- Ready line -------------------------------------------------------------------------

TEST_F(AppDelegateTest, ReadyLineReportsTheModelOnceIconsAndWallpaperAreIn)
{
    start({QStringLiteral("--columns"), QStringLiteral("6")});
    // Icon loads finish on their worker; serve the main thread until they are in.
    QDeadlineTimer deadline(testCeilingMs(10000));
    while (delegate().icons().pendingCount() > 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    runHooks();
    const QStringList ready = log.lines().filter(QStringLiteral("[ready]"));
    ASSERT_EQ(ready.size(), 1);
    EXPECT_TRUE(ready.at(0).startsWith(QStringLiteral("[ready] icons=0 wallpaper=")));
    EXPECT_TRUE(ready.at(0).contains(QStringLiteral(" apps=3 columns=6 rows=5 sideInset=0.160 iconScale=1.000 iconSide=")))
        << ready.at(0).toStdString();
}

TEST_F(AppDelegateTest, PageInputHookReachesTheLauncherViewAfterShowingIt)
{
    start({QStringLiteral("--dump-windows"), QStringLiteral("--simulate-page-input"), QStringLiteral("page:1")});
    ASSERT_FALSE(launcher().isVisible());
    runHooks();
    EXPECT_TRUE(launcher().isVisible());
    // Three applications fill one page: nothing to turn.
    EXPECT_TRUE(log.contains(QStringLiteral("[page-input] skip spec=page:1 pages=1")))
        << log.lines().join('\n').toStdString();
}

// The drop and edit-mode hooks show the launcher and act on its view.
TEST_F(AppDelegateTest, DropAndEditModeHooksShowTheLauncherAndActOnItsView)
{
    start({QStringLiteral("--dump-windows"), QStringLiteral("--simulate-drop"), QStringLiteral("0/0/1"),
           QStringLiteral("--edit-mode")});
    runHooks();
    EXPECT_TRUE(launcher().isVisible());
    EXPECT_EQ(linesStartingWith(QStringLiteral("[drop] sim spec=0/0/1 ")), 1) << log.lines().join('\n').toStdString();
    EXPECT_EQ(linesStartingWith(QStringLiteral("[edit-mode] entered badges=")), 1);
    EXPECT_EQ(linesStartingWith(QStringLiteral("[ready]")), 1);
}

// "--uninstall-preview" opens the confirmation for the app the query names;
// cancelled, it moves nothing and brings the launcher back.
TEST_F(AppDelegateTest, UninstallPreviewOpensTheConfirmationForTheNamedApp)
{
    start({QStringLiteral("--uninstall-preview"), QStringLiteral("ATLAS")});
    ASSERT_TRUE(launcher().isVisible());
    runHooks();
    EXPECT_EQ(uninstallAlerts, 1);
    EXPECT_EQ(linesStartingWith(QStringLiteral("[uninstall-preview] 目标=Atlas bundleID=com.t.atlas")), 1);
    EXPECT_EQ(linesStartingWith(QStringLiteral("[uninstall-preview] 确认框已打开 应用=Atlas loading=1")), 1);
    EXPECT_TRUE(QFileInfo::exists(appsDir() + QStringLiteral("/Atlas.app")));
    EXPECT_TRUE(launcher().isVisible()) << "back after the cancelled dialog";
}

// An uninstall confirmed from a search: the report comes with the search
// ended, so the launcher's next show is the whole grid, not an empty page
// under a query that matched only the removed app. The launcher stays out
// after the report until it is asked for again.
TEST_F(AppDelegateTest, AnUninstallFromASearchEndsTheSearchBeforeItsReport)
{
    uninstallAnswer = AlertBox::firstButtonReturn;
    trash = std::make_shared<AcceptingTrash>();
    start({QStringLiteral("--search"), QStringLiteral("atl")});
    LauncherView *view = launcher().launcherView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->grid().query(), QStringLiteral("atl"));
    ASSERT_EQ(view->searchField()->text(), QStringLiteral("atl"));
    view->contextMenuActions().perform(MenuAction::uninstall, {QStringLiteral("com.t.atlas")},
                                       {QStringLiteral("com.t.atlas")});
    const QDeadlineTimer deadline(testCeilingMs(10000));
    while (reports.isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(reports.size(), 1) << log.lines().join('\n').toStdString();
    EXPECT_TRUE(reports.first().endsWith(QStringLiteral(" | query= field="))) << reports.first().toStdString();
    EXPECT_EQ(linesStartingWith(QStringLiteral("[uninstall] 已从网格移除 1 个已卸载应用")), 1);
    EXPECT_FALSE(launcher().isVisible());
    EXPECT_FALSE(view->grid().entries().isEmpty()) << "the whole grid, less the removed app";
}

// A Trash whose moves wait until the test lets them go.
class HeldTrash final : public TrashService
{
public:
    explicit HeldTrash(std::shared_future<void> released) : m_released(std::move(released)) {}
    QList<TrashOutcome> moveToTrash(const QStringList &paths) override { return accept(paths); }
    QList<TrashOutcome> moveToTrashWithin(const QString &, const QStringList &paths) override { return accept(paths); }

private:
    QList<TrashOutcome> accept(const QStringList &paths)
    {
        m_released.wait();
        QList<TrashOutcome> outcomes;
        for (const QString &path : paths)
            outcomes << TrashOutcome{path, true, path + QStringLiteral(".trashed"), QString(), QString()};
        return outcomes;
    }

    std::shared_future<void> m_released;
};

// The launcher asked back while an uninstall still moves floats above every
// window: the report of that move is shown above it, not under a launcher
// that takes no click while the report waits for its answer.
TEST_F(AppDelegateTest, AReportDueWhileTheLauncherIsBackIsShownAboveIt)
{
    uninstallAnswer = AlertBox::firstButtonReturn;
    std::promise<void> release;
    trash = std::make_shared<HeldTrash>(release.get_future().share());
    QStringList covered;
    adjustPlatform = [this, &covered](AppDelegate::Platform &platform) {
        platform.uninstall.showReport = [this, &covered](const QString &, const QString &, bool) {
            const QWidget *window = launcher().window();
            const bool over = window->isVisible() && WindowLevel::of(window) > WindowLevel::modalPanel;
            covered << (over ? QStringLiteral("under the launcher") : QStringLiteral("seen"));
        };
    };
    start();
    LauncherView *view = launcher().launcherView();
    ASSERT_NE(view, nullptr);
    view->contextMenuActions().perform(MenuAction::uninstall, {QStringLiteral("com.t.atlas")},
                                       {QStringLiteral("com.t.atlas")});
    ASSERT_EQ(uninstallAlerts, 1);
    EXPECT_FALSE(launcher().isVisible()) << "out while the confirmed uninstall moves";
    launcher().show();
    ASSERT_TRUE(launcher().isVisible());
    release.set_value();
    const QDeadlineTimer deadline(testCeilingMs(10000));
    while (covered.isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(covered.join(QLatin1Char(',')).toStdString(), "seen");
    EXPECT_EQ(WindowLevel::of(launcher().window()), WindowLevel::launcher) << "the launcher floats again after it";
}

// The launcher's own prompts step aside and come back the way the uninstall
// confirmation does: as a show from hidden, window hints included, with the
// keyboard in the search field.
TEST_F(AppDelegateTest, ARenamePromptStepsTheLauncherAsideAndBackLikeEveryModalWindow)
{
    start();
    ASSERT_TRUE(launcher().isVisible());
    LauncherView *view = launcher().launcherView();
    ASSERT_NE(view, nullptr);
    int hintsBefore = -1;
    bool asideDuringPrompt = false;
    view->runModal = [&](QDialog &) {
        asideDuringPrompt = !launcher().isVisible();
        hintsBefore = decorator->hints;
        return int(QDialog::Rejected);
    };
    view->promptRename(QStringLiteral("Rename"), QStringLiteral("Atlas"), {});
    EXPECT_TRUE(asideDuringPrompt);
    EXPECT_TRUE(launcher().isVisible());
    EXPECT_GT(decorator->hints, hintsBefore) << "back with the overlay's window hints";
    EXPECT_EQ(view->window()->focusWidget(), view->searchField());
}

// A bundle deleted and another installed while the launcher is away: the
// next show brings the grid as the folders hold it now, without a rescan
// asked for, and nothing is read while the launcher stays away.
TEST_F(AppDelegateTest, TheNextShowFollowsTheFoldersAsTheyAreNow)
{
    watchFolders = Watch::fake;
    start({QStringLiteral("--no-animation")});
    LauncherView *view = launcher().launcherView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(folderWatch, nullptr);
    EXPECT_TRUE(folderWatch->folders.contains(appsDir()));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        launcher().hide();
        ASSERT_FALSE(launcher().isVisible());
        const QString gone = round == 0 ? QStringLiteral("Atlas") : QStringLiteral("Zed");
        const QString added = round == 0 ? QStringLiteral("Zed") : QStringLiteral("Yew");
        ASSERT_TRUE(QDir(appsDir() + QLatin1Char('/') + gone + QStringLiteral(".app")).removeRecursively());
        makeApp(added);
        const int scans = linesStartingWith(QStringLiteral("[scan] apps="));
        folderWatch->change(appsDir());
        processPosted();
        EXPECT_EQ(linesStartingWith(QStringLiteral("[scan] apps=")), scans) << "nothing read while hidden";

        int changes = 0;
        const QMetaObject::Connection counting =
            QObject::connect(&delegate().session(), &LauncherSession::changed, [&] { ++changes; });
        launcher().show();
        ASSERT_TRUE(waitFor([&] { return changes > 0; })) << log.lines().join('\n').toStdString();
        QObject::disconnect(counting);
        QStringList shown;
        for (const LayoutEntry &entry : view->grid().entries())
            shown << entry.appID.value_or(entry.id);
        EXPECT_FALSE(shown.contains(id(gone))) << shown.join(' ').toStdString();
        EXPECT_TRUE(shown.contains(id(added))) << shown.join(' ').toStdString();
    }
}

// --- Reopen and shutdown --------------------------------------------------------------------

TEST_F(AppDelegateTest, ReopenAlwaysShowsNeverToggles)
{
    start();
    ASSERT_TRUE(launcher().isVisible());
    EXPECT_TRUE(delegate().applicationShouldHandleReopen(true));
    EXPECT_TRUE(launcher().isVisible());
    EXPECT_FALSE(launcher().isHiding());
    launcher().hide();
    EXPECT_TRUE(delegate().applicationShouldHandleReopen(false));
    EXPECT_FALSE(launcher().isHiding());
}

TEST_F(AppDelegateTest, TerminationSavesTheLayoutAndDisarmsAllThreeTriggersOnce)
{
    defaults.setString(QStringLiteral("Tessellon.hotCorner"), QStringLiteral("bottomRight"));
    start();
    const QString layoutFile = QDir(stateDir()).filePath(QStringLiteral("layout.json"));
    ASSERT_TRUE(QFile::remove(layoutFile));
    delegate().applicationWillTerminate();
    EXPECT_TRUE(QFile::exists(layoutFile));
    EXPECT_FALSE(keys.grabbed);
    EXPECT_FALSE(delegate().triggers().hotCorner().isRunning());
    EXPECT_FALSE(delegate().triggers().inputMonitor().isStarted());
    EXPECT_TRUE(events.liveTaps.empty());
    // A second request (the signal path after the quit path) does nothing more.
    const int ungrabs = keys.ungrabs;
    ASSERT_TRUE(QFile::remove(layoutFile));
    delegate().applicationWillTerminate();
    EXPECT_FALSE(QFile::exists(layoutFile));
    EXPECT_EQ(keys.ungrabs, ungrabs);
}

// The desktop session's end (a logout) asks the application to quit, and a
// quit first asks every window to close: the launcher's window turns a close
// into a hide, so a launcher on screen refused the end of the session and
// outlived it. The request ends the launcher as the tray's Quit does.
TEST_F(AppDelegateTest, TheSessionsEndEndsAShownLauncherAsTheTraysQuitDoes)
{
    start();
    ASSERT_TRUE(launcher().isVisible());
    QEvent quit(QEvent::Quit);
    quit.ignore();
    QCoreApplication::sendEvent(qApp, &quit);
    EXPECT_TRUE(quit.isAccepted());
    EXPECT_EQ(terminations, 1);
}

TEST_F(AppDelegateTest, CallbacksOutliveTheDelegateHarmlessly)
{
    start();
    std::function<void(InputTriggerAction)> trigger = delegate().triggers().inputMonitor().onTrigger;
    std::function<void()> press = keys.onPress;
    TearDown(); // destroys the delegate
    ASSERT_TRUE(trigger);
    trigger(InputTriggerAction::hide);
    EXPECT_TRUE(log.contains(QStringLiteral("[trigger] action=hide")));
    if (press)
        press();
    processPosted();
}

struct RequiredPlatformCase
{
    const char *name;
    std::function<void(AppDelegate::Platform &)> clear;
};

class AppDelegateRequiredPlatformTest : public AppDelegateTest,
                                        public ::testing::WithParamInterface<RequiredPlatformCase>
{
};

// A platform object the delegate cannot do without is named as soon as it is
// missing, in every build, rather than failing later where it is first used.
TEST_P(AppDelegateRequiredPlatformTest, AMissingOneStopsTheStartNamingIt)
{
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    adjustPlatform = GetParam().clear;
    EXPECT_DEATH(start({}, false), std::string("AppDelegate: the platform lacks ") + GetParam().name);
    GTEST_FLAG_SET(death_test_style, style);
}

INSTANTIATE_TEST_SUITE_P(
    Objects, AppDelegateRequiredPlatformTest,
    ::testing::Values(
        RequiredPlatformCase{"keyGrabber", [](AppDelegate::Platform &p) { p.triggers.keyGrabber = nullptr; }},
        RequiredPlatformCase{"eventSource", [](AppDelegate::Platform &p) { p.triggers.eventSource = nullptr; }},
        RequiredPlatformCase{"systemEvents", [](AppDelegate::Platform &p) { p.triggers.systemEvents = nullptr; }},
        RequiredPlatformCase{"pointerLocator", [](AppDelegate::Platform &p) { p.triggers.pointerLocator = nullptr; }}),
    [](const ::testing::TestParamInfo<RequiredPlatformCase> &info) { return std::string(info.param.name); });

} // namespace
