#pragma once

#include <QString>

// The one normal form of a site address: trimmed, lower case, one trailing "/" dropped,
// cut before the customer-portal path, and with a scheme.
class LoginFunctions {
public:
    LoginFunctions() = delete;

    // "https://" in front unless the text starts with a scheme of its own.
    static QString normalisedHTTPSURL(const QString &text);
    // The same with "http://" as the default scheme; an "https://" address stays so.
    static QString normalisedHTTPURL(const QString &text);
    // The text without one trailing "/".
    static QString droppingTrailingSlash(const QString &text);

private:
    static QString siteAddressPart(const QString &text);
    static bool hasScheme(const QString &text);
};
