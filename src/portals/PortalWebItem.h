#pragma once

#include "platform/ui/ViewController.h"

#include <QUrl>

namespace platform {
class WebView;
}

// A web page of the help centre in an in-app browser.
class PortalWebItem : public platform::ViewController {
    Q_OBJECT
public:
    // An invalid address opens the browser without a page.
    explicit PortalWebItem(const QUrl &url, QObject *parent = nullptr);

    QUrl url() const { return url_; }
    platform::WebView *webView() const { return web_; }

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;

private:
    QUrl url_;
    platform::WebView *web_ = nullptr;
};
