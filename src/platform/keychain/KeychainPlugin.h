#pragma once

#include "platform/core/KeychainModule.h"

#include <QObject>

namespace platform {

// The entry object of the keyring module, found by the app's SecretServiceKeychain.
class KeychainPlugin final : public QObject, public KeychainModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KelvaronKeychainModule_iid)
    Q_INTERFACES(platform::KeychainModule)
public:
    void start(Operation operation, const QString &service, const QString &account, const QString &secret,
               QObject *context, std::function<void(const Outcome &)> done) override;
};

} // namespace platform
