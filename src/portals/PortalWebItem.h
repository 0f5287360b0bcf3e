#pragma once

#include "platform/ui/ViewController.h"

#include <QList>
#include <QNetworkCookie>
#include <QString>
#include <QUrl>

#include <functional>

class PageDownloads;
class QLabel;

namespace platform {
class WebView;
}

// A web page of the help centre in an in-app browser, signed in as the user: the session's
// saved cookies of the site (and only those) are in the page's store before it loads. The
// browser stays on the site (the navigation rule of a site page): a link to anywhere else
// opens in the desktop's browser, and other navigations away from the site are refused. A script, when given, runs in each page
// the browser shows once it has loaded.
class PortalWebItem : public platform::ViewController {
    Q_OBJECT
public:
    // An invalid address opens the browser without a page.
    explicit PortalWebItem(const QUrl &url, const QString &script = {}, QObject *parent = nullptr);

    QUrl url() const { return url_; }
    QString script() const { return script_; }
    platform::WebView *webView() const { return web_; }
    // What the page's links to files become.
    PageDownloads *downloads() const { return downloads_; }

    // Whether url lies on the signed-in site (same scheme, host and port). Without a stored
    // site, nothing does.
    static bool isOnSite(const QUrl &url);
    // The saved cookies that belong to the host of site.
    static QList<QNetworkCookie> siteCookies(const QUrl &site);

    // Hands a web page to the desktop's browser through its one door (the opener a test puts
    // in replaces the desktop behind it); false for anything but a web page.
    using DesktopOpener = std::function<bool(const QUrl &url)>;
    static void setDesktopOpener(DesktopOpener opener);
    static bool openOnDesktop(const QUrl &url);

signals:
    // A page of the browser has loaded, and the script (if any) has been handed to it.
    void pageLoaded(const QUrl &url, bool ok);

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;

private:
    void pageFinished(const QUrl &url, bool ok);

    QUrl url_;
    QString script_;
    platform::WebView *web_ = nullptr;
    QLabel *unavailable_ = nullptr;
    PageDownloads *downloads_ = nullptr;
};
