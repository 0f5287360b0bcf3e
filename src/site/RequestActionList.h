#pragma once

#include "platform/core/Json.h"
#include "site/DefaultDataHolder.h"

#include <QList>
#include <QString>

// The actions a request offers (share, transitions, subscribe or unsubscribe, edit), read
// from its "reqDetails" model, and the keys their rows carry.
class RequestActionList {
public:
    RequestActionList() = delete;

    static QString shareRequestKey() { return QStringLiteral("com.atlassian.servicedesk:cr-share-request"); }
    static QString subscribeKey() { return QStringLiteral("com.atlassian.servicedesk:cr-subscribe-notification"); }
    static QString unsubscribeKey() { return QStringLiteral("com.atlassian.servicedesk:cr-unsubscribe-notification"); }
    static QString transitionKey() { return QStringLiteral("js-trigger-customer-transition"); }

    // The actions after actions: a cloud site's plain keys (sharing, transitions, exactly
    // one of subscribe and unsubscribe), a server site's first section of request actions,
    // led by "edit" when editable. The site's kind comes from the stored sign-in. Details
    // without entries leave actions as they are.
    static QList<DefaultDataHolder> parseRequestActions(const platform::Json &reqDetails,
                                                        QList<DefaultDataHolder> actions, bool editable);
    // The same actions led by "edit", as parseRequestActions gives them when editable: for
    // an edit permission that is known only after the actions were read. Unchanged on a
    // cloud site, without a section of request actions, or with "edit" already there.
    static QList<DefaultDataHolder> withEditAction(const platform::Json &reqDetails, QList<DefaultDataHolder> actions);
};
