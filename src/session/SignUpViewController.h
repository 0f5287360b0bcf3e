#pragma once

#include "session/AccountFormScreen.h"

#include <QString>

class QPushButton;

// The sign-up child of the sign-in and sign-up container. A server site asks for e-mail,
// full name and password, creates the account on the portal's sign-up page and signs the
// new customer in at once; a cloud site asks for the e-mail only and the portal mails a
// link. Every appearance starts with empty fields.
class SignUpViewController : public AccountFormScreen {
    Q_OBJECT
public:
    explicit SignUpViewController(QObject *parent = nullptr);
    ~SignUpViewController() override;

    QPushButton *signUpButton = nullptr;
    QString userNameValue;
    QString passwordValue;
    TextFieldsDesign *userNameTextField = nullptr;
    TextFieldsDesign *passwordTextField = nullptr;

    void emailTextFieldReturn();
    void userNameTextFieldReturn();
    void passwordTextFieldReturn();
    void signUp();
    void clearFields() override;
    // The account the sign-up made, as it was sent: the fields may hold other text by the
    // time the site answers.
    struct Account {
        QString email;
        QString fullName;
        QString password;
    };
    void signInAfterSignUp(const Account &account);
    void signUpOnServer();
    void signUpOnCloud();

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;
};
