#include "session/ReloginCredentials.h"

#include "site/CoreDataStack.h"
#include "site/UserInfo.h"
#include "platform/core/Services.h"
#include "platform/core/UserDefaults.h"

#include <QPointer>

namespace {

platform::KeychainError missing(const QString &what)
{
    return platform::KeychainError{platform::KeychainError::Code::NotFound, what};
}

QString reloginCredentialsStoredSite()
{
    const std::shared_ptr<UserInfo> record = CoreDataStack().fetchOrCreate<UserInfo>();
    return record && record->url ? *record->url : QString();
}

QString storedUserName()
{
    const platform::Services &services = platform::Services::current();
    return services.defaults ? services.defaults->stringValue(ReloginCredentials::userNameKey()) : QString();
}

} // namespace

QString ReloginCredentials::accountFor(const QString &siteAddress, const QString &userName)
{
    return QStringLiteral("password %1 %2").arg(siteAddress, userName);
}

ReloginCredentials::Read ReloginCredentials::read()
{
    const platform::Services &services = platform::Services::current();
    const QString userName = storedUserName();
    if (!services.keychain)
        return Read::rejected(platform::KeychainError{platform::KeychainError::Code::NoBackend, QStringLiteral("no keychain")});
    // The keychain of this run; a set of services replaced meanwhile (a test) takes it along.
    QPointer<platform::Keychain> keychain(services.keychain);
    const QString account = accountFor(reloginCredentialsStoredSite(), userName);
    auto [promise, resolver] = Read::pending();
    if (userName.isEmpty()) {
        // Nobody's password is kept (a single sign-on user's never is), but a keyring that
        // is locked may be why the session itself could not be read: it is told as locked,
        // as it is to a user whose password it holds, rather than as credentials gone.
        keychain->readPassword(keychainService(), account)
            .observe([resolver = resolver](const platform::Settled<QString, platform::KeychainError> &outcome) {
                if (outcome.error && outcome.error->code != platform::KeychainError::Code::NotFound)
                    resolver.reject(*outcome.error);
                else
                    resolver.reject(missing(QStringLiteral("no stored user name")));
            });
        return promise;
    }
    keychain->readPassword(keychainService(), account)
        .observe([resolver = resolver, userName, account, keychain](const platform::Settled<QString, platform::KeychainError> &outcome) {
            if (outcome.value && !outcome.value->isEmpty()) {
                resolver.fulfil(Stored{userName, *outcome.value});
                return;
            }
            if (outcome.error && outcome.error->code != platform::KeychainError::Code::NotFound) {
                resolver.reject(*outcome.error);
                return;
            }
            if (!keychain) {
                resolver.reject(missing(QStringLiteral("no stored password")));
                return;
            }
            // Not under its own name yet: an older version's item, moved on this first read.
            keychain->readPassword(keychainService(), legacyPasswordAccount())
                .observe([resolver, userName, account, keychain](const platform::Settled<QString, platform::KeychainError> &legacy) {
                    if (legacy.error) {
                        resolver.reject(legacy.error->code == platform::KeychainError::Code::NotFound
                                            ? missing(QStringLiteral("no stored password"))
                                            : *legacy.error);
                        return;
                    }
                    if (legacy.value->isEmpty()) {
                        resolver.reject(missing(QStringLiteral("no stored password")));
                        return;
                    }
                    const QString password = *legacy.value;
                    // The old item goes only once the new one holds the password.
                    if (keychain)
                        keychain->writePassword(keychainService(), account, password)
                            .observe([keychain](const platform::Settled<bool, platform::KeychainError> &written) {
                                if (written.value && keychain)
                                    keychain->deletePassword(keychainService(), legacyPasswordAccount());
                            });
                    resolver.fulfil(Stored{userName, password});
                });
        });
    return promise;
}

platform::Keychain::Done ReloginCredentials::write(const QString &userName, const QString &password)
{
    const platform::Services &services = platform::Services::current();
    if (services.defaults)
        services.defaults->setString(userNameKey(), userName);
    if (!services.keychain)
        return platform::Keychain::Done::rejected(
            platform::KeychainError{platform::KeychainError::Code::NoBackend, QStringLiteral("no keychain")});
    platform::Keychain *keychain = services.keychain;
    auto done = keychain->writePassword(keychainService(), accountFor(reloginCredentialsStoredSite(), userName), password);
    // An older version's item would otherwise outlive every later sign-out.
    keychain->deletePassword(keychainService(), legacyPasswordAccount());
    return done;
}

platform::Keychain::Done ReloginCredentials::forget()
{
    const platform::Services &services = platform::Services::current();
    const QString account = accountFor(reloginCredentialsStoredSite(), storedUserName());
    if (services.defaults)
        services.defaults->remove(userNameKey());
    if (!services.keychain)
        return platform::Keychain::Done::resolved(true);
    services.keychain->deletePassword(keychainService(), legacyPasswordAccount());
    return services.keychain->deletePassword(keychainService(), account);
}
