/*
 * Checks the rewriting of comment HTML as plain text in, plain text out, with no widget and no
 * network. One table runs whole comment bodies through parsing, rewriting and writing out, and
 * compares the result character by character, so attribute order and escaping count too. A second
 * test takes the helpers for origins, addresses, attachment ids and media entries one at a time,
 * which shows which of them is at fault when a table row fails. The site description passed in
 * decides between server and cloud rules.
 */
#include "details/CommentHtml.h"

#include "platform/core/HtmlDocument.h"

#include <gtest/gtest.h>

using platform::HtmlDocument;
using platform::Json;

namespace {

// Has a port, so that the expected links show that it is kept.
constexpr const char *kServer = "http://127.0.0.1:8443";
constexpr const char *kCloud = "https://desk.atlassian.test";

// HTML that cannot be parsed is recorded as a failure and gives an empty string. No row expects an
// empty result, so the comparison fails as well, without touching a missing document.
QString rewritten(const QString &html, const CommentHtml::Site &site)
{
    std::optional<HtmlDocument> document = HtmlDocument::parseFragment(html.toUtf8());
    EXPECT_TRUE(document.has_value());
    return document ? CommentHtml::rewrite(*document, site) : QString();
}

// Leaves the cloud flag and the media fields at their defaults, so these rows show the rules that
// need nothing but an address.
CommentHtml::Site server()
{
    CommentHtml::Site site;
    site.address = QString::fromLatin1(kServer);
    return site;
}

// The media list holds three cases: 10001 leads to m1, 10002 to m2, and 10003 is known but has no
// media id. The ids are JSON numbers, while links carry them as text.
CommentHtml::Site cloud(bool withToken = true)
{
    CommentHtml::Site site;
    site.address = QString::fromLatin1(kCloud);
    site.cloud = true;
    site.mediaFiles = QList<Json>{Json::parse(R"({"attachmentId":10001,"attachmentMediaApiId":"m1"})"),
                                  Json::parse(R"({"attachmentId":10002,"attachmentMediaApiId":"m2"})"),
                                  Json::parse(R"({"attachmentId":10003})")};
    site.endpointUrl = QStringLiteral("https://media.test");
    // Only the token is held back; the media list, endpoint and client stay. A different result
    // can therefore come from nothing but the token.
    if (withToken)
        site.token = QStringLiteral("T");
    site.clientId = QStringLiteral("C");
    return site;
}

// One row of the table. withToken is read only when cloud is set, so its value in server rows has
// no effect.
struct Case {
    const char *name;
    bool cloud;
    bool withToken;
    const char *html;
    const char *expected;
};

} // namespace

