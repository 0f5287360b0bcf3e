#pragma once

#include "site/HttpErrorHandler.h"
#include "site/RestApi.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class UserDetails;
class UserInfo;

// The registration of this device's push token with the site's companion component: the
// companion then knows which device to send the user's notifications to (they arrive over
// the app's local socket). registerPushToken() registers the token stored under "token",
// unregisterPushToken() withdraws it, syncPushRegistration() does whichever the user's
// notification switch (switchIsOn) asks for; each records the outcome in the user's
// isNotificationEnabled (in memory, saved with the store's next save).
//
// The calls of one service go out one at a time, in the order asked: a registration and a
// withdrawal in flight together could reach the companion in either order, and the last
// answer would decide the state. Re-synchronisations asked for while a call runs become one
// call after it, which reads the switch when it starts, so it sends the user's latest wish.
// forSignIn() hands every screen of a sign-in the same service, so their calls are in one
// line; a call still waiting when the sign-in ends is not sent.
class NotificationSettings : public QObject,
                             public RestApi,
                             public std::enable_shared_from_this<NotificationSettings> {
    Q_OBJECT
public:
    // message is "error" on failure (none on success), failure the failure value.
    using Completion = std::function<void(const std::optional<QString> &message, bool succeeded,
                                          const std::optional<HttpErrorHandler> &failure)>;
    using Answer = RestApi::Answer<QByteArray>;

    explicit NotificationSettings(QObject *parent = nullptr);
    ~NotificationSettings() override;

    // The service of the stored sign-in: the same one while the stored site record is
    // the same, a new one after a sign-out. It lives while someone holds it or a call of
    // it runs.
    static std::shared_ptr<NotificationSettings> forSignIn();
    // Whether the stored sign-in is still the one this service was made for.
    bool isOfStoredSignIn() const;

    // The query of a registration call, values encoded, or the empty text when the call
    // would name no user or no token. Also asks the push client for its current token, which
    // replaces the stored one for later calls.
    QString pushRegistrationQuery();

    // Settle with the companion's answer (a 204's empty body included).
    Answer registerPushToken();
    Answer unregisterPushToken();
    // completion is called once, on the main thread, while context lives.
    void syncPushRegistration(QObject *context, Completion completion);

    // Writes this device's withdrawal, as it would be sent now, to the kept withdrawals
    // (PendingWithdrawal), with the session cookies a server site's companion needs, so
    // that it can go out after the session has ended. The user's registration counts as
    // withdrawn from here on. False when there is nothing to withdraw (no user key or no
    // token) or it cannot be written.
    bool keepWithdrawal();

private:
    enum class Kind { Register, Unregister, Sync };
    struct Waiter {
        QPointer<QObject> context;
        Completion completion;
    };
    struct Step {
        Kind kind = Kind::Sync;
        std::optional<platform::Resolver<QByteArray, HttpErrorHandler>> resolver;
        std::vector<Waiter> waiters;
    };

    Answer enqueue(Kind kind);
    void runNext();
    void finishStep(const std::optional<HttpErrorHandler> &failure, const QByteArray &answer);
    static void settle(Step &step, const std::optional<HttpErrorHandler> &failure, const QByteArray &answer);
    // One registration or withdrawal call for user, as things stand now.
    Answer send(bool registering, const std::shared_ptr<UserDetails> &user);

    std::optional<QString> signInSite_;
    std::optional<Step> current_;
    std::deque<Step> waiting_;
    // Keeps the service of a sign-in alive while its calls run, whoever dropped it.
    std::shared_ptr<NotificationSettings> keepAlive_;
};
