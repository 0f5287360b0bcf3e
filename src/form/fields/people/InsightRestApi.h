#pragma once

#include "form/fields/people/PickerRestApi.h"
#include "platform/core/Json.h"
#include "site/SentRequest.h"

#include <QString>

#include <optional>

class QObject;

// The Insight asset add-on's calls behind the asset-object fields: a field's default objects
// for a request type and the two object searches. Which search a field uses is its caller's
// choice. Ids travel as encoded path segments, query values form-encoded one by one (a space
// as "+", a typed "+" as %2B), so none of them can change the address asked for.
class InsightRestApi : public PickerRestApi {
public:
    // GET <site>/rest/insight_servicedesk/1.0/servicedesk/<field>/<type>/defaultValue. Writes
    // no INFO entries.
    RestPromise getInsightDefaultValue(QObject *context, const QString &fieldId, const QString &requestTypeId,
                                       const SentRequest &sent = {}) const;

    // POST <site>/rest/insight_servicedesk/1.0/<path>/<type>/objects, the path being the text
    // under "resourcePathServiceDesk" of resourcePath split at "/". The body: "currentProject",
    // "customFieldId", "query" and "parentKeys" only when given, and "customFieldRequestFields"
    // copied from resourcePath when it is an array. Without a path it sends nothing.
    RestPromise getInsightObjectsServiceDesk(QObject *context, const platform::Json &resourcePath,
                                             const QString &requestTypeId, const QString &projectId,
                                             const QString &fieldId, const std::optional<QString> &query,
                                             const std::optional<QString> &parentKeys,
                                             const SentRequest &sent = {}) const;

    // GET <site>/rest/insight/1.0/servicedesk/<type>/objects?query=&customFieldId=, or, whenever
    // parent keys are given (an empty text too), .../referencedobjects?query=&parentKeys=
    // &customFieldId=. An absent query is an empty one.
    RestPromise getInsightObjects(QObject *context, const std::optional<QString> &parentKeys,
                                  const QString &requestTypeId, const std::optional<QString> &query,
                                  const QString &fieldId, const SentRequest &sent = {}) const;
};
