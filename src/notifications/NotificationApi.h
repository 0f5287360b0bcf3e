#pragma once

#include "site/RestApi.h"

#include <QObject>
#include <QString>

// Reads one page of the signed-in user's notification history from the companion
// component. The owner moves the page between calls: startLimit is the index of the first
// notification, endLimit how many a page holds (a count, sent as "limit").
class NotificationApi : public RestApi {
public:
    int startLimit = 0;
    int endLimit = 0;

    // The query of the history call, values encoded, or the empty text when it would name
    // no user.
    QString historyQuery() const;

    // Any JSON the companion answers with (an answer of 204 or 205 without a body is null);
    // handlers run while context lives.
    RestPromise getNotificationsHistory(QObject *context) const;
};
