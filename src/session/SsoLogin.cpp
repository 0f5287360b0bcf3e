#include "session/SsoLogin.h"

#include "site/Bundle.h"
#include "site/Common.h"
#include "site/CoreDataStack.h"
#include "site/ShellRoutes.h"
#include "platform/core/AppSettings.h"
#include "platform/core/CookieJar.h"
#include "platform/core/HttpClient.h"
#include "platform/core/Services.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/DesktopHandoff.h"
#include "platform/ui/KeyboardDismiss.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Style.h"
#include "platform/ui/WebProfile.h"
#include "platform/ui/WebView.h"
#include "site/RestApi.h"
#include "ui/WebPageToolbar.h"
#include "ui/WebviewController.h"
#include "session/SsoLoginFunction.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QProgressBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

Q_LOGGING_CATEGORY(lcSso, "kelvaron.session.sso")

namespace {

QString ssoLoginStoredSite(const std::shared_ptr<UserInfo> &record)
{
    return record && record->url ? *record->url : QString();
}

} // namespace

SsoLogin::SsoLogin(QObject *parent) : platform::ViewController(parent)
{
    entityInfo = CoreDataStack().fetchOrCreate<UserInfo>();
}

SsoLogin::~SsoLogin() = default;

QWidget *SsoLogin::loadView()
{
    auto *root = new QWidget;
    root->setObjectName(QStringLiteral("ssoLoginView"));
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    webView = new platform::WebView(userAgentApplicationName(), root);
    webView->setObjectName(QStringLiteral("ssoWebView"));
    layout->addWidget(webView, 1);
    if (!webView->isAvailable()) {
        // Without the web engine this screen cannot work; the user hears why and can go back.
        qCWarning(lcSso).noquote() << "no web pages:" << webView->failure();
        webView->hide();
        unavailableLabel = WebviewController::unavailableNotice(QStringLiteral("ssoUnavailable"), root);
        layout->addWidget(unavailableLabel, 1);
    }
    connect(webView, &platform::WebView::navigationStarted, this, [this](const QUrl &url) {
        RestApi::logInfo(QStringLiteral("WebView didStart Url :"), LogValue(url));
    });
    // The sign-in pages are the site's, the identity service's and, over https, those of
    // the identity provider they send the user to; nothing else is opened in this view, and
    // a link the user follows elsewhere opens in the browser.
    webView->setNavigationRule(navigationRule(ssoLoginStoredSite(entityInfo)),
                               [](const QUrl &url) { platform::DesktopHandoff::openOnDesktop(url); });
    connect(webView, &platform::WebView::navigationDecided, this,
            [](const QUrl &url, platform::NavigationRule::Cause, bool, platform::NavigationRule::Answer answer) {
                if (answer == platform::NavigationRule::Answer::Nowhere)
                    RestApi::logInfo(QStringLiteral("WebView navigation refused :"), LogValue(platform::Origin(url).toString()));
            });
    connect(webView, &platform::WebView::urlChanged, this, &SsoLogin::urlObserved);
    connect(webView, &platform::WebView::navigationFinished, this, &SsoLogin::navigationFinished);
    connect(webView->profile(), &platform::WebProfile::cookiesChanged, this, &SsoLogin::cookiesChanged);

    // The toolbar: the host, progress, space, reload.
    auto *toolbar = new WebPageToolbar(webView, QStringLiteral("ssoToolbar"), QStringLiteral("ssoProgress"), root);
    progressView = toolbar->progressView();
    reloadButton = new QToolButton(toolbar);
    reloadButton->setObjectName(QStringLiteral("ssoReload"));
    reloadButton->setText(Bundle::localizedString(QStringLiteral("reload")));
    reloadButton->setIcon(platform::Style::tintedIcon(QStringLiteral("reload"), QStringLiteral("MainColor"), QSize(22, 22)));
    reloadButton->setIconSize(QSize(22, 22));
    reloadButton->setAutoRaise(true);
    reloadButton->setCursor(Qt::PointingHandCursor);
    reloadButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    reloadButton->setAccessibleName(reloadButton->text());
    reloadButton->setToolTip(reloadButton->text());
    connect(reloadButton, &QToolButton::clicked, webView, [this] { webView->reload(); });
    reloadButton->setEnabled(webView->isAvailable());
    toolbar->addTrailing(reloadButton);
    // Over the page: where the page is shows before what it asks for.
    layout->insertWidget(0, toolbar);
    return root;
}

