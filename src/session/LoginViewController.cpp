#include "session/CommonLogin.h"
#include "session/LoginViewController.h"

#include "site/Bundle.h"
#include "site/SavedSession.h"
#include "site/ShellRoutes.h"
#include "platform/core/UrlBuilder.h"
#include "platform/core/AppSettings.h"
#include "platform/core/Services.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Application.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/Images.h"
#include "platform/ui/KeyboardDismiss.h"
#include "platform/ui/LinkLabel.h"
#include "platform/ui/Style.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/StackView.h"
#include "platform/ui/ViewBorder.h"
#include "session/CommonErrors.h"
#include "session/CredentialColumn.h"
#include "session/LoginFunctions.h"
#include "session/ReloginCredentials.h"
#include "site/RestApi.h"
#include "session/TextFieldsDesign.h"
#include "session/SsoLoginFunction.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

using platform::Json;

namespace {
QString loginViewControllerLocalized(const char *key)
{
    return Bundle::localized(QString::fromLatin1(key));
}

QString loginViewControllerCloudSuffix()
{
    const platform::AppSettings *settings = platform::Services::current().settings;
    return settings ? settings->cloudDomainSuffix() : QString();
}

QPixmap loginViewControllerGlyph(const char *name)
{
    return platform::IconGlyphs::pixmap(QString::fromLatin1(name), QSize(25, 25), Qt::white);
}
} // namespace

LoginViewController::LoginViewController(QObject *parent)
    : platform::ViewController(parent), errorsInCommon(new CommonErrors(this))
{
    newUser = store_.fetchOrCreate<UserInfo>();
    common.entityInfo = newUser;
    cookieStore.ExpTime = cookieLifetimeSeconds;
}

LoginViewController::~LoginViewController()
{
    // The view outlives this part of the screen; its fields must not report into it.
    for (TextFieldsDesign *field : {userNameTextField, passwordTextField})
        if (field)
            field->selection = {};
}

QWidget *LoginViewController::loadView()
{
    const CredentialColumn page(QStringLiteral("loginViewController"), QStringLiteral("loginButton"));
    stackView = page.stackView;
    loginButton = page.button;
    forgetPasswordField = new platform::LinkLabel(page.root);
    forgetPasswordField->setObjectName(QStringLiteral("forgetPasswordField"));
    forgetPasswordField->setAlignment(Qt::AlignCenter);
    forgetPasswordField->setWordWrap(true);
    page.column->addWidget(forgetPasswordField);
    page.column->addStretch(1);
    connect(loginButton, &QPushButton::clicked, this, [this] { loginButtonAction(); });
    return page.root;
}

bool LoginViewController::isCloud() const
{
    const QString suffix = loginViewControllerCloudSuffix();
    return !suffix.isEmpty() && newUser && newUser->url && newUser->url->contains(suffix);
}

QString LoginViewController::buttonTitle() const
{
    return loginButton ? loginButton->text() : QString();
}

bool LoginViewController::titled(const QString &key) const
{
    return buttonTitle() == Bundle::localized(key);
}

void LoginViewController::setButtonTitle(const QString &key)
{
    loginButton->setText(Bundle::localized(key));
}

void LoginViewController::viewDidLoad()
{
    SavedSession::removeSaved();
    setButtonTitle(isCloud() ? QStringLiteral("next") : QStringLiteral("login"));
    setupCredentialFields();
    platform::hideKeyboardWhenTappedAround(this);
    setupForgetPasswordLink();
    activityIndicatorView = new platform::ActivityIndicator(view());
    activityIndicatorView->setColor(platform::NamedColors::color(QStringLiteral("HeaderTextColor")));
}

void LoginViewController::viewWillAppear(bool animated)
{
    Q_UNUSED(animated)
    SsoLoginFunction::clearWebData();
}

void LoginViewController::viewDidDisappear(bool animated)
{
    Q_UNUSED(animated)
    if (!store_.saveContext())
        qDebug() << "Storing data Failed";
}

TextFieldsDesign *LoginViewController::makePasswordField()
{
    auto *field = new TextFieldsDesign(loginViewControllerGlyph("text-masked"), QStringLiteral("password"), loginViewControllerLocalized("password"),
                                              [this](const QString &text) { passwordValue = text; });
    field->setObjectName(QStringLiteral("passwordTextField"));
    platform::ViewBorder::setBorderColor(field->contentView, platform::NamedColors::color(QStringLiteral("MainColor")));
    connect(field, &TextFieldsDesign::editingDidEndOnExit, this, [this] { passwordTextFieldReturn(); });
    return field;
}

