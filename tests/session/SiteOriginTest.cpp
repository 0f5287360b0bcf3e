#include "session/SiteOrigin.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(SiteOriginTest, TheProbedOriginStaysAndOnlyTheSitesPathIsTaken)
{
    const struct {
        const char *probed;
        std::optional<QString> named;
        const char *stored;
        bool ask;
    } cases[] = {
        {"https://desk.example.com", QStringLiteral("https://desk.example.com/jira"), "https://desk.example.com/jira", false},
        {"https://desk.example.com", QStringLiteral("https://DESK.example.com:443/"), "https://desk.example.com", false},
        {"http://127.0.0.1:8080", QStringLiteral("http://127.0.0.1:8080/sd"), "http://127.0.0.1:8080/sd", false},
        // Nothing usable named: the address probed.
        {"https://desk.example.com", std::nullopt, "https://desk.example.com", false},
        {"https://desk.example.com", QStringLiteral("/jira"), "https://desk.example.com", false},
        // A name with a user-info part reads as one site and leads to another: it names nothing.
        {"https://desk.example.com", QStringLiteral("https://desk.example.com@evil.example/jira"),
         "https://desk.example.com", false},
        {"https://desk.example.com", QStringLiteral("https://someone@desk.example.com/jira"), "https://desk.example.com",
         false},
        // Another scheme (above all https to http), host or port is asked about first.
        {"https://desk.example.com", QStringLiteral("http://desk.example.com"), "http://desk.example.com", true},
        {"http://desk.example.com", QStringLiteral("https://desk.example.com"), "https://desk.example.com", true},
        {"https://desk.example.com", QStringLiteral("https://desk.example.com:8443"), "https://desk.example.com:8443", true},
        {"http://127.0.0.1:8080", QStringLiteral("http://localhost:9090"), "http://localhost:9090", true},
        {"https://desk.example.com", QStringLiteral("https://desk.example.com.evil.org/jira"),
         "https://desk.example.com.evil.org/jira", true},
    };
    for (const auto &c : cases) {
        const SiteOrigin::Stored stored = SiteOrigin::storedSite(QString::fromLatin1(c.probed), c.named);
        EXPECT_EQ(stored.address, QString::fromLatin1(c.stored)) << c.probed << " " << c.named.value_or(QString()).toStdString();
        EXPECT_EQ(stored.ask, c.ask) << c.probed << " " << c.named.value_or(QString()).toStdString();
    }
}

// One site of several that share a host lives under its own path.
TEST(SiteOriginTest, TheSameSiteIsTheSameOriginUnderTheSamePath)
{
    const struct {
        const char *a;
        const char *b;
        bool same;
    } cases[] = {
        {"https://desk.example.com", "HTTPS://Desk.Example.com:443/", true},
        {"https://desk.example.com/jira", "https://desk.example.com/JIRA/", true},
        {"https://desk.example.com/jira", "https://desk.example.com", false},
        {"https://desk.example.com/jira", "https://desk.example.com/other", false},
        {"https://desk.example.com", "http://desk.example.com", false},
        {"https://desk.example.com", "https://desk.example.com@evil.example", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SiteOrigin::sameSite(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.same) << c.a << " " << c.b;
}

} // namespace
