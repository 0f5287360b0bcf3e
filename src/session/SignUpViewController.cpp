#include "session/CommonLogin.h"
#include "session/SignUpViewController.h"

#include "site/Bundle.h"
#include "site/CoreDataStack.h"
#include "site/ShellRoutes.h"
#include "platform/core/Json.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/Images.h"
#include "platform/ui/KeyboardDismiss.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/StackView.h"
#include "platform/ui/Style.h"
#include "platform/ui/ViewBorder.h"
#include "session/AccountRestApi.h"
#include "session/CommonErrors.h"
#include "session/ReloginCredentials.h"
#include "session/TextFieldsDesign.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using platform::Json;

namespace {

QString localized(const char *key) { return Bundle::localized(QString::fromLatin1(key)); }

QPixmap glyph(const char *name)
{
    const int size = TextFieldsDesign::glyphSize;
    return platform::IconGlyphs::pixmap(QString::fromLatin1(name), QSize(size, size), Qt::white);
}

} // namespace

SignUpViewController::SignUpViewController(QObject *parent)
    : platform::ViewController(parent), errorsInCommon(new CommonErrors(this))
{
    newUser = CoreDataStack().fetchOrCreate<UserInfo>();
    common.entityInfo = newUser;
}

SignUpViewController::~SignUpViewController() = default;

bool SignUpViewController::isCloud() const { return newUser && newUser->url && Common::isCloudSite(*newUser->url); }

QWidget *SignUpViewController::loadView()
{
    auto *root = new QWidget;
    root->setObjectName(QStringLiteral("signUpViewController"));
    auto *column = new QVBoxLayout(root);
    column->setContentsMargins(platform::Style::screenMargin, 16, platform::Style::screenMargin, 8);
    column->setSpacing(16);
    stackView = new platform::StackView(platform::StackView::Axis::Vertical, root);
    stackView->setObjectName(QStringLiteral("stackView"));
    stackView->setSpacing(12);
    column->addWidget(stackView);
    signUpButton = new QPushButton(root);
    signUpButton->setObjectName(QStringLiteral("signUpButton"));
    platform::Style::setRole(signUpButton, platform::Style::Role::Primary);
    column->addWidget(signUpButton);
    column->addStretch(1);
    connect(signUpButton, &QPushButton::clicked, this, [this] { signUp(); });
    return root;
}

TextFieldsDesign *SignUpViewController::addField(const QPixmap &icon, const QString &kind,
                                                        const QString &placeholderKey, QString *value,
                                                        void (SignUpViewController::*onReturn)())
{
    auto *field = new TextFieldsDesign(icon, kind, Bundle::localized(placeholderKey),
                                              [value](const QString &text) { *value = text; }, view());
    connect(field, &TextFieldsDesign::editingDidEndOnExit, this, onReturn);
    platform::ViewBorder::setBorderColor(field->contentView, platform::NamedColors::color(QStringLiteral("MainColor")));
    stackView->addArrangedSubview(field);
    return field;
}

void SignUpViewController::viewDidLoad()
{
    platform::hideKeyboardWhenTappedAround(this);
    signUpButton->setText(localized("signUp"));
    if (isCloud()) {
        emailTextField = addField(glyph("e-mail-outline"), QStringLiteral("email"), QStringLiteral("email"), &emailValue,
                                  &SignUpViewController::emailTextFieldReturn);
    } else {
        emailTextField = addField(glyph("e-mail"), QStringLiteral("email"), QStringLiteral("email"), &emailValue,
                                  &SignUpViewController::emailTextFieldReturn);
        userNameTextField = addField(platform::Images::pixmap(QStringLiteral("default_user"),
                                                              QSize(TextFieldsDesign::glyphSize,
                                                                    TextFieldsDesign::glyphSize)),
                                     QStringLiteral("userName"), QStringLiteral("fullName"), &userNameValue,
                                     &SignUpViewController::userNameTextFieldReturn);
        passwordTextField = addField(glyph("text-masked"), QStringLiteral("password"), QStringLiteral("password"),
                                     &passwordValue, &SignUpViewController::passwordTextFieldReturn);
    }
    activityIndicatorView = new platform::ActivityIndicator(view());
    activityIndicatorView->setColor(platform::NamedColors::color(QStringLiteral("HeaderTextColor")));
}

void SignUpViewController::viewDidAppear(bool animated)
{
    Q_UNUSED(animated)
    clearFields();
}

void SignUpViewController::clearFields()
{
    emailValue.clear();
    if (emailTextField)
        emailTextField->textField->clear();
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
    // The request under way answers first: a second tap sends nothing.
    if (activityIndicatorView && activityIndicatorView->isAnimating())
        return;
    // Only empty text is missing: a name of blanks is the customer's to choose.
    if (passwordValue.isEmpty() || userNameValue.isEmpty() || emailValue.isEmpty()) {
        CommonErrors::presentAlert(this, localized("allFieldsAreRequired"));
        return;
    }
    activityIndicatorView->startAnimating();
    const QString address = newUser->url.value_or(QString()) + QStringLiteral("/servicedesk/customer/user/signup");
    const Json body = Json::object()
                          .set("email", Json(emailValue))
                          .set("fullname", Json(userNameValue))
                          .set("password", Json(passwordValue))
                          .set("captcha", Json(QString()))
                          .set("secondaryEmail", Json(QString()));
    AccountRestApi::postJSON(this, address, body, QStringLiteral("SignUp Rest API :"))
        .done(this, [this](const Json &) { signInAfterSignUp(); })
        .catchError(this, [this](const HttpErrorHandler &error) { failed(error); });
}

void SignUpViewController::signInAfterSignUp()
{
    activityIndicatorView->startAnimating();
    // The e-mail address is the new account's user name; the full name is only shown.
    ReloginCredentials::write(emailValue, passwordValue);
    CommonLogin(common).login(this, emailValue, passwordValue, std::nullopt,
                 [this, fullName = userNameValue](bool succeeded, const std::optional<HttpErrorHandler> &failure) {
                     activityIndicatorView->stopAnimating();
                     if (succeeded) {
                         newUser->isSSO = false;
                         newUser->userName = fullName;
                         newUser->isLoggedIn = true;
                         CoreDataStack().saveContext();
                         ShellRoutes::switchRootViewController();
                     } else if (failure) {
                         errorsInCommon->handleError(this, true, nullptr, failure, activityIndicatorView, [](bool) {});
                     }
                 });
}

void SignUpViewController::signUpOnCloud()
{
    // The request under way answers first: a second tap sends nothing.
    if (activityIndicatorView && activityIndicatorView->isAnimating())
        return;
    if (emailValue.isEmpty()) {
        CommonErrors::presentAlert(this, localized("emailFieldIsRequired"));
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
                  CommonErrors::presentAlert(this, localized("signUpEmailSent") + u' ' + email + QStringLiteral(". ")
                                                       + localized("signUpEmailCheck"));
              })
        .catchError(this, [this](const HttpErrorHandler &error) { failed(error); });
}

void SignUpViewController::failed(const HttpErrorHandler &error)
{
    activityIndicatorView->stopAnimating();
    errorsInCommon->handleError(this, true, nullptr, error, activityIndicatorView, [](bool) {});
}
