#include "platform/core/MemoryKeychain.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using platform::KeychainError;
using platform::MemoryKeychain;
using Code = KeychainError::Code;

const QString kService = QStringLiteral("kelvaron");
const QString kAccount = QStringLiteral("agent@example.com");

TEST(MemoryKeychainTest, WritesReadsOverwritesAndDeletesItemsByServiceAndAccount)
{
    MemoryKeychain keychain;
    ASSERT_TRUE(keychain.writePassword(kService, kAccount, QStringLiteral("first")).isFulfilled());
    ASSERT_TRUE(keychain.writePassword(kService, kAccount, QStringLiteral("second")).isFulfilled());
    ASSERT_TRUE(keychain.writePassword(QStringLiteral("other"), kAccount, QStringLiteral("elsewhere")).isFulfilled());

    const auto read = keychain.readPassword(kService, kAccount);
    ASSERT_TRUE(read.isFulfilled());
    EXPECT_EQ(*read.value(), QStringLiteral("second"));
    EXPECT_EQ(keychain.itemCount(), 2);

    EXPECT_TRUE(keychain.deletePassword(kService, kAccount).isFulfilled());
    EXPECT_TRUE(keychain.deletePassword(kService, kAccount).isFulfilled()) << "deleting an absent item succeeds";
    const auto gone = keychain.readPassword(kService, kAccount);
    ASSERT_TRUE(gone.isRejected());
    EXPECT_EQ(gone.error()->code, Code::NotFound);
    EXPECT_EQ(*keychain.readPassword(QStringLiteral("other"), kAccount).value(), QStringLiteral("elsewhere"));
}

TEST(MemoryKeychainTest, SimulatedFailureRejectsEveryJobUntilCleared)
{
    MemoryKeychain keychain;
    keychain.setFailure(Code::AccessDenied);
    const auto write = keychain.writePassword(kService, kAccount, QStringLiteral("secret"));
    ASSERT_TRUE(write.isRejected());
    EXPECT_EQ(write.error()->code, Code::AccessDenied);
    EXPECT_EQ(keychain.deletePassword(kService, kAccount).error()->code, Code::AccessDenied);
    EXPECT_FALSE(keychain.contains(kService, kAccount));

    keychain.setFailure(std::nullopt);
    EXPECT_TRUE(keychain.writePassword(kService, kAccount, QStringLiteral("secret")).isFulfilled());
}

TEST(MemoryKeychainTest, HangHoldsJobsUntilReleasedInOrder)
{
    MemoryKeychain keychain;
    keychain.setHang(true);
    const auto write = keychain.writePassword(kService, kAccount, QStringLiteral("late"));
    const auto read = keychain.readPassword(kService, kAccount);
    EXPECT_TRUE(write.isPending());
    EXPECT_TRUE(read.isPending());
    EXPECT_EQ(keychain.heldJobs(), 2);
    EXPECT_FALSE(keychain.contains(kService, kAccount)) << "a held write has not happened yet";

    keychain.setHang(false);
    EXPECT_TRUE(write.isFulfilled());
    ASSERT_TRUE(read.isFulfilled()) << "the read was held behind the write and sees it";
    EXPECT_EQ(*read.value(), QStringLiteral("late"));
    EXPECT_EQ(keychain.heldJobs(), 0);
}

} // namespace
