#pragma once

#include "site/Common.h"
#include "site/UserInfo.h"
#include "platform/ui/ViewController.h"
#include "site/CookieStore.h"
#include "session/LoginApi.h"

#include <QPixmap>
#include <QString>

#include <memory>

class CommonErrors;
class TextFieldsDesign;
class QPushButton;

namespace platform {
class ActivityIndicator;
class StackView;
} // namespace platform

// The sign-up child of the sign-in and sign-up container. A server site asks for e-mail,
// full name and password, creates the account on the portal's sign-up page and signs the
// new customer in at once; a cloud site asks for the e-mail only and the portal mails a
// link. Every appearance starts with empty fields.
class SignUpViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit SignUpViewController(QObject *parent = nullptr);
    ~SignUpViewController() override;

    QPushButton *signUpButton = nullptr;
    platform::StackView *stackView = nullptr;
    platform::ActivityIndicator *activityIndicatorView = nullptr;
    Common common;
    QString emailValue;
    QString userNameValue;
    QString passwordValue;
    CommonErrors *errorsInCommon = nullptr;
    TextFieldsDesign *emailTextField = nullptr;
    TextFieldsDesign *userNameTextField = nullptr;
    TextFieldsDesign *passwordTextField = nullptr;
    LoginApi requestApi;
    ::CookieStore cookies;
    std::shared_ptr<UserInfo> newUser;

    void emailTextFieldReturn();
    void userNameTextFieldReturn();
    void passwordTextFieldReturn();
    void signUp();
    void clearFields();
    void signInAfterSignUp();
    void signUpOnServer();
    void signUpOnCloud();

    bool isCloud() const;

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    void failed(const HttpErrorHandler &error);
    TextFieldsDesign *addField(const QPixmap &icon, const QString &kind, const QString &placeholderKey,
                                      QString *value, void (SignUpViewController::*onReturn)());
};
