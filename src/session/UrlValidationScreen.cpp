#include "session/UrlValidationScreen.h"

#include "site/ShellRoutes.h"
#include "site/Bundle.h"
#include "site/LogFile.h"
#include "platform/core/AppPaths.h"
#include "platform/core/AppSettings.h"
#include "platform/core/Clock.h"
#include "platform/core/Origin.h"
#include "platform/core/PushMessaging.h"
#include "platform/core/Services.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BrandHeader.h"
#include "platform/ui/Style.h"
#include "platform/ui/VisualTabOrder.h"
#include "platform/ui/Application.h"
#include "platform/ui/Images.h"
#include "platform/ui/KeyboardDismiss.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/ScreenRegistry.h"
#include "session/CommonErrors.h"
#include "session/LoginFunctions.h"
#include "session/SiteOrigin.h"
#include "session/TextFieldsDesign.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <utility>

using platform::Json;

namespace {
platform::UserDefaults *urlValidationScreenDefaults()
{
    return platform::Services::current().defaults;
}

QString urlValidationScreenCloudSuffix()
{
    const platform::AppSettings *settings = platform::Services::current().settings;
    return settings ? settings->cloudDomainSuffix() : QString();
}

bool holdsCloudSuffix(const QString &text)
{
    const QString suffix = urlValidationScreenCloudSuffix();
    return !suffix.isEmpty() && text.contains(suffix);
}

// Empty: no elements (an empty object or array, or anything that is neither).
bool isEmptyJson(const Json &value)
{
    return !(value.isObject() || value.isArray()) || value.size() == 0;
}

QString urlValidationScreenBundleName()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Kelvaron") : name;
}
} // namespace

UrlValidationScreen::UrlValidationScreen(QObject *parent)
    : platform::ViewController(parent), errorsInCommon(new CommonErrors(this))
{
    newUser = store_.fetchOrCreate<UserInfo>();
    common.entityInfo = newUser;
    setTitle(Bundle::localized(QStringLiteral("enterJiraURL")));
}

UrlValidationScreen::~UrlValidationScreen()
{
    // The view outlives this part of the screen; its field must not report into it.
    if (urlTextField)
        urlTextField->selection = {};
}

