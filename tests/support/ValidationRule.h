#pragma once

#include "platform/core/Json.h"

// One of a field's validation rules as the site sends it: its name and, when the rule takes
// any, its details.
inline platform::Json rule(const char *name, const platform::Json &details = platform::Json())
{
    platform::Json r = platform::Json::object().set("name", platform::Json(name));
    if (!details.isNull())
        r.set("details", details);
    return r;
}
