#pragma once

#include "site/Common.h"
#include "site/CoreDataStack.h"
#include "site/UserInfo.h"
#include "platform/core/Json.h"
#include "platform/ui/ViewController.h"
#include "site/HttpErrorHandler.h"
#include "site/CookieStore.h"
#include "session/LoginApi.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class CommonErrors;
class TextFieldsDesign;
class QLabel;
class QPushButton;

namespace platform {
class ActivityIndicator;
class StackView;
}

// Signs a customer in to the stored site. A server site asks for user name and password.
// A cloud site goes in steps carried by the button's title: the e-mail first ("next"),
// then the site's two-step answer decides: a password ("login"), a sign-up ("signUp") or
// the identity service's single sign-on. A success keeps the credentials for silent
// re-login (user name in the defaults, password in the keychain) and shows the tab bar.
class LoginViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit LoginViewController(QObject *parent = nullptr);
    ~LoginViewController() override;

    QLabel *forgetPasswordField = nullptr;
    platform::StackView *stackView = nullptr;
    QPushButton *loginButton = nullptr;
    QPointer<TextFieldsDesign> userNameTextField;
    QPointer<TextFieldsDesign> passwordTextField;
    Common common;
    platform::ActivityIndicator *activityIndicatorView = nullptr;
    std::shared_ptr<UserInfo> newUser;
    QString userNameValue;
    QString passwordValue;
    CommonErrors *errorsInCommon = nullptr;
    LoginApi requestApi;
    ::CookieStore cookieStore;

    void setupCredentialFields();
    void setupCloudCredentialField();
    void setupForgetPasswordLink();
    void loginWithPassword();
    void loginButtonAction();
    void checkTwoStepLogin();
    // The answer is about asked, the e-mail address the question sent.
    void handleTwoStepAction(const platform::Json &answer, const QString &asked);
    // The credentials are those the sign-in sent, whatever the fields hold by now.
    void handleLoginCompletion(bool succeeded, const std::optional<HttpErrorHandler> &failure,
                               const QString &sentUserName, const QString &sentPassword);
    void handleCloudSignUpResponse(const std::optional<platform::Json> &answer,
                                   const std::optional<HttpErrorHandler> &failure, const QString &sentEmail);

    // Actions of the interface.
    void userNameTextFieldReturn();
    void passwordTextFieldReturn();
    void removePasswordFields();
    void openForgetPasswordView();

    bool isCloud() const;
    // Whether a sign-in, two-step check or sign-up started here is still waiting.
    bool isRequestRunning() const { return requestRunning_; }
    // The identity service's sign-in page for email on the stored cloud site.
    QString identityServiceLoginAddress(const QString &email) const;
    // The stored site as the identity service names it.
    QString tenantAddress() const;

    static constexpr double cookieLifetimeSeconds = 31536000;

signals:
    // The signed-in state is stored and the root is about to change.
    void signedIn();

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString buttonTitle() const;
    bool titled(const QString &key) const;
    void setButtonTitle(const QString &key);
    TextFieldsDesign *makePasswordField();
    void cloudSignUp();
    void presentNamed(const QString &identifier, bool animated);
    // One request of the button at a time: it waits, disabled, until the answer is handled.
    void setRequestRunning(bool running);
    bool requestRunning_ = false;
    // The e-mail address as the field shows it now, edited or not.
    QString shownEmail() const;
    // The address the sign-up step was offered for.
    QString signUpFor_;

    CoreDataStack store_;
};
