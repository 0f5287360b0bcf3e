#pragma once

#include "site/RestCall.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <optional>

class UserDetails;

// A call to the companion component of the signed-in site. On a server site it is a plugin
// of the site itself, under "/plugins/servlet/tulmec", and is called with the customer's
// session; on a cloud site it is the maker's hosted service (the setting companionBaseURL),
// which gets no cookie of the site, whatever the cookie jar holds for its host.
class CompanionCall {
public:
    using QueryItems = QList<QPair<QString, QString>>;

    // The site address as stored; user may be null (no user record).
    CompanionCall(const QString &siteAddress, const UserDetails *user);

    bool isCloud() const { return cloud_; }
    // The user the companion knows the calls by: the account id on a cloud site, the user
    // key on a server site; none when the user has no such key.
    std::optional<QString> userKey() const { return userKey_; }
    // What a cloud call adds after its own values: the site it is about and, for a customer,
    // that it is one. Nothing on a server site.
    QueryItems siteItems() const;

    // path ("/Customer") appended to the companion's base, each query value encoded on
    // its own. Invalid when there is no base to call.
    QUrl url(const QString &path, const QueryItems &query) const;
    // The call to url, with the cookie rules of the site type.
    RestCall call(QObject *context, const QByteArray &method, const QUrl &url) const;

    static QString servletPath() { return QStringLiteral("/plugins/servlet/tulmec"); }

private:
    QString site_;
    bool cloud_ = false;
    bool agent_ = false;
    std::optional<QString> userKey_;
};
