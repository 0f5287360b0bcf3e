#include "ui/PageDownloads.h"

#include "platform/ui/AlertController.h"
#include "platform/ui/DesktopHandoff.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "site/Bundle.h"
#include "site/Common.h"
#include "site/CommonFiles.h"
#include "ui/DocumentPreview.h"

PageDownloads::PageDownloads(platform::WebView *web, platform::ViewController *screen)
    : QObject(web), screen_(screen), web_(web)
{
    connect(web, &platform::WebView::downloadRequested, this, [this](const QUrl &url, const QString &) { download(url); });
}

void PageDownloads::download(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"https" && scheme != u"http"))
        return;
    // A second tap while the file is on its way asks for nothing more.
    if (url == inFlight_)
        return;
    const CommonFiles files(Common().entityInfo);
    // Only the signed-in site gets the session; another host's file is the browser's.
    if (!files.isSiteFile(url)) {
        platform::DesktopHandoff::openOnDesktop(url);
        return;
    }
    inFlight_ = url;
    files.downloadFileIfNeeded(
        this, url, {},
        [this](const QString &message) {
            inFlight_.clear();
            emit failed(message);
            auto *alert = new platform::AlertController(Bundle::localized(QStringLiteral("error")), message);
            alert->addAction(Bundle::localized(QStringLiteral("ok")), platform::AlertAction::Style::Default);
            if (screen_)
                screen_->present(alert, true);
            else
                delete alert;
        },
        [this](const QUrl &file) {
            inFlight_.clear();
            DocumentPreview::show(file, screen_, web_ ? static_cast<QWidget *>(web_.data()) : nullptr);
            emit opened(file);
        });
}
