/*
 * Exercises tickets that tell whether an answer to a load is still wanted. Taking one in a named
 * lane outdates the lane's previous ticket, and the set of tickets hangs on a QObject owner,
 * created by the first call to of; find only looks it up.
 */
#include "platform/core/LoadTickets.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using platform::LoadTickets;

// A newer ticket of a lane makes the older stale in either order of answers; lanes and
// owners stay apart; an owner that is gone leaves only stale tickets.
TEST(LoadTicketsTest, OnlyTheNewestTicketOfALaneOfItsOwnerIsCurrent)
{
    auto owner = std::make_unique<QObject>();
    QObject other;
    LoadTickets &tickets = LoadTickets::of(owner.get());
    EXPECT_EQ(LoadTickets::find(&other), nullptr) << "made on the first use";
    EXPECT_EQ(&LoadTickets::of(owner.get()), &tickets) << "one set of tickets per owner";
    EXPECT_EQ(LoadTickets::find(owner.get()), &tickets);
    EXPECT_FALSE(LoadTickets::Ticket().isCurrent());

    const LoadTickets::Ticket first = tickets.take(QStringLiteral("row"));
    EXPECT_TRUE(first.isCurrent());
    // newest looks without taking, so the first ticket stays current.
    EXPECT_EQ(tickets.newest(QStringLiteral("row")).number(), first.number());
    EXPECT_TRUE(tickets.newest(QStringLiteral("row")).isCurrent());
    const LoadTickets::Ticket page = tickets.take(QStringLiteral("list"));
    const LoadTickets::Ticket elsewhere = LoadTickets::of(&other).take(QStringLiteral("row"));
    EXPECT_TRUE(first.isCurrent()) << "another lane, another owner leave it current";
    EXPECT_FALSE(tickets.isCurrent(elsewhere)) << "a ticket is its own owner's";

    const LoadTickets::Ticket second = tickets.take(QStringLiteral("row"));
    EXPECT_FALSE(first.isCurrent());
    EXPECT_TRUE(second.isCurrent());
    EXPECT_TRUE(page.isCurrent());
    // Numbers rise across lanes of one owner, not just within a lane.
    EXPECT_GT(second.number(), page.number());
    EXPECT_FALSE(tickets.newest(QStringLiteral("never")).isCurrent());

    // From here on only the tickets held by value are asked, not the set reached through the
    // owner.
    owner.reset();
    EXPECT_FALSE(second.isCurrent());
    EXPECT_FALSE(page.isCurrent());
    EXPECT_TRUE(elsewhere.isCurrent());
}

} // namespace
