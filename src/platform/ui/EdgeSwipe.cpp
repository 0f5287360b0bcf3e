/*
 * Watches the application's mouse events and turns a left drag that starts at the area's left edge
 * into one swiped() signal. A press arms the drag, moves update its travel and last direction, and
 * the release decides the outcome. The state belongs to one drag at a time, and x is measured in
 * the area's coordinates whichever child gets the event.
 */
#include "platform/ui/EdgeSwipe.h"

#include <QApplication>
#include <QMouseEvent>

namespace platform {

EdgeSwipe::EdgeSwipe(QWidget *area, QObject *parent) : QObject(parent), area_(area) { qApp->installEventFilter(this); }

EdgeSwipe::~EdgeSwipe()
{
    // The application object may already be gone when this is destroyed during shutdown.
    if (qApp)
        qApp->removeEventFilter(this);
}

void EdgeSwipe::setEnabled(bool enabled)
{
    enabled_ = enabled;
    if (!enabled)
        dragging_ = false;
}

bool EdgeSwipe::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!enabled_ || !widget || !area_ || !area_->isVisible() || !(widget == area_ || area_->isAncestorOf(widget)))
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    const int x = area_->mapFromGlobal(mouse->globalPosition().toPoint()).x();
    switch (type) {
    case QEvent::MouseButtonPress:
        dragging_ = mouse->button() == Qt::LeftButton && x >= 0 && x < edgeWidth;
        recognised_ = false;
        startX_ = x;
        lastX_ = x;
        lastDx_ = 0;
        break;
    case QEvent::MouseMove:
        if (dragging_) {
            // A move without horizontal change keeps the last direction; the same move can come by
            // again as it goes up unclaimed to a parent.
            if (x != lastX_)
                lastDx_ = x - lastX_;
            lastX_ = x;
            // Once set it stays set for this drag: pressed at 5, it is recognised at 35 and still
            // is after moving back to 20.
            if (x - startX_ >= travel)
                recognised_ = true;
        }
        break;
    default:
        if (dragging_) {
            // Cleared before the release below is sent, because that event passes through this
            // filter too and would otherwise be handled here again without end.
            dragging_ = false;
            if (recognised_) {
                // A drag is no tap: the widget under it sees its press end away from it, as a
                // press dragged off a button ends, and opens nothing.
                QMouseEvent away(QEvent::MouseButtonRelease, QPointF(-1, -1), widget->mapToGlobal(QPointF(-1, -1)),
                                 mouse->button(), mouse->buttons(), mouse->modifiers());
                QCoreApplication::sendEvent(widget, &away);
            }
            // Still moving right when let go: the user pushes the screen away.
            if (recognised_ && lastDx_ > 0)
                QMetaObject::invokeMethod(this, &EdgeSwipe::swiped, Qt::QueuedConnection);
            // True withholds the real release, as the widget has already had the one outside it; a
            // drag that stayed short goes through as an ordinary click.
            return recognised_;
        }
        break;
    }
    return false;
}

} // namespace platform
