#pragma once

#include <QPointF>
#include <QPointer>

class QMouseEvent;
class QWidget;

namespace platform {

// For a widget that takes a press for a tap or a long press of its own while it sits on a
// surface that is dragged (a row that swipes open): a press that moves is a drag, and the
// drag is the surface's. Once a held press has moved past the drag distance the press is
// handed to the widget's parent, from where it goes up as an unclaimed press does until
// the surface takes it; the moves and the release that follow are left unclaimed, so they
// reach the surface too.
//
// The widget reports its left presses, moves and releases; when moved() or released()
// answer true the event is the surface's, and the widget ignores it.
class DragHandover {
public:
    explicit DragHandover(QWidget *widget);

    void pressed(const QMouseEvent *e);
    // True from the move that hands the press over to the end of that press.
    bool moved(const QMouseEvent *e);
    bool released(const QMouseEvent *e);
    // The press is the surface's now.
    bool isHandedOver() const { return handedOver_; }
    // The held press has left its place: it is no tap or long press any more.
    bool hasMoved(const QMouseEvent *e) const;

private:
    void handOver();

    QPointer<QWidget> widget_;
    bool pressed_ = false;
    bool handedOver_ = false;
    QPointF pressPos_;
    QPointF pressScenePos_;
    QPointF pressGlobalPos_;
    Qt::KeyboardModifiers modifiers_;
};

} // namespace platform
