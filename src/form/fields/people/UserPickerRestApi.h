#pragma once

#include "form/fields/people/PickerRestApi.h"
#include "platform/core/Json.h"
#include "site/SentRequest.h"

#include <QString>

#include <optional>

class QObject;

// The customer portal's own searches behind the pickers: users a user-picker field accepts,
// and asset objects a field of kind "cmdbobjectpicker" accepts given the form's other values.
// Search texts go as the user typed them: each travels form-encoded on its own (a space as
// "+", a typed "+" as %2B, "&", "=" and ";" escaped), ids as encoded path segments.
class UserPickerRestApi : public PickerRestApi {
public:
    // GET <site><user-search path of the site>?query=&fieldName=&projectId=&fieldConfigId=, the
    // four keys always, in that order, also when a value is empty (the caller passes an empty
    // text for a value it does not have). Answers the site's array of users.
    RestPromise getUserPickerValues(QObject *context, const QString &portalId, const QString &query,
                                    const QString &fieldId, const QString &projectId, const QString &fieldConfigId,
                                    const SentRequest &sent = {}) const;

    // POST <site>/rest/servicedesk/cmdb/1/customer/portal/<portal>/request/<type>/field/<field>/
    // autocomplete with exactly {"fieldValueMap": the map, or null when there is none or it is
    // no object; "query": the text}. The body holds the form's values: the log never does.
    RestPromise getCmdbObjectPickerValues(QObject *context, const QString &portalId, const QString &requestTypeId,
                                          const QString &fieldId, const std::optional<platform::Json> &fieldValueMap,
                                          const QString &query, const SentRequest &sent = {}) const;
};
