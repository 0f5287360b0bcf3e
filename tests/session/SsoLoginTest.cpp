#include "session/SsoLogin.h"

#include "support/TestServices.h"

#include <QNetworkCookie>

#include <gtest/gtest.h>

#include <optional>

namespace {

QNetworkCookie cookie(const char *name, const char *value, const QString &domain)
{
    QNetworkCookie c(name, value);
    c.setDomain(domain);
    c.setPath(QStringLiteral("/"));
    return c;
}

class SsoLoginRulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        services.settings().set(QStringLiteral("cloudDomainSuffix"), QStringLiteral(".example-cloud.net"));
        services.settings().set(QStringLiteral("identityServiceURL"), QStringLiteral("https://id.example-cloud.com"));
    }
    TestServices services;
};

TEST_F(SsoLoginRulesTest, BaseAddressIsCutAtTheFirstMarkerOfTheTable)
{
    const struct {
        const char *page;
        std::optional<QString> base;
    } cases[] = {
        {"https://jira.example.com/plugins/servlet/samlsso?x=1", QStringLiteral("https://jira.example.com")},
        {"https://jira.example.com/ctx/servicedesk/customer/portals", QStringLiteral("https://jira.example.com/ctx")},
        {"https://jira.example.com/login.jsp", QStringLiteral("https://jira.example.com")},
        {"https://t.example-cloud.net/jira/your-work", QStringLiteral("https://t.example-cloud.net")},
        // "/servicedesk/customer" is tested before "/login", wherever each stands.
        {"https://jira.example.com/a/servicedesk/customer/user/login", QStringLiteral("https://jira.example.com/a")},
        {"https://jira.example.com/secure/Dashboard.jspa", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SsoLogin::baseAddress(QString::fromUtf8(c.page)), c.base) << c.page;
}

TEST_F(SsoLoginRulesTest, OnlyPagesOfTheStoredSiteCount)
{
    const struct {
        const char *page;
        const char *site;
        bool accepted;
    } cases[] = {
        {"https://jira.example.com/servicedesk/customer/portals", "https://jira.example.com", true},
        {"https://JIRA.example.com:443/login", "https://jira.example.com", true},
        {"http://jira.example.com/login", "https://jira.example.com", false},        // scheme
        {"https://jira.example.com:8443/login", "https://jira.example.com", false},  // port
        {"https://evil.example.org/servicedesk/customer/portals", "https://jira.example.com", false},
        {"https://jira.example.com.evil.org/login", "https://jira.example.com", false},
        // Neither a server site nor a cloud site accepts another host under the cloud suffix:
        // another tenant is another site.
        {"https://t.example-cloud.net/login", "https://jira.example.com", false},
        {"https://other.example-cloud.net/jira/your-work", "https://t.example-cloud.net", false},
        {"https://T.example-cloud.net/jira/your-work", "https://t.example-cloud.net", true},
        {"https://example-cloud.net.evil.org/login", "https://t.example-cloud.net", false},
        {"https://id.example-cloud.com/login", "https://t.example-cloud.net", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SsoLogin::isSitePage(QUrl(QString::fromUtf8(c.page)), QString::fromUtf8(c.site)), c.accepted)
            << c.page << " for " << c.site;
}

// The page goes to the site and the identity service; another https host only once one of them
// sent it there, never by a link, and never over plain http.
TEST_F(SsoLoginRulesTest, ThePageGoesOnlyToTheSiteTheIdentityServiceAndTheProviderTheySendItTo)
{
    using Cause = platform::NavigationRule::Cause;
    using Answer = platform::NavigationRule::Answer;
    const struct {
        const char *from;   // where the page is; "" for its first load
        Cause cause;
        const char *to;
        const char *site;
        Answer answer;
    } cases[] = {
        {"", Cause::App, "http://jira.example.com/login.jsp", "http://jira.example.com", Answer::Here},
        {"https://t.example-cloud.net/login", Cause::Redirect, "https://id.example-cloud.com/login?continue=x",
         "https://t.example-cloud.net", Answer::Here},
        {"https://jira.example.com/login.jsp", Cause::Redirect, "https://idp.example.org/saml/sso", "https://jira.example.com",
         Answer::Here},
        {"https://id.example-cloud.com/login", Cause::Redirect, "https://idp.example.org/saml/sso",
         "https://t.example-cloud.net", Answer::Here},
        // A link of the login page does not make a provider: the browser opens it.
        {"https://jira.example.com/login.jsp", Cause::Click, "https://idp.example.org/saml/sso", "https://jira.example.com",
         Answer::Desktop},
        // Nor does a host another host sent it to.
        {"https://elsewhere.example.net/", Cause::Redirect, "https://idp.example.org/saml/sso", "https://jira.example.com",
         Answer::Nowhere},
        {"https://jira.example.com/login.jsp", Cause::PageMade, "about:blank", "https://jira.example.com", Answer::Here},
        // Plain http only on the site itself; other schemes never.
        {"https://jira.example.com/login.jsp", Cause::Redirect, "http://idp.example.org/saml/sso", "https://jira.example.com",
         Answer::Nowhere},
        {"https://jira.example.com/login.jsp", Cause::Redirect, "http://jira.example.com/login.jsp", "https://jira.example.com",
         Answer::Nowhere},
        {"http://t.example-cloud.net/login", Cause::Redirect, "http://other.example-cloud.net/login", "http://t.example-cloud.net",
         Answer::Nowhere},
        {"https://jira.example.com/login.jsp", Cause::Click, "someapp:open", "https://jira.example.com", Answer::Nowhere},
        {"https://jira.example.com/login.jsp", Cause::PageMade, "file:///etc/passwd", "https://jira.example.com", Answer::Nowhere},
        {"https://jira.example.com/login.jsp", Cause::Click, "javascript:alert(1)", "https://jira.example.com", Answer::Nowhere},
        // The page downloads nothing, not even from the site.
        {"https://jira.example.com/login.jsp", Cause::Download, "https://jira.example.com/report.docx", "https://jira.example.com",
         Answer::Nowhere},
    };
    for (const auto &c : cases) {
        platform::NavigationRule rule = SsoLogin::navigationRule(QString::fromUtf8(c.site));
        if (*c.from)
            rule.decide(Cause::App, QUrl(QString::fromUtf8(c.from)));
        EXPECT_STREQ(platform::NavigationRule::name(rule.decide(c.cause, QUrl(QString::fromUtf8(c.to)))),
                     platform::NavigationRule::name(c.answer))
            << platform::NavigationRule::name(c.cause) << " from " << c.from << " to " << c.to << " for " << c.site;
    }
}

TEST_F(SsoLoginRulesTest, TheMarkerMustBeSignedInAndSetForThePagesHost)
{
    const QUrl page(QStringLiteral("https://jira.example.com/servicedesk/customer/portals"));
    EXPECT_TRUE(SsoLogin::hasSignedInMarker(
        {cookie("atlassian.xsrf.token", "B7QZ|12|lin", QStringLiteral("jira.example.com"))}, page));
    EXPECT_TRUE(SsoLogin::hasSignedInMarker(
        {cookie("atlassian.xsrf.token", "B7QZ|12|lin", QStringLiteral(".example.com"))}, page));
    EXPECT_FALSE(SsoLogin::hasSignedInMarker(
        {cookie("atlassian.xsrf.token", "B7QZ|12|lout", QStringLiteral("jira.example.com"))}, page));
    // Signed in elsewhere: another host's token says nothing about this one.
    EXPECT_FALSE(SsoLogin::hasSignedInMarker(
        {cookie("atlassian.xsrf.token", "B7QZ|12|lin", QStringLiteral("evil.example.org")),
         cookie("atlassian.xsrf.token", "B7QZ|13|lout", QStringLiteral("jira.example.com"))},
        page));
    EXPECT_FALSE(SsoLogin::hasSignedInMarker({cookie("JSESSIONID", "lin", QStringLiteral("jira.example.com"))}, page));
}

TEST_F(SsoLoginRulesTest, TheSessionKeepsTheSitesCookiesAndOnCloudTheIdentityServices)
{
    const QList<QNetworkCookie> all{
        cookie("JSESSIONID", "s1", QStringLiteral("jira.example.com")),
        cookie("tracker", "t1", QStringLiteral(".ads.example.org")),
        cookie("cloud.session.token", "c1", QStringLiteral(".id.example-cloud.com")),
        cookie("tenant.session", "t2", QStringLiteral("t.example-cloud.net")),
        cookie("shared", "x", QStringLiteral(".example.com")),
    };
    auto names = [](const QList<QNetworkCookie> &cookies) {
        QStringList out;
        for (const QNetworkCookie &c : cookies)
            out.append(QString::fromUtf8(c.name()));
        return out;
    };
    EXPECT_EQ(names(SsoLogin::sessionCookies(all, QStringLiteral("https://jira.example.com"))),
              (QStringList{QStringLiteral("JSESSIONID"), QStringLiteral("shared")}));
    EXPECT_EQ(names(SsoLogin::sessionCookies(all, QStringLiteral("https://t.example-cloud.net"))),
              (QStringList{QStringLiteral("cloud.session.token"), QStringLiteral("tenant.session")}));
    // Each keeps its own domain.
    EXPECT_EQ(SsoLogin::sessionCookies(all, QStringLiteral("https://t.example-cloud.net")).first().domain(),
              QStringLiteral(".id.example-cloud.com"));
}

} // namespace
