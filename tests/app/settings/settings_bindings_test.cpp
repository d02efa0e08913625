// Every control of the settings window against a real session: what using it
// writes, whether the write reaches the user defaults, what the status line
// then says, and which of the application's triggers it re-arms.
#include "settings_test_support.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <ostream>

namespace {

using settings_test::SettingsWindowTest;

enum class Use
{
    choose,  // pick pop-up item `value`
    click,   // click a switch once
    drag,    // drag a slider to value / 1000 and let it go
    hold,    // drag a slider to value / 1000 and keep holding it
};

struct Binding
{
    const char *name;
    const char *control;
    Use use;
    int value;
    const char *field;
    const char *written;  // the field's value afterwards, as the defaults store it
    bool persisted;       // the user defaults hold it
    const char *status;   // the status line afterwards; null: the tip, unchanged
    int hotKeyChanges;
    int cornerChanges;
};

void PrintTo(const Binding &row, std::ostream *os)
{
    *os << row.name;
}

const char *const kTip = "Tip: changes apply immediately. Imports only read sqlite / plist files and never modify the source data.";

class SettingsBindingTest : public SettingsWindowTest, public ::testing::WithParamInterface<Binding>
{
};

TEST_P(SettingsBindingTest, UsingTheControlWritesItsOneSetting)
{
    const Binding &row = GetParam();
    open();
    controller->showWindow();
    const Settings before = session->settings();
    const int writesBefore = defaults.writes;

    switch (row.use) {
    case Use::choose: choose(row.control, row.value); break;
    case Use::click: control<ToggleSwitch>(row.control)->click(); break;
    case Use::drag:
        dragTo(row.control, row.value / 1000.0);
        release(row.control);
        break;
    case Use::hold: dragTo(row.control, row.value / 1000.0); break;
    }

    EXPECT_EQ(live(row.field), QString::fromUtf8(row.written));
    if (row.persisted) {
        EXPECT_EQ(storedText(row.field), QString::fromUtf8(row.written));
    } else {
        EXPECT_EQ(defaults.writes, writesBefore);
        EXPECT_FALSE(stored(row.field).isValid());
    }
    EXPECT_EQ(status(), QString::fromUtf8(row.status ? row.status : kTip));
    EXPECT_EQ(hotKeyChanges, row.hotKeyChanges);
    EXPECT_EQ(cornerChanges, row.cornerChanges);

    // Exactly one field changed.
    int changedFields = 0;
    MemoryUserDefaults was, now;
    before.save(was);
    session->settings().save(now);
    for (const QString &key : Settings::allKeys())
        changedFields += was.object(key) != now.object(key) ? 1 : 0;
    EXPECT_LE(changedFields, 1);
}

INSTANTIATE_TEST_SUITE_P(
    EveryControl, SettingsBindingTest,
    ::testing::Values(
        Binding{"ColumnsPopup", "columnsPopup", Use::choose, 5, "columns", "9", true, nullptr, 0, 0},
        Binding{"RowsPopup", "rowsPopup", Use::choose, 4, "rows", "7", true, nullptr, 0, 0},
        Binding{"ModePopup", "modePopup", Use::choose, 1, "viewMode", "scroll", true, nullptr, 0, 0},
        Binding{"HotKeyPopup", "hotKeyPopup", Use::choose, 2, "hotKey", "commandShiftSpace", true,
                "Global shortcut set to “Super+Shift+Space”.", 1, 0},
        Binding{"HotKeyPopupOff", "hotKeyPopup", Use::choose, 4, "hotKey", "disabled", true,
                "Global shortcut set to “Off”.", 1, 0},
        Binding{"CornerPopup", "cornerPopup", Use::choose, 2, "hotCorner", "topRight", true,
                "Hot corner set to “Top right”.", 0, 1},
        Binding{"CornerPopupOff", "cornerPopup", Use::choose, 0, "hotCorner", "none", true, "Hot corner disabled", 0, 1},
        Binding{"PinchPopup", "pinchPopup", Use::choose, 3, "pinchGesture", "five", true,
                "Pinch gesture set to “Five-finger pinch”.", 0, 0},
        Binding{"PinchPopupOff", "pinchPopup", Use::choose, 0, "pinchGesture", "off", true, "Pinch gesture disabled.",
                0, 0},
        Binding{"F4Switch", "f4Button", Use::click, 0, "enableF4Shortcut", "false", true,
                "F4 key disabled.", 0, 0},
        Binding{"AnimateSwitch", "animateButton", Use::click, 0, "animate", "false", true, nullptr, 0, 0},
        Binding{"LabelsSwitch", "labelsButton", Use::click, 0, "showLabels", "false", true, nullptr, 0, 0},
        Binding{"HiddenSwitch", "hiddenButton", Use::click, 0, "showHidden", "true", true, nullptr, 0, 0},
        Binding{"LaunchpadNamesSwitch", "launchpadNamesButton", Use::click, 0, "useLaunchpadNames", "false", true,
                "Switched to the apps’ own names; apps hidden in the system launcher still show their icons.", 0, 0},
        Binding{"AdoptGridSwitch", "adoptGridButton", Use::click, 0, "adoptImportGrid", "true", true,
                "Imports adopt a grid only from a source that records one; this system has no launcher grid.", 0, 0},
        Binding{"PureUninstallSwitch", "pureUninstallButton", Use::click, 0, "pureUninstall", "false", true,
                "Clean uninstall is off by default: only the app is moved to the Trash.", 0, 0},
        Binding{"EventTapSwitch", "eventTapButton", Use::click, 0, "useEventTap", "false", true,
                "Falling back to the permission-free mode: X11 key grab + hot corners.", 0, 0},
        Binding{"HideOnSystemSwitch", "hideOnSystemButton", Use::click, 0, "hideOnSystemEvents", "false", true,
                "System events no longer hide Tessellon automatically.", 0, 0},
        Binding{"MarginSliderLetGo", "marginSlider", Use::drag, 200, "sideInset", "0.2", true, nullptr, 0, 0},
        Binding{"IconSliderLetGo", "iconSlider", Use::drag, 1100, "iconScale", "1.1", true, nullptr, 0, 0},
        Binding{"DimSliderLetGo", "dimSlider", Use::drag, 500, "dim", "0.5", true, nullptr, 0, 0},
        Binding{"MarginSliderHeld", "marginSlider", Use::hold, 200, "sideInset", "0.2", false, nullptr, 0, 0},
        Binding{"IconSliderHeld", "iconSlider", Use::hold, 800, "iconScale", "0.8", false, nullptr, 0, 0},
        Binding{"DimSliderHeld", "dimSlider", Use::hold, 700, "dim", "0.7", false, nullptr, 0, 0}),
    [](const ::testing::TestParamInfo<Binding> &info) { return std::string(info.param.name); });

class StatusAfterNextActionTest;

struct NextAction
{
    const char *name;
    std::function<void(StatusAfterNextActionTest &)> act;
};

void PrintTo(const NextAction &row, std::ostream *os)
{
    *os << row.name;
}

class StatusAfterNextActionTest : public SettingsWindowTest, public ::testing::WithParamInterface<NextAction>
{
public:
    // What the rows of the table do: the fixture's own helpers are protected.
    void chooseItem(const char *popup, int index) { choose(popup, index); }
    void clickSwitch(const char *name) { control<ToggleSwitch>(name)->click(); }
    void dragSlider(const char *name, double value)
    {
        dragTo(name, value);
        release(name);
    }
    void clickTab(int index) { emit controller->tabBar()->tabClicked(index); }
};

// The status line speaks of the last action: one that has no message of its
// own, or a click on another tab, takes the previous message away.
TEST_P(StatusAfterNextActionTest, TheMessageOfTheActionBeforeGoes)
{
    open();
    controller->showWindow();
    control<ToggleSwitch>("f4Button")->click();
    ASSERT_EQ(status(), QStringLiteral("F4 key disabled."));
    GetParam().act(*this);
    EXPECT_EQ(status(), QString::fromUtf8(kTip));
}

INSTANTIATE_TEST_SUITE_P(
    Actions, StatusAfterNextActionTest,
    ::testing::Values(
        NextAction{"Columns", [](StatusAfterNextActionTest &test) { test.chooseItem("columnsPopup", 3); }},
        NextAction{"Mode", [](StatusAfterNextActionTest &test) { test.chooseItem("modePopup", 1); }},
        NextAction{"Labels", [](StatusAfterNextActionTest &test) { test.clickSwitch("labelsButton"); }},
        NextAction{"Dimming", [](StatusAfterNextActionTest &test) { test.dragSlider("dimSlider", 0.5); }},
        NextAction{"IconSize", [](StatusAfterNextActionTest &test) { test.dragSlider("iconSlider", 1.1); }},
        NextAction{"AnotherTab", [](StatusAfterNextActionTest &test) { test.clickTab(1); }}),
    [](const ::testing::TestParamInfo<NextAction> &info) { return std::string(info.param.name); });

// The dimming slider shows its value beside it, as the other sliders do,
// and the value follows the slider.
TEST_F(SettingsWindowTest, TheDimmingSliderShowsItsValue)
{
    defaults.setObject(Settings::key(u"dim"), 0.34);
    open();
    controller->showWindow();
    controller->selectTabForAutomation(1);
    auto *value = control<QLabel>("dimValueLabel");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->text(), QStringLiteral("34%"));
    SettingsSlider *slider = control<SettingsSlider>("dimSlider");
    EXPECT_TRUE(value->isVisibleTo(controller->window()));
    EXPECT_EQ(value->parentWidget(), slider->parentWidget());
    EXPECT_GT(value->x(), slider->x() + slider->width() - 1);

