/*
 * Turns site text into a base address: trimmed, lower-cased, cut at the portal path and given a
 * default scheme if it has none.
 */
#include "session/loginFunctions.h"

QString loginFunctions::droppingTrailingSlash(const QString &text)
{
    return text.endsWith(u'/') ? text.chopped(1) : text;
}

QString loginFunctions::siteAddressPart(const QString &text)
{
    QString address = droppingTrailingSlash(text.trimmed().toLower());
    const qsizetype portal = address.indexOf(u"/servicedesk/customer");
    // The cut keeps a path before the portal: "Host/jira/servicedesk/customer/portals" gives
    // "host/jira".
    if (portal >= 0)
        address.truncate(portal);
    return address;
}

// Only a scheme at the very start counts: a host such as "myhttpsdesk.com" has none.
bool loginFunctions::hasScheme(const QString &text)
{
    return text.startsWith(u"http:") || text.startsWith(u"https:");
}

// An explicit "http:" stays, so the result is not necessarily https.
QString loginFunctions::normalisedHTTPSURL(const QString &text)
{
    const QString address = siteAddressPart(text);
    return hasScheme(address) ? address : QStringLiteral("https://") + address;
}

QString loginFunctions::normalisedHTTPURL(const QString &text)
{
    const QString address = siteAddressPart(text);
    return hasScheme(address) ? address : QStringLiteral("http://") + address;
}
