#pragma once

#include <QLocale>
#include <QString>

#include <optional>

// What the speech button reports to its host when a recording or its transcript cannot be
// had. Which fields are set depends on the kind.
class SFButtonError {
public:
    enum class Kind {
        authorization,   // a permission is missing (the desktop asks none today)
        cancelled,       // reason: user or notFound
        invalid,         // locale: no recogniser exists for it
        unknown,         // error: a sound or recognition call failed
        recording,       // the recording did not finish
        notAvailable,    // the recogniser cannot be used now
    };
    enum class AuthorizationReason { usageDescription, denied, restricted };
    enum class CancellationReason { user, notFound };

    static SFButtonError cancelled(CancellationReason reason);
    static SFButtonError invalid(const QLocale &locale);
    static SFButtonError unknown(const QString &error);
    static SFButtonError recording();
    static SFButtonError notAvailable();

    Kind kind() const { return kind_; }
    std::optional<CancellationReason> cancellationReason() const { return cancellation_; }
    std::optional<AuthorizationReason> authorizationReason() const { return authorization_; }
    // The locale of an invalid report.
    QLocale locale() const { return locale_; }
    // The platform's words for an unknown failure.
    QString error() const { return error_; }

    bool operator==(const SFButtonError &other) const
    {
        return kind_ == other.kind_ && cancellation_ == other.cancellation_ && authorization_ == other.authorization_
               && locale_ == other.locale_ && error_ == other.error_;
    }

private:
    explicit SFButtonError(Kind kind) : kind_(kind) {}

    Kind kind_;
    std::optional<CancellationReason> cancellation_;
    std::optional<AuthorizationReason> authorization_;
    QLocale locale_ = QLocale::c();
    QString error_;
};
