#pragma once

#include "session/RestSiteTest.h"

#include "CompanionRoutes.h"
#include "platform/core/CookieJar.h"
#include "site/CookieStore.h"
#include "site/UserDetails.h"

#include <QNetworkCookie>

// A test of the companion calls: a signed-in user of the server site (127.0.0.1) or of the
// cloud site (a tenant under ".localhost"), whose hosted companion is the one of the server site's host, so
// that it lives on another host than the cloud site, as the real one does.
class CompanionSiteTest : public RestSiteTest {
protected:
    void SetUp() override
    {
        RestSiteTest::SetUp();
        services->settings().set(QStringLiteral("companionBaseURL"),
                                 serverUrl() + QString::fromLatin1(testsite::CompanionRoutes::kServicePrefix));
    }

    void TearDown() override
    {
        // The push token is a secret: no log line may hold it, whatever the test did.
        EXPECT_FALSE(logText().contains(QStringLiteral("tok1"))) << logText().toStdString();
        RestSiteTest::TearDown();
    }

    static std::shared_ptr<UserDetails> user() { return CoreDataStack().fetchOrCreate<UserDetails>(); }

    // Signed in to the server site with a live session that only the saved cookie list
    // holds (the jar is empty, as after a restart).
    void signInToServer(const std::optional<QString> &userKey = QStringLiteral("jdoe"))
    {
        storeSite(serverUrl());
        services->http().cookieJar()->clear();
        user()->userInfokey = userKey;
        session = site.createSession("jdoe");
        QNetworkCookie cookie(testsite::FakeSite::kSessionCookie, QByteArray::fromStdString(session));
        cookie.setDomain(QStringLiteral("127.0.0.1"));
        cookie.setPath(QStringLiteral("/"));
        CookieStore().saveCookies({cookie});
    }

    // Signed in to the cloud site, whose session cookie is saved and in the jar; the jar also
    // holds a cookie of the companion's host, which must not reach it either.
    void signInToCloud(const std::optional<QString> &accountId = QStringLiteral("acc1"), bool agent = false)
    {
        storeSite(cloudUrl());
        user()->accountId = accountId;
        user()->agentForPortal = agent;
        QNetworkCookie cloudSession("cloud.session.token", "cloud-secret");
        cloudSession.setDomain(QString::fromLatin1(cloudhost::kHost));
        cloudSession.setPath(QStringLiteral("/"));
        CookieStore().saveCookies({cloudSession});
        CookieStore().restoreCookies();
        QNetworkCookie other(testsite::FakeSite::kSessionCookie, "server-secret");
        other.setDomain(QStringLiteral("127.0.0.1"));
        other.setPath(QStringLiteral("/"));
        services->http().cookieJar()->insertCookie(other);
    }

    void storeToken(const QString &token) { services->defaults().setString(QStringLiteral("token"), token); }

    // "http://<cloud host>:PORT" as a query value.
    std::string encodedCloudUrl()
    {
        return "http%3A%2F%2F" + std::string(cloudhost::kHost) + "%3A" + std::to_string(cloudSite().port());
    }

    std::vector<testsite::RecordedRequest> companionRequests() const
    {
        std::vector<testsite::RecordedRequest> out;
        for (const auto &r : site.requests()) {
            if (r.path.rfind(testsite::CompanionRoutes::kServletPrefix, 0) == 0
                || r.path.rfind(testsite::CompanionRoutes::kServicePrefix, 0) == 0)
                out.push_back(r);
        }
        return out;
    }

    std::string session;
};