void LoginViewController::setupCredentialFields()
{
    if (isCloud()) {
        setupCloudCredentialField();
        return;
    }
    userNameTextField = new TextFieldsDesign(platform::Images::pixmap(QStringLiteral("default_user"), QSize(25, 25)),
                                                    QStringLiteral("userName"), loginViewControllerLocalized("userName"),
                                                    [this](const QString &text) { userNameValue = text; });
    userNameTextField->setObjectName(QStringLiteral("userNameTextField"));
    platform::ViewBorder::setBorderColor(userNameTextField->contentView,
                                         platform::NamedColors::color(QStringLiteral("MainColor")));
    connect(userNameTextField, &TextFieldsDesign::editingDidEndOnExit, this, [this] { userNameTextFieldReturn(); });
    passwordTextField = makePasswordField();
    // The user name of a link stands in the field, and counts as typed.
    if (!ShellRoutes::lastLink().userEmail.isEmpty()) {
        userNameTextField->textField->setText(ShellRoutes::lastLink().userEmail);
        userNameTextField->selection(ShellRoutes::lastLink().userEmail);
    }
    stackView->addArrangedSubview(userNameTextField);
    stackView->addArrangedSubview(passwordTextField);
}

void LoginViewController::setupCloudCredentialField()
{
    if (titled(QStringLiteral("next"))) {
        userNameTextField = new TextFieldsDesign(loginViewControllerGlyph("e-mail"), QStringLiteral("email"), loginViewControllerLocalized("email"),
                                                        [this](const QString &text) { userNameValue = text; });
        userNameTextField->setObjectName(QStringLiteral("userNameTextField"));
        platform::ViewBorder::setBorderColor(userNameTextField->contentView,
                                             platform::NamedColors::color(QStringLiteral("MainColor")));
        connect(userNameTextField, &TextFieldsDesign::editingDidEndOnExit, this,
                [this] { userNameTextFieldReturn(); });
        connect(userNameTextField->textField, &QLineEdit::textEdited, this, [this] { removePasswordFields(); });
        if (!ShellRoutes::lastLink().userEmail.isEmpty()) {
            userNameTextField->textField->setText(ShellRoutes::lastLink().userEmail);
            userNameTextField->selection(ShellRoutes::lastLink().userEmail);
        }
        stackView->addArrangedSubview(userNameTextField);
        return;
    }
    if (!passwordTextField)
        passwordTextField = makePasswordField();
    stackView->addArrangedSubview(passwordTextField);
    passwordTextField->show();
    passwordTextField->textField->setFocus(Qt::OtherFocusReason);
}

void LoginViewController::setupForgetPasswordLink()
{
    const platform::UserDefaults *d = platform::Services::current().defaults;
    if (d && d->boolValue(QStringLiteral("resetPassword"))) {
        forgetPasswordField->setText(loginViewControllerLocalized("resetPassword"));
        forgetPasswordField->setCursor(Qt::PointingHandCursor);
        forgetPasswordField->show();
        forgetPasswordField->installEventFilter(this);
    } else {
        forgetPasswordField->setText(QString());
        forgetPasswordField->hide();
        forgetPasswordField->removeEventFilter(this);
    }
}

bool LoginViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == forgetPasswordField && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        openForgetPasswordView();
        return true;
    }
    return platform::ViewController::eventFilter(watched, event);
}

void LoginViewController::presentNamed(const QString &identifier, bool animated)
{
    platform::Application *app = platform::Application::instance();
    platform::ViewController *next = app ? app->screens().instantiate(identifier) : nullptr;
    if (!next)
        return;
    next->setModalPresentationStyle(ModalPresentationStyle::FullScreen);
    present(next, animated);
}

void LoginViewController::openForgetPasswordView()
{
    presentNamed(QStringLiteral("resetPassword"), true);
}

void LoginViewController::setRequestRunning(bool running)
{
    requestRunning_ = running;
    if (loginButton)
        loginButton->setEnabled(!running);
}

