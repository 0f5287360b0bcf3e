/*
 * Builds the HTTP calls that list the offered languages and set a user's language, and returns
 * each as a promise of JSON. Three of the calls go to the signed-in site; the agent's goes to the
 * identity service named in the app settings. The setters share settingCall() for their headers
 * and accept an empty answer as success, while languages() builds its call directly.
 */
#include "profile/LanguageRestApi.h"

#include "platform/core/AppSettings.h"
#include "platform/core/Services.h"
#include "platform/core/UrlBuilder.h"

#include <QCoreApplication>

namespace {

// The common path of the translation add-on's calls with the tail appended: {"setLanguage",
// "en_US"} ends the path in configuration/setLanguage/en_US.
QStringList translationSegments(std::initializer_list<QString> tail)
{
    QStringList segments{QStringLiteral("rest"), QStringLiteral("intenso"), QStringLiteral("translation"),
                         QStringLiteral("1.0"), QStringLiteral("configuration")};
    for (const QString &s : tail)
        segments.append(s);
    return segments;
}

} // namespace

LanguageRestApi::LanguageRestApi(QObject *parent) : QObject(parent) {}

// Gives name/version, or the name alone when the application has no version set; an application
// without a name gets the fixed fallback.
QByteArray LanguageRestApi::userAgent()
{
    const QString name = QCoreApplication::applicationName().isEmpty() ? QStringLiteral("Kelvaron")
                                                                       : QCoreApplication::applicationName();
    const QString version = QCoreApplication::applicationVersion();
    return (version.isEmpty() ? name : name + u'/' + version).toUtf8();
}

RestCall LanguageRestApi::settingCall(const QByteArray &method, const QUrl &url) const
{
    // RestCall is given a non-const pointer to its API object, so the cast is what lets this
    // method stay const.
    RestCall call(const_cast<LanguageRestApi *>(this), method, url);
    call.headers({{"User-Agent", userAgent()}, {"X-Atlassian-Token", "no-check"}});
    return call;
}

RestPromise LanguageRestApi::languages()
{
    // Does not pass through settingCall(), so it adds neither the app's User-Agent nor the
    // cross-site token header itself.
    RestCall call(this, "POST", platform::UrlBuilder(siteAddress()).segments(translationSegments({QStringLiteral("languages")})).build());
    call.log(QStringLiteral("Languages Rest API :"));
    return RestApi::json(call);
}

RestPromise LanguageRestApi::setTranslationLanguage(const QString &code)
{
    RestCall call = settingCall(
        "POST", platform::UrlBuilder(siteAddress()).segments(translationSegments({QStringLiteral("setLanguage"), code})).build());
    call.log(QStringLiteral("setLanguage Rest API :"));
    // The add-on may answer a setting with nothing at all; a page that is no JSON (a sign-in
    // page) has not taken it.
    call.anyEmptyAnswerIsNull = true;
    return RestApi::json(call);
}

RestPromise LanguageRestApi::setCustomerLanguage(const QString &localeIdentifier)
{
    RestCall call = settingCall("PUT", platform::UrlBuilder(siteAddress())
                                           .segments({QStringLiteral("rest"), QStringLiteral("servicedesk"),
                                                      QStringLiteral("1"), QStringLiteral("customer"), QStringLiteral("user")})
                                           .build());
    // The language travels in the body here, unlike setTranslationLanguage(), which puts it in the
    // path.
    call.json(platform::Json::object().set("languageKey", platform::Json(localeIdentifier)));
    call.log(QStringLiteral("setLanguage Rest API :"));
    call.anyEmptyAnswerIsNull = true;
    return RestApi::json(call);
}

RestPromise LanguageRestApi::setAgentLocale(const QString &accountId, const QString &locale)
{
    const platform::AppSettings *settings = platform::Services::current().settings;
    const QString identity = settings ? settings->identityServiceURL() : QString();
    // Both values are needed to form the address. Without either, nothing is sent: the call with
    // an empty URL only serves to build the error, and the caller gets a rejected promise, so its
    // catchError path handles this like a failed request.
    if (identity.isEmpty() || accountId.isEmpty()) {
        RestCall call(this, "PATCH", QUrl());
        return RestPromise::rejected(RestApi::refuse(call, QStringLiteral("No identity service or account to set the language with")));
    }
    RestCall call = settingCall("PATCH", platform::UrlBuilder(identity)
                                             .segments({QStringLiteral("gateway"), QStringLiteral("api"),
                                                        QStringLiteral("users"), accountId, QStringLiteral("manage"),
                                                        QStringLiteral("profile")})
                                             .build());
    call.json(platform::Json::object().set("locale", platform::Json(locale)));
    call.log(QStringLiteral("setLanguage Rest API :"));
    call.anyEmptyAnswerIsNull = true;
    return RestApi::json(call);
}
