#pragma once

#include "platform/ui/ViewController.h"

#include <QString>

class QProgressBar;

namespace platform {
class WebView;
}

// A fragment of the site's HTML (a field's rendered value) shown as a page of its own, in
// the customer portal's style, with a progress bar under it. The fragment comes from other
// users of the site: nothing in it runs as a script.
class WebviewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit WebviewController(const QString &htmlString, QObject *parent = nullptr);

    // The whole page: the fixed head, the fragment, the closing of the body.
    const QString &string() const { return string_; }
    static QString documentHead(const QString &siteAddress);

    platform::WebView *wkWebView() const { return webView_; }
    QProgressBar *progressView() const { return progressView_; }

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;

private:
    QString string_;
    QString siteAddress_;
    platform::WebView *webView_ = nullptr;
    QProgressBar *progressView_ = nullptr;
};
