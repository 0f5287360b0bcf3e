/*
 * Implements the clock with QTimers, matching singleShot() to cancel() by a running id.
 */
#pragma once

#include "platform/core/Clock.h"

#include <QHash>
#include <QPointer>
#include <QTimer>

namespace platform {

// Wall time and real QTimers.
class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    quint64 singleShot(qint64 ms, QObject *ctx, std::function<void()> f) override;
    void cancel(quint64 id) override;

private:
    quint64 nextId_ = 1;
    // Weak, because a timer dies with its ctx; cancel() skips the null left behind.
    QHash<quint64, QPointer<QTimer>> timers_;
};

} // namespace platform
