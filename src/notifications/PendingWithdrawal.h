#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>

// Withdrawals of this device's push registration that the companion component has not yet
// confirmed. A sign-out must not wait for the companion, yet a withdrawal that never
// arrives leaves the signed-out user's notifications coming to this device. So the
// withdrawal is written to the private folder before the session goes, with what it needs
// to be sent without that session (on a server site, its cookies), and is sent again at
// each start and before any registration until the companion accepts it.
class PendingWithdrawal {
public:
    PendingWithdrawal() = delete;

    struct Entry {
        QUrl url;
        // The Cookie header the call carries; empty for the hosted service of cloud sites.
        QByteArray cookieHeader;
    };

    // Adds a withdrawal (one for the same address replaces it). False when it cannot be
    // written.
    static bool keep(const Entry &entry);
    static QList<Entry> entries();
    static bool isEmpty() { return entries().isEmpty(); }

    // Sends every kept withdrawal once; those the companion accepts are forgotten, the
    // others stay for the next attempt. done (if any) runs once all have answered, while
    // context lives.
    static void sendAll(QObject *context, std::function<void()> done = {});

    static QString fileName() { return QStringLiteral("pending-push-withdrawals.json"); }

private:
    static QString filePath();
    static bool write(const QList<Entry> &entries);
    static void forget(const QUrl &url);
};
