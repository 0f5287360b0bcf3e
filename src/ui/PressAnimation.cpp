#include "ui/PressAnimation.h"

#include "platform/core/Clock.h"
#include "platform/core/Services.h"
#include "platform/core/SystemClock.h"
#include "platform/ui/Animations.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace {

platform::Clock *pressAnimationAnimationClock()
{
    if (platform::Clock *c = platform::Services::current().clock)
        return c;
    static platform::SystemClock fallback;
    return &fallback;
}

} // namespace

PressAnimation::PressAnimation(QWidget *target) : QGraphicsEffect(target), clock_(pressAnimationAnimationClock())
{
    if (target)
        target->setGraphicsEffect(this);
}

PressAnimation::~PressAnimation()
{
    if (timer_)
        clock_->cancel(timer_);
}

void PressAnimation::play()
{
    if (!platform::Animations::enabled())
        return;
    if (timer_)
        clock_->cancel(timer_);
    start_ = clock_->now();
    step();
}

void PressAnimation::step()
{
    timer_ = 0;
    const qint64 elapsed = std::clamp<qint64>(start_.msecsTo(clock_->now()), 0, 2 * halfMs);
    // Down over the first half, back over the second.
    const qreal depth = elapsed <= halfMs ? qreal(elapsed) / halfMs : qreal(2 * halfMs - elapsed) / halfMs;
    sx_ = 1 - (1 - pressedWidth) * depth;
    sy_ = 1 - (1 - pressedHeight) * depth;
    update();
    if (elapsed < 2 * halfMs)
        timer_ = clock_->singleShot(std::min<qint64>(frameMs, 2 * halfMs - elapsed), this, [this] { step(); });
}

void PressAnimation::draw(QPainter *painter)
{
    if (sx_ == 1 && sy_ == 1) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset);
    const QRectF shown(offset, picture.size() / picture.devicePixelRatio());
    painter->save();
    painter->translate(shown.center());
    painter->scale(sx_, sy_);
    painter->translate(-shown.center());
    painter->drawPixmap(offset, picture);
    painter->restore();
}
