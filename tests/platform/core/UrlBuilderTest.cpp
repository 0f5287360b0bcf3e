/*
 * Pins down the exact bytes of the URLs and form bodies that are built from typed text and from
 * already encoded text. The two kinds of input follow opposite rules: segment() and query() encode
 * whatever is reserved, even a '%', while a base address and encodedPath() keep their escapes and
 * mend only what cannot be sent. Most checks compare toEncoded(), since other string forms of a
 * QUrl may decode escapes and hide a difference.
 */
#include "platform/core/PercentEncoding.h"
#include "platform/core/UrlBuilder.h"

#include <gtest/gtest.h>

using platform::PercentEncoding;
using platform::UrlBuilder;

namespace {

// Pairs a text as a person types it with its percent-encoded UTF-8 bytes.
struct EncodingCase {
    QString text;
    QByteArray encoded;
};

// What a typed value must look like on the wire, in a path segment and in a query value alike.
const std::vector<EncodingCase> kTable = {
    {QStringLiteral("R&D"), "R%26D"},
    {QStringLiteral("R&D/x"), "R%26D%2Fx"},
    {QStringLiteral("C++"), "C%2B%2B"},
    {QStringLiteral("a b"), "a%20b"},
    {QStringLiteral("%"), "%25"},
    {QStringLiteral("%20"), "%2520"},
    {QStringLiteral("#"), "%23"},
    {QStringLiteral("?"), "%3F"},
    {QStringLiteral("a/b"), "a%2Fb"},
    {QStringLiteral("x=1;y"), "x%3D1%3By"},
    {QString::fromUtf8("\xC3\xBC"), "%C3%BC"},              // ü
    {QString::fromUtf8("\xE2\x82\xAC\xF0\x9F\x98\x80"), "%E2%82%AC%F0%9F%98%80"},  // € and an emoji
    {QStringLiteral("Az09-._~"), "Az09-._~"},
};

TEST(UrlBuilderTest, SegmentsAndQueryValuesAreEncodedWholeAndKeptThatWay)
{
    for (const EncodingCase &c : kTable) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(PercentEncoding::component(c.text), c.encoded);

        // The same text serves as segment, query name and query value, so a single expected string
        // covers all three. For "R&D/x" the path ends in R%26D%2Fx, and its slash does not start a
        // new segment. The text "%20" becomes %2520, because typed text is never taken for an
        // escape.
        const QUrl url = UrlBuilder(QUrl(QStringLiteral("http://127.0.0.1:8080/api")))
                             .segment(c.text)
                             .query(c.text, c.text)
                             .build();
        ASSERT_TRUE(url.isValid()) << url.errorString().toStdString();
        EXPECT_EQ(url.toEncoded(), "http://127.0.0.1:8080/api/" + c.encoded + "?" + c.encoded + "=" + c.encoded);
        // What the network stack puts in the request line.
        EXPECT_EQ(url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority),
                  "/api/" + c.encoded + "?" + c.encoded + "=" + c.encoded);
    }
}

TEST(UrlBuilderTest, AnEncodedBaseIsNeverEncodedAgain)
{
    // The base already carries a query. The new segment goes into the path in front of it, and the
    // new item is joined behind it with '&'.
    const QByteArray expected = "https://h.example/portal%20one/R%26D/items?lang=en%2Bfr&page=2";
    // As a QUrl, as strict text and as text with a stray '%' and a space: the escapes stay.
    EXPECT_EQ(UrlBuilder(QUrl::fromEncoded("https://h.example/portal%20one/R%26D?lang=en%2Bfr"))
                  .segment(QStringLiteral("items"))
                  .query(QStringLiteral("page"), 2)
                  .build()
                  .toEncoded(),
              expected);
    EXPECT_EQ(UrlBuilder(QStringLiteral("https://h.example/portal%20one/R%26D?lang=en%2Bfr"))
                  .segment(QStringLiteral("items"))
                  .query(QStringLiteral("page"), 2)
                  .toEncoded(),
              expected);
    // Only the '%' without two hex digits after it becomes %25. The %20 stays as it is, and the
    // bare space becomes %20.
    EXPECT_EQ(UrlBuilder(QStringLiteral("https://h.example/a%20b/50%/c d")).build().toEncoded(),
              "https://h.example/a%20b/50%25/c%20d");
}