    dragTo("dimSlider", 0.62);
    EXPECT_EQ(value->text(), QStringLiteral("62%"));
    release("dimSlider");
    EXPECT_EQ(value->text(), QStringLiteral("62%"));
}

// A key that another program holds never reaches the launcher; the status
// line once said it was set all the same, and then said nothing of what to do.
TEST_F(SettingsWindowTest, AHotKeyHeldByAnotherProgramIsNeverReportedAsSet)
{
    open();
    session->hotKeyStatus().setHeldElsewhere(true);
    controller->showWindow();
    EXPECT_EQ(status(), QStringLiteral("The global shortcut Alt+Space is used by another program and was not set; "
                                        "choose another one"));

    // Told once: showing the window again keeps whatever the line says now.
    choose("cornerPopup", 1);
    controller->close();
    controller->showWindow();
    EXPECT_EQ(status(), QStringLiteral("Hot corner set to “Top left”."));

    choose("hotKeyPopup", 3);
    EXPECT_EQ(status(), QStringLiteral("The global shortcut Ctrl+Space is used by another program and was not set; "
                                        "choose another one"));
    session->hotKeyStatus().setHeldElsewhere(false);
    choose("hotKeyPopup", 2);
    EXPECT_EQ(status(), QStringLiteral("Global shortcut set to “Super+Shift+Space”."));
    EXPECT_EQ(hotKeyChanges, 2);
}

