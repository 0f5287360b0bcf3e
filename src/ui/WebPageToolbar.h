#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QProgressBar;
class QUrl;

namespace platform {
class WebView;
}

// The bar over an in-app web page: the host the page is on (scheme, host and port, so the
// user sees where they type what they type), its load progress, then space; a screen adds
// its own buttons at the trailing edge.
class WebPageToolbar : public QWidget {
    Q_OBJECT
public:
    WebPageToolbar(platform::WebView *page, const QString &objectName, const QString &progressName,
                   QWidget *parent = nullptr);

    QProgressBar *progressView() const { return progress_; }
    QLabel *hostLabel() const { return host_; }
    void addTrailing(QWidget *widget);

    // What the bar shows for a page at url: its origin, nothing for a page of no host.
    static QString hostText(const QUrl &url);

private:
    void showHost(const QUrl &url);

    QHBoxLayout *bar_;
    QLabel *host_;
    QProgressBar *progress_;
};
