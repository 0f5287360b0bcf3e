#pragma once

#include "session/AccountFormScreen.h"

#include <QString>

class QLabel;
class QPushButton;

// Asks for a password recovery mail: on a server site the portal's forgot-password page
// with the user name, on a cloud site the identity service (the setting
// identityServiceURL) with the e-mail address. Opened over the sign-in screen; it reports
// the outcome in an alert and stays open until the customer goes back.
class ResetPassword : public AccountFormScreen {
    Q_OBJECT
public:
    explicit ResetPassword(QObject *parent = nullptr);
    ~ResetPassword() override;

    QPushButton *resetButton = nullptr;
    QLabel *textLabel = nullptr;
    QPushButton *backButton = nullptr;
    QLabel *logoImage = nullptr;

    void backButtonPressed();
    void addEmailField();
    void resetPasswordPressed();
    void emailTextFieldReturn();
    void resetOnCloud();
    void resetOnServer();

    // The identity service's reset address for the stored site, its pieces joined as
    // they stand.
    QString cloudResetAddress() const;

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;
};