TEST_F(SettingsWindowTest, AFreeHotKeyLeavesTheTipAtTheFirstShow)
{
    open();
    controller->showWindow();
    EXPECT_EQ(status(), QString::fromUtf8(kTip));
}

// A pop-up with nothing chosen reports -1 (also while it is being cleared or
// refilled); that must never become a setting such as 3 columns or 2 rows.
class NothingChosenTest : public SettingsWindowTest, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(NothingChosenTest, AnIndexOfMinusOneChangesNothing)
{
    open();
    controller->showWindow();
    const Settings before = session->settings();
    const int writes = defaults.writes;
    PopupButton *popup = control<PopupButton>(GetParam());
    emit popup->activated(-1);
    popup->clear();
    emit popup->activated(-1);
    EXPECT_EQ(session->settings(), before);
    EXPECT_EQ(defaults.writes, writes);
    EXPECT_EQ(status(), QString::fromUtf8(kTip));
}

INSTANTIATE_TEST_SUITE_P(EveryPopup, NothingChosenTest,
                         ::testing::Values("columnsPopup", "rowsPopup", "modePopup", "hotKeyPopup", "cornerPopup",
                                           "pinchPopup", "languagePopup"));

// A value given on the command line is the run's own; choosing that very
// value in the window makes it the user's, stored for the next start, as
// choosing any other value does.
struct OverriddenChoice
{
    const char *name;
    const char *option;
    const char *value; // null: a flag
    const char *popup;
    int item;
    const char *field;
    const char *written;
};

