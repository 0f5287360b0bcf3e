#include "platform/ui/AfterRepaint.h"

#include <QCoreApplication>
#include <QEvent>

namespace platform {

namespace {
const QEvent::Type callEvent = QEvent::Type(QEvent::registerEventType());
}

AfterRepaint::AfterRepaint(QObject *context, std::function<void()> call)
    : QObject(QCoreApplication::instance()), context_(context), call_(std::move(call))
{
}

void AfterRepaint::run(QObject *context, std::function<void()> call)
{
    if (!context || !call)
        return;
    // Owned by the application rather than the context, so that a call that ends its
    // context does not end the object whose event is being handled.
    auto *pending = new AfterRepaint(context, std::move(call));
    QCoreApplication::postEvent(pending, new QEvent(callEvent), Qt::LowEventPriority);
}

bool AfterRepaint::event(QEvent *event)
{
    if (event->type() != callEvent)
        return QObject::event(event);
    const auto call = std::move(call_);
    deleteLater();
    if (context_ && call)
        call();
    return true;
}

} // namespace platform
