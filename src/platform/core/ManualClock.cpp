#include "platform/core/ManualClock.h"

namespace platform {

ManualClock::ManualClock(QDateTime start) : now_(std::move(start)) {}

quint64 ManualClock::singleShot(qint64 ms, QObject *ctx, std::function<void()> f)
{
    const quint64 id = nextId_++;
    timers_.emplace(now_.addMSecs(std::max<qint64>(ms, 0)), Pending{id, ctx, std::move(f)});
    return id;
}

void ManualClock::cancel(quint64 id)
{
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it->second.id == id) {
            timers_.erase(it);
            return;
        }
    }
}

void ManualClock::advance(qint64 ms)
{
    const QDateTime target = now_.addMSecs(ms);
    // A timer may start another one; keep taking the earliest due until none is left.
    while (!timers_.empty() && timers_.begin()->first <= target) {
        auto node = timers_.extract(timers_.begin());
        now_ = node.key();
        if (node.mapped().ctx)
            node.mapped().f();
    }
    now_ = target;
}

} // namespace platform
