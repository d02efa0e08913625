#include "settings_window_controller.h"

#include "setting_controls.h"
#include "settings_context.h"
#include "settings_host.h"
#include "settings_page.h"
#include "settings_status_bar.h"
#include "settings_style.h"
#include "settings_table.h"
#include "settings_tab_bar.h"
#include "settings_tab_button.h"
#include "settings_window.h"

#include "foundation/log.h"
#include "localization/l10n.h"
#include "modal/waiting_question.h"

#include "user_screen.h"
#include "window_level.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>

#include <algorithm>

namespace {

const QString kTitleKey = QStringLiteral("Tessellon 设置");
const QString kLanguageSetKey = QStringLiteral("界面语言已设为 %@");

// The settings window sits above the launcher, which floats two levels above
// the main menu.
constexpr int kWindowLevel = WindowLevel::mainMenu + 5;

} // namespace

SettingsWindowController::SettingsWindowController(SettingsHost &host, Environment environment)
    : m_holder(std::make_unique<QWidget>()),
      m_context(std::make_unique<SettingsContext>(host, std::move(environment), m_holder.get())),
      m_settings(std::make_unique<SettingControls>(*m_context))
{
    m_pageKinds.push_back(std::make_unique<GeneralPage>(*m_context, *m_settings));
    m_pageKinds.push_back(std::make_unique<InterfacePage>(*m_context, *m_settings));
    m_pageKinds.push_back(std::make_unique<AppsPage>(*m_context, *m_settings));
    auto advanced = std::make_unique<AdvancedPage>(*m_context, *m_settings);
    m_advancedPage = advanced.get();
    m_pageKinds.push_back(std::move(advanced));
    m_pageKinds.push_back(std::make_unique<AboutPage>(*m_context, *m_settings));
    m_pageScroll = new QScrollArea(m_holder.get());
    m_pageScroll->setObjectName(QStringLiteral("pageScroll"));

    m_window = std::make_unique<SettingsWindow>(windowWidth, windowHeight);
    m_window->installEventFilter(this);
    m_context->setWindow(m_window.get());
    m_window->setWindowTitle(L(kTitleKey));
    m_window->onCloseRequest = [this] {
        m_settings->commitPendingSlider();
        if (onClose)
            onClose();
    };
    WindowLevel::set(m_window.get(), kWindowLevel);

    m_content = buildContent();
    m_window->replaceContent(m_content);
    placeOnUserScreen();
    refresh();

    connect(&L10n::announcer(), &LanguageAnnouncer::languageChanged, this, &SettingsWindowController::rebuildInterface);
}

SettingsWindowController::~SettingsWindowController()
{
    if (m_watchedLauncher)
        m_watchedLauncher->removeEventFilter(this);
    // The controls belong to the holder or to a page of the window; the
    // window goes first, then the holder with whatever it still holds.
    collectControls();
    m_context->setWindow(nullptr);
    m_window.reset();
    m_holder.reset();
}

void SettingsWindowController::collectControls()
{
    if (m_pageScroll) {
        if (QWidget *shown = m_pageScroll->takeWidget()) {
            shown->hide();
            shown->setParent(m_content);
        }
    }
    QList<QWidget *> controls = m_settings->widgets();
    for (const std::unique_ptr<SettingsPage> &page : m_pageKinds)
        controls += page->controls();
    controls << m_context->statusLabel() << m_pageScroll;
    for (QWidget *control : controls) {
        if (control && control->parent() != m_holder.get())
            control->setParent(m_holder.get());
    }
}

// ------------------------------------------------------------------- content

