#include "window_decorator.h"

#include <QWidget>
#include <QWindow>

namespace {

class PassiveWindowDecorator final : public WindowDecorator
{
public:
    void applyOverlayHints(QWidget *) override {}
    bool compositing() override { return true; }
    void setBackground(QWidget *, const QColor &) override {}
};

} // namespace

void WindowDecorator::activate(QWidget *window)
{
    if (!window || !window->isVisible())
        return;
    // QWidget::activateWindow() asks nothing while the window counts as
    // active, which it does while a window tied to it has Qt's focus: the
    // request goes to the window itself.
    if (QWindow *handle = window->windowHandle())
        handle->requestActivate();
    else
        window->activateWindow();
}

std::jthread WindowDecorator::makeBackingStore(QWidget &, const std::function<const QImage *()> &makeStore)
{
    makeStore();
    return {};
}

std::unique_ptr<WindowDecorator> WindowDecorator::passive()
{
    return std::make_unique<PassiveWindowDecorator>();
}
