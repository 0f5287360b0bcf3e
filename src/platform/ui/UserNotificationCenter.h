#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include "platform/core/Json.h"

namespace platform {

// The desktop's notification centre: notifications go to the freedesktop notification
// service on the session bus ("org.freedesktop.Notifications") when one runs; without a
// bus or a service nothing is shown and nothing counts as delivered. A click on a shown
// notification reports its user info through notificationActivated(); a notification the
// user closed (or the service expired) no longer counts as delivered.
//
// Titles and bodies are shown as plain text: markup in a push message is escaped.
class UserNotificationCenter : public QObject {
    Q_OBJECT
public:
    struct Request {
        QString identifier;
        QString title;
        QString body;
        Json userInfo;
        bool sound = true;
    };

    explicit UserNotificationCenter(const QDBusConnection &bus = QDBusConnection::sessionBus(),
                                    QObject *parent = nullptr);

    // The desktop asks no permission: nothing to do, the answer is always yes.
    void requestAuthorization() {}

    // Sends the notification to the service; it counts as delivered once the service has
    // taken it.
    void add(const Request &request);
    QList<Request> deliveredNotifications() const;
    int deliveredCount() const { return int(delivered_.size()); }
    // Nothing is ever scheduled for later on this desktop.
    QList<Request> pendingNotificationRequests() const { return {}; }
    void removeAllDeliveredNotifications();

    // As a click on the delivered notification: false when there is none of that identifier.
    bool activate(const QString &identifier);

    static QString serviceName() { return QStringLiteral("org.freedesktop.Notifications"); }
    static QString objectPath() { return QStringLiteral("/org/freedesktop/Notifications"); }

signals:
    void notificationActivated(const platform::Json &userInfo);
    void deliveredCountChanged(int count);
    // The service refused or could not be reached.
    void addFailed(const QString &identifier);

private slots:
    void onActionInvoked(uint id, const QString &actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    QDBusConnection bus_;
    // Server id -> request, in the order they were delivered.
    QList<QPair<uint, Request>> delivered_;
};

} // namespace platform
