#include "support/SiteTest.h"

#include "platform/ui/WebView.h"
#include "portals/PortalWebItem.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <memory>

namespace {

using namespace Qt::StringLiterals;

void prepareHeadlessWebEngine()
{
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
                "--disable-gpu --disable-background-networking --disable-component-update --no-first-run");
}

// Runs event rounds without sleeping between them, as the web engine needs.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QTimer wake;
    wake.start(10);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

class PortalWebItemUiTest : public SiteTest {
protected:
    void SetUp() override
    {
        prepareHeadlessWebEngine();
        SiteTest::SetUp();
    }

    // The addresses the item's web view set out for after it loaded.
    QList<QUrl> navigations(const QUrl &url, int waitMs)
    {
        auto item = std::make_unique<PortalWebItem>(url);
        QList<QUrl> started;
        QObject context;
        item->loadViewIfNeeded();
        platform::WebView *web = item->webView();
        if (!web || !web->isAvailable())
            return {QUrl(u"no-engine:"_s)};
        QObject::connect(web, &platform::WebView::urlChanged, &context,
                         [&started](const QUrl &to) {
                             // The engine's own blank start is no navigation of the item's.
                             if (!to.isEmpty() && to != QUrl(u"about:blank"_s))
                                 started.append(to);
                         });
        waitUntil([&] { return !started.isEmpty(); }, waitMs);
        return started;
    }
};

TEST_F(PortalWebItemUiTest, OnlyWebPagesOfTheHelpCentreOpen)
{
    const QUrl page(serverUrl() + u"/servicedesk/customer/portals"_s);
    const QList<QUrl> opened = navigations(page, 20000);
    if (opened == QList<QUrl>{QUrl(u"no-engine:"_s)})
        GTEST_SKIP() << "no web engine here";
    ASSERT_FALSE(opened.isEmpty());
    EXPECT_EQ(opened.first(), page);
    EXPECT_FALSE(site.requestsTo("/servicedesk/customer/portals").empty());

    // A link of the theme may name anything: scripts and local files never run or open.
    for (const QString &link : {u"javascript:alert(document.cookie)"_s, u"file:///etc/passwd"_s,
                                u"data:text/html,<script>alert(1)</script>"_s}) {
        SCOPED_TRACE(link.toStdString());
        EXPECT_TRUE(navigations(QUrl(link), 500).isEmpty());
    }
}

} // namespace
