#include "../session/RestSiteTest.h"

#include "platform/ui/WebView.h"
#include "portals/PortalWebItem.h"
#include "session/SsoLogin.h"
#include "site/Bundle.h"
#include "ui/WebviewController.h"

#include <QLabel>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace webpageswithoutsandbox {

using namespace Qt::StringLiterals;

// What a user of a page kind sees where the engine cannot start: the notice, in place of a page.
// Returns the number of faults found, each named on stderr.
int webPagesWithoutSandboxFaults(const char *kind, QWidget *view, QLabel *notice, platform::WebView *web)
{
    int faults = 0;
    const auto fault = [&](const char *what) {
        std::fprintf(stderr, "%s: %s\n", kind, what);
        ++faults;
    };
    if (!web || web->isAvailable())
        fault("has a page");
    if (web && web->isVisibleTo(view))
        fault("shows the empty page");
    if (!notice || !notice->isVisibleTo(view))
        fault("shows no notice");
    else if (notice->text() != Bundle::localizedString(u"webPagesUnavailableHere"_s))
        fault("tells of a missing part of the app rather than of this machine");
    return faults;
}

class WebPagesWithoutSandboxUiTest : public RestSiteTest {};

// As root the engine's sandbox cannot run, and the engine would end the whole app the moment it
// started: every kind of page says that web pages cannot be shown on this machine, and the app
// goes on (here: the child process ends as it chooses, not by the engine's exit).
TEST_F(WebPagesWithoutSandboxUiTest, EveryPageKindSaysSoAndTheAppGoesOn)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only a root user is refused the sandbox on every machine";
    storeSite(serverUrl());
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child ends without static destructors: its application object outlives the test.
    EXPECT_EXIT(
        {
            qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
            int faults = 0;
            {
                WebviewController fragment(u"<p>value</p>"_s);
                QWidget *view = fragment.view();
                view->show();
                faults += webPagesWithoutSandboxFaults("a field's fragment", view, fragment.unavailableLabel, fragment.wkWebView);
            }
            for (const platform::NavigationRule::Page kind :
                 {platform::NavigationRule::Page::Article, platform::NavigationRule::Page::WebPage}) {
                std::unique_ptr<WebviewController> page(
                    WebviewController::forPage(QUrl(serverUrl() + u"/servicedesk/customer/kb/view/1"_s), nullptr, kind));
                QWidget *view = page->view();
                view->show();
                faults += webPagesWithoutSandboxFaults(platform::NavigationRule::name(kind), view, page->unavailableLabel,
                                                       page->wkWebView);
            }
            {
                PortalWebItem item(QUrl(serverUrl() + u"/servicedesk/customer/portals"_s));
                QWidget *view = item.view();
                view->show();
                faults += webPagesWithoutSandboxFaults("a help-centre page", view,
                                                       view->findChild<QLabel *>(u"portalWebItemUnavailable"_s), item.webView());
            }
            {
                SsoLogin screen;
                QWidget *view = screen.view();
                view->show();
                faults += webPagesWithoutSandboxFaults("the sign-on page", view, screen.unavailableLabel, screen.webView);
            }
            std::fflush(nullptr);
            std::_Exit(faults);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace webpageswithoutsandbox
