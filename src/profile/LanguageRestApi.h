#pragma once

#include "site/RestApi.h"

#include <QObject>
#include <QString>

// The site's side of the interface language: the translation add-on's list of languages
// and the three ways a user's language is set (the translation add-on, the customer's own
// setting, and an agent's profile with the cloud identity service). The setting calls
// identify the app as itself and carry the token that lets them past the site's
// cross-site check.
class LanguageRestApi : public QObject, public RestApi {
    Q_OBJECT
public:
    explicit LanguageRestApi(QObject *parent = nullptr);

    // POST …/rest/intenso/translation/1.0/configuration/languages.
    RestPromise languages();
    // POST …/configuration/setLanguage/<code>, the code as the add-on listed it.
    RestPromise setTranslationLanguage(const QString &code);
    // PUT …/rest/servicedesk/1/customer/user {"languageKey": localeIdentifier}.
    RestPromise setCustomerLanguage(const QString &localeIdentifier);
    // PATCH <identity service>/gateway/api/users/<accountId>/manage/profile {"locale": locale}.
    RestPromise setAgentLocale(const QString &accountId, const QString &locale);

    // The app's own User-Agent.
    static QByteArray userAgent();

private:
    RestCall settingCall(const QByteArray &method, const QUrl &url) const;
};
