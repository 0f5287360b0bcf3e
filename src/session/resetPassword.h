#pragma once

#include "app/Common.h"
#include "app/UserInfo.h"
#include "platform/ui/ViewController.h"
#include "session/cookieStore.h"
#include "session/loginApi.h"

#include <QString>

#include <memory>

class commonErrors;
class specialTextFieldsDesign;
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
class resetPassword : public platform::ViewController {
    Q_OBJECT
public:
    explicit resetPassword(QObject *parent = nullptr);
    ~resetPassword() override;

    QPushButton *resetButton = nullptr;
    platform::StackView *stackView = nullptr;
    QLabel *textLabel = nullptr;
    QPushButton *backButton = nullptr;
    QLabel *logoImage = nullptr;
    platform::ActivityIndicator *activityIndicatorView = nullptr;
    Common common;
    QString emailValue;
    commonErrors *errorsInCommon = nullptr;
    specialTextFieldsDesign *emailTextField = nullptr;
    loginApi requestApi;
    ::cookieStore cookies;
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
