#include "session/RestSiteTest.h"

#include "FormEngineFixture.h"

#include <QTest>

#include <algorithm>

namespace {

using platform::Json;
using testsite::Reply;

// The edit form of request SD-12 of the fake site, laid out from the request-editing
// add-on's answers.
class EditFormIntegrationTest : public RestSiteTest {
protected:
    void SetUp() override
    {
        RestSiteTest::SetUp();
        storeSite(serverUrl());
        engine = std::make_unique<LayoutEngine>();
        for (const char *view : {"textFieldView", "singleSelect", "userPicker", "datePicker"})
            makers.install(QString::fromLatin1(view), [](const FieldViewMakers::Request &request) {
                return std::make_shared<ProbeRecord>(request);
            });
        engine->viewMakers = &makers;
        engine->isEdit = true;
        engine->paramArray = Json::object()
                                 .set("issueKey", Json("SD-12"))
                                 .set("comment", Json(true))
                                 .set("user", Json("jdoe"));
    }

    void TearDown() override
    {
        engine.reset();
        RestSiteTest::TearDown();
    }

    // Lays out the edit form and waits for its answers; what the completion heard.
    std::optional<std::optional<HttpErrorHandler>> layOut(const char *configuration)
    {
        std::optional<std::optional<HttpErrorHandler>> outcome;
        bool ok = false;
        const Json config = Json::parse(QByteArray(configuration), &ok);
        EXPECT_TRUE(ok);
        const Json portalFields = Json::parse(
            R"([{"fieldId":"summary","fieldType":"summary","displayed":true,"required":true}])");
        engine->buildFieldViews(config, QStringLiteral("SD-12"), QStringLiteral("jdoe"), nullptr, portalFields,
                                std::nullopt, Json::object(), Json::object(), Json::array(), QStringLiteral("7"),
                                QStringLiteral("10"), QStringLiteral("3"),
                                [&](const std::optional<HttpErrorHandler> &failure) { outcome = failure; });
        // No outcome is returned as such, for the caller to report.
        (void)QTest::qWaitFor([&] { return outcome.has_value(); }, 10000);
        return outcome;
    }

    QStringList ids() const
    {
        QStringList out;
        for (const auto &record : engine->records())
            out << record->id();
        return out;
    }

    FieldViewMakers makers;
    std::unique_ptr<LayoutEngine> engine;
};

TEST_F(EditFormIntegrationTest, TheConfiguredFieldsOfTheRequestInTheirOrderAndTheSaveBody)
{
    const auto outcome = layOut(R"({"fields":[{"fieldId":"summary"},{"fieldId":"priority"},{"fieldId":"customfield_1"}]})");
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(*outcome);

    const auto requests = site.requests();
    ASSERT_EQ(requests.size(), 2u);
    const auto meta = std::find_if(requests.begin(), requests.end(), [](const auto &r) { return r.method == "GET"; });
    const auto configs = std::find_if(requests.begin(), requests.end(), [](const auto &r) { return r.method == "POST"; });
    ASSERT_NE(meta, requests.end());
    ASSERT_NE(configs, requests.end());
    EXPECT_EQ(meta->target, "/rest/jsdutils/1.0/issue/SD-12/createmeta");
    EXPECT_EQ(configs->target, "/rest/jsdutils/1.0/issue");
    EXPECT_EQ(configs->body, R"({"issueKey":"SD-12","user":"jdoe","fields":["summary","priority","customfield_1"]})");

    ASSERT_EQ(ids(), (QStringList{QStringLiteral("summary"), QStringLiteral("priority"), QStringLiteral("customfield_1")}));
    engine->stackView->at(1)->setValue(Json::object().set("value", Json("2")).set("label", Json("High")));
    engine->stackView->at(2)->setValue(Json::array()
                                           .append(Json::object().set("Id", Json("u1")))
                                           .append(Json::object().set("Id", Json("u2"))));
    const auto bodies = engine->validateAndCollectValues(true);
    ASSERT_TRUE(bodies);
    EXPECT_EQ(bodies->rest.dump(),
              QByteArray(R"({"issueKey":"SD-12","comment":true,"user":"jdoe","fields":)"
                         R"({"summary":"Printer on floor 3 is jammed","priority":{"id":"2"},"customfield_1":"u1,u2"}})"));
}

TEST_F(EditFormIntegrationTest, AFailedEditCallIsTheOutcomeAndNothingIsLaidOut)
{
    for (const char *failing : {"GET", "POST"}) {
        SCOPED_TRACE(failing);
        engine->stackView->clear();
        site.clearRequests();
        if (std::string(failing) == "GET")
            site.script("GET", "/rest/jsdutils/1.0/issue/SD-12/createmeta", Reply::json(R"({"errorMessage":"x"})", 500), 1);
        else
            site.script("POST", "/rest/jsdutils/1.0/issue", Reply::json(R"({"errorMessage":"x"})", 500), 1);
        const auto outcome = layOut(R"({"fields":[{"fieldId":"summary"},{"fieldId":"priority"}]})");
        ASSERT_TRUE(outcome);
        ASSERT_TRUE(*outcome);
        EXPECT_EQ((*outcome)->statusCode.value_or(0), 500);
        EXPECT_EQ(engine->stackView->count(), 0) << "the portal fields' defaults would overwrite the request";
    }
}

TEST_F(EditFormIntegrationTest, WithoutConfiguredFieldsThePortalFieldsAtOnce)
{
    for (const char *configuration : {R"({})", R"({"fields":[]})", R"({"editable":true})"}) {
        engine->stackView->clear();
        site.clearRequests();
        const auto outcome = layOut(configuration);
        ASSERT_TRUE(outcome);
        EXPECT_FALSE(*outcome);
        EXPECT_EQ(ids(), QStringList{QStringLiteral("summary")}) << configuration;
        EXPECT_TRUE(site.requests().empty());
    }
}

TEST_F(EditFormIntegrationTest, EmptyAnswersLayOutThePortalFieldsOnce)
{
    site.script("POST", "/rest/jsdutils/1.0/issue", Reply::json("[]"));
    const auto outcome = layOut(R"({"fields":[{"fieldId":"summary"}]})");
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(*outcome);
    QTest::qWait(50);
    EXPECT_EQ(ids(), QStringList{QStringLiteral("summary")});
}

} // namespace