void PrintTo(const OverriddenChoice &row, std::ostream *os)
{
    *os << row.name;
}

class OverriddenChoiceTest : public SettingsWindowTest, public ::testing::WithParamInterface<OverriddenChoice>
{
};

TEST_P(OverriddenChoiceTest, ChoosingTheOverriddenValueStoresIt)
{
    const OverriddenChoice &row = GetParam();
    QStringList options{QString::fromUtf8(row.option)};
    if (row.value)
        options << QString::fromUtf8(row.value);
    open(options);
    controller->showWindow();
    ASSERT_EQ(live(row.field), QString::fromUtf8(row.written));
    ASSERT_NE(storedText(row.field), QString::fromUtf8(row.written));

    choose(row.popup, row.item);
    EXPECT_EQ(live(row.field), QString::fromUtf8(row.written));
    EXPECT_EQ(storedText(row.field), QString::fromUtf8(row.written));
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, OverriddenChoiceTest,
    ::testing::Values(OverriddenChoice{"Scroll", "--scroll", nullptr, "modePopup", 1, "viewMode", "scroll"},
                      OverriddenChoice{"Columns", "--columns", "6", "columnsPopup", 2, "columns", "6"},
                      OverriddenChoice{"Rows", "--rows", "4", "rowsPopup", 1, "rows", "4"},
                      OverriddenChoice{"Pinch", "--pinch", "five", "pinchPopup", 3, "pinchGesture", "five"}),
    [](const ::testing::TestParamInfo<OverriddenChoice> &info) { return std::string(info.param.name); });

TEST_F(SettingsWindowTest, ChoosingTheItemAlreadyChosenWritesAndReportsAgain)
{
    open();
    controller->showWindow();
    choose("cornerPopup", 1);
    const int writes = defaults.writes;
    choose("cornerPopup", 1);
    EXPECT_GT(defaults.writes, writes);
    EXPECT_EQ(cornerChanges, 2);
    EXPECT_EQ(status(), QStringLiteral("Hot corner set to “Top left”."));
}

// Sliders act on the launcher while they move but write the defaults and
// the layout only once they rest.
TEST_F(SettingsWindowTest, ADraggedSliderWritesOnceWhenLetGo)
{
    makeApp(QStringLiteral("Alpha"));
    open();
    controller->showWindow();
    int settingsChanges = 0;
    QObject::connect(session.get(), &LauncherSession::settingsChanged, [&] { ++settingsChanges; });
    const int writes = defaults.writes;
    const std::optional<StoredFile::Identity> layoutBefore = StoredFile::identity(session->store().fileURL());
    ASSERT_TRUE(layoutBefore);

    for (double value : {0.17, 0.18, 0.19, 0.21, 0.22})
        dragTo("marginSlider", value);
    EXPECT_EQ(settingsChanges, 5);
    EXPECT_EQ(live("sideInset"), QStringLiteral("0.22"));
    EXPECT_EQ(control<QLabel>("marginValueLabel")->text(), QStringLiteral("22%"));
    EXPECT_EQ(defaults.writes, writes);
    EXPECT_EQ(StoredFile::identity(session->store().fileURL()), layoutBefore);

    release("marginSlider");
    EXPECT_EQ(storedText("sideInset"), QStringLiteral("0.22"));
    EXPECT_GT(defaults.writes, writes);
}