QWidget *UrlValidationScreen::loadView()
{
    auto *root = new QWidget;
    root->setObjectName(QStringLiteral("urlValidationScreen"));
    platform::Style::setRole(root, platform::Style::Role::Screen);
    auto *page = new QVBoxLayout(root);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto *header = new platform::BrandHeader(root);
    backgroundLogoImage = header;
    backgroundLogoImage->setObjectName(QStringLiteral("backgroundLogoImage"));
    header->setMinimumHeight(236);
    header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    logoURL = header->logoLabel();
    logoURL->setObjectName(QStringLiteral("logoURL"));
    page->addWidget(header, 2);

    filledBackgroundImage = new QLabel(root);
    mainBackImage = new QLabel(root);
    centeredLogoImage = new QLabel(root);
    for (QLabel *decor : {filledBackgroundImage, mainBackImage, centeredLogoImage})
        decor->hide();

    auto *sheet = new QWidget(root);
    sheet->setObjectName(QStringLiteral("siteSheet"));
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 4, 0, 16);
    column->setSpacing(12);

    auto *heading = new QLabel(Bundle::localized(QStringLiteral("siteScreenHeading")), sheet);
    heading->setObjectName(QStringLiteral("siteHeading"));
    heading->setWordWrap(true);
    platform::Style::setRole(heading, platform::Style::Role::Title);
    auto *detail = new QLabel(Bundle::localized(QStringLiteral("siteScreenDetail")), sheet);
    detail->setObjectName(QStringLiteral("siteDetail"));
    detail->setWordWrap(true);
    platform::Style::setRole(detail, platform::Style::Role::Subtitle);
    column->addWidget(heading);
    column->addWidget(detail);
    column->addSpacing(8);

    urlTextFieldView = new QWidget(sheet);
    urlTextFieldView->setObjectName(QStringLiteral("urlTextFieldView"));
    auto *fieldBox = new QVBoxLayout(urlTextFieldView);
    fieldBox->setContentsMargins(0, 0, 0, 0);
    column->addWidget(urlTextFieldView);
    column->addSpacing(4);

    loginButton = new QPushButton(sheet);
    loginButton->setObjectName(QStringLiteral("loginButton"));
    platform::Style::setRole(loginButton, platform::Style::Role::Primary);
    singleSignOnButton = new QPushButton(sheet);
    singleSignOnButton->setObjectName(QStringLiteral("singleSignOnButton"));
    platform::Style::setRole(singleSignOnButton, platform::Style::Role::Secondary);
    sendLogfileButton = new QPushButton(sheet);
    sendLogfileButton->setObjectName(QStringLiteral("sendLogfileButton"));
    sendLogfileButton->setFlat(true);
    platform::Style::setRole(sendLogfileButton, platform::Style::Role::Link);
    column->addWidget(loginButton);
    column->addWidget(singleSignOnButton);
    column->addStretch(1);
    column->addWidget(sendLogfileButton, 0, Qt::AlignHCenter);

    auto *sheetRow = new QVBoxLayout;
    sheetRow->setContentsMargins(platform::Style::screenMargin, 0, platform::Style::screenMargin, 0);
    platform::Style::addCentredColumn(sheetRow, sheet);
    page->addLayout(sheetRow, 5);

    connect(loginButton, &QPushButton::clicked, this, [this] { basicLogin(); });
    connect(singleSignOnButton, &QPushButton::clicked, this, [this] { singleSignOn(); });
    connect(sendLogfileButton, &QPushButton::clicked, this, [this] { sendLogFileMail(); });
    platform::VisualTabOrder::install(root);
    return root;
}

void UrlValidationScreen::viewDidLoad()
{
    styleSendLogfileButton();
    loginButton->setText(Bundle::localized(QStringLiteral("login")));
    singleSignOnButton->setText(Bundle::localized(QStringLiteral("ssoLogin")));
    setUpUrlTextField();
    platform::hideKeyboardWhenTappedAround(this);
    activityIndicatorView = new platform::ActivityIndicator(view());
    activityIndicatorView->setColor(platform::NamedColors::color(QStringLiteral("HeaderTextColor")));
    filledBackgroundImage->hide();
    centeredLogoImage->hide();
    // A link's site is used as the link gave it, once: a later site screen (after a
    // sign-out) starts from what the user typed, not from an old link.
    // The field shows it too, so the user sees which site is being checked.
    const QString linked = ShellRoutes::lastLink().baseURL;
    if (!linked.isEmpty()) {
        ShellRoutes::forgetLink(ShellRoutes::LinkPart::Site);
        urlTextField->textField->setText(linked);
        urlTextField->selection(linked);
        // Asked once the screen is on show: a question has nothing to stand on before.
        pendingLinkedSite_ = linked;
    }
}

void UrlValidationScreen::offerLinkedSite(const QString &address)
{
    // Whoever wrote the link chose the site, not the user: nothing goes to it before the
    // user has seen its address and agreed.
    // A link the user declines leaves nothing behind: no request of it opens after a later
    // sign-in, no user name of it fills the sign-in.
    const auto declined = [](platform::AlertAction *) { ShellRoutes::forgetLink(ShellRoutes::LinkPart::All); };
    if (refusedAsDisguised(address, declined))
        return;
    if (QUrl(address).scheme().compare(QStringLiteral("http"), Qt::CaseInsensitive) == 0) {
        askBeforeDowngrade(address, declined);
        return;
    }
    const QString stored = urlValidationScreenDefaults() ? urlValidationScreenDefaults()->stringValue(QStringLiteral("DefaultURL")) : QString();
    if (SiteOrigin::same(address, stored)) {
        startValidation(address);
        return;
    }
    auto *question = new platform::AlertController(Bundle::localized(QStringLiteral("linkedSiteTitle")),
                                                   Bundle::localized(QStringLiteral("linkedSiteMessage")) + u'\n'
                                                       + platform::Origin(address).toString());
    question->addAction(Bundle::localized(QStringLiteral("cancel")), platform::AlertAction::Style::Cancel, declined);
    QPointer<UrlValidationScreen> self(this);
    question->addAction(Bundle::localized(QStringLiteral("linkedSiteCheck")), platform::AlertAction::Style::Default,
                        [self, address](platform::AlertAction *) {
                            if (self && !self->validating_)
                                self->startValidation(address);
                        });
    present(question, true);
}

