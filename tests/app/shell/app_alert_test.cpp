/*
 * Tests AppAlert's watchdog, which ends a modal alert run when the alert is hidden or buried under
 * a large overlay. The first part feeds isCovered and watchdogShouldAbort plain WindowState rows.
 * The second part runs real AlertBox dialogs through AppAlert::run. There a ManualTimerScheduler
 * holds the watchdog, and a step queued with duringRun fires it by hand inside the modal loop.
 * AppAlertStackingRun installs FakeStacking through useStacking, so the display server's order can
 * overrule window levels. The last tests check that AppAlert::modal lowers a window for the length
 * of a body and restores its level afterwards.
 */
#include "shell/app_alert.h"

#include "manual_timer_scheduler.h"
#include "localization/l10n.h"
#include "support/temp_env.h"
#include "window_stacking.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The log line expected when the watchdog aborts; %1 and %2 take the alert's visibility and
// coverage as 1 or 0, filled in the same order as the check below.
const QString kAbortLine = QStringLiteral("[AppAlert] 弹窗不可见或被全屏覆盖层压住（visible=%1 covered=%2），中止模态会话");

// ---- The watchdog's judgement, on plain window states ----------------------------

struct CoverRow
{
    // Used as the test name suffix by the name generator at the end of INSTANTIATE_TEST_SUITE_P.
    const char *name;
    // The alert's own state; each row runs both judgements on it.
    AppAlert::WindowState alert;
    // Area the covering share is measured against; 0 stands for a missing screen and makes nothing
    // count as covered.
    double screenArea;
    // Every other window the judgement weighs; one covering window is enough.
    QList<AppAlert::WindowState> others;
    // Expected results of isCovered and watchdogShouldAbort, in that order.
    bool covered;
    bool aborts;
};

// Matches overlay(): a window 1000 wide and 1000*share high is exactly share of this area, so
// overlay(0.8) gives 800000 of 1000000, i.e. 80%.
constexpr double kScreenArea = 1000.0 * 1000.0;

// A visible, opaque modal-panel window at 300..700 by 300..500, wholly inside any overlay at the
// origin whose height reaches 500.
AppAlert::WindowState alertWindow(bool visible = true)
{
    return {visible, 1.0, WindowLevel::modalPanel, QRectF(300, 300, 400, 200)};
}

// overlay(0.79) is 1000 by 790 and still holds the whole alert, so the rows around it test the
// share of the screen rather than overlap with the alert.
AppAlert::WindowState overlay(double share, double alpha = 1.0, int level = WindowLevel::launcher, bool visible = true)
{
    // A square-ish window of `share` times the screen area.
    return {visible, alpha, level, QRectF(0, 0, 1000, 1000 * share)};
}

// `window` moved right by `dx`.
AppAlert::WindowState movedBy(AppAlert::WindowState window, double dx)
{
    window.frame.translate(dx, 0);
    return window;
}

// `window` on a monitor of the same size to the right of the alert's.
AppAlert::WindowState onTheNextMonitor(AppAlert::WindowState window)
{
    // Shifted to x 1000..2000, while the alert ends at x 700, so the two no longer overlap at all.
    return movedBy(window, 1000);
}

// The same windows where the display server's stacking order is known.
AppAlert::WindowState stacked(AppAlert::WindowState window, int place)
{
    // Sets the server's stacking place; per the rows, a higher place is nearer the top.
    window.stacked = place;
    return window;
}

class WatchdogJudgement : public ::testing::TestWithParam<CoverRow>
{
};

// Runs both judgements on one row and checks the log: an abort writes exactly one line, a kept
// alert writes none.
TEST_P(WatchdogJudgement, CoveredAndAbortDecisions)
{
    const CoverRow &row = GetParam();
    LogCapture log;
    EXPECT_EQ(AppAlert::isCovered(row.alert, row.screenArea, row.others), row.covered);
    EXPECT_EQ(AppAlert::watchdogShouldAbort(row.alert, row.screenArea, row.others), row.aborts);
    if (row.aborts) {
        EXPECT_EQ(log.lines(), QStringList{kAbortLine.arg(row.alert.visible ? 1 : 0).arg(row.covered ? 1 : 0)});
    } else {
        EXPECT_TRUE(log.lines().isEmpty());
    }
}

