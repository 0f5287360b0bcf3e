#include "platform/core/HttpClient.h"

#include "platform/core/Clock.h"
#include "platform/core/CookieJar.h"
#include "platform/core/Origin.h"
#include "platform/core/PercentEncoding.h"
#include "platform/core/PlatformLog.h"
#include "platform/core/RequestBody.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QMetaEnum>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <memory>

namespace platform {

struct HttpClient::Pending {
    InFlight info;
    QNetworkReply *reply = nullptr;
    Resolver<HttpResponse, HttpFailure> resolver;
    std::function<bool(int)> acceptStatus;
    QList<QByteArray> acceptContentTypes;
    int timeoutMs = 0;
    bool cancelled = false;
    QElapsedTimer started;
    // The clock that keeps timeoutMs, when it is not the network layer's, and its timer.
    Clock *clock = nullptr;
    quint64 limitTimer = 0;
    // The body read so far, or the file it streams into.
    QByteArray body;
    std::unique_ptr<QFile> file;
    qint64 received = 0;
    qint64 limit = 0;
    bool overAnnounced = false;
    bool tooLarge = false;
    bool writeFailed = false;
    // Where redirects may lead: the origin whose cookies and headers the request carries, and
    // whether it carries any of the user's.
    QUrl origin;
    bool carries = false;
    bool usesCookies = true;
    // Why the last redirect was not taken; empty while none was refused.
    QString refusedRedirect;
    // Whether redirects are followed; the address the request is on now (the last
    // redirect's target).
    bool followsRedirects = true;
    QUrl leg;
    // Answers whose head has arrived, and the one the body last went back for.
    int answers = 0;
    int rewoundFor = 0;
};

namespace {

// What a failure keeps of an answer past the limit.
constexpr qint64 keptOfTooLarge = 16 * 1024;

// The most redirects one request follows; one more fails as TooManyRedirectsError.
constexpr int maxRedirects = 20;

// The URL as it may appear in a log: no user info, no query, no fragment (they can carry
// tokens).
QString loggable(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
}

bool hasHeader(const HttpHeaders &headers, const QByteArray &name)
{
    return std::any_of(headers.begin(), headers.end(), [&](const auto &h) {
        return h.first.compare(name, Qt::CaseInsensitive) == 0;
    });
}

QString originOf(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toString(QUrl::FullyEncoded);
}

// Lets a redirect this client judged be followed, once. Qt 6.4 connects the reply's
// redirectAllowed() to its follower anew for each address the request goes to, so at the n-th
// redirect the signal would follow it n times over: the next address got the request several
// times at once, and the reply settled on whichever of them ended first, often one with no
// status yet (100), rather than on the last answer or on too many redirects. The follower is
// called by itself where the reply has one, queued as that connection is; the signal stays
// for a Qt without it.
void allowRedirect(QNetworkReply *reply)
{
    if (reply->metaObject()->indexOfSlot("followRedirect()") < 0
        || !QMetaObject::invokeMethod(reply, "followRedirect", Qt::QueuedConnection))
        emit reply->redirectAllowed();
}

// A body, or a Cookie or Authorization header of the caller's own.
bool carriesOwnSecrets(const HttpRequest &request, const QByteArray &method)
{
    if (method != "GET" && method != "HEAD")
        return true;
    return hasHeader(request.headers, "Cookie") || hasHeader(request.headers, "Authorization")
        || hasHeader(request.headers, "Proxy-Authorization");
}

// Why a redirect from origin (of a request that carries the user's cookies, headers or body
// when carries is set) to target is not taken; empty when it is. Qt sends a redirected request
// on with every header it had, the cookies of the first address included when the jar has
// none for the next, and a 307 or 308 with its body: only a request that carries nothing of
// the user's leaves its origin, and never from https to plain http.
QString refusalOf(const QUrl &origin, bool carries, const QUrl &target,
                  const std::function<bool(const QString &)> &hostFilter)
{
    const QString scheme = target.scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        return QStringLiteral("Redirect to a %1 address refused").arg(scheme);
    if (origin.scheme().compare(u"https", Qt::CaseInsensitive) == 0 && scheme != u"https")
        return QStringLiteral("Redirect from https to %1 refused").arg(originOf(target));
    if (Origin(target) != Origin(origin) && carries)
        return QStringLiteral("Redirect to another origin refused (%1)").arg(originOf(target));
    if (hostFilter && !hostFilter(target.host()))
        return QStringLiteral("Redirect to a host not allowed here refused (%1)").arg(originOf(target));
    return {};
}

QUrl withQuery(const QUrl &url, const QList<QPair<QString, QString>> &items)
{
    if (items.isEmpty())
        return url;
    QByteArray encoded = url.toEncoded(QUrl::RemoveQuery | QUrl::RemoveFragment);
    QByteArray query = url.query(QUrl::FullyEncoded).toLatin1();
    if (!query.isEmpty())
        query.append('&');
    query.append(PercentEncoding::query(items));
    encoded += '?' + query;
    if (url.hasFragment())
        encoded += '#' + url.fragment(QUrl::FullyEncoded).toLatin1();
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

// A quoted-string of a Content-Disposition parameter: quotes and line breaks escaped the
// way browsers do, so a file name cannot end the header or add one.
QByteArray dispositionValue(const QString &text)
{
    QByteArray out = text.toUtf8();
    out.replace('"', "%22");
    out.replace('\r', "%0D");
    out.replace('\n', "%0A");
    return '"' + out + '"';
}

// The body length the answer announced, or -1 when it announced none or carries no body.
// Qt drops the header of an answer it decompresses (it counted the compressed bytes).
qint64 announcedLength(QNetworkReply *reply, const QByteArray &method, int status)
{
    if (method == "HEAD" || status == 204 || status == 304 || (status >= 100 && status < 200))
        return -1;
    bool ok = false;
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
    return ok ? announced : -1;
}

// Errors Qt derives from an HTTP status: the answer itself is there and is judged by status.
bool isStatusError(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    if (error == QNetworkReply::ProtocolFailure || error == QNetworkReply::ProtocolUnknownError)
        return false;
    return code >= 201 && code <= 499;
}

bool contentTypeAccepted(const HttpResponse &response, const QList<QByteArray> &accepted)
{
    const QByteArray contentType = response.header("Content-Type");
    if (contentType.isEmpty() && response.body.isEmpty())
        return true;
    const QByteArray mediaType = contentType.split(';').first().trimmed().toLower();
    for (const QByteArray &entry : accepted) {
        const QByteArray want = entry.trimmed().toLower();
        if (want.endsWith("/*") ? mediaType.startsWith(want.chopped(1)) : mediaType == want)
            return true;
    }
    return false;
}

HttpFailure failureOf(const HttpRequest &request, const QUrl &url, QString message)
{
    HttpFailure failure;
    failure.kind = HttpFailure::Kind::Network;
    failure.networkError = QNetworkReply::ProtocolUnknownError;
    failure.message = std::move(message);
    failure.method = request.method;
    failure.requestUrl = url;
    return failure;
}

} // namespace

HttpClient::HttpClient(QObject *parent) : QObject(parent)
{
    network_ = new QNetworkAccessManager(this);
    jar_ = new CookieJar(network_);
    network_->setCookieJar(jar_);
    // Each redirect is judged (refusalOf) before it is taken.
    network_->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
}

HttpClient::~HttpClient()
{
    // The clock may have gone first; its timers find this client gone.
    for (Pending *pending : std::as_const(pending_))
        pending->clock = nullptr;
    cancelAll();
}

CookieJar *HttpClient::cookieJar() const { return jar_; }

bool HttpClient::isLoopbackHost(const QString &host)
{
    const QString h = host.toLower();
    if (h == u"localhost" || h.endsWith(u".localhost"))
        return true;
    const QHostAddress address(h);
    return !address.isNull() && address.isLoopback();
}

HttpClient::Reply HttpClient::send(const HttpRequest &request)
{
    Q_ASSERT_X(QThread::currentThread() == thread(), "HttpClient::send", "called off the client's thread");
    auto [promise, resolver] = Reply::pending();
    const QByteArray method = request.method.toUpper();
    const QUrl url = withQuery(request.url, request.query);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https")) {
        qCInfo(lcPlatformHttp).noquote() << method << "refused, not a valid http(s) URL";
        resolver.reject(failureOf(request, url, QStringLiteral("Not a valid http(s) URL")));
        return promise;
    }
    if (hostFilter_ && !hostFilter_(url.host())) {
        qCInfo(lcPlatformHttp).noquote() << method << "refused, host not allowed here";
        HttpFailure failure = failureOf(request, url, QStringLiteral("Host %1 not found").arg(url.host()));
        failure.networkError = QNetworkReply::HostNotFoundError;
        resolver.reject(failure);
        return promise;
    }

