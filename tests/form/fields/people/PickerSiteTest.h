#pragma once

#include "session/RestSiteTest.h"
#include "site/CookieStore.h"

#include "platform/core/Json.h"

#include <QNetworkCookie>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <string>

// The pickers' searches against the fake site, signed in with a live session as a picker is.
class PickerSiteTest : public RestSiteTest {
protected:
    void signIn(testsite::FakeSite &on, const QString &url, const std::optional<QString> &version = std::nullopt)
    {
        storeSite(url, version);
        on.addUser("jane", "secret");
        QNetworkCookie cookie(testsite::FakeSite::kSessionCookie, QByteArray::fromStdString(on.createSession("jane")));
        cookie.setDomain(QUrl(url).host());
        cookie.setPath(QStringLiteral("/"));
        CookieStore().saveCookies({cookie});
    }

    // The one request the site got since it was last cleared.
    testsite::RecordedRequest onlyRequest(const testsite::FakeSite &on) const
    {
        const auto all = on.requests();
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? testsite::RecordedRequest() : all.back();
    }

    // The texts under key of the entries of a list answer (or of its member listKey).
    static QStringList textsOf(const platform::Json &answer, const char *key, const char *listKey = nullptr)
    {
        QStringList texts;
        for (const platform::Json &entry : (listKey ? answer[listKey] : answer).elements())
            texts.append(entry[key].stringValue());
        return texts;
    }

    static platform::Json json(const char *text) { return platform::Json::parse(QByteArray(text)); }
};