// Worked edges: 0.8 covers and 0.79 does not; alpha 0.02 covers and 0.01 does not; an invisible
// alert aborts even with nothing covering it. movedBy 650 puts the overlay at x 650..1650,
// overlapping the alert only at 650..700, and that still counts as covered.
INSTANTIATE_TEST_SUITE_P(
    Rows, WatchdogJudgement,
    ::testing::Values(
        CoverRow{"FullScreenLauncherAbove", alertWindow(), kScreenArea, {overlay(1.0)}, true, true},
        CoverRow{"ExactlyEightyPercent", alertWindow(), kScreenArea, {overlay(0.8)}, true, true},
        CoverRow{"SeventyNinePercent", alertWindow(), kScreenArea, {overlay(0.79)}, false, false},
        CoverRow{"SameLevel", alertWindow(), kScreenArea, {overlay(1.0, 1.0, WindowLevel::modalPanel)}, false, false},
        CoverRow{"BelowTheAlert", alertWindow(), kScreenArea, {overlay(1.0, 1.0, WindowLevel::normal)}, false, false},
        CoverRow{"AlphaOnePercent", alertWindow(), kScreenArea, {overlay(1.0, 0.01)}, false, false},
        CoverRow{"AlphaTwoPercent", alertWindow(), kScreenArea, {overlay(1.0, 0.02)}, true, true},
        CoverRow{"HiddenOverlay",
                 alertWindow(),
                 kScreenArea,
                 {overlay(1.0, 1.0, WindowLevel::launcher, false)},
                 false,
                 false},
        CoverRow{"OneOfSeveralCovers", alertWindow(), kScreenArea, {overlay(0.5), overlay(0.9)}, true, true},
        CoverRow{"NoScreenNothingCovers", alertWindow(), 0, {overlay(1.0)}, false, false},
        CoverRow{"InvisibleAlertWithoutScreen", alertWindow(false), 0, {overlay(1.0)}, false, true},
        CoverRow{"InvisibleAlertUncovered", alertWindow(false), kScreenArea, {}, false, true},
        CoverRow{"InvisibleAndCovered", alertWindow(false), kScreenArea, {overlay(1.0)}, true, true},
        // The server's order overrules the levels: a dialog the window
        // manager put above the launcher is seen.
        CoverRow{"ServerStacksTheAlertAboveTheLauncher",
                 stacked(alertWindow(), 5),
                 kScreenArea,
                 {stacked(overlay(1.0), 4)},
                 false,
                 false},
        CoverRow{"ServerStacksTheAlertUnderANormalWindow",
                 stacked(alertWindow(), 4),
                 kScreenArea,
                 {stacked(overlay(1.0, 1.0, WindowLevel::normal), 5)},
                 true,
                 true},
        CoverRow{"ServerStacksAHiddenWindowAbove",
                 stacked(alertWindow(), 4),
                 kScreenArea,
                 {stacked(overlay(1.0, 1.0, WindowLevel::launcher, false), 5)},
                 false,
                 false},
        // Where the server cannot place both apart, the levels decide.
        CoverRow{"OnlyTheAlertIsStacked", stacked(alertWindow(), 4), kScreenArea, {overlay(1.0)}, true, true},
        CoverRow{"BothInOnePlace", stacked(alertWindow(), 4), kScreenArea, {stacked(overlay(1.0), 4)}, true, true},
        // A launcher on the monitor beside the alert's hides none of it,
        // however high it stands; one that reaches over the alert does.
        CoverRow{
            "LauncherOnTheNextMonitor", alertWindow(), kScreenArea, {onTheNextMonitor(overlay(1.0))}, false, false},
        CoverRow{"ServerStacksTheLauncherAboveOnTheNextMonitor",
                 stacked(alertWindow(), 4),
                 kScreenArea,
                 {stacked(onTheNextMonitor(overlay(1.0)), 5)},
                 false,
                 false},
        CoverRow{"LauncherReachingOverTheAlert", alertWindow(), kScreenArea, {movedBy(overlay(1.0), 650)}, true, true}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- Real dialogs in a modal run, with the watchdog fired by hand -------------------------

class AppAlertRun : public ::testing::Test
{
protected:
    // Fixes the language to Simplified Chinese, so the localized default button text compared
    // below is predictable.
    void SetUp() override { L10n::setForTesting(AppLanguage::zhHans); }

    // A launcher-like window at `share` of the primary screen's height.
    std::unique_ptr<QWidget> showOverlay(double share)
    {
        // A top-level frameless window, so WindowLevel applies to a window of its own.
        auto window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
        WindowLevel::set(window.get(), WindowLevel::launcher);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Uses the primary screen's geometry, so share has the same meaning as in overlay().
        window->setGeometry(screen.x(), screen.y(), screen.width(), int(screen.height() * share));
        window->show();
        return window;
    }

    // Runs `step` from inside the next modal run.
    static void duringRun(std::function<void()> step) { QTimer::singleShot(0, qApp, std::move(step)); }

    // Null when no modal widget is active or it is not an AlertBox, i.e. when the alert's run has
    // already ended.
    static AlertBox *runningAlert() { return qobject_cast<AlertBox *>(QApplication::activeModalWidget()); }

    // Collects the watchdog timer that run registers; nothing fires until a test calls fireAll.
    ManualTimerScheduler scheduler;
};

TEST_F(AppAlertRun, AlertCoveredByTheLauncherIsAborted)
{
    const auto launcher = showOverlay(1.0);
    LogCapture log;
    AlertBox alert;
    alert.setMessageText(QStringLiteral("Imported"));
    alert.addButton(QStringLiteral("OK"));
    alert.addButton(QStringLiteral("Cancel"));
    int fired = 0;
    // Records how many timers the watchdog step found; the expectation that follows is exactly
    // one.
    duringRun([&] { fired = scheduler.fireAll(); });

    // A full-screen launcher level covers the alert, so run returns abortResponse instead of a
    // button code.
    EXPECT_EQ(AppAlert::run(alert, scheduler), AppAlert::abortResponse);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(alert.isVisible());
    EXPECT_EQ(log.lines(), QStringList{kAbortLine.arg(1).arg(1)});
    ASSERT_EQ(scheduler.entries().size(), 1);
    // The single watchdog is a one-shot of AppAlert::watchdogDelay seconds.
    EXPECT_DOUBLE_EQ(scheduler.entries().first()->seconds, AppAlert::watchdogDelay);
    EXPECT_FALSE(scheduler.entries().first()->repeats);
}

TEST_F(AppAlertRun, VisibleAlertOutlivesTheWatchdogAndReturnsThePressedButton)
{
    // 79% of the screen is just under the covering share, so the watchdog keeps the alert.
    const auto smallWindow = showOverlay(0.79);
    LogCapture log;
    AlertBox alert;
    alert.addButton(QStringLiteral("Uninstall"));
    alert.addButton(QStringLiteral("Cancel"));
    duringRun([&] {
        scheduler.fireAll();
        // Still running after the watchdog looked; the user answers later.
        if (runningAlert() == &alert)
            alert.pressButton(AlertBox::secondButtonReturn);
    });
    EXPECT_EQ(AppAlert::run(alert, scheduler), AlertBox::secondButtonReturn);
    // order=level shows that the decision came from window levels, since no stacking source is
    // installed in this fixture.
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("[AppAlert] kept visible=1 covered=0 order=level")});
}