QWidget *SettingsWindowController::buildContent()
{
    auto *root = new QWidget;
    root->setObjectName(QStringLiteral("settingsContent"));
    root->resize(m_window->size());
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, Qt::white);
    root->setPalette(palette);
    root->setAutoFillBackground(true);

    QList<std::pair<QString, QString>> tabs;
    for (const std::unique_ptr<SettingsPage> &page : m_pageKinds)
        tabs.append({page->tabSymbol(), L(page->tabCaption())});
    auto *tabBar = new SettingsTabBar(tabs, root);
    tabBar->setObjectName(QStringLiteral("tabBar"));
    tabBar->setSelectedIndex(m_selectedTab);
    connect(tabBar, &SettingsTabBar::tabClicked, this, [this](int index) {
        // Another page is another action: a message about the last page's
        // controls would be read as one about this page's.
        if (index != m_selectedTab)
            m_context->showTip();
        showPage(index);
    });
    m_tabBar = tabBar;

    m_pageScroll->setParent(root);
    m_pageScroll->setFrameShape(QFrame::NoFrame);
    m_pageScroll->setWidgetResizable(true);
    // Only a monitor narrower than the window's own width needs it.
    m_pageScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pageScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pageScroll->viewport()->setAutoFillBackground(false);
    m_pageScroll->show();

    QLabel *statusLabel = m_context->statusLabel();
    statusLabel->setWordWrap(true);
    statusLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    statusLabel->setFont(SettingsStyle::font(11.5));
    SettingsStyle::setTextColor(statusLabel, SettingsStyle::secondaryLabel());
    m_context->showTip();
    auto *statusBar = new SettingsStatusBar(statusLabel, root);
    statusBar->setObjectName(QStringLiteral("statusBar"));

    m_pages.clear();
    for (int i = 0; i < int(m_pageKinds.size()); ++i) {
        QWidget *built = m_pageKinds[i]->build(cardWidth);
        built->setObjectName(QStringLiteral("page%1").arg(i));
        built->setParent(root);
        built->hide();
        m_pages.append(built);
    }
    showPage(m_selectedTab);
    m_content = root;
    layOutContent();
    return root;
}

void SettingsWindowController::layOutContent()
{
    if (!m_content)
        return;
    const QSize size = m_window->size();
    m_content->setGeometry(QRect(QPoint(0, 0), size));
    if (m_tabBar)
        m_tabBar->setGeometry(0, 0, size.width(), toolbarHeight);
    m_pageScroll->setGeometry(0, toolbarHeight, size.width(), size.height() - toolbarHeight - statusHeight);
    if (auto *statusBar = m_content->findChild<SettingsStatusBar *>(QString(), Qt::FindDirectChildrenOnly))
        statusBar->setGeometry(0, size.height() - statusHeight, size.width(), statusHeight);
    // The message shown is fitted anew to the line's new width.
    m_context->setStatus(m_context->statusText());
}

void SettingsWindowController::refresh()
{
    m_window->setWindowTitle(L(kTitleKey));
    m_settings->refresh(m_context->host().settings());
    for (const std::unique_ptr<SettingsPage> &page : m_pageKinds)
        page->refresh();
}

void SettingsWindowController::rebuildInterface()
{
    if (!m_window)
        return;
    const QPoint topLeft = m_window->pos();
    // Hiding the focused control makes Qt pass the focus on as if Tab had
    // been pressed, which would ring a tab that is not selected.
    const QPointer<QWidget> focused = m_window->focusWidget();
    // The long-lived controls leave the old pages first, so that releasing
    // those pages never takes a control with them; the pages themselves go
    // once the event loop turns, after the handler that changed the language
    // (a control of one of them) has returned.
    collectControls();
    QWidget *content = buildContent();
    QWidget *previous = m_window->replaceContent(content);
    m_content = content;
    if (previous)
        previous->deleteLater();
    m_window->move(topLeft);
    m_window->setWindowTitle(L(kTitleKey));
    refresh();
    m_context->setStatus(L(kLanguageSetKey, L10n::current().displayName()));
    placeFocus(focused);
}

