/*
 * Keeps a local copy of a page's cookies, fed by the store's reports, and tells callers when the
 * cookies they handed over have arrived. setCookies() files a waiting entry and then passes the
 * cookies to the page; each added report updates the list before the waiting entries are checked
 * against it, and a clock timer ends those left unconfirmed. A process-wide registry of weak
 * pointers lets web data be cleared across the living profiles.
 */
#include "platform/ui/WebProfile.h"

#include "platform/ui/WebEngineLoader.h"
#include "platform/ui/WebEngineModule.h"
#include "platform/core/Clock.h"
#include "platform/core/Services.h"

#include <QDateTime>

#include <QPointer>

#include <algorithm>

namespace platform {

namespace {

QList<QPointer<WebProfile>> &registry()
{
    static QList<QPointer<WebProfile>> profiles;
    return profiles;
}

} // namespace

WebProfile::WebProfile(QObject *parent) : QObject(parent) { registry().append(this); }

WebProfile::~WebProfile()
{
    // QObject clears weak pointers only in its own destructor, which runs later, so this entry has
    // to be found by its address. The second call sweeps out entries that are already null.
    registry().removeAll(QPointer<WebProfile>(this));
    registry().removeAll(QPointer<WebProfile>());
}

QString WebProfile::userAgent() const { return page_ ? page_->userAgent() : QString(); }

void WebProfile::cookieAdded(const QNetworkCookie &cookie)
{
    for (QNetworkCookie &known : cookies_) {
        if (known.hasSameIdentifier(cookie)) {
            known = cookie;
            emit cookiesChanged();
            settlePending();
            return;
        }
    }
    cookies_.append(cookie);
    emit cookiesChanged();
    settlePending();
}

void WebProfile::cookieRemoved(const QNetworkCookie &cookie)
{
    const qsizetype before = cookies_.size();
    cookies_.removeIf([&cookie](const QNetworkCookie &known) { return known.hasSameIdentifier(cookie); });
    if (cookies_.size() != before)
        emit cookiesChanged();
}

void WebProfile::setCookies(const QList<QNetworkCookie> &cookies, QObject *context, std::function<void()> done)
{
    Clock *clock = Services::current().clock;
    const QDateTime now = clock ? clock->now() : QDateTime::currentDateTimeUtc();
    QList<QNetworkCookie> live = cookies;
    // Session cookies carry no expiry date and must be kept before dates are compared. A cookie
    // that expires exactly now counts as lapsed.
    live.removeIf([&now](const QNetworkCookie &cookie) {
        return !cookie.isSessionCookie() && cookie.expirationDate() <= now;
    });
    if (!page_ || live.isEmpty()) {
        if (done)
            done();
        return;
    }
    PendingCookies entry{++lastPending_, live, QPointer<QObject>(context ? context : this), std::move(done), 0};
    const quint64 id = entry.id;
    // Without a clock there is no time limit, and the entry waits for the store alone. The timer
    // carries the id because positions in pending_ shift as entries leave.
    if (clock) {
        entry.timer = clock->singleShot(cookieConfirmLimitMs, this, [this, id] { giveUpWaiting(id); });
    }
    // The entry is filed before any cookie is handed over, so a confirmation that comes straight
    // back finds it. The loop runs over live, which stays whole while the entry's own list
    // shrinks.
    pending_.append(std::move(entry));
    for (const QNetworkCookie &cookie : std::as_const(live))
        page_->setCookie(cookie);
}

void WebProfile::giveUpWaiting(quint64 id)
{
    for (qsizetype i = 0; i < pending_.size(); ++i) {
        if (pending_.at(i).id != id)
            continue;
        // Taken out before done runs, since done may call setCookies() again and change pending_;
        // for the same reason the loop ends right after it.
        PendingCookies entry = pending_.takeAt(i);
        QStringList names;
        for (const QNetworkCookie &cookie : std::as_const(entry.waiting))
            names.append(QString::fromLatin1(cookie.name()));
        qWarning("the web store did not confirm %s in time; the page loads without waiting longer",
                 qPrintable(names.join(QStringLiteral(", "))));
        if (entry.context && entry.done)
            entry.done();
        return;
    }
}

void WebProfile::settlePending()
{
    // A cookie is confirmed when the store reports one of its identity with its value.
    QList<std::function<void()>> ready;
    Clock *clock = Services::current().clock;
    // Walking backwards keeps the remaining indexes valid after removeAt(), and prepending
    // restores the order of filing: if entries 1 and 3 of three are complete, 3 is met first, yet
    // the callbacks run as 1, 3. They run only after the loop because a callback may add new
    // entries.
    for (qsizetype i = pending_.size() - 1; i >= 0; --i) {
        PendingCookies &entry = pending_[i];
        entry.waiting.removeIf([this](const QNetworkCookie &wanted) {
            return std::any_of(cookies_.begin(), cookies_.end(), [&wanted](const QNetworkCookie &known) {
                // The store may write a domain with or without its leading dot.
                const auto bare = [](const QString &domain) { return domain.startsWith(u'.') ? domain.mid(1) : domain; };
                return known.name() == wanted.name() && known.value() == wanted.value()
                    && known.path() == wanted.path() && bare(known.domain()) == bare(wanted.domain());
            });
        });
        if (entry.waiting.isEmpty()) {
            if (entry.context && entry.done)
                ready.prepend(std::move(entry.done));
            if (clock && entry.timer)
                clock->cancel(entry.timer);
            pending_.removeAt(i);
        }
    }
    for (const std::function<void()> &done : std::as_const(ready))
        done();
}

void WebProfile::clearWebData()
{
    if (!used_ || !page_)
        return;
    page_->clearWebData();
    // The store confirms removals later; nobody may read a cookie that is on its way out.
    if (!cookies_.isEmpty()) {
        // With the list already empty, the store's later removal reports match nothing and cause
        // no second signal.
        cookies_.clear();
        emit cookiesChanged();
    }
}

void WebProfile::clearAllWebData()
{
    if (!isEngineLoaded())
        return;
    for (WebProfile *profile : liveProfiles())
        profile->clearWebData();
}

bool WebProfile::isEngineLoaded() { return WebEngineLoader::isLoaded(); }

QList<WebProfile *> WebProfile::liveProfiles()
{
    QList<WebProfile *> out;
    for (const QPointer<WebProfile> &profile : std::as_const(registry()))
        if (profile)
            out.append(profile.data());
    return out;
}

} // namespace platform
