#pragma once

#include "platform/core/Keychain.h"

#include <QMap>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

// A keychain held in memory, for tests and for callers that must not touch the user's
// keyring. It can also act like a broken keyring (every job fails with a given code) or a
// locked one whose prompt nobody sees (jobs wait until setHang(false) lets them through).
class MemoryKeychain final : public Keychain {
    Q_OBJECT
public:
    using Keychain::Keychain;

    Secret readPassword(const QString &service, const QString &account) override;
    Done writePassword(const QString &service, const QString &account, const QString &password) override;
    Done deletePassword(const QString &service, const QString &account) override;

    // Every job from now on (and every held one when it is let through) fails with code;
    // std::nullopt makes the keychain work again.
    void setFailure(std::optional<KeychainError::Code> code) { failure_ = code; }
    // While hanging, jobs are held without an answer; ending the hang runs and answers
    // them in the order they came, as a keyring unlocked late would.
    void setHang(bool hang);
    int heldJobs() const { return int(held_.size()); }

    bool contains(const QString &service, const QString &account) const { return items_.contains({service, account}); }
    int itemCount() const { return int(items_.size()); }

private:
    template <typename T>
    Promise<T, KeychainError> run(std::function<std::optional<KeychainError>(T &)> job);

    QMap<std::pair<QString, QString>, QString> items_;
    std::optional<KeychainError::Code> failure_;
    bool hang_ = false;
    std::vector<std::function<void()>> held_;
};

} // namespace platform
