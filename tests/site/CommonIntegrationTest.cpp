/*
 * Sends the edit-config request of Common to a local fake site and checks three results of it
 * together: the returned answer, the completion callback and the lines written to the log. One
 * test follows a success, the other a 404, since the two ways of reporting must agree in both.
 */
#include "support/SiteTest.h"

#include "site/Common.h"
#include "site/CoreDataStack.h"
#include "site/LogFile.h"

#include <QFile>
#include <QTest>

namespace {

using platform::Json;
using testsite::Reply;

class CommonIntegrationTest : public SiteTest {
protected:
    void TearDown() override
    {
        CoreDataStack::closeAll();
        SiteTest::TearDown();
    }
    // Reads the whole current log, or gives an empty text when it can't be opened; the tests
    // therefore look for expected lines with contains().
    static QString logText()
    {
        QFile file(LogFile::shared().currentLogPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    QObject context;
};

TEST_F(CommonIntegrationTest, EditConfigIsAskedForByEncodedIdsAndASuccessIsNoErrorGroup)
{
    Common common;
    common.entityInfo->url = serverUrl();
    // The outer optional tells whether the callback has run, the inner one whether it was given an
    // answer. A failure calls it with an empty inner value, which a single optional could not tell
    // from not being called.
    std::optional<std::optional<Json>> completed;
    const auto answer = common.getRequestEditConfig(&context, QStringLiteral("10 000"), QStringLiteral("R&D/7"),
                                                    [&](const std::optional<Json> &json) { completed = json; });
    // Waits for both the answer and the callback, so the checks don't depend on which of them
    // comes first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answer.isPending() && completed.has_value(); }, 10000));
    ASSERT_TRUE(answer.isFulfilled());
    EXPECT_EQ((*answer.value())["projectId"].stringValue(), QStringLiteral("10 000"));
    EXPECT_EQ((*answer.value())["requestTypeId"].stringValue(), QStringLiteral("R&D/7"));
    ASSERT_TRUE(completed->has_value());
    EXPECT_EQ(**completed, *answer.value());

    const auto received = site.requests();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "GET");
    // The slash in "R&D/7" has to be sent as %2F, or it would split the id into two path segments;
    // the space and the ampersand are encoded likewise.
    EXPECT_EQ(received[0].target, "/rest/jsdutils/1.0/request-edit-config/10%20000/R%26D%2F7");

    const QString log = logText();
    // The log line holds the address with the ids as they were passed in, not in the encoded form
    // that was sent.
    EXPECT_TRUE(log.contains(QStringLiteral("] : getEdit request Rest API : ") + serverUrl()
                             + QStringLiteral("/rest/jsdutils/1.0/request-edit-config/10 000/R&D/7")));
    EXPECT_TRUE(log.contains(QStringLiteral("] : ======> Response Success : status: 200")));
    EXPECT_FALSE(log.contains(QStringLiteral("Response Error")));
}

TEST_F(CommonIntegrationTest, AFailedEditConfigRejectsLogsAndCompletesWithNothing)
{
    Common common;
    common.entityInfo->url = serverUrl();
    // The scripted reply has a JSON body along with its 404, so the test can check that the body
    // reaches both the error and the log.
    site.script("GET", "/rest/jsdutils/1.0/request-edit-config/1/2", Reply::json(R"({"errorMessage":"No add-on"})", 404));
    std::optional<std::optional<Json>> completed;
    const auto answer = common.getRequestEditConfig(&context, QStringLiteral("1"), QStringLiteral("2"),
                                                    [&](const std::optional<Json> &json) { completed = json; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answer.isPending() && completed.has_value(); }, 10000));
    ASSERT_TRUE(answer.isRejected());
    EXPECT_EQ(answer.error()->statusCode, 404);
    EXPECT_EQ(answer.error()->json, QByteArray(R"({"errorMessage":"No add-on"})"));
    // The callback has run, as the wait above requires, but with no JSON in it.
    EXPECT_FALSE(completed->has_value());
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("] : ======> Response Error StatusCode : 404")));
    EXPECT_TRUE(log.contains(QStringLiteral("] : ======> Response Error Message : {\"errorMessage\":\"No add-on\"}")));
}

} // namespace
