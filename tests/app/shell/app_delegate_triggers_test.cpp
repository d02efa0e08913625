#include "app_delegate_fixture.h"

#include "app/launcher/launcher_view_subviews.h"

// The global triggers as the delegate wires them: to the launcher, the
// settings and the settings window, whose hot key may be held elsewhere.

namespace {

using namespace shell_test;
using namespace launcher_view_subviews;

using DelegateTriggersTest = AppDelegateTest;

// --- Triggers ---------------------------------------------------------------------------

TEST_F(DelegateTriggersTest, WithoutTheEventTapTheHotKeyStillTogglesThroughThePolicy)
{
    start({QStringLiteral("--no-event-tap")});
    EXPECT_FALSE(delegate().triggers().inputMonitor().isStarted());
    EXPECT_EQ(events.tapsCreated, 0);
    EXPECT_TRUE(log.contains(QStringLiteral("[input] eventTap disabled by --no-event-tap · trusted=0 keytap=0 "
                                            "gesturetap=0 pinch=off f4=1")))
        << log.lines().join('\n').toStdString();
    ASSERT_TRUE(launcher().isVisible());
    keys.press(49, 2048);
    EXPECT_EQ(linesStartingWith(QStringLiteral("[trigger]")), 0); // handed on, not run inline
    processPosted();
    EXPECT_EQ(log.lines().filter(QStringLiteral("[trigger]")), QStringList{QStringLiteral("[trigger] action=toggle")});
    // The fade runs on the real clock: on a busy machine it may be over already.
    EXPECT_TRUE(launcher().isHiding() || !launcher().isVisible());

    // A second press inside the debounce changes nothing; after it, the launcher comes back.
    keys.press(49, 2048);
    processPosted();
    EXPECT_EQ(linesStartingWith(QStringLiteral("[trigger]")), 1);
    clock += 1.0;
    keys.press(49, 2048);
    processPosted();
    EXPECT_EQ(linesStartingWith(QStringLiteral("[trigger]")), 2);
    EXPECT_FALSE(launcher().isHiding());
    EXPECT_TRUE(launcher().isVisible());
}

TEST_F(DelegateTriggersTest, AnF4KeyFromTheEventTapTogglesTheLauncher)
{
    start();
    FakeEventTap *tap = events.tapFor(10);
    ASSERT_NE(tap, nullptr);
    EventTapEvent f4;
    f4.keyCode = 118;
    tap->fire(10, f4);
    processPosted();
    EXPECT_TRUE(log.contains(QStringLiteral("[trigger] action=toggle")));
    // The fade runs on the real clock: on a busy machine it may be over already.
    EXPECT_TRUE(launcher().isHiding() || !launcher().isVisible());
}

TEST_F(DelegateTriggersTest, TheDisabledPresetRegistersNoKey)
{
    defaults.setString(QStringLiteral("Tessellon.hotKey"), QStringLiteral("disabled"));
    start({QStringLiteral("--language"), QStringLiteral("zh-Hans")});
    EXPECT_FALSE(keys.grabbed);
    EXPECT_FALSE(delegate().triggers().hotKeys().isRegistered());
    EXPECT_EQ(delegate().statusItem().toolTip(), QStringLiteral(u"Tessellon · 关闭 唤起启动器"));
}

TEST_F(DelegateTriggersTest, ReRegisteringTheHotKeyFollowsTheNewPreset)
{
    start();
    delegate().session().updateSettings([](Settings &settings) { settings.hotKey = Settings::HotKeyPreset::f4; });
    // Until the settings window asks, the old key stays.
    EXPECT_EQ(keys.grabbed, (std::optional<QPair<quint32, quint32>>({49, 2048})));
    delegate().registerHotKey();
    EXPECT_EQ(keys.grabbed, (std::optional<QPair<quint32, quint32>>({118, 0})));
}

TEST_F(DelegateTriggersTest, ASettingsChangeReconfiguresTheInputMonitor)
{
    start();
    EXPECT_TRUE(delegate().triggers().inputMonitor().configuration().enableF4);
    const int tapsBefore = events.tapsCreated;
    delegate().session().updateSettings([](Settings &settings) { settings.enableF4Shortcut = false; }, false);
    EXPECT_FALSE(delegate().triggers().inputMonitor().configuration().enableF4);
    EXPECT_GT(events.tapsCreated, tapsBefore); // rebuilt for the new configuration
    EXPECT_EQ(events.liveTaps.size(), 2u);      // and the old taps released
}

TEST_F(DelegateTriggersTest, TheSystemPinchPreferenceIsReadFromTheDelegatesOwnStore)
{
    // The store the delegate was given, not the process's own: a test (or a
    // second delegate) must never see the user's real trackpad settings.
    defaults.setPersistentDomain(QStringLiteral("com.apple.AppleMultitouchTrackpad"),
                                 {{QStringLiteral("TrackpadFourFingerPinchGesture"), 2}});
    start();
    EXPECT_EQ(delegate().triggers().inputMonitor().configuration().systemGesture, SystemGesturePreference(4, true));
    delegate().session().updateSettings([](Settings &settings) { settings.enableF4Shortcut = false; }, false);
    EXPECT_EQ(delegate().triggers().inputMonitor().configuration().systemGesture, SystemGesturePreference(4, true))
        << "and again at every reconfiguration";
}

TEST_F(DelegateTriggersTest, TheHotCornerShowsAHiddenLauncherAtTheThirdPoll)
{
    defaults.setString(QStringLiteral("Tessellon.hotCorner"), QStringLiteral("topLeft"));
    start({QStringLiteral("--dump-windows")});
    ASSERT_FALSE(launcher().isVisible());
    pointer.pointer = QPointF(2, 898);
    timers.fireAll();
    timers.fireAll();
    EXPECT_FALSE(launcher().isVisible());
    timers.fireAll();
    EXPECT_TRUE(launcher().isVisible());
}

struct TriggerWord
{
    const char *word;
    const char *logged; // nullptr: no action
};

class SimulatedTriggerDelegateTest : public AppDelegateTest, public testing::WithParamInterface<TriggerWord>
{
};

TEST_P(SimulatedTriggerDelegateTest, ReachesTheTriggerCallbackThroughThePolicy)
{
    start({QStringLiteral("--simulate-trigger"), QString::fromLatin1(GetParam().word)});
    EXPECT_EQ(linesStartingWith(QStringLiteral("[trigger]")), 0);
    scheduler.advance(350);
    processPosted();
    const QStringList lines = log.lines().filter(QStringLiteral("[trigger]"));
    if (GetParam().logged)
        EXPECT_EQ(lines, QStringList{QString::fromLatin1(GetParam().logged)});
    else
        EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Words, SimulatedTriggerDelegateTest,
    testing::Values(TriggerWord{"f4", "[trigger] action=toggle"}, TriggerWord{"hotkey", "[trigger] action=toggle"},
                    TriggerWord{"lock", "[trigger] action=hide"}, TriggerWord{"desktop", "[trigger] action=hide"},
                    TriggerWord{"wake", nullptr}, TriggerWord{"pinch", nullptr},
                    TriggerWord{"F4", "[trigger] unknown spec=F4"}),
    [](const testing::TestParamInfo<TriggerWord> &info) {
        std::string name = info.param.word;
        return name == "F4" ? std::string("UpperCaseF4") : name;
    });

// The X server refuses a key grab that another client holds; the start once
// went on as if the key were set.
TEST_F(DelegateTriggersTest, AHotKeyHeldElsewhereAtStartIsLoggedAndShownOnceInTheSettings)
{
    keys.takenByOthers.append({49, 2048}); // Alt+Space, the default preset
    start({QStringLiteral("--language"), QStringLiteral("en")});
    EXPECT_TRUE(log.contains(QStringLiteral("[hotkey] preset=optionSpace taken=1")));
    EXPECT_FALSE(keys.grabbed);

    SettingsWindowController &settings = delegate().settingsWindow();
    settings.showWindow();
    EXPECT_EQ(settings.statusText(), QStringLiteral("The global shortcut Alt+Space is used by another program and "
                                                    "was not set; choose another one"));

    // A free key chosen in the window is held and said to be set.
    auto *hotKey = settings.window()->findChild<PopupButton *>(QStringLiteral("hotKeyPopup"));
    ASSERT_NE(hotKey, nullptr);
    hotKey->setCurrentIndex(3);
    emit hotKey->activated(3); // Ctrl+Space
    EXPECT_EQ(keys.grabbed, (std::optional<QPair<quint32, quint32>>({49, 4096})));
    EXPECT_EQ(settings.statusText(), QStringLiteral("Global shortcut set to “Ctrl+Space”."));
    hotKey->setCurrentIndex(0);
    emit hotKey->activated(0);
    EXPECT_EQ(settings.statusText(), QStringLiteral("The global shortcut Alt+Space is used by another program and "
                                                    "was not set; choose another one"));
    EXPECT_EQ(linesStartingWith(QStringLiteral("[hotkey] preset=optionSpace taken=1")), 2);
}

// The tray's tooltip and the launcher's hint line name the hot key as the way
// in only while the key is really held: a key that another program has opens
// nothing, and the hint says what to do about it.
TEST_F(DelegateTriggersTest, TheTooltipAndTheHintNameTheHotKeyOnlyWhileItIsHeld)
{
    trayAvailable = true;
    keys.takenByOthers.append({49, 2048}); // Alt+Space, the default preset
    start({QStringLiteral("--language"), QStringLiteral("en")});
    ASSERT_TRUE(delegate().statusItem().hasTrayIcon());
    QSystemTrayIcon *tray = delegate().statusItem().trayIcon();
    EXPECT_EQ(tray->toolTip(),
              QStringLiteral("Tessellon · The global shortcut Alt+Space is used by another program and was not set"));
    ASSERT_NE(launcher().launcherView(), nullptr);
    QLabel *hint = hintLabel(*launcher().launcherView());
    EXPECT_EQ(hint->text(), QStringLiteral("Alt+Space is used by another program: choose another shortcut in "
                                           "Settings　·　Esc to close　·　Drag to reorder　·　Right-click for more"));

    SettingsWindowController &settings = delegate().settingsWindow();
    auto *hotKey = settings.window()->findChild<PopupButton *>(QStringLiteral("hotKeyPopup"));
    ASSERT_NE(hotKey, nullptr);
    hotKey->setCurrentIndex(3);
    emit hotKey->activated(3); // Ctrl+Space, free
    EXPECT_EQ(tray->toolTip(), QStringLiteral("Tessellon · Ctrl+Space opens the launcher"));
    EXPECT_TRUE(hint->text().startsWith(QStringLiteral("Ctrl+Space"))) << hint->text().toStdString();
}

// The tap hears every key, also one that another program grabbed first (a
// window manager's Alt+Space menu): that press is the other program's, and
// the launcher coming up under its menu as well is a fault. Once the key is
// ours again, the same press through the tap toggles.
TEST_F(DelegateTriggersTest, AHotKeyHeldElsewhereIsNotToggledThroughTheTap)
{
    keys.takenByOthers.append({49, 2048}); // Alt+Space, the default preset
    start({QStringLiteral("--language"), QStringLiteral("en")});
    ASSERT_TRUE(launcher().isVisible());
    FakeEventTap *tap = events.tapFor(10);
    ASSERT_NE(tap, nullptr);
    EventTapEvent altSpace;
    altSpace.keyCode = 49;
    altSpace.flags = EventTapFlags::option;
    for (int press = 0; press < 3; ++press) {
        tap->fire(10, altSpace);
        processPosted();
    }
    EXPECT_EQ(linesStartingWith(QStringLiteral("[trigger]")), 0) << log.lines().join('\n').toStdString();
    EXPECT_TRUE(launcher().isVisible());
    EXPECT_FALSE(launcher().isHiding());

    // The other program let the key go; choosing it again grabs it.
    keys.takenByOthers.clear();
    auto *hotKey = delegate().settingsWindow().window()->findChild<PopupButton *>(QStringLiteral("hotKeyPopup"));
    ASSERT_NE(hotKey, nullptr);
    hotKey->setCurrentIndex(3);
    emit hotKey->activated(3); // Ctrl+Space
    hotKey->setCurrentIndex(0);
    emit hotKey->activated(0); // Alt+Space
    ASSERT_EQ(keys.grabbed, (std::optional<QPair<quint32, quint32>>({49, 2048})));
    FakeEventTap *rebuilt = events.tapFor(10);
    ASSERT_NE(rebuilt, nullptr);
    rebuilt->fire(10, altSpace);
    processPosted();
    EXPECT_EQ(linesStartingWith(QStringLiteral("[trigger]")), 1);
}

} // namespace
