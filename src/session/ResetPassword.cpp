#include "session/ResetPassword.h"

#include "site/Bundle.h"
#include "platform/core/AppSettings.h"
#include "platform/core/Json.h"
#include "platform/core/Services.h"
#include "platform/core/UrlBuilder.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/Images.h"
#include "platform/ui/KeyboardDismiss.h"
#include "platform/ui/StackView.h"
#include "platform/ui/Device.h"
#include "platform/ui/Style.h"
#include "platform/ui/VisualTabOrder.h"
#include "session/AccountRestApi.h"
#include "session/CommonErrors.h"
#include "session/TextFieldsDesign.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using platform::Json;

namespace {
QString resetPasswordLocalized(const char *key) { return Bundle::localized(QString::fromLatin1(key)); }
} // namespace

ResetPassword::ResetPassword(QObject *parent) : AccountFormScreen(parent) {}

ResetPassword::~ResetPassword() = default;

QString ResetPassword::cloudResetAddress() const
{
    const platform::AppSettings *settings = platform::Services::current().settings;
    const QString identity = settings ? settings->identityServiceURL() : QString();
    // The site address is a value inside the query, whatever characters it holds.
    return QString::fromLatin1(platform::UrlBuilder(identity)
                                   .segment(QStringLiteral("rest"))
                                   .segment(QStringLiteral("resetpassword"))
                                   .query(QStringLiteral("application"), QStringLiteral("jira"))
                                   .query(QStringLiteral("continue"),
                                          newUser->url.value_or(QString()) + QStringLiteral("/login?redirectCount=1"))
                                   .query(QStringLiteral("application"), QStringLiteral("jira"))
                                   .query(QStringLiteral("application"), QStringLiteral("jira"))
                                   .toEncoded());
}

QWidget *ResetPassword::loadView()
{
    auto *root = new QWidget;
    root->setObjectName(QStringLiteral("resetPassword"));
    platform::Style::setRole(root, platform::Style::Role::Screen);
    auto *page = new QVBoxLayout(root);
    page->setContentsMargins(12, 12, 12, 16);
    page->setSpacing(0);
    backButton = new QPushButton(resetPasswordLocalized("back"), root);
    backButton->setObjectName(QStringLiteral("backButton"));
    backButton->setFlat(true);
    platform::Style::makeBackButton(backButton);
    page->addWidget(backButton, 0, Qt::AlignLeft);

    auto *form = new QWidget(root);
    form->setObjectName(QStringLiteral("resetColumn"));
    auto *column = new QVBoxLayout(form);
    const bool card = platform::Device::isTablet();
    const int side = card ? 32 : platform::Style::screenMargin - 12;
    column->setContentsMargins(side, card ? 32 : 8, side, card ? 32 : 0);
    column->setSpacing(16);
    logoImage = new QLabel(form);
    logoImage->setObjectName(QStringLiteral("logoImage"));
    logoImage->setAlignment(Qt::AlignCenter);
    // The site's mark above the title that names the screen: it tells a screen reader nothing more.
    platform::Accessibility::setDecorative(logoImage);
    column->addWidget(logoImage);
    textLabel = new QLabel(resetPasswordLocalized("resetPassword"), form);
    textLabel->setObjectName(QStringLiteral("textLabel"));
    textLabel->setAlignment(Qt::AlignCenter);
    textLabel->setWordWrap(true);
    platform::Style::setRole(textLabel, platform::Style::Role::Title);
    column->addWidget(textLabel);
    column->addSpacing(4);
    stackView = new platform::StackView(platform::StackView::Axis::Vertical, form);
    stackView->setObjectName(QStringLiteral("stackView"));
    column->addWidget(stackView);
    resetButton = new QPushButton(form);
    resetButton->setObjectName(QStringLiteral("resetButton"));
    platform::Style::setRole(resetButton, platform::Style::Role::Primary);
    column->addWidget(resetButton);
    column->addStretch(1);
    platform::Style::addCentredColumn(page, form, platform::Style::formMaxWidth, true);
    if (!platform::Device::isTablet())
        page->setStretch(page->count() - 1, 1);
    connect(resetButton, &QPushButton::clicked, this, [this] { resetPasswordPressed(); });
    connect(backButton, &QPushButton::clicked, this, [this] { backButtonPressed(); });
    platform::VisualTabOrder::install(root);
    return root;
}

