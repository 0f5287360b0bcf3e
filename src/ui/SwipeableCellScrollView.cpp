/*
 * Follows one press from button down to release and turns it into a tap, a long press or a
 * sideways drag of the content offset. Movement beyond the drag threshold settles which it is,
 * once per press; a press that stays still until the timer fires becomes a long press. On release
 * the owner picks the resting offset from the measured speed, and the content goes there with or
 * without animation. Drags, animations and direct moves all change the offset through applyOffset,
 * which announces the change.
 */
#include "ui/SwipeableCellScrollView.h"

#include "platform/core/Clock.h"
#include "platform/core/Services.h"
#include "platform/core/SystemClock.h"
#include "platform/ui/Animations.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVariantAnimation>

#include <cmath>

namespace {
// Only the last moments of a drag count for the velocity at release, so a finger that
// stops before lifting releases with no speed.
constexpr qint64 kVelocityWindowMs = 100;
} // namespace

SwipeableCellScrollView::SwipeableCellScrollView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("scrollView"));
}

// The timer's callback captures this view and must not outlive it.
SwipeableCellScrollView::~SwipeableCellScrollView() { cancelLongPressTimer(); }

bool SwipeableCellScrollView::panGestureShouldBegin(const QPointF &translation)
{
    // Signs do not matter: a move of (-10, 10) may start a drag, one of (8, 12) may not.
    return std::abs(translation.y()) <= std::abs(translation.x());
}

platform::Clock *SwipeableCellScrollView::clock() const
{
    // A clock set on this view wins over the process clock, which wins over the fallback.
    if (clock_)
        return clock_;
    if (platform::Clock *c = platform::Services::current().clock)
        return c;
    static platform::SystemClock fallback;
    return &fallback;
}

qint64 SwipeableCellScrollView::nowMs() const { return clock()->now().toMSecsSinceEpoch(); }

// Content 540 wide in a view of 320 can move by 220; content narrower than the view cannot move.
qreal SwipeableCellScrollView::maximumOffset() const { return std::max<qreal>(0, contentWidth_ - width()); }

void SwipeableCellScrollView::setContentWidth(qreal w) { contentWidth_ = w; }

void SwipeableCellScrollView::setLongPressEnabled(bool on)
{
    longPressEnabled_ = on;
    // Stops a press that is still being timed. One already recognised goes on, and its owner still
    // gets Ended on release.
    if (!on && !longPressBegan_)
        cancelLongPressTimer();
}

void SwipeableCellScrollView::applyOffset(qreal x)
{
    // qFuzzyCompare does not work against zero, hence the shift by 1. Ignoring an unchanged offset
    // also ends the recursion when a didScroll receiver sets the offset again.
    if (qFuzzyCompare(1 + x, 1 + offset_))
        return;
    offset_ = x;
    emit didScroll();
}

void SwipeableCellScrollView::setContentOffset(qreal x, bool animated)
{
    // An animation stopped midway does not emit finished, so its end signal is not sent and the
    // flag has to be reset here.
    if (animation_)
        animation_->stop();
    decelerating_ = false;
    if (animated && platform::Animations::enabled() && !qFuzzyCompare(1 + x, 1 + offset_)) {
        animateTo(x, false);
        return;
    }
    // Without an animation to run, the move is immediate, and the end is still announced to a
    // caller that asked for an animated one.
    applyOffset(x);
    if (animated)
        emit didEndScrollingAnimation();
}

void SwipeableCellScrollView::animateTo(qreal x, bool deceleration)
{
    if (!animation_) {
        animation_ = new QVariantAnimation(this);
        animation_->setEasingCurve(QEasingCurve::OutCubic);
    }
    animation_->stop();
    // The object is reused, so the previous run's handlers must go; otherwise they would fire
    // again with their own captured deceleration value.
    animation_->disconnect(this, nullptr);
    connect(animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { applyOffset(v.toReal()); });
    connect(animation_, &QVariantAnimation::finished, this, [this, deceleration] {
        // Cleared before the signal, so receivers already see the content at rest.
        decelerating_ = false;
        if (deceleration)
            emit didEndDecelerating();
        else
            emit didEndScrollingAnimation();
    });
    decelerating_ = deceleration;
    animation_->setDuration(platform::Animations::standardDuration);
    animation_->setStartValue(offset_);
    animation_->setEndValue(x);
    animation_->start();
}

void SwipeableCellScrollView::cancelLongPressTimer()
{
    if (longPressTimer_)
        clock()->cancel(longPressTimer_);
    longPressTimer_ = 0;
}

