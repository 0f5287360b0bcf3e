#include "site/RestApi.h"

#include "platform/core/HtmlDocument.h"
#include "platform/core/HttpClient.h"
#include "platform/core/Services.h"
#include "site/Bundle.h"
#include "site/CoreDataStack.h"
#include "site/LogFile.h"
#include "site/SavedSession.h"
#include "site/SessionRecipients.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <variant>

namespace {

using platform::HttpFailure;
using platform::HttpResponse;
using platform::Json;

template <typename T>
using Accept = std::function<std::variant<T, HttpFailure>(const RestCall &, const HttpResponse &)>;

HttpFailure failureOf(const RestCall &call, HttpFailure::Kind kind, const QString &message,
                      const HttpResponse &response = {})
{
    HttpFailure failure;
    failure.kind = kind;
    failure.networkError = QNetworkReply::NoError;
    failure.message = message;
    failure.response = response;
    failure.method = call.request.method;
    failure.requestUrl = call.request.url;
    return failure;
}

// The body as JSON, or why it is not acceptable under the call's rule.
std::optional<HttpFailure> readJson(const RestCall &call, const HttpResponse &response, Json *json)
{
    if (response.body.trimmed().isEmpty()) {
        if ((call.emptyAnswerIsNull && (response.status == 204 || response.status == 205)) || call.anyEmptyAnswerIsNull) {
            *json = Json();
            return std::nullopt;
        }
        if (call.unreadableAnswerIsNull) {
            *json = Json();
            return std::nullopt;
        }
        return failureOf(call, HttpFailure::Kind::ContentType,
                         QStringLiteral("The answer could not be read as JSON: it is empty"), response);
    }
    bool ok = false;
    QString why;
    *json = Json::parse(response.body, &ok, &why);
    if (ok)
        return std::nullopt;
    if (call.unreadableAnswerIsNull) {
        *json = Json();
        return std::nullopt;
    }
    return failureOf(call, HttpFailure::Kind::ContentType, QStringLiteral("The answer could not be read as JSON: ") + why,
                     response);
}

QUrl answeredFrom(const RestCall &call, const HttpResponse &response)
{
    return response.url.isValid() ? response.url : call.request.url;
}

// What the answer's cookies do to the kept session, once its status and body are known.
void takeCookies(const RestCall &call, const HttpResponse &response, bool accepted, const Json *json)
{
    const QUrl from = answeredFrom(call, response);
    switch (call.cookies) {
    case RestCall::Cookies::KeepSession: {
        // Any answer may rotate a cookie, a refused one included: the jar has the new value
        // already, and the kept list must not bring the old one back.
        const QList<QNetworkCookie> set = CookieStore::cookiesSetBy(response, from);
        if (!set.isEmpty())
            CookieStore().keepReplaced(set);
        break;
    }
    case RestCall::Cookies::StartSession:
        if (accepted)
            CookieStore().saveCookies(CookieStore::cookiesSetBy(response, from));
        break;
    case RestCall::Cookies::StartSessionWhen:
        if (accepted && json && call.startsSession && call.startsSession(*json))
            CookieStore().saveCookies(CookieStore::cookiesSetBy(response, from));
        break;
    case RestCall::Cookies::CallerSaves:
        break;
    }
}

// A web page where the file asked for is not one: the site's sign-in form after a redirect,
// an error page answered with 200. A file that is itself a page (a saved .html) is what was asked.
bool restApiPageForAFile(const RestCall &call, const HttpResponse &response)
{
    const QByteArray type = response.header("Content-Type").trimmed().toLower();
    if (!type.startsWith("text/html") && !type.startsWith("application/xhtml+xml"))
        return false;
    return !RestApi::namesAWebPage(call.request.url.path());
}

// The site sends a request whose session it no longer knows on to its sign-in form, which
// answers 200; Seraph says so in a header of its own where it answers in place.
bool restApiSignInPage(const RestCall &call, const HttpResponse &response)
{
    if (!response.header("X-Seraph-LoginReason").isEmpty())
        return true;
    const QUrl landed = answeredFrom(call, response);
    if (landed.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment) == call.request.url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment))
        return false;
    const QString path = landed.path().toLower();
    return path.endsWith(u"/login.jsp") || path.endsWith(u"/user/login");
}

