#include "app/ShellFixture.h"
#include "support/SiteTest.h"
#include "support/UiDriver.h"

#include "site/Bundle.h"
#include "site/CoreDataStack.h"
#include "site/UserInfo.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenRegistry.h"
#include "session/ResetPassword.h"
#include "session/TextFieldsDesign.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

namespace {

constexpr int kResetPasswordTimeoutMs = 10000;

QString resetPasswordTr(const char *key) { return Bundle::localized(QString::fromLatin1(key)); }

class ResetPasswordUiTest : public SiteTest {
protected:
    ResetPassword *openFor(const QString &siteAddress)
    {
        CoreDataStack store;
        store.fetchOrCreate<UserInfo>()->url = siteAddress;
        store.saveContext();
        if (!shell.launch(services->defaults()))
            return nullptr;
        auto *screen = platform::Application::instance()->screens().instantiateAs<ResetPassword>(
            QStringLiteral("resetPassword"));
        if (!screen)
            return nullptr;
        shell.root()->present(screen, platform::ViewController::ModalPresentationStyle::FullScreen, true);
        return QTest::qWaitFor([screen] { return screen->isAppeared(); }, kResetPasswordTimeoutMs) ? screen : nullptr;
    }

    QString waitForAlertText()
    {
        platform::AlertController *alert = nullptr;
        if (!QTest::qWaitFor([&] { return (alert = platform::AlertController::topAlert(shell.delegate->window())); },
                             kResetPasswordTimeoutMs))
            return {};
        const QString text = (alert->alertTitle() + u'\n' + alert->message()).trimmed();
        alert->triggerAction(resetPasswordTr("ok"));
        (void)QTest::qWaitFor([&] { return !platform::AlertController::topAlert(shell.delegate->window()); }, kResetPasswordTimeoutMs);
        return text;
    }

    ShellFixture shell;
};

TEST_F(ResetPasswordUiTest, ServerResetPostsTheUserNameToTheForgotPasswordPage)
{
    ResetPassword *screen = openFor(serverUrl());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->resetButton->text(), resetPasswordTr("emailMe"));

    ASSERT_TRUE(UiDriver::click(screen->resetButton));
    EXPECT_EQ(waitForAlertText(), resetPasswordTr("usernameFieldIsRequired"));
    EXPECT_TRUE(site.requestsTo("/servicedesk/customer/user/forgotpassword").empty());

    ASSERT_TRUE(UiDriver::type(screen->emailTextField->textField, QStringLiteral("jane@example.com")));
    QTest::keyClick(screen->emailTextField->textField, Qt::Key_Return);
    EXPECT_EQ(waitForAlertText(), resetPasswordTr("recoveryLinkSentServer"));
    const auto sent = site.requestsTo("/servicedesk/customer/user/forgotpassword");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(sent.front().body), (nlohmann::json{{"username", "jane@example.com"}}));
    EXPECT_EQ(screen->emailTextField->textField->text(), QStringLiteral("jane@example.com")) << "the screen stays as it was";

    ASSERT_TRUE(UiDriver::click(screen->backButton));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shell.root()->presentedViewController(); }, kResetPasswordTimeoutMs));
}

TEST_F(ResetPasswordUiTest, CloudResetAsksTheIdentityServiceAndShowsWhenItRefuses)
{
    testsite::FakeSite &identity = cloudSite();
    identity.addUser("known@example.com", "pw");
    services->settings().set(QStringLiteral("identityServiceURL"), cloudUrl());
    // A site path with an "&" in it stays one value.
    const QString siteAddress = cloudUrl() + QStringLiteral("/help&desk");
    ResetPassword *screen = openFor(siteAddress);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->resetButton->text(), resetPasswordTr("sendRecoveryLink"));

    ASSERT_TRUE(UiDriver::type(screen->emailTextField->textField, QStringLiteral("known@example.com")));
    ASSERT_TRUE(UiDriver::click(screen->resetButton));
    EXPECT_EQ(waitForAlertText(), resetPasswordTr("recoveryLinkSent") + QStringLiteral(" known@example.com"));
    auto sent = identity.requestsTo("/rest/resetpassword");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(sent.front().body), (nlohmann::json{{"email", "known@example.com"}}));
    // The site address is the value of "continue=", whatever it holds; the items after it
    // are the service's own.
    using Items = QList<QPair<QString, QString>>;
    EXPECT_EQ(QUrlQuery(toQString(sent.front().query)).queryItems(QUrl::FullyDecoded),
              (Items{{QStringLiteral("application"), QStringLiteral("jira")},
                     {QStringLiteral("continue"), siteAddress + QStringLiteral("/login?redirectCount=1")},
                     {QStringLiteral("application"), QStringLiteral("jira")},
                     {QStringLiteral("application"), QStringLiteral("jira")}}))
        << sent.front().query;

    // {"isSuccessful":false} is no success: the customer is told.
    screen->emailTextField->textField->clear();
    ASSERT_TRUE(UiDriver::type(screen->emailTextField->textField, QStringLiteral("stranger@example.com")));
    ASSERT_TRUE(UiDriver::click(screen->resetButton));
    EXPECT_EQ(waitForAlertText(), resetPasswordTr("recoveryLinkNotSent"));
    EXPECT_EQ(identity.requestsTo("/rest/resetpassword").size(), 2u);
}

} // namespace