// An answer before the delay cancels the watchdog: no live timer remains, fireAll finds nothing
// and no line is logged.
TEST_F(AppAlertRun, AnswerBeforeTheWatchdogLeavesNoTimerAndNoLine)
{
    LogCapture log;
    AlertBox alert;
    alert.addButton(QStringLiteral("OK"));
    duringRun([&] { alert.pressButton(AlertBox::firstButtonReturn); });
    EXPECT_EQ(AppAlert::run(alert, scheduler), AlertBox::firstButtonReturn);
    EXPECT_EQ(scheduler.liveCount(), 0);
    EXPECT_EQ(scheduler.fireAll(), 0);
    EXPECT_TRUE(log.lines().isEmpty());
}

// With two buttons reject answers with the second, with one button with the first.
TEST_F(AppAlertRun, EscapePressesTheCancelButton)
{
    AlertBox twoButtons;
    twoButtons.addButton(QStringLiteral("Rename"));
    twoButtons.addButton(QStringLiteral("Cancel"));
    duringRun([&] { twoButtons.reject(); });
    EXPECT_EQ(AppAlert::run(twoButtons, scheduler), AlertBox::secondButtonReturn);

    AlertBox oneButton;
    oneButton.addButton(QStringLiteral("OK"));
    duringRun([&] { oneButton.reject(); });
    EXPECT_EQ(AppAlert::run(oneButton, scheduler), AlertBox::firstButtonReturn);
}

// information builds and runs its own alert, so the queued step finds it through runningAlert and
// presses its only button.
TEST_F(AppAlertRun, InformationHasOneLocalizedButton)
{
    QString title;
    QString message;
    qsizetype buttons = 0;
    duringRun([&] {
        if (AlertBox *alert = runningAlert()) {
            buttons = alert->buttons().size();
            title = alert->buttons().value(0)->text();
            message = alert->messageText();
            alert->pressButton(AlertBox::firstButtonReturn);
        }
    });
    EXPECT_EQ(AppAlert::information(QStringLiteral("Tessellon"), QStringLiteral("about"),
                                    AlertBox::Style::informational, std::nullopt, scheduler),
              AlertBox::firstButtonReturn);
    EXPECT_EQ(buttons, 1);
    // The single button carries the localized default text, not anything passed by the caller.
    EXPECT_EQ(title, L(QStringLiteral("确定")));
    EXPECT_EQ(message, QStringLiteral("Tessellon"));
}