void UrlValidationScreen::styleSendLogfileButton()
{
    // A link in "LinkColor" (the style's link role), underlined.
    sendLogfileButton->setText(Bundle::localized(QStringLiteral("sendLogFile")));
    sendLogfileButton->setProperty("kelvaronUnderline", true);
    platform::Style::setRole(sendLogfileButton, platform::Style::Role::Link);
}

void UrlValidationScreen::setUpUrlTextField()
{
    urlTextField = new TextFieldsDesign(platform::Images::pixmap(QStringLiteral("infoIcon"), QSize(25, 25)),
                                               QStringLiteral("url"), Bundle::localized(QStringLiteral("enterJiraURL")),
                                               [this](const QString &text) { urlValue = text; }, urlTextFieldView);
    urlTextField->setObjectName(QStringLiteral("urlTextField"));
    QString stored = urlValidationScreenDefaults() ? urlValidationScreenDefaults()->stringValue(QStringLiteral("DefaultURL")) : QString();
    // The demo points the first start at its own site.
    if (stored.isEmpty() && platform::Services::current().settings)
        stored = platform::Services::current().settings->value(QStringLiteral("demoSite"));
    if (!stored.isEmpty()) {
        urlTextField->textField->setText(stored);
        urlTextField->selection(stored);
    }
    connect(urlTextField, &TextFieldsDesign::editingDidEndOnExit, this,
            [this] { platform::dismissKeyboard(view()); });
    urlTextFieldView->layout()->addWidget(urlTextField);
}

void UrlValidationScreen::viewDidAppear(bool animated)
{
    Q_UNUSED(animated)
    if (const QString linked = std::exchange(pendingLinkedSite_, QString()); !linked.isEmpty())
        offerLinkedSite(linked);
    // Keeping the token writes the preferences: not before the app's first frame is out.
    if (platform::Application *app = platform::Application::instance()) {
        app->afterFirstFrame(this, [this] { keepPushToken(); });
        return;
    }
    keepPushToken();
}

void UrlValidationScreen::keepPushToken()
{
    const std::optional<QString> pushToken = ShellRoutes::pushToken();
    if (!pushToken)
        return;
    const QString token = *pushToken;
    if (token.isEmpty())
        Common::savePushToken(std::nullopt, QStringLiteral("no registration token yet"));
    else
        Common::savePushToken(token, std::nullopt);
}

void UrlValidationScreen::viewDidDisappear(bool animated)
{
    Q_UNUSED(animated)
    if (!store_.saveContext())
        qDebug() << "Storing data Failed";
}

void UrlValidationScreen::alert(const QString &titleKey)
{
    CommonErrors::presentAlert(this, Bundle::localized(titleKey));
}

bool UrlValidationScreen::refusedAsDisguised(const QString &address, const AlertHandler &closed)
{
    // "https://desk.example.com@elsewhere" leads elsewhere; its reader sees the site.
    const platform::Origin origin(LoginFunctions::normalisedHTTPSURL(address));
    if (!origin.hasUserInfo())
        return false;
    auto *refusal = new platform::AlertController(Bundle::localized(QStringLiteral("linkOtherSiteTitle")),
                                                  Bundle::localized(QStringLiteral("siteAddressDisguised")) + u'\n'
                                                      + origin.toString());
    refusal->addAction(Bundle::localized(QStringLiteral("ok")), platform::AlertAction::Style::Cancel, closed);
    present(refusal, true);
    return true;
}

