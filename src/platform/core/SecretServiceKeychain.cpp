#include "platform/core/SecretServiceKeychain.h"

#include "platform/core/ModuleLoader.h"
#include "platform/core/PlatformLog.h"
#include "platform/core/TimeLimitedKeychain.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>

namespace platform {

namespace {

const QString kSecretServiceName = QStringLiteral("org.freedesktop.secrets");

} // namespace

ModuleLoader &SecretServiceKeychain::loader()
{
    static ModuleLoader loader(QStringLiteral("kelvaron-keychain"), QStringLiteral("KELVARON_KEYCHAIN_MODULE"),
                               QStringLiteral(KelvaronKeychainModule_iid), QStringLiteral("keyring"));
    return loader;
}

SecretServiceKeychain::SecretServiceKeychain(qint64 timeoutMs, Clock *clock, QObject *parent)
    : Keychain(parent), timeoutMs_(timeoutMs), clock_(clock)
{
}

Keychain::Secret SecretServiceKeychain::readPassword(const QString &service, const QString &account)
{
    return submit<QString>(KeychainModule::Operation::Read, service, account, {},
                           [](const KeychainModule::Outcome &outcome) { return outcome.secret; });
}

Keychain::Done SecretServiceKeychain::writePassword(const QString &service, const QString &account,
                                                    const QString &password)
{
    return submit<bool>(KeychainModule::Operation::Write, service, account, password,
                        [](const KeychainModule::Outcome &) { return true; });
}

Keychain::Done SecretServiceKeychain::deletePassword(const QString &service, const QString &account)
{
    return submit<bool>(KeychainModule::Operation::Delete, service, account, {},
                        [](const KeychainModule::Outcome &) { return true; });
}

template <typename T>
Promise<T, KeychainError> SecretServiceKeychain::submit(KeychainModule::Operation operation, const QString &service,
                                                        const QString &account, const QString &password,
                                                        std::function<T(const KeychainModule::Outcome &)> finish)
{
    std::optional<KeychainError> failure = unavailable();
    KeychainModule *keyring = failure ? nullptr : module(&failure);
    if (failure) {
        qCWarning(lcPlatformKeychain) << "keychain unavailable:" << failure->message;
        return Promise<T, KeychainError>::rejected(*failure);
    }
    auto [job, resolver] = Promise<T, KeychainError>::pending();
    const auto limited = TimeLimitedKeychain::limit(job, TimeLimitedKeychain::clockOr(clock_), timeoutMs_, this);
    queue_.push_back(Queued{
            [limited] { return limited.isPending(); },
            [this, keyring, operation, service, account, password, finish = std::move(finish), resolver = resolver] {
                keyring->start(operation, service, account, password, this,
                               [this, service, finish, resolver](const KeychainModule::Outcome &outcome) {
                                   if (!outcome.failure) {
                                       resolver.fulfil(finish(outcome));
                                   } else {
                                       if (outcome.failure->code != KeychainError::Code::NotFound)
                                           qCWarning(lcPlatformKeychain).nospace()
                                                   << "keychain job for " << service << " failed ("
                                                   << int(outcome.failure->code) << "): " << outcome.failure->message;
                                       resolver.reject(*outcome.failure);
                                   }
                                   busy_ = false;
                                   pump();
                               });
            }});
    pump();
    return limited;
}

KeychainModule *SecretServiceKeychain::module(std::optional<KeychainError> *failure)
{
    if (KeychainModule *found = loader().module<KeychainModule>())
        return found;
    *failure = KeychainError{KeychainError::Code::NoBackend,
                             QStringLiteral("The keyring module could not be loaded: ") + loader().failure()};
    return nullptr;
}

void SecretServiceKeychain::pump()
{
    while (!busy_ && !queue_.empty()) {
        Queued next = std::move(queue_.front());
        queue_.pop_front();
        if (!next.stillWanted())
            continue;
        busy_ = true;
        next.start();
    }
}

std::optional<KeychainError> SecretServiceKeychain::unavailable()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        const QString reason = bus.lastError().message();
        return KeychainError{KeychainError::Code::NoBackend,
                             QStringLiteral("No session bus to reach a keyring%1")
                                     .arg(reason.isEmpty() ? QString() : QStringLiteral(": ") + reason)};
    }
    // Asked of the bus itself, which answers at once; the keyring is only asked by jobs.
    if (!serviceSeen_) {
        QDBusConnectionInterface *daemon = bus.interface();
        const QDBusReply<bool> running = daemon->isServiceRegistered(kSecretServiceName);
        if (running.isValid() && running.value()) {
            serviceSeen_ = true;
        } else {
            const QDBusReply<QStringList> startable = daemon->activatableServiceNames();
            serviceSeen_ = startable.isValid() && startable.value().contains(kSecretServiceName);
        }
    }
    if (!serviceSeen_)
        return KeychainError{KeychainError::Code::NoBackend,
                             QStringLiteral("No secret service (such as gnome-keyring) on the session bus")};
    return std::nullopt;
}

} // namespace platform
