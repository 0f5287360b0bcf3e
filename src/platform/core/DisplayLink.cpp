/*
 * Repeats a callback through one-shot timers on the clock, each arming the next. The pending
 * timer's id doubles as the running state, zero meaning paused.
 */
#include "platform/core/DisplayLink.h"

#include "platform/core/Clock.h"

namespace platform {

DisplayLink::DisplayLink(Clock &clock, std::function<void()> frame, QObject *parent)
    : QObject(parent), clock_(clock), frame_(std::move(frame))
{
}

DisplayLink::~DisplayLink() { setPaused(true); }

void DisplayLink::setPaused(bool paused)
{
    if (paused == isPaused())
        return;
    if (paused) {
        clock_.cancel(timer_);
        timer_ = 0;
        return;
    }
    schedule();
}

void DisplayLink::schedule()
{
    timer_ = clock_.singleShot(frameMs, this, [this] {
        timer_ = 0;
        // Armed before the callback, so that a pause made inside it finds a timer to cancel.
        schedule();
        // The frame may pause the link.
        if (frame_)
            frame_();
    });
}

} // namespace platform
