#include "session/LoginApi.h"

#include "site/CoreDataStack.h"
#include "platform/core/UrlBuilder.h"
#include "site/JSONStringRequest.h"
#include "site/RestApi.h"

namespace {

using platform::HttpFailure;
using platform::HttpRequest;
using platform::HttpResponse;
using platform::Json;
using Outcome = RestApi::Outcome;

const QString kLoginMessage = QStringLiteral("Login Rest API :");

bool anyStatus(int) { return true; }

QString storedSiteAddress()
{
    const std::shared_ptr<UserInfo> record = CoreDataStack().fetchOrCreate<UserInfo>();
    return record && record->url ? *record->url : QString();
}

// The site address with a fixed path after it; escapes the address already has are kept,
// a space or a stray '%' is encoded.
QUrl siteUrl(const QString &site, const QString &path) { return platform::UrlBuilder(site).encodedPath(path).build(); }

QUrl addressUrl(const QString &address) { return address.trimmed().isEmpty() ? QUrl() : platform::UrlBuilder(address).build(); }

bool hasHeader(const platform::HttpHeaders &headers, const QByteArray &name)
{
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto &h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

QByteArray headerValue(const platform::HttpHeaders &headers, const QByteArray &name)
{
    for (const auto &[n, v] : headers)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

// Where the answer's cookies came from: the address that answered.
QUrl answeredFrom(const Outcome &outcome, const HttpRequest &request)
{
    return outcome.value && outcome.value->url.isValid() ? outcome.value->url : request.url;
}

void saveCookiesOf(const HttpResponse &response, const QUrl &from)
{
    CookieStore store;
    store.saveCookies(LoginApi::cookiesSetBy(response, from));
}

} // namespace

LoginApi::LoginApi() = default;

QList<QNetworkCookie> LoginApi::cookiesSetBy(const HttpResponse &response, const QUrl &from)
{
    QList<QNetworkCookie> out;
    const QString host = from.host().toLower();
    for (const auto &[name, value] : response.headers) {
        if (name.compare("Set-Cookie", Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray &line : value.split('\n')) {
            for (QNetworkCookie cookie : QNetworkCookie::parseCookies(line)) {
                cookie.normalize(from);
                QString domain = cookie.domain().toLower();
                if (domain.startsWith(u'.'))
                    domain.remove(0, 1);
                if (host.isEmpty() || (host != domain && !host.endsWith(u'.' + domain)))
                    continue;
                out.append(cookie);
            }
        }
    }
    return out;
}

RestPromise LoginApi::probe(QObject *context, const QString &siteAddress, const QString &path)
{
    RestApi::Call call;
    call.context = context;
    call.request = RestApi::request("GET", siteUrl(siteAddress, path));
    call.logMessage = QStringLiteral("Validate Url Rest API :");
    call.logValue = LogValue(siteAddress + path);
    auto [promise, resolver] = RestPromise::pending();
    RestApi::send(call, [request = call.request, resolver = resolver](const Outcome &outcome) {
        RestApi::handleJSONResponse(request, outcome, resolver, QStringLiteral("======> Response Success :"));
    });
    return promise;
}

RestPromise LoginApi::validateSite(QObject *context, const QString &siteAddress)
{
    return probe(context, siteAddress, QStringLiteral("/rest/servicedeskapi/info"));
}

RestPromise LoginApi::getServerInfo(QObject *context, const QString &siteAddress)
{
    return probe(context, siteAddress, QStringLiteral("/rest/api/2/serverInfo"));
}

RestPromise LoginApi::login(QObject *context, const QString &address, const Parameters &parameters,
                            const platform::HttpHeaders &headers, const std::optional<QString> &path)
{
    RestApi::Call call;
    call.context = context;
    call.logMessage = kLoginMessage;
    call.logValue = LogValue(address);
    const bool asJson = path.has_value();
    if (asJson) {
        Json object = Json::object();
        for (const auto &[name, value] : parameters)
            object.set(name, Json(value));
        const JSONStringRequest built{address, QString::fromUtf8(object.dump()), headers};
        auto made = built.asURLRequest();
        if (auto *failure = std::get_if<HttpFailure>(&made)) {
            RestApi::logInfo(kLoginMessage, LogValue(address));
            HttpErrorHandler error = RestApi::failureValue(*failure);
            Common::logResponseError(LogValue(address), error);
            return RestPromise::rejected(error);
        }
        call.request = std::get<HttpRequest>(made);
    } else {
        call.request = RestApi::request("POST", addressUrl(address));
        call.request.body = HttpRequest::Body::Form;
        call.request.form = parameters;
        call.request.headers = headers;
    }
    call.request.acceptStatus = anyStatus;

    auto [promise, resolver] = RestPromise::pending();
    RestApi::send(call, [request = call.request, resolver = resolver, asJson](const Outcome &outcome) {
        if (outcome.error) {
            RestApi::rejectWith(resolver, request, RestApi::failureValue(*outcome.error));
            return;
        }
        Json json;
        if (auto failure = RestApi::readJSON(*outcome.value, &json)) {
            failure->method = request.method;
            RestApi::rejectWith(resolver, request, RestApi::failureValue(*failure));
            return;
        }
        // Only the boolean true counts: a text "true" is no sign-in.
        if (asJson || json["loginSucceeded"].boolean() == std::optional<bool>(true))
            saveCookiesOf(*outcome.value, answeredFrom(outcome, request));
        resolver.fulfil(json);
        RestApi::logInfo(QStringLiteral("======> Response Success :"), LogValue(request));
    });
    return promise;
}

RestPromise LoginApi::postJSON(QObject *context, const QString &address, const Json &parameters,
                               const platform::HttpHeaders &headers, const std::shared_ptr<UserInfo> &record)
{
    Q_UNUSED(record);
    RestApi::Call call;
    call.context = context;
    call.logMessage = kLoginMessage;
    call.logValue = LogValue(address);
    call.request = RestApi::request("POST", addressUrl(address));
    call.request.body = HttpRequest::Body::Json;
    call.request.json = parameters;
    call.request.headers = headers;
    if (hasHeader(headers, "Accept")) {
        for (const QByteArray &type : headerValue(headers, "Accept").split(','))
            call.request.acceptContentTypes.append(type.split(';').first().trimmed());
    }

    auto [promise, resolver] = RestPromise::pending();
    RestApi::send(call, [request = call.request, resolver = resolver](const Outcome &outcome) {
        if (outcome.error) {
            RestApi::rejectWith(resolver, request, RestApi::failureValue(*outcome.error));
            return;
        }
        bool ok = false;
        Json json = Json::parse(outcome.value->body, &ok);
        if (!ok)
            json = Json();
        saveCookiesOf(*outcome.value, answeredFrom(outcome, request));
        resolver.fulfil(json);
        RestApi::logInfo(QStringLiteral("======> Response Success :"), LogValue(request));
    });
    return promise;
}

LoginApi::DonePromise LoginApi::postJSONAcceptingJSON(QObject *context, const QString &address, const Json &parameters,
                                                      const platform::HttpHeaders &headers,
                                                      const std::shared_ptr<UserInfo> &record)
{
    Q_UNUSED(record);
    RestApi::Call call;
    call.context = context;
    call.request = RestApi::request("POST", addressUrl(address));
    call.request.body = HttpRequest::Body::Json;
    call.request.json = parameters;
    for (const auto &[name, value] : headers)
        call.request.headers.append({name, name.compare("Accept", Qt::CaseInsensitive) == 0 ? QByteArray("*/*") : value});

    auto [promise, resolver] = DonePromise::pending();
    RestApi::send(call, [request = call.request, resolver = resolver](const Outcome &outcome) {
        if (outcome.error) {
            const HttpErrorHandler error = RestApi::failureValue(*outcome.error);
            Common::logResponseError(LogValue(request), error);
            resolver.reject(error);
            return;
        }
        saveCookiesOf(*outcome.value, answeredFrom(outcome, request));
        resolver.fulfil(std::monostate());
    });
    return promise;
}

RestPromise LoginApi::checkTwoStepLogin(QObject *context, const QString &email)
{
    const QString site = storedSiteAddress();
    const QString path = QStringLiteral("/rest/servicedesk/customer-management/1/twosteplogin/action");
    RestApi::Call call;
    call.context = context;
    call.logMessage = QStringLiteral("Check :");
    call.logValue = LogValue(site + path);
    call.request = RestApi::request("POST", siteUrl(site, path));
    call.request.body = HttpRequest::Body::Json;
    Json body = Json::object();
    body.set("email", Json(email));
    call.request.json = body;
    call.request.acceptStatus = anyStatus;
    auto [promise, resolver] = RestPromise::pending();
    RestApi::send(call, [request = call.request, resolver = resolver](const Outcome &outcome) {
        RestApi::handleJSONResponse(request, outcome, resolver, QStringLiteral("======> Response Success :"));
    });
    return promise;
}
