#include "site/UserDetails.h"

QList<ManagedRecord::Attribute> UserDetails::attributes() const
{
    return {
        {QStringLiteral("accountId"), AttributeKind::Text},
        {QStringLiteral("agentForPortal"), AttributeKind::Boolean},
        {QStringLiteral("canAdministerJIRA"), AttributeKind::Boolean},
        {QStringLiteral("isNotificationEnabled"), AttributeKind::Boolean},
        {QStringLiteral("isUserAdmin"), AttributeKind::Boolean},
        {QStringLiteral("profileImage"), AttributeKind::Text},
        {QStringLiteral("switchIsOn"), AttributeKind::Boolean},
        {QStringLiteral("userInfodisplayName"), AttributeKind::Text},
        {QStringLiteral("userInfoemail"), AttributeKind::Text},
        {QStringLiteral("userInfokey"), AttributeKind::Text},
        {QStringLiteral("userInfouserNames"), AttributeKind::Text},
    };
}

QVariantList UserDetails::attributeValues() const
{
    return {fromText(accountId),
            QVariant(agentForPortal),
            QVariant(canAdministerJIRA),
            QVariant(isNotificationEnabled),
            QVariant(isUserAdmin),
            fromText(profileImage),
            QVariant(switchIsOn),
            fromText(userInfodisplayName),
            fromText(userInfoemail),
            fromText(userInfokey),
            fromText(userInfouserNames)};
}

void UserDetails::setAttributeValues(const QVariantList &values)
{
    const auto at = [&values](int i) { return i < values.size() ? values.at(i) : QVariant(); };
    accountId = toText(at(0));
    agentForPortal = toBoolean(at(1));
    canAdministerJIRA = toBoolean(at(2));
    isNotificationEnabled = toBoolean(at(3));
    isUserAdmin = toBoolean(at(4));
    profileImage = toText(at(5));
    switchIsOn = toBoolean(at(6));
    userInfodisplayName = toText(at(7));
    userInfoemail = toText(at(8));
    userInfokey = toText(at(9));
    userInfouserNames = toText(at(10));
}