// The icon follows the style. A critical alert asks before an uninstall:
// it shows a caution sign, never the red mark of an error.
TEST(AlertBoxIcon, EachStyleShowsItsIconAndACriticalQuestionNoErrorMark)
{
    // Each alert style paired with the standard pixmap its icon must equal.
    struct Case
    {
        AlertBox::Style style;
        QStyle::StandardPixmap icon;
    };
    for (const Case &c : {Case{AlertBox::Style::warning, QStyle::SP_MessageBoxWarning},
                          Case{AlertBox::Style::informational, QStyle::SP_MessageBoxInformation},
                          Case{AlertBox::Style::critical, QStyle::SP_MessageBoxWarning}}) {
        // Tags any failure with the style's numeric value, since three cases share one body.
        SCOPED_TRACE(int(c.style));
        AlertBox alert;
        alert.setAlertStyle(c.style);
        // Renders at the message box icon size so that the image compares pixel for pixel with
        // iconImage().
        const auto standard = [&](QStyle::StandardPixmap icon) {
            const int side = alert.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &alert);
            return alert.style()->standardIcon(icon, nullptr, &alert).pixmap(side, side).toImage();
        };
        // If the style drew warning and critical alike, the EXPECT_NE below would prove nothing,
        // so the test stops here.
        ASSERT_NE(standard(QStyle::SP_MessageBoxWarning), standard(QStyle::SP_MessageBoxCritical));
        EXPECT_EQ(alert.iconImage(), standard(c.icon));
        EXPECT_NE(alert.iconImage(), standard(QStyle::SP_MessageBoxCritical));
    }
}

// run adds one localized default button to an alert that has none, and that button answers
// firstButtonReturn.
TEST_F(AppAlertRun, AlertWithoutButtonsGetsOne)
{
    AlertBox alert;
    duringRun([&] { alert.pressButton(AlertBox::firstButtonReturn); });
    EXPECT_EQ(AppAlert::run(alert, scheduler), AlertBox::firstButtonReturn);
    ASSERT_EQ(alert.buttons().size(), 1);
    EXPECT_EQ(alert.buttons().first()->text(), L(QStringLiteral("确定")));
}

// A stand-in for the display server: the windows it stacks, lowest first.
class FakeStacking final : public WindowStacking
{
public:
    // Reports each window's index in order, or -1 for a window not listed; when known is false it
    // answers with no order at all.
    std::optional<QList<int>> places(const QList<const QWidget *> &windows) override
    {
        ++queries;
        if (!known)
            return std::nullopt;
        QList<int> result;
        for (const QWidget *window : windows)
            result.append(int(order.indexOf(window)));
        return result;
    }

    bool known = true;
    // Windows as the fake server stacks them, lowest first, so a later index is higher.
    QList<const QWidget *> order;
    // How many times the watchdog asked for an order.
    int queries = 0;
};

class AppAlertStackingRun : public AppAlertRun
{
protected:
    void SetUp() override
    {
        AppAlertRun::SetUp();
        // Routes AppAlert's stacking queries to this fixture's fake; TearDown clears it so that no
        // later test reaches the destroyed member.
        AppAlert::useStacking(&stacking);
    }
    void TearDown() override { AppAlert::useStacking(nullptr); }

    FakeStacking stacking;
};

// The "Choose a layout source" dialog closed itself 1.5 s after it opened
// above the launcher: the watchdog went by the launcher's higher level.
TEST_F(AppAlertStackingRun, AnAlertTheServerStacksAboveTheLauncherOutlivesTheWatchdog)
{
    const auto launcher = showOverlay(1.0);
    LogCapture log;
    AlertBox alert;
    alert.addButton(QStringLiteral("Import"));
    alert.addButton(QStringLiteral("Cancel"));
    bool runningAfterWatchdog = false;
    duringRun([&] {
        // The launcher first and the alert last, so the server has the alert on top.
        stacking.order = {launcher.get(), &alert};
        scheduler.fireAll();
        runningAfterWatchdog = runningAlert() == &alert;
        if (runningAfterWatchdog)
            alert.pressButton(AlertBox::firstButtonReturn);
    });
    EXPECT_EQ(AppAlert::run(alert, scheduler), AlertBox::firstButtonReturn);
    EXPECT_TRUE(runningAfterWatchdog);
    // One watchdog check makes exactly one stacking query, and its log names the server as the
    // source of the order.
    EXPECT_EQ(stacking.queries, 1);
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("[AppAlert] kept visible=1 covered=0 order=server")});
}

