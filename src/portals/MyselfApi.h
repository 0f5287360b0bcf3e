#pragma once

#include "platform/core/Json.h"
#include "site/RestApi.h"

#include <optional>

// The signed-in user's own record with the application roles the site gives them: what tells
// an agent from a customer. The list of every role of the site is the administrators' alone.
class MyselfApi : public RestApi {
public:
    // GET /rest/api/3/myself?expand=applicationRoles on a cloud site, /rest/api/2/myself with
    // the same query on a server site, which has no version 3.
    RestPromise getMyself(QObject *context) const;

    // Whether the record's user is an agent: one of their roles is the service desk's. None
    // when the record lists no roles (no answer to judge by) or counts more than it lists
    // (the roles were not expanded); a customer has none.
    static std::optional<bool> isAgent(const platform::Json &myself);
};
