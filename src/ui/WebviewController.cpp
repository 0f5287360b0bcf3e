#include "ui/WebviewController.h"

#include "ui/PageDownloads.h"

#include "site/Bundle.h"
#include "site/SavedSession.h"
#include "site/CoreDataStack.h"
#include "platform/core/CookieJar.h"
#include "platform/ui/DesktopHandoff.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/WebProfile.h"
#include "platform/ui/WebView.h"
#include "ui/WebPageToolbar.h"

#include <QFile>
#include <QLabel>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QRegularExpression>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcWebview, "kelvaron.ui.webview")

namespace {

// Our own stylesheet with the app's colours filled in. The site's portal stylesheet lives
// at addresses that change with every build of the site, so the page cannot name it.
QString styleSheet()
{
    QFile file(QStringLiteral(":/web/fragment.css"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString css = QString::fromUtf8(file.readAll());
    static const QRegularExpression named(QStringLiteral("\\{([A-Za-z]+)\\}"));
    QString out;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = named.globalMatch(css); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += css.mid(from, match.capturedStart() - from);
        out += platform::NamedColors::color(match.captured(1)).name(QColor::HexRgb);
        from = match.capturedEnd();
    }
    out += css.mid(from);
    // The stylesheet goes inside a style element: it must not be able to end it.
    out.replace(QStringLiteral("</"), QStringLiteral("<\\/"));
    return out;
}

// The session's saved cookies; none when the list was not written by us.
QList<QNetworkCookie> savedCookies()
{
    QList<QNetworkCookie> cookies;
    const std::optional<QVariantList> saved = SavedSession::savedList();
    if (!saved)
        return cookies;
    for (const QVariant &entry : *saved) {
        if (entry.typeId() != QMetaType::QVariantMap)
            return {};
        if (std::optional<QNetworkCookie> cookie = platform::CookieJar::fromMap(entry.toMap()))
            cookies.append(*cookie);
    }
    return cookies;
}

} // namespace

WebviewController::WebviewController(const QString &htmlString, QObject *parent) : platform::ViewController(parent)
{
    entityInfo = CoreDataStack().fetchOrCreate<UserInfo>();
    string = document(htmlString, baseUrl());
}

WebviewController *WebviewController::forPage(const QUrl &page, QObject *parent, platform::NavigationRule::Page kind)
{
    auto *controller = new WebviewController(QString(), parent);
    controller->string.clear();
    controller->page_ = page;
    controller->kind_ = kind;
    return controller;
}

platform::NavigationRule WebviewController::navigationRule() const
{
    const platform::Origin site(baseUrl());
    if (!page_.isValid())
        return platform::NavigationRule(platform::NavigationRule::Page::Fragment, site);
    return platform::NavigationRule(kind_, site, platform::Origin(page_));
}

QString WebviewController::contentPolicy(const QUrl &site)
{
    const QString origin = site.isValid() && !site.host().isEmpty()
        ? site.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
              .toString(QUrl::FullyEncoded)
        : QString();
    const QString own = origin.isEmpty() ? QString() : u' ' + origin;
    return QStringLiteral("default-src 'none'; img-src data:%1; media-src%1; font-src%1; style-src 'unsafe-inline'%1")
        .arg(own);
}

QString WebviewController::document(const QString &fragment, const QUrl &site)
{
    return QStringLiteral("<html><head>"
                          "<meta http-equiv=\"Content-Security-Policy\" content=\"")
        + contentPolicy(site).toHtmlEscaped()
        + QStringLiteral("\">"
                          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=0.86, "
                          "maximum-scale=3.0, minimum-scale=0.86\">"
                          "<meta charset='UTF-8'>"
                          "<style type=\"text/css\">")
        + styleSheet()
        + QStringLiteral("</style></head><body><div class=\"read-only-component\" style=\"width: 100%;\">")
        + fragment + QStringLiteral("</div></body></html>");
}

QUrl WebviewController::baseUrl() const
{
    const QUrl site(entityInfo && entityInfo->url ? *entityInfo->url : QString(), QUrl::StrictMode);
    return site.isValid() && !site.scheme().isEmpty() && !site.host().isEmpty() ? site : QUrl();
}

QLabel *WebviewController::unavailableNotice(const QString &objectName, QWidget *parent)
{
    // Reinstalling mends a missing module, not a system that cannot run the engine.
    const QString why = platform::WebView::engineRefusedHere() ? QStringLiteral("webPagesUnavailableHere")
                                                              : QStringLiteral("webPagesUnavailable");
    auto *label = new QLabel(Bundle::localizedString(why), parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setMargin(24);
    return label;
}

QWidget *WebviewController::loadView()
{
    auto *root = new QWidget;
    root->setObjectName(QStringLiteral("webviewControllerView"));
    // Opaque: it is shown over the screen it covers.
    root->setAutoFillBackground(true);
    QPalette ground = root->palette();
    ground.setColor(QPalette::Window, platform::NamedColors::color(QStringLiteral("SurfaceColor")));
    root->setPalette(ground);
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    wkWebView = new platform::WebView(QString(), root);
    downloads_ = new PageDownloads(wkWebView, this);
    wkWebView->setObjectName(QStringLiteral("webviewPage"));
    layout->addWidget(wkWebView, 1);
    if (!wkWebView->isAvailable()) {
        qCWarning(lcWebview).noquote() << "no web pages:" << wkWebView->failure();
        wkWebView->hide();
        unavailableLabel = unavailableNotice(QStringLiteral("webviewUnavailable"), root);
        layout->addWidget(unavailableLabel, 1);
    }
    // Scripts of a fragment come from whoever could edit the field: they do not run.
    wkWebView->setJavaScriptEnabled(page_.isValid());
    wkWebView->setNavigationRule(navigationRule(), [](const QUrl &url) { openOnDesktop(url); });

    auto *toolbar = new WebPageToolbar(wkWebView, QStringLiteral("webviewToolbar"), QStringLiteral("webviewProgress"), root);
    progressView = toolbar->progressView();
    // Over the page: where the page is shows before what it asks for.
    layout->insertWidget(0, toolbar);
    toolbar->setVisible(wkWebView->isAvailable());
    return root;
}

void WebviewController::viewDidLoad()
{
    if (!wkWebView->isAvailable())
        return;
    // The page may ask the site for pictures as the signed-in user: the cookies must be in
    // the page's store before the first request, so the load waits for the store's word.
    wkWebView->profile()->setCookies(savedCookies(), this, [this] { startLoad(); });
}

void WebviewController::startLoad()
{
    if (loadStarted_)
        return;
    loadStarted_ = true;
    if (page_.isValid())
        wkWebView->load(page_);
    else
        wkWebView->setHtml(string, baseUrl());
    emit loadRequested();
}

bool WebviewController::openOnDesktop(const QUrl &url) { return platform::DesktopHandoff::openOnDesktop(url); }

void WebviewController::setDesktopOpener(DesktopOpener opener) { platform::DesktopHandoff::setDesktop(std::move(opener)); }
