// Cookies as answers set them (Set-Cookie headers) and as a stored session gives them back.
// Input: the headers' value, a NUL, the stored list as JSON.
#include "FuzzSupport.h"

#include "platform/core/CookieJar.h"
#include "platform/core/HttpClient.h"
#include "platform/core/HttpTypes.h"
#include "platform/core/Services.h"
#include "site/CookieStore.h"
#include "site/SavedSession.h"

#include <QJsonDocument>
#include <QUrl>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts = fuzz::pieces(fuzz::bytes(data, size), 2);
    QByteArray header = parts[0];
    if (header.startsWith("Set-Cookie: "))
        header.remove(0, 12);

    platform::HttpResponse answer;
    answer.status = 200;
    answer.headers.append({"Set-Cookie", header});
    const QUrl from(QStringLiteral("https://desk.example.com/jira/rest/api"));
    (void)CookieStore::liveCookiesSetBy(answer, from);
    platform::CookieJar jar;
    for (const QNetworkCookie &cookie : CookieStore::cookiesSetBy(answer, from))
        jar.insertCookie(cookie);
    (void)jar.cookiesFor(from);

    // What is kept of a session must come back whole at the next start.
    const QList<QVariantMap> kept = jar.exportCookies();
    platform::CookieJar restarted;
    if (restarted.importCookies(kept) != kept.size())
        fuzz::broken("a kept cookie did not come back", header);

    // A kept list read back into the client's jar, as the app does at its start: the session
    // keeps it in the keyring (an older version's list in the preferences is read only by the
    // run's first read, so it would reach the reader once).
    const platform::Services &services = platform::Services::current();
    const QVariant stored = QJsonDocument::fromJson(parts[1]).toVariant();
    SavedSession *session = SavedSession::current();
    if (stored.typeId() == QMetaType::QVariantList && session) {
        session->save(stored.toList());
        CookieStore().restoreCookies();
        services.http->cookieJar()->clear();
    }
    return 0;
}
