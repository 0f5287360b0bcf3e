#pragma once

#include "platform/core/HttpTypes.h"
#include "platform/core/Promise.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QObject>

#include <functional>

namespace platform {

class CookieJar;

// The one HTTP client of the process, over one QNetworkAccessManager. A request settles
// its promise with the answer when its status (2xx unless the request says otherwise) and
// content type are acceptable, and rejects with an HttpFailure otherwise.
class HttpClient : public QObject {
    Q_OBJECT
public:
    using Reply = Promise<HttpResponse, HttpFailure>;

    // Requests in flight, as cancellation predicates see them (url with its query).
    struct InFlight {
        quint64 id = 0;
        QByteArray method;
        QUrl url;
    };

    explicit HttpClient(QObject *parent = nullptr);
    ~HttpClient() override;

    // Called on the client's thread (the main thread); the promise settles there too. A URL
    // that is not a valid http(s) one, or a file part that cannot be read, rejects with
    // Kind::Network without sending anything.
    Reply send(const HttpRequest &request);

    // Cancels matching requests; their promises reject with Kind::Cancelled.
    int cancelWhere(const std::function<bool(const InFlight &)> &predicate);
    int cancelAll();
    // Oldest first.
    QList<InFlight> inFlight() const;
    // The id the next request sent will carry; a send that moves it put a request in flight.
    quint64 nextRequestId() const { return nextId_; }

    // Hosts the client may reach; a refused host fails as "host not found" without any
    // lookup. Tests allow only loopback so that no run ever sends traffic off the machine.
    void setHostFilter(std::function<bool(const QString &host)> allowed) { hostFilter_ = std::move(allowed); }
    static bool isLoopbackHost(const QString &host);

    // The longest body kept in memory (REST answers) and streamed to a file (downloads).
    static constexpr qint64 defaultBodyLimit = 16 * 1024 * 1024;
    static constexpr qint64 defaultDownloadLimit = qint64(2) * 1024 * 1024 * 1024;
    void setBodyLimit(qint64 bytes) { bodyLimit_ = bytes; }
    qint64 bodyLimit() const { return bodyLimit_; }
    void setDownloadLimit(qint64 bytes) { downloadLimit_ = bytes; }
    qint64 downloadLimit() const { return downloadLimit_; }

    CookieJar *cookieJar() const;
    QNetworkAccessManager *network() const { return network_; }

private:
    struct Pending;
    void finish(quint64 id);
    void take(quint64 id);
    // A transfer of the request: its time without one starts again on its transfer clock.
    void armTransferLimit(quint64 id);
    // Whether the body of a request may go back to its start now, asked by the network layer.
    bool rewindFor(quint64 id);

    QNetworkAccessManager *network_ = nullptr;
    CookieJar *jar_ = nullptr;
    quint64 nextId_ = 1;
    std::function<bool(const QString &)> hostFilter_;
    qint64 bodyLimit_ = defaultBodyLimit;
    qint64 downloadLimit_ = defaultDownloadLimit;
    QHash<quint64, Pending *> pending_;
};

} // namespace platform
