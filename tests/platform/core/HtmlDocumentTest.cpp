#include "platform/core/HtmlDocument.h"

#include <gtest/gtest.h>

using platform::HtmlDocument;

namespace {

QString bodyOf(const HtmlDocument &document) { return QString::fromUtf8(document.bodyHtml()); }

} // namespace

TEST(HtmlDocumentTest, ElementsComeInDocumentOrderAndAttributesAreWrittenEscaped)
{
    auto document = HtmlDocument::parseFragment(
        "<p><A HREF=\"/one\">1</A> text with href=\"/one\" <a>no link</a></p><div><a href=\"/two\">2</a></div>");
    ASSERT_TRUE(document);
    QList<HtmlDocument::Element> links = document->elements(QStringLiteral("a"));
    ASSERT_EQ(links.size(), 3);
    EXPECT_EQ(links[0].tag(), QStringLiteral("a"));
    EXPECT_EQ(links[0].attribute(QStringLiteral("href")), QStringLiteral("/one"));
    EXPECT_FALSE(links[1].attribute(QStringLiteral("href")).has_value());
    EXPECT_EQ(links[2].attribute(QStringLiteral("href")), QStringLiteral("/two"));

    const QString hostile = QStringLiteral("\"><script>x()</script><b title=\"&amp;");
    links[0].setAttribute(QStringLiteral("title"), hostile);
    links[0].setAttribute(QStringLiteral("href"), QStringLiteral("http://x/page"));
    const QString body = bodyOf(*document);
    // The attribute keeps its own spelling's place, the value cannot end it, the text is untouched.
    EXPECT_TRUE(body.contains(QStringLiteral("href=\"http://x/page\""))) << body.toStdString();
    EXPECT_FALSE(body.contains(QStringLiteral("<script"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("text with href=\"/one\""))) << body.toStdString();
    auto again = HtmlDocument::parseFragment(document->bodyHtml());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->elements(QStringLiteral("a")).value(0).attribute(QStringLiteral("title")), hostile);
    EXPECT_EQ(again->elements(QStringLiteral("a")).size(), 3);
}

TEST(HtmlDocumentTest, AnElementIsReplacedByTheNodesOfAFragment)
{
    auto document = HtmlDocument::parseFragment("<p>a<img src=\"x.png\">b</p><object><embed src=\"c\"></object>");
    ASSERT_TRUE(document);
    HtmlDocument::Element picture = document->elements(QStringLiteral("img")).value(0);
    EXPECT_FALSE(picture.hasAncestor(QStringLiteral("a")));
    EXPECT_TRUE(picture.hasAncestor(QStringLiteral("p")));
    EXPECT_EQ(QString::fromUtf8(picture.markup()), QStringLiteral("<img src=\"x.png\">"));
    ASSERT_TRUE(picture.replaceWith("<a href=\"x.png\"><img src=\"x.png\" class=\"unique\"></a>"));
    EXPECT_TRUE(picture.isNull());

    HtmlDocument::Element object = document->elements(QStringLiteral("object")).value(0);
    ASSERT_EQ(object.descendants(QStringLiteral("embed")).size(), 1);
    ASSERT_TRUE(object.replaceWith("<a href=\"c\">c</a> and text"));
    EXPECT_EQ(bodyOf(*document),
              QStringLiteral("<p>a<a href=\"x.png\"><img src=\"x.png\" class=\"unique\"></a>b</p><a href=\"c\">c</a> and text"));

    // A fragment without nodes leaves the element where it is.
    HtmlDocument::Element link = document->elements(QStringLiteral("a")).value(0);
    EXPECT_FALSE(link.replaceWith("   "));
    EXPECT_EQ(document->elements(QStringLiteral("a")).size(), 2);
    EXPECT_TRUE(HtmlDocument::Element().attribute(QStringLiteral("href")) == std::nullopt);
}

TEST(HtmlDocumentTest, AnElementIsFoundByItsExactIdAndGivesItsDecodedText)
{
    auto document = HtmlDocument::parse(
        "<html><body><div id=\"Data\">no</div><section><p id=\"data\">first <b>bold</b> &amp; &quot;q&quot;</p>"
        "<p id=\"data\">second</p></section><script id=\"raw\">{\"a\": \"<b>&amp;\"}</script></body></html>");
    ASSERT_TRUE(document);
    const HtmlDocument::Element first = document->elementById(QStringLiteral("data"));
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.textContent(), QStringLiteral("first bold & \"q\""));
    // Script text is taken as it stands, as a browser would.
    EXPECT_EQ(document->elementById(QStringLiteral("raw")).textContent(), QStringLiteral("{\"a\": \"<b>&amp;\"}"));
    EXPECT_TRUE(document->elementById(QStringLiteral("missing")).isNull());
    EXPECT_EQ(document->elementById(QStringLiteral("missing")).textContent(), QString());
}
