#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace platform {

// The drag from an area's left edge rightward that takes its screen back. Presses land on
// whatever child is under them, so the whole app's mouse events are watched while the area
// shows. The widget under a drag sees its press end away from it, so the drag taps nothing;
// swiped() comes on the turn after the release.
class EdgeSwipe : public QObject {
    Q_OBJECT
public:
    // How far from the left edge a drag must start to count as the edge gesture.
    static constexpr int edgeWidth = 20;
    // How far rightward it must travel before it is a drag and not a click with a shaky hand.
    static constexpr int travel = 30;

    EdgeSwipe(QWidget *area, QObject *parent);
    ~EdgeSwipe() override;

    // Off, a drag from the edge is no gesture and taps what it ends on.
    void setEnabled(bool enabled);

signals:
    void swiped();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> area_;
    bool enabled_ = true;
    bool dragging_ = false;
    bool recognised_ = false;
    int startX_ = 0;
    int lastX_ = 0;
    int lastDx_ = 0;
};

} // namespace platform
