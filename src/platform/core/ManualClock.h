#pragma once

#include "platform/core/Clock.h"

#include <QPointer>
#include <QTimeZone>

#include <map>

namespace platform {

// A clock that moves only when told to: timers fire, in order of their due time, as
// advance() passes them. For tests of debounces and delays.
class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC));

    QDateTime now() const override { return now_; }
    quint64 singleShot(qint64 ms, QObject *ctx, std::function<void()> f) override;
    void cancel(quint64 id) override;

    void advance(qint64 ms);
    void setNow(const QDateTime &moment) { now_ = moment; }
    int pendingTimers() const { return int(timers_.size()); }

private:
    struct Pending {
        quint64 id;
        QPointer<QObject> ctx;
        std::function<void()> f;
    };
    QDateTime now_;
    quint64 nextId_ = 1;
    std::multimap<QDateTime, Pending> timers_;
};

} // namespace platform
