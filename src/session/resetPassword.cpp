/*
 * Shows a one-field form and posts its text as a password-reset request by one of two routes. The
 * stored user's site address decides the route: a cloud site sends an e-mail address to the
 * identity service, while other sites send a user name to their own portal. loadView builds the
 * widgets and viewDidLoad then adds the field and the activity indicator, which the request
 * methods rely on. The button and the field's return both end in resetPasswordPressed, and the
 * handlers of either outcome stop the indicator first.
 */
#include "session/resetPassword.h"

#include "app/Bundle.h"
#include "app/CoreDataStack.h"
#include "platform/core/AppSettings.h"
#include "platform/core/Json.h"
#include "platform/core/Services.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/Images.h"
#include "platform/ui/KeyboardDismiss.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/StackView.h"
#include "platform/ui/ViewBorder.h"
#include "session/accountRestApi.h"
#include "session/commonErrors.h"
#include "session/specialTextFieldsDesign.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using platform::Json;

namespace {
QString localized(const char *key) { return Bundle::localized(QString::fromLatin1(key)); }
} // namespace

resetPassword::resetPassword(QObject *parent) : platform::ViewController(parent), errorsInCommon(new commonErrors(this))
{
    // newUser must be set before a reset is sent, because both request addresses are built from
    // its url without a further check.
    newUser = CoreDataStack().fetchOrCreate<UserInfo>();
    common.entityInfo = newUser;
}

resetPassword::~resetPassword() = default;

// Without a user or a stored url the answer is false, so the screen then shows the user-name form.
bool resetPassword::isCloud() const { return newUser && newUser->url && Common::isCloudSite(*newUser->url); }

QString resetPassword::cloudResetAddress() const
{
    const platform::AppSettings *settings = platform::Services::current().settings;
    const QString identity = settings ? settings->identityServiceURL() : QString();
    // The continue value brings a second "?" into the query, in "/login?redirectCount=1". It is
    // left raw here because accountRestApi::postJSON sends it as %3F.
    return identity + QStringLiteral("/rest/resetpassword?application=jira&continue=") + newUser->url.value_or(QString())
           + QStringLiteral("/login?redirectCount=1&application=jira&application=jira");
}

QWidget *resetPassword::loadView()
{
    auto *root = new QWidget;
    root->setObjectName(QStringLiteral("resetPassword"));
    auto *column = new QVBoxLayout(root);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(16);
    backButton = new QPushButton(localized("back"), root);
    backButton->setObjectName(QStringLiteral("backButton"));
    backButton->setFlat(true);
    column->addWidget(backButton, 0, Qt::AlignLeft);
    logoImage = new QLabel(root);
    logoImage->setObjectName(QStringLiteral("logoImage"));
    logoImage->setAlignment(Qt::AlignCenter);
    column->addWidget(logoImage);
    textLabel = new QLabel(localized("resetPassword"), root);
    textLabel->setObjectName(QStringLiteral("textLabel"));
    textLabel->setAlignment(Qt::AlignCenter);
    textLabel->setWordWrap(true);
    column->addWidget(textLabel);
    // The stack stays empty until viewDidLoad calls addEmailField, as the kind of site decides
    // which field goes in.
    stackView = new platform::StackView(platform::StackView::Axis::Vertical, root);
    stackView->setObjectName(QStringLiteral("stackView"));
    column->addWidget(stackView);
    resetButton = new QPushButton(root);
    resetButton->setObjectName(QStringLiteral("resetButton"));
    column->addWidget(resetButton);
    column->addStretch(1);
    connect(resetButton, &QPushButton::clicked, this, [this] { resetPasswordPressed(); });
    connect(backButton, &QPushButton::clicked, this, [this] { backButtonPressed(); });
    return root;
}

void resetPassword::addEmailField()
{
    const QSize iconSize(specialTextFieldsDesign::glyphSize, specialTextFieldsDesign::glyphSize);
    // Lets the field write its text into emailValue. On a site that is not cloud, emailValue
    // therefore holds a user name despite its name.
    auto report = [this](const QString &text) { emailValue = text; };
    if (isCloud())
        emailTextField = new specialTextFieldsDesign(platform::IconGlyphs::pixmap(QStringLiteral("e-mail"), iconSize, Qt::white),
                                                     QStringLiteral("email"), localized("email"), report, view());
    else
        emailTextField = new specialTextFieldsDesign(platform::Images::pixmap(QStringLiteral("default_user"), iconSize),
                                                     QString(), localized("userName"), report, view());
    // Ending the edit this way submits the form exactly as the button does.
    connect(emailTextField, &specialTextFieldsDesign::editingDidEndOnExit, this, &resetPassword::emailTextFieldReturn);
    platform::ViewBorder::setBorderColor(emailTextField->contentView,
                                         platform::NamedColors::color(QStringLiteral("MainColor")));
    stackView->addArrangedSubview(emailTextField);
}

