#include "app/ShellFixture.h"
#include "support/SiteTest.h"
#include "support/UiDriver.h"

#include "app/MainViewController.h"
#include "platform/core/MemoryKeychain.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "profile/Profile.h"
#include "session/ReloginCredentials.h"
#include "session/UrlValidationScreen.h"

#include <QTest>

namespace {

class ProfileUiTest : public SiteTest {
protected:
    void SetUp() override
    {
        SiteTest::SetUp();
        Bundle::setLanguage(QStringLiteral("en"));
        ShellFixture::signIn(serverUrl());
        bool stored = false;
        QObject context;
        ReloginCredentials::write(QStringLiteral("jane"), QStringLiteral("pw-jane"))
            .done(&context, [&](bool) { stored = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return stored; }));
        ASSERT_TRUE(shell.launch(services->defaults()));
        ASSERT_TRUE(tabs());
    }
    void TearDown() override
    {
        shell.quit();
        SiteTest::TearDown();
    }

    static QString text(const char *key) { return Bundle::localized(QString::fromLatin1(key)); }
    MainViewController *tabs() const { return qobject_cast<MainViewController *>(shell.root()); }
    platform::AlertController *alert() const { return platform::AlertController::topAlert(shell.delegate->window()); }

    Profile *openProfile()
    {
        if (!UiDriver::clickText(shell.delegate->window(), text("profile")))
            return nullptr;
        auto *navigation = qobject_cast<platform::NavigationController *>(tabs()->tab(QStringLiteral("profileTab")));
        auto *profile = navigation ? qobject_cast<Profile *>(navigation->topViewController()) : nullptr;
        if (!profile || !QTest::qWaitFor([&] { return profile->isAppeared(); }))
            return nullptr;
        return profile;
    }

    // Taps the sign-out row and waits for its confirmation.
    bool tapSignOut(Profile *profile)
    {
        QWidget *row = profile->tableView->cellForRow({0, 0});
        if (!row || !UiDriver::click(row))
            return false;
        return QTest::qWaitFor([&] { return alert() != nullptr; });
    }

    ShellFixture shell;
};

TEST_F(ProfileUiTest, SignOutAsksFirstThenLeavesNoSessionBehind)
{
    Profile *profile = openProfile();
    ASSERT_TRUE(profile);
    QWidget *row = profile->tableView->cellForRow({0, 0});
    ASSERT_TRUE(row);
    EXPECT_TRUE(UiDriver::findByText(row, text("signout")));
    EXPECT_EQ(row->height(), Profile::rowHeight);

    // Cancel changes nothing.
    ASSERT_TRUE(tapSignOut(profile));
    EXPECT_EQ(alert()->alertTitle(), QString());
    EXPECT_EQ(alert()->message(), text("signoutMessage"));
    ASSERT_TRUE(alert()->triggerAction(text("cancel")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return alert() == nullptr; }));
    EXPECT_TRUE(tabs());
    EXPECT_TRUE(CoreDataStack().fetchOrCreate<UserInfo>()->isLoggedIn);
    EXPECT_EQ(services->keychain().itemCount(), 1);

    // Confirmed: the site screen again, the site offered for the next sign-in, no password kept.
    ASSERT_TRUE(tapSignOut(profile));
    ASSERT_TRUE(alert()->triggerAction(text("signout")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<UrlValidationScreen *>(shell.root()) != nullptr; }, 10000))
        << "the site screen replaces the tab bar";
    EXPECT_TRUE(QTest::qWaitFor([&] { return services->keychain().itemCount() == 0; }, 5000))
        << "no password is left in the keychain";
    EXPECT_FALSE(services->defaults().contains(ReloginCredentials::userNameKey()));
    EXPECT_EQ(services->defaults().stringValue(QStringLiteral("DefaultURL")), serverUrl());
    CoreDataStack::closeAll();
    EXPECT_FALSE(CoreDataStack().fetchOrCreate<UserInfo>()->isLoggedIn);
}

} // namespace