    QNetworkRequest req(url);
    // A redirect is judged before it is followed; a request that follows none gets the
    // redirect answer itself.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     request.followRedirects ? QNetworkRequest::UserVerifiedRedirectPolicy
                                             : QNetworkRequest::ManualRedirectPolicy);
    req.setMaximumRedirectsAllowed(maxRedirects);
    req.setTransferTimeout(request.transferClock ? 0 : std::max(0, request.timeoutMs));
    if (!request.usesCookies) {
        req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    }
    const bool multipart = request.body == HttpRequest::Body::Multipart;
    for (const auto &[name, value] : request.headers) {
        // The multipart boundary is ours to choose; a caller's Content-Type would lose it.
        if (multipart && name.compare("Content-Type", Qt::CaseInsensitive) == 0)
            continue;
        const QByteArray before = req.rawHeader(name);
        req.setRawHeader(name, before.isEmpty() ? value : before + ", " + value);
    }
    if (!request.acceptContentTypes.isEmpty() && !hasHeader(request.headers, "Accept"))
        req.setRawHeader("Accept", request.acceptContentTypes.join(", "));

    QByteArray data;
    bool hasData = false;
    auto setContentType = [&](const QByteArray &type) {
        if (!hasHeader(request.headers, "Content-Type"))
            req.setRawHeader("Content-Type", type);
    };
    switch (request.body) {
    case HttpRequest::Body::None:
    case HttpRequest::Body::Multipart:
        break;
    case HttpRequest::Body::Json:
        data = request.json.dump();
        hasData = true;
        setContentType("application/json");
        break;
    case HttpRequest::Body::Form:
        data = PercentEncoding::form(request.form);
        hasData = true;
        setContentType("application/x-www-form-urlencoded");
        break;
    case HttpRequest::Body::Raw:
        data = request.raw;
        hasData = true;
        break;
    }

