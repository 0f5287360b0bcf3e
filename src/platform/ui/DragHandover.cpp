/*
 * Remembers one left press for a widget and, once it has travelled far enough, replays it to the
 * widget's parent. pressed() has to come first, since it stores the positions and modifiers the
 * replay is built from; moved() then replays at most once per press, and released() clears the
 * state.
 */
#include "platform/ui/DragHandover.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace platform {

DragHandover::DragHandover(QWidget *widget) : widget_(widget) {}

void DragHandover::pressed(const QMouseEvent *e)
{
    pressed_ = e->button() == Qt::LeftButton;
    handedOver_ = false;
    pressPos_ = e->position();
    pressScenePos_ = e->scenePosition();
    pressGlobalPos_ = e->globalPosition();
    modifiers_ = e->modifiers();
}

bool DragHandover::hasMoved(const QMouseEvent *e) const
{
    // Horizontal and vertical travel are added: with a drag distance of 10, a move by 6 and 4 is
    // still held, one by 6 and 5 is a drag.
    return (e->position() - pressPos_).manhattanLength() > QApplication::startDragDistance();
}

bool DragHandover::moved(const QMouseEvent *e)
{
    if (handedOver_)
        return true;
    if (!pressed_ || !(e->buttons() & Qt::LeftButton) || !hasMoved(e))
        return false;
    handOver();
    return true;
}

bool DragHandover::released(const QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return false;
    const bool surfaces = handedOver_;
    pressed_ = false;
    handedOver_ = false;
    return surfaces;
}

void DragHandover::handOver()
{
    // Set before the send and even without a parent, so no later move of this press replays it.
    handedOver_ = true;
    QWidget *parent = widget_ ? widget_->parentWidget() : nullptr;
    if (!parent)
        return;
    // The press as the parent would have had it, where and when the finger went down; an
    // unclaimed press goes on up from there.
    QMouseEvent press(QEvent::MouseButtonPress, widget_->mapToParent(pressPos_), pressScenePos_, pressGlobalPos_,
                      Qt::LeftButton, Qt::LeftButton, modifiers_);
    QApplication::sendEvent(parent, &press);
}

} // namespace platform
