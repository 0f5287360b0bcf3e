#pragma once

#include "platform/ui/WebEngineModule.h"

#include <QObject>

class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;

namespace platform {

// A page of the web engine module: a view, its page and an off-the-record profile of their
// own, reporting to the listener it was made with.
class EnginePage final : public QObject, public WebEnginePage {
    Q_OBJECT
public:
    EnginePage(const QString &applicationName, QWidget *parent, Listener listener);
    ~EnginePage() override;

    QWidget *widget() const override;
    void load(const QUrl &url) override;
    void reload() override;
    void stop() override;
    QUrl url() const override;
    QString title() const override;
    QString userAgent() const override;
    void runJavaScript(const QString &script, std::function<void(const QVariant &)> callback) override;
    void clearWebData() override;
    void setHtml(const QString &html, const QUrl &baseUrl) override;
    void setJavaScriptEnabled(bool enabled) override;
    void setCookie(const QNetworkCookie &cookie) override;

private:
    Listener listener_;
    QWebEngineProfile *profile_ = nullptr;
    QWebEngineView *view_ = nullptr;
    QWebEnginePage *page_ = nullptr;
};

} // namespace platform