    // A body goes once: it goes back to its start only for a redirect this client has judged
    // (rewindFor); a connection that drops on the way, or before the answer, fails the request
    // rather than having the network layer send the body again unasked. A write without a body
    // gets an empty one, as the network layer sends again freely whatever has none.
    RequestBody *body = nullptr;
    if (multipart) {
        body = new RequestBody;
        const QByteArray boundary = "boundary_.oOo._"
            + QByteArray::number(QRandomGenerator::global()->generate64(), 36)
            + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        for (const MultipartPart &part : request.parts) {
            QByteArray head = "--" + boundary + "\r\n";
            QByteArray disposition = "form-data; name=" + dispositionValue(QString::fromUtf8(part.name));
            QString fileName = part.fileName;
            if (fileName.isEmpty() && !part.filePath.isEmpty())
                fileName = QFileInfo(part.filePath).fileName();
            if (!fileName.isEmpty())
                disposition += "; filename=" + dispositionValue(fileName);
            head += "Content-Disposition: " + disposition + "\r\n";
            QByteArray type = part.contentType;
            if (type.isEmpty() && !part.filePath.isEmpty())
                type = "application/octet-stream";
            if (!type.isEmpty())
                head += "Content-Type: " + type + "\r\n";
            head += "\r\n";
            body->appendBytes(head);
            if (!part.filePath.isEmpty()) {
                if (!body->appendFile(part.filePath)) {
                    delete body;
                    qCInfo(lcPlatformHttp).noquote() << method << loggable(url) << "refused, a file part cannot be read";
                    resolver.reject(failureOf(request, url, QStringLiteral("Cannot read %1").arg(fileName)));
                    return promise;
                }
            } else {
                body->appendBytes(part.data);
            }
            body->appendBytes("\r\n");
        }
        body->appendBytes("--" + boundary + "--\r\n");
        req.setRawHeader("Content-Type", "multipart/form-data; boundary=\"" + boundary + '"');
    } else if (hasData || (method != "GET" && method != "HEAD" && method != "OPTIONS")) {
        body = new RequestBody;
        body->appendBytes(data);
    }
    if (body) {
        body->open(QIODevice::ReadOnly);
        req.setHeader(QNetworkRequest::ContentLengthHeader, body->size());
    }