void ResetPassword::addEmailField()
{
    const QSize iconSize(TextFieldsDesign::glyphSize, TextFieldsDesign::glyphSize);
    const auto onReturn = [this] { emailTextFieldReturn(); };
    if (isCloud())
        emailTextField = addField(platform::IconGlyphs::pixmap(QStringLiteral("e-mail"), iconSize, Qt::white),
                                  QStringLiteral("email"), QStringLiteral("email"), &emailValue, onReturn);
    else
        emailTextField = addField(platform::Images::pixmap(QStringLiteral("default_user"), iconSize), QString(),
                                  QStringLiteral("userName"), &emailValue, onReturn);
}

void ResetPassword::viewDidLoad()
{
    addEmailField();
    platform::hideKeyboardWhenTappedAround(this);
    resetButton->setText(isCloud() ? resetPasswordLocalized("sendRecoveryLink") : resetPasswordLocalized("emailMe"));
    addActivityIndicator();
    if (platform::Images::contains(QStringLiteral("kelvaronLogo")))
        logoImage->setPixmap(platform::Images::pixmap(QStringLiteral("kelvaronLogo"), QSize(64, 64)));
    else
        logoImage->hide();
}

void ResetPassword::resetPasswordPressed()
{
    platform::dismissKeyboard(view());
    // The field may still be under edit when the button is clicked without leaving it.
    if (emailTextField)
        emailValue = emailTextField->textField->text();
    if (isCloud())
        resetOnCloud();
    else
        resetOnServer();
}

void ResetPassword::emailTextFieldReturn() { resetPasswordPressed(); }

void ResetPassword::backButtonPressed() { dismiss(true); }

void ResetPassword::resetOnServer()
{
    if (isRequestRunning())
        return;
    if (emailValue.isEmpty()) {
        CommonErrors::presentAlert(this, resetPasswordLocalized("usernameFieldIsRequired"));
        return;
    }
    activityIndicatorView->startAnimating();
    const QString address = newUser->url.value_or(QString()) + QStringLiteral("/servicedesk/customer/user/forgotpassword");
    AccountRestApi::postJSON(this, address, Json::object().set("username", Json(emailValue)),
                             QStringLiteral("SignUp through cloud Rest API :"))
        .done(this,
              [this](const Json &) {
                  activityIndicatorView->stopAnimating();
                  CommonErrors::presentAlert(this, resetPasswordLocalized("recoveryLinkSentServer"));
              })
        .catchError(this, [this](const HttpErrorHandler &error) { failed(error); });
}

void ResetPassword::resetOnCloud()
{
    if (isRequestRunning())
        return;
    if (emailValue.isEmpty()) {
        CommonErrors::presentAlert(this, resetPasswordLocalized("emailFieldIsRequired"));
        return;
    }
    activityIndicatorView->startAnimating();
    AccountRestApi::postJSON(this, cloudResetAddress(), Json::object().set("email", Json(emailValue)),
                             QStringLiteral("SignUp through cloud Rest API :"))
        .done(this,
              [this, email = emailValue](const Json &answer) {
                  activityIndicatorView->stopAnimating();
                  // Only the service's own confirmation means a mail is on its way.
                  if (answer["isSuccessful"].boolean().value_or(false))
                      CommonErrors::presentAlert(this, resetPasswordLocalized("recoveryLinkSent") + u' ' + email);
                  else
                      CommonErrors::presentAlert(this, resetPasswordLocalized("recoveryLinkNotSent"));
              })
        .catchError(this, [this](const HttpErrorHandler &error) { failed(error); });
}
