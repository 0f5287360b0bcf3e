#include "session/CommonLogin.h"
#include "session/SignUpViewController.h"
#include "site/SavedSession.h"

#include "site/Bundle.h"
#include "site/CoreDataStack.h"
#include "site/ShellRoutes.h"
#include "platform/core/Json.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/Images.h"
#include "platform/ui/KeyboardDismiss.h"
#include "session/AccountRestApi.h"
#include "session/CommonErrors.h"
#include "session/CredentialColumn.h"
#include "session/ReloginCredentials.h"
#include "session/TextFieldsDesign.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using platform::Json;

namespace {

QString signUpViewControllerLocalized(const char *key) { return Bundle::localized(QString::fromLatin1(key)); }

QPixmap signUpViewControllerGlyph(const char *name)
{
    const int size = TextFieldsDesign::glyphSize;
    return platform::IconGlyphs::pixmap(QString::fromLatin1(name), QSize(size, size), Qt::white);
}

} // namespace

SignUpViewController::SignUpViewController(QObject *parent) : AccountFormScreen(parent) {}

SignUpViewController::~SignUpViewController() = default;

QWidget *SignUpViewController::loadView()
{
    const CredentialColumn page(QStringLiteral("signUpViewController"), QStringLiteral("signUpButton"));
    stackView = page.stackView;
    signUpButton = page.button;
    page.column->addStretch(1);
    connect(signUpButton, &QPushButton::clicked, this, [this] { signUp(); });
    return page.root;
}

void SignUpViewController::viewDidLoad()
{
    platform::hideKeyboardWhenTappedAround(this);
    signUpButton->setText(signUpViewControllerLocalized("signUp"));
    if (isCloud()) {
        emailTextField = addField(signUpViewControllerGlyph("e-mail-outline"), QStringLiteral("email"), QStringLiteral("email"), &emailValue,
                                  [this] { emailTextFieldReturn(); });
    } else {
        emailTextField = addField(signUpViewControllerGlyph("e-mail"), QStringLiteral("email"), QStringLiteral("email"), &emailValue,
                                  [this] { emailTextFieldReturn(); });
        userNameTextField = addField(platform::Images::pixmap(QStringLiteral("default_user"),
                                                              QSize(TextFieldsDesign::glyphSize,
                                                                    TextFieldsDesign::glyphSize)),
                                     QStringLiteral("userName"), QStringLiteral("fullName"), &userNameValue,
                                     [this] { userNameTextFieldReturn(); });
        passwordTextField = addField(signUpViewControllerGlyph("text-masked"), QStringLiteral("password"), QStringLiteral("password"),
                                     &passwordValue, [this] { passwordTextFieldReturn(); });
    }
    addActivityIndicator();
}

void SignUpViewController::clearFields()
{
    clearEmail();
    if (!isCloud()) {
        userNameValue.clear();
        passwordValue.clear();
        if (userNameTextField)
            userNameTextField->textField->clear();
        if (passwordTextField)
            passwordTextField->textField->clear();
    }
}

void SignUpViewController::emailTextFieldReturn()
{
    emailValue = emailTextField ? emailTextField->textField->text() : QString();
    if (isCloud())
        signUpOnCloud();
    else if (userNameTextField)
        userNameTextField->textField->setFocus(Qt::TabFocusReason);
}

void SignUpViewController::userNameTextFieldReturn()
{
    userNameValue = userNameTextField ? userNameTextField->textField->text() : QString();
    if (passwordTextField)
        passwordTextField->textField->setFocus(Qt::TabFocusReason);
}

void SignUpViewController::passwordTextFieldReturn()
{
    passwordValue = passwordTextField ? passwordTextField->textField->text() : QString();
    signUpOnServer();
}

void SignUpViewController::signUp()
{
    platform::dismissKeyboard(view());
    // A field still under edit when the button is clicked has not reported yet.
    if (emailTextField)
        emailValue = emailTextField->textField->text();
    if (userNameTextField)
        userNameValue = userNameTextField->textField->text();
    if (passwordTextField)
        passwordValue = passwordTextField->textField->text();
    if (isCloud())
        signUpOnCloud();
    else
        signUpOnServer();
}

void SignUpViewController::signUpOnServer()
{
    if (isRequestRunning())
        return;
    // Only empty text is missing: a name of blanks is the customer's to choose.
    if (passwordValue.isEmpty() || userNameValue.isEmpty() || emailValue.isEmpty()) {
        CommonErrors::presentAlert(this, signUpViewControllerLocalized("allFieldsAreRequired"));
        return;
    }
    activityIndicatorView->startAnimating();
    const QString address = newUser->url.value_or(QString()) + QStringLiteral("/servicedesk/customer/user/signup");
    const Account account{emailValue, userNameValue, passwordValue};
    const Json body = Json::object()
                          .set("email", Json(account.email))
                          .set("fullname", Json(account.fullName))
                          .set("password", Json(account.password))
                          .set("captcha", Json(QString()))
                          .set("secondaryEmail", Json(QString()));
    AccountRestApi::postJSON(this, address, body, QStringLiteral("SignUp Rest API :"))
        .done(this, [this, account](const Json &) { signInAfterSignUp(account); })
        .catchError(this, [this](const HttpErrorHandler &error) { failed(error); });
}

void SignUpViewController::signInAfterSignUp(const Account &account)
{
    activityIndicatorView->startAnimating();
    // The e-mail address is the new account's user name; the full name is only shown.
    ReloginCredentials::write(account.email, account.password);
    CommonLogin(common).login(this, account.email, account.password, std::nullopt,
                 [this, fullName = account.fullName](bool succeeded, const std::optional<HttpErrorHandler> &failure) {
                     activityIndicatorView->stopAnimating();
                     if (succeeded) {
                         newUser->isSSO = false;
                         newUser->userName = fullName;
                         newUser->isLoggedIn = true;
                         CoreDataStack().saveContext();
                         // The session was kept before its user was known.
                         if (SavedSession *session = SavedSession::current())
                             session->followRecord();
                         ShellRoutes::switchRootViewController();
                     } else if (failure) {
                         errorsInCommon->handleError(this, true, nullptr, failure, activityIndicatorView, [](bool) {});
                     }
                 });
}

void SignUpViewController::signUpOnCloud()
{
    if (isRequestRunning())
        return;
    if (emailValue.isEmpty()) {
        CommonErrors::presentAlert(this, signUpViewControllerLocalized("emailFieldIsRequired"));
        return;
    }
    activityIndicatorView->startAnimating();
    const QString address =
        newUser->url.value_or(QString()) + QStringLiteral("/rest/servicedesk/1/customer/pages/user/signup");
    const Json body = Json::object()
                          .set("email", Json(emailValue))
                          .set("secondaryEmail", Json(QString()))
                          .set("usingNewUi", Json(true));
    // Only an accepted answer means the mail is on its way; a refusal shows its reason.
    AccountRestApi::postJSON(this, address, body, QStringLiteral("SignUp through cloud Rest API :"))
        .done(this,
              [this, email = emailValue](const Json &) {
                  activityIndicatorView->stopAnimating();
                  CommonErrors::presentAlert(this, signUpViewControllerLocalized("signUpEmailSent") + u' ' + email + QStringLiteral(". ")
                                                       + signUpViewControllerLocalized("signUpEmailCheck"));
              })
        .catchError(this, [this](const HttpErrorHandler &error) { failed(error); });
}
