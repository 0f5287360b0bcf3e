#include "platform/core/MemoryKeychain.h"

namespace platform {

template <typename T>
Promise<T, KeychainError> MemoryKeychain::run(std::function<std::optional<KeychainError>(T &)> job)
{
    auto [promise, resolver] = Promise<T, KeychainError>::pending();
    auto perform = [this, resolver = resolver, job = std::move(job)] {
        if (failure_) {
            resolver.reject(KeychainError{*failure_, QStringLiteral("Simulated keychain failure")});
            return;
        }
        T result{};
        if (auto error = job(result))
            resolver.reject(*error);
        else
            resolver.fulfil(std::move(result));
    };
    if (hang_)
        held_.push_back(std::move(perform));
    else
        perform();
    return promise;
}

Keychain::Secret MemoryKeychain::readPassword(const QString &service, const QString &account)
{
    return run<QString>([this, key = std::pair(service, account)](QString &out) -> std::optional<KeychainError> {
        const auto it = items_.constFind(key);
        if (it == items_.cend())
            return KeychainError{KeychainError::Code::NotFound, QStringLiteral("No such keychain item")};
        out = *it;
        return std::nullopt;
    });
}

Keychain::Done MemoryKeychain::writePassword(const QString &service, const QString &account, const QString &password)
{
    return run<bool>([this, key = std::pair(service, account), password](bool &out) -> std::optional<KeychainError> {
        items_.insert(key, password);
        out = true;
        return std::nullopt;
    });
}

Keychain::Done MemoryKeychain::deletePassword(const QString &service, const QString &account)
{
    return run<bool>([this, key = std::pair(service, account)](bool &out) -> std::optional<KeychainError> {
        items_.remove(key);
        out = true;
        return std::nullopt;
    });
}

void MemoryKeychain::setHang(bool hang)
{
    hang_ = hang;
    if (hang_)
        return;
    auto pending = std::move(held_);
    held_.clear();
    for (auto &perform : pending)
        perform();
}

} // namespace platform
