#include "session/RefusalTable.h"

namespace {

using Body = RefusalTable::Body;
using Leads = RefusalTable::Leads;

// A 401 carrying a message of the site's is that message (a missing right, a closed
// portal); without one it is an ended session. A 403 with a body may be an ended session
// too (the site sends its login page or a JSON refusal): signing in again tells, and the
// re-login's bound shows a refusal that stays. A 403 without a body is a missing right.
const std::array<RefusalTable::Row, 12> kRefusalTableRows{{
    {401, true, Body::None, Leads::SignInAgain},
    {401, true, Body::Other, Leads::SignInAgain},
    {401, true, Body::Message, Leads::SiteMessage},
    {403, true, Body::None, Leads::Refused},
    {403, true, Body::Other, Leads::SignInAgain},
    {403, true, Body::Message, Leads::SignInAgain},
    {401, false, Body::None, Leads::Refused},
    {401, false, Body::Other, Leads::Refused},
    {401, false, Body::Message, Leads::SiteMessage},
    {403, false, Body::None, Leads::Refused},
    {403, false, Body::Other, Leads::Refused},
    {403, false, Body::Message, Leads::SiteMessage},
}};

} // namespace

const std::array<RefusalTable::Row, 12> &RefusalTable::rows() { return kRefusalTableRows; }

RefusalTable::Leads RefusalTable::lead(int status, bool withSession, Body body)
{
    for (const Row &row : kRefusalTableRows)
        if (row.status == status && row.withSession == withSession && row.body == body)
            return row.leads;
    return Leads::Refused;
}
