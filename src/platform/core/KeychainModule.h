#pragma once

#include "platform/core/Keychain.h"

#include <QString>
#include <QtPlugin>

#include <functional>
#include <optional>

class QObject;

namespace platform {

// The entry of the keyring module, which runs one Secret Service job through QtKeychain.
// Only this header is shared by the app and the module, so it holds no QtKeychain type;
// queueing, time-outs and the question whether a keyring exists at all stay with the
// app's SecretServiceKeychain.
class KeychainModule {
public:
    enum class Operation { Read, Write, Delete };

    // A job's end: the secret read (empty for a write or delete), or why it failed. Deleting
    // an item that does not exist ends without failure.
    struct Outcome {
        QString secret;
        std::optional<KeychainError> failure;
    };

    virtual ~KeychainModule() = default;

    // Starts one job on the application's thread; done is called once, on that thread, while
    // context lives. The job is never stored in clear when no keyring takes it.
    virtual void start(Operation operation, const QString &service, const QString &account, const QString &secret,
                       QObject *context, std::function<void(const Outcome &)> done) = 0;
};

} // namespace platform

#define KelvaronKeychainModule_iid "org.kelvaron.platform.KeychainModule/1"
Q_DECLARE_INTERFACE(platform::KeychainModule, KelvaronKeychainModule_iid)
