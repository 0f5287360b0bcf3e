/*
 * Turns single shots into QTimers owned by their context and keeps them by id for cancel().
 */
#include "platform/core/SystemClock.h"

#include <algorithm>
#include <limits>

namespace platform {

QDateTime SystemClock::now() const { return QDateTime::currentDateTime(); }

quint64 SystemClock::singleShot(qint64 ms, QObject *ctx, std::function<void()> f)
{
    const quint64 id = nextId_++;
    // Without ctx nothing is scheduled, though the id is used up.
    if (!ctx)
        return id;
    auto *timer = new QTimer(ctx);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, ctx, [this, id, timer, f = std::move(f)] {
        // Forgotten before f runs, so cancelling this id from inside f does nothing.
        timers_.remove(id);
        timer->deleteLater();
        f();
    });
    timers_.insert(id, timer);
    // QTimer takes an int: -5 becomes 0, and longer waits are cut to 2147483647 ms, almost 25
    // days.
    timer->start(int(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max())));
    return id;
}

void SystemClock::cancel(quint64 id)
{
    if (QPointer<QTimer> timer = timers_.take(id)) {
        // deleteLater alone leaves a due timer free to fire before the deletion happens.
        timer->stop();
        timer->deleteLater();
    }
}

} // namespace platform
