#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>

// Withdrawals of this device's push registration that the companion component has not yet
// confirmed. A sign-out must not wait for the companion, yet a withdrawal that never
// arrives leaves the signed-out user's notifications coming to this device. So the
// withdrawal is written to the private folder before the session goes, and is sent again at
// each start and before any registration until the companion accepts it. What it needs to
// be sent without that session (on a server site, its cookies) is a secret: it is kept in
// the keyring, one item per withdrawal, and in memory for the run; the file holds only the
// address.
class PendingWithdrawal {
public:
    PendingWithdrawal() = delete;

    struct Entry {
        QUrl url;
        // The Cookie header the call carries; empty for the hosted service of cloud sites,
        // and in entries() for withdrawals kept by an earlier run (sendAll reads those from
        // the keyring).
        QByteArray cookieHeader;
    };

    // Adds a withdrawal (one for the same address replaces it). False when it cannot be
    // written; a keyring that does not take the cookie leaves it for this run only.
    static bool keep(const Entry &entry);
    static QList<Entry> entries();
    static bool isEmpty() { return entries().isEmpty(); }

    // Sends every kept withdrawal once; those the companion accepts are forgotten, the
    // others stay for the next attempt. done (if any) runs once all have answered, while
    // context lives.
    static void sendAll(QObject *context, std::function<void()> done = {});

    static QString fileName() { return QStringLiteral("pending-push-withdrawals.json"); }
    // The keychain account of a withdrawal's cookie.
    static QString cookieAccount(const QUrl &url);

private:
    static QString filePath();
    static bool write(const QList<Entry> &entries);
    static void forget(const QUrl &url);
    static void keepCookie(const Entry &entry);
    static void send(QObject *context, const QUrl &url, const QByteArray &cookieHeader, std::function<void()> finished);
};