    std::unique_ptr<QFile> download;
    if (!request.downloadPath.isEmpty()) {
        download = std::make_unique<QFile>(request.downloadPath);
        if (!download->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            delete body;
            qCInfo(lcPlatformHttp).noquote() << method << loggable(url) << "refused, the download file cannot be written";
            resolver.reject(failureOf(request, url, QStringLiteral("Cannot write %1").arg(QFileInfo(request.downloadPath).fileName())));
            return promise;
        }
        download->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    QNetworkReply *reply = nullptr;
    if (body) {
        reply = method == "POST" ? network_->post(req, body)
              : method == "PUT"  ? network_->put(req, body)
                                 : network_->sendCustomRequest(req, method, body);
        body->setParent(reply);
    } else if (method == "GET") {
        reply = network_->get(req);
    } else if (method == "HEAD") {
        reply = network_->head(req);
    } else if (method == "DELETE") {
        reply = network_->deleteResource(req);
    } else {
        reply = network_->sendCustomRequest(req, method);
    }

    const quint64 id = nextId_++;
    auto *pending = new Pending{InFlight{id, method, url}, reply, resolver, request.acceptStatus,
                                request.acceptContentTypes, request.timeoutMs, false, {}};
    pending->started.start();
    pending->file = std::move(download);
    pending->limit = request.maxBodyBytes > 0 ? request.maxBodyBytes : pending->file ? downloadLimit_ : bodyLimit_;
    pending->origin = url;
    pending->leg = url;
    pending->usesCookies = request.usesCookies;
    pending->carries = carriesOwnSecrets(request, method) || (request.usesCookies && !jar_->cookiesForUrl(url).isEmpty());
    pending->clock = request.transferClock;
    pending_.insert(id, pending);
    armTransferLimit(id);
    if (body) {
        pending->followsRedirects = request.followRedirects;
        body->setRewindRule([this, id] { return rewindFor(id); });
    }

    connect(reply, &QNetworkReply::readyRead, this, [this, id] { take(id); });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, id] {
        // A length announced past the limit fails before a byte of it is read.
        Pending *p = pending_.value(id);
        if (!p)
            return;
        armTransferLimit(id);
        ++p->answers;
        bool ok = false;
        const qint64 announced = p->reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
        // The first bytes are still read: they tell what the answer was.
        if (ok && announced > p->limit)
            p->overAnnounced = true;
    });
    connect(reply, &QNetworkReply::redirected, this, [this, id](const QUrl &target) {
        Pending *p = pending_.value(id);
        if (!p)
            return;
        const QString refused = refusalOf(p->origin, p->carries, target, hostFilter_);
        if (!refused.isEmpty()) {
            qCInfo(lcPlatformHttp).noquote() << p->info.method << loggable(p->info.url) << refused;
            p->refusedRedirect = refused;
            p->reply->abort();
            return;
        }
        p->leg = target;
        if (Origin(target) != Origin(p->origin)) {
            // From here on the request carries the new origin's own cookies, if the jar has any.
            p->origin = target;
            p->carries = p->usesCookies && !jar_->cookiesForUrl(target).isEmpty();
        }
        allowRedirect(p->reply);
    });
    connect(reply, &QNetworkReply::finished, this, [this, id] { finish(id); });
    if (request.transferClock)
        connect(reply, &QNetworkReply::uploadProgress, this, [this, id] { armTransferLimit(id); });
    if (request.progressContext && request.onUploadProgress) {
        connect(reply, &QNetworkReply::uploadProgress, request.progressContext.data(),
                [report = request.onUploadProgress](qint64 sent, qint64 total) {
                    // Qt adds a (0, 0) once the upload is over; it is not progress.
                    if (sent == 0 && total == 0)
                        return;
                    report(sent, total);
                });
    }
    if (request.progressContext && request.onDownloadProgress) {
        connect(reply, &QNetworkReply::downloadProgress, request.progressContext.data(),
                [report = request.onDownloadProgress](qint64 received, qint64 total) { report(received, total); });
    }
    qCInfo(lcPlatformHttp).noquote() << method << loggable(url);
    return promise;
}

