#pragma once

#include <QObject>
#include <QString>

#include "platform/core/Json.h"

namespace platform {

class AppPaths;

// The app's push-messaging client. There is no cloud push service on this desktop: the
// client makes a registration token once, keeps it in the private folder (so it survives
// sign-outs, as a device registration does) and reports it after configure(); messages
// reach the app through platform::Application::receiveRemoteNotification (the local
// socket, a bridge or a test) and are handed here for receipt.
class PushMessaging : public QObject {
    Q_OBJECT
public:
    explicit PushMessaging(const AppPaths &paths, QObject *parent = nullptr);

    // The one-time configuration at launch: loads or makes the token and reports it on the
    // next turn of the event loop, so a delegate connected right after still hears it.
    void configure();
    bool isConfigured() const { return configured_; }
    // Reads the kept token, or makes one that configure() keeps: the token answers from
    // here on and nothing is written yet (the app does this before its first frame).
    void prepareToken();
    // The token, once prepared or configured; empty before.
    QString fcmToken() const { return token_; }
    QString tokenFilePath() const;

    // Receipt of a message the app was handed.
    void appDidReceiveMessage(const Json &payload);
    int receivedMessageCount() const { return received_; }
    QString lastMessageId() const { return lastMessageId_; }

    static constexpr const char *messageIdKey = "gcm.message_id";

signals:
    // The registration token (empty when the client has none).
    void didReceiveRegistrationToken(const QString &token);

private:
    QString folder_;
    QString token_;
    bool tokenKept_ = false;
    bool configured_ = false;
    int received_ = 0;
    QString lastMessageId_;
};

} // namespace platform