void SsoLogin::viewDidLoad()
{
    platform::hideKeyboardWhenTappedAround(this);
    SsoLoginFunction::clearWebData();
    if (platform::HttpClient *http = platform::Services::current().http)
        http->cookieJar()->clear();

    backButton = new platform::BarButtonItem(Bundle::localizedString(QStringLiteral("back")),
                                             [this] { backButtonPressed(); }, this);
    navigationItem()->setLeftBarButtonItem(backButton);

    const std::optional<QString> address = entityInfo ? entityInfo->sSOLoginURL : std::nullopt;
    if (address && Common::isCloudSite(*address)) {
        RestApi::logInfo(QStringLiteral("View Did Load WebView Cloud Url :"), LogValue(*address));
        setTitle(Bundle::localizedString(QStringLiteral("loginThroughCloud")));
    } else {
        RestApi::logInfo(QStringLiteral("View Did Load WebView SSO Url :"), address ? LogValue(*address) : LogValue());
        setTitle(Bundle::localizedString(QStringLiteral("ssoWebviewTitle")));
    }

    activityIndicatorView = new platform::ActivityIndicator(view());
    activityIndicatorView->setColor(platform::NamedColors::color(QStringLiteral("HeaderTextColor")));

    if (address)
        loadAddress(*address);
}

void SsoLogin::viewWillAppear(bool animated)
{
    Q_UNUSED(animated)
    // The web profile is new with this screen and so already empty; the HTTP client's
    // cookies are what an earlier visit could have left.
    if (platform::HttpClient *http = platform::Services::current().http)
        http->cookieJar()->clear();
    qCDebug(lcSso) << "All cookies deleted";
}

void SsoLogin::viewDidDisappear(bool animated)
{
    Q_UNUSED(animated)
    if (!CoreDataStack().saveContext())
        qCWarning(lcSso) << "Storing data Failed";
}

bool SsoLogin::loadAddress(const QString &address)
{
    // Tolerant parsing percent-encodes what may not stand in an address (spaces and the
    // like) and keeps the query's own separators.
    const QUrl url(address, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return false;
    RestApi::logInfo(QStringLiteral("Load WebView Url :"), LogValue(url));
    webView->load(url);
    return true;
}

void SsoLogin::urlObserved(const QUrl &url)
{
    // The portals page is reloaded once, the first time the view reaches it: the first load
    // after the sign-in's redirects can miss the session.
    if (firstTime == 0 && url.toString() == ssoLoginStoredSite(entityInfo) + QStringLiteral("/servicedesk/customer/portals")) {
        firstTime = 1;
        QTimer::singleShot(0, webView, [this] { webView->reload(); });
    }
}

void SsoLogin::navigationFinished(const QUrl &url, bool ok)
{
    Q_UNUSED(ok)   // the site's error pages are pages too
    RestApi::logInfo(QStringLiteral("WebView didFinish Url :"), LogValue(url));
    cookieCheck();
}

void SsoLogin::cookiesChanged()
{
    // The engine reports cookies on its own schedule, sometimes after the page that set
    // them has finished: look again once the page is idle.
    if (checkQueued_ || !webView || webView->isLoading() || webView->url().isEmpty())
        return;
    checkQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        checkQueued_ = false;
        if (!webView->isLoading())
            cookieCheck();
    });
}

void SsoLogin::cookieCheck()
{
    if (!webView)
        return;
    const QUrl current = webView->url();
    const QList<QNetworkCookie> cookies = webView->profile()->cookies();
    // Names and domains only: the values are the session.
    QStringList names;
    for (const QNetworkCookie &cookie : cookies)
        names.append(QString::fromUtf8(cookie.name()) + u'@' + cookie.domain());
    RestApi::logInfo(QStringLiteral("WebView Above iOS 11 Cookies for Url ") + current.toString() + u':', LogValue(names));

    if (!hasSignedInMarker(cookies, current))
        return;
    const QString address = current.toString();
    if (address.contains(u"plugins/servlet/twofactor/") || address.contains(u"plugins/servlet/authplugin/authlogin"))
        return;
    if (!isSitePage(current, ssoLoginStoredSite(entityInfo))) {
        RestApi::logInfo(QStringLiteral("WebView signed in on another site, ignored :"), LogValue(current.host()));
        return;
    }
    completion(cookies, current);
}

