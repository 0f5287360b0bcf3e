/*
 * Keeps the withdrawals that are still to be sent and posts them. Addresses go into a private JSON
 * file and cookies into the secrets of SavedSession, joined by an account name made from the
 * address. keep records an entry, sendAll reads the list and sends one POST for each entry, and an
 * answer that succeeds calls forget, which removes address and cookie. A failed one leaves the
 * entry for a later sendAll.
 */
#include "notifications/PendingWithdrawal.h"

#include "platform/core/AppPaths.h"
#include "platform/core/Keychain.h"
#include "platform/core/Services.h"
#include "site/RestApi.h"
#include "site/RestCall.h"
#include "site/SavedSession.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <memory>

// keepCookie, entries, sendAll and forget all go through this name; a different encoding of the
// address in one of them would miss the stored cookie.
QString PendingWithdrawal::cookieAccount(const QUrl &url)
{
    return QStringLiteral("withdrawal ") + QString::fromLatin1(url.toEncoded());
}

QString PendingWithdrawal::filePath()
{
    // Without the paths service the path is empty: entries then reads nothing and write reports
    // failure.
    const platform::AppPaths *paths = platform::Services::current().paths;
    return paths ? paths->privateDataDir() + u'/' + fileName() : QString();
}

QList<PendingWithdrawal::Entry> PendingWithdrawal::entries()
{
    QList<Entry> out;
    QFile file(filePath());
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
        return out;
    const QJsonArray list = QJsonDocument::fromJson(file.readAll()).array();
    file.close();
    QList<Entry> inClear;
    for (const QJsonValue &value : list) {
        const QJsonObject object = value.toObject();
        Entry entry;
        entry.url = QUrl::fromEncoded(object.value(QStringLiteral("url")).toString().toLatin1(), QUrl::StrictMode);
        const QString scheme = entry.url.scheme();
        // An entry left out here is also gone from the file at the next write, which stores only
        // what was read.
        if (!entry.url.isValid() || (scheme != u"http" && scheme != u"https"))
            continue;
        // An older version wrote the cookie into the file.
        entry.cookieHeader = object.value(QStringLiteral("cookie")).toString().toLatin1();
        if (!entry.cookieHeader.isEmpty())
            inClear.append(entry);
        else if (SavedSession *session = SavedSession::current())
            entry.cookieHeader = session->secretThisRun(cookieAccount(entry.url)).value_or(QString()).toLatin1();
        out.append(entry);
    }
    // Such a file is written afresh without them, its cookies kept as this version keeps them.
    if (!inClear.isEmpty()) {
        // The cookies are stored before write, which puts down addresses only and so removes them
        // from the file.
        for (const Entry &entry : std::as_const(inClear))
            keepCookie(entry);
        write(out);
    }
    return out;
}

bool PendingWithdrawal::write(const QList<Entry> &entries)
{
    const QString path = filePath();
    if (path.isEmpty())
        return false;
    // An empty list is kept as no file at all, and a file that is already missing counts as
    // success.
    if (entries.isEmpty())
        return !QFile::exists(path) || QFile::remove(path);
    QJsonArray list;
    for (const Entry &entry : entries)
        list.append(QJsonObject{{QStringLiteral("url"), QString::fromLatin1(entry.url.toEncoded())}});
    return platform::AppPaths::writePrivateFile(path, QJsonDocument(list).toJson(QJsonDocument::Compact));
}

bool PendingWithdrawal::keep(const Entry &entry)
{
    if (!entry.url.isValid())
        return false;
    QList<Entry> all = entries();
    // One entry for each address: a second keep replaces the first and its cookie.
    all.removeIf([&](const Entry &e) { return e.url == entry.url; });
    all.append(entry);
    // The file comes first, so that no cookie is kept for an address that could not be recorded.
    if (!write(all))
        return false;
    keepCookie(entry);
    return true;
}

void PendingWithdrawal::keepCookie(const Entry &entry)
{
    SavedSession *session = SavedSession::current();
    if (!session)
        return;
    // An empty cookie removes the one kept before; otherwise the new entry would be sent with the
    // cookie of the old.
    if (entry.cookieHeader.isEmpty())
        session->forgetSecret(cookieAccount(entry.url));
    else
        session->keepSecret(cookieAccount(entry.url), QString::fromLatin1(entry.cookieHeader));
}

void PendingWithdrawal::forget(const QUrl &url)
{
    QList<Entry> all = entries();
    // The file is rewritten only if an entry went, but the secret is dropped in either case.
    if (all.removeIf([&](const Entry &e) { return e.url == url; }) > 0)
        write(all);
    if (SavedSession *session = SavedSession::current())
        session->forgetSecret(cookieAccount(url));
}

void PendingWithdrawal::sendAll(QObject *context, std::function<void()> done)
{
    const QList<Entry> all = entries();
    QPointer<QObject> guard(context);
    if (all.isEmpty()) {
        if (done && guard)
            done();
        return;
    }
    // Set to the full count before the loop, because an entry may finish at once. With three
    // entries, done runs when the third finishes, whether they succeeded or not.
    auto left = std::make_shared<int>(int(all.size()));
    auto finished = [guard, done, left] {
        if (--*left == 0 && done && guard)
            done();
    };
    platform::Keychain *keychain = platform::Services::current().keychain;
    for (const Entry &entry : all) {
        // A cookie known from this run needs no keyring, and without a keychain there is nothing
        // more to ask, so the entry goes out as it is.
        if (!entry.cookieHeader.isEmpty() || !keychain) {
            send(context, entry.url, entry.cookieHeader, finished);
            continue;
        }
        // Kept by an earlier run: its cookie, if it has one, is in the keyring.
        const QUrl url = entry.url;
        keychain->readPassword(SavedSession::keychainService(), cookieAccount(url))
                .observe([guard, url, finished](const platform::Settled<QString, platform::KeychainError> &read) {
                    if (!guard) {
                        finished();
                        return;
                    }
                    // A cookie that is not found means that none was stored, and the request goes
                    // out without one. Any other keyring error sends nothing and leaves the entry
                    // in the file.
                    if (read.value)
                        send(guard.data(), url, read.value->toLatin1(), finished);
                    else if (read.error->code == platform::KeychainError::Code::NotFound)
                        send(guard.data(), url, QByteArray(), finished);
                    else
                        finished();   // the keyring may answer at the next start
                });
    }
}

void PendingWithdrawal::send(QObject *context, const QUrl &url, const QByteArray &cookieHeader,
                             std::function<void()> finished)
{
    // The session this withdrawal belongs to may be gone from the jar: it carries its own
    // cookies, and nothing the answer sets joins the session kept now.
    RestCall call(context, "POST", url);
    call.log(QStringLiteral("unRegister Rest API :"));
    call.restoresCookies = false;
    call.cookies = RestCall::Cookies::CallerSaves;
    call.request.usesCookies = false;
    if (!cookieHeader.isEmpty())
        call.headers({{"Cookie", cookieHeader}});
    call.requiresBody = true;
    // On success the entry is forgotten before finished is called, so done already finds the list
    // without it. On failure only finished is called.
    RestApi::bytes(call)
        .done(context, [url, finished](const QByteArray &) {
            forget(url);
            finished();
        })
        .catchError(context, [finished](const HttpErrorHandler &) { finished(); });
}