LogValue requestLogValue(const RestCall &call) { return call.requestInLog ? *call.requestInLog : LogValue(call.request); }

template <typename T>
void fail(const RestCall &call, const platform::Resolver<T, HttpErrorHandler> &resolver, const HttpFailure &failure,
          quint64 sessionGeneration)
{
    HttpErrorHandler error = RestApi::failureValue(failure);
    error.sentTo = call.sentTo();
    error.sessionGeneration = sessionGeneration;
    Common::logResponseError(requestLogValue(call), error,
                             call.logFailureHeaders ? std::optional<LogValue>(LogValue()) : std::nullopt,
                             call.failureParameters);
    resolver.reject(error);
}

// A header value cannot hold a control character: a line break in a token would start a
// header of its own.
bool fitsInHeader(const QByteArray &value)
{
    for (const char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f)
            return false;
    }
    return true;
}

// Why the call cannot go out as stated, empty when it can: an address without a host (a
// service whose setting is empty, a site that is not stored) would be resolved against
// nothing, and a header with a control character would smuggle in headers of its own.
QString unsendable(const RestCall &call)
{
    const QUrl &url = call.request.url;
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return QStringLiteral("The call has no address to go to");
    for (const auto &[name, value] : call.request.headers) {
        if (!fitsInHeader(name) || !fitsInHeader(value))
            return QStringLiteral("A header of the call holds a control character");
    }
    return {};
}

// A call that follows no redirect sends what must reach its own address alone (a sign-in's
// password): a redirect answer is a refusal, whatever status the call takes as an answer.
std::optional<HttpFailure> redirectRefused(const RestCall &call, const platform::Settled<HttpResponse, HttpFailure> &settled)
{
    if (call.request.followRedirects || (settled.error && settled.error->kind != HttpFailure::Kind::Status))
        return std::nullopt;
    const HttpResponse &answer = settled.error ? settled.error->response : *settled.value;
    if (answer.status < 300 || answer.status > 399 || answer.header("Location").isEmpty())
        return std::nullopt;
    const QUrl to = answeredFrom(call, answer).resolved(QUrl::fromEncoded(answer.header("Location")));
    HttpFailure refused = failureOf(
        call, HttpFailure::Kind::Network,
        QStringLiteral("Redirect of a call that follows none refused (to %1)")
            .arg(to.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
                     .toString(QUrl::FullyEncoded)),
        answer);
    refused.networkError = QNetworkReply::InsecureRedirectError;
    return refused;
}

// A call that carries the jar's session is the signed-in user's; one that carries its own
// cookies or none (a device's withdrawal after its session ended) outlives a sign-out.
bool belongsToSession(const RestCall &call) { return call.request.usesCookies || call.restoresCookies; }

HttpErrorHandler contextGone(const RestCall &call)
{
    HttpErrorHandler error = RestApi::failureValue(
        failureOf(call, HttpFailure::Kind::Cancelled, QStringLiteral("Nobody waits for the answer any more")));
    error.sentTo = call.sentTo();
    return error;
}

