#include "app/ShellFixture.h"
#include "support/SiteTest.h"
#include "support/UiDriver.h"

#include "site/Bundle.h"
#include "site/CoreDataStack.h"
#include "site/LogFile.h"
#include "site/UserInfo.h"
#include "app/MainViewController.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenRegistry.h"
#include "session/ReloginCredentials.h"
#include "session/SignUpLoginView.h"
#include "session/SignUpViewController.h"
#include "session/TextFieldsDesign.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <nlohmann/json.hpp>

namespace {

constexpr int kSignUpViewControllerTimeoutMs = 10000;

QString signUpViewControllerTr(const char *key) { return Bundle::localized(QString::fromLatin1(key)); }

class SignUpUiTest : public SiteTest {
protected:
    void launchWithSite(const QString &siteAddress)
    {
        CoreDataStack store;
        store.fetchOrCreate<UserInfo>()->url = siteAddress;
        store.saveContext();
        services->defaults().setBool(QStringLiteral("signIn"), true);
        ASSERT_TRUE(shell.launch(services->defaults()));
    }

    // The sign-up screen on its own, over the site screen.
    SignUpViewController *presentSignUp()
    {
        auto *screen = platform::Application::instance()->screens().instantiateAs<SignUpViewController>(
            QStringLiteral("signUpController"));
        if (!screen)
            return nullptr;
        shell.root()->present(screen, platform::ViewController::ModalPresentationStyle::FullScreen, false);
        return QTest::qWaitFor([screen] { return screen->isAppeared(); }, kSignUpViewControllerTimeoutMs) ? screen : nullptr;
    }

    static void fill(TextFieldsDesign *field, const QString &text)
    {
        ASSERT_TRUE(field);
        ASSERT_TRUE(UiDriver::type(field->textField, text));
    }

    // The alert shown now, title and message on lines of their own.
    QString waitForAlertText()
    {
        platform::AlertController *alert = nullptr;
        if (!QTest::qWaitFor([&] { return (alert = platform::AlertController::topAlert(shell.delegate->window())); },
                             kSignUpViewControllerTimeoutMs))
            return {};
        return (alert->alertTitle() + u'\n' + alert->message()).trimmed();
    }

    nlohmann::json lastBody(const char *path) const
    {
        const auto requests = site.requestsTo(path);
        return requests.empty() ? nlohmann::json() : nlohmann::json::parse(requests.back().body, nullptr, false);
    }

    ShellFixture shell;
};

// From the container's option line to the tab bar: the account is made, then signed in.
TEST_F(SignUpUiTest, ServerSignUpCreatesTheAccountThenSignsInAndOpensTheTabBar)
{
    launchWithSite(serverUrl());
    auto *container = platform::Application::instance()->screens().instantiateAs<SignUpLoginView>(
        QStringLiteral("signUpLoginView"));
    ASSERT_TRUE(container);
    shell.root()->present(container, platform::ViewController::ModalPresentationStyle::FullScreen, false);
    ASSERT_TRUE(QTest::qWaitFor([container] { return container->isAppeared(); }, kSignUpViewControllerTimeoutMs));
    ASSERT_TRUE(UiDriver::click(container->loginSignupOption));
    auto *screen = qobject_cast<SignUpViewController *>(container->signUpView());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(QTest::qWaitFor([screen] { return screen->isAppeared(); }, kSignUpViewControllerTimeoutMs));
    EXPECT_EQ(screen->signUpButton->text(), signUpViewControllerTr("signUp"));

    fill(screen->emailTextField, QStringLiteral("new.customer@example.com"));
    QTest::keyClick(screen->emailTextField->textField, Qt::Key_Return);
    EXPECT_TRUE(screen->userNameTextField->textField->hasFocus()) << "Return moves on to the full name";
    fill(screen->userNameTextField, QStringLiteral("New Customer"));
    QTest::keyClick(screen->userNameTextField->textField, Qt::Key_Return);
    EXPECT_TRUE(screen->passwordTextField->textField->hasFocus());
    fill(screen->passwordTextField, QStringLiteral("s3cret+pw"));
    QTest::keyClick(screen->passwordTextField->textField, Qt::Key_Return);

    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<MainViewController *>(shell.root()) != nullptr; }, kSignUpViewControllerTimeoutMs))
        << UiDriver::visibleTexts(shell.delegate->window()).join(u'|').toStdString();

    const nlohmann::json expected = {{"email", "new.customer@example.com"},
                                     {"fullname", "New Customer"},
                                     {"password", "s3cret+pw"},
                                     {"captcha", ""},
                                     {"secondaryEmail", ""}};
    EXPECT_EQ(lastBody("/servicedesk/customer/user/signup"), expected);
    EXPECT_TRUE(site.checkPassword("new.customer@example.com", "s3cret+pw"));
    // The sign-in used the e-mail address; the record shows the full name.
    const auto logins = site.requestsTo("/servicedesk/customer/user/login");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_NE(logins.front().body.find("os_username=new.customer%40example.com"), std::string::npos) << logins.front().body;
    const auto user = CoreDataStack().fetchOrCreate<UserInfo>();
    EXPECT_TRUE(user->isLoggedIn);
    EXPECT_FALSE(user->isSSO);
    EXPECT_EQ(user->userName.value_or(QString()), QStringLiteral("New Customer"));
    EXPECT_EQ(services->defaults().stringValue(ReloginCredentials::userNameKey()), QStringLiteral("new.customer@example.com"));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const auto stored = services->keychain().contains(ReloginCredentials::keychainService(),
                                                           ReloginCredentials::accountFor(serverUrl(), QStringLiteral("new.customer@example.com")));
        return stored;
    }, kSignUpViewControllerTimeoutMs));
}