bool HttpClient::rewindFor(quint64 id)
{
    // The network layer goes back to a body's start on its own in two cases: a 307 or 308 it
    // is about to follow, and a connection that dropped before the answer, which it would
    // send again unasked though the site may have taken it. It asks only once the redirect's
    // whole answer is in, so the redirect's head has reached this thread by then; any other
    // going back is a drop, and the request fails instead: the caller takes it as no answer.
    Pending *p = pending_.value(id);
    if (!p)
        return false;
    const int status = p->reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if ((status != 307 && status != 308) || p->answers == p->rewoundFor) {
        qCInfo(lcPlatformHttp).noquote() << p->info.method << loggable(p->info.url)
                                         << "not sent again on a new connection";
        return false;
    }
    p->rewoundFor = p->answers;
    // A request that follows no redirect gets the answer itself; going back sends nothing.
    if (!p->followsRedirects)
        return true;
    const QUrl target = p->leg.resolved(QUrl::fromEncoded(p->reply->rawHeader("Location")));
    const QString refused = refusalOf(p->origin, p->carries, target, hostFilter_);
    if (!refused.isEmpty()) {
        qCInfo(lcPlatformHttp).noquote() << p->info.method << loggable(p->info.url) << refused;
        p->refusedRedirect = refused;
        return false;
    }
    return true;
}

void HttpClient::take(quint64 id)
{
    Pending *pending = pending_.value(id);
    if (!pending || pending->tooLarge || !pending->reply->isOpen())
        return;
    const QByteArray chunk = pending->reply->readAll();
    pending->received += chunk.size();
    if (!chunk.isEmpty())
        armTransferLimit(id);
    if (pending->received > pending->limit || pending->overAnnounced) {
        // Past the limit nothing more is read; the head kept is enough to tell what it was.
        pending->tooLarge = true;
        if (!pending->file) {
            pending->body.append(chunk);
            pending->body.truncate(qMin<qint64>(keptOfTooLarge, pending->limit));
        }
        pending->reply->abort();
        return;
    }
    if (pending->file) {
        if (pending->file->write(chunk) != chunk.size() && !pending->writeFailed) {
            pending->writeFailed = true;
            pending->reply->abort();
        }
    } else {
        pending->body.append(chunk);
    }
}

