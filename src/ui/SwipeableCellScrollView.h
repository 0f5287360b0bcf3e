#pragma once

#include <QElapsedTimer>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <deque>

class QVariantAnimation;

namespace platform {
class Clock;
}

// The sideways-scrolling surface of a swipeable cell. It turns a press, drag and release
// of the mouse (or a finger, which Qt hands over as the mouse) into a horizontal content
// offset, reports the release velocity so its owner can pick where the content settles,
// and recognises a tap and a long press on the content. Its own drag starts only for
// gestures that are at least as much sideways as vertical, so vertical drags stay the
// table's.
class SwipeableCellScrollView : public QWidget {
    Q_OBJECT
public:
    enum class LongPressState { Began, Ended, Cancelled };
    // How long a press must stay still to become a long press.
    static constexpr int minimumPressDuration = 160;

    explicit SwipeableCellScrollView(QWidget *parent = nullptr);
    ~SwipeableCellScrollView() override;

    // Whether the scroll view's own drag may start after the finger moved by translation.
    static bool panGestureShouldBegin(const QPointF &translation);

    qreal contentOffset() const { return offset_; }
    // Moves the content; an animated move ends with didEndScrollingAnimation.
    void setContentOffset(qreal x, bool animated = false);
    void setContentWidth(qreal w);
    qreal contentWidth() const { return contentWidth_; }
    qreal maximumOffset() const;

    void setScrollEnabled(bool on) { scrollEnabled_ = on; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setTapEnabled(bool on) { tapEnabled_ = on; }
    bool isTapEnabled() const { return tapEnabled_; }
    void setLongPressEnabled(bool on);
    bool isLongPressEnabled() const { return longPressEnabled_; }

    bool isTracking() const { return tracking_; }
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }

    // The clock for the long press and the drag's velocity; the process clock by default.
    void setClock(platform::Clock *clock) { clock_ = clock; }

signals:
    void didScroll();
    // velocity in points per millisecond, positive when the content moves left; the
    // receiver may change *targetOffset.
    void willEndDragging(qreal velocity, qreal *targetOffset);
    void didEndDragging(bool willDecelerate);
    void didEndDecelerating();
    void didEndScrollingAnimation();
    void tapped();
    void longPressed(SwipeableCellScrollView::LongPressState state);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    struct Sample {
        qint64 ms;
        qreal x;
    };
    platform::Clock *clock() const;
    qint64 nowMs() const;
    void applyOffset(qreal x);
    void cancelLongPressTimer();
    void animateTo(qreal x, bool deceleration);
    qreal releaseVelocity(qint64 atMs, qreal atX);

    qreal offset_ = 0;
    qreal contentWidth_ = 0;
    bool scrollEnabled_ = true;
    bool tapEnabled_ = true;
    bool longPressEnabled_ = true;
    bool tracking_ = false;
    bool dragging_ = false;
    bool decelerating_ = false;
    bool moved_ = false;
    bool longPressBegan_ = false;
    quint64 longPressTimer_ = 0;
    QPointF pressPos_;
    qreal pressOffset_ = 0;
    std::deque<Sample> samples_;
    platform::Clock *clock_ = nullptr;
    QVariantAnimation *animation_ = nullptr;
};