// Each case: the comment's body as the site wrote it, and the body as it is shown.
TEST(CommentHtmlTest, RewritesLinksPicturesAndObjectsAttributeByAttribute)
{
    // A picture outside a link is replaced by new markup, which is why its alt text is gone; one
    // already inside a link keeps its element and only its src changes. The a:img rows use an
    // element that, unlike img, can have children, and show that those vanish with it. Example for
    // the cloud: attachment 10002 is found in the media list as m2, so the link points to the file
    // on the site and the src to /file/m2/image. The ampersands in that address appear as &amp;
    // because the result is HTML again.
    const Case cases[] = {
        {"a repeated relative link gets the origin once each, port kept", false, true,
         "<p><a href=\"/browse/DESK-1\">one</a> <a href=\"/browse/DESK-1\">two</a></p>",
         "<p><a href=\"http://127.0.0.1:8443/browse/DESK-1\">one</a> <a href=\"http://127.0.0.1:8443/browse/DESK-1\">two</a></p>"},
        {"text that merely holds an href stays text", false, true,
         "<p>write href=\"/browse/DESK-1\" here</p>", "<p>write href=\"/browse/DESK-1\" here</p>"},
        {"external, absolute, mail and fragment links stay", false, true,
         "<a class=\"external-link\" href=\"/x\">e</a><a href=\"https://other.test/p\">a</a>"
         "<a href=\"mailto:help@example.com\">m</a><a href=\"#top\">f</a>",
         "<a class=\"external-link\" href=\"/x\">e</a><a href=\"https://other.test/p\">a</a>"
         "<a href=\"mailto:help@example.com\">m</a><a href=\"#top\">f</a>"},
        {"external-link beside another class is a site link", false, true,
         "<a class=\"external-link big\" href=\"/x\">e</a>",
         "<a class=\"external-link big\" href=\"http://127.0.0.1:8443/x\">e</a>"},
        {"a picture becomes a closed link to itself", false, true,
         "<p><img src=\"/secure/attachment/1/a.png\" alt=\"a\"> after</p>",
         "<p><a href=\"http://127.0.0.1:8443/secure/attachment/1/a.png\"><img src=\"http://127.0.0.1:8443/secure/attachment/1/a.png\""
         " class=\"unique\" style=\"border: 0px solid black\"></a> after</p>"},
        {"a thumbnail only gets the origin", false, true,
         "<a href=\"/secure/attachment/1/a.png\"><img src=\"/secure/thumbnail/1/_thumb_1.png\"></a>",
         "<a href=\"http://127.0.0.1:8443/secure/attachment/1/a.png\"><img src=\"http://127.0.0.1:8443/secure/thumbnail/1/_thumb_1.png\"></a>"},
        {"pictures held inside a picture go with it", false, true,
         "<a:img src=\"/p.png\"><img src=\"/q.png\"><img src=\"/r.png\"></a:img><img src=\"/s.png\">",
         "<a href=\"http://127.0.0.1:8443/p.png\"><img src=\"http://127.0.0.1:8443/p.png\" class=\"unique\" "
         "style=\"border: 0px solid black\"></a><a href=\"http://127.0.0.1:8443/s.png\"><img src=\"http://127.0.0.1:8443/s.png\" "
         "class=\"unique\" style=\"border: 0px solid black\"></a>"},
        {"a picture inside a link is not wrapped again", false, true,
         "<a href=\"/x\"><img src=\"/p.png\"></a>",
         "<a href=\"http://127.0.0.1:8443/x\"><img src=\"http://127.0.0.1:8443/p.png\"></a>"},

        {"cloud: an attachment link becomes absolute, its thumbnail the media picture", true, true,
         "<a href=\"/secure/attachment/10001/photo.png\"><img src=\"/secure/thumbnail/10001/photo.png\"></a>",
         "<a href=\"https://desk.atlassian.test/secure/attachment/10001/photo.png\"><img src=\""
         "https://media.test/file/m1/image?height=90&amp;width=90&amp;token=T&amp;client=C\"></a>"},
        {"cloud without a token: the link stays, the thumbnail shows the file", true, false,
         "<a href=\"/secure/attachment/10001/photo.png\"><img src=\"/secure/thumbnail/10001/photo.png\"></a>",
         "<a href=\"/secure/attachment/10001/photo.png\"><img src=\"/secure/attachment/10001/photo.png\"></a>"},
        {"cloud: a picture outside links becomes a closed link around the media picture", true, true,
         "<p><img src=\"/secure/attachment/10002/shot.png\"></p>",
         "<p><a href=\"https://desk.atlassian.test/secure/attachment/10002/shot.png\"><img src=\""
         "https://media.test/file/m2/image?height=90&amp;width=90&amp;token=T&amp;client=C\" class=\"unique\" "
         "style=\"border: 0px solid black\"></a></p>"},
        {"cloud: an embedded attachment becomes a link named by its file", true, true,
         "<object><embed src=\"/secure/attachment/10002/clip.mp4\"></object>",
         "<a href=\"https://desk.atlassian.test/secure/attachment/10002/clip.mp4\">clip.mp4</a>"},
        {"cloud: an id that is no number matches nothing", true, true,
         "<a href=\"/secure/attachment/12ab/x.png\">x</a><img src=\"/secure/attachment/12ab/y.png\">",
         "<a href=\"/secure/attachment/12ab/x.png\">x</a><img src=\"/secure/attachment/12ab/y.png\">"},
        {"cloud: an entry without a media id leaves the file alone", true, true,
         "<img src=\"/secure/attachment/10003/z.png\">", "<img src=\"/secure/attachment/10003/z.png\">"},
        {"cloud: pictures held inside a picture go with it", true, true,
         "<a:img src=\"/secure/attachment/10002/a.png\"><img src=\"/secure/attachment/10001/b.png\"></a:img>",
         "<a href=\"https://desk.atlassian.test/secure/attachment/10002/a.png\"><img src=\""
         "https://media.test/file/m2/image?height=90&amp;width=90&amp;token=T&amp;client=C\" class=\"unique\" "
         "style=\"border: 0px solid black\"></a>"},
        {"cloud: an object inside a replaced object goes with it", true, true,
         "<object><embed src=\"/secure/attachment/10001/a.mp4\"><object><embed src=\"/secure/attachment/10002/b.mp4\"></object></object>",
         "<a href=\"https://desk.atlassian.test/secure/attachment/10001/a.mp4\">a.mp4</a>"},
    };
    for (const Case &c : cases) {
        // Adds the row's name to a failure message, since all rows share one assertion.
        SCOPED_TRACE(c.name);
        // Built anew for each row, so no row can see what another did to the description.
        const CommentHtml::Site site = c.cloud ? cloud(c.withToken) : server();
        EXPECT_EQ(rewritten(QString::fromUtf8(c.html), site).toStdString(), std::string(c.expected));
    }
}

