/*
 * Checks the time limit put around a keychain, without any real waiting. The manual clock moves
 * only when a test advances it, and the in-memory keychain can be told to hold its answers back,
 * so each test chooses whether the answer or the limit comes first. Whichever comes first settles
 * the result for good.
 */
#include "platform/core/ManualClock.h"
#include "platform/core/MemoryKeychain.h"
#include "platform/core/TimeLimitedKeychain.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using platform::KeychainError;
using Code = KeychainError::Code;

const QString kTimeLimitedKeychainService = QStringLiteral("kelvaron");
const QString kTimeLimitedKeychainAccount = QStringLiteral("agent@example.com");
constexpr qint64 kTimeout = 10'000;

// The keychain takes the addresses of the clock and the inner keychain, so it is declared after
// both and destroyed before them.
struct TimeLimitedKeychainTest : ::testing::Test {
    platform::ManualClock clock;
    platform::MemoryKeychain inner;
    platform::TimeLimitedKeychain keychain{&inner, kTimeout, &clock};
};

TEST_F(TimeLimitedKeychainTest, AJobThatNeverAnswersTimesOutWhenTheClockPassesTheLimit)
{
    inner.setHang(true);
    const auto read = keychain.readPassword(kTimeLimitedKeychainService, kTimeLimitedKeychainAccount);
    const auto write = keychain.writePassword(kTimeLimitedKeychainService, kTimeLimitedKeychainAccount, QStringLiteral("secret"));
    // At 9,999 ms both jobs still wait. The next millisecond reaches 10,000 and rejects them, so
    // the limit itself already counts as too late.
    clock.advance(kTimeout - 1);
    EXPECT_TRUE(read.isPending());
    EXPECT_TRUE(write.isPending());

    clock.advance(1);
    ASSERT_TRUE(read.isRejected());
    ASSERT_TRUE(write.isRejected());
    EXPECT_EQ(read.error()->code, Code::TimedOut);
    EXPECT_EQ(write.error()->code, Code::TimedOut);

    // The keyring answers at last: too late to change what the caller was told.
    inner.setHang(false);
    EXPECT_EQ(read.error()->code, Code::TimedOut);
    EXPECT_EQ(write.error()->code, Code::TimedOut);
}

TEST_F(TimeLimitedKeychainTest, AnAnswerInTimePassesThroughAndStopsItsTimer)
{
    inner.setHang(true);
    const auto write = keychain.writePassword(kTimeLimitedKeychainService, kTimeLimitedKeychainAccount, QStringLiteral("secret"));
    clock.advance(kTimeout - 1);
    // Ending the hang delivers the held answer at once, with no step of the clock.
    inner.setHang(false);
    EXPECT_TRUE(write.isFulfilled());
    // A timer left behind would still be counted here, so the answer must have cancelled it.
    EXPECT_EQ(clock.pendingTimers(), 0);

    inner.setFailure(Code::AccessDenied);
    const auto read = keychain.readPassword(kTimeLimitedKeychainService, kTimeLimitedKeychainAccount);
    ASSERT_TRUE(read.isRejected());
    EXPECT_EQ(read.error()->code, Code::AccessDenied) << "the keyring's own failure is kept";
    // Goes a full limit further to show that no timer turns AccessDenied into TimedOut.
    clock.advance(kTimeout);
    EXPECT_EQ(read.error()->code, Code::AccessDenied);
}

} // namespace
