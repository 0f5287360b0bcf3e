#pragma once

#include "platform/core/Promise.h"

#include <QObject>
#include <QString>

namespace platform {

struct KeychainError {
    enum class Code { NotFound, NoBackend, TimedOut, AccessDenied, Other };
    Code code = Code::Other;
    QString message;
};

// Generic password items (service + account -> secret), asynchronous because a real
// keyring may take its time or never answer.
class Keychain : public QObject {
    Q_OBJECT
public:
    using Done = Promise<bool, KeychainError>;
    using Secret = Promise<QString, KeychainError>;

    using QObject::QObject;
    ~Keychain() override = default;

    virtual Secret readPassword(const QString &service, const QString &account) = 0;
    virtual Done writePassword(const QString &service, const QString &account, const QString &password) = 0;
    // Deleting an item that does not exist succeeds.
    virtual Done deletePassword(const QString &service, const QString &account) = 0;
};

} // namespace platform