void LoginViewController::loginButtonAction()
{
    if (requestRunning_)
        return;
    if (!isCloud()) {
        loginWithPassword();
    } else if (titled(QStringLiteral("next"))) {
        checkTwoStepLogin();
    } else if (titled(QStringLiteral("signUp"))) {
        setRequestRunning(true);
        cloudSignUp();
    } else {
        loginWithPassword();
    }
}

void LoginViewController::userNameTextFieldReturn()
{
    platform::dismissKeyboard(view());
    if (!newUser)
        return;
    if (isCloud())
        checkTwoStepLogin();
    else if (passwordTextField)
        passwordTextField->textField->setFocus(Qt::TabFocusReason);
}

void LoginViewController::passwordTextFieldReturn()
{
    platform::dismissKeyboard(view());
    loginWithPassword();
}

void LoginViewController::removePasswordFields()
{
    if (!isCloud())
        return;
    // The sign-up step was decided for the address as it stood: another address is asked
    // about anew, not signed up unasked.
    if (titled(QStringLiteral("signUp")))
        setButtonTitle(QStringLiteral("next"));
    signUpFor_.clear();
    if (!passwordTextField || !stackView->arrangedSubviews().contains(passwordTextField.data()))
        return;
    stackView->removeArrangedSubview(passwordTextField);
    passwordTextField->textField->clear();
    passwordTextField->deleteLater();
    passwordTextField = nullptr;
    passwordValue.clear();
    setButtonTitle(QStringLiteral("next"));
}

void LoginViewController::checkTwoStepLogin()
{
    platform::dismissKeyboard(view());
    if (requestRunning_)
        return;
    setRequestRunning(true);
    activityIndicatorView->startAnimating();
    const QString asked = userNameValue;
    requestApi.checkTwoStepLogin(this, asked)
        .done(this,
              [this, asked](const Json &answer) {
                  setRequestRunning(false);
                  handleTwoStepAction(answer, asked);
                  activityIndicatorView->stopAnimating();
              })
        .catchError(this, [this, asked](const HttpErrorHandler &error) {
            setRequestRunning(false);
            // A refusal of an address the field no longer holds says nothing of the one it holds.
            if (shownEmail() == asked)
                errorsInCommon->handleError(this, true, nullptr, error, activityIndicatorView, [](bool) {});
            activityIndicatorView->stopAnimating();
        });
}

QString LoginViewController::shownEmail() const
{
    return userNameTextField ? userNameTextField->textField->text() : userNameValue;
}

QString LoginViewController::tenantAddress() const
{
    QString tenant = newUser && newUser->url ? newUser->url->trimmed().toLower() : QString();
    const QString suffix = loginViewControllerCloudSuffix();
    if (!suffix.isEmpty() && tenant.contains(suffix) && !tenant.contains(u"http"))
        tenant.prepend(QStringLiteral("https://"));
    return LoginFunctions::droppingTrailingSlash(tenant);
}

QString LoginViewController::identityServiceLoginAddress(const QString &email) const
{
    const platform::AppSettings *settings = platform::Services::current().settings;
    const QString tenant = tenantAddress();
    // The addresses and the e-mail are values inside the query: an "&", "#" or "+" in any
    // of them must not start or change a parameter of the identity service.
    return QString::fromLatin1(platform::UrlBuilder(settings ? settings->identityServiceURL() : QString())
                                   .segment(QStringLiteral("login"))
                                   .query(QStringLiteral("application"), QStringLiteral("ondemand"))
                                   .query(QStringLiteral("continue"), tenant + QStringLiteral("/servicedesk/customer/portals"))
                                   .query(QStringLiteral("email"), email)
                                   .query(QStringLiteral("tenant"), tenant)
                                   .toEncoded());
}

void LoginViewController::handleTwoStepAction(const Json &answer, const QString &asked)
{
    // The user typed another address while the question was out: no step of this answer
    // belongs to it, and it is asked about at the user's next press.
    if (shownEmail() != asked)
        return;
    const std::optional<QString> action = answer.isObject() ? answer["action"].string() : std::nullopt;
    if (action && *action != u"atlassian.account.login" && *action != u"customer.account.signup") {
        if (isCloud() && titled(QStringLiteral("next"))) {
            setButtonTitle(QStringLiteral("login"));
            setupCredentialFields();
        }
        return;
    }
    if (action && *action == u"customer.account.signup") {
        if (isCloud() && titled(QStringLiteral("next"))) {
            setButtonTitle(QStringLiteral("signUp"));
            signUpFor_ = asked;
        }
        return;
    }
    newUser->sSOLoginURL = identityServiceLoginAddress(asked);
    newUser->url = LoginFunctions::normalisedHTTPSURL(tenantAddress());
    newUser->isSSO = true;
    presentNamed(QStringLiteral("ssoLogin"), false);
}

