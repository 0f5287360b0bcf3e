#include "site/UserInfo.h"

QList<ManagedRecord::Attribute> UserInfo::attributes() const
{
    return {
        {QStringLiteral("addonVersion"), AttributeKind::Text},
        {QStringLiteral("header"), AttributeKind::Object},
        {QStringLiteral("isLoggedIn"), AttributeKind::Boolean},
        {QStringLiteral("isSSO"), AttributeKind::Boolean},
        {QStringLiteral("jira_version"), AttributeKind::Text},
        {QStringLiteral("sSOLoginURL"), AttributeKind::Text},
        {QStringLiteral("url"), AttributeKind::Text},
        {QStringLiteral("userName"), AttributeKind::Text},
    };
}

QVariantList UserInfo::attributeValues() const
{
    return {fromText(addonVersion), fromObject(header),     QVariant(isLoggedIn), QVariant(isSSO),
            fromText(jira_version), fromText(sSOLoginURL), fromText(url),        fromText(userName)};
}

void UserInfo::setAttributeValues(const QVariantList &values)
{
    const auto at = [&values](int i) { return i < values.size() ? values.at(i) : QVariant(); };
    addonVersion = toText(at(0));
    header = toObject(at(1));
    isLoggedIn = toBoolean(at(2));
    isSSO = toBoolean(at(3));
    jira_version = toText(at(4));
    sSOLoginURL = toText(at(5));
    url = toText(at(6));
    userName = toText(at(7));
}
