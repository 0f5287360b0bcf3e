#pragma once

#include "platform/core/Json.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QNetworkReply>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>

namespace platform {

class Clock;

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// One part of a multipart/form-data body. A part with a filePath streams that file from
// disk; otherwise data is sent.
struct MultipartPart {
    QByteArray name;
    QString fileName;
    QString filePath;
    QByteArray data;
    QByteArray contentType;
};

struct HttpRequest {
    enum class Body { None, Json, Form, Raw, Multipart };

    QByteArray method = "GET";
    QUrl url;
    // Appended to url's own query, names and values percent-encoded (a "+" stays a "+").
    QList<QPair<QString, QString>> query;
    HttpHeaders headers;

    Body body = Body::None;
    Json json;                               // Body::Json
    QList<QPair<QString, QString>> form;     // Body::Form, encoded application/x-www-form-urlencoded
    QByteArray raw;                          // Body::Raw, with a Content-Type header of the caller
    QList<MultipartPart> parts;              // Body::Multipart

    // Longest time without any transfer before the request fails as timed out; 0: none.
    int timeoutMs = 60000;
    // The clock that keeps timeoutMs (the services' one, which a test moves on); none: the
    // network layer's own time.
    Clock *transferClock = nullptr;
    bool followRedirects = true;
    // Which statuses count as success; empty means 200-299.
    std::function<bool(int)> acceptStatus;
    // When not empty, sent as Accept (unless headers have one) and the answer's media type
    // (Content-Type without parameters) must be one of these; "text/*" matches any text.
    // An answer with neither a body nor a Content-Type (204) passes.
    QList<QByteArray> acceptContentTypes;
    // Whether the cookie jar adds its cookies to the request and takes the ones the answer
    // sets. Off for a service of another party, which must never see the site's session
    // whatever the jar holds for its host.
    bool usesCookies = true;

    // The most the answer's body may hold; 0: the client's limit. A longer answer is not
    // read on: it fails as Kind::TooLarge.
    qint64 maxBodyBytes = 0;
    // When not empty, the body is streamed into this file instead of being kept in memory,
    // under the client's download limit unless maxBodyBytes says otherwise. The file is
    // removed when the request fails.
    QString downloadPath;

    // Upload progress (sent, total), called on progressContext's thread while it lives.
    // The last report has sent == total.
    QPointer<QObject> progressContext;
    std::function<void(qint64, qint64)> onUploadProgress;
    // Download progress (received, total; total -1 when the answer names no length), on
    // progressContext's thread while it lives.
    std::function<void(qint64, qint64)> onDownloadProgress;

    HttpRequest &header(const QByteArray &name, const QByteArray &value)
    {
        headers.append({name, value});
        return *this;
    }
};

struct HttpResponse {
    int status = 0;
    QUrl url;           // after redirects
    HttpHeaders headers;
    QByteArray body;

    // First value of a header, names compared without case.
    QByteArray header(const QByteArray &name) const;
    // All headers as a map of name -> value (repeated names joined by ", ", Set-Cookie by "\n").
    QVariantMap headerMap() const;
    // A header value as text: UTF-8, or Latin-1 where the bytes are not UTF-8.
    static QString headerText(const QByteArray &value);
    Json json(bool *ok = nullptr) const { return Json::parse(body, ok); }
};

// Why a request did not succeed: no answer at all (status 0, with a network error), an
// answer whose status or content type was not acceptable, a time-out or a cancellation.
struct HttpFailure {
    enum class Kind { Network, Status, ContentType, TimedOut, Cancelled, TooLarge };

    Kind kind = Kind::Network;
    QNetworkReply::NetworkError networkError = QNetworkReply::NoError;
    QString message;        // Qt's description, or a short one of ours
    HttpResponse response;  // status 0 when nothing was received; a TooLarge body is cut
    QByteArray method;
    QUrl requestUrl;
};

} // namespace platform

// Carried inside QVariant by the failure values built on it.
Q_DECLARE_METATYPE(platform::HttpFailure)
