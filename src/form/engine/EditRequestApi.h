#pragma once

#include "site/RestApi.h"
#include "site/SentRequest.h"

#include <QString>
#include <QStringList>

class QObject;

// The request-editing add-on's calls about an existing request: its edit metadata and the
// configurations of its fields. The key and the user go into the address and body as data.
class EditRequestApi : public RestApi {
public:
    // GET site + "/rest/jsdutils/1.0/issue/<key>/createmeta".
    RestPromise getEditCreatemeta(QObject *context, const QString &issueKey, const SentRequest &sent = {}) const;
    // POST site + "/rest/jsdutils/1.0/issue" with {"issueKey", "user", "fields"}.
    RestPromise getFieldConfigurations(QObject *context, const QString &issueKey, const QString &user,
                                       const QStringList &fields, const SentRequest &sent = {}) const;
};
