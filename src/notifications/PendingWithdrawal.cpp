#include "notifications/PendingWithdrawal.h"

#include "platform/core/AppPaths.h"
#include "platform/core/Services.h"
#include "site/RestApi.h"
#include "site/RestCall.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <memory>

QString PendingWithdrawal::filePath()
{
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
    for (const QJsonValue &value : list) {
        const QJsonObject object = value.toObject();
        Entry entry;
        entry.url = QUrl::fromEncoded(object.value(QStringLiteral("url")).toString().toLatin1(), QUrl::StrictMode);
        entry.cookieHeader = object.value(QStringLiteral("cookie")).toString().toLatin1();
        const QString scheme = entry.url.scheme();
        if (entry.url.isValid() && (scheme == u"http" || scheme == u"https"))
            out.append(entry);
    }
    return out;
}

bool PendingWithdrawal::write(const QList<Entry> &entries)
{
    const QString path = filePath();
    if (path.isEmpty())
        return false;
    if (entries.isEmpty())
        return !QFile::exists(path) || QFile::remove(path);
    QJsonArray list;
    for (const Entry &entry : entries)
        list.append(QJsonObject{{QStringLiteral("url"), QString::fromLatin1(entry.url.toEncoded())},
                                {QStringLiteral("cookie"), QString::fromLatin1(entry.cookieHeader)}});
    // The file may hold a session cookie: owner-only, like the rest of the private folder.
    return platform::AppPaths::writePrivateFile(path, QJsonDocument(list).toJson(QJsonDocument::Compact));
}

bool PendingWithdrawal::keep(const Entry &entry)
{
    if (!entry.url.isValid())
        return false;
    QList<Entry> all = entries();
    all.removeIf([&](const Entry &e) { return e.url == entry.url; });
    all.append(entry);
    return write(all);
}

void PendingWithdrawal::forget(const QUrl &url)
{
    QList<Entry> all = entries();
    if (all.removeIf([&](const Entry &e) { return e.url == url; }) > 0)
        write(all);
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
    auto left = std::make_shared<int>(int(all.size()));
    auto finished = [guard, done, left] {
        if (--*left == 0 && done && guard)
            done();
    };
    for (const Entry &entry : all) {
        // The session this withdrawal belongs to may be gone from the jar: it carries its
        // own cookies, and nothing the answer sets joins the session kept now.
        RestCall call(context, "POST", entry.url);
        call.log(QStringLiteral("unRegister Rest API :"));
        call.restoresCookies = false;
        call.cookies = RestCall::Cookies::CallerSaves;
        call.request.usesCookies = false;
        if (!entry.cookieHeader.isEmpty())
            call.headers({{"Cookie", entry.cookieHeader}});
        call.requiresBody = true;
        const QUrl url = entry.url;
        RestApi::bytes(call)
            .done(context, [url, finished](const QByteArray &) {
                forget(url);
                finished();
            })
            .catchError(context, [finished](const HttpErrorHandler &) { finished(); });
    }
}
