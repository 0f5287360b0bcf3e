/*
 * Wraps each keychain job in a time limit. The inner job is started first, then limit() sets a
 * timer on the chosen clock, and the caller gets a promise that the answer or the timer settles.
 * This object is the timer's context, so its timers end with it.
 */
#include "platform/core/TimeLimitedKeychain.h"

#include "platform/core/Services.h"
#include "platform/core/SystemClock.h"

namespace platform {

TimeLimitedKeychain::TimeLimitedKeychain(Keychain *inner, qint64 timeoutMs, Clock *clock, QObject *parent)
    : Keychain(parent), inner_(inner), timeoutMs_(timeoutMs), clock_(clock)
{
}

Keychain::Secret TimeLimitedKeychain::readPassword(const QString &service, const QString &account)
{
    return limit(inner_->readPassword(service, account), clockOr(clock_), timeoutMs_, this);
}

Keychain::Done TimeLimitedKeychain::writePassword(const QString &service, const QString &account,
                                                  const QString &password)
{
    return limit(inner_->writePassword(service, account, password), clockOr(clock_), timeoutMs_, this);
}

Keychain::Done TimeLimitedKeychain::deletePassword(const QString &service, const QString &account)
{
    return limit(inner_->deletePassword(service, account), clockOr(clock_), timeoutMs_, this);
}

Clock &TimeLimitedKeychain::clockOr(Clock *clock)
{
    if (clock)
        return *clock;
    // Looked up for each job, so a clock installed later serves the jobs that follow.
    if (Clock *installed = Services::current().clock)
        return *installed;
    // Static, because limit() keeps a pointer to the clock until the job settles, long after this
    // call has returned.
    static SystemClock wall;
    return wall;
}

KeychainError TimeLimitedKeychain::timedOut(qint64 timeoutMs)
{
    return KeychainError{KeychainError::Code::TimedOut,
                         QStringLiteral("The keychain did not answer within %1 ms; it may be locked").arg(timeoutMs)};
}

} // namespace platform
