/*
 * Checks how AppSettings finds the value of a named setting: a value set in code wins over the
 * environment variable derived from the name, which wins over the built-in default. For the hosted
 * services an address must also pass a check of its scheme and host, and a refused one gives way
 * to the built-in value.
 */
#include "platform/core/AppSettings.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using platform::AppSettings;

TEST(AppSettingsTest, EnvironmentNamesSplitWordsAndKeepAcronymsWhole)
{
    // A new word starts at a capital, but a run of capitals stays together: companionBaseURL
    // splits into COMPANION, BASE and URL. A single leading letter is a word too, so nFeed becomes
    // N_FEED.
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
    // Read while the variable is expected to be unset; the last comparison needs the true default.
    const QString fallback = settings.identityServiceURL();
    EXPECT_FALSE(fallback.isEmpty());
    EXPECT_TRUE(settings.names().contains(name));

    qputenv("KELVARON_IDENTITY_SERVICE_URL", "http://127.0.0.1:8080/id");
    // The settings object already existed when the variable was set, so the environment is
    // consulted on each lookup and not just at construction.
    EXPECT_EQ(settings.identityServiceURL(), QStringLiteral("http://127.0.0.1:8080/id"));
    settings.set(name, QStringLiteral("http://override"));
    EXPECT_EQ(settings.value(name), QStringLiteral("http://override"));
    settings.reset(name);
    EXPECT_EQ(settings.identityServiceURL(), QStringLiteral("http://127.0.0.1:8080/id"));
    qunsetenv("KELVARON_IDENTITY_SERVICE_URL");
    EXPECT_EQ(settings.identityServiceURL(), fallback);

    EXPECT_EQ(settings.value(QStringLiteral("noSuchSetting")), QString());
}

// The hosted services that carry the session or the push registration are reached over
// https only; plain http is taken only for loopback, where the fake site runs.
TEST(AppSettingsTest, HostedServicesRefuseAPlainHttpAddressOutsideLoopback)
{
    struct Case {
        const char *address;
        bool taken;
    };
    // The scheme is compared without regard to case, and the whole host counts:
    // 127.0.0.1.example.com merely begins like loopback and is refused, as is an address with no
    // scheme.
    const Case cases[] = {
        {"https://push.example.com/tulmec", true}, {"HTTPS://push.example.com", true},
        {"http://127.0.0.1:8080/companion", true}, {"http://localhost:9000", true},
        {"http://[::1]:9000", true},               {"http://push.example.com/tulmec", false},
        {"ftp://push.example.com", false},         {"push.example.com", false},
        {"http://127.0.0.1.example.com", false},
    };
    for (const char *name : {"companionBaseURL", "nFeedCloudServiceURL", "formsCloudServiceURL"}) {
        AppSettings settings;
        const QString setting = QString::fromLatin1(name);
        const QString builtIn = settings.value(setting);
        ASSERT_TRUE(builtIn.startsWith(u"https://")) << name;
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(name) + " = " + c.address);
            settings.set(setting, QString::fromLatin1(c.address));
            EXPECT_EQ(settings.value(setting), c.taken ? QString::fromLatin1(c.address) : builtIn);
        }
    }
    // Other addresses are the configuration's own business.
    AppSettings settings;
    settings.set(QStringLiteral("updateCheckURL"), QStringLiteral("http://updates.example.com/v.json"));
    EXPECT_EQ(settings.updateCheckURL(), QStringLiteral("http://updates.example.com/v.json"));
}

} // namespace