void SettingsWindowController::placeFocus(QWidget *preferred)
{
    if (!m_window)
        return;
    // The control that had the focus keeps it where it is shown still;
    // otherwise the selected tab takes it. Neither came from the keyboard,
    // so neither shows a ring.
    if (preferred && preferred->window() == m_window.get() && preferred->isVisibleTo(m_window.get())) {
        preferred->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (m_tabBar && m_selectedTab >= 0 && m_selectedTab < m_tabBar->buttons().size())
        m_tabBar->buttons().at(m_selectedTab)->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------- showing

QSize SettingsWindowController::fittedSize(const QRect &available, const QMargins &frame)
{
    // Enough for the tab row, the status bar and a few rows of a page
    // between them, on whatever monitor.
    constexpr int minimumWidth = 360;
    constexpr int minimumHeight = toolbarHeight + statusHeight + 120;
    const int width = available.width() - frame.left() - frame.right();
    const int height = available.height() - frame.top() - frame.bottom();
    return QSize(std::clamp(width, minimumWidth, int(windowWidth)),
                 std::clamp(height, minimumHeight, int(windowHeight)));
}

std::optional<QRect> SettingsWindowController::availableArea() const
{
    if (m_context->environment().availableArea)
        return m_context->environment().availableArea();
    if (const QScreen *screen = userScreen())
        return screen->availableGeometry();
    return std::nullopt;
}

void SettingsWindowController::placeOnUserScreen()
{
    const std::optional<QRect> area = availableArea();
    if (!area)
        return;
    const QRect available = *area;
    const QSize size = fittedSize(available, m_frame);
    const bool resized = size != m_window->size();
    if (resized) {
        m_window->setFixedSize(size);
        layOutContent();
    }
    // Where the user left it on this monitor, it stays; from another one it
    // comes to the middle of this one.
    if (!resized && m_placed && available.contains(m_window->geometry().center()))
        return;
    m_placed = true;
    placeCentred(available);
}

void SettingsWindowController::placeCentred(const QRect &available)
{
    // The window itself is placed, inside the frame it is known (or taken)
    // to have: a frame's position would be taken for the window's own by a
    // toolkit that has forgotten the frame since the last unmap.
    const QSize framed = m_window->size().grownBy(m_frame);
    const QPoint frameTopLeft(available.x() + (available.width() - framed.width()) / 2,
                              available.y() + (available.height() - framed.height()) / 2);
    m_window->setGeometry(QRect(frameTopLeft + QPoint(m_frame.left(), m_frame.top()), m_window->size()));
}

void SettingsWindowController::fitFrameOnScreen()
{
    if (!m_window || !m_window->isVisible())
        return;
    // Until it is mapped, the window has neither frame nor place from the
    // manager: it reads as unframed, at whatever place it was last asked for
    // or last had. Learned then, an empty frame would go into the next
    // show's placement, and a correction would go by stale places.
    const QWindow *handle = m_window->windowHandle();
    if (!handle || !handle->isExposed())
        return;
    // The native window's frame is read anew once the manager changes it;
    // the widget's copy waits for the window's next move or resize, and a
    // manager that frames the window where it is gives neither.
    const QMargins frame = handle->frameMargins();
    const QRect inner = m_window->geometry();
    const QRect frameRect = inner.marginsAdded(frame);
    const bool framedAnew = frame != m_frame;
    m_frame = frame;
    // Right after a show the manager may still place the window where the
    // program did not ask (a toolkit that forgot the frame over the unmap
    // asks for the wrong place): a few corrections are allowed then. Later
    // only a new frame is looked at, so a window the user moved stays.
    if (!framedAnew && m_placementChecks <= 0)
        return;
    const std::optional<QRect> area = availableArea();
    if (!area)
        return;
    const QRect available = *area;
    if (available.contains(frameRect)) {
        // Mapped and on the monitor: placed, framed or not (a bare server
        // frames nothing). Judged again later, it would be judged by the
        // monitor the pointer has gone to since, which it need not be on.
        m_placementChecks = 0;
        return;
    }
    --m_placementChecks;
    const QSize size = fittedSize(available, frame);
    if (size != m_window->size()) {
        m_window->setFixedSize(size);
        layOutContent();
    }
    placeCentred(available);
}

void SettingsWindowController::showWindow()
{
    // Never over a question that waits for its answer: it comes forward.
    if (WaitingQuestion::bringForward())
        return;
    const bool opening = !m_window->isVisible();
    if (opening) {
        placeOnUserScreen();
        m_placementChecks = 3;
    }
    // Its mapping is seen on its native window, made here if not yet.
    m_window->winId();
    if (m_windowHandle != m_window->windowHandle()) {
        m_windowHandle = m_window->windowHandle();
        m_windowHandle->installEventFilter(this);
    }
    // Stacked above the launcher: transient for its window, so a window
    // manager keeps it on top of that full-screen window, and on top of
    // ordinary windows by its level.
    if (QWidget *launcher = m_context->host().launcherWindow()) {
        launcher->winId();
        m_window->winId();
        if (QWindow *handle = m_window->windowHandle())
            handle->setTransientParent(launcher->windowHandle());
        // Without a window manager that honours transient windows, the
        // launcher coming up again would cover this window.
        if (m_watchedLauncher != launcher) {
            if (m_watchedLauncher)
                m_watchedLauncher->removeEventFilter(this);
            launcher->installEventFilter(this);
            m_watchedLauncher = launcher;
        }
    }
    WindowLevel::set(m_window.get(), kWindowLevel);
    // A window the person minimized is still shown as far as Qt knows:
    // show() leaves it minimized, and the X server takes a raise or an
    // activation of an unmapped window for nothing. It is brought back.
    if (m_window->isMinimized())
        m_window->setWindowState((m_window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    m_window->show();
    // A pop-up or a slider the user was at when the window closed is not
    // where the user is at this show: keeping the focus, it would take the
    // wheel that scrolls the page past it and change its setting. The
    // selected tab takes it, as at the first show.
    if (QWidget *focused = m_window->focusWidget();
        opening && focused && m_pageScroll->widget() && m_pageScroll->widget()->isAncestorOf(focused))
        placeFocus(nullptr);
    m_context->host().keepAboveLauncher(m_window.get());
    m_window->raise();
    m_window->activateWindow();
    refresh();
    showHotKeyNoticeOnce();
}

bool SettingsWindowController::eventFilter(QObject *watched, QEvent *event)
{
    // The manager's frame shows when the window is mapped, or in its first
    // move after that when the manager moves it; a manager that frames it
    // where it is does not move it at all. The fitting waits for the event
    // to be over. Not at the show: the window then still has the place it
    // had before it was last unmapped, which would pass for placed before
    // the manager has placed it.
    if ((watched == m_window.get() && event->type() == QEvent::Move) ||
        (watched == m_windowHandle && event->type() == QEvent::Expose))
        QMetaObject::invokeMethod(this, &SettingsWindowController::fitFrameOnScreen, Qt::QueuedConnection);
    if (watched == m_watchedLauncher && m_window && m_window->isVisible() &&
        (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate)) {
        // Raised, not activated: the launcher keeps the keyboard. A window
        // manager that has taken the launcher in anew is told again that
        // this window belongs above it.
        QPointer<SettingsWindow> window(m_window.get());
        SettingsHost *host = &m_context->host();
        QMetaObject::invokeMethod(
            this,
            [window, host] {
                if (!window || !window->isVisible())
                    return;
                host->keepAboveLauncher(window);
                window->raise();
            },
            Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void SettingsWindowController::showHotKeyNoticeOnce()
{
    if (!m_context->hotKeyNoticeDue())
        return;
    m_context->dismissHotKeyNotice();
    if (m_context->host().hotKeyHeldElsewhere())
        m_context->setStatus(hotKeyTakenText(m_context->host().settings().hotKey));
}

void SettingsWindowController::close()
{
    m_settings->commitPendingSlider();
    // onClose hands the keyboard on while this window still holds it: a
    // window manager grants that request from the focused window's program,
    // where after the unmap it would have picked a window itself, or none.
    if (onClose)
        onClose();
    m_window->hide();
}

QWidget *SettingsWindowController::window() const
{
    return m_window.get();
}

bool SettingsWindowController::isVisible() const
{
    return m_window && m_window->isVisible();
}

QString SettingsWindowController::windowLine() const
{
    const QRect frame = m_window->frameGeometry();
    return QStringLiteral("[windows] settings x=%1 y=%2 w=%3 h=%4 id=%5")
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height())
        .arg(quint64(m_window->winId()));
}

QString SettingsWindowController::statusText() const
{
    return m_context->statusText();
}

void SettingsWindowController::showPage(int index)
{
    if (index < 0 || index >= m_pages.size() || !m_pages[index])
        return;
    m_selectedTab = index;
    if (m_tabBar)
        m_tabBar->setSelectedIndex(index);
    // A control of the page that goes would pass its focus on as if Tab
    // had been pressed: the newly selected tab takes it instead.
    if (QWidget *focused = m_window ? m_window->focusWidget() : nullptr;
        focused && m_pageScroll->widget() && m_pageScroll->widget()->isAncestorOf(focused))
        placeFocus(nullptr);
    if (QWidget *shown = m_pageScroll->takeWidget()) {
        shown->hide();
        shown->setParent(m_pageScroll->parentWidget());
    }
    m_pageScroll->setWidget(m_pages[index]);
    m_pages[index]->show();
    m_pageScroll->verticalScrollBar()->setValue(0);
}

void SettingsWindowController::selectTabForAutomation(int index)
{
    showPage(index);
    // The layout pass a person's click would be followed by.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    Log::write("[settings] tab=%d pages=%d", m_selectedTab, int(m_pages.size()));
}

void SettingsWindowController::refreshInputStatus()
{
    m_advancedPage->refreshInputStatus();
}

void SettingsWindowController::refreshSettings()
{
    m_settings->refresh(m_context->host().settings());
}
