#pragma once

#include "AvatarRoutes.h"
#include "support/SiteTest.h"
#include "support/UiDriver.h"

#include "platform/core/CookieJar.h"
#include "site/CookieStore.h"
#include "site/CoreDataStack.h"
#include "site/UserInfo.h"
#include "ui/ImageCache.h"

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QNetworkCookie>

#include <array>
#include <string>

// A colour as the fake site draws it: red, green, blue.
using Rgb = std::array<std::uint8_t, 3>;

inline QColor colourOf(const Rgb &rgb) { return QColor(rgb[0], rgb[1], rgb[2]); }

// A picture the site answers with on a scripted path, in a colour the test chose.
inline testsite::Reply pictureReply(const Rgb &colour, int delayMs = 0)
{
    testsite::Reply reply;
    reply.body = testsite::AvatarRoutes::picture(colour, 48);
    reply.contentType = "image/png";
    reply.delayMs = delayMs;
    return reply;
}

// Pictures of the fake site for a signed-in session, with an empty picture cache.
class PictureSiteTest : public SiteTest {
protected:
    void SetUp() override
    {
        SiteTest::SetUp();
        sharedImageCache().removeAllObjects();
        useSite(serverUrl());
        sessionToken = site.createSession("demo");
        keepSession({sessionCookie(sessionToken, QStringLiteral("127.0.0.1"))});
    }
    void TearDown() override
    {
        sharedImageCache().removeAllObjects();
        CoreDataStack::closeAll();
        SiteTest::TearDown();
    }

    static void useSite(const QString &url)
    {
        CoreDataStack store;
        store.fetchOrCreate<UserInfo>()->url = url;
        store.saveContext();
    }
    static QNetworkCookie sessionCookie(const std::string &token, const QString &domain)
    {
        QNetworkCookie cookie(testsite::FakeSite::kSessionCookie, QByteArray::fromStdString(token));
        cookie.setDomain(domain);
        cookie.setPath(QStringLiteral("/"));
        cookie.setHttpOnly(true);
        return cookie;
    }
    // The session as the app keeps it between runs; the jar starts empty, as at launch.
    void keepSession(const QList<QNetworkCookie> &cookies)
    {
        CookieStore().saveCookies(cookies);
        services->http().cookieJar()->clear();
    }

    static std::string hostOf(const testsite::FakeSite &target, const char *name = "127.0.0.1")
    {
        return std::string(name) + ":" + std::to_string(target.port());
    }
    static QColor centreOf(const QImage &image)
    {
        return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
    }
    // Every call sent has been answered and its handlers have run.
    void settle()
    {
        ASSERT_TRUE(UiDriver::waitUntil([this] { return services->http().inFlight().isEmpty(); }, 10000));
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
    }

    std::string sessionToken;
};