void HttpClient::finish(quint64 id)
{
    take(id);
    Pending *pending = pending_.take(id);
    if (!pending)
        return;
    const std::unique_ptr<Pending> owned(pending);
    if (pending->clock && pending->limitTimer)
        pending->clock->cancel(pending->limitTimer);
    QNetworkReply *reply = pending->reply;
    reply->disconnect(this);
    reply->deleteLater();

    HttpResponse response;
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.url = reply->url();
    response.headers = reply->rawHeaderPairs();
    response.body = std::move(pending->body);
    if (pending->file)
        pending->file->close();

    HttpFailure failure;
    failure.networkError = reply->error();
    failure.message = reply->errorString();
    failure.method = pending->info.method;
    failure.requestUrl = pending->info.url;
    failure.response = response;

    const QNetworkReply::NetworkError error = reply->error();
    bool failed = true;
    if (pending->cancelled) {
        failure.kind = HttpFailure::Kind::Cancelled;
        failure.message = QStringLiteral("Cancelled");
    } else if (!pending->refusedRedirect.isEmpty()) {
        // The redirect answer stays in the failure: its status and Location tell where.
        failure.kind = HttpFailure::Kind::Network;
        failure.networkError = QNetworkReply::InsecureRedirectError;
        failure.message = pending->refusedRedirect;
    } else if (error == QNetworkReply::TooManyRedirectsError) {
        failure.kind = HttpFailure::Kind::Network;
        failure.message = QStringLiteral("More than %1 redirects").arg(maxRedirects);
    } else if (pending->tooLarge) {
        failure.kind = HttpFailure::Kind::TooLarge;
        failure.networkError = QNetworkReply::NoError;
        failure.message = QStringLiteral("The answer is larger than %1 bytes").arg(pending->limit);
    } else if (pending->writeFailed) {
        failure.kind = HttpFailure::Kind::Network;
        failure.networkError = QNetworkReply::UnknownContentError;
        failure.message = QStringLiteral("The download could not be written");
    } else if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError) {
        // Nobody here cancelled it: the transfer time-out did (Qt reports that as cancelled).
        failure.kind = HttpFailure::Kind::TimedOut;
        failure.message = QStringLiteral("Timed out after %1 ms without transfer").arg(pending->timeoutMs);
    } else if (error == QNetworkReply::ContentReSendError) {
        // The connection went before the answer came, and the body is not sent twice unasked.
        failure.kind = HttpFailure::Kind::Network;
        failure.networkError = QNetworkReply::RemoteHostClosedError;
        failure.message = QStringLiteral("The connection closed before the answer; the body was not sent again");
    } else if (response.status == 0 || (error != QNetworkReply::NoError && !isStatusError(error))) {
        failure.kind = HttpFailure::Kind::Network;
        if (error == QNetworkReply::NoError)
            failure.message = QStringLiteral("No HTTP answer");
    } else if (const qint64 announced = announcedLength(reply, pending->info.method, response.status);
               announced >= 0 && pending->received < announced) {
        // Qt may end an error status whose connection closed mid-body as that status alone:
        // a body cut short is no answer, whatever the status said.
        failure.kind = HttpFailure::Kind::Network;
        failure.networkError = QNetworkReply::RemoteHostClosedError;
        failure.message = QStringLiteral("The answer ended after %1 of its %2 bytes").arg(pending->received).arg(announced);
    } else if (pending->acceptStatus ? !pending->acceptStatus(response.status)
                                     : (response.status < 200 || response.status > 299)) {
        failure.kind = HttpFailure::Kind::Status;
        failure.message = QStringLiteral("HTTP status %1").arg(response.status);
    } else if (!pending->acceptContentTypes.isEmpty()
               && !contentTypeAccepted(response, pending->acceptContentTypes)) {
        failure.kind = HttpFailure::Kind::ContentType;
        failure.message = QStringLiteral("Unexpected content type %1")
                              .arg(QString::fromLatin1(response.header("Content-Type")));
    } else {
        failed = false;
    }

    const qint64 elapsed = pending->started.elapsed();
    if (failed) {
        // Qt's own descriptions may quote the whole URL, query included: the log names the error.
        const QString why = failure.kind == HttpFailure::Kind::Network
            ? QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error))
            : failure.message;
        qCInfo(lcPlatformHttp).noquote() << pending->info.method << loggable(pending->info.url) << "failed:" << why
                                         << QStringLiteral("(%1 ms)").arg(elapsed);
        if (pending->file) {
            // An error page written to the file is still worth a look in the log.
            if (pending->file->open(QIODevice::ReadOnly)) {
                failure.response.body = pending->file->read(16 * 1024);
                pending->file->close();
            }
            pending->file->remove();
        }
        pending->resolver.reject(failure);
    } else {
        qCDebug(lcPlatformHttp).noquote() << pending->info.method << loggable(pending->info.url) << response.status
                                          << QStringLiteral("(%1 ms)").arg(elapsed);
        pending->resolver.fulfil(response);
    }
}

void HttpClient::armTransferLimit(quint64 id)
{
    Pending *pending = pending_.value(id);
    if (!pending || !pending->clock || pending->timeoutMs <= 0)
        return;
    if (pending->limitTimer)
        pending->clock->cancel(pending->limitTimer);
    pending->limitTimer = pending->clock->singleShot(pending->timeoutMs, this, [this, id] {
        Pending *late = pending_.value(id);
        if (!late)
            return;
        late->limitTimer = 0;
        // Not cancelled by anyone: it ends as timed out, as the network layer's own limit ends it.
        late->reply->abort();
        finish(id);
    });
}

int HttpClient::cancelWhere(const std::function<bool(const InFlight &)> &predicate)
{
    QList<quint64> matching;
    for (const Pending *pending : std::as_const(pending_))
        if (predicate(pending->info))
            matching.append(pending->info.id);
    std::sort(matching.begin(), matching.end());
    for (const quint64 id : std::as_const(matching)) {
        Pending *pending = pending_.value(id);
        if (!pending)
            continue;   // settled while an earlier one was being cancelled
        pending->cancelled = true;
        pending->reply->abort();
        // abort() reports finished at once; should it not have, settle here.
        finish(id);
    }
    return int(matching.size());
}

int HttpClient::cancelAll()
{
    return cancelWhere([](const InFlight &) { return true; });
}

QList<HttpClient::InFlight> HttpClient::inFlight() const
{
    QList<InFlight> out;
    out.reserve(pending_.size());
    for (const Pending *pending : pending_)
        out.append(pending->info);
    std::sort(out.begin(), out.end(), [](const InFlight &a, const InFlight &b) { return a.id < b.id; });
    return out;
}

} // namespace platform
