#include "site/RestApi.h"

#include "site/Bundle.h"
#include "site/CoreDataStack.h"
#include "site/LogFile.h"
#include "platform/core/HttpClient.h"
#include "platform/core/Services.h"

RestApi::RestApi() : entityInfo(CoreDataStack().fetchOrCreate<UserInfo>()) {}

QString RestApi::siteAddress() const { return entityInfo && entityInfo->url ? *entityInfo->url : QString(); }

RestPromise RestApi::sendJSON(const Call &call)
{
    cookies.restoreCookies();
    auto [promise, resolver] = RestPromise::pending();
    const platform::HttpRequest request = call.request;
    const QString success = call.successMessage;
    send(call, [request, resolver = resolver, success](const Outcome &outcome) {
        handleJSONResponse(request, outcome, resolver, success);
    });
    return promise;
}

platform::HttpRequest RestApi::request(const QByteArray &method, const QUrl &url)
{
    platform::HttpRequest r;
    r.method = method;
    r.url = url;
    return r;
}

void RestApi::send(const Call &call, Handler handler)
{
    Q_ASSERT_X(call.context, "restApi::send", "a REST call needs a context object");
    if (!call.logMessage.isEmpty())
        logInfo(call.logMessage, call.logValue ? *call.logValue : LogValue(call.request.url));

    platform::HttpClient *http = platform::Services::current().http;
    platform::HttpClient::Reply reply = http ? http->send(call.request)
                                             : platform::HttpClient::Reply::rejected(platform::HttpFailure{});
    auto shared = std::make_shared<Handler>(std::move(handler));
    reply.done(call.context, [shared](const platform::HttpResponse &response) { (*shared)(Outcome{response, {}}); });
    reply.catchError(call.context, [shared](const platform::HttpFailure &failure) { (*shared)(Outcome{{}, failure}); });
}

std::optional<platform::HttpFailure> RestApi::readJSON(const platform::HttpResponse &response, platform::Json *json)
{
    platform::HttpFailure failure;
    failure.kind = platform::HttpFailure::Kind::ContentType;
    failure.networkError = QNetworkReply::NoError;
    failure.response = response;
    failure.requestUrl = response.url;

    if (response.body.trimmed().isEmpty()) {
        if (response.status == 204 || response.status == 205) {
            *json = platform::Json();
            return std::nullopt;
        }
        failure.message = QStringLiteral("The answer could not be read as JSON: it is empty");
        return failure;
    }
    bool ok = false;
    QString why;
    *json = platform::Json::parse(response.body, &ok, &why);
    if (ok)
        return std::nullopt;
    failure.message = QStringLiteral("The answer could not be read as JSON: ") + why;
    return failure;
}

HttpErrorHandler RestApi::failureValue(const platform::HttpFailure &failure)
{
    return HttpErrorHandler::fromFailure(failure, [](const QString &key) { return Bundle::localized(key); });
}

void RestApi::rejectWith(const JsonResolver &resolver, const platform::HttpRequest &request, const HttpErrorHandler &error)
{
    Common::logResponseError(LogValue(request), error);
    resolver.reject(error);
}

void RestApi::handleJSONResponse(const platform::HttpRequest &request, const Outcome &outcome,
                                 const JsonResolver &resolver, const QString &successMessage)
{
    if (outcome.error) {
        rejectWith(resolver, request, failureValue(*outcome.error));
        return;
    }
    platform::Json json;
    if (const auto failure = readJSON(*outcome.value, &json)) {
        platform::HttpFailure full = *failure;
        full.method = request.method;
        rejectWith(resolver, request, failureValue(full));
        return;
    }
    resolver.fulfil(json);
    logInfo(successMessage, LogValue(request));
}

void RestApi::logInfo(const QString &message, const LogValue &value)
{
    LogFile::shared().log(LogValue(QStringLiteral("INFO")), LogValue(message), value);
}
