#pragma once

#include "site/UserInfo.h"
#include "platform/ui/NavigationRule.h"
#include "platform/ui/ViewController.h"
#include "site/CookieStore.h"
#include "session/LoginApi.h"

#include <QList>
#include <QNetworkCookie>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QToolButton;

namespace platform {
class ActivityIndicator;
class BarButtonItem;
class WebView;
} // namespace platform

// Signs a customer in on the site's own web pages (a server site's single sign-on, the
// identity service of a cloud site), in a web view with a profile of its own. After every
// finished page it looks at the page's cookies; once the page is on the stored site (its
// scheme, host and port: never another tenant of the same cloud) and the
// site's XSRF cookie says signed in, it takes the site's base address from the page,
// validates it, keeps the site's cookies as the session, marks the user signed in and
// shows the tab bar.
//
// The presenting screen stores the site address (url), the page to open (sSOLoginURL) and
// isSSO first.
class SsoLogin : public platform::ViewController {
    Q_OBJECT
public:
    explicit SsoLogin(QObject *parent = nullptr);
    ~SsoLogin() override;

    static QString userAgentApplicationName() { return QStringLiteral("Version/8.0.2 Safari/600.2.5"); }
    static QString xsrfCookieName() { return QStringLiteral("atlassian.xsrf.token"); }

    platform::WebView *webView = nullptr;
    platform::BarButtonItem *backButton = nullptr;
    platform::ActivityIndicator *activityIndicatorView = nullptr;
    LoginApi requestApi;
    ::CookieStore cookieStore;
    // True from the start of a completion until it fails: one validation at a time.
    bool enterdValidation = false;
    QProgressBar *progressView = nullptr;
    QToolButton *reloadButton = nullptr;
    // Shown instead of the web view when the web engine cannot be loaded.
    QLabel *unavailableLabel = nullptr;
    std::shared_ptr<UserInfo> entityInfo;
    // 1 once the portals page has been reloaded.
    int firstTime = 0;

    // Cancels the sign-in: clears the web data and the badge, and closes the screen.
    void backButtonPressed();
    // False, with nothing loaded, when address is no http(s) address.
    bool loadAddress(const QString &address);
    // Runs after every finished page (and when cookies change on a finished page).
    void cookieCheck();
    void completion(const QList<QNetworkCookie> &cookies, const QUrl &current);

    // The site's base address in a page address: the text before the first of "/plugins/",
    // "/servicedesk/customer", "/login", "/jira/your-work" (tested in that order); nothing
    // when none is in it.
    static std::optional<QString> baseAddress(const QString &address);
    // Whether page belongs to the site: the stored site's scheme, host and port.
    static bool isSitePage(const QUrl &page, const QString &siteAddress);
    // Where the sign-in page may go: the site, the identity service, and the https host
    // either of them sends it on to (its identity provider); a link to anywhere else opens
    // in the browser.
    static platform::NavigationRule navigationRule(const QString &siteAddress);
    // Whether the page's host holds an XSRF cookie that says signed in.
    static bool hasSignedInMarker(const QList<QNetworkCookie> &cookies, const QUrl &page);
    // The cookies that make up the session: those sent to the site, and on a cloud site
    // those of the identity service; every other domain's are left behind.
    static QList<QNetworkCookie> sessionCookies(const QList<QNetworkCookie> &cookies, const QString &siteAddress);
    // Browser domain matching.
    static bool cookieGoesTo(const QNetworkCookie &cookie, const QString &host);

signals:
    // The site validated and the session stored, just before the root is replaced.
    void signedIn();

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void urlObserved(const QUrl &url);
    void navigationFinished(const QUrl &url, bool ok);
    void cookiesChanged();

    bool checkQueued_ = false;
};
