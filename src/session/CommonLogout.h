#pragma once

#include <QString>

// Ends the session on this device: saved cookies, the user defaults (all but
// "currentLanguage"), both records, the HTTP client's cookies and downloaded attachments
// go, the badge drops to 0, siteAddress is kept under "DefaultURL" for the next sign-in,
// and the window starts again at the launch router ("Main"). Contacts no server.
class CommonLogout {
public:
    CommonLogout() = delete;

    // False when the signed-out state could not be stored even after a retry; the
    // session's secrets and cookies are gone all the same.
    static bool logout(const QString &siteAddress);
};