TEST(CommentHtmlTest, OriginsResolutionAndAttachmentIds)
{
    // Scheme, host and port stay and the path /jira/ goes. An address without a scheme has no
    // origin and gives an empty string.
    EXPECT_EQ(CommentHtml::originOf(QStringLiteral("http://127.0.0.1:8080/jira/")), QStringLiteral("http://127.0.0.1:8080"));
    EXPECT_EQ(CommentHtml::originOf(QStringLiteral("https://desk.example.com")), QStringLiteral("https://desk.example.com"));
    EXPECT_EQ(CommentHtml::originOf(QStringLiteral("desk.example.com")), QString());

    // The site lies below a path here, which separates the two relative forms. "/browse/A-1"
    // starts at the host and loses /jira, while "browse/A-1" is put below it. Standard URL
    // resolution would replace the last segment, jira, because the address has no closing slash.
    const QString site = QStringLiteral("https://desk.example.com/jira");
    EXPECT_EQ(CommentHtml::resolvedOnSite(QStringLiteral("/browse/A-1"), site), QStringLiteral("https://desk.example.com/browse/A-1"));
    EXPECT_EQ(CommentHtml::resolvedOnSite(QStringLiteral("browse/A-1"), site), QStringLiteral("https://desk.example.com/jira/browse/A-1"));
    // An address with two leading slashes names its own host and borrows only the scheme, https
    // here.
    EXPECT_EQ(CommentHtml::resolvedOnSite(QStringLiteral("//cdn.test/x.png"), site), QStringLiteral("https://cdn.test/x.png"));
    // No value means that the link is to be left as it is, which is different from resolving it to
    // an empty address.
    for (const char *kept : {"", "#top", "mailto:a@b.test", "https://other.test/", "data:image/png;base64,AA", "javascript:x()"})
        EXPECT_FALSE(CommentHtml::resolvedOnSite(QString::fromLatin1(kept), site).has_value()) << kept;

    EXPECT_EQ(CommentHtml::attachmentId(QStringLiteral("/secure/attachment/10001/a.png")), QStringLiteral("10001"));
    // The id counts only when a file name follows it, so an address that ends at the number gives
    // none.
    EXPECT_FALSE(CommentHtml::attachmentId(QStringLiteral("/secure/attachment/10001")).has_value());
    EXPECT_FALSE(CommentHtml::attachmentId(QStringLiteral("/browse/A-1")).has_value());

    // Two entries share the id 7, so the lookup below also shows that the first in the list wins.
    const std::optional<QList<Json>> files = QList<Json>{Json::parse(R"({"attachmentId":7,"attachmentMediaApiId":"a"})"),
                                                         Json::parse(R"({"attachmentId":7,"attachmentMediaApiId":"b"})")};
    // The id is compared as a number and not as text, so "+7" finds 7. The whole text has to be a
    // number, which rules out "7x", and a missing list matches nothing.
    EXPECT_EQ(CommentHtml::matchingEntry(files, QStringLiteral("+7")).value()["attachmentMediaApiId"].stringValue(), QStringLiteral("a"));
    EXPECT_FALSE(CommentHtml::matchingEntry(files, QStringLiteral("7x")).has_value());
    EXPECT_FALSE(CommentHtml::matchingEntry(std::nullopt, QStringLiteral("7")).has_value());
}
