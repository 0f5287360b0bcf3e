#pragma once

#include "platform/core/Json.h"

#include <QList>
#include <QNetworkCookie>

// A JSON answer of any status that its caller judges: the body with the status and the
// live cookies the answer set (each under the domain it may have), which the caller saves
// only once the answer proves a session.
struct JudgedAnswer {
    int status = 0;
    platform::Json json;
    QList<QNetworkCookie> cookies;

    bool isSuccessStatus() const { return status >= 200 && status < 300; }
};
