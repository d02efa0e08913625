#include "app_delegate_fixture.h"

#include "shell/open_app_flow.h"

// Opening applications from the launcher: the launcher goes, the search
// starts anew, and an application that does not open says so.

namespace {

using namespace shell_test;

using OpenAppFlowTest = AppDelegateTest;

// --- Opening from a search -------------------------------------------------------------

// Ways an application is opened from the grid while a search is shown.
struct OpenFromSearchCase
{
    const char *name;
    std::function<void(LauncherView &view)> open;
};

class AppDelegateOpenFromSearchTest : public AppDelegateTest,
                                      public ::testing::WithParamInterface<OpenFromSearchCase>
{
protected:
    // Keys go where the launcher's window puts the keyboard, as a person's do.
    void type(LauncherView &view, const QString &text)
    {
        QWidget *target = view.window()->focusWidget();
        QTest::keyClicks(target ? target : view.searchField(), text);
    }

    // The key that toggles the launcher. F4 from the event tap toggles it
    // the same way, but is debounced on the system's clock; the hot key's
    // grab runs on the test's.
    void pressToggleKey()
    {
        clock += 1.0; // past the trigger debounce
        keys.press(49, 2048); // Alt+Space
        processPosted();
    }
};

// Type "telegr", open what it found, show the launcher again, type "ze": the launcher came back on
// an empty field and the whole grid, so "ze" is a search of its own that
// finds Zed, every time round.
TEST_P(AppDelegateOpenFromSearchTest, TheNextShowStartsANewSearch)
{
    makeApp(QStringLiteral("Telegram"));
    makeApp(QStringLiteral("Zed"));
    start({QStringLiteral("--no-animation")});
    LauncherView *view = launcher().launcherView();
    ASSERT_NE(view, nullptr);
    const int whole = int(view->grid().entries().size());
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(launcher().isVisible()) << log.lines().join('\n').toStdString();
        type(*view, QStringLiteral("telegr"));
        ASSERT_EQ(view->grid().query(), QStringLiteral("telegr"));
        ASSERT_EQ(view->grid().entries().size(), 1);
        opened.clear();
        GetParam().open(*view);
        EXPECT_EQ(opened, QStringList{id(QStringLiteral("Telegram"))});
        ASSERT_FALSE(launcher().isVisible());

        pressToggleKey();
        ASSERT_TRUE(launcher().isVisible());
        EXPECT_EQ(view->searchField()->text(), QString());
        EXPECT_EQ(view->grid().query(), QString());
        EXPECT_EQ(view->grid().entries().size(), whole) << "the whole grid";

        type(*view, QStringLiteral("ze"));
        EXPECT_EQ(view->searchField()->text(), QStringLiteral("ze"));
        ASSERT_EQ(view->grid().entries().size(), 1);
        EXPECT_EQ(view->grid().entries().first().appID, id(QStringLiteral("Zed")));

        // Escape ends that search and hides the launcher, which comes back
        // as it was left: nothing was opened from this search.
        QTest::keyClick(view->searchField(), Qt::Key_Escape);
        EXPECT_EQ(view->grid().query(), QString());
        QTest::keyClick(view->searchField(), Qt::Key_Escape);
        ASSERT_FALSE(launcher().isVisible());
        pressToggleKey();
    }
}

// A search that was left without opening anything is still there when the
// launcher comes back.
TEST_F(OpenAppFlowTest, ASearchLeftWithoutOpeningComesBackAsItWas)
{
    start({QStringLiteral("--no-animation")});
    LauncherView *view = launcher().launcherView();
    ASSERT_NE(view, nullptr);
    QTest::keyClicks(view->searchField(), QStringLiteral("can"));
    launcher().hide();
    ASSERT_FALSE(launcher().isVisible());
    launcher().show();
    EXPECT_EQ(view->searchField()->text(), QStringLiteral("can"));
    EXPECT_EQ(view->grid().query(), QStringLiteral("can"));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, AppDelegateOpenFromSearchTest,
    ::testing::Values(
        OpenFromSearchCase{"Return", [](LauncherView &view) { QTest::keyClick(view.searchField(), Qt::Key_Return); }},
        OpenFromSearchCase{"Click",
                           [](LauncherView &view) {
                               const QRectF frame = view.grid().layouter().tileFrames().at(0);
                               const QWidget *canvas = view.grid().tilesHost();
                               const QPoint at =
                                   canvas->mapTo(&view, QPointF(frame.center().x(), frame.top() + 10)).toPoint();
                               QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, at);
                           }},
        OpenFromSearchCase{"ContextMenu",
                           [](LauncherView &view) {
                               const LayoutEntry entry = view.grid().entries().at(0);
                               view.contextMenuActions().perform(MenuAction::open, {entry.id},
                                                                 {entry.appID.value_or(QString())});
                           }}),
    [](const ::testing::TestParamInfo<OpenFromSearchCase> &info) { return std::string(info.param.name); });

