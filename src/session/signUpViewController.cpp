/*
 * Runs account sign-up in two forms, chosen by the site address in the stored UserInfo: a server
 * site gets e-mail, name and password fields, a cloud site the e-mail field alone. Text flows from
 * the fields into emailValue, userNameValue and passwordValue, and from there into the JSON body
 * of a POST. On a server an accepted answer leads straight into a sign-in with the same values and
 * then to a new root screen; on a cloud site it ends in an alert about the mail. A refused POST
 * ends in failed(). viewDidLoad() has to run before a submission, since it creates the activity
 * indicator that the submitting methods use.
 */
#include "session/signUpViewController.h"

#include "app/Bundle.h"
#include "app/CoreDataStack.h"
#include "app/switchScreen.h"
#include "platform/core/Json.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/Images.h"
#include "platform/ui/KeyboardDismiss.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/StackView.h"
#include "platform/ui/ViewBorder.h"
#include "session/accountRestApi.h"
#include "session/commonErrors.h"
#include "session/reloginCredentials.h"
#include "session/specialTextFieldsDesign.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using platform::Json;

namespace {

QString localized(const char *key) { return Bundle::localized(QString::fromLatin1(key)); }

// Drawn white and in the square size the fields use, so that an icon fits its field without
// further scaling here.
QPixmap glyph(const char *name)
{
    const int size = specialTextFieldsDesign::glyphSize;
    return platform::IconGlyphs::pixmap(QString::fromLatin1(name), QSize(size, size), Qt::white);
}

} // namespace

signUpViewController::signUpViewController(QObject *parent)
    : platform::ViewController(parent), errorsInCommon(new commonErrors(this))
{
    newUser = CoreDataStack().fetchOrCreate<UserInfo>();
    // common is given the record this screen holds, so the sign-in and the changes made after it
    // work on the same UserInfo.
    common.entityInfo = newUser;
}

signUpViewController::~signUpViewController() = default;

// A missing record or a record without an address counts as a server site, which selects the
// three-field form.
bool signUpViewController::isCloud() const { return newUser && newUser->url && Common::isCloudSite(*newUser->url); }

// Builds the frame alone: an empty stack for the fields with the button below it. The fields and
// the button's text follow in viewDidLoad(), because addField() needs both stackView and a
// finished view().
QWidget *signUpViewController::loadView()
{
    auto *root = new QWidget;
    root->setObjectName(QStringLiteral("signUpViewController"));
    auto *column = new QVBoxLayout(root);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(16);
    stackView = new platform::StackView(platform::StackView::Axis::Vertical, root);
    stackView->setObjectName(QStringLiteral("stackView"));
    stackView->setSpacing(12);
    column->addWidget(stackView);
    signUpButton = new QPushButton(root);
    signUpButton->setObjectName(QStringLiteral("signUpButton"));
    column->addWidget(signUpButton);
    // The stretch takes the spare height, which keeps the fields and the button together at the
    // top.
    column->addStretch(1);
    connect(signUpButton, &QPushButton::clicked, this, [this] { signUp(); });
    return root;
}

// Adds one bordered field below those already in the stack, so the order of calls is the order on
// screen. The field keeps the raw pointer value and writes through it whenever it reports text, so
// the target must live as long as the field; the callers pass members of this controller. onReturn
// is the method that runs when editing ends with the Return key.
specialTextFieldsDesign *signUpViewController::addField(const QPixmap &icon, const QString &kind,
                                                        const QString &placeholderKey, QString *value,
                                                        void (signUpViewController::*onReturn)())
{
    auto *field = new specialTextFieldsDesign(icon, kind, Bundle::localized(placeholderKey),
                                              [value](const QString &text) { *value = text; }, view());
    connect(field, &specialTextFieldsDesign::editingDidEndOnExit, this, onReturn);
    platform::ViewBorder::setBorderColor(field->contentView, platform::NamedColors::color(QStringLiteral("MainColor")));
    stackView->addArrangedSubview(field);
    return field;
}

void signUpViewController::viewDidLoad()
{
    platform::hideKeyboardWhenTappedAround(view());
    signUpButton->setText(localized("signUp"));
    // The choice is made once, when the view loads. On a cloud site userNameTextField and
    // passwordTextField are not created, which is why the other methods test them before use.
    if (isCloud()) {
        emailTextField = addField(glyph("e-mail-outline"), QStringLiteral("email"), QStringLiteral("email"), &emailValue,
                                  &signUpViewController::emailTextFieldReturn);
    } else {
        emailTextField = addField(glyph("e-mail"), QStringLiteral("email"), QStringLiteral("email"), &emailValue,
                                  &signUpViewController::emailTextFieldReturn);
        // This icon comes from the image set instead of the glyph font, so its size is given here
        // to match what glyph() produces for the neighbouring fields.
        userNameTextField = addField(platform::Images::pixmap(QStringLiteral("default_user"),
                                                              QSize(specialTextFieldsDesign::glyphSize,
                                                                    specialTextFieldsDesign::glyphSize)),
                                     QStringLiteral("userName"), QStringLiteral("fullName"), &userNameValue,
                                     &signUpViewController::userNameTextFieldReturn);
        passwordTextField = addField(glyph("text-masked"), QStringLiteral("password"), QStringLiteral("password"),
                                     &passwordValue, &signUpViewController::passwordTextFieldReturn);
    }
    activityIndicatorView = new platform::ActivityIndicator(view());
    activityIndicatorView->setColor(platform::NamedColors::color(QStringLiteral("HeaderTextColor")));
}

