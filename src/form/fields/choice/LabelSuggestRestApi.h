#pragma once

#include "form/fields/people/PickerRestApi.h"
#include "site/SentRequest.h"

#include <QString>

class QObject;

// The site's label suggestions for the text typed in a labels field's list. On a cloud site
// they are the request type's own, at <site>/rest/servicedesk/1/customer/portal/<portal>/
// requestType/<type>/labels/suggest; a server site answers at
// <site>/servicedesk/customershim/rest/api/1.0/labels/suggest. "query" is always sent (empty
// for none), form-encoded on its own (a space as "+", a typed "+" as %2B, "&", "=" and ";"
// escaped); a custom field adds "customFieldId", its number without "customfield_", while the
// system field "labels" adds nothing. The ids are encoded path segments. Answers
// {"suggestions": [{"label", "html"}]}; a 204 or 205 without a body is null.
class LabelSuggestRestApi : public PickerRestApi {
public:
    static constexpr const char *customFieldPrefix = "customfield_";

    RestPromise suggest(QObject *context, const QString &portalId, const QString &requestTypeId, const QString &query,
                        const QString &fieldId, const SentRequest &sent = {}) const;
};
