#pragma once

#include "settings/settings_context.h"
#include "settings/settings_style.h"
#include "settings/settings_tab_bar.h"

#include <QList>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWindow>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AdvancedPage;
class QScrollArea;
class QWidget;
class SettingControls;
class SettingsHost;
class SettingsPage;
class SettingsWindow;

// The settings window: a window of fixed size (its own 620 x 730 where the
// monitor holds it, else what the monitor's free area holds) with a row of
// five tabs (General, Interface, Apps, Advanced, About), a scrolling page
// area and a status bar. It keeps the five pages (each its own class, the setting rows
// of the settings table among their own rows) and the table's controls for
// its whole life, copies the settings into them (refresh), and rebuilds its
// content in place when the interface language changes. Main thread only.
//
// Controls carry object names ("columnsPopup", "f4Button", ...) so that
// tools and tests find them with findChild().
class SettingsWindowController : public QObject
{
    Q_OBJECT

public:
    // The modal panels and timers the window uses; system() gives the real ones.
    using Environment = SettingsEnvironment;

    static constexpr int windowWidth = SettingsStyle::windowWidth;
    static constexpr int windowHeight = SettingsStyle::windowHeight;
    static constexpr int toolbarHeight = SettingsStyle::toolbarHeight;
    static constexpr int statusHeight = SettingsStyle::statusHeight;
    static constexpr int sideInset = SettingsStyle::sideInset;
    static constexpr int cardWidth = windowWidth - 2 * sideInset;
    static constexpr int pageCount = 5;

    explicit SettingsWindowController(SettingsHost &host, Environment environment = Environment::system());
    ~SettingsWindowController() override;

    SettingsWindowController(const SettingsWindowController &) = delete;
    SettingsWindowController &operator=(const SettingsWindowController &) = delete;

    // Shows the window above the launcher, activates it and refreshes every control.
    void showWindow();
    // Runs onClose, then hides the window (it is kept for the next show).
    void close();
    // Shows page `index` (ignored outside the pages), lays the window out and
    // logs "[settings] tab=%d pages=%d".
    void selectTabForAutomation(int index);
    // Puts the host's input status (or the "not running" text) beside the
    // Advanced page's permission button.
    void refreshInputStatus();
    // Copies the settings in force into the controls: a change made while
    // the window is open, but not in it, shows there at once.
    void refreshSettings();

    std::function<void()> onClose;

    QWidget *window() const;
    bool isVisible() const;
    // "[windows] settings x=%d y=%d w=%d h=%d id=%d" for the window as it is.
    QString windowLine() const;
    int selectedTab() const { return m_selectedTab; }
    // The page views of the current content, in tab order.
    const QList<QPointer<QWidget>> &pages() const { return m_pages; }
    SettingsTabBar *tabBar() const { return m_tabBar; }
    QString statusText() const;

    // The window's size on a monitor whose free area is `available`, inside
    // a frame of `frame`: its own windowWidth x windowHeight where frame and
    // window fit the area, else as much as the area holds (the pages
    // scroll), never less than the tab row and the status bar with room
    // for a few rows between them.
    static QSize fittedSize(const QRect &available, const QMargins &frame);
    // What a window manager's frame is taken to add before the window has
    // been framed once: a title bar and thin borders.
    static constexpr QMargins assumedFrame{4, 32, 4, 4};

protected:
    // Raises the window again whenever the launcher comes up under it.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Centres the window on the monitor the user is on, unless it is on that
    // monitor already (where the user may have moved it), at the size that
    // monitor's free area holds.
    void placeOnUserScreen();
    // The free area of the monitor the window opens on.
    std::optional<QRect> availableArea() const;
    // Centres the window and its frame in `available`.
    void placeCentred(const QRect &available);
    // Lays the tab row, the page area and the status bar out in the
    // window's size.
    void layOutContent();
    // Once the window manager has framed the window, a frame other than the
    // one assumed may leave part of it off its monitor: it is fitted and
    // centred anew. A window the user moved is left where it is.
    void fitFrameOnScreen();
    bool m_placed = false;
    // The frame the window has (or is taken to have before its first show).
    QMargins m_frame = assumedFrame;
    // Corrections of a misplaced frame still allowed since the last show.
    int m_placementChecks = 0;
    // The window's native side, whose mapping is when the manager has
    // framed and placed it.
    QPointer<QWindow> m_windowHandle;

    QWidget *buildContent();
    void refresh();
    void rebuildInterface();
    void showPage(int index);
    // Puts the long-lived controls back into the holder, out of any page.
    void collectControls();
    // Gives the focus to `preferred` when it is shown, else to the selected
    // tab, without a focus ring.
    void placeFocus(QWidget *preferred);
    // The first show tells of a hot key that another program held at start.
    void showHotKeyNoticeOnce();

    // Owns the long-lived controls while no page holds them (between builds).
    std::unique_ptr<QWidget> m_holder;
    std::unique_ptr<SettingsContext> m_context;
    std::unique_ptr<SettingControls> m_settings;
    // General, Interface, Apps, Advanced, About: the tabs' order.
    std::vector<std::unique_ptr<SettingsPage>> m_pageKinds;
    AdvancedPage *m_advancedPage = nullptr;
    std::unique_ptr<SettingsWindow> m_window;
    QScrollArea *m_pageScroll = nullptr;

    int m_selectedTab = 0;
    QPointer<SettingsTabBar> m_tabBar;
    QList<QPointer<QWidget>> m_pages;
    QPointer<QWidget> m_content;

    QPointer<QWidget> m_watchedLauncher;
};
