#pragma once

#include <QDateTime>
#include <QObject>

#include <functional>

namespace platform {

// The source of time and of one-shot timers. Code that waits or compares moments takes
// a Clock so that tests can move time forward instead of sleeping.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // Runs f once after ms milliseconds on ctx's thread, unless ctx is gone by then.
    // Returns an id that cancel() accepts.
    virtual quint64 singleShot(qint64 ms, QObject *ctx, std::function<void()> f) = 0;
    virtual void cancel(quint64 id) = 0;
};

} // namespace platform
