#include "session/LoginApi.h"

#include "site/CoreDataStack.h"
#include "platform/core/UrlBuilder.h"
#include "site/JSONStringRequest.h"
#include "site/CookieStore.h"
#include "site/RestApi.h"

namespace {

using platform::HttpFailure;
using platform::HttpRequest;
using platform::Json;

const QString kLoginMessage = QStringLiteral("Login Rest API :");

// A sign-in's password goes to the address it is posted to and nowhere else: a redirect of
// it, even within the site, is a failure (the call base tells the user why).
void followNoRedirect(RestCall &call) { call.request.followRedirects = false; }

QString loginApiStoredSiteAddress()
{
    const std::shared_ptr<UserInfo> record = CoreDataStack().fetchOrCreate<UserInfo>();
    return record && record->url ? *record->url : QString();
}

// The site address with a fixed path after it; escapes the address already has are kept,
// a space or a stray '%' is encoded.
QUrl siteUrl(const QString &site, const QString &path) { return platform::UrlBuilder(site).encodedPath(path).build(); }

QUrl loginApiAddressUrl(const QString &address) { return address.trimmed().isEmpty() ? QUrl() : platform::UrlBuilder(address).build(); }

bool loginApiHasHeader(const platform::HttpHeaders &headers, const QByteArray &name)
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

RestCall loginCall(QObject *context, const QString &address)
{
    RestCall call(context, "POST", loginApiAddressUrl(address));
    call.log(kLoginMessage, LogValue(address));
    // A sign-in is made without a session: its refusal is of what was typed.
    call.withSession = false;
    return call;
}

} // namespace

LoginApi::LoginApi() = default;

RestPromise LoginApi::probe(QObject *context, const QString &siteAddress, const QString &path)
{
    RestCall call(context, "GET", siteUrl(siteAddress, path));
    call.log(QStringLiteral("Validate Url Rest API :"), LogValue(siteAddress + path));
    call.withSession = false;
    // A service desk always describes itself: an empty answer is no site of ours.
    call.emptyAnswerIsNull = false;
    return RestApi::json(call);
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
    RestCall call = loginCall(context, address);
    if (path) {
        Json object = Json::object();
        for (const auto &[name, value] : parameters)
            object.set(name, Json(value));
        const JSONStringRequest built{address, QString::fromUtf8(object.dump()), headers};
        auto made = built.asURLRequest();
        if (auto *failure = std::get_if<HttpFailure>(&made))
            return RestPromise::rejected(RestApi::refuse(call, failure->message));
        call.request = std::get<HttpRequest>(made);
        call.cookies = RestCall::Cookies::StartSession;
    } else {
        call.form(parameters).headers(headers);
        // Only the boolean true counts: a text "true" is no sign-in.
        call.cookies = RestCall::Cookies::StartSessionWhen;
        call.startsSession = [](const Json &answer) {
            return answer["loginSucceeded"].boolean() == std::optional<bool>(true);
        };
    }
    // The caller judges the answer by its flags, whatever its status.
    call.anyStatus();
    followNoRedirect(call);
    return RestApi::json(call);
}

platform::Promise<JudgedAnswer, HttpErrorHandler> LoginApi::jsonLogin(QObject *context, const QString &address,
                                                                     const Parameters &parameters,
                                                                     const platform::HttpHeaders &headers)
{
    using Answer = platform::Promise<JudgedAnswer, HttpErrorHandler>;
    RestCall call = loginCall(context, address);
    Json body = Json::object();
    for (const auto &[name, value] : parameters)
        body.set(name, Json(value));
    const JSONStringRequest built{address, QString::fromUtf8(body.dump()), headers};
    auto made = built.asURLRequest();
    if (auto *failure = std::get_if<HttpFailure>(&made))
        return Answer::rejected(RestApi::refuse(call, failure->message));
    call.request = std::get<HttpRequest>(made);
    call.cookies = RestCall::Cookies::CallerSaves;
    followNoRedirect(call);
    return RestApi::judgedJson(call);
}

platform::Promise<JudgedAnswer, HttpErrorHandler> LoginApi::postJSON(QObject *context, const QString &address,
                                                                   const Json &parameters,
                                                                   const platform::HttpHeaders &headers,
                                                                   const std::shared_ptr<UserInfo> &record)
{
    Q_UNUSED(record);
    RestCall call = loginCall(context, address);
    call.json(parameters).headers(headers);
    if (loginApiHasHeader(headers, "Accept")) {
        for (const QByteArray &type : headerValue(headers, "Accept").split(','))
            call.request.acceptContentTypes.append(type.split(';').first().trimmed());
    }
    return authentication(call);
}

platform::Promise<JudgedAnswer, HttpErrorHandler> LoginApi::postJSONAcceptingJSON(
    QObject *context, const QString &address, const Json &parameters, const platform::HttpHeaders &headers,
    const std::shared_ptr<UserInfo> &record)
{
    Q_UNUSED(record);
    RestCall call = loginCall(context, address);
    call.json(parameters);
    for (const auto &[name, value] : headers)
        call.request.headers.append({name, name.compare("Accept", Qt::CaseInsensitive) == 0 ? QByteArray("*/*") : value});
    call.successMessage.clear();
    return authentication(call);
}

platform::Promise<JudgedAnswer, HttpErrorHandler> LoginApi::authentication(RestCall call)
{
    // Only a 2xx in JSON is an answer of the authentication (a page is a proxy's or a sign-in
    // form's); whether it signed in is what its cookies prove, judged by the caller.
    call.withSession = false;
    call.request.acceptStatus = [](int status) { return status >= 200 && status < 300; };
    call.cookies = RestCall::Cookies::CallerSaves;
    followNoRedirect(call);
    return RestApi::judgedJson(call);
}

RestPromise LoginApi::checkTwoStepLogin(QObject *context, const QString &email)
{
    const QString site = loginApiStoredSiteAddress();
    const QString path = QStringLiteral("/rest/servicedesk/customer-management/1/twosteplogin/action");
    RestCall call(context, "POST", siteUrl(site, path));
    call.log(QStringLiteral("Check :"), LogValue(site + path));
    call.withSession = false;
    // Only a 2xx tells the next step; a refusal (no address typed) is the site's to show.
    call.json(Json::object().set("email", Json(email)));
    return RestApi::json(call);
}
