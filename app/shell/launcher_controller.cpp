#include "shell/launcher_controller.h"

#include "foundation/log.h"
#include "launcher/picture_reserve.h"
#include "modal/waiting_question.h"
#include "user_screen.h"
#include "window_decorator.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QPixmapCache>
#include <QScreen>

#include <cmath>
#include <utility>

LauncherController::LauncherController(std::unique_ptr<Content> content, const LaunchOptions &options,
                                       Environment environment)
    : LauncherController(options, std::move(environment))
{
    setContent(std::move(content));
}

LauncherController::LauncherController(const LaunchOptions &options, Environment environment)
    : m_pictureReserve(std::make_shared<PictureReserve>()), m_options(options), m_environment(std::move(environment))
{
    if (!m_environment.screens)
        m_environment.screens = &LauncherController::systemScreens;
    if (!m_environment.decorator)
        m_environment.decorator = WindowDecorator::passive();
    if (!m_environment.observeScreens)
        m_environment.observeScreens = &LauncherController::observeSystemScreens;

    const std::optional<Screen> screen = targetScreen(m_environment.screens());
    const QRectF frame = screen ? screen->frame : fallbackFrame;
    m_window = new LauncherWindow(frame.toAlignedRect());
    // Decided before the native window exists, so none is made twice.
    m_window->setTranslucent(m_environment.decorator->compositing());
    // A close from the window manager (Alt+F4) dismisses like Escape would.
    m_window->onCloseRequest = [self = QPointer<LauncherController>(this)] {
        if (self)
            self->hide();
    };
    m_environment.observeScreens(this, [self = QPointer<LauncherController>(this)] {
        if (self)
            self->screensChanged();
    });
}

void LauncherController::setPlaceholder(const QColor &color)
{
    // Every hide clears the placeholder; the server hears of a change only.
    if (!m_window || color == m_window->placeholder())
        return;
    m_window->setPlaceholder(color);
    m_environment.decorator->setBackground(m_window, color);
}

void LauncherController::followCompositing()
{
    if (!m_window || m_window->isVisible())
        return;
    const bool compositing = m_environment.decorator->compositing();
    if (compositing == m_window->isTranslucent())
        return;
    Log::write("[launcher] compositing=%d window=%@", compositing ? 1 : 0,
               compositing ? QStringLiteral("translucent") : QStringLiteral("opaque"));
    m_window->setTranslucent(compositing);
    // The new native window starts without the server's fill.
    if (m_window->placeholder().isValid())
        m_environment.decorator->setBackground(m_window, m_window->placeholder());
}

void LauncherController::setContent(std::unique_ptr<Content> content)
{
    Q_ASSERT(!m_content);
    m_content = std::move(content);
    if (m_window && m_content)
        m_window->setContentView(m_content->view());
}

LauncherController::~LauncherController()
{
    // The window owns the content view; the content object may refer to it.
    m_content.reset();
    delete m_window.data();
}

bool LauncherController::isVisible() const
{
    return m_window && m_window->isVisible();
}

void LauncherController::prepareFirstShow()
{
    if (!m_window || m_window->isVisible())
        return;
    if (const std::optional<Screen> screen = targetScreen(m_environment.screens()))
        m_window->setGeometry(screen->frame.toAlignedRect());
    // Translucent or not first: a change makes the native window anew.
    followCompositing();
    // Asked of the server now, before the workers below keep it busy with
    // the frame's memory: the show that follows finds the hints on the
    // withdrawn window and the translucency decided, and goes up without
    // waiting on the server for them.
    m_environment.decorator->applyOverlayHints(m_window);
    // The pointer's shape, which the window's first show would otherwise
    // load from the cursor theme, with a round trip to the server for each
    // extension it uses; loaded once, it is kept for every later show.
    m_window->setCursor(Qt::ArrowCursor);
    // The window's first show asks for its accessibility interface, and the
    // first such question looks for accessibility plugins under the lock
    // that every plugin look-up in the process takes, and asks the server
    // where the accessibility bus is. The icon worker's first read looks for
    // image plugins under the same lock, for as long as it reads their
    // files: a show that came then waited for it, between the built grid
    // and the map. Asked now, before any icon is read, the look-up is done
    // and the show finds it made.
    QAccessible::queryAccessibleInterface(m_window);
    m_showPrepared = true;
    m_window->warmUpBackingStore(m_environment.decorator.get());
    m_pictureReserve->prepare(m_window->size() * m_window->devicePixelRatio());
}

void LauncherController::show()
{
    if (!m_window)
        return;
    // Never over a question that waits for its answer: it comes forward,
    // and a launcher that stepped aside for it comes back once it is
    // answered.
    if (WaitingQuestion::bringForward())
        return;
    m_hiding = false;
    ++m_showGeneration;

    if (const std::optional<Screen> screen = targetScreen(m_environment.screens())) {
        m_window->setGeometry(screen->frame.toAlignedRect());
        m_window->update();
    }
    if (m_environment.activateApplication)
        m_environment.activateApplication();
    if (m_content)
        m_content->syncOptionKeyBaseline();

    const bool prepared = std::exchange(m_showPrepared, false) && !m_window->isVisible();
    if (!prepared)
        followCompositing();
    // A hidden view keeps no picture of its grid: while the window goes up,
    // a worker makes ready the memory of the one this show zooms.
    const bool goingUp = !m_window->isVisible();
    if (goingUp && m_content)
        m_pictureReserve->prepare(m_window->size() * m_window->devicePixelRatio());
    // The window manager drops the overlay hints whenever the window is
    // withdrawn, so they go on again before every show.
    if (!prepared)
        m_environment.decorator->applyOverlayHints(m_window);
    // The content's show begins before the window maps: the content
    // pictures itself as the window shows, before the map, and the
    // window's first frame is its show's first step.
    if (goingUp && m_content)
        m_content->animateIn();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    // Up before its content: while the content is built, workers make
    // ready the memory of the frame that will show it, the window's backing
    // store and the picture the content's show will zoom, at the window's
    // size.
    if (!m_content) {
        m_window->warmUpBackingStore(m_environment.decorator.get());
        m_pictureReserve->prepare(m_window->size() * m_window->devicePixelRatio());
    }

    if (m_content && !goingUp)
        m_content->animateIn();
    if (m_options.dumpWindows)
        dumpWindowInfo();
}

