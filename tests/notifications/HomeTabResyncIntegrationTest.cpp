#include "CompanionSiteTest.h"

#include "app/MainStoryboard.h"
#include "platform/ui/ScreenRegistry.h"
#include "portals/PushRegistrationSync.h"
#include "site/CoreDataStack.h"
#include "site/ShellRoutes.h"

#include <QTest>

namespace {

class HomeTabResyncIntegrationTest : public CompanionSiteTest {};

// The home tab's re-sync, as the shell connects it, is a real registration with the
// companion: on with the switch on, withdrawn with it off.
TEST_F(HomeTabResyncIntegrationTest, TheShellCarriesTheHomeTabsResyncToTheCompanion)
{
    signInToServer();
    storeToken(QStringLiteral("tok1"));
    platform::ScreenRegistry registry;
    MainStoryboard::registerScreens(registry);

    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "switch on" : "switch off");
        site.clearRequests();
        user()->switchIsOn = on;
        CoreDataStack().saveContext();
        PushRegistrationSync::resync(on);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !companionRequests().empty(); }, 10000));
        const auto sent = companionRequests();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].path, on ? "/plugins/servlet/tulmec/Customer" : "/plugins/servlet/tulmec/CustomerLogout");
        EXPECT_NE(sent[0].target.find("userKey=jdoe"), std::string::npos) << sent[0].target;
    }
    PushRegistrationSync::setHandler({});
    ShellRoutes::uninstall();
}

} // namespace