// --- Applications that come and go -------------------------------------------------------

// The middle of the icon of the tile of `appID` on the page shown.
static QPoint tileCentre(LauncherView &view, const QString &appID)
{
    for (int i = 0; i < view.grid().entries().size(); ++i) {
        if (view.grid().entries().at(i).appID == appID) {
            const QRectF frame = view.grid().layouter().tileFrames().at(i);
            return view.grid().tilesHost()->mapTo(&view, QPointF(frame.center().x(), frame.top() + 10)).toPoint();
        }
    }
    ADD_FAILURE() << "no tile of " << appID.toStdString();
    return {};
}

// Where Return is pressed to open the first result.
struct ReturnTwiceCase
{
    const char *name;
    QWidget *(*target)(LauncherView &view);
};

class AppDelegateReturnTwiceTest : public AppDelegateTest, public ::testing::WithParamInterface<ReturnTwiceCase>
{
};

// Once an application is opened, the launcher fades out, and its grid stays
// on screen for the fade: Return pressed twice opens it once, as a double
// click does. Shown again, the launcher opens as before.
TEST_P(AppDelegateReturnTwiceTest, ReturnPressedAgainWhileTheLauncherGoesOpensNothing)
{
    start();
    LauncherView *view = launcher().launcherView();
    ASSERT_NE(view, nullptr);
    const QString atlas = id(QStringLiteral("Atlas"));
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(waitFor([&] { return !view->presentation().isRunning(); }));
        QTest::keyClicks(view->searchField(), QStringLiteral("atlas"));
        ASSERT_EQ(view->grid().entries().size(), 1);
        QWidget *target = GetParam().target(*view);
        QTest::keyClick(target, Qt::Key_Return);
        ASSERT_EQ(opened.size(), round);
        ASSERT_TRUE(launcher().isHiding());
        QTest::keyClick(target, Qt::Key_Return);
        EXPECT_EQ(opened.count(atlas), round) << "opened again while the launcher went";
        ASSERT_TRUE(waitFor([&] { return !launcher().isVisible(); }));
        launcher().show();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, AppDelegateReturnTwiceTest,
    ::testing::Values(ReturnTwiceCase{"SearchField",
                                      [](LauncherView &view) -> QWidget * { return view.searchField(); }},
                      ReturnTwiceCase{"Grid", [](LauncherView &view) -> QWidget * { return &view; }}),
    [](const ::testing::TestParamInfo<ReturnTwiceCase> &info) { return std::string(info.param.name); });

struct OpenFailureCase
{
    const char *name;
    // The bundle is deleted after the scan, else it stays and nothing starts it.
    bool bundleGone;
    const char *informative;
};

class AppDelegateOpenFailureTest : public AppDelegateTest, public ::testing::WithParamInterface<OpenFailureCase>
{
};

// A click on a tile that opens nothing tells the person so, once the
// launcher has gone, instead of leaving them with nothing at all.
TEST_P(AppDelegateOpenFailureTest, AClickThatOpensNothingSaysSo)
{
    QList<QUrl> handed;
    adjustPlatform = [&](AppDelegate::Platform &platform) {
        // The real opener; the bundles hold no executable, and the desktop's
        // handler refuses them.
        const auto opener = std::make_shared<AppOpener>(
            [](const QString &, const QString &) { return std::optional<QString>(QStringLiteral("no program")); },
            [&handed](const QUrl &url) {
                handed << url;
                return false;
            });
        platform.openApplication = [opener](const AppItem &app) { return opener->open(app); };
    };
    start({QStringLiteral("--no-animation"), QStringLiteral("--language"), QStringLiteral("en")});
    LauncherView *view = launcher().launcherView();
    ASSERT_NE(view, nullptr);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        if (GetParam().bundleGone && round == 0)
            ASSERT_TRUE(QDir(appsDir() + QStringLiteral("/Atlas.app")).removeRecursively());
        alerts.clear();
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, tileCentre(*view, id(QStringLiteral("Atlas"))));
        EXPECT_FALSE(launcher().isVisible());
        ASSERT_TRUE(waitFor([&] { return !alerts.isEmpty(); })) << log.lines().join('\n').toStdString();
        EXPECT_EQ(alerts, QStringList{QStringLiteral("“Atlas” could not be opened. | ")
                                      + QString::fromUtf8(GetParam().informative)});
        launcher().show();
    }
    EXPECT_EQ(handed.size(), 2) << "the desktop's handler was asked each time";
}

