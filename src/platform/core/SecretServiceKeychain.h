#pragma once

#include "platform/core/Clock.h"
#include "platform/core/Keychain.h"
#include "platform/core/KeychainModule.h"

#include <deque>
#include <functional>
#include <optional>

namespace platform {

class ModuleLoader;

// The user's keyring through the freedesktop Secret Service (gnome-keyring, KeePassXC,
// KWallet's bridge) on the session bus, by way of QtKeychain. QtKeychain comes from the
// keyring module (libkelvaron-keychain.so), loaded with the first job, so a start that asks
// nothing of the keyring does not map it; without the module every job fails with NoBackend.
//
// Never falls back to storing secrets in clear: without a session bus or without a secret
// service every job fails at once with NoBackend. Every job has a time-out (see
// TimeLimitedKeychain for why), counted from the call.
//
// QtKeychain runs one job at a time for the whole process, and a job waiting on a locked
// keyring cannot be taken back (the keyring library holds on to it), so jobs are queued
// here: one that times out while still queued is dropped and never reaches the keyring;
// one already handed over may still complete later, unseen.
class SecretServiceKeychain final : public Keychain {
    Q_OBJECT
public:
    static constexpr qint64 kDefaultTimeoutMs = 10'000;

    // A null clock means the clock of Services at the time of each job.
    explicit SecretServiceKeychain(qint64 timeoutMs = kDefaultTimeoutMs, Clock *clock = nullptr,
                                   QObject *parent = nullptr);

    Secret readPassword(const QString &service, const QString &account) override;
    Done writePassword(const QString &service, const QString &account, const QString &password) override;
    Done deletePassword(const QString &service, const QString &account) override;

    qint64 timeoutMs() const { return timeoutMs_; }

    // The loader of the keyring module: tests and packagers point it elsewhere.
    static ModuleLoader &loader();

private:
    struct Queued {
        std::function<bool()> stillWanted;
        std::function<void()> start;
    };

    template <typename T>
    Promise<T, KeychainError> submit(KeychainModule::Operation operation, const QString &service,
                                     const QString &account, const QString &password,
                                     std::function<T(const KeychainModule::Outcome &)> finish);
    std::optional<KeychainError> unavailable();
    KeychainModule *module(std::optional<KeychainError> *failure);
    void pump();

    qint64 timeoutMs_;
    Clock *clock_;
    bool serviceSeen_ = false;
    bool busy_ = false;
    std::deque<Queued> queue_;
};


} // namespace platform