void SsoLogin::completion(const QList<QNetworkCookie> &cookies, const QUrl &current)
{
    if (enterdValidation || !entityInfo)
        return;
    enterdValidation = true;
    activityIndicatorView->startAnimating();

    if (const std::optional<QString> base = baseAddress(current.toString()))
        entityInfo->url = *base;
    const QString site = ssoLoginStoredSite(entityInfo);
    const QList<QNetworkCookie> session = sessionCookies(cookies, site);

    requestApi.validateSite(this, site)
        .done(this,
              [this, session](const platform::Json &json) {
                  const platform::Json version = json["version"];
                  if (version.stringValue() != u"undefined")
                      entityInfo->jira_version = version.string();
                  cookieStore.saveCookies(session);
                  entityInfo->isLoggedIn = true;
                  CoreDataStack().saveContext();
                  activityIndicatorView->stopAnimating();
                  emit signedIn();
                  ShellRoutes::switchRootViewController();
              })
        .catchError(this, [this](const HttpErrorHandler &) {
            activityIndicatorView->stopAnimating();
            enterdValidation = false;
        });
}

void SsoLogin::backButtonPressed()
{
    SsoLoginFunction::clearWebData();
    if (platform::Application *app = platform::Application::instance())
        app->setIconBadgeNumber(0);
    dismiss(true);
}

std::optional<QString> SsoLogin::baseAddress(const QString &address)
{
    static const std::array<std::pair<const char16_t *, const char16_t *>, 4> markers{{
        {u"/plugins/", u"/plugins"},
        {u"/servicedesk/customer", u"/servicedesk/customer"},
        {u"/login", u"/login"},
        {u"/jira/your-work", u"/jira/your-work"},
    }};
    for (const auto &[marker, cut] : markers) {
        if (address.contains(QStringView(marker)))
            return address.left(address.indexOf(QStringView(cut)));
    }
    return std::nullopt;
}

bool SsoLogin::cookieGoesTo(const QNetworkCookie &cookie, const QString &host)
{
    QString domain = cookie.domain().toLower();
    const QString target = host.toLower();
    const bool hostOnly = !domain.startsWith(u'.');
    if (!hostOnly)
        domain.remove(0, 1);
    if (target.isEmpty() || domain.isEmpty())
        return false;
    return target == domain || (!hostOnly && target.endsWith(u'.' + domain));
}

bool SsoLogin::isSitePage(const QUrl &page, const QString &siteAddress)
{
    // Another tenant of the same cloud is another site: its session is not this one's.
    return platform::Origin(page) == platform::Origin(siteAddress);
}

platform::NavigationRule SsoLogin::navigationRule(const QString &siteAddress)
{
    platform::NavigationRule rule(platform::NavigationRule::Page::SignOn, platform::Origin(siteAddress));
    if (const platform::AppSettings *settings = platform::Services::current().settings)
        rule.setIdentityService(platform::Origin(settings->identityServiceURL()));
    return rule;
}

bool SsoLogin::hasSignedInMarker(const QList<QNetworkCookie> &cookies, const QUrl &page)
{
    const QByteArray name = xsrfCookieName().toUtf8();
    for (const QNetworkCookie &cookie : cookies) {
        if (cookie.name() == name && cookieGoesTo(cookie, page.host()) && cookie.value().contains("lin"))
            return true;
    }
    return false;
}

QList<QNetworkCookie> SsoLogin::sessionCookies(const QList<QNetworkCookie> &cookies, const QString &siteAddress)
{
    const QString siteHost = QUrl(siteAddress).host();
    QString identityHost;
    if (Common::isCloudSite(siteAddress)) {
        if (const platform::AppSettings *settings = platform::Services::current().settings)
            identityHost = QUrl(settings->identityServiceURL()).host();
    }
    QList<QNetworkCookie> kept;
    for (const QNetworkCookie &cookie : cookies) {
        if (cookieGoesTo(cookie, siteHost) || (!identityHost.isEmpty() && cookieGoesTo(cookie, identityHost)))
            kept.append(cookie);
    }
    return kept;
}