INSTANTIATE_TEST_SUITE_P(
    Failures, AppDelegateOpenFailureTest,
    ::testing::Values(OpenFailureCase{"BundleGone", true,
                                      "The app is no longer where it was; it may have been moved or deleted."},
                      OpenFailureCase{"NothingStartsIt", false,
                                      "The app could not be started, and the desktop’s default handler could not "
                                      "open it either."}),
    [](const ::testing::TestParamInfo<OpenFailureCase> &info) { return std::string(info.param.name); });

// --- The flow on its own -------------------------------------------------------------------

struct FlowOutcomeCase
{
    const char *name;
    AppOpener::Outcome outcome;
    // The alert's informative text; none: no alert and no log line.
    const char *informative;
    const char *reason;
};

class OpenAppFlowOutcomeTest : public session_test::SessionTest, public ::testing::WithParamInterface<FlowOutcomeCase>
{
};

// The launcher is asked to go before the application opens; what did not
// open is logged at once and said in an alert that comes only once the
// event that opened it is over.
TEST_P(OpenAppFlowOutcomeTest, TheLauncherGoesFirstAndAFailureIsSaidAfterTheEvent)
{
    makeApp(QStringLiteral("Atlas"));
    LauncherSession session(LaunchOptions::parse({QStringLiteral("tessellon"), QStringLiteral("--language"),
                                                  QStringLiteral("en"), QStringLiteral("--state-dir"), stateDir()}),
                            environment());
    session.rescan();
    const std::optional<AppItem> app = session.app(id(QStringLiteral("Atlas")));
    ASSERT_TRUE(app);

    QStringList steps;
    QStringList alerts;
    OpenAppFlow flow(
        session,
        [&](const AppItem &opened) {
            steps << QStringLiteral("open ") + opened.name;
            return GetParam().outcome;
        },
        [&](const QString &message, const QString &informative) {
            alerts << message + QStringLiteral(" | ") + informative;
        });
    QObject::connect(&flow, &OpenAppFlow::aboutToOpen, [&] { steps << QStringLiteral("hide"); });
    LogCapture log;
    flow.open(*app);
    EXPECT_EQ(steps, (QStringList{QStringLiteral("hide"), QStringLiteral("open Atlas")}));
    EXPECT_TRUE(alerts.isEmpty()) << "not inside the event that opened it";
    QCoreApplication::processEvents();
    if (GetParam().informative == nullptr) {
        EXPECT_TRUE(alerts.isEmpty());
        EXPECT_TRUE(log.lines().filter(QStringLiteral("[open]")).isEmpty());
        return;
    }
    EXPECT_EQ(alerts, QStringList{QStringLiteral("“Atlas” could not be opened. | ")
                                  + QString::fromUtf8(GetParam().informative)});
    EXPECT_EQ(log.lines().filter(QStringLiteral("[open]")),
              QStringList{QStringLiteral("[open] failed name=Atlas reason=") + QString::fromLatin1(GetParam().reason)});
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, OpenAppFlowOutcomeTest,
    ::testing::Values(
        FlowOutcomeCase{"Opened", AppOpener::Outcome::opened, nullptr, nullptr},
        FlowOutcomeCase{"BundleMissing", AppOpener::Outcome::bundleMissing,
                        "The app is no longer where it was; it may have been moved or deleted.", "bundle-missing"},
        FlowOutcomeCase{"NotStarted", AppOpener::Outcome::failed,
                        "The app could not be started, and the desktop’s default handler could not open it either.",
                        "not-started"}),
    [](const ::testing::TestParamInfo<FlowOutcomeCase> &info) { return std::string(info.param.name); });

} // namespace
