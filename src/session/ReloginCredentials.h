#pragma once

#include "platform/core/Keychain.h"
#include "platform/core/Promise.h"

#include <QString>

// The credentials a silent re-login signs in with: the user name in the user default
// "userNameLoggedIn", the password in the keychain, one item per site and user, never in a
// file. Written after a successful sign-in or sign-up, read by every silent re-login and
// forgotten at sign-out. A password an older version kept under its one fixed account moves
// to the item of the stored site and user when it is first read.
class ReloginCredentials {
public:
    struct Stored {
        QString userName;
        QString password;
    };
    using Read = platform::Promise<Stored, platform::KeychainError>;

    ReloginCredentials() = delete;

    static QString userNameKey() { return QStringLiteral("userNameLoggedIn"); }
    // The keychain account of the password kept for a site and user.
    static QString accountFor(const QString &siteAddress, const QString &userName);
    // The one account older versions kept the password under, whatever the site or user.
    static QString legacyPasswordAccount() { return QStringLiteral("passwordLoggedIn"); }
    static QString keychainService() { return QStringLiteral("kelvaron"); }

    // Both parts. Rejects with NotFound only when either is missing or empty; a keychain
    // that fails (locked, timed out, no secret service) rejects with its own code, since
    // the credentials may well still be there.
    static Read read();
    // Stores both, the password for the stored site; the promise tells whether the keychain
    // took the password.
    static platform::Keychain::Done write(const QString &userName, const QString &password);
    // Removes the user name at once and asks the keychain to delete the password. Called
    // while the stored site and user are still known.
    static platform::Keychain::Done forget();
};