// Runs at each appearance, so coming back to this screen starts with an empty form and no password
// left over from the last visit.
void signUpViewController::viewDidAppear(bool animated)
{
    Q_UNUSED(animated)
    clearFields();
}

void signUpViewController::clearFields()
{
    // The stored value and the visible text are cleared separately, so neither depends on the
    // field reporting its change.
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

// Return in the e-mail field submits on a cloud site, where it is the last field, and moves on to
// the name on a server site. The text is read from the field first, so a submission from here uses
// what is on screen.
void signUpViewController::emailTextFieldReturn()
{
    emailValue = emailTextField ? emailTextField->textField->text() : QString();
    if (isCloud())
        signUpOnCloud();
    else if (userNameTextField)
        userNameTextField->textField->setFocus(Qt::TabFocusReason);
}

void signUpViewController::userNameTextFieldReturn()
{
    userNameValue = userNameTextField ? userNameTextField->textField->text() : QString();
    if (passwordTextField)
        passwordTextField->textField->setFocus(Qt::TabFocusReason);
}

// The password is the last field of the server form, so Return here submits, just as the button
// does.
void signUpViewController::passwordTextFieldReturn()
{
    passwordValue = passwordTextField ? passwordTextField->textField->text() : QString();
    signUpOnServer();
}

void signUpViewController::signUp()
{
    platform::dismissKeyboard(view());
    // A field still under edit when the button is clicked has not reported yet.
    if (emailTextField)
        emailValue = emailTextField->textField->text();
    // Both pointers are null on a cloud site; the two values then stay as they are, and
    // signUpOnCloud() does not read them.
    if (userNameTextField)
        userNameValue = userNameTextField->textField->text();
    if (passwordTextField)
        passwordValue = passwordTextField->textField->text();
    if (isCloud())
        signUpOnCloud();
    else
        signUpOnServer();
}

// Checks the three values, posts the new account and passes on to signInAfterSignUp(). The check
// comes before the indicator starts, so an incomplete form leaves nothing running. After an
// accepted answer the indicator keeps turning, because the sign-in follows at once.
void signUpViewController::signUpOnServer()
{
    // Only empty text is missing: a name of blanks is the customer's to choose.
    if (passwordValue.isEmpty() || userNameValue.isEmpty() || emailValue.isEmpty()) {
        commonErrors::presentAlert(this, localized("allFieldsAreRequired"));
        return;
    }
    activityIndicatorView->startAnimating();
    const QString address = newUser->url.value_or(QString()) + QStringLiteral("/servicedesk/customer/user/signup");
    // The captcha and the second address have no field in this form and are sent as empty strings.
    const Json body = Json::object()
                          .set("email", Json(emailValue))
                          .set("fullname", Json(userNameValue))
                          .set("password", Json(passwordValue))
                          .set("captcha", Json(QString()))
                          .set("secondaryEmail", Json(QString()));
    accountRestApi::postJSON(this, address, body, QStringLiteral("SignUp Rest API :"))
        .done(this, [this](const Json &) { signInAfterSignUp(); })
        .catchError(this, [this](const HttpErrorHandler &error) { failed(error); });
}

// Signs in with the values just registered. The callback stops the indicator first, whatever the
// outcome, and changes the user record only after a success.
void signUpViewController::signInAfterSignUp()
{
    activityIndicatorView->startAnimating();
    // The e-mail address is the new account's user name; the full name is only shown.
    reloginCredentials::write(emailValue, passwordValue);
    // The full name is copied into the callback when the request starts, so clearing or editing
    // the field meanwhile does not change what is stored. The e-mail address serves as the login
    // name, while userName receives the full name.
    common.login(this, emailValue, passwordValue, std::nullopt,
                 [this, fullName = userNameValue](bool succeeded, const std::optional<HttpErrorHandler> &failure) {
                     activityIndicatorView->stopAnimating();
                     if (succeeded) {
                         newUser->isSSO = false;
                         newUser->userName = fullName;
                         newUser->isLoggedIn = true;
                         // The record is saved after its three changes and before the root screen
                         // is replaced, so the next screen starts from the stored signed-in state.
                         CoreDataStack().saveContext();
                         switchScreen::switchRootViewController();
                     } else if (failure) {
                         errorsInCommon->handleError(this, true, nullptr, failure, activityIndicatorView, [](bool) {});
                     }
                 });
}

// Sends the e-mail address alone; no account is signed in here, and the screen stays open after
// the alert.
void signUpViewController::signUpOnCloud()
{
    if (emailValue.isEmpty()) {
        commonErrors::presentAlert(this, localized("emailFieldIsRequired"));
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
    accountRestApi::postJSON(this, address, body, QStringLiteral("SignUp through cloud Rest API :"))
        .done(this,
              [this, email = emailValue](const Json &) {
                  // The address shown is the copy taken when the request was sent, so the alert
                  // names the right one even if the field was edited while waiting.
                  activityIndicatorView->stopAnimating();
                  commonErrors::presentAlert(this, localized("signUpEmailSent") + u' ' + email + QStringLiteral(". ")
                                                       + localized("signUpEmailCheck"));
              })
        .catchError(this, [this](const HttpErrorHandler &error) { failed(error); });
}

// Common end of a refused sign-up of either form. The indicator stops before the error is handled,
// so the screen is not left looking busy behind the message.
void signUpViewController::failed(const HttpErrorHandler &error)
{
    activityIndicatorView->stopAnimating();
    errorsInCommon->handleError(this, true, nullptr, error, activityIndicatorView, [](bool) {});
}
