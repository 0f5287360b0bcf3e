/*
 * Turns address text into a lower-case site address with a scheme. Both normalising functions
 * share siteAddressPart and differ only in the scheme they add.
 */
#include "session/LoginFunctions.h"

QString LoginFunctions::droppingTrailingSlash(const QString &text)
{
    return text.endsWith(u'/') ? text.chopped(1) : text;
}

QString LoginFunctions::siteAddressPart(const QString &text)
{
    // Lower-casing comes before the search so that the portal path is found in any capitalisation:
    // "Host/ServiceDesk/Customer/portals" becomes "host".
    QString address = droppingTrailingSlash(text.trimmed().toLower());
    const qsizetype portal = address.indexOf(u"/servicedesk/customer");
    if (portal >= 0)
        address.truncate(portal);
    return address;
}

// Only a scheme at the very start counts: a host such as "myhttpsdesk.com" has none.
bool LoginFunctions::hasScheme(const QString &text)
{
    return text.startsWith(u"http:") || text.startsWith(u"https:");
}

QString LoginFunctions::normalisedHTTPSURL(const QString &text)
{
    const QString address = siteAddressPart(text);
    // An address that already starts with "http:" keeps it here and is not raised to https.
    return hasScheme(address) ? address : QStringLiteral("https://") + address;
}

QString LoginFunctions::normalisedHTTPURL(const QString &text)
{
    const QString address = siteAddressPart(text);
    return hasScheme(address) ? address : QStringLiteral("http://") + address;
}
