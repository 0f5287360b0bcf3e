/*
 * Keeps a list of views sized to a host widget by filtering the host's resize events, and marks
 * each view with a property that leads back to its ViewHost.
 */
#include "platform/ui/ViewHost.h"

#include <QEvent>
#include <QVariant>

namespace platform {

namespace {
constexpr const char *hostProperty = "kelvaronViewHost";
}

ViewHost::ViewHost(QWidget *host) : QObject(host), host_(host)
{
    host->installEventFilter(this);
}

void ViewHost::add(QWidget *view)
{
    if (!view || !host_)
        return;
    // Leaving the previous host first stops its resizes from reaching this view.
    if (ViewHost *previous = of(view); previous && previous != this)
        previous->remove(view);
    // Changing the parent hides a widget, so a view that moves here has to be shown by the caller.
    if (view->parentWidget() != host_)
        view->setParent(host_);
    if (!contains(view))
        views_.append(view);
    view->setProperty(hostProperty, QVariant::fromValue(static_cast<QObject *>(this)));
    fit(view);
    view->raise();
}

void ViewHost::remove(QWidget *view)
{
    // Also drops entries whose widget has been destroyed. The view itself stays a child of the
    // host.
    views_.removeIf([view](const QPointer<QWidget> &p) { return !p || p == view; });
    if (view && of(view) == this)
        view->setProperty(hostProperty, QVariant());
}

bool ViewHost::contains(QWidget *view) const
{
    for (const auto &p : views_)
        if (p == view)
            return true;
    return false;
}

void ViewHost::fit(QWidget *view) const
{
    if (view && host_)
        view->setGeometry(host_->rect());
}

void ViewHost::fitAll() const
{
    for (const auto &p : views_)
        fit(p);
}

ViewHost *ViewHost::of(QWidget *view)
{
    if (!view)
        return nullptr;
    return qobject_cast<ViewHost *>(view->property(hostProperty).value<QObject *>());
}

bool ViewHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == host_ && event->type() == QEvent::Resize)
        fitAll();
    return QObject::eventFilter(watched, event);
}

} // namespace platform
