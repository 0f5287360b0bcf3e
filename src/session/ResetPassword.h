#pragma once

#include "site/Common.h"
#include "site/UserInfo.h"
#include "platform/ui/ViewController.h"
#include "site/CookieStore.h"
#include "session/LoginApi.h"

#include <QString>

#include <memory>

class CommonErrors;
class TextFieldsDesign;
class QLabel;
class QPushButton;

namespace platform {
class ActivityIndicator;
class StackView;
} // namespace platform

// Asks for a password recovery mail: on a server site the portal's forgot-password page
// with the user name, on a cloud site the identity service (the setting
// identityServiceURL) with the e-mail address. Opened over the sign-in screen; it reports
// the outcome in an alert and stays open until the customer goes back.
class ResetPassword : public platform::ViewController {
    Q_OBJECT
public:
    explicit ResetPassword(QObject *parent = nullptr);
    ~ResetPassword() override;

    QPushButton *resetButton = nullptr;
    platform::StackView *stackView = nullptr;
    QLabel *textLabel = nullptr;
    QPushButton *backButton = nullptr;
    QLabel *logoImage = nullptr;
    platform::ActivityIndicator *activityIndicatorView = nullptr;
    Common common;
    QString emailValue;
    CommonErrors *errorsInCommon = nullptr;
    TextFieldsDesign *emailTextField = nullptr;
    LoginApi requestApi;
    ::CookieStore cookies;
    std::shared_ptr<UserInfo> newUser;

    void backButtonPressed();
    void addEmailField();
    void clearEmail();
    void resetPasswordPressed();
    void emailTextFieldReturn();
    void resetOnCloud();
    void resetOnServer();

    bool isCloud() const;
    // The identity service's reset address for the stored site, its pieces joined as
    // they stand.
    QString cloudResetAddress() const;

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    void failed(const HttpErrorHandler &error);
};
