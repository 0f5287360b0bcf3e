#include "session/RefusalTable.h"

namespace {

using Body = RefusalTable::Body;
using Leads = RefusalTable::Leads;
using SentTo = RefusalTable::SentTo;

// A 401 carrying a message of the site's is that message (a missing right, a closed
// portal); without one it is an ended session. A 403 with a body may be an ended session
// too (the site sends its login page or a JSON refusal): signing in again tells, and the
// re-login's bound shows a refusal that stays. A 403 without a body is a missing right.
// A service judges only the token it was handed: its refusal is its failure, never a
// reason to sign in to the site again.
const std::array<RefusalTable::Row, 18> kRefusalTableRows{{
    {401, SentTo::SiteWithSession, Body::None, Leads::SignInAgain},
    {401, SentTo::SiteWithSession, Body::Other, Leads::SignInAgain},
    {401, SentTo::SiteWithSession, Body::Message, Leads::SiteMessage},
    {403, SentTo::SiteWithSession, Body::None, Leads::Refused},
    {403, SentTo::SiteWithSession, Body::Other, Leads::SignInAgain},
    {403, SentTo::SiteWithSession, Body::Message, Leads::SignInAgain},
    {401, SentTo::SiteWithoutSession, Body::None, Leads::Refused},
    {401, SentTo::SiteWithoutSession, Body::Other, Leads::Refused},
    {401, SentTo::SiteWithoutSession, Body::Message, Leads::SiteMessage},
    {403, SentTo::SiteWithoutSession, Body::None, Leads::Refused},
    {403, SentTo::SiteWithoutSession, Body::Other, Leads::Refused},
    {403, SentTo::SiteWithoutSession, Body::Message, Leads::SiteMessage},
    {401, SentTo::Service, Body::None, Leads::ServiceFailed},
    {401, SentTo::Service, Body::Other, Leads::ServiceFailed},
    {401, SentTo::Service, Body::Message, Leads::SiteMessage},
    {403, SentTo::Service, Body::None, Leads::ServiceFailed},
    {403, SentTo::Service, Body::Other, Leads::ServiceFailed},
    {403, SentTo::Service, Body::Message, Leads::SiteMessage},
}};

} // namespace

const std::array<RefusalTable::Row, 18> &RefusalTable::rows() { return kRefusalTableRows; }

RefusalTable::Leads RefusalTable::lead(int status, SentTo sentTo, Body body)
{
    for (const Row &row : kRefusalTableRows)
        if (row.status == status && row.sentTo == sentTo && row.body == body)
            return row.leads;
    return Leads::Refused;
}