// Sends the call (its cookies restored) and settles resolver with its answer.
template <typename T>
void sendNow(const RestCall &call, const platform::Resolver<T, HttpErrorHandler> &resolver, Accept<T> accept)
{
    platform::HttpClient *http = platform::Services::current().http;
    if (!call.context || !http) {
        resolver.reject(contextGone(call));
        return;
    }
    if (!call.logMessage.isEmpty())
        RestApi::logInfo(call.logMessage, call.logValue ? *call.logValue : LogValue(call.request.url));

    // A context that goes while the call runs settles the promise at once, so that a join
    // over it is never left waiting.
    auto watch = std::make_shared<QMetaObject::Connection>();
    *watch = QObject::connect(call.context.data(), &QObject::destroyed, http,
                              [resolver = resolver, call] { resolver.reject(contextGone(call)); });
    const quint64 generation = CookieStore::sessionGeneration();
    const quint64 signOuts = CookieStore::signOutCount();
    // Whichever client is current (a test's, the tour's) has the session's judge in its jar
    // before anything of the jar goes out through it.
    SessionRecipients::keepOn(http);
    const quint64 nextId = http->nextRequestId();
    platform::HttpClient::Reply reply = http->send(call.request);
    if (call.sentRequestId)
        *call.sentRequestId = http->nextRequestId() != nextId ? nextId : 0;
    reply.observe([call, resolver = resolver, accept = std::move(accept), watch, generation, signOuts](
                                         const platform::Settled<HttpResponse, HttpFailure> &settled) {
        QObject::disconnect(*watch);
        if (resolver.isSettled())
            return;
        if (!call.context) {
            resolver.reject(contextGone(call));
            return;
        }
        if (belongsToSession(call) && CookieStore::signOutCount() != signOuts) {
            // Signed out while it ran: nothing it brings back is kept or handed on.
            resolver.reject(contextGone(call));
            return;
        }
        if (std::optional<HttpFailure> refused = redirectRefused(call, settled)) {
            takeCookies(call, refused->response, false, nullptr);
            fail(call, resolver, *refused, generation);
            return;
        }
        if (settled.error) {
            if (settled.error->response.status != 0)
                takeCookies(call, settled.error->response, false, nullptr);
            fail(call, resolver, *settled.error, generation);
            return;
        }
        std::variant<T, HttpFailure> outcome = accept(call, *settled.value);
        if (const HttpFailure *failure = std::get_if<HttpFailure>(&outcome)) {
            fail(call, resolver, *failure, generation);
            return;
        }
        if (!call.successMessage.isEmpty())
            RestApi::logInfo(call.successMessage,
                             call.successLogsAnswer ? LogValue(*settled.value) : requestLogValue(call));
        resolver.fulfil(std::get<T>(std::move(outcome)));
    });
}

// The life of every call; accept applies the answer rule to a response the HTTP client
// took (its status already judged).
template <typename T>
platform::Promise<T, HttpErrorHandler> perform(const RestCall &call, Accept<T> accept)
{
    using Promise = platform::Promise<T, HttpErrorHandler>;
    if (!call.context) {
        RestApi::logInfo(QStringLiteral("Dropped, nobody waits for the answer :"), requestLogValue(call));
        return Promise::rejected(contextGone(call));
    }
    if (const QString why = unsendable(call); !why.isEmpty())
        return Promise::rejected(RestApi::refuse(call, why));
    platform::HttpClient *http = platform::Services::current().http;
    if (!http)
        return Promise::rejected(RestApi::refuse(call, QStringLiteral("No HTTP client is installed")));

    auto [promise, resolver] = Promise::pending();
    // A call made before a sign-out that is still waiting (for the keyring's kept session)
    // when it comes is never sent: it would go out for a user who is gone.
    const quint64 signOuts = CookieStore::signOutCount();
    auto send = [call, resolver = resolver, accept = std::move(accept), signOuts]() mutable {
        if (belongsToSession(call) && CookieStore::signOutCount() != signOuts) {
            resolver.reject(contextGone(call));
            return;
        }
        sendNow<T>(call, resolver, std::move(accept));
    };
    if (!call.restoresCookies) {
        send();
        return promise;
    }
    auto restoreAndSend = [send = std::move(send)]() mutable {
        CookieStore().restoreCookies();
        send();
    };
    // The first calls of a run wait for the keyring's kept session, read once.
    if (SavedSession *session = SavedSession::current())
        session->whenRead(session, std::move(restoreAndSend));
    else
        restoreAndSend();
    return promise;
}

} // namespace

RestApi::RestApi() : entityInfo(CoreDataStack().fetchOrCreate<UserInfo>()) {}

QString RestApi::siteAddress() const { return entityInfo && entityInfo->url ? *entityInfo->url : QString(); }

