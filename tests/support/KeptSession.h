#pragma once

#include "platform/core/CookieJar.h"
#include "platform/core/HttpClient.h"
#include "platform/core/MemoryKeychain.h"
#include "platform/core/Services.h"
#include "platform/core/UserDefaults.h"
#include "site/SavedSession.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QVariantList>

#include <optional>

// The kept session as the test's keychain and preferences hold it, and what a new process
// of the app starts with. For tests of the site layer and above.
namespace KeptSession {

// The list the keychain item named by the "savedSession" mark holds; nothing without either.
inline std::optional<QVariantList> inKeyring(platform::MemoryKeychain &keychain)
{
    platform::UserDefaults *defaults = platform::Services::current().defaults;
    const QString account = defaults ? defaults->stringValue(SavedSession::markerKey()) : QString();
    if (account.isEmpty())
        return std::nullopt;
    // The memory keychain answers at once (unless told to hang).
    const platform::Keychain::Secret item = keychain.readPassword(SavedSession::keychainService(), account);
    if (!item.isFulfilled())
        return std::nullopt;
    return QJsonDocument::fromJson(item.value()->toUtf8()).array().toVariantList();
}

// A new run: nothing read from the keyring yet and an empty cookie jar; the keyring and the
// files stay.
inline void restart()
{
    delete SavedSession::current();
    if (platform::HttpClient *http = platform::Services::current().http)
        http->cookieJar()->clear();
}

} // namespace KeptSession
