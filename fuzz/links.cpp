// The app shell's link reader: kelvaron: links as a browser, another start or a push
// bridge hands them over, with their items (baseurl, username, portalid, issueKey, issueId,
// requestType), read while signed in to one site.
#include "FuzzSupport.h"

#include "app/AppDelegate.h"
#include "site/CoreDataStack.h"
#include "site/UserInfo.h"

#include <QUrl>

namespace {

AppDelegate &signedInDelegate()
{
    static AppDelegate *delegate = [] {
        CoreDataStack store;
        const std::shared_ptr<UserInfo> user = store.fetchOrCreate<UserInfo>();
        user->url = QStringLiteral("https://desk.example.com/jira");
        user->isLoggedIn = true;
        store.saveContext();
        return new AppDelegate;
    }();
    return *delegate;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    AppDelegate &delegate = signedInDelegate();
    (void)AppDelegate::normalisedLinkSite(text);
    (void)AppDelegate::sameSite(text, QStringLiteral("https://desk.example.com/jira"));
    // As the socket hands a link over: read strictly, refused when it is no address.
    const QUrl link(text, QUrl::StrictMode);
    if (link.isValid())
        delegate.handleOpenedLink(link);
    delegate.handleOpenedLink(QUrl(QStringLiteral("kelvaron://open?") + text));
    return 0;
}