namespace {

// The first page's answer holding the values of the pages read.
Json restApiListOfPages(Json firstPage, const Json &values, bool whole)
{
    firstPage.set("values", values);
    firstPage.set("size", Json(qint64(values.size())));
    firstPage.set("start", Json(0));
    firstPage.set("isLastPage", Json(whole));
    return firstPage;
}

} // namespace

RestPromise RestApi::allPages(PageCall callAt, PagesCut cut)
{
    return pagesFrom(callAt, cut, 0, Json(), Json::array(), 0);
}

RestPromise RestApi::pagesFrom(const PageCall &callAt, PagesCut cut, int start, const Json &firstPage,
                               const Json &readSoFar, int pagesRead)
{
    const RestCall call = callAt(start);
    RestPromise page = json(call).then(call.context, [callAt, cut, call, start, firstPage, readSoFar, pagesRead](const Json &answer) {
        const bool last = !answer["isLastPage"].isBool() || answer["isLastPage"].boolValue();
        // A site that does not page says nothing of a last page: its one answer is all.
        if (pagesRead == 0 && last)
            return RestPromise::resolved(answer);
        const Json first = pagesRead == 0 ? answer : firstPage;
        Json values = readSoFar;
        const QList<Json> read = answer["values"].isArray() ? answer["values"].elements() : QList<Json>();
        for (const Json &value : read)
            values.append(value);
        if (last || read.isEmpty())
            return RestPromise::resolved(restApiListOfPages(first, values, true));
        if (pagesRead + 1 >= kMaxPages) {
            if (cut == PagesCut::KeepRead)
                return RestPromise::resolved(restApiListOfPages(first, values, false));
            return RestPromise::rejected(refuse(call, QStringLiteral("The site never said which page is its last")));
        }
        return pagesFrom(callAt, cut, start + int(read.size()), first, values, pagesRead + 1);
    });
    if (pagesRead == 0 || cut == PagesCut::Fail)
        return page;
    return page.recover(call.context, [firstPage, readSoFar](const HttpErrorHandler &) {
        return RestPromise::resolved(restApiListOfPages(firstPage, readSoFar, false));
    });
}

RestPromise RestApi::json(const RestCall &call)
{
    return perform<Json>(call, [](const RestCall &c, const HttpResponse &response) -> std::variant<Json, HttpFailure> {
        Json json;
        if (std::optional<HttpFailure> failure = readJson(c, response, &json)) {
            takeCookies(c, response, false, nullptr);
            return *failure;
        }
        takeCookies(c, response, true, &json);
        return json;
    });
}

RestApi::Answer<JudgedAnswer> RestApi::judgedJson(RestCall call)
{
    if (!call.request.acceptStatus)
        call.anyStatus();
    return perform<JudgedAnswer>(call, [](const RestCall &c, const HttpResponse &response)
                                           -> std::variant<JudgedAnswer, HttpFailure> {
        JudgedAnswer answer;
        if (std::optional<HttpFailure> failure = readJson(c, response, &answer.json)) {
            takeCookies(c, response, false, nullptr);
            return *failure;
        }
        answer.status = response.status;
        answer.cookies = CookieStore::liveCookiesSetBy(response, answeredFrom(c, response));
        takeCookies(c, response, true, &answer.json);
        return answer;
    });
}

RestApi::Answer<QByteArray> RestApi::bytes(const RestCall &call)
{
    return perform<QByteArray>(call, [](const RestCall &c, const HttpResponse &response)
                                         -> std::variant<QByteArray, HttpFailure> {
        if (c.requiresBody && response.body.isEmpty() && response.status != 204 && response.status != 205) {
            takeCookies(c, response, false, nullptr);
            return failureOf(c, HttpFailure::Kind::ContentType, QStringLiteral("The answer has no body"), response);
        }
        takeCookies(c, response, true, nullptr);
        return response.body;
    });
}

