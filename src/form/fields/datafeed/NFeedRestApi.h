#pragma once

#include "platform/core/Json.h"
#include "site/RestApi.h"

#include <QList>
#include <QPair>
#include <QString>

class QObject;

// The data-feed add-on's own calls: the options of a field on a server site (the site's
// REST resource), the same on a cloud site (the add-on's cloud service, the setting
// nFeedCloudServiceURL), and the token a site page carries for that service. Each call
// sends one request, or none when it cannot be made: an address without a host, or a
// header value with a control character, rejects at once (the call base's rule).
class NFeedRestApi : public RestApi {
public:
    // POST site + "/rest/nfeed/3.0/nFeed/field/input/options" with query as the JSON body.
    // Any 2xx JSON body fulfils, a bare value ("true") included.
    RestPromise nFeedOptionApi(QObject *context, const platform::Json &query) const;

    // One dependency of a cloud field that holds a value: the parent's id and its first value.
    using Dependency = QPair<QString, QString>;
    // GET <nFeedCloudServiceURL>/api/items-options/v2/portal/<field>?projectId=<project>
    //     &ticketTypeId=<type>[&parentIds=<d1>,<d2>&<d1>=<v1>&<d2>=<v2>]
    // with "authorization: <authorization>", the header value exactly as the form keeps it.
    // Every id and value is encoded for its place; only the separators stay as they are.
    RestPromise nFeedOptionApiCloud(QObject *context, const QString &fieldId, const QString &projectId,
                                    const QString &ticketTypeId, const QList<Dependency> &dependencies,
                                    const QString &authorization) const;

    // The content of the first <meta name="jwtToken"> of the page's head; the empty text
    // for an empty address (nothing is sent), a page without the tag or a body that is no
    // page. A status outside 2xx rejects.
    Answer<QString> nFeedTokenCloud(QObject *context, const QString &pageURL) const;

    // The query text that follows "&ticketTypeId=<type>" for these dependencies, encoded:
    // "&parentIds=d1,d2&d1=v1&d2=v2", or empty when there are none.
    static QString dependencyQuery(const QList<Dependency> &dependencies);
};