void resetPassword::viewDidLoad()
{
    // Needs the stackView made in loadView, so it cannot run before the view exists.
    addEmailField();
    platform::hideKeyboardWhenTappedAround(view());
    resetButton->setText(isCloud() ? localized("sendRecoveryLink") : localized("emailMe"));
    // Both request methods and failed use this indicator without a null check, so none of them may
    // run before this point.
    activityIndicatorView = new platform::ActivityIndicator(view());
    activityIndicatorView->setColor(platform::NamedColors::color(QStringLiteral("HeaderTextColor")));
    if (platform::Images::contains(QStringLiteral("loginBackground")))
        logoImage->setPixmap(platform::Images::pixmap(QStringLiteral("loginBackground"), QSize(160, 60)));
    else
        logoImage->hide();
}

// Each appearance starts with an empty form, so a name or address entered earlier is not kept when
// the screen shows again.
void resetPassword::viewDidAppear(bool animated)
{
    Q_UNUSED(animated)
    clearEmail();
}

// The text lives in two places, emailValue and the line edit, and both are emptied so that they
// agree. The field is checked because it exists only after addEmailField.
void resetPassword::clearEmail()
{
    emailValue.clear();
    if (emailTextField)
        emailTextField->textField->clear();
}

void resetPassword::resetPasswordPressed()
{
    platform::dismissKeyboard(view());
    // The field may still be under edit when the button is clicked without leaving it.
    if (emailTextField)
        emailValue = emailTextField->textField->text();
    // The same test picked the field and the button text in viewDidLoad. The stored url must stay
    // of the same kind while the screen is up, or a user name would be posted as an e-mail
    // address.
    if (isCloud())
        resetOnCloud();
    else
        resetOnServer();
}

void resetPassword::emailTextFieldReturn() { resetPasswordPressed(); }

void resetPassword::backButtonPressed() { dismiss(true); }

void resetPassword::resetOnServer()
{
    // Checked before the indicator starts, so this early return leaves nothing spinning.
    if (emailValue.isEmpty()) {
        commonErrors::presentAlert(this, localized("usernameFieldIsRequired"));
        return;
    }
    activityIndicatorView->startAnimating();
    const QString address = newUser->url.value_or(QString()) + QStringLiteral("/servicedesk/customer/user/forgotpassword");
    accountRestApi::postJSON(this, address, Json::object().set("username", Json(emailValue)),
                             QStringLiteral("SignUp through cloud Rest API :"))
        .done(this,
              [this](const Json &) {
                  // The answer's body is not looked at: whatever postJSON fulfils counts as a link
                  // sent, unlike the cloud route, which reads a confirmation from it.
                  activityIndicatorView->stopAnimating();
                  commonErrors::presentAlert(this, localized("recoveryLinkSentServer"));
              })
        .catchError(this, [this](const HttpErrorHandler &error) { failed(error); });
}

void resetPassword::resetOnCloud()
{
    if (emailValue.isEmpty()) {
        commonErrors::presentAlert(this, localized("emailFieldIsRequired"));
        return;
    }
    activityIndicatorView->startAnimating();
    // The handler keeps its own copy of the address, since emailValue can be edited, or cleared by
    // viewDidAppear, while the request is out. The message then still names the address that was
    // posted.
    accountRestApi::postJSON(this, cloudResetAddress(), Json::object().set("email", Json(emailValue)),
                             QStringLiteral("SignUp through cloud Rest API :"))
        .done(this,
              [this, email = emailValue](const Json &answer) {
                  // Reaching this handler only means that the request itself went through; the
                  // body can still report a refusal, and that case does not pass through failed.
                  activityIndicatorView->stopAnimating();
                  // Only the service's own confirmation means a mail is on its way.
                  if (answer["isSuccessful"].boolean().value_or(false))
                      commonErrors::presentAlert(this, localized("recoveryLinkSent") + u' ' + email);
                  else
                      commonErrors::presentAlert(this, localized("recoveryLinkNotSent"));
              })
        .catchError(this, [this](const HttpErrorHandler &error) { failed(error); });
}

// Common end of both routes when postJSON rejects. The indicator is stopped before handleError
// receives it, and the empty callback means that this screen takes no further step of its own
// afterwards.
void resetPassword::failed(const HttpErrorHandler &error)
{
    activityIndicatorView->stopAnimating();
    errorsInCommon->handleError(this, true, nullptr, error, activityIndicatorView, [](bool) {});
}