TEST_F(AppAlertStackingRun, AnAlertTheServerStacksUnderTheLauncherIsAborted)
{
    const auto launcher = showOverlay(1.0);
    // Lowered for a panel, yet the server still has it on top.
    WindowLevel::set(launcher.get(), WindowLevel::normal);
    LogCapture log;
    AlertBox alert;
    alert.addButton(QStringLiteral("OK"));
    duringRun([&] {
        stacking.order = {&alert, launcher.get()};
        scheduler.fireAll();
    });
    EXPECT_EQ(AppAlert::run(alert, scheduler), AppAlert::abortResponse);
    EXPECT_EQ(log.lines(), QStringList{kAbortLine.arg(1).arg(1)});
}

TEST_F(AppAlertStackingRun, WithoutAnOrderFromTheServerTheLevelsDecide)
{
    // With no order from the server the launcher's higher level decides and the alert aborts,
    // although the server was still asked once.
    stacking.known = false;
    const auto launcher = showOverlay(1.0);
    AlertBox alert;
    alert.addButton(QStringLiteral("OK"));
    duringRun([&] { scheduler.fireAll(); });
    EXPECT_EQ(AppAlert::run(alert, scheduler), AppAlert::abortResponse);
    EXPECT_EQ(stacking.queries, 1);
}

// ---- Lowering a window around a modal body ---------------------------------------------------

TEST(AppAlertModal, WithoutWindowRunsTheBody)
{
    int runs = 0;
    // With no window, modal just runs the body once and passes its value through.
    EXPECT_EQ(AppAlert::modal(nullptr, [&] { return ++runs * 10; }), 10);
    EXPECT_EQ(runs, 1);
}

TEST(AppAlertModal, LowersDuringTheBodyAndRestoresAfterwardsWhateverTheBodyDid)
{
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    WindowLevel::set(&window, WindowLevel::launcher);
    window.show();
    int levelInside = -1;
    // The body raises the window to floating; modal still restores the level it had before the
    // body.
    const QString result = AppAlert::modal(&window, [&] {
        levelInside = WindowLevel::of(&window);
        WindowLevel::set(&window, WindowLevel::floating);
        return QStringLiteral("picked");
    });
    EXPECT_EQ(result, QStringLiteral("picked"));
    // Inside the body the window sits at normal level.
    EXPECT_EQ(levelInside, WindowLevel::normal);
    EXPECT_EQ(WindowLevel::of(&window), WindowLevel::launcher);
    EXPECT_TRUE(window.isVisible());
}

TEST(AppAlertModal, VoidBodyAndWindowDestroyedInsideIt)
{
    // Owned by nobody but the body, which deletes it; the test passes only if modal accepts a void
    // body and does not use the deleted window after the body.
    auto *window = new QWidget(nullptr, Qt::Window);
    WindowLevel::set(window, WindowLevel::launcher);
    bool ran = false;
    AppAlert::modal(window, [&] {
        ran = true;
        delete window;
    });
    EXPECT_TRUE(ran);
}

// A nested alert inside a lowered body gets a watchdog of its own.
TEST(AppAlertModal, NestedAlertInsideBodyHasItsOwnTimer)
{
    // A fresh scheduler, since this plain TEST has no fixture.
    ManualTimerScheduler scheduler;
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    WindowLevel::set(&window, WindowLevel::launcher);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Full screen at launcher level: left as it is, it would cover the nested alert.
    window.setGeometry(screen);
    window.show();
    LogCapture log;
    const int response = AppAlert::modal(&window, [&] {
        AlertBox alert;
        alert.addButton(QStringLiteral("OK"));
        QTimer::singleShot(0, qApp, [&] {
            scheduler.fireAll(); // the lowered launcher covers nothing now
            alert.pressButton(AlertBox::firstButtonReturn);
        });
        return AppAlert::run(alert, scheduler);
    });
    EXPECT_EQ(response, AlertBox::firstButtonReturn);
    // The nested run registers its own single watchdog, and the alert is kept because the window
    // is lowered while it runs.
    EXPECT_EQ(scheduler.entries().size(), 1);
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("[AppAlert] kept visible=1 covered=0 order=level")});
    // The launcher level returns once the body ends.
    EXPECT_EQ(WindowLevel::of(&window), WindowLevel::launcher);
}

} // namespace
