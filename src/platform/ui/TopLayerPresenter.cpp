#include "platform/ui/TopLayerPresenter.h"

#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QPointer>

namespace platform {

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
    QPointer<ViewController> pending(controller);
    QMetaObject::invokeMethod(
        top,
        [top, pending] {
            if (pending)
                top->present(pending, true);
        },
        Qt::QueuedConnection);
}

void TopLayerPresenter::presentFromRootAfterTap(QObject *context, ViewController *controller)
{
    QPointer<ViewController> held(controller);
    QMetaObject::invokeMethod(
        context,
        [held] {
            if (held)
                ViewController::presentOnRootViewController(held, true, {}, false);
        },
        Qt::QueuedConnection);
}

} // namespace platform
