/*
 * Drives the help centre's search client against a fake site that records each request and answers
 * it. A test stores a site record, usually with a session cookie too, and only then makes a
 * client, which gets neither as an argument. Each call returns a promise that the test waits to
 * settle before it reads the answer or the recorded requests. The checks cover the query sent, the
 * path chosen for each kind of site, the answer handed back, failures and the log.
 */
#include "../session/RestSiteTest.h"

#include "portals/KbRestApi.h"
#include "site/CookieStore.h"

#include <QNetworkCookie>

#include <string>
#include <vector>

namespace {

using testsite::Reply;

// These paths serve both to pick out recorded requests and to script answers, so they must match
// what the client sends exactly.
const char *kServerArticles = "/rest/servicedesk/knowledgebase/latest/articles/shared/search";
const char *kCloudArticles = "/rest/servicedeskapi/knowledgebase/article";
const char *kRequestTypes = "/rest/servicedesk/search/1/search/request-type";

// The help centre's search client against the fake site, signed in with a live session.
class KbRestApiIntegrationTest : public RestSiteTest {
protected:
    // The session is created on the same fake site that the record points to; a session made on
    // another one would be unknown there. The cookie is saved through a temporary store, so the
    // client has to find it by way of what was saved, not through this object.
    void signIn(testsite::FakeSite &on, const QString &url)
    {
        storeSite(url);
        on.addUser("jane", "secret");
        QNetworkCookie cookie(testsite::FakeSite::kSessionCookie, QByteArray::fromStdString(on.createSession("jane")));
        // QUrl::host() leaves out the port, as a cookie's domain has none.
        cookie.setDomain(QUrl(url).host());
        cookie.setPath(QStringLiteral("/"));
        CookieStore().saveCookies({cookie});
    }

    // For calls meant to succeed only. GoogleTest's ASSERT macros need a function returning void,
    // so a failure is recorded with EXPECT and a default Json goes back, letting the caller's own
    // checks run on.
    platform::Json answerOf(const RestPromise &call)
    {
        EXPECT_TRUE(settled(call));
        EXPECT_TRUE(call.isFulfilled()) << (call.error() ? call.error()->httpErrorMassage.value_or(QString()).toStdString() : std::string());
        return call.value() ? *call.value() : platform::Json();
    }

    QStringList titlesOf(const platform::Json &list)
    {
        QStringList titles;
        // An entry without a title adds an empty string, so the list keeps its length and a
        // comparison shows the gap.
        for (const platform::Json &entry : list.elements())
            titles.append(entry["title"].string().value_or(QString()));
        return titles;
    }