RestPromise RestApi::page(const RestCall &call, PageReader reader)
{
    return perform<Json>(call, [reader = std::move(reader)](const RestCall &c, const HttpResponse &response)
                                   -> std::variant<Json, HttpFailure> {
        takeCookies(c, response, true, nullptr);
        if (response.body.trimmed().isEmpty())
            return failureOf(c, HttpFailure::Kind::ContentType, QStringLiteral("The page is empty"), response);
        const std::optional<platform::HtmlDocument> document = platform::HtmlDocument::parse(response.body);
        std::optional<Json> values = document && reader ? reader(*document) : std::nullopt;
        if (!values) {
            const QString why = QStringLiteral("The answer is no HTML page");
            if (!c.exceptionTitle.isEmpty())
                LogFile::shared().logExceptionBlock(c.exceptionTitle, c.exceptionFile, std::nullopt, std::nullopt,
                                                    LogValue(response), std::nullopt, why);
            return failureOf(c, HttpFailure::Kind::ContentType, why, response);
        }
        return *values;
    });
}

RestApi::Answer<QString> RestApi::download(const RestCall &call, const QString &filePath)
{
    RestCall streamed = call;
    // The answer grows beside its place and takes it only once whole and accepted, so an
    // error page or a broken transfer never stands where a file is expected.
    const QString partial = filePath + QStringLiteral(".part-") + QUuid::createUuid().toString(QUuid::Id128);
    streamed.request.downloadPath = partial;
    auto promise = perform<QString>(streamed, [filePath, partial](const RestCall &c, const HttpResponse &response)
                                                  -> std::variant<QString, HttpFailure> {
        if (restApiPageForAFile(c, response)) {
            takeCookies(c, response, false, nullptr);
            if (c.sentTo() == HttpErrorHandler::SentTo::SiteWithSession && restApiSignInPage(c, response)) {
                // Said as the site says an ended session to a REST call, so every caller
                // signs in again as it does there.
                HttpResponse ended = response;
                ended.status = 401;
                return failureOf(c, HttpFailure::Kind::Status,
                                 QStringLiteral("The site answered with its sign-in page: the session has ended"), ended);
            }
            return failureOf(c, HttpFailure::Kind::ContentType,
                             QStringLiteral("The site answered with a web page, not the file asked for"), response);
        }
        takeCookies(c, response, true, nullptr);
        QFile::remove(filePath);
        if (!QFile::rename(partial, filePath)) {
            QFile::remove(partial);
            return failureOf(c, HttpFailure::Kind::Network,
                             QStringLiteral("The download could not be put in place as %1")
                                 .arg(QFileInfo(filePath).fileName()),
                             response);
        }
        return filePath;
    });
    // Whatever ended the call, nothing half-written stays behind.
    promise.observe([partial](const platform::Settled<QString, HttpErrorHandler> &settled) {
        if (settled.error)
            QFile::remove(partial);
    });
    return promise;
}

bool RestApi::namesAWebPage(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == u"html" || suffix == u"htm" || suffix == u"xhtml";
}

platform::HttpRequest RestApi::request(const QByteArray &method, const QUrl &url)
{
    platform::HttpRequest r;
    r.method = method;
    r.url = url;
    return r;
}

HttpErrorHandler RestApi::failureValue(const platform::HttpFailure &failure)
{
    return HttpErrorHandler::fromFailure(failure, [](const QString &key) { return Bundle::localized(key); });
}

HttpErrorHandler RestApi::refuse(const RestCall &call, const QString &why)
{
    if (!call.logMessage.isEmpty())
        logInfo(call.logMessage, call.logValue ? *call.logValue : LogValue(call.request.url));
    HttpFailure failure = failureOf(call, HttpFailure::Kind::Network, why);
    failure.networkError = QNetworkReply::ProtocolUnknownError;
    HttpErrorHandler error = failureValue(failure);
    error.sentTo = call.sentTo();
    Common::logResponseError(call.logValue ? *call.logValue : requestLogValue(call), error, std::nullopt,
                             call.failureParameters);
    return error;
}

void RestApi::logInfo(const QString &message, const LogValue &value)
{
    LogFile::shared().log(LogValue(QStringLiteral("INFO")), LogValue(message), value);
}
