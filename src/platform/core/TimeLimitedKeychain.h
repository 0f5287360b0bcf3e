#pragma once

#include "platform/core/Clock.h"
#include "platform/core/Keychain.h"

#include <QPointer>

namespace platform {

// Gives every job of another keychain a time-out. A locked keyring waits forever on an
// unlock prompt that, on a headless or remote session, nobody ever sees; callers get
// Code::TimedOut instead of waiting with it. An answer that comes after the time-out is
// dropped (a write may still have landed: the keyring cannot be asked to take it back).
class TimeLimitedKeychain final : public Keychain {
    Q_OBJECT
public:
    static constexpr qint64 kDefaultTimeoutMs = 10'000;

    // inner is not owned and must outlive this object. A null clock means the clock of
    // Services at the time of each job.
    explicit TimeLimitedKeychain(Keychain *inner, qint64 timeoutMs = kDefaultTimeoutMs, Clock *clock = nullptr,
                                 QObject *parent = nullptr);

    Secret readPassword(const QString &service, const QString &account) override;
    Done writePassword(const QString &service, const QString &account, const QString &password) override;
    Done deletePassword(const QString &service, const QString &account) override;

    qint64 timeoutMs() const { return timeoutMs_; }

    // The time-out of one job: the result settles like job, or rejects with TimedOut
    // once clock has moved timeoutMs past now. The timer belongs to ctx.
    template <typename T>
    static Promise<T, KeychainError> limit(const Promise<T, KeychainError> &job, Clock &clock, qint64 timeoutMs,
                                           QObject *ctx)
    {
        auto [limited, resolver] = Promise<T, KeychainError>::pending();
        const quint64 timer = clock.singleShot(timeoutMs, ctx, [resolver = resolver, timeoutMs] {
            resolver.reject(timedOut(timeoutMs));
        });
        QPointer<QObject> guard(ctx);
        Clock *timerClock = &clock;
        job.observe([resolver = resolver, guard, timerClock, timer](const Settled<T, KeychainError> &s) {
            // Without ctx the timer is gone with it, and the clock may be too.
            if (guard)
                timerClock->cancel(timer);
            if (s.value)
                resolver.fulfil(*s.value);
            else
                resolver.reject(*s.error);
        });
        return limited;
    }

    // The given clock, else the one of Services, else a wall clock of last resort.
    static Clock &clockOr(Clock *clock);

private:
    static KeychainError timedOut(qint64 timeoutMs);

    Keychain *inner_;
    qint64 timeoutMs_;
    Clock *clock_;
};

} // namespace platform
