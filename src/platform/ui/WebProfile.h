#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace platform {

class WebEnginePage;

// The browsing data of one in-app web page: the engine module gives every page an
// off-the-record profile of its own, so nothing reaches the disk and every new page starts
// without cookies, cache or history. A WebView makes its profile; nothing else does.
//
// Qt's cookie store can report cookies but not list them; the profile keeps the list
// itself from the store's added / removed reports, in the order cookies first appeared.
// Cookie values are secrets: callers log names, never values.
class WebProfile : public QObject {
    Q_OBJECT
public:
    explicit WebProfile(QObject *parent = nullptr);
    ~WebProfile() override;

    QString userAgent() const;

    // Every live cookie of the profile, whatever its domain.
    QList<QNetworkCookie> cookies() const { return cookies_; }

    // Removes cookies, cache and visited links of this profile. A profile that has not
    // loaded anything yet has none, and is left alone: clearing the engine's cache while a
    // first page starts can leave that page loading for ever.
    void clearWebData();
    // Hands cookies to the engine's store; done runs (while context lives) once the store
    // has confirmed every one of them, or at once without the engine or without cookies.
    void setCookies(const QList<QNetworkCookie> &cookies, QObject *context, std::function<void()> done);
    // Web views call this before they load anything.
    void markUsed() { used_ = true; }
    bool isUsed() const { return used_; }
    // The same for every live profile. Does nothing (and loads nothing) while the web
    // engine has not been loaded in this process: there is no web data then.
    static void clearAllWebData();
    // Whether the web engine has been loaded in this process.
    static bool isEngineLoaded();
    static QList<WebProfile *> liveProfiles();

    // The engine's page whose data this is (set by its WebView; null without the engine).
    void attach(WebEnginePage *page) { page_ = page; }
    void detach() { page_ = nullptr; }
    // The engine's reports, as the page's listener hands them on.
    void cookieAdded(const QNetworkCookie &cookie);
    void cookieRemoved(const QNetworkCookie &cookie);

signals:
    void cookiesChanged();

private:
    WebEnginePage *page_ = nullptr;
    QList<QNetworkCookie> cookies_;
    bool used_ = false;

    struct PendingCookies {
        QList<QNetworkCookie> waiting;
        QPointer<QObject> context;
        std::function<void()> done;
    };
    QList<PendingCookies> pending_;
    void settlePending();
};

} // namespace platform
