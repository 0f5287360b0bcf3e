#pragma once

#include "session/SessionScreenTest.h"

#include "details/Details.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/NavigationController.h"

#include <QDir>

// A request's screen (Screen: Details or a test's kind of it) presented in a navigation bar
// on a phone-sized window over the fake site, as the requests list opens it.
template <typename Screen = Details>
class DetailsScreenFixture : public SessionScreenTest {
protected:
    void SetUp() override
    {
        SessionScreenTest::SetUp();
        window->resize(390, 800);
    }

    // The screen shown; without a portal nothing loads and the tab is fed by hand.
    Screen *show(const QString &key = QStringLiteral("DESK-1"), const QString &portal = QString())
    {
        auto *details = new Screen;
        details->issueKey = key;
        details->portalId = portal;
        navigation = new platform::NavigationController(details);
        bool shown = false;
        window->rootViewController()->present(navigation, false, [&] { shown = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown; }));
        return details;
    }

    // Opens a request and waits until its load and all of the load's add-on calls have ended.
    Screen *load(const QString &key = QStringLiteral("DESK-1"), const QString &portal = QStringLiteral("1"))
    {
        Screen *details = show(key, portal);
        EXPECT_TRUE(QTest::qWaitFor(
            [details] {
                return details->loadGeneration() > 0 && !details->activityIndicatorView->isAnimating()
                       && !details->addOnsLoading();
            },
            10000));
        return details;
    }

    // A cloud site whose forms service is the cloud fake site's.
    testsite::FakeSite &useCloud()
    {
        testsite::FakeSite &cloud = cloudSite();
        storeSite(cloudUrl());
        services->settings().set(QStringLiteral("formsCloudServiceURL"), cloudUrl() + QStringLiteral("/forms-service"));
        return cloud;
    }

    // The window as it stands, under screens/details beside the test binaries.
    void grab(const QString &name)
    {
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../screens/details");
        QDir().mkpath(folder);
        UiDriver::grab(window.get(), folder + u'/' + name + QStringLiteral(".png"));
    }

    platform::NavigationController *navigation = nullptr;
};
