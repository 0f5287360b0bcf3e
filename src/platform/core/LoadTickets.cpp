/*
 * Numbers the loads of an owner by lane, so that a late result can be told from the newest one.
 * take() makes the earlier tickets of its lane stale.
 */
#include "platform/core/LoadTickets.h"

namespace platform {

namespace {
// Its own name, so that no other child of the owner is taken for it.
constexpr const char *kLoadTicketsName = "platform.loadTickets";
} // namespace

bool LoadTickets::Ticket::isCurrent() const { return tickets_ && tickets_->isCurrent(*this); }

LoadTickets::LoadTickets(QObject *owner) : QObject(owner) { setObjectName(QString::fromLatin1(kLoadTicketsName)); }

// Creates the object on first use as a child of the owner, which finds it again by name and
// deletes it with itself.
LoadTickets &LoadTickets::of(QObject *owner)
{
    Q_ASSERT(owner);
    if (auto *kept = owner->findChild<LoadTickets *>(QString::fromLatin1(kLoadTicketsName), Qt::FindDirectChildrenOnly))
        return *kept;
    return *new LoadTickets(owner);
}

// Unlike of(), creates nothing and accepts a null owner.
const LoadTickets *LoadTickets::find(const QObject *owner)
{
    return owner ? owner->findChild<const LoadTickets *>(QString::fromLatin1(kLoadTicketsName), Qt::FindDirectChildrenOnly)
                 : nullptr;
}

LoadTickets::Ticket LoadTickets::take(const QString &lane)
{
    Ticket ticket;
    ticket.tickets_ = this;
    ticket.lane_ = lane;
    // One counter serves all lanes: if takes on a, b, a get 1, 2, 3, ticket 1 is stale while 2
    // stays current.
    ticket.number_ = ++taken_;
    newest_.insert(lane, ticket.number_);
    return ticket;
}

LoadTickets::Ticket LoadTickets::newest(const QString &lane) const
{
    Ticket ticket;
    ticket.tickets_ = this;
    ticket.lane_ = lane;
    ticket.number_ = newest_.value(lane, 0);
    return ticket;
}

bool LoadTickets::isCurrent(const Ticket &ticket) const
{
    // A lane without takes reads as 0, so a ticket numbered 0 must be refused or it would match.
    return ticket.tickets_ == this && ticket.number_ != 0 && newest_.value(ticket.lane_, 0) == ticket.number_;
}

} // namespace platform
