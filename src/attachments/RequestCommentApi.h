#pragma once

#include "site/RestApi.h"

#include <QString>

// The site's own call for a comment on a request: a comment without files goes here, since
// the attach call refuses a body without temporary file ids.
class RequestCommentApi : public RestApi {
public:
    // POST /rest/servicedeskapi/request/<key or id>/comment {"body": text, "public": true}:
    // a customer's comment is always public. The text is sent as it is, an empty one too.
    RestPromise postComment(QObject *context, const QString &issueIdOrKey, const QString &text) const;
};
