#include "platform/core/AppSettings.h"

#include <algorithm>

namespace platform {

AppSettings::AppSettings()
{
    defaults_ = {
        {QStringLiteral("cloudDomainSuffix"), QStringLiteral(".atlassian.net")},
        {QStringLiteral("restAnswerLimitBytes"), QStringLiteral("16777216")},
        {QStringLiteral("downloadLimitBytes"), QStringLiteral("2147483648")},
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

QString AppSettings::value(const QString &name) const
{
    if (auto it = overrides_.constFind(name); it != overrides_.cend())
        return *it;
    const QByteArray env = qgetenv(environmentName(name).toLatin1().constData());
    if (!env.isNull())
        return QString::fromUtf8(env);
    return defaults_.value(name);
}

void AppSettings::set(const QString &name, const QString &value) { overrides_.insert(name, value); }
void AppSettings::reset(const QString &name) { overrides_.remove(name); }

QStringList AppSettings::names() const
{
    QStringList out = defaults_.keys();
    std::sort(out.begin(), out.end());
    return out;
}

qint64 AppSettings::number(const QString &name, qint64 fallback) const
{
    bool ok = false;
    const qint64 n = value(name).toLongLong(&ok);
    return ok && n > 0 ? n : fallback;
}

} // namespace platform
