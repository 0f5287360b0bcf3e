#include "platform/ui/TopLayerPresenter.h"

#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QPointer>

#include <memory>

namespace platform {

namespace {

// A screen waiting for the next turn of the event loop. When that turn never comes for it
// (what was to present it went first), a screen handed over without an owner is freed here
// rather than lost, as presenting it from a window without a root does.
class TopLayerPresenterPending {
public:
    explicit TopLayerPresenterPending(ViewController *controller) : controller(controller) {}
    ~TopLayerPresenterPending()
    {
        if (!presented && controller && !controller->parent())
            controller->deleteLater();
    }
    TopLayerPresenterPending(const TopLayerPresenterPending &) = delete;
    TopLayerPresenterPending &operator=(const TopLayerPresenterPending &) = delete;

    QPointer<ViewController> controller;
    bool presented = false;
};

} // namespace

void TopLayerPresenter::presentAfterTap(ViewController *controller)
{
    if (!controller)
        return;
    Window *window = Window::keyWindow();
    ViewController *top = window ? window->topLayer() : nullptr;
    if (!top) {
        ViewController::presentOnRootViewController(controller, true, {}, false);
        return;
    }
    auto pending = std::make_shared<TopLayerPresenterPending>(controller);
    QMetaObject::invokeMethod(
        top,
        [top, pending] {
            pending->presented = true;
            if (pending->controller)
                top->present(pending->controller, true);
        },
        Qt::QueuedConnection);
}

void TopLayerPresenter::presentFromRootAfterTap(QObject *context, ViewController *controller)
{
    auto pending = std::make_shared<TopLayerPresenterPending>(controller);
    QMetaObject::invokeMethod(
        context,
        [pending] {
            pending->presented = true;
            if (pending->controller)
                ViewController::presentOnRootViewController(pending->controller, true, {}, false);
        },
        Qt::QueuedConnection);
}

} // namespace platform