TEST_F(SignUpUiTest, ServerSignUpShowsTheSitesFieldErrorAndNeverLogsThePassword)
{
    launchWithSite(serverUrl());
    SignUpViewController *screen = presentSignUp();
    ASSERT_TRUE(screen);

    // Any value missing: only the alert, nothing sent.
    fill(screen->emailTextField, QStringLiteral("not-an-address"));
    fill(screen->passwordTextField, QStringLiteral("hunter2-secret"));
    ASSERT_TRUE(UiDriver::click(screen->signUpButton));
    EXPECT_EQ(waitForAlertText(), signUpViewControllerTr("allFieldsAreRequired"));
    EXPECT_TRUE(site.requestsTo("/servicedesk/customer/user/signup").empty());
    ASSERT_TRUE(platform::AlertController::topAlert(shell.delegate->window())->triggerAction(signUpViewControllerTr("ok")));

    // A blank-only name is a name.
    fill(screen->userNameTextField, QStringLiteral("   "));
    ASSERT_TRUE(UiDriver::click(screen->signUpButton));
    EXPECT_TRUE(waitForAlertText().endsWith(QStringLiteral("\nemail : Enter a valid email address.")));
    EXPECT_EQ(lastBody("/servicedesk/customer/user/signup")["fullname"], "   ");
    EXPECT_TRUE(site.requestsTo("/servicedesk/customer/user/login").empty());
    EXPECT_FALSE(qobject_cast<MainViewController *>(shell.root()));
    EXPECT_EQ(screen->emailTextField->textField->text(), QStringLiteral("not-an-address")) << "the values stay";

    QFile log(LogFile::shared().currentLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("fullname")) << "the failure is logged with what was sent";
    EXPECT_FALSE(text.contains("hunter2-secret"));
}

TEST_F(SignUpUiTest, CloudSignUpSaysTheMailIsSentOnlyWhenThePortalAcceptsIt)
{
    testsite::FakeSite &cloud = cloudSite();
    cloud.addUser("taken@example.com", "pw");
    launchWithSite(cloudUrl());
    SignUpViewController *screen = presentSignUp();
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->userNameTextField);
    EXPECT_FALSE(screen->passwordTextField);

    // Return in the e-mail field sends at once.
    fill(screen->emailTextField, QStringLiteral("fresh@example.com"));
    QTest::keyClick(screen->emailTextField->textField, Qt::Key_Return);
    EXPECT_EQ(waitForAlertText(), signUpViewControllerTr("signUpEmailSent") + QStringLiteral(" fresh@example.com. ") + signUpViewControllerTr("signUpEmailCheck"));
    const auto sent = cloud.requestsTo("/rest/servicedesk/1/customer/pages/user/signup");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(sent.front().body),
              (nlohmann::json{{"email", "fresh@example.com"}, {"secondaryEmail", ""}, {"usingNewUi", true}}));
    ASSERT_TRUE(platform::AlertController::topAlert(shell.delegate->window())->triggerAction(signUpViewControllerTr("ok")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !platform::AlertController::topAlert(shell.delegate->window()); }, kSignUpViewControllerTimeoutMs));

    // A refusal (400 with a JSON body) is a failure, shown as the portal words it.
    screen->emailTextField->textField->clear();
    fill(screen->emailTextField, QStringLiteral("taken@example.com"));
    ASSERT_TRUE(UiDriver::click(screen->signUpButton));
    const QString shown = waitForAlertText();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("\nemail : An account with this email address already exists."))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(signUpViewControllerTr("signUpEmailSent")));
    EXPECT_FALSE(CoreDataStack().fetchOrCreate<UserInfo>()->isLoggedIn);
}

} // namespace
