/*
 * Puts the five requests of the two picker clients through the same checks against the fake site.
 * calls() pairs the method and path the site should see with a closure that sends the request, and
 * both tests loop over that table. One test compares what the site recorded and then repeats the
 * calls with no site stored; the other sends each call twice under separate handles and cancels
 * the first. Signing in comes before any sending, since that is what stores the site and the
 * session.
 */
#include "PickerSiteTest.h"

#include "form/fields/people/InsightRestApi.h"
#include "form/fields/people/UserPickerRestApi.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using testsite::Reply;

// What the five calls of the two picker clients share, each given its owner's handle.
class PickerRestApiIntegrationTest : public PickerSiteTest {
protected:
    // The method and path serve twice: as the expected request in the first test, and as the key
    // under which the second test scripts its hanging answer.
    struct Call {
        const char *what;
        std::string method, path;
        std::function<RestPromise(const SentRequest &)> send;
    };

    // Clients made when called, after the site record is stored, as a pop-up makes its own.
    std::vector<Call> calls()
    {
        // Copied into the closures by [=], so the returned table stays usable after calls() ends.
        // The closures hold this as a plain pointer, so the table must not outlive the fixture.
        const QString t12 = QStringLiteral("12"), f = QStringLiteral("10010");
        return {
            {"user search", "GET", "/rest/servicedesk/1/customer/user-search",
             [=, this](const SentRequest &sent) {
                 return UserPickerRestApi().getUserPickerValues(&context, u"2"_qs, {}, u"customfield_1"_qs, {}, {}, sent);
             }},
            {"autocomplete", "POST", "/rest/servicedesk/cmdb/1/customer/portal/7/request/12/field/customfield_5/autocomplete",
             [=, this](const SentRequest &sent) {
                 return UserPickerRestApi().getCmdbObjectPickerValues(&context, u"7"_qs, t12, u"customfield_5"_qs,
                                                                      std::nullopt, {}, sent);
             }},
            {"default value", "GET", "/rest/insight_servicedesk/1.0/servicedesk/10010/12/defaultValue",
             [=, this](const SentRequest &sent) { return InsightRestApi().getInsightDefaultValue(&context, f, t12, sent); }},
            {"service-desk search", "POST", "/rest/insight_servicedesk/1.0/sd/12/objects",
             [=, this](const SentRequest &sent) {
                 return InsightRestApi().getInsightObjectsServiceDesk(&context, json(R"({"resourcePathServiceDesk":"sd"})"),
                                                                      t12, u"10000"_qs, f, std::nullopt, std::nullopt, sent);
             }},
            {"object search", "GET", "/rest/insight/1.0/servicedesk/12/objects",
             [=, this](const SentRequest &sent) {
                 return InsightRestApi().getInsightObjects(&context, std::nullopt, t12, std::nullopt, f, sent);
             }},
        };
    }
};

TEST_F(PickerRestApiIntegrationTest, EveryCallGoesWithTheSessionAndRejectsAtOnceWithoutASite)
{
    signIn(site, serverUrl());
    for (const Call &call : calls()) {
        SCOPED_TRACE(call.what);
        // Cleared for each call, because onlyRequest() expects exactly one recorded request.
        site.clearRequests();
        const RestPromise answer = call.send(SentRequest());
        ASSERT_TRUE(settled(answer));
        EXPECT_TRUE(answer.isFulfilled());
        const testsite::RecordedRequest sent = onlyRequest(site);
        EXPECT_EQ(sent.method, call.method);
        EXPECT_EQ(path(sent.target), call.path);
        EXPECT_TRUE(site.hasSession(sent)) << sent.header("Cookie");
    }

    // An empty address leaves nowhere to send to. The requests are cleared once, before the loop,
    // so the empty check at the end covers all five calls.
    storeSite(QString());
    site.clearRequests();
    for (const Call &call : calls()) {
        SCOPED_TRACE(call.what);
        const RestPromise answer = call.send(SentRequest());
        // Checked without waiting: the promise must already be rejected when send() returns. The
        // missing status code shows that no HTTP answer was involved.
        ASSERT_TRUE(answer.isRejected()) << "rejected before anything is sent";
        EXPECT_FALSE(answer.error()->statusCode.has_value());
    }
    EXPECT_TRUE(site.requests().empty());
}

TEST_F(PickerRestApiIntegrationTest, TheOwnerCancelsExactlyItsOwnCall)
{
    signIn(site, serverUrl());
    for (const Call &call : calls()) {
        SCOPED_TRACE(call.what);
        site.clearScripts();
        site.clearRequests();
        Reply late = Reply::json("[]");
        late.hang = true;
        // The count of 1 spends the hanging answer on the first call, so the identical second call
        // gets the site's ordinary one.
        site.script(call.method, call.path, late, 1);
        const SentRequest mine;
        const SentRequest theirs;
        const RestPromise cancelled = call.send(mine);
        // The second call goes once the first holds the hanging answer.
        ASSERT_TRUE(QTest::qWaitFor([&] { return site.requests().size() == 1; }, 10000));
        const RestPromise kept = call.send(theirs);
        // The handles must differ before the cancel can prove anything: both calls share method
        // and path, so only the ids tell them apart.
        ASSERT_NE(mine.id(), 0u);
        ASSERT_NE(mine.id(), theirs.id());
        EXPECT_TRUE(mine.cancel());
        ASSERT_TRUE(settled(cancelled));
        ASSERT_TRUE(cancelled.isRejected());
        EXPECT_FALSE(cancelled.error()->statusCode.has_value());
        ASSERT_TRUE(settled(kept));
        EXPECT_TRUE(kept.isFulfilled());
        EXPECT_FALSE(mine.cancel()) << "nothing left to cancel";
    }
}

} // namespace
