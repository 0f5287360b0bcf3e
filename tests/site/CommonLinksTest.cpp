/*
 * Checks how CommonLinks rewrites links and images in html against the stored site address, and
 * how it builds the address of a request type's icon. Results are compared as complete strings, so
 * a change to markup that should be left alone fails a test just as a wrong link does. The site
 * comes in through a UserInfo made by site(), which may have no address; then the html must come
 * back unchanged and the icon address is empty.
 */
#include "site/CommonLinks.h"

#include <gtest/gtest.h>

namespace {

// Passing nullopt gives a UserInfo without an address, which is a different case from one whose
// address is an empty text.
std::shared_ptr<UserInfo> site(const std::optional<QString> &url)
{
    auto info = std::make_shared<UserInfo>();
    info->url = url;
    return info;
}

TEST(CommonLinksTest, RelativeLinksAndImagesAreResolvedAgainstTheSite)
{
    const CommonLinks links(site(QStringLiteral("https://desk.example.com")));
    struct Case {
        const char *what;
        QString html;
        QString expected;
    };
    // The link cases rule out a plain text replacement: "/a" is also the start of "/ab" and
    // appears as visible text, and a repeated link must not get the site put in front twice. Being
    // relative can't be judged by searching for "http" either, as "/httpdocs/x" shows. Images made
    // absolute also get format and size parameters, joined with "&amp;" when there is a query
    // already, as in "/img?id=3", and with "?" when there is none. Absolute images get neither.
    const QList<Case> cases = {
        {"a relative link", QStringLiteral("<a href=\"/a\">go</a>"),
         QStringLiteral("<a href=\"https://desk.example.com/a\">go</a>")},
        {"the same link twice, each once",
         QStringLiteral("<a href=\"/a\">1</a> <a href=\"/a\">2</a>"),
         QStringLiteral("<a href=\"https://desk.example.com/a\">1</a> <a href=\"https://desk.example.com/a\">2</a>")},
        {"a link that is the prefix of another, and text that looks like it",
         QStringLiteral("<a href=\"/a\">/a</a><a href=\"/ab\">x</a> /a stays"),
         QStringLiteral("<a href=\"https://desk.example.com/a\">/a</a><a href=\"https://desk.example.com/ab\">x</a> /a stays")},
        {"an absolute link and one of another scheme",
         QStringLiteral("<a href=\"https://other.example.org/a\">o</a><a href=\"ftp://f/x\">f</a>"),
         QStringLiteral("<a href=\"https://other.example.org/a\">o</a><a href=\"ftp://f/x\">f</a>")},
        {"a relative link whose path holds http", QStringLiteral("<a href=\"/httpdocs/x\">h</a>"),
         QStringLiteral("<a href=\"https://desk.example.com/httpdocs/x\">h</a>")},
        {"a fragment, with # and / in the text", QStringLiteral("<a href=\"#top\">#top</a> a/b # c"),
         QStringLiteral("<a href=\"#top\">#top</a> a/b # c")},
        {"mailto and data", QStringLiteral("<a href=\"mailto:a@b.c\">m</a><img src=\"data:image/png;base64,AAAA\">"),
         QStringLiteral("<a href=\"mailto:a@b.c\">m</a><img src=\"data:image/png;base64,AAAA\">")},
        {"an empty and an absent href", QStringLiteral("<a href=\"\">e</a><a>n</a>"),
         QStringLiteral("<a href=\"\">e</a><a>n</a>")},
        {"an image with a query", QStringLiteral("<img src=\"/img?id=3\">"),
         QStringLiteral("<img src=\"https://desk.example.com/img?id=3&amp;format=png&amp;size=xsmall\">")},
        {"an image without one", QStringLiteral("<p><img src=\"/img\"></p>"),
         QStringLiteral("<p><img src=\"https://desk.example.com/img?format=png&amp;size=xsmall\"></p>")},
        {"a path-relative image", QStringLiteral("<img src=\"secure/x.png\">"),
         QStringLiteral("<img src=\"https://desk.example.com/secure/x.png?format=png&amp;size=xsmall\">")},
        {"an absolute image", QStringLiteral("<img src=\"https://cdn.example.org/i.png\">"),
         QStringLiteral("<img src=\"https://cdn.example.org/i.png\">")},
        {"plain text", QStringLiteral("no links at all: /a # \"/img\""), QStringLiteral("no links at all: /a # \"/img\"")},
        {"empty", QString(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(links.absolutizeHtmlLinks(c.html), c.expected) << c.what;
}

TEST(CommonLinksTest, ASiteWithAContextPathKeepsItForPathRelativeLinks)
{
    // The slash at the end of the site address matters in url resolution: with it, "browse/SD-1"
    // lands below /jira/, whereas standard resolution without it would replace the last segment.
    const CommonLinks links(site(QStringLiteral("https://host.example.com/jira/")));
    EXPECT_EQ(links.absolutizeHtmlLinks(QStringLiteral("<a href=\"browse/SD-1\">k</a>")),
              QStringLiteral("<a href=\"https://host.example.com/jira/browse/SD-1\">k</a>"));
    // A site writes its own root-relative links with the context path already in them.
    EXPECT_EQ(links.absolutizeHtmlLinks(QStringLiteral("<a href=\"/jira/browse/SD-1\">k</a>")),
              QStringLiteral("<a href=\"https://host.example.com/jira/browse/SD-1\">k</a>"));
}

TEST(CommonLinksTest, TheRestOfTheMarkupSurvivesTheRewrite)
{
    // Changing the link must not disturb what surrounds it: the euro sign, the bold text, the
    // title attribute and the "&amp;" in the query, which must be neither decoded nor escaped a
    // second time.
    const CommonLinks links(site(QStringLiteral("https://desk.example.com")));
    const QString out = links.absolutizeHtmlLinks(
        QString::fromUtf8("Prix: 5 € <b>gras</b> <a href=\"/a?x=1&amp;y=2\" title=\"t\">lien</a> fin"));
    EXPECT_EQ(out, QString::fromUtf8("Prix: 5 € <b>gras</b> <a href=\"https://desk.example.com/a?x=1&amp;y=2\" "
                                     "title=\"t\">lien</a> fin"));
}

TEST(CommonLinksTest, WithoutASiteNothingChanges)
{
    // The link is relative, so it would be rewritten if a site were known. No address, no UserInfo
    // at all and an empty address are three separate ways to have none.
    const QString html = QStringLiteral("<a href=\"/a\">x</a>");
    EXPECT_EQ(CommonLinks(site(std::nullopt)).absolutizeHtmlLinks(html), html);
    EXPECT_EQ(CommonLinks(std::shared_ptr<UserInfo>()).absolutizeHtmlLinks(html), html);
    EXPECT_EQ(CommonLinks(site(QString())).absolutizeHtmlLinks(html), html);
}

TEST(CommonLinksTest, RequestTypeIconAddress)
{
    EXPECT_EQ(CommonLinks(site(QStringLiteral("https://desk.example.com"))).requestTypeIconURL(QStringLiteral("10500")),
              QStringLiteral("https://desk.example.com/servicedesk/customershim/secure/viewavatar?avatarType=SD_REQTYPE"
                             "&size=xxxlarge&format=png&avatarId=10500"));
    // The id is encoded as a query value: left as it is, "1&x=2" would end the avatarId after the
    // 1 and add a parameter x.
    EXPECT_EQ(CommonLinks(site(QStringLiteral("https://desk.example.com"))).requestTypeIconURL(QStringLiteral("1&x=2")),
              QStringLiteral("https://desk.example.com/servicedesk/customershim/secure/viewavatar?avatarType=SD_REQTYPE"
                             "&size=xxxlarge&format=png&avatarId=1%26x%3D2"));
    // Without an id or without a site the result is empty rather than a partial address, so
    // callers can test for it.
    EXPECT_TRUE(CommonLinks(site(QStringLiteral("https://desk.example.com"))).requestTypeIconURL(QString()).isEmpty());
    EXPECT_TRUE(CommonLinks(site(std::nullopt)).requestTypeIconURL(QStringLiteral("10500")).isEmpty());
}

} // namespace
