#include "platform/keychain/KeychainPlugin.h"

#include <qt6keychain/keychain.h>

namespace platform {

namespace {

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

QKeychain::Job *made(KeychainModule::Operation operation, const QString &service, const QString &secret)
{
    switch (operation) {
    case KeychainModule::Operation::Read:
        return new QKeychain::ReadPasswordJob(service);
    case KeychainModule::Operation::Write: {
        auto *job = new QKeychain::WritePasswordJob(service);
        job->setTextData(secret);
        return job;
    }
    case KeychainModule::Operation::Delete:
        break;
    }
    return new QKeychain::DeletePasswordJob(service);
}

} // namespace

void KeychainPlugin::start(Operation operation, const QString &service, const QString &account,
                           const QString &secret, QObject *context, std::function<void(const Outcome &)> done)
{
    QKeychain::Job *job = made(operation, service, secret);
    job->setKey(account);
    // A keyring that is missing must never turn into a settings file with the secret in clear.
    job->setInsecureFallback(false);
    // Deleted by QtKeychain once finished, never earlier: the keyring library keeps a raw
    // pointer to a running job, so a job that timed out is left to finish on its own.
    job->setAutoDelete(true);
    connect(job, &QKeychain::Job::finished, context, [operation, done = std::move(done)](QKeychain::Job *finished) {
        Outcome outcome;
        const QKeychain::Error error = finished->error();
        if (error == QKeychain::NoError) {
            if (operation == Operation::Read)
                outcome.secret = static_cast<QKeychain::ReadPasswordJob *>(finished)->textData();
        } else if (!(operation == Operation::Delete && error == QKeychain::EntryNotFound)) {
            outcome.failure = KeychainError{codeOf(error), finished->errorString()};
        }
        done(outcome);
    });
    job->start();
}

} // namespace platform
