#pragma once

#include "RestSiteTest.h"
#include "site/Bundle.h"
#include "app/MainStoryboard.h"
#include "platform/core/Json.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Application.h"
#include "platform/ui/EmptyStatePage.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "site/CookieStore.h"
#include "site/HttpErrorHandler.h"
#include "session/ReloginCredentials.h"
#include "site/RestApi.h"
#include "support/QtPrinters.h"
#include "support/UiDriver.h"

#include <QLabel>
#include <QNetworkCookie>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <string>

// A screen with a list, shown as the root of the key window of a fresh application object
// whose screens are the app's own, on the services and fake site of one test.
class SessionScreenTest : public RestSiteTest {
protected:
    static constexpr const char *kUser = "jane";
    static constexpr const char *kPassword = "s3cret pa+ss";

    void SetUp() override
    {
        RestSiteTest::SetUp();
        platform::Animations::setEnabled(false);
        Bundle::setLanguage(QStringLiteral("en"));
        app = std::make_unique<platform::Application>();
        MainStoryboard::registerScreens(app->screens());
        window = std::make_unique<platform::Window>();
        screen = new platform::ViewController;
        auto *column = new QVBoxLayout(screen->view());
        list = new platform::TableView(screen->view());
        column->addWidget(list);
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        site.addUser(kUser, kPassword);
        storeSite(serverUrl());
    }

    void TearDown() override
    {
        window.reset();
        app.reset();
        RestSiteTest::TearDown();
    }

    static QString text(const char *key) { return Bundle::localized(QString::fromUtf8(key)); }

    platform::AlertController *alert() const { return platform::AlertController::topAlert(window.get()); }
    bool waitForAlert() const { return QTest::qWaitFor([this] { return alert() != nullptr; }, 10000); }
    QString alertTitle() const { return alert() ? alert()->alertTitle() : QStringLiteral("<no alert>"); }

    platform::EmptyStatePage *page() const
    {
        platform::EmptyStatePage *p = platform::EmptyStatePage::of(list);
        return p && p->isVisible() ? p : nullptr;
    }

    void storeCredentials(const QString &password = QString::fromUtf8(kPassword))
    {
        auto done = ReloginCredentials::write(QString::fromUtf8(kUser), password);
        ASSERT_TRUE(settled(done));
    }

    // The app signed in to on at url as kUser: its session cookie saved as a sign-in saves it.
    void signInWithSession(testsite::FakeSite &on, const QString &url)
    {
        storeSite(url);
        QNetworkCookie cookie(testsite::FakeSite::kSessionCookie, QByteArray::fromStdString(on.createSession(kUser)));
        cookie.setDomain(QUrl(url).host());
        cookie.setPath(QStringLiteral("/"));
        cookie.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(1));
        CookieStore().saveCookies({cookie});
    }
    // Whether the root is the screen the app shows while nobody is signed in.
    bool rootIsSiteScreen() const
    {
        platform::ViewController *root = window->rootViewController();
        std::unique_ptr<platform::ViewController> site(app->screens().instantiate(QStringLiteral("loginScreen")));
        return root && site && QByteArray(root->metaObject()->className()) == site->metaObject()->className();
    }

public:
    // The failure value of a GET of path, answered by reply, as a REST client of the app
    // hands it over.
    HttpErrorHandler failureOf(const testsite::Reply &reply, const std::string &path = "/rest/test/resource")
    {
        // Every time, not once: the client may send again after a dropped connection.
        site.script("GET", path, reply);
        RestPromise answer = fetch(path);
        EXPECT_TRUE(settled(answer));
        site.clearScripts();
        EXPECT_TRUE(answer.isRejected());
        return answer.error() ? *answer.error() : HttpErrorHandler();
    }

protected:
    // A GET of path as a REST client that goes to whom sentTo names states it.
    RestCall callTo(HttpErrorHandler::SentTo sentTo, const std::string &path = "/rest/test/resource")
    {
        RestCall call(&context, "GET", QUrl(serverUrl() + QString::fromStdString(path)));
        if (sentTo == HttpErrorHandler::SentTo::SiteWithoutSession)
            call.withSession = false;
        if (sentTo == HttpErrorHandler::SentTo::Service)
            call.toService().headers({{"authorization", "JWT service-token"}});
        return call;
    }

    RestPromise fetch(const std::string &path = "/rest/test/resource")
    {
        RestCall call(&context, "GET", QUrl(serverUrl() + QString::fromStdString(path)));
        call.logMessage = QStringLiteral("Test Rest API :");
        return RestApi::json(call);
    }

    // The form logins the site received, as their bodies.
    std::vector<std::string> formLogins() const
    {
        std::vector<std::string> bodies;
        for (const auto &r : site.requestsTo("/servicedesk/customer/user/login"))
            bodies.push_back(r.body);
        return bodies;
    }

    std::unique_ptr<platform::Application> app;
    std::unique_ptr<platform::Window> window;
    platform::ViewController *screen = nullptr;
    platform::TableView *list = nullptr;
};
