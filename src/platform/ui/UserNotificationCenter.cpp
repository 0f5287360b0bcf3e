#include "platform/ui/UserNotificationCenter.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include "platform/core/MessagingLog.h"

namespace platform {

namespace {
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kDefaultAction = QStringLiteral("default");
} // namespace

UserNotificationCenter::UserNotificationCenter(const QDBusConnection &bus, QObject *parent)
    : QObject(parent), bus_(bus)
{
    if (!bus_.isConnected())
        return;
    bus_.connect(serviceName(), objectPath(), kInterface, QStringLiteral("ActionInvoked"), this,
                 SLOT(onActionInvoked(uint, QString)));
    bus_.connect(serviceName(), objectPath(), kInterface, QStringLiteral("NotificationClosed"), this,
                 SLOT(onNotificationClosed(uint, uint)));
}

void UserNotificationCenter::add(const Request &request)
{
    if (!bus_.isConnected()) {
        qCDebug(lcPlatformMessaging) << "no session bus: notification not shown";
        emit addFailed(request.identifier);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName(), objectPath(), kInterface, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("kelvaron"));
    if (request.sound)
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    const QString appName = QCoreApplication::applicationName().isEmpty() ? QStringLiteral("Kelvaron")
                                                                          : QCoreApplication::applicationName();
    call << appName << uint(0) << QStringLiteral("kelvaron") << request.title.toHtmlEscaped()
         << request.body.toHtmlEscaped() << QStringList{kDefaultAction, request.title.isEmpty() ? appName : request.title}
         << hints << int(-1);
    auto *watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, request] {
        watcher->deleteLater();
        QDBusPendingReply<uint> reply = *watcher;
        if (reply.isError()) {
            qCDebug(lcPlatformMessaging) << "notification not shown:" << reply.error().name();
            emit addFailed(request.identifier);
            return;
        }
        delivered_.append({reply.value(), request});
        emit deliveredCountChanged(deliveredCount());
    });
}

QList<UserNotificationCenter::Request> UserNotificationCenter::deliveredNotifications() const
{
    QList<Request> list;
    for (const auto &entry : delivered_)
        list.append(entry.second);
    return list;
}

void UserNotificationCenter::removeAllDeliveredNotifications()
{
    const auto shown = std::exchange(delivered_, {});
    for (const auto &entry : shown) {
        QDBusMessage call = QDBusMessage::createMethodCall(serviceName(), objectPath(), kInterface,
                                                           QStringLiteral("CloseNotification"));
        call << entry.first;
        bus_.asyncCall(call);
    }
    if (!shown.isEmpty())
        emit deliveredCountChanged(0);
}

bool UserNotificationCenter::activate(const QString &identifier)
{
    for (const auto &entry : std::as_const(delivered_)) {
        if (entry.second.identifier == identifier) {
            onActionInvoked(entry.first, kDefaultAction);
            return true;
        }
    }
    return false;
}

void UserNotificationCenter::onActionInvoked(uint id, const QString &actionKey)
{
    if (actionKey != kDefaultAction)
        return;
    for (qsizetype i = 0; i < delivered_.size(); ++i) {
        if (delivered_.at(i).first != id)
            continue;
        // A clicked notification is gone from the desktop, as the service closes it.
        const Request request = delivered_.takeAt(i).second;
        emit deliveredCountChanged(deliveredCount());
        emit notificationActivated(request.userInfo);
        return;
    }
}

void UserNotificationCenter::onNotificationClosed(uint id, uint reason)
{
    Q_UNUSED(reason)
    for (qsizetype i = 0; i < delivered_.size(); ++i) {
        if (delivered_.at(i).first == id) {
            delivered_.removeAt(i);
            emit deliveredCountChanged(deliveredCount());
            return;
        }
    }
}

} // namespace platform
