#include "session/RestSiteTest.h"

#include "details/DetailScreenSharedWithRestApi.h"
#include "session/RequestWrite.h"
#include "session/RequestWrites.h"
#include "site/Bundle.h"

namespace {

using testsite::Reply;

class DetailScreenSharedWithRestApiTest : public RestSiteTest {
protected:
    void SetUp() override
    {
        RestSiteTest::SetUp();
        Bundle::setLanguage(QStringLiteral("en"));
        storeSite(serverUrl());
    }

    // The completions the removal reported, once it had time to report all of them.
    QList<bool> remove(const DetailDataHolder &item, bool isOrganisation)
    {
        QList<bool> reported;
        DetailScreenSharedWithRestApi api;
        api.removeSharedWith(nullptr, QStringLiteral("DESK-1"), item, isOrganisation,
                             [&reported](bool success) { reported.append(success); });
        EXPECT_TRUE(QTest::qWaitFor([&reported] { return !reported.isEmpty(); }, 10000));
        QTest::qWait(50);
        return reported;
    }

    static DetailDataHolder person(std::optional<QString> key, std::optional<QString> accountId)
    {
        DetailDataHolder item;
        item.id = std::move(key);
        item.accountId = std::move(accountId);
        item.title = QStringLiteral("Ann");
        return item;
    }
};

TEST_F(DetailScreenSharedWithRestApiTest, SuccessIsReportedOnceAndLogged)
{
    EXPECT_EQ(remove(person(QStringLiteral("u1"), std::nullopt), false), QList<bool>{true});
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("] : Get Delete Participants Rest Api:  ") + serverUrl()
                             + QStringLiteral("/rest/servicedesk/1/servicedesk/customer/participant/removeParticipant/DESK-1")));
    EXPECT_TRUE(log.contains(QStringLiteral("] : ======> Delete Participants Rest Api Response Success: ")));
}

TEST_F(DetailScreenSharedWithRestApiTest, FailureIsLoggedWithItsBodyAndReportedOnce)
{
    site.script("PUT", "/rest/servicedesk/1/customer/participants/DESK-1/removeOrganisation", Reply::empty(500));
    DetailDataHolder organisation;
    organisation.id = QStringLiteral("7");
    EXPECT_EQ(remove(organisation, true), QList<bool>{false});
    const QString log = logText();
    EXPECT_EQ(log.count(QStringLiteral("] : ======> Response Error : ")), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("\"organisationId\":\"7\"")));
}

TEST_F(DetailScreenSharedWithRestApiTest, ARemovalNamingNobodyIsNeverSent)
{
    // A cloud participant without an account id.
    storeSite(cloudUrl());
    EXPECT_EQ(remove(person(QStringLiteral("u1"), std::nullopt), false), QList<bool>{false});
    EXPECT_TRUE(cloudSite().requestsTo("/rest/servicedesk/1/customer/participants/DESK-1/removeParticipant").empty());
}

// The removal is the session's: its screen (and the API with it) going before the answer cuts
// nothing; sign-out would ask while it runs, and the request's screens hear how it ended, with
// the site's words.
TEST_F(DetailScreenSharedWithRestApiTest, ARemovalOutlivesItsScreenAndIsHeardByTheRequestsKey)
{
    const std::string path = "/rest/servicedesk/1/servicedesk/customer/participant/removeParticipant/DESK-1";
    RequestWrites *writes = RequestWrites::session();
    ASSERT_TRUE(writes);
    QString heard;
    QObject listener;
    QObject::connect(writes, &RequestWrites::settled, &listener, [&](RequestWrite *write) {
        if (write->requestKey() == QStringLiteral("DESK-1") && write->kind() == RequestWrites::Kind::Participant)
            heard = write->outcome() == RequestWrites::Outcome::Refused ? write->siteWords() : QStringLiteral("other");
    });
    site.hold("POST", path);
    site.script("POST", path, Reply::json(R"({"errorMessage":"Ann stays"})", 400), 1);
    QList<bool> reported;
    auto *api = new DetailScreenSharedWithRestApi;
    api->removeSharedWith(nullptr, QStringLiteral("DESK-1"), person(QStringLiteral("u1"), std::nullopt), false,
                          [&reported](bool success) { reported.append(success); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.heldAnswers("POST", path) == 1; }, 5000));
    delete api;
    EXPECT_EQ(writes->running(), 1) << "sign-out asks while it runs";
    site.release("POST", path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return writes->running() == 0; }, 10000));
    EXPECT_EQ(heard, QStringLiteral("Ann stays"));
    EXPECT_EQ(reported, QList<bool>{false});
    EXPECT_EQ(site.requestsTo(path).size(), 1u);
}

} // namespace
