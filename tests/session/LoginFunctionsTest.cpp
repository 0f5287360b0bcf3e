/*
 * Pins down, by tables of input and expected output, how an address typed by hand becomes a site
 * URL. The two normalising functions differ only in the scheme they add when none was typed, so
 * both run over the same rows.
 */
#include "session/LoginFunctions.h"

#include <gtest/gtest.h>

namespace {

TEST(LoginFunctionsTest, NormalisesTypedSiteAddresses)
{
    struct Case {
        QString typed;
        QString https;
        QString http;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("  HTTPS://Desk.Example.COM/servicedesk/customer/portal/2\n"),
         QStringLiteral("https://desk.example.com"), QStringLiteral("https://desk.example.com")},
        {QStringLiteral("HTTP://Desk.Example.com/"), QStringLiteral("http://desk.example.com"),
         QStringLiteral("http://desk.example.com")},
        {QStringLiteral("desk.example.com"), QStringLiteral("https://desk.example.com"),
         QStringLiteral("http://desk.example.com")},
        // A host that merely contains the letters of a scheme still gets one.
        {QStringLiteral("myhttpsdesk.com"), QStringLiteral("https://myhttpsdesk.com"),
         QStringLiteral("http://myhttpsdesk.com")},
        {QStringLiteral("desk.example.com/https"), QStringLiteral("https://desk.example.com/https"),
         QStringLiteral("http://desk.example.com/https")},
        {QStringLiteral("http-desk.example.com"), QStringLiteral("https://http-desk.example.com"),
         QStringLiteral("http://http-desk.example.com")},
        // Only one trailing "/" goes, and it goes before the portal path is cut.
        {QStringLiteral("desk.example.com//"), QStringLiteral("https://desk.example.com/"),
         QStringLiteral("http://desk.example.com/")},
        {QStringLiteral("desk.example.com/jira//servicedesk/customer/portals"),
         QStringLiteral("https://desk.example.com/jira/"), QStringLiteral("http://desk.example.com/jira/")},
        {QStringLiteral("https://desk.example.com/jira"), QStringLiteral("https://desk.example.com/jira"),
         QStringLiteral("https://desk.example.com/jira")},
        {QString(), QStringLiteral("https://"), QStringLiteral("http://")},
        {QStringLiteral(" \t\n"), QStringLiteral("https://"), QStringLiteral("http://")},
    };
    for (const Case &c : cases) {
        // Names the typed text in a failure, since the rows share the same two checks.
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(LoginFunctions::normalisedHTTPSURL(c.typed), c.https);
        EXPECT_EQ(LoginFunctions::normalisedHTTPURL(c.typed), c.http);
    }
}

TEST(LoginFunctionsTest, DropsOneTrailingSlash)
{
    EXPECT_EQ(LoginFunctions::droppingTrailingSlash(QStringLiteral("a//")), QStringLiteral("a/"));
    // QString compares null and empty as equal, so this fixes only that nothing is left, not which
    // of the two comes back.
    EXPECT_EQ(LoginFunctions::droppingTrailingSlash(QStringLiteral("/")), QString());
    EXPECT_EQ(LoginFunctions::droppingTrailingSlash(QString()), QString());
    EXPECT_EQ(LoginFunctions::droppingTrailingSlash(QStringLiteral("a/b")), QStringLiteral("a/b"));
}

} // namespace