    // Made after the test's services and site record are in place, as a screen makes its own.
    static KbRestApi api() { return KbRestApi(); }
};

TEST_F(KbRestApiIntegrationTest, TheSearchTextTravelsAsOneEncodedQueryValue)
{
    signIn(site, serverUrl());
    struct Case {
        QString page;
        QString text;
        std::string articles;
        std::string requestTypes;
    };
    // A space must become %20 and a typed plus %2B, since many servers read a bare plus as a
    // space. Unencoded, the fourth text would end the query at "a+b=c" and add a second
    // pageNumber. A null text still sends "query=". In the last case ü becomes its two UTF-8
    // bytes, %C3%BC, and the percent sign is encoded once, to %25.
    const std::vector<Case> cases = {
        {u"1"_qs, u"printer ink"_qs, "resultsPerPage=20&pageNumber=1&query=printer%20ink",
         "resultLimit=10&query=printer%20ink"},
        {u"2"_qs, u"R&D"_qs, "resultsPerPage=20&pageNumber=2&query=R%26D", "resultLimit=10&query=R%26D"},
        {u"1"_qs, u"C++"_qs, "resultsPerPage=20&pageNumber=1&query=C%2B%2B", "resultLimit=10&query=C%2B%2B"},
        {u"1"_qs, u"a+b=c&pageNumber=9"_qs, "resultsPerPage=20&pageNumber=1&query=a%2Bb%3Dc%26pageNumber%3D9",
         "resultLimit=10&query=a%2Bb%3Dc%26pageNumber%3D9"},
        {u"1"_qs, QString(), "resultsPerPage=20&pageNumber=1&query=", "resultLimit=10&query="},
        {u"1"_qs, u"100% ünïcode #1"_qs, "resultsPerPage=20&pageNumber=1&query=100%25%20%C3%BCn%C3%AFcode%20%231",
         "resultLimit=10&query=100%25%20%C3%BCn%C3%AFcode%20%231"},
    };
    for (const Case &c : cases) {
        // Requests pile up on the site across rounds; without this the second round would find two
        // article searches and fail the size check.
        site.clearRequests();
        answerOf(api().getKBArticles(&context, c.page, c.text));
        answerOf(api().getRequestTypes(&context, c.text));
        const auto articles = site.requestsTo(kServerArticles);
        const auto types = site.requestsTo(kRequestTypes);
        // Fatal, because the lines below index the first element.
        ASSERT_EQ(articles.size(), 1u) << c.text.toStdString();
        ASSERT_EQ(types.size(), 1u) << c.text.toStdString();
        EXPECT_EQ(articles[0].method, "GET");
        EXPECT_EQ(articles[0].query, c.articles);
        EXPECT_EQ(articles[0].header("X-ExperimentalApi"), "opt-in");
        EXPECT_EQ(types[0].query, c.requestTypes);
        EXPECT_EQ(types[0].header("X-ExperimentalApi"), "") << "only the article search asks for it";
        EXPECT_TRUE(articles[0].body.empty());
    }
}

// The same page argument means something else here: it is sent as the start offset, so "50" gives
// start=50, the second batch at limit=50, where the other kind of site gets pageNumber and 20
// results.
TEST_F(KbRestApiIntegrationTest, ACloudSiteIsAskedByOffsetOnItsOwnPath)
{
    testsite::FakeSite &cloud = cloudSite();
    signIn(cloud, cloudUrl());
    answerOf(api().getKBArticles(&context, u"0"_qs, u"printer ink"_qs));
    answerOf(api().getKBArticles(&context, u"50"_qs, u"printer ink"_qs));
    const auto articles = cloud.requestsTo(kCloudArticles);
    ASSERT_EQ(articles.size(), 2u);
    EXPECT_EQ(articles[0].target, std::string(kCloudArticles) + "?limit=50&start=0&query=printer%20ink");
    EXPECT_EQ(articles[1].query, "limit=50&start=50&query=printer%20ink");
    EXPECT_EQ(articles[0].header("X-ExperimentalApi"), "opt-in");
    EXPECT_TRUE(cloud.requestsTo(kServerArticles).empty());

    answerOf(api().getRequestTypes(&context, u"ink"_qs));
    EXPECT_EQ(cloud.requestsTo(kRequestTypes).size(), 1u) << "one request-type search for both kinds of site";
}

TEST_F(KbRestApiIntegrationTest, TheSiteFindsWhatWasTypedAndMarksTheMatches)
{
    signIn(site, serverUrl());
    const platform::Json printer = answerOf(api().getKBArticles(&context, u"1"_qs, u"printer ink"_qs));
    // Each matching word carries its own pair of markers, so one article holds two marked words.
    EXPECT_EQ(printer["total"].intValue(), 1);
    EXPECT_EQ(titlesOf(printer["results"]), QStringList{u"How to replace @@@hl@@@printer@@@endhl@@@ @@@hl@@@ink@@@endhl@@@"_qs})
        << "the markers reach the caller unchanged";
    // Were "&" or "+" sent raw, the site would have searched for something else.
    EXPECT_EQ(titlesOf(answerOf(api().getKBArticles(&context, u"1"_qs, u"R&D"_qs))["results"]),
              QStringList{u"@@@hl@@@R&D@@@endhl@@@ lab access"_qs});
    EXPECT_EQ(titlesOf(answerOf(api().getKBArticles(&context, u"1"_qs, u"C++"_qs))["results"]),
              QStringList{u"Installing @@@hl@@@C++@@@endhl@@@ build tools"_qs});

    const platform::Json types = answerOf(api().getRequestTypes(&context, u"printer"_qs));
    ASSERT_EQ(types["requestTypes"].size(), 2);
    EXPECT_EQ(types["requestTypes"][0]["cvId"].intValue(), 1);
}

TEST_F(KbRestApiIntegrationTest, OnlyA2xxAnswerFulfils)
{
    signIn(site, serverUrl());
    site.script("GET", kServerArticles, Reply::json(R"({"errorMessage":"gone"})", 404), 1);
    // Kept as a promise, not passed through answerOf, which would record the expected rejection as
    // a failure.
    const RestPromise missing = api().getKBArticles(&context, u"1"_qs, u"x"_qs);
    ASSERT_TRUE(settled(missing));
    ASSERT_TRUE(missing.isRejected());
    EXPECT_EQ(missing.error()->statusCode, 404);

    // An empty object is still an answer: the call fulfils, and having nothing in it is left to
    // the caller.
    site.script("GET", kRequestTypes, Reply::json("{}"), 1);
    const platform::Json empty = answerOf(api().getRequestTypes(&context, u"x"_qs));
    EXPECT_TRUE(empty.isObject());
    EXPECT_EQ(empty.size(), 0);

    // Status 200 alone does not fulfil; the body must parse as JSON too.
    site.script("GET", kRequestTypes, Reply::html("<html>maintenance</html>", 200), 1);
    const RestPromise notJson = api().getRequestTypes(&context, u"x"_qs);
    ASSERT_TRUE(settled(notJson));
    EXPECT_TRUE(notJson.isRejected()) << "a page that is no JSON";
}

TEST_F(KbRestApiIntegrationTest, TheLogNamesTheAddressAsTypedAndTheSessionGoesAlong)
{
    signIn(site, serverUrl());
    answerOf(api().getKBArticles(&context, u"1"_qs, u"printer ink"_qs));
    answerOf(api().getRequestTypes(&context, u"printer ink"_qs));
    // The log holds the text with its plain space, while the request itself carries %20.
    EXPECT_TRUE(logText().contains(u"Get KB articles Through Rest Api :"_qs + u" "_qs + serverUrl()
                                   + u"/rest/servicedesk/knowledgebase/latest/articles/shared/search"
                                     "?resultsPerPage=20&pageNumber=1&query=printer ink"_qs))
        << logText().toStdString();
    EXPECT_TRUE(logText().contains(u"Get Request List articles Through Rest Api :"_qs + u" "_qs + serverUrl()
                                   + u"/rest/servicedesk/search/1/search/request-type?resultLimit=10&query=printer ink"_qs));
    for (const auto &request : site.requests())
        EXPECT_NE(request.header("Cookie").find("JSESSIONID="), std::string::npos) << request.target;
}

TEST_F(KbRestApiIntegrationTest, WithoutASessionTheSiteRefuses)
{
    // The record is still needed, as it tells the client which address to ask; only the cookie is
    // left out.
    storeSite(serverUrl());
    const RestPromise answer = api().getKBArticles(&context, u"1"_qs, u"x"_qs);
    ASSERT_TRUE(settled(answer));
    ASSERT_TRUE(answer.isRejected());
    // The status shows that the site was reached and refused, which a failed connection would not
    // give.
    EXPECT_EQ(answer.error()->statusCode, 401) << logText().toStdString();
}

} // namespace
