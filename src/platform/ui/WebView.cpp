#include "platform/ui/WebView.h"

#include "platform/ui/WebProfile.h"

#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace platform {

WebView::WebView(const QString &applicationName, QWidget *parent) : QWidget(parent)
{
    profile_ = new WebProfile(applicationName, this);
    view_ = new QWebEngineView(this);
    page_ = new QWebEnginePage(profile_->engineProfile(), view_);
    view_->setPage(page_);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);

    connect(page_, &QWebEnginePage::loadStarted, this, [this] {
        loading_ = true;
        emit navigationStarted(page_->url());
    });
    connect(page_, &QWebEnginePage::loadProgress, this, [this](int percent) {
        const double progress = qBound(0, percent, 100) / 100.0;
        if (qFuzzyCompare(progress + 1, progress_ + 1))
            return;
        progress_ = progress;
        emit estimatedProgressChanged(progress_);
    });
    connect(page_, &QWebEnginePage::urlChanged, this, [this](const QUrl &url) { emit urlChanged(url); });
    connect(page_, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        loading_ = false;
        emit navigationFinished(page_->url(), ok);
    });
}

WebView::~WebView()
{
    // A page must go before its profile, or the engine keeps the profile's data alive.
    delete view_;
    view_ = nullptr;
    page_ = nullptr;
    delete profile_;
    profile_ = nullptr;
}

QWebEnginePage *WebView::page() const { return page_; }

void WebView::load(const QUrl &url)
{
    profile_->markUsed();
    page_->load(url);
}

void WebView::reload()
{
    profile_->markUsed();
    page_->triggerAction(QWebEnginePage::Reload);
}
void WebView::stop() { page_->triggerAction(QWebEnginePage::Stop); }
QUrl WebView::url() const { return page_->url(); }
QString WebView::title() const { return page_->title(); }

void WebView::runJavaScript(const QString &script, QObject *context, std::function<void(const QVariant &)> callback)
{
    if (!callback) {
        page_->runJavaScript(script);
        return;
    }
    QPointer<QObject> guard(context ? context : this);
    page_->runJavaScript(script, [guard, callback = std::move(callback)](const QVariant &result) {
        if (guard)
            callback(result);
    });
}

} // namespace platform
