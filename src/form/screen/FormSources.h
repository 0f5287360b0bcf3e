#pragma once

#include "platform/core/Json.h"

// What a load hands every form builder: the indicator it started, the three answers of the
// form's definition and the form's field list.
struct FormSources {
    // true: the centred spinner runs; false: the pull-to-refresh control the user pulled.
    bool firstLoad = true;
    // The Insight portal configuration of the request type (an empty array when it failed).
    platform::Json insightConfiguration = platform::Json::array();
    // The request type's REST field list, an object with "requestTypeFields".
    platform::Json fieldList = platform::Json::array();
    // The portal models answer, with "reqCreate" and "portalWebFragments".
    platform::Json models = platform::Json::object();
    // "reqCreate"."fields": the form's entries in order.
    platform::Json formFields = platform::Json::array();
};