void LauncherController::hide()
{
    if (!m_window || !m_window->isVisible() || m_hiding)
        return;
    m_hiding = true;
    setPlaceholder(QColor());
    const quint64 generation = m_showGeneration;
    auto completion = [self = QPointer<LauncherController>(this), generation] {
        if (!self)
            return;
        // A show since this hide began keeps the window up, whatever the
        // view does with a superseded completion.
        if (self->m_showGeneration != generation)
            return;
        if (self->m_window)
            self->m_window->hide();
        self->m_hiding = false;
        // Qt's pixmap cache (the style's drawn frames) checks itself on a
        // timer every 30 s for as long as it holds anything: a hidden,
        // idle launcher would wake for it. The few pixmaps are drawn again
        // at the next show.
        QPixmapCache::clear();
    };
    if (!m_content) {
        completion();
        return;
    }
    m_content->animateOut(std::move(completion));
}

void LauncherController::toggle()
{
    const bool visible = isVisible();
    const bool hiding = m_hiding;
    if (visible && !hiding)
        hide();
    else
        show();
}

void LauncherController::dumpWindowInfo() const
{
    if (!m_window)
        return;
    const QRect frame = m_window->frameGeometry();
    const QString windowLine = QStringLiteral("[windows] launcher x=%1 y=%2 w=%3 h=%4 id=%5")
                                   .arg(frame.x())
                                   .arg(frame.y())
                                   .arg(frame.width())
                                   .arg(frame.height())
                                   .arg(quint64(m_window->winId()));
    Log::writeLine(windowLine);
    Log::writeLine(screensLine(m_environment.screens()));
}

std::optional<LauncherController::Screen> LauncherController::targetScreen(const QList<Screen> &screens)
{
    // A screen without area (a monitor going off or changing its mode, for
    // a moment) is nowhere to show: the window keeps the frame it has.
    const auto usable = [](const Screen &screen) -> std::optional<Screen> {
        if (screen.frame.isEmpty())
            return std::nullopt;
        return screen;
    };
    for (const Screen &screen : screens) {
        if (screen.isMain)
            return usable(screen);
    }
    if (!screens.isEmpty())
        return usable(screens.first());
    return std::nullopt;
}

QString LauncherController::describeNumber(double value)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("nan") : (value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf"));
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

QString LauncherController::describeRect(const QRectF &rect)
{
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(describeNumber(rect.x()), describeNumber(rect.y()), describeNumber(rect.width()),
             describeNumber(rect.height()));
}

QString LauncherController::screensLine(const QList<Screen> &screens)
{
    QStringList elements;
    for (const Screen &screen : screens) {
        elements.append(QStringLiteral("\"frame=%1 visible=%2 main=%3\"")
                            .arg(describeRect(screen.frame), describeRect(screen.visibleFrame),
                                 screen.isMain ? QStringLiteral("true") : QStringLiteral("false")));
    }
    return QStringLiteral("[screens] [") + elements.join(QStringLiteral(", ")) + QStringLiteral("]");
}

QList<LauncherController::Screen> LauncherController::systemScreens()
{
    QList<Screen> result;
    // The main screen is the one the user is working on: the pointer's.
    const QScreen *main = userScreen();
    for (const QScreen *screen : QGuiApplication::screens()) {
        result.append(Screen{QRectF(screen->geometry()), QRectF(screen->availableGeometry()), screen == main});
    }
    return result;
}

void LauncherController::observeSystemScreens(QObject *context, std::function<void()> changed)
{
    auto watch = [context, changed](QScreen *screen) {
        QObject::connect(screen, &QScreen::geometryChanged, context, [changed] { changed(); });
    };
    for (QScreen *screen : QGuiApplication::screens())
        watch(screen);
    auto *application = qGuiApp;
    if (!application)
        return;
    QObject::connect(application, &QGuiApplication::screenAdded, context, [watch, changed](QScreen *screen) {
        watch(screen);
        changed();
    });
    QObject::connect(application, &QGuiApplication::screenRemoved, context, [changed] { changed(); });
    QObject::connect(application, &QGuiApplication::primaryScreenChanged, context, [changed] { changed(); });
}

void LauncherController::screensChanged()
{
    if (!isVisible())
        return;
    const std::optional<Screen> screen = targetScreen(m_environment.screens());
    if (!screen)
        return;
    const QRect frame = screen->frame.toAlignedRect();
    if (m_window->geometry() == frame)
        return;
    m_window->setGeometry(frame);
    if (m_options.dumpWindows)
        dumpWindowInfo();
}
