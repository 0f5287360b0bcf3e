#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QObject>
#include <QString>

class QWebEngineProfile;

namespace platform {

// The browsing data of in-app web pages: an off-the-record web engine profile, so nothing
// reaches the disk and every new profile starts without cookies, cache or history.
//
// The web engine is heavy (it starts helper processes): it is brought up by the first
// WebProfile of the process and by nothing else, so an app that never shows a web page
// never pays for it.
//
// Qt's cookie store can report cookies but not list them; the profile keeps the list
// itself from the store's added / removed reports, in the order cookies first appeared.
// Cookie values are secrets: callers log names, never values.
class WebProfile : public QObject {
    Q_OBJECT
public:
    // applicationName is appended to the engine's user agent, as browsers append theirs.
    explicit WebProfile(const QString &applicationName = {}, QObject *parent = nullptr);
    ~WebProfile() override;

    QWebEngineProfile *engineProfile() const { return profile_; }
    QString userAgent() const;

    // Every live cookie of the profile, whatever its domain.
    QList<QNetworkCookie> cookies() const { return cookies_; }

    // Removes cookies, cache and visited links of this profile. A profile that has not
    // loaded anything yet has none, and is left alone: clearing the engine's cache while a
    // first page starts can leave that page loading for ever.
    void clearWebData();
    // Web views call this before they load anything.
    void markUsed() { used_ = true; }
    bool isUsed() const { return used_; }
    // The same for every live profile. Does nothing (and loads nothing) while the web
    // engine has not been started in this process: there is no web data then.
    static void clearAllWebData();
    // Whether a web profile has ever been made in this process.
    static bool isEngineLoaded();
    static QList<WebProfile *> liveProfiles();

signals:
    void cookiesChanged();

private:
    void cookieAdded(const QNetworkCookie &cookie);
    void cookieRemoved(const QNetworkCookie &cookie);

    QWebEngineProfile *profile_ = nullptr;
    QList<QNetworkCookie> cookies_;
    bool used_ = false;
};

} // namespace platform
