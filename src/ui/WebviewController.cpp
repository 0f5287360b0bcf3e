#include "ui/WebviewController.h"

#include "platform/ui/WebView.h"
#include "site/CoreDataStack.h"
#include "site/UserInfo.h"

#include <QProgressBar>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString kStyleSheet = QStringLiteral(
    "/s/371820cb1ceb17720bfcac1723d294af-CDN/uv47yn/805001/bad67130f2ceadf08fa6b62850653b7d/"
    "a8e27e782a958de0baecbea68a6aa105/_/download/contextbatch/css/jira.webresources:almond,customerportal,"
    "servicedesk.portal,com.atlassian.analytics.analytics-client:js-events/batch.css");

QString storedSiteAddress()
{
    CoreDataStack store;
    const auto info = store.fetchOrCreate<UserInfo>();
    return info && info->url ? *info->url : QString();
}

} // namespace

QString WebviewController::documentHead(const QString &siteAddress)
{
    QString base;
    const QUrl site(siteAddress);
    if (site.isValid() && !site.scheme().isEmpty()) {
        QString href = site.toString(QUrl::FullyEncoded);
        if (!href.endsWith(u'/'))
            href += u'/';
        base = QStringLiteral("<base href=\"%1\">").arg(href.toHtmlEscaped());
    }
    // Field values are written by the site's users: the page allows no script at all, so
    // nothing in a value can act with the signed-in session.
    return QStringLiteral("<html><head>"
                          "<meta http-equiv=\"Content-Security-Policy\" content=\"script-src 'none'; object-src 'none'\">"
                          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=0.86, maximum-scale=3.0, "
                          "minimum-scale=0.86\">"
                          "<meta charset='UTF-8'>")
           + base
           + QStringLiteral("<link type=\"text/css\" rel=\"stylesheet\" href=\"%1\" media=\"all\">"
                            "</head><body><div class=\"read-only-component\" style=\"width: 100%;\">")
                 .arg(kStyleSheet.mid(1));
}

WebviewController::WebviewController(const QString &htmlString, QObject *parent)
    : platform::ViewController(parent), siteAddress_(storedSiteAddress())
{
    string_ = documentHead(siteAddress_) + htmlString + QStringLiteral("</div></body></html>");
}

QWidget *WebviewController::loadView()
{
    auto *root = new QWidget;
    auto *column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    webView_ = new platform::WebView(QString(), root);
    webView_->setObjectName(QStringLiteral("wkWebView"));
    column->addWidget(webView_, 1);
    progressView_ = new QProgressBar(root);
    progressView_->setObjectName(QStringLiteral("progressView"));
    progressView_->setRange(0, 100);
    progressView_->setTextVisible(false);
    progressView_->setFixedHeight(4);
    column->addWidget(progressView_);
    connect(webView_, &platform::WebView::estimatedProgressChanged, progressView_,
            [bar = progressView_](double progress) { bar->setValue(int(progress * 100)); });
    return root;
}

void WebviewController::viewDidLoad()
{
    const QUrl page(QStringLiteral("data:text/html;charset=utf-8;base64,")
                    + QString::fromLatin1(string_.toUtf8().toBase64()));
    webView_->load(page);
}
