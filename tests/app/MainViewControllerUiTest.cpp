#include "app/MainStoryboard.h"
#include "app/MainViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/Window.h"
#include "site/Bundle.h"
#include "support/TestServices.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The tabs are found by what they are, not where they stand: without one of them the
// badge, the titles and the first tab still land on the right screens.
TEST(MainViewControllerUiTest, AMissingTabShiftsNothing)
{
    TestServices services;
    Bundle::setLanguage(QStringLiteral("en"));
    for (const QString &missing : MainViewController::tabIdentifiers()) {
        SCOPED_TRACE(missing.toStdString());
        platform::Application app;
        MainStoryboard::registerScreens(app.screens());
        app.screens().registerScreen(missing, [] { return nullptr; });
        platform::Window window;
        auto *tabs = MainViewController::fromRegistry();
        window.setRootViewController(tabs);
        window.makeKeyAndVisible();
        ASSERT_EQ(tabs->viewControllers().size(), 3);
        EXPECT_EQ(tabs->tab(missing), nullptr);

        const std::vector<std::pair<QString, QString>> titles = {{QStringLiteral("requestsTab"), QStringLiteral("requests")},
                                                                 {QStringLiteral("notificationsTab"), QStringLiteral("notification")},
                                                                 {QStringLiteral("profileTab"), QStringLiteral("profile")}};
        for (const auto &[identifier, key] : titles) {
            if (platform::ViewController *tab = tabs->tab(identifier)) {
                EXPECT_EQ(tab->tabBarItem()->title(), Bundle::localizedString(key)) << identifier.toStdString();
            }
        }
        if (platform::ViewController *home = tabs->tab(QStringLiteral("homeTab"))) {
            EXPECT_EQ(tabs->selectedViewController(), home);
        }

        app.setIconBadgeNumber(3);
        QTest::qWait(0);
        for (platform::ViewController *tab : tabs->viewControllers()) {
            const bool bell = MainViewController::identifierOf(tab) == QStringLiteral("notificationsTab");
            EXPECT_EQ(tab->tabBarItem()->badgeValue(), bell ? QStringLiteral("3") : QString())
                << MainViewController::identifierOf(tab).toStdString();
        }
    }
}

} // namespace
