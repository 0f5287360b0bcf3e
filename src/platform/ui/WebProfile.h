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
    // Hands cookies to the engine's store; done runs once (while context lives) when the
    // store has confirmed every one of them, at once without the engine or without cookies,
    // and at the latest cookieConfirmLimitMs after the call by the services' clock: a store
    // that never confirms a cookie (one it refuses) must not leave a page unloaded. Cookies
    // that have lapsed by that clock are not handed over: the store drops them unconfirmed.
    void setCookies(const QList<QNetworkCookie> &cookies, QObject *context, std::function<void()> done);
    static constexpr int cookieConfirmLimitMs = 3000;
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
        quint64 id = 0;
        QList<QNetworkCookie> waiting;
        QPointer<QObject> context;
        std::function<void()> done;
        quint64 timer = 0;
    };
    quint64 lastPending_ = 0;
    void giveUpWaiting(quint64 id);
    QList<PendingCookies> pending_;
    void settlePending();
};

} // namespace platform
