#include "platform/core/SecretServiceKeychain.h"

#include "platform/core/PlatformLog.h"
#include "platform/core/TimeLimitedKeychain.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>

#include <qt6keychain/keychain.h>

namespace platform {

namespace {

const QString kSecretServiceName = QStringLiteral("org.freedesktop.secrets");

KeychainError::Code codeOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::EntryNotFound:
        return KeychainError::Code::NotFound;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        return KeychainError::Code::AccessDenied;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return KeychainError::Code::NoBackend;
    default:
        return KeychainError::Code::Other;
    }
}

QKeychain::Job *prepared(QKeychain::Job *job, const QString &account)
{
    job->setKey(account);
    // A keyring that is missing must never turn into a settings file with the secret in clear.
    job->setInsecureFallback(false);
    // Deleted by QtKeychain once finished, never earlier: the keyring library keeps a raw
    // pointer to a running job, so a job that timed out is left to finish on its own.
    job->setAutoDelete(true);
    return job;
}

QKeychain::Job *makeRead(const QString &service, const QString &account, const QString &)
{
    return prepared(new QKeychain::ReadPasswordJob(service), account);
}

QKeychain::Job *makeWrite(const QString &service, const QString &account, const QString &password)
{
    auto *job = new QKeychain::WritePasswordJob(service);
    job->setTextData(password);
    return prepared(job, account);
}

QKeychain::Job *makeDelete(const QString &service, const QString &account, const QString &)
{
    return prepared(new QKeychain::DeletePasswordJob(service), account);
}

} // namespace

SecretServiceKeychain::SecretServiceKeychain(qint64 timeoutMs, Clock *clock, QObject *parent)
    : Keychain(parent), timeoutMs_(timeoutMs), clock_(clock)
{
}

Keychain::Secret SecretServiceKeychain::readPassword(const QString &service, const QString &account)
{
    return submit<QString>(&makeRead, service, account, {},
                           [](QKeychain::Job *job, QString &out) -> std::optional<KeychainError> {
                               out = static_cast<QKeychain::ReadPasswordJob *>(job)->textData();
                               return std::nullopt;
                           });
}

Keychain::Done SecretServiceKeychain::writePassword(const QString &service, const QString &account,
                                                    const QString &password)
{
    return submit<bool>(&makeWrite, service, account, password,
                        [](QKeychain::Job *, bool &out) -> std::optional<KeychainError> {
                            out = true;
                            return std::nullopt;
                        });
}

Keychain::Done SecretServiceKeychain::deletePassword(const QString &service, const QString &account)
{
    return submit<bool>(&makeDelete, service, account, {},
                        [](QKeychain::Job *, bool &out) -> std::optional<KeychainError> {
                            out = true;
                            return std::nullopt;
                        });
}

template <typename T>
Promise<T, KeychainError> SecretServiceKeychain::submit(
        QKeychain::Job *(*make)(const QString &, const QString &, const QString &), const QString &service,
        const QString &account, const QString &password,
        std::function<std::optional<KeychainError>(QKeychain::Job *, T &)> finish)
{
    if (auto error = unavailable()) {
        qCWarning(lcPlatformKeychain) << "keychain unavailable:" << error->message;
        return Promise<T, KeychainError>::rejected(*error);
    }
    auto [job, resolver] = Promise<T, KeychainError>::pending();
    const auto limited = TimeLimitedKeychain::limit(job, TimeLimitedKeychain::clockOr(clock_), timeoutMs_, this);
    const bool isDelete = make == &makeDelete;
    queue_.push_back(Queued{
            [limited] { return limited.isPending(); },
            [this, make, service, account, password, isDelete, finish = std::move(finish), resolver = resolver] {
                QKeychain::Job *keychainJob = make(service, account, password);
                connect(keychainJob, &QKeychain::Job::finished, this,
                        [this, service, isDelete, finish, resolver](QKeychain::Job *done) {
                            const QKeychain::Error error = done->error();
                            if (error == QKeychain::NoError || (isDelete && error == QKeychain::EntryNotFound)) {
                                T out{};
                                if (auto failed = finish(done, out))
                                    resolver.reject(*failed);
                                else
                                    resolver.fulfil(std::move(out));
                            } else {
                                const KeychainError failure{codeOf(error), done->errorString()};
                                if (failure.code != KeychainError::Code::NotFound)
                                    qCWarning(lcPlatformKeychain).nospace()
                                            << "keychain job for " << service << " failed (" << int(error)
                                            << "): " << failure.message;
                                resolver.reject(failure);
                            }
                            busy_ = false;
                            pump();
                        });
                keychainJob->start();
            }});
    pump();
    return limited;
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
