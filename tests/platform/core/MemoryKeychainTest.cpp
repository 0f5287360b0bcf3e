#include "platform/core/MemoryKeychain.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using platform::KeychainError;
using platform::MemoryKeychain;
using Code = KeychainError::Code;

const QString kMemoryKeychainService = QStringLiteral("kelvaron");
const QString kMemoryKeychainAccount = QStringLiteral("agent@example.com");

TEST(MemoryKeychainTest, WritesReadsOverwritesAndDeletesItemsByServiceAndAccount)
{
    MemoryKeychain keychain;
    ASSERT_TRUE(keychain.writePassword(kMemoryKeychainService, kMemoryKeychainAccount, QStringLiteral("first")).isFulfilled());
    ASSERT_TRUE(keychain.writePassword(kMemoryKeychainService, kMemoryKeychainAccount, QStringLiteral("second")).isFulfilled());
    ASSERT_TRUE(keychain.writePassword(QStringLiteral("other"), kMemoryKeychainAccount, QStringLiteral("elsewhere")).isFulfilled());

    const auto read = keychain.readPassword(kMemoryKeychainService, kMemoryKeychainAccount);
    ASSERT_TRUE(read.isFulfilled());
    EXPECT_EQ(*read.value(), QStringLiteral("second"));
    EXPECT_EQ(keychain.itemCount(), 2);

    EXPECT_TRUE(keychain.deletePassword(kMemoryKeychainService, kMemoryKeychainAccount).isFulfilled());
    EXPECT_TRUE(keychain.deletePassword(kMemoryKeychainService, kMemoryKeychainAccount).isFulfilled()) << "deleting an absent item succeeds";
    const auto gone = keychain.readPassword(kMemoryKeychainService, kMemoryKeychainAccount);
    ASSERT_TRUE(gone.isRejected());
    EXPECT_EQ(gone.error()->code, Code::NotFound);
    EXPECT_EQ(*keychain.readPassword(QStringLiteral("other"), kMemoryKeychainAccount).value(), QStringLiteral("elsewhere"));
}

TEST(MemoryKeychainTest, SimulatedFailureRejectsEveryJobUntilCleared)
{
    MemoryKeychain keychain;
    keychain.setFailure(Code::AccessDenied);
    const auto write = keychain.writePassword(kMemoryKeychainService, kMemoryKeychainAccount, QStringLiteral("secret"));
    ASSERT_TRUE(write.isRejected());
    EXPECT_EQ(write.error()->code, Code::AccessDenied);
    EXPECT_EQ(keychain.deletePassword(kMemoryKeychainService, kMemoryKeychainAccount).error()->code, Code::AccessDenied);
    EXPECT_FALSE(keychain.contains(kMemoryKeychainService, kMemoryKeychainAccount));

    keychain.setFailure(std::nullopt);
    EXPECT_TRUE(keychain.writePassword(kMemoryKeychainService, kMemoryKeychainAccount, QStringLiteral("secret")).isFulfilled());
}

TEST(MemoryKeychainTest, HangHoldsJobsUntilReleasedInOrder)
{
    MemoryKeychain keychain;
    keychain.setHang(true);
    const auto write = keychain.writePassword(kMemoryKeychainService, kMemoryKeychainAccount, QStringLiteral("late"));
    const auto read = keychain.readPassword(kMemoryKeychainService, kMemoryKeychainAccount);
    EXPECT_TRUE(write.isPending());
    EXPECT_TRUE(read.isPending());
    EXPECT_EQ(keychain.heldJobs(), 2);
    EXPECT_FALSE(keychain.contains(kMemoryKeychainService, kMemoryKeychainAccount)) << "a held write has not happened yet";

    keychain.setHang(false);
    EXPECT_TRUE(write.isFulfilled());
    ASSERT_TRUE(read.isFulfilled()) << "the read was held behind the write and sees it";
    EXPECT_EQ(*read.value(), QStringLiteral("late"));
    EXPECT_EQ(keychain.heldJobs(), 0);
}

} // namespace