TEST_F(SettingsWindowTest, ASliderMovedByKeysWritesOnceItHasRested)
{
    open();
    controller->showWindow();
    SettingsSlider *slider = control<SettingsSlider>("iconSlider");
    const int writes = defaults.writes;
    slider->setDoubleValue(1.05);
    slider->setDoubleValue(1.1);
    EXPECT_EQ(live("iconScale"), QStringLiteral("1.1"));
    EXPECT_EQ(control<QLabel>("iconValueLabel")->text(), QStringLiteral("110%"));
    EXPECT_EQ(defaults.writes, writes);
    EXPECT_EQ(timers.liveCount(), 1);

    timers.fireAll();
    EXPECT_EQ(storedText("iconScale"), QStringLiteral("1.1"));
    EXPECT_EQ(timers.liveCount(), 0);
}

TEST_F(SettingsWindowTest, ClosingTheWindowWritesASliderValueStillWaiting)
{
    open();
    controller->showWindow();
    control<SettingsSlider>("dimSlider")->setDoubleValue(0.6);
    controller->close();
    EXPECT_EQ(storedText("dim"), QStringLiteral("0.6"));
}

// A window closed while a slider is held (Escape pressed during the drag, or
// closed by the application) never sees the button go up: the slider is let
// go with it, so that after the next show a step by key is written once it
// has rested, as any other is, instead of waiting for the window to close.
struct HeldWhenClosed
{
    const char *name;
    std::function<void(SettingsWindowController &window, SettingsSlider *slider)> close;
};

void PrintTo(const HeldWhenClosed &row, std::ostream *os)
{
    *os << row.name;
}

class HeldSliderClosedTest : public SettingsWindowTest, public ::testing::WithParamInterface<HeldWhenClosed>
{
};

TEST_P(HeldSliderClosedTest, TheSliderIsLetGoAndItsNextStepIsWritten)
{
    open();
    controller->showWindow();
    controller->selectTabForAutomation(1);
    SettingsSlider *slider = control<SettingsSlider>("dimSlider");
    slider->setFocus();
    dragTo("dimSlider", 0.6);
    GetParam().close(*controller, slider);
    ASSERT_FALSE(controller->isVisible());
    EXPECT_EQ(storedText("dim"), QStringLiteral("0.6"));
    EXPECT_FALSE(slider->isSliderDown());

    controller->showWindow();
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(live("dim"), QStringLiteral("0.61"));
    EXPECT_EQ(timers.liveCount(), 1);
    timers.fireAll();
    EXPECT_EQ(storedText("dim"), QStringLiteral("0.61"));
}

INSTANTIATE_TEST_SUITE_P(Closes, HeldSliderClosedTest,
                         ::testing::Values(HeldWhenClosed{"ByTheApplication", [](SettingsWindowController &window,
                                                                                 SettingsSlider *) { window.close(); }},
                                           HeldWhenClosed{"ByEscape",
                                                          [](SettingsWindowController &, SettingsSlider *slider) {
                                                              QTest::keyClick(slider, Qt::Key_Escape);
                                                          }}),
                         [](const ::testing::TestParamInfo<HeldWhenClosed> &info) {
                             return std::string(info.param.name);
                         });

// The pages scroll under the wheel. A pop-up or a slider that the pointer
// passes over on the way down a page is not the user's choice: it leaves the
// wheel to the page (Qt hands an ignored wheel on to the page's scroll area)
// and no setting changes.
struct PassedOver
{
    const char *control;
    int tab;
};

void PrintTo(const PassedOver &row, std::ostream *os)
{
    *os << row.control;
}

class WheelOverControlTest : public SettingsWindowTest, public ::testing::WithParamInterface<PassedOver>
{
};