TEST(UrlBuilderTest, JoinsSegmentsWithOneSlash)
{
    struct Case {
        const char *base;
        QStringList segments;
        QByteArray expected;
    };
    const std::vector<Case> cases = {
        {"http://h", {QStringLiteral("a")}, "http://h/a"},
        {"http://h/", {QStringLiteral("a"), QStringLiteral("b")}, "http://h/a/b"},
        {"http://h/portal", {QStringLiteral("a")}, "http://h/portal/a"},
        {"http://h/portal/", {QStringLiteral("a")}, "http://h/portal/a"},
        {"http://h/portal", {QStringLiteral("a"), QString()}, "http://h/portal/a/"},
        {"http://h:81/p", {QStringLiteral("42")}, "http://h:81/p/42"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.base);
        EXPECT_EQ(UrlBuilder(QUrl::fromEncoded(c.base)).segments(c.segments).build().toEncoded(), c.expected);
    }
}

TEST(UrlBuilderTest, EncodedPathTailsKeepTheirEscapesAndMendWhatCannotBeSent)
{
    struct Case {
        QString tail;
        QByteArray expected;
    };
    // Unlike a segment, a tail may bring its own structure: '/' separates, '?' starts the query
    // and '#' the fragment. The slash in front is optional. In "/a b/50%" only the space and the
    // lone '%' change.
    const std::vector<Case> cases = {
        {QStringLiteral("/portal/item%201/R%26D"), "http://h/base/portal/item%201/R%26D"},
        {QStringLiteral("portal/x"), "http://h/base/portal/x"},
        {QStringLiteral("/view?id=7&q=a%2Bb"), "http://h/base/view?id=7&q=a%2Bb"},
        {QStringLiteral("/a b/50%"), "http://h/base/a%20b/50%25"},
        {QString::fromUtf8("/d\xC3\xA9j\xC3\xA0"), "http://h/base/d%C3%A9j%C3%A0"},
        {QStringLiteral("/page#top"), "http://h/base/page#top"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tail.toStdString());
        const QUrl url = UrlBuilder(QUrl(QStringLiteral("http://h/base"))).encodedPath(c.tail).build();
        ASSERT_TRUE(url.isValid());
        EXPECT_EQ(url.toEncoded(), c.expected);
    }

    // A tail with a query, then query items of the caller: one query, joined by '&'.
    EXPECT_EQ(UrlBuilder(QUrl(QStringLiteral("http://h")))
                  .encodedPath(QStringLiteral("/list?sort=new"))
                  .query(QStringLiteral("q"), QStringLiteral("a&b"))
                  .toEncoded(),
              "http://h/list?sort=new&q=a%26b");
}

// A ".." after /api/items would resolve to /api, a place the caller never named. The builder gives
// an invalid URL instead, so callers have to check isValid() when a segment comes from data.
TEST(UrlBuilderTest, DotSegmentsFromDataGiveAnInvalidUrlInsteadOfAnotherPath)
{
    // "%2E%2E" would not help: QUrl decodes it back to "..", and the server would go up.
    EXPECT_FALSE(UrlBuilder(QUrl(QStringLiteral("http://h/api/items"))).segment(QStringLiteral("..")).build().isValid());
    EXPECT_FALSE(UrlBuilder(QUrl(QStringLiteral("http://h/api/items"))).segment(QStringLiteral(".")).build().isValid());
    // Only one or two dots have a special meaning in a path. Three dots are an ordinary name.
    EXPECT_TRUE(UrlBuilder(QUrl(QStringLiteral("http://h/api/items"))).segment(QStringLiteral("...")).build().isValid());
}

TEST(UrlBuilderTest, FormBodiesEncodeReservedCharactersAndSpacesOneWay)
{
    // In a form body a space becomes '+', so a typed plus sign must become %2B to stay distinct.
    // An empty value keeps its name and the '='. The literal is split before "e+" because the
    // compiler would otherwise read the 'e' as another digit of the escape \x9F.
    const QByteArray body = PercentEncoding::form({
        {QStringLiteral("q"), QStringLiteral("C++ & R&D = 100%")},
        {QStringLiteral("na me"), QString::fromUtf8("Gr\xC3\xBC\xC3\x9F" "e+")},
        {QStringLiteral("empty"), QString()},
    });
    EXPECT_EQ(body, "q=C%2B%2B+%26+R%26D+%3D+100%25&na+me=Gr%C3%BC%C3%9Fe%2B&empty=");
    // A URL query writes the space as %20 instead, so the two functions cannot replace each other.
    EXPECT_EQ(PercentEncoding::query({{QStringLiteral("a b"), QStringLiteral("+")}}), "a%20b=%2B");
}

} // namespace
