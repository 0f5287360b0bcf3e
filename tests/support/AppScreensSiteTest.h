#pragma once

#include "session/RestSiteTest.h"

#include "app/MainStoryboard.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "site/Bundle.h"
#include "session/CommonErrors.h"
#include "site/RestApi.h"

#include <QSize>
#include <QTest>
#include <QString>

#include <memory>

// The app's screens registered as the shell registers them, in English on a phone, over an
// empty root in a shown window, against the fake site, which knows the customer kUser. A
// test presents its screen on the root in `navigation`.
class AppScreensSiteTest : public RestSiteTest {
protected:
    // Another screen's call refused with the session kept now, as its failure value; handed
    // to anotherScreenSignsInAgain once the screen under test has sent its own call.
    HttpErrorHandler refusalOfTheKeptSession()
    {
        site.script("GET", "/rest/test/other", testsite::Reply::empty(401), 1);
        RestPromise other = RestApi::json(RestCall(&context, "GET", QUrl(serverUrl() + QStringLiteral("/rest/test/other"))));
        EXPECT_TRUE(settled(other));
        return other.error() ? *other.error() : HttpErrorHandler();
    }
    // That screen's failure handling signs in again with the stored credentials; true once
    // it was asked to retry.
    bool anotherScreenSignsInAgain(const HttpErrorHandler &refused)
    {
        CommonErrors otherScreen;
        bool retried = false;
        otherScreen.handleError(nullptr, true, nullptr, refused, nullptr, [&](bool) { retried = true; });
        return QTest::qWaitFor([&] { return retried; }, 10000);
    }

    static constexpr const char *kUser = "jane";
    static constexpr const char *kPassword = "s3cret";

    // A screen that needs a shorter window than a phone's full height says so here.
    explicit AppScreensSiteTest(QSize size = QSize(platform::Window::defaultWidth, platform::Window::defaultHeight))
        : windowSize_(size)
    {
    }

    void SetUp() override
    {
        RestSiteTest::SetUp();
        platform::Animations::setEnabled(false);
        Bundle::setLanguage(QStringLiteral("en"));
        platform::Device::setIdiomOverride(platform::Device::Idiom::Phone);
        app = std::make_unique<platform::Application>();
        MainStoryboard::registerScreens(app->screens());
        window = std::make_unique<platform::Window>();
        window->resize(windowSize_);
        window->setRootViewController(new platform::ViewController);
        window->makeKeyAndVisible();
        site.addUser(kUser, kPassword);
    }

    void TearDown() override
    {
        window.reset();
        app.reset();
        platform::Device::setIdiomOverride(std::nullopt);
        RestSiteTest::TearDown();
    }

    static QString text(const char *key) { return Bundle::localized(QString::fromUtf8(key)); }

    platform::AlertController *alert() const { return platform::AlertController::topAlert(window.get()); }

    std::unique_ptr<platform::Application> app;
    std::unique_ptr<platform::Window> window;
    platform::NavigationController *navigation = nullptr;

private:
    QSize windowSize_;
};