qreal SwipeableCellScrollView::releaseVelocity(qint64 atMs, qreal atX)
{
    samples_.push_back({atMs, atX});
    // Old samples drop out here: if the last move came 200 ms before the release, the release
    // sample is alone and the speed is 0.
    while (!samples_.empty() && samples_.front().ms < atMs - kVelocityWindowMs)
        samples_.pop_front();
    if (samples_.size() < 2)
        return 0;
    const Sample &first = samples_.front();
    const Sample &last = samples_.back();
    // Positive when the finger went left: from x 200 to x 164 within 60 ms gives 36 / 60 = 0.6.
    const qreal dx = first.x - last.x;
    // Moves that all came within one millisecond count as a flick over that millisecond.
    const qint64 dt = std::max<qint64>(1, last.ms - first.ms);
    return dx / qreal(dt);
}

void SwipeableCellScrollView::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    e->accept();
    if (animation_ && animation_->state() == QAbstractAnimation::Running) {
        // A touch on moving content stops it where it is.
        animation_->stop();
        decelerating_ = false;
    }
    tracking_ = true;
    dragging_ = false;
    moved_ = false;
    longPressBegan_ = false;
    pressPos_ = e->position();
    pressOffset_ = offset_;
    samples_.clear();
    samples_.push_back({nowMs(), e->position().x()});
    cancelLongPressTimer();
    if (longPressEnabled_) {
        longPressTimer_ = clock()->singleShot(minimumPressDuration, this, [this] {
            // The shot has fired, so its id is forgotten before anything can try to cancel it.
            longPressTimer_ = 0;
            if (!tracking_ || moved_ || !longPressEnabled_)
                return;
            longPressBegan_ = true;
            emit longPressed(LongPressState::Began);
        });
    }
}

void SwipeableCellScrollView::mouseMoveEvent(QMouseEvent *e)
{
    if (!tracking_ || !(e->buttons() & Qt::LeftButton)) {
        e->ignore();
        return;
    }
    e->accept();
    const QPointF translation = e->position() - pressPos_;
    if (longPressBegan_)
        return; // a recognised long press keeps the touch; the content stays put
    if (!moved_ && translation.manhattanLength() > QApplication::startDragDistance()) {
        // Set once per press, so a movement that began vertically does not turn into a drag later
        // in the same press.
        moved_ = true;
        cancelLongPressTimer();
        dragging_ = scrollEnabled_ && panGestureShouldBegin(translation);
        if (dragging_) {
            // The drag starts from here, so the content does not jump by the threshold.
            pressPos_ = e->position();
            samples_.clear();
        }
    }
    if (!dragging_)
        return;
    samples_.push_back({nowMs(), e->position().x()});
    const qreal dx = e->position().x() - pressPos_.x();
    // A finger 30 to the left of the start gives dx = -30 and raises the offset by 30, within the
    // range from 0 to the maximum.
    applyOffset(std::clamp(pressOffset_ - dx, qreal(0), maximumOffset()));
}

void SwipeableCellScrollView::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton || !tracking_) {
        e->ignore();
        return;
    }
    e->accept();
    tracking_ = false;
    cancelLongPressTimer();
    // Receivers of the signals below may delete this view, so it is checked before members are
    // used again.
    QPointer<SwipeableCellScrollView> self(this);
    if (longPressBegan_) {
        longPressBegan_ = false;
        emit longPressed(LongPressState::Ended);
        return;
    }
    if (dragging_) {
        const qreal velocity = releaseVelocity(nowMs(), e->position().x());
        // Stays the current offset if no receiver changes it. The pointer is valid during the
        // emit, so a receiver has to be connected directly.
        qreal target = offset_;
        emit willEndDragging(velocity, &target);
        if (!self)
            return;
        dragging_ = false;
        target = std::clamp(target, qreal(0), maximumOffset());
        const bool decelerate = !qFuzzyCompare(1 + target, 1 + offset_);
        emit didEndDragging(decelerate);
        if (!self || !decelerate)
            return;
        if (platform::Animations::enabled()) {
            animateTo(target, true);
        } else {
            // Raised around the jump, so didScroll receivers see the same state as during an
            // animated settle.
            decelerating_ = true;
            applyOffset(target);
            decelerating_ = false;
            emit didEndDecelerating();
        }
        return;
    }
    // A press that travelled past the threshold or ended outside the view is no tap.
    if (!moved_ && tapEnabled_ && rect().contains(e->position().toPoint()))
        emit tapped();
}
