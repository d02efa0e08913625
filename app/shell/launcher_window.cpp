#include "shell/launcher_window.h"

#include "shell/backing_store_warmup.h"
#include "window_level.h"

#include <QCloseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QWindow>

LauncherWindow::LauncherWindow(const QRect &frame) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
{
    WindowLevel::set(this, WindowLevel::launcher);
    setAttribute(Qt::WA_TranslucentBackground);
    // The window paints its own base, clear or black, in either kind; Qt's
    // would be the palette's grey.
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    setWindowTitle(QStringLiteral("Tessellon"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(frame);
}

LauncherWindow::~LauncherWindow()
{
    stopWarmup();
}

void LauncherWindow::warmUpBackingStore(WindowDecorator *decorator)
{
    if (m_warmup)
        return;
    // Before the first show the store's memory is made ready while the
    // content is built; the store belongs to the native window.
    if (!testAttribute(Qt::WA_WState_Created))
        create();
    watchHandle();
    // Only the window's own native window is watched for what ends the
    // warm-up (eventFilter()).
    if (windowHandle() == nullptr || windowHandle() != m_watchedHandle)
        return;
    m_warmup = std::make_unique<BackingStoreWarmup>(*this, decorator);
    if (!m_warmup->isRunning())
        m_warmup.reset();
}

void LauncherWindow::stopWarmup()
{
    m_warmup.reset();
}

bool LauncherWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != windowHandle())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Expose: {
        // Qt paints what an exposure uncovers right away, not through an
        // update request: announced here as event() announces an update.
        stopWarmup();
        m_frameAnnounced = false;
        watched->event(event);
        if (!m_frameAnnounced && windowHandle() != nullptr && windowHandle()->isExposed())
            emit framePainted();
        m_frameAnnounced = false;
        return true;
    }
    // Whatever else paints, resizes or drops the backing store starts with
    // one of these.
    case QEvent::UpdateRequest:
    case QEvent::Resize:
    case QEvent::Hide:
    case QEvent::PlatformSurface:
        stopWarmup();
        break;
    default:
        break;
    }
    return false;
}

void LauncherWindow::showEvent(QShowEvent *event)
{
    watchHandle();
    QWidget::showEvent(event);
}

void LauncherWindow::watchHandle()
{
    // A native window made anew (setTranslucent()) is watched anew.
    if (QWindow *handle = windowHandle(); handle != nullptr && handle != m_watchedHandle) {
        handle->installEventFilter(this);
        m_watchedHandle = handle;
    }
}

void LauncherWindow::hideEvent(QHideEvent *event)
{
    stopWarmup();
    QWidget::hideEvent(event);
}

void LauncherWindow::setContentView(QWidget *view)
{
    if (view == m_content)
        return;
    delete m_content;
    m_content = view;
    if (view != nullptr) {
        view->setParent(this);
        view->setGeometry(rect());
        view->show();
    }
}

void LauncherWindow::setPlaceholder(const QColor &color)
{
    if (color == m_placeholder)
        return;
    m_placeholder = color;
    update();
}

void LauncherWindow::setTranslucent(bool translucent)
{
    if (translucent == isTranslucent() || isVisible())
        return;
    if (testAttribute(Qt::WA_WState_Created)) {
        stopWarmup();
        destroy();
    }
    setAttribute(Qt::WA_TranslucentBackground, translucent);
    update();
}

std::optional<QColor> LauncherWindow::underlay() const
{
    if (m_content == nullptr)
        return std::nullopt;
    for (const QObject *object : children()) {
        if (object == m_content)
            break;
        const auto *child = qobject_cast<const QWidget *>(object);
        if (child != nullptr && !child->isWindow() && child->isVisible())
            return std::nullopt;
    }
    // As paintEvent() paints it: the placeholder replaces the pixels of a
    // translucent window, and is laid over black in an opaque one.
    if (isTranslucent())
        return m_placeholder.isValid() ? m_placeholder : QColor(Qt::transparent);
    if (!m_placeholder.isValid())
        return QColor(Qt::black);
    const QRgb over = qPremultiply(m_placeholder.rgba());
    return QColor(qRed(over), qGreen(over), qBlue(over));
}

void LauncherWindow::paintEvent(QPaintEvent *event)
{
    if (m_placeholder.isValid() || !isTranslucent()) {
        QPainter painter(this);
        if (!isTranslucent())
            painter.fillRect(event->rect(), Qt::black);
        if (m_placeholder.isValid()) {
            painter.setCompositionMode(isTranslucent() ? QPainter::CompositionMode_Source
                                                       : QPainter::CompositionMode_SourceOver);
            painter.fillRect(event->rect(), m_placeholder);
        }
    }
    m_frameAnnounced = true;
    emit framePainted();
}

bool LauncherWindow::event(QEvent *event)
{
    if (event->type() != QEvent::UpdateRequest)
        return QWidget::event(event);
    // An update that repaints only the content view never reaches
    // paintEvent(): its frame is announced once the update is painted.
    m_frameAnnounced = false;
    stopWarmup();
    const bool handled = QWidget::event(event);
    if (!m_frameAnnounced)
        emit framePainted();
    m_frameAnnounced = false;
    return handled;
}

void LauncherWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_content != nullptr)
        m_content->setGeometry(rect());
}

void LauncherWindow::closeEvent(QCloseEvent *event)
{
    event->ignore();
    if (onCloseRequest)
        onCloseRequest();
}
