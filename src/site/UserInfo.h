#pragma once

#include "site/ManagedRecord.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The signed-in site and its session. One record in normal use; a fresh record has every
// text absent and every Boolean false.
class UserInfo : public ManagedRecord {
public:
    static QString entity() { return QStringLiteral("UserInfo"); }

    std::optional<QString> addonVersion;
    // Encoded authorisation header of a sign-in made by an old version of the app. Only
    // its presence matters: it marks a login that must be signed out.
    std::optional<QByteArray> header;
    bool isLoggedIn = false;
    bool isSSO = false;
    std::optional<QString> jira_version;
    std::optional<QString> sSOLoginURL;
    std::optional<QString> url;
    std::optional<QString> userName;

    QString entityName() const override { return entity(); }
    QList<Attribute> attributes() const override;
    QVariantList attributeValues() const override;
    void setAttributeValues(const QVariantList &values) override;
};
