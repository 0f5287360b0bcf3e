#include "platform/core/AppSettings.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using platform::AppSettings;

TEST(AppSettingsTest, EnvironmentNamesSplitWordsAndKeepAcronymsWhole)
{
    const std::pair<const char *, const char *> cases[] = {
            {"cloudDomainSuffix", "KELVARON_CLOUD_DOMAIN_SUFFIX"},
            {"identityServiceURL", "KELVARON_IDENTITY_SERVICE_URL"},
            {"companionBaseURL", "KELVARON_COMPANION_BASE_URL"},
            {"nFeedCloudServiceURL", "KELVARON_N_FEED_CLOUD_SERVICE_URL"},
            {"rememberMeCookieValue", "KELVARON_REMEMBER_ME_COOKIE_VALUE"},
    };
    for (const auto &[name, env] : cases)
        EXPECT_EQ(AppSettings::environmentName(QString::fromLatin1(name)), QString::fromLatin1(env)) << name;
}

TEST(AppSettingsTest, SetBeatsEnvironmentWhichBeatsTheDefault)
{
    AppSettings settings;
    const QString name = QStringLiteral("identityServiceURL");
    const QString fallback = settings.identityServiceURL();
    EXPECT_FALSE(fallback.isEmpty());
    EXPECT_TRUE(settings.names().contains(name));

    qputenv("KELVARON_IDENTITY_SERVICE_URL", "http://127.0.0.1:8080/id");
    EXPECT_EQ(settings.identityServiceURL(), QStringLiteral("http://127.0.0.1:8080/id"));
    settings.set(name, QStringLiteral("http://override"));
    EXPECT_EQ(settings.value(name), QStringLiteral("http://override"));
    settings.reset(name);
    EXPECT_EQ(settings.identityServiceURL(), QStringLiteral("http://127.0.0.1:8080/id"));
    qunsetenv("KELVARON_IDENTITY_SERVICE_URL");
    EXPECT_EQ(settings.identityServiceURL(), fallback);

    EXPECT_EQ(settings.value(QStringLiteral("noSuchSetting")), QString());
}

} // namespace