void UrlValidationScreen::basicLogin()
{
    platform::dismissKeyboard(view());
    if (validating_)
        return;
    if (urlValue.isEmpty()) {
        alert(QStringLiteral("enterURL"));
        return;
    }
    if (refusedAsDisguised(urlValue))
        return;
    startValidation();
}

void UrlValidationScreen::setValidating(bool validating)
{
    validating_ = validating;
    if (loginButton)
        loginButton->setEnabled(!validating);
}

QString UrlValidationScreen::shownAddress() const
{
    return urlTextField ? urlTextField->textField->text() : urlValue;
}

void UrlValidationScreen::startValidation(const std::optional<QString> &url)
{
    newUser->url = QString();
    SiteQuestion asked;
    const bool given = url && !url->isEmpty();
    asked.typed = given ? *url : urlValue;
    asked.address = given ? *url : LoginFunctions::normalisedHTTPSURL(urlValue);
    asked.shown = shownAddress();
    setValidating(true);
    if (activityIndicatorView)
        activityIndicatorView->startAnimating();
    const Json parameters = Json::object().set("models", Json::array().append(Json("login")));
    siteProbes(asked.address, parameters).done(this, [this, asked](const QList<platform::Settled<Json, HttpErrorHandler>> &settled) {
        Common::splitResolvedResults(settled,
                                     [this, asked](const Common::ResolvedPairs &pairs) { handleValidationResults(pairs, asked); });
    });
}

UrlValidationScreen::Probes UrlValidationScreen::siteProbes(const QString &address, const Json &parameters)
{
    return RestPromise::allSettled({requestApi.validateSite(this, address), requestApi.getServerInfo(this, address),
                                    modelApiFunc.probeModels(this, address, modelsLabel(), parameters)});
}

void UrlValidationScreen::endValidation()
{
    if (activityIndicatorView)
        activityIndicatorView->stopAnimating();
    setValidating(false);
    emit validationEvaluated();
}

