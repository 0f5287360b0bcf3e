#pragma once

#include "site/ManagedRecord.h"

#include <QString>

#include <optional>

// The signed-in user's profile and notification state. One record in normal use; a fresh
// record has every text absent and every Boolean false.
class UserDetails : public ManagedRecord {
public:
    static QString entity() { return QStringLiteral("UserDetails"); }

    std::optional<QString> accountId;
    bool agentForPortal = false;
    bool canAdministerJIRA = false;
    bool isNotificationEnabled = false;
    bool isUserAdmin = false;
    std::optional<QString> profileImage;
    bool switchIsOn = false;
    std::optional<QString> userInfodisplayName;
    std::optional<QString> userInfoemail;
    std::optional<QString> userInfokey;
    std::optional<QString> userInfouserNames;

    QString entityName() const override { return entity(); }
    QList<Attribute> attributes() const override;
    QVariantList attributeValues() const override;
    void setAttributeValues(const QVariantList &values) override;
};
