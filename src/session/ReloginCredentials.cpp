#include "session/ReloginCredentials.h"

#include "platform/core/Services.h"
#include "platform/core/UserDefaults.h"

namespace {

platform::KeychainError missing(const QString &what)
{
    return platform::KeychainError{platform::KeychainError::Code::NotFound, what};
}

} // namespace

ReloginCredentials::Read ReloginCredentials::read()
{
    const platform::Services &services = platform::Services::current();
    const QString userName = services.defaults ? services.defaults->stringValue(userNameKey()) : QString();
    if (userName.isEmpty())
        return Read::rejected(missing(QStringLiteral("no stored user name")));
    if (!services.keychain)
        return Read::rejected(platform::KeychainError{platform::KeychainError::Code::NoBackend, QStringLiteral("no keychain")});
    auto [promise, resolver] = Read::pending();
    services.keychain->readPassword(keychainService(), passwordAccount())
        .observe([resolver = resolver, userName](const platform::Settled<QString, platform::KeychainError> &outcome) {
            if (outcome.error)
                resolver.reject(*outcome.error);
            else if (outcome.value->isEmpty())
                resolver.reject(missing(QStringLiteral("no stored password")));
            else
                resolver.fulfil(Stored{userName, *outcome.value});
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
    return services.keychain->writePassword(keychainService(), passwordAccount(), password);
}

platform::Keychain::Done ReloginCredentials::forget()
{
    const platform::Services &services = platform::Services::current();
    if (services.defaults)
        services.defaults->remove(userNameKey());
    if (!services.keychain)
        return platform::Keychain::Done::resolved(true);
    return services.keychain->deletePassword(keychainService(), passwordAccount());
}
