#include "portals/PortalWebItem.h"

#include "platform/core/CookieJar.h"
#include "platform/core/HttpClient.h"
#include "platform/core/Services.h"
#include "platform/ui/WebProfile.h"
#include "platform/ui/WebView.h"
#include "site/CookieStore.h"

#include <QVBoxLayout>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

PortalWebItem::PortalWebItem(const QUrl &url, QObject *parent) : platform::ViewController(parent), url_(url) {}

QWidget *PortalWebItem::loadView()
{
    auto *view = new QWidget;
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    web_ = new platform::WebView(QString(), view);
    column->addWidget(web_);
    return view;
}

void PortalWebItem::viewDidLoad()
{
    if (!url_.isValid() || url_.isEmpty())
        return;
    // The saved session goes into the page's own cookie store; the page does not wait for it.
    CookieStore().restoreCookies();
    if (platform::HttpClient *http = platform::Services::current().http)
        if (platform::CookieJar *jar = http->cookieJar())
            for (const QNetworkCookie &cookie : jar->cookiesFor(url_))
                web_->profile()->engineProfile()->cookieStore()->setCookie(cookie, url_);
    web_->load(url_);
}