void LoginViewController::loginWithPassword()
{
    platform::dismissKeyboard(view());
    if (requestRunning_)
        return;
    if (userNameValue.isEmpty() || passwordValue.isEmpty()) {
        CommonErrors::presentAlert(this, loginViewControllerLocalized("unAuthorized"));
        return;
    }
    setRequestRunning(true);
    activityIndicatorView->startAnimating();
    QPointer<LoginViewController> self(this);
    // The fields stay editable while the answer is on its way: what is kept is what was sent.
    const QString sentUserName = userNameValue;
    const QString sentPassword = passwordValue;
    CommonLogin(common).login(this, sentUserName, sentPassword, std::nullopt,
                 [self, sentUserName, sentPassword](bool succeeded, const std::optional<HttpErrorHandler> &failure) {
                     if (self)
                         self->handleLoginCompletion(succeeded, failure, sentUserName, sentPassword);
                 });
}

void LoginViewController::handleLoginCompletion(bool succeeded, const std::optional<HttpErrorHandler> &failure,
                                                const QString &sentUserName, const QString &sentPassword)
{
    setRequestRunning(false);
    activityIndicatorView->stopAnimating();
    if (succeeded) {
        ReloginCredentials::write(sentUserName, sentPassword);
        newUser->userName = sentUserName;
        newUser->isLoggedIn = true;
        // Kept now, not only when the screen goes: the switch below drops it.
        if (!store_.saveContext())
            qDebug() << "Storing data Failed";
        // The session was kept before its user was known.
        if (SavedSession *session = SavedSession::current())
            session->followRecord();
        emit signedIn();
        ShellRoutes::switchRootViewController();
        return;
    }
    if (failure)
        errorsInCommon->handleError(this, true, nullptr, failure, activityIndicatorView, [](bool) {});
}

void LoginViewController::cloudSignUp()
{
    activityIndicatorView->startAnimating();
    const QString site = newUser && newUser->url ? *newUser->url : QString();
    const QString address = site + QStringLiteral("/rest/servicedesk/1/customer/pages/user/signup");
    const QString email = signUpFor_;
    const Json parameters = Json::object()
                                .set("email", Json(email))
                                .set("secondaryEmail", Json(QString()))
                                .set("usingNewUi", Json(true));
    RestCall call(this, "POST", platform::UrlBuilder(site).encodedPath(QStringLiteral("/rest/servicedesk/1/customer/pages/user/signup")).build());
    call.json(parameters).log(QStringLiteral("SignUp through cloud Rest API :"), LogValue(address));
    call.failureParameters = LogValue(parameters);
    call.withSession = false;
    // Only an accepted sign-up sent the e-mail: a refusal, even in JSON, is a failure to show.
    RestApi::json(call)
        .done(this, [this, email](const Json &answer) { handleCloudSignUpResponse(answer, std::nullopt, email); })
        .catchError(this,
                    [this, email](const HttpErrorHandler &error) { handleCloudSignUpResponse(std::nullopt, error, email); });
}

void LoginViewController::handleCloudSignUpResponse(const std::optional<Json> &answer,
                                                    const std::optional<HttpErrorHandler> &failure,
                                                    const QString &sentEmail)
{
    setRequestRunning(false);
    activityIndicatorView->stopAnimating();
    if (answer) {
        CommonErrors::presentAlert(this, loginViewControllerLocalized("signUpEmailSent") + u' ' + sentEmail + QStringLiteral(". ")
                                             + loginViewControllerLocalized("signUpEmailCheck"));
        if (isCloud() && titled(QStringLiteral("signUp")))
            setButtonTitle(QStringLiteral("next"));
        return;
    }
    errorsInCommon->handleError(this, true, nullptr, failure, activityIndicatorView, [](bool) {});
}