void UrlValidationScreen::handleValidationResults(const Common::ResolvedPairs &results, const SiteQuestion &asked)
{
    // The user typed another address while the probes were out: what this site said is no
    // answer about that one, and that one is asked about at the user's next press.
    if (shownAddress() != asked.shown) {
        // The consent to plain http was for the address asked only.
        urlIsNotHttps = false;
        endValidation();
        return;
    }
    const Json info = results[0].json;
    const Json serverInfo = results[1].json;
    const Json models = results[2].json;
    const std::optional<HttpErrorHandler> &infoFailure = results[0].error;
    const QString &tried = asked.typed;

    // 1. Nothing answered over https: a bare host may be a plain-http site, but going there
    // is the user's choice, since the password would then travel in clear.
    if (isEmptyJson(models) && isEmptyJson(info) && !urlIsNotHttps && !tried.contains(u"http")) {
        if (activityIndicatorView)
            activityIndicatorView->stopAnimating();
        setValidating(false);
        askBeforeDowngrade(LoginFunctions::normalisedHTTPURL(tried));
        emit validationEvaluated();
        return;
    }

    // 2. The portal's sign-in settings describe this site only: a site that answers without
    // them offers neither reset nor sign-up rather than inheriting the last site's. A models
    // probe that failed said nothing about them, and the stored ones stay.
    if (platform::UserDefaults *d = urlValidationScreenDefaults()) {
        const Json login = models.isObject() ? models["login"] : Json();
        if (login.isObject() && login.size() > 0) {
            d->setBool(QStringLiteral("resetPassword"), login["canReset"].boolValue(false));
            d->setBool(QStringLiteral("signIn"), login["sdUserSignUpEnabled"].boolValue(false));
        } else if (!results[2].error) {
            d->setBool(QStringLiteral("resetPassword"), false);
            d->setBool(QStringLiteral("signIn"), false);
        }
    }

    // 3.
    urlIsNotHttps = false;

    // 4. Is it a service desk?
    const bool noServiceDesk = isEmptyJson(info) || info["version"].stringValue() == u"undefined";
    bool accept = !noServiceDesk;
    if (noServiceDesk) {
        if (!holdsCloudSuffix(tried) && infoFailure && infoFailure->statusCode == 401) {
            accept = true;
        } else if (!infoFailure) {
            alert(QStringLiteral("unableToConnect"));
        } else {
            present(Common::wrongUrlAlert(), true);
        }
    }

    // 5. Accept the site. The address probed keeps its scheme and host: the site's answer
    // may add the path it lives under, but an answer naming another origin is the user's
    // choice to follow, never the site's.
    if (accept) {
        newUser->isSSO = false;
        const std::optional<QString> baseUrl = isEmptyJson(serverInfo) ? std::nullopt : serverInfo["baseUrl"].string();
        const QString judged = baseUrl && !baseUrl->isEmpty() ? *baseUrl : tried;
        const QString &probed = asked.address;
        std::optional<QString> named;
        if (holdsCloudSuffix(judged)) {
            if (baseUrl && !baseUrl->isEmpty())
                named = LoginFunctions::normalisedHTTPSURL(*baseUrl);
        } else {
            newUser->jira_version = info["version"].string();
            if (const std::optional<QString> self = info["_links"]["self"].string()) {
                QString own = self->trimmed().toLower();
                const qsizetype cut = own.indexOf(u"/rest/servicedeskapi/info");
                if (cut >= 0)
                    own.truncate(cut);
                named = own;
            }
        }
        const SiteOrigin::Stored stored = SiteOrigin::storedSite(probed, named);
        if (stored.ask)
            askAboutNamedSite(probed, stored.address);
        else
            acceptSite(stored.address);
    }

    // 6.
    endValidation();
}

void UrlValidationScreen::acceptSite(const QString &address)
{
    if (platform::UserDefaults *d = urlValidationScreenDefaults())
        d->setString(QStringLiteral("DefaultURL"), address);
    newUser->url = address;
    presentNamed(QStringLiteral("signUpLoginView"));
}

void UrlValidationScreen::askAboutNamedSite(const QString &probed, const QString &named)
{
    QString message = Bundle::localized(QStringLiteral("siteNamesOtherAddressMessage"))
                          .arg(platform::Origin(probed).toString(), platform::Origin(named).toString());
    const bool downgrade = QUrl(named).scheme() == u"http" && QUrl(probed).scheme() != u"http";
    if (downgrade)
        message += QStringLiteral("\n\n") + Bundle::localized(QStringLiteral("namedSiteInsecure"));
    auto *question =
        new platform::AlertController(Bundle::localized(QStringLiteral("siteNamesOtherAddressTitle")), message);
    question->addAction(Bundle::localized(QStringLiteral("cancel")), platform::AlertAction::Style::Cancel);
    QPointer<UrlValidationScreen> self(this);
    question->addAction(Bundle::localized(QStringLiteral("useEnteredAddress")), platform::AlertAction::Style::Default,
                        [self, probed](platform::AlertAction *) {
                            if (self && !self->validating_)
                                self->acceptSite(probed);
                        });
    // The named site has told nothing of itself yet: it is asked like any new site.
    question->addAction(Bundle::localized(QStringLiteral("useSiteAddress")),
                        downgrade ? platform::AlertAction::Style::Destructive : platform::AlertAction::Style::Default,
                        [self, named](platform::AlertAction *) {
                            if (self && !self->validating_)
                                self->startValidation(named);
                        });
    present(question, true);
}