TEST_P(WheelOverControlTest, LeavesTheWheelToThePageAndChangesNoSetting)
{
    open();
    controller->showWindow();
    controller->selectTabForAutomation(GetParam().tab);
    QWidget *passed = control<QWidget>(GetParam().control);
    ASSERT_NE(passed, nullptr);
    ASSERT_FALSE(passed->hasFocus());
    const Settings before = session->settings();
    const int writes = defaults.writes;

    // Down the page: every one of these could step down from where it stands.
    const QPointF at = QRectF(passed->rect()).center();
    QWheelEvent wheel(at, passed->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(passed, &wheel);
    EXPECT_FALSE(wheel.isAccepted());

    EXPECT_EQ(session->settings(), before);
    EXPECT_EQ(timers.liveCount(), 0);
    EXPECT_EQ(defaults.writes, writes);
}

INSTANTIATE_TEST_SUITE_P(EveryPopupAndSlider, WheelOverControlTest,
                         ::testing::Values(PassedOver{"languagePopup", 0}, PassedOver{"hotKeyPopup", 0},
                                           PassedOver{"pinchPopup", 0}, PassedOver{"cornerPopup", 0},
                                           PassedOver{"columnsPopup", 1}, PassedOver{"rowsPopup", 1},
                                           PassedOver{"modePopup", 1}, PassedOver{"marginSlider", 1},
                                           PassedOver{"iconSlider", 1}, PassedOver{"dimSlider", 1}),
                         [](const ::testing::TestParamInfo<PassedOver> &info) {
                             return std::string(info.param.control);
                         });

// A slider the user is at (it has the focus) steps by the wheel as by keys,
// and is written once it has rested.
TEST_F(SettingsWindowTest, AFocusedSliderStepsByTheWheel)
{
    open();
    controller->showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
    controller->selectTabForAutomation(1);
    SettingsSlider *slider = control<SettingsSlider>("iconSlider");
    slider->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(slider->hasFocus());

    const QPointF at = QRectF(slider->rect()).center();
    QWheelEvent wheel(at, slider->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(slider, &wheel);
    EXPECT_GT(session->settings().iconScale, 1.0);
    EXPECT_EQ(timers.liveCount(), 1);
    timers.fireAll();
    EXPECT_EQ(storedText("iconScale"), live("iconScale"));
}

// A pop-up or a slider the user was at when the window closed (by Escape in
// the middle of a drag, or by the application) is not where the user is at
// the next show: the wheel over it scrolls the page, and no setting changes.
struct AtWhenClosed
{
    const char *name;
    const char *control;
    std::function<void(SettingsWindowController &window, QWidget *control)> close;
};

void PrintTo(const AtWhenClosed &row, std::ostream *os)
{
    *os << row.name;
}

class ReopenedWheelTest : public SettingsWindowTest, public ::testing::WithParamInterface<AtWhenClosed>
{
};

TEST_P(ReopenedWheelTest, TheControlFocusedAtTheCloseLeavesTheWheelToThePage)
{
    open();
    controller->showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
    controller->selectTabForAutomation(1);
    QWidget *used = control<QWidget>(GetParam().control);
    used->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(used->hasFocus());
    GetParam().close(*controller, used);
    ASSERT_FALSE(controller->isVisible());

    controller->showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
    // The window's activation, as a desktop's window manager gives it: the
    // keyboard goes back to the control of the window that had it last.
    QApplication::setActiveWindow(controller->window());
    ASSERT_TRUE(controller->window()->isActiveWindow());
    const Settings before = session->settings();
    const int writes = defaults.writes;
    const QPointF at = QRectF(used->rect()).center();
    QWheelEvent wheel(at, used->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(used, &wheel);
    EXPECT_FALSE(used->hasFocus());
    EXPECT_FALSE(wheel.isAccepted());
    EXPECT_EQ(session->settings(), before);
    EXPECT_EQ(timers.liveCount(), 0);
    EXPECT_EQ(defaults.writes, writes);
}

INSTANTIATE_TEST_SUITE_P(
    Closes, ReopenedWheelTest,
    ::testing::Values(AtWhenClosed{"SliderDraggedThenEscape", "marginSlider",
                                   [](SettingsWindowController &, QWidget *slider) {
                                       auto *held = static_cast<SettingsSlider *>(slider);
                                       held->setSliderDown(true);
                                       held->setDoubleValue(0.2);
                                       QTest::keyClick(slider, Qt::Key_Escape);
                                   }},
                      AtWhenClosed{"PopupThenClosedByTheApplication", "columnsPopup",
                                   [](SettingsWindowController &window, QWidget *) { window.close(); }}),
    [](const ::testing::TestParamInfo<AtWhenClosed> &info) { return std::string(info.param.name); });

} // namespace
