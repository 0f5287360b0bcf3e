#pragma once

#include "site/UserInfo.h"
#include "platform/ui/NavigationRule.h"
#include "platform/ui/ViewController.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QProgressBar;
class QLabel;

class PageDownloads;

namespace platform {
class WebView;
}

// Shows a fragment of HTML from the site (the rendered value of a field), or one page, full
// screen inside the app, under a bar with its host and progress. The fragment comes from whoever
// could edit the field, so it is shown with scripts off and styled by a stylesheet of our
// own; the session's saved cookies are in the page's store before anything loads, so the
// site's pictures in it load as the signed-in user. Every navigation is the navigation
// rule's to decide: in a fragment only a click on a link of the site's own origin opens here,
// a click on another web address or a mail or telephone link leaves through the desktop,
// and nothing moves, fetches or opens by itself.
//
// The presenter wraps it in a navigation controller with a back button of its own.
class WebviewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit WebviewController(const QString &htmlString, QObject *parent = nullptr);
    // A whole page (a help page of our own, an article, a link's page): scripts stay on.
    static WebviewController *forPage(const QUrl &page, QObject *parent = nullptr,
                                      platform::NavigationRule::Page kind = platform::NavigationRule::Page::WebPage);

    platform::WebView *wkWebView = nullptr;
    // What the page's links to files become.
    PageDownloads *downloads() const { return downloads_; }
    // The complete document.
    QString string;
    QProgressBar *progressView = nullptr;
    QLabel *unavailableLabel = nullptr;
    std::shared_ptr<UserInfo> entityInfo;

    // What a screen shows in place of its web page when the web engine cannot be loaded.
    static QLabel *unavailableNotice(const QString &objectName, QWidget *parent);

    // The document made around a fragment of the site at site.
    static QString document(const QString &fragment, const QUrl &site);
    // What the document may load: whoever could edit the field chose its addresses, and a
    // picture of another host would tell that host who looks at the value, and when. So
    // pictures, media, fonts and styles come from the site's own origin (scheme, host and
    // port) alone, or are inline; nothing else loads.
    static QString contentPolicy(const QUrl &site);
    // The address relative links of the fragment resolve against: the stored site.
    QUrl baseUrl() const;

    // The rule the page's navigations are decided by: a fragment's, or a page's of its own
    // origin beside the site's.
    platform::NavigationRule navigationRule() const;

    // The desktop's one door (platform::DesktopHandoff), under the names this screen's
    // callers know: what it hands on is the door's to decide, the opener a test puts in
    // sees only that.
    using DesktopOpener = std::function<bool(const QUrl &url)>;
    static void setDesktopOpener(DesktopOpener opener);
    // False when the address went nowhere: refused, or no program took it.
    static bool openOnDesktop(const QUrl &url);

    // Whether the page has been handed to the view (after the cookies were confirmed).
    bool isLoadStarted() const { return loadStarted_; }
    // The page shown in place of a fragment; empty for a fragment.
    QUrl page() const { return page_; }

signals:
    void loadRequested();

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;

private:
    PageDownloads *downloads_ = nullptr;
    void startLoad();

    QUrl page_;
    platform::NavigationRule::Page kind_ = platform::NavigationRule::Page::Fragment;
    bool loadStarted_ = false;
};