void UrlValidationScreen::askBeforeDowngrade(const QString &address, const AlertHandler &declined)
{
    auto *question = new platform::AlertController(Bundle::localized(QStringLiteral("insecureSiteTitle")),
                                                   Bundle::localized(QStringLiteral("insecureSiteMessage"))
                                                       + QStringLiteral("\n\n") + platform::Origin(address).toString());
    question->addAction(Bundle::localized(QStringLiteral("cancel")), platform::AlertAction::Style::Cancel, declined);
    QPointer<UrlValidationScreen> self(this);
    question->addAction(Bundle::localized(QStringLiteral("continueInsecure")), platform::AlertAction::Style::Destructive,
                        [self, address](platform::AlertAction *) {
                            if (!self || self->validating_)
                                return;
                            self->urlIsNotHttps = true;
                            self->startValidation(address);
                        });
    present(question, true);
}

void UrlValidationScreen::presentNamed(const QString &identifier)
{
    platform::Application *app = platform::Application::instance();
    platform::ViewController *next = app ? app->screens().instantiate(identifier) : nullptr;
    if (!next)
        return;
    next->setModalPresentationStyle(ModalPresentationStyle::FullScreen);
    present(next, false);
}

void UrlValidationScreen::singleSignOn()
{
    platform::dismissKeyboard(view());
    if (urlValue.isEmpty()) {
        alert(QStringLiteral("enterURL"));
        return;
    }
    if (refusedAsDisguised(urlValue))
        return;
    QString s = urlValue.toLower();
    if (holdsCloudSuffix(s))
        s = LoginFunctions::normalisedHTTPSURL(s) + portalLoginPath();
    if (!s.contains(u"http")) {
        alert(QStringLiteral("correctProtocol"));
        return;
    }
    newUser->url = LoginFunctions::normalisedHTTPSURL(urlValue);
    QString page = urlValue.trimmed().toLower();
    if (holdsCloudSuffix(page) && !page.contains(u"http"))
        page.prepend(QStringLiteral("https://"));
    page = LoginFunctions::droppingTrailingSlash(page);
    // The same test as above: a cloud host typed with capitals is still a cloud host.
    if (holdsCloudSuffix(urlValue.toLower()))
        page += portalLoginPath();
    newUser->sSOLoginURL = page;
    newUser->isSSO = true;
    if (platform::UserDefaults *d = urlValidationScreenDefaults())
        d->setString(QStringLiteral("DefaultURL"), *newUser->url);
    presentNamed(QStringLiteral("ssoLogin"));
}

QString UrlValidationScreen::logMailSubject() const
{
    const platform::Clock *clock = platform::Services::current().clock;
    const qint64 ms = clock ? clock->now().toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
    return urlValidationScreenBundleName() + QStringLiteral(": Log - ") + QString::number(double(ms) / 1000.0, 'f', 3);
}

QString UrlValidationScreen::logAttachmentPath() const
{
    QFile log(LogFile::shared().currentLogPath());
    if (!log.open(QIODevice::ReadOnly))
        return {};
    const platform::AppPaths *paths = platform::Services::current().paths;
    const QString folder = paths ? paths->tempDir() : QString();
    if (folder.isEmpty())
        return {};
    const QString copy = folder + u'/' + urlValidationScreenBundleName() + QStringLiteral(".txt");
    return platform::AppPaths::writePrivateFile(copy, log.readAll()) ? copy : QString();
}

void UrlValidationScreen::sendLogFileMail()
{
    if (!mailComposer.canSendMail()) {
        alert(QStringLiteral("nomailservice"));
        return;
    }
    platform::MailComposer::Mail mail;
    if (const platform::AppSettings *settings = platform::Services::current().settings)
        mail.recipients = {settings->supportMailAddress()};
    mail.subject = logMailSubject();
    mail.body = LogFile::deviceAndAppSpecs();
    mail.attachmentPath = logAttachmentPath();
    if (!mailComposer.send(mail))
        alert(QStringLiteral("nomailservice"));
}
