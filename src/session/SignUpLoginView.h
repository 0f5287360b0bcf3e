#pragma once

#include "platform/ui/ViewController.h"

#include <QPointer>

class QLabel;
class QPushButton;
class LoginViewController;

// The container the site screen opens once a site is stored: the sign-in screen or the
// sign-up screen under a heading, and an option line that switches to the other one. The
// sign-up screen is reachable only while the portal allows customers to sign up (the
// default "signIn").
class SignUpLoginView : public platform::ViewController {
    Q_OBJECT
public:
    enum class Mode { Login, SignUp };

    explicit SignUpLoginView(QObject *parent = nullptr);

    QLabel *loginSignupOption = nullptr;
    QLabel *textLabel = nullptr;
    QWidget *containerView = nullptr;
    QPushButton *backButton = nullptr;
    QLabel *logoImage = nullptr;
    int logoImageHeight = 64;

    void backButtonPressed();
    // Made on first use and kept while the container lives.
    LoginViewController *loginView();
    platform::ViewController *signUpView();
    void embed(platform::ViewController *child);
    void showSignUp();
    void showLogin();
    void loginSignupOptionSelectedAddLogin();
    void loginSignupOptionSelectedAddSignUp();

    Mode mode() const { return mode_; }
    // What a tap on the option line does now; none while sign-up is not offered.
    std::optional<Mode> optionTarget() const { return optionTarget_; }

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;
    QList<platform::ViewController *> visibleChildViewControllers() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setOptionLine(const QString &lead, const QString &link, Mode target);

    QPointer<LoginViewController> loginView_;
    QPointer<platform::ViewController> signUpView_;
    QPointer<platform::ViewController> shown_;
    Mode mode_ = Mode::Login;
    std::optional<Mode> optionTarget_;
};
