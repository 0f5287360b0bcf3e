#pragma once

#include "site/RestApi.h"

// The REST client of the request details screen.
class DetailApi : public RestApi {
public:
    // A call of the details client: its successes are logged as the details calls' own.
    static RestCall detailsCall(QObject *context, const QByteArray &method, const QUrl &url);
};
