#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace platform {

// The values the app's configuration leaves to us: addresses of outside services and a
// few constants. Each has a default for the real services and can be overridden by the
// environment variable KELVARON_<NAME> (cloudDomainSuffix -> KELVARON_CLOUD_DOMAIN_SUFFIX),
// which is how tests and the demo point the app at the fake site.
class AppSettings {
public:
    AppSettings();

    QString cloudDomainSuffix() const { return value(QStringLiteral("cloudDomainSuffix")); }
    QString identityServiceURL() const { return value(QStringLiteral("identityServiceURL")); }
    QString supportMailAddress() const { return value(QStringLiteral("supportMailAddress")); }
    QString siteAddressHelpURL() const { return value(QStringLiteral("siteAddressHelpURL")); }
    QString rememberMeCookieValue() const { return value(QStringLiteral("rememberMeCookieValue")); }
    QString companionBaseURL() const { return value(QStringLiteral("companionBaseURL")); }
    QString updateCheckURL() const { return value(QStringLiteral("updateCheckURL")); }
    QString nFeedCloudServiceURL() const { return value(QStringLiteral("nFeedCloudServiceURL")); }
    QString formsCloudServiceURL() const { return value(QStringLiteral("formsCloudServiceURL")); }
    // The documentation pages the profile opens.
    QString legalAgreementURL() const { return value(QStringLiteral("legalAgreementURL")); }
    QString productPoliciesURL() const { return value(QStringLiteral("productPoliciesURL")); }

    // The most a REST answer may hold in memory, and a download on disk; a value that is
    // no positive number gives fallback.
    qint64 restAnswerLimitBytes(qint64 fallback) const { return number(QStringLiteral("restAnswerLimitBytes"), fallback); }
    qint64 downloadLimitBytes(qint64 fallback) const { return number(QStringLiteral("downloadLimitBytes"), fallback); }

    // Any setting by name: an override set in this process, else the environment, else
    // the default; empty for an unknown name.
    QString value(const QString &name) const;
    void set(const QString &name, const QString &value);   // for tests and the command line
    void reset(const QString &name);

    QStringList names() const;
    static QString environmentName(const QString &name);
    qint64 number(const QString &name, qint64 fallback) const;

private:
    QHash<QString, QString> defaults_;
    QHash<QString, QString> overrides_;
};

} // namespace platform
