#include "ui/HeightAnimation.h"

#include "platform/core/Clock.h"
#include "platform/core/Services.h"
#include "platform/core/SystemClock.h"
#include "platform/ui/Animations.h"

#include <QEasingCurve>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

platform::Clock *heightAnimationAnimationClock()
{
    if (platform::Clock *c = platform::Services::current().clock)
        return c;
    static platform::SystemClock fallback;
    return &fallback;
}

} // namespace

HeightAnimation::HeightAnimation(QWidget *target) : QObject(target), target_(target), clock_(heightAnimationAnimationClock())
{
    if (target)
        to_ = target->height();
}

HeightAnimation::~HeightAnimation() { stop(); }

void HeightAnimation::animateTo(int height)
{
    if (!target_)
        return;
    // A frame's own resize asks again for the height being gone to: the run goes on.
    if (height == to_ && (running_ || target_->height() == height))
        return;
    stop();
    to_ = height;
    if (!platform::Animations::enabled() || !target_->isVisible() || target_->height() == height) {
        target_->setFixedHeight(height);
        emit stepped(height);
        return;
    }
    from_ = target_->height();
    start_ = clock_->now();
    running_ = true;
    schedule(frameMs);
}

void HeightAnimation::schedule(qint64 ms)
{
    timer_ = clock_->singleShot(ms, this, [this] {
        timer_ = 0;
        step();
    });
}

void HeightAnimation::step()
{
    if (!target_)
        return;
    const qint64 elapsed = start_.msecsTo(clock_->now());
    const qreal progress = std::clamp(qreal(elapsed) / durationMs, qreal(0), qreal(1));
    const qreal eased = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(progress);
    const int height = progress >= 1 ? to_ : from_ + int(std::lround((to_ - from_) * eased));
    running_ = progress < 1;
    target_->setFixedHeight(height);
    emit stepped(height);
    // The last frame falls on the end itself.
    if (progress < 1)
        schedule(std::clamp<qint64>(durationMs - elapsed, 1, frameMs));
}

void HeightAnimation::stop()
{
    if (timer_)
        clock_->cancel(timer_);
    timer_ = 0;
    running_ = false;
}
