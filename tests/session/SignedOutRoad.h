#pragma once

#include "app/ShellFixture.h"
#include "app/PlaceholderScreen.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenRegistry.h"
#include "session/LoginViewController.h"
#include "session/SignUpLoginView.h"
#include "session/TextFieldsDesign.h"
#include "session/UrlValidationScreen.h"
#include "support/SiteTest.h"
#include "support/UiDriver.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// The app started on the services of a site test, signed out, on the site screen; the
// single-sign-on screen is a stand-in that only shows it was opened.
class SignedOutRoad : public SiteTest {
protected:
    void SetUp() override
    {
        SiteTest::SetUp();
        ASSERT_TRUE(shell.launch(services->defaults()));
        shell.app->screens().registerScreen(QStringLiteral("ssoLogin"),
                                            [] { return new PlaceholderScreen(QStringLiteral("single sign-on")); });
        window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
        ASSERT_TRUE(siteScreen()) << "the site screen is the first screen of a signed-out user";
    }
    void TearDown() override
    {
        shell.quit();
        SiteTest::TearDown();
    }

    platform::Window *window() const { return shell.delegate->window(); }
    UrlValidationScreen *siteScreen() const { return qobject_cast<UrlValidationScreen *>(shell.root()); }
    SignUpLoginView *container() const { return qobject_cast<SignUpLoginView *>(shell.top()); }
    LoginViewController *signIn() const { return container() ? container()->loginView() : nullptr; }
    platform::AlertController *alert() const { return platform::AlertController::topAlert(window()); }
    QString alertTitle() const { return alert() ? alert()->alertTitle() : QString(); }
    static QString text(const char *key) { return Bundle::localized(QString::fromLatin1(key)); }

    // Types into a field as a user does: the old text selected and typed over.
    static void typeInto(TextFieldsDesign *field, const QString &value)
    {
        ASSERT_TRUE(field);
        field->textField->setFocus(Qt::MouseFocusReason);
        field->textField->selectAll();
        if (value.isEmpty())
            QTest::keyClick(field->textField, Qt::Key_Delete);
        else
            QTest::keyClicks(field->textField, value);
    }

    // Types the address and presses "login"; waits until the screen has judged the site.
    void submitSite(const QString &address)
    {
        UrlValidationScreen *screen = siteScreen();
        ASSERT_TRUE(screen);
        typeInto(screen->urlTextField, address);
        bool evaluated = false;
        QObject::connect(screen, &UrlValidationScreen::validationEvaluated, screen, [&] { evaluated = true; },
                         Qt::SingleShotConnection);
        ASSERT_TRUE(UiDriver::click(screen->loginButton));
        ASSERT_TRUE(UiDriver::waitUntil([&] { return evaluated; }, 15000));
    }

    // Answers the alert on top by the title of one of its actions.
    void answerAlert(const QString &action)
    {
        platform::AlertController *a = alert();
        ASSERT_TRUE(a);
        ASSERT_TRUE(a->triggerAction(action));
        ASSERT_TRUE(UiDriver::waitUntil([&] { return alert() != a; }));
    }

    void closeContainer()
    {
        if (!container())
            return;
        UiDriver::click(container()->backButton);
        ASSERT_TRUE(UiDriver::waitUntil([&] { return !container(); }));
    }

    ShellFixture shell;
};
