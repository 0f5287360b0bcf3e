#pragma once

#include <QWidget>

class QHBoxLayout;
class QProgressBar;

namespace platform {
class WebView;
}

// The bar under an in-app web page: the page's load progress at the leading edge, then
// space; a screen adds its own buttons at the trailing edge.
class WebPageToolbar : public QWidget {
    Q_OBJECT
public:
    WebPageToolbar(platform::WebView *page, const QString &objectName, const QString &progressName,
                   QWidget *parent = nullptr);

    QProgressBar *progressView() const { return progress_; }
    void addTrailing(QWidget *widget);

private:
    QHBoxLayout *bar_;
    QProgressBar *progress_;
};
