#include "portals/PortalWebItem.h"

#include "platform/ui/WebView.h"

#include <QVBoxLayout>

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
    // A help centre's links are the site's to name: only web pages open here, never
    // scripts or local files.
    const QString scheme = url_.scheme().toLower();
    if (scheme != u"https" && scheme != u"http")
        return;
    // The page's profile starts without the session: the web view offers no way yet to put
    // the saved cookies into it, so a page that needs the session asks the user to sign in.
    web_->load(url_);
}
