/*
 * Looks up named string settings in three layers: a value set in this process, then an environment
 * variable whose name is derived from the setting's name, then the built-in default. The getters
 * and number() all go through value(), so the precedence and the address check on the hosted
 * services hold for each of them. The defaults are filled once in the constructor, while the
 * environment is read again on each lookup that finds no override.
 */
#include "platform/core/AppSettings.h"

#include "platform/core/HttpClient.h"
#include "platform/core/PlatformLog.h"

#include <QUrl>

#include <algorithm>

namespace platform {

AppSettings::AppSettings()
{
    defaults_ = {
        {QStringLiteral("cloudDomainSuffix"), QStringLiteral(".atlassian.net")},
        {QStringLiteral("restAnswerLimitBytes"), QStringLiteral("16777216")},
        {QStringLiteral("downloadLimitBytes"), QStringLiteral("2147483648")},
        {QStringLiteral("uploadStallSeconds"), QStringLiteral("30")},
        {QStringLiteral("identityServiceURL"), QStringLiteral("https://id.atlassian.com")},
        {QStringLiteral("supportMailAddress"), QStringLiteral("support@kelvaron.app")},
        {QStringLiteral("siteAddressHelpURL"), QStringLiteral("https://kelvaron.app/help/site-address")},
        // A built-in credential has no place in the code: empty unless configured.
        {QStringLiteral("rememberMeCookieValue"), QString()},
        {QStringLiteral("companionBaseURL"), QStringLiteral("https://push.kelvaron.app/tulmec")},
        // No version document by default: the update check then reports nothing newer.
        {QStringLiteral("updateCheckURL"), QString()},
        {QStringLiteral("nFeedCloudServiceURL"), QStringLiteral("https://datafeed.kelvaron.app")},
        {QStringLiteral("formsCloudServiceURL"), QStringLiteral("https://forms.kelvaron.app")},
        {QStringLiteral("legalAgreementURL"), QStringLiteral("https://kelvaron.app/docs/service-legal-agreement")},
        {QStringLiteral("productPoliciesURL"), QStringLiteral("https://kelvaron.app/docs/product-policies")},
    };
}

// Traced: in "nFeedCloudServiceURL" the F, C, S and U each follow a small letter and get an
// underscore, while R and L continue the run, giving KELVARON_N_FEED_CLOUD_SERVICE_URL.
QString AppSettings::environmentName(const QString &name)
{
    QString out = QStringLiteral("KELVARON_");
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        // A capital starts a new word unless it continues a run of capitals ("URL").
        if (c.isUpper() && i > 0 && (name.at(i - 1).isLower() || (i + 1 < name.size() && name.at(i + 1).isLower())))
            out += u'_';
        out += c.toUpper();
    }
    return out;
}

namespace {

// The hosted services that carry the user's session, registration or form data: https
// only, or plain http on a loopback host (the fake site).
bool isSecureService(const QString &name)
{
    return name == u"companionBaseURL" || name == u"nFeedCloudServiceURL" || name == u"formsCloudServiceURL";
}

bool isSecureAddress(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"https" || (scheme == u"http" && HttpClient::isLoopbackHost(url.host())));
}

} // namespace

QString AppSettings::value(const QString &name) const
{
    QString configured;
    if (auto it = overrides_.constFind(name); it != overrides_.cend()) {
        configured = *it;
    } else {
        // Only an unset variable reads as null. One set to nothing counts as configured and blanks
        // the default.
        const QByteArray env = qgetenv(environmentName(name).toLatin1().constData());
        if (env.isNull())
            return defaults_.value(name);
        configured = QString::fromUtf8(env);
    }
    // An empty value passes, so a service can be blanked. A refused override falls straight to the
    // default, without trying the environment.
    if (isSecureService(name) && !configured.isEmpty() && !isSecureAddress(configured)) {
        qCWarning(lcPlatformHttp).noquote() << "the setting" << name
                                            << "is not an https address; the built-in one is used";
        return defaults_.value(name);
    }
    return configured;
}

void AppSettings::set(const QString &name, const QString &value) { overrides_.insert(name, value); }
void AppSettings::reset(const QString &name) { overrides_.remove(name); }

// Lists the settings that have a default, sorted because a hash has no stable order. An override
// under another name is readable through value() but not listed here.
QStringList AppSettings::names() const
{
    QStringList out = defaults_.keys();
    std::sort(out.begin(), out.end());
    return out;
}

// Text such as "30s", an empty value, an overflow, zero and negatives all give the caller's
// fallback, not the built-in default: a bad override of "30" does not bring 30 back.
qint64 AppSettings::number(const QString &name, qint64 fallback) const
{
    bool ok = false;
    const qint64 n = value(name).toLongLong(&ok);
    return ok && n > 0 ? n : fallback;
}

} // namespace platform
