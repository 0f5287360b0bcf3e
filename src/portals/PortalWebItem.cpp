#include "portals/PortalWebItem.h"

#include "ui/PageDownloads.h"

#include "platform/core/CookieJar.h"
#include "platform/core/Origin.h"
#include "platform/ui/DesktopHandoff.h"
#include "platform/ui/WebProfile.h"
#include "platform/ui/WebView.h"
#include "portals/PortalsLog.h"
#include "site/SavedSession.h"
#include "site/CoreDataStack.h"
#include "site/UserInfo.h"
#include "ui/WebPageToolbar.h"
#include "ui/WebviewController.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

QUrl portalWebItemStoredSite()
{
    const std::shared_ptr<UserInfo> info = CoreDataStack().fetchOrCreate<UserInfo>();
    const QUrl site(info && info->url ? *info->url : QString(), QUrl::StrictMode);
    return site.isValid() && !site.host().isEmpty() ? site : QUrl();
}

bool isWebPage(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"https" || scheme == u"http");
}

} // namespace

PortalWebItem::PortalWebItem(const QUrl &url, const QString &script, QObject *parent)
    : platform::ViewController(parent), url_(url), script_(script)
{
}

bool PortalWebItem::isOnSite(const QUrl &url)
{
    const QUrl site = portalWebItemStoredSite();
    if (site.isEmpty() || !isWebPage(url))
        return false;
    return platform::Origin(url) == platform::Origin(site);
}

QList<QNetworkCookie> PortalWebItem::siteCookies(const QUrl &site)
{
    QList<QNetworkCookie> cookies;
    const platform::Origin origin(site);
    const std::optional<QVariantList> saved = SavedSession::savedList();
    if (!origin.isValid() || !saved)
        return cookies;
    for (const QVariant &entry : *saved) {
        // Entries that do not form a cookie are passed over; the page then asks for a
        // sign-in itself.
        if (entry.typeId() != QMetaType::QVariantMap)
            continue;
        const std::optional<QNetworkCookie> cookie = platform::CookieJar::fromMap(entry.toMap());
        if (cookie && origin.receivesCookiesOf(cookie->domain()))
            cookies.append(*cookie);
    }
    return cookies;
}

void PortalWebItem::setDesktopOpener(DesktopOpener opener) { platform::DesktopHandoff::setDesktop(std::move(opener)); }

bool PortalWebItem::openOnDesktop(const QUrl &url) { return isWebPage(url) && platform::DesktopHandoff::openOnDesktop(url); }

QWidget *PortalWebItem::loadView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("portalWebItem"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    web_ = new platform::WebView(QString(), view);
    web_->setObjectName(QStringLiteral("portalWebItemPage"));
    // Over the page, where it is: the rule keeps it on the site, the user sees that it is.
    auto *toolbar = new WebPageToolbar(web_, QStringLiteral("portalWebItemToolbar"), QStringLiteral("portalWebItemProgress"), view);
    toolbar->setVisible(web_->isAvailable());
    column->addWidget(toolbar);
    column->addWidget(web_);
    if (!web_->isAvailable()) {
        web_->hide();
        unavailable_ = WebviewController::unavailableNotice(QStringLiteral("portalWebItemUnavailable"), view);
        column->addWidget(unavailable_, 1);
    }
    web_->setNavigationRule(
        platform::NavigationRule(platform::NavigationRule::Page::SitePage, platform::Origin(portalWebItemStoredSite())),
        [](const QUrl &url) { platform::DesktopHandoff::openOnDesktop(url); });
    connect(web_, &platform::WebView::navigationFinished, this, &PortalWebItem::pageFinished);
    downloads_ = new PageDownloads(web_, this);
    return view;
}

void PortalWebItem::viewDidLoad()
{
    // A help centre's links are the site's to name: only web pages open here, never
    // scripts or local files, and only those of the site itself.
    if (!isWebPage(url_))
        return;
    if (!isOnSite(url_)) {
        openOnDesktop(url_);
        return;
    }
    // The page is the user's own on the site: the session's cookies must be in the page's
    // store before its first request.
    web_->profile()->setCookies(siteCookies(portalWebItemStoredSite()), this, [this] { web_->load(url_); });
}

void PortalWebItem::pageFinished(const QUrl &url, bool ok)
{
    if (ok && !script_.isEmpty()) {
        web_->runJavaScript(script_, this, [this, url, ok](const QVariant &) { emit pageLoaded(url, ok); });
        return;
    }
    emit pageLoaded(url, ok);
}
