/*
 * Runs the edit path of a LayoutEngine against a fake HTTP site: a configuration naming fields
 * goes in, two calls go out, and the tests check the outcome, the records laid out and the body
 * collected for saving. SetUp gives the engine probe records in place of real field views, and
 * layOut starts it and runs the event loop until the completion is heard. Engine and site live for
 * a whole test, so tests that loop over cases clear the record stack and the request log at the
 * top of each round.
 */
#include "session/RestSiteTest.h"

#include "FormEngineFixture.h"

#include <QTest>

#include <algorithm>
#include <vector>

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
        // These three members head the save body that the first test compares as text, in this
        // order and with the fields after them, so a change here changes that expected string.
        engine->paramArray = Json::object()
                                 .set("issueKey", Json("SD-12"))
                                 .set("comment", Json(true))
                                 .set("user", Json("jdoe"));
    }

    void TearDown() override
    {
        // The engine goes before the base class takes down its part, the reverse of the order in
        // SetUp.
        engine.reset();
        RestSiteTest::TearDown();
    }

    // Lays out the edit form and waits for its answers; what the completion heard.
    std::optional<CreateFunc::EditFormOutcome> layOut(const char *configuration)
    {
        // Filled by the completion while qWaitFor runs the event loop for up to 10 seconds. Still
        // empty afterwards means that the completion was not heard, so callers assert on it before
        // reading it.
        std::optional<CreateFunc::EditFormOutcome> outcome;
        bool ok = false;
        const Json config = Json::parse(QByteArray(configuration), &ok);
        // EXPECT and not ASSERT, because the fatal form returns without a value, which a function
        // with a result cannot do.
        EXPECT_TRUE(ok);
        // The portal's own field list goes along on every call. Rounds that fail or have nothing
        // to edit expect an empty stack, which shows that this list does not stand in for the
        // request's fields.
        const Json portalFields = Json::parse(
            R"([{"fieldId":"summary","fieldType":"summary","displayed":true,"required":true}])");
        engine->buildFieldViews(config, QStringLiteral("SD-12"), QStringLiteral("jdoe"), nullptr, portalFields,
                                QStringLiteral("7"), QStringLiteral("10"), QStringLiteral("3"),
                                [&](const CreateFunc::EditFormOutcome &heard) { outcome = heard; });
        // No outcome is returned as such, for the caller to report.
        (void)QTest::qWaitFor([&] { return outcome.has_value(); }, 10000);
        return outcome;
    }

    // Ids in record order, so that one comparison covers both which fields were laid out and how
    // they are arranged.
    QStringList ids() const
    {
        QStringList out;
        for (const auto &record : engine->records())
            out << record->id();
        return out;
    }

    // The engine holds the address of this member, so it is declared before the engine and
    // outlives it.
    FieldViewMakers makers;
    std::unique_ptr<LayoutEngine> engine;
};

// Only priority and customfield_1 are given values by the test. The summary text in the save body
// is therefore the one that the layout brought in.
TEST_F(EditFormIntegrationTest, TheConfiguredFieldsOfTheRequestInTheirOrderAndTheSaveBody)
{
    const auto outcome = layOut(R"({"fields":[{"fieldId":"summary"},{"fieldId":"priority"},{"fieldId":"customfield_1"}]})");
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->layout, CreateFunc::EditLayout::LaidOut);
    EXPECT_FALSE(outcome->failure);

    const auto requests = site.requests();
    ASSERT_EQ(requests.size(), 2u);
    // The calls are found by method and not by position, so the test does not depend on which of
    // the two arrives first.
    const auto meta = std::find_if(requests.begin(), requests.end(), [](const auto &r) { return r.method == "GET"; });
    const auto configs = std::find_if(requests.begin(), requests.end(), [](const auto &r) { return r.method == "POST"; });
    ASSERT_NE(meta, requests.end());
    ASSERT_NE(configs, requests.end());
    EXPECT_EQ(meta->target, "/rest/jsdutils/1.0/issue/SD-12/createmeta");
    EXPECT_EQ(configs->target, "/rest/jsdutils/1.0/issue");
    EXPECT_EQ(configs->body, R"({"issueKey":"SD-12","user":"jdoe","fields":["summary","priority","customfield_1"]})");

    // Fatal, because the next statements index the second and third record.
    ASSERT_EQ(ids(), (QStringList{QStringLiteral("summary"), QStringLiteral("priority"), QStringLiteral("customfield_1")}));
    // Of the chosen option only the value reaches the body: value "2" with label "High" is sent as
    // {"id":"2"}. The two users below are joined by their Id into the single text "u1,u2".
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

// Each of the two calls fails in its own round while the other keeps the site's answer, so either
// failure alone has to end the layout.
TEST_F(EditFormIntegrationTest, AFailedEditCallIsTheOutcomeAndNothingIsLaidOut)
{
    for (const char *failing : {"GET", "POST"}) {
        SCOPED_TRACE(failing);
        engine->stackView->clear();
        site.clearRequests();
        // Wrapped in std::string to compare the text; == on two char pointers would compare
        // addresses.
        if (std::string(failing) == "GET")
            site.script("GET", "/rest/jsdutils/1.0/issue/SD-12/createmeta", Reply::json(R"({"errorMessage":"x"})", 500), 1);
        else
            site.script("POST", "/rest/jsdutils/1.0/issue", Reply::json(R"({"errorMessage":"x"})", 500), 1);
        const auto outcome = layOut(R"({"fields":[{"fieldId":"summary"},{"fieldId":"priority"}]})");
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->layout, CreateFunc::EditLayout::Failed);
        ASSERT_TRUE(outcome->failure);
        // A failure without a status counts as 0 and fails the comparison instead of throwing.
        EXPECT_EQ(outcome->failure->statusCode.value_or(0), 500);
        EXPECT_EQ(engine->stackView->count(), 0) << "the portal fields' defaults would overwrite the request";
    }
}

// The portal form in place of the request's own would record its defaults as chosen, and
// the save would write them over what the request holds.
TEST_F(EditFormIntegrationTest, WithoutConfiguredFieldsOrTheirDescriptionNothingIsLaidOut)
{
    struct Case {
        const char *configuration;
        const char *metadata;       // scripted answer of the edit metadata, or null for the site's
        const char *configurations; // likewise for the field configurations
        bool asks;                  // the two calls go out
    };
    // The first four configurations name no field as an object with a fieldId (the fourth lists
    // bare strings), so no call goes out. The last two name one, but one of the two answers is an
    // empty list. That is a successful answer, hence NothingToEdit and not Failed.
    const std::vector<Case> cases = {
        {R"({})", nullptr, nullptr, false},
        {R"({"fields":[]})", nullptr, nullptr, false},
        {R"({"editable":true})", nullptr, nullptr, false},
        {R"({"fields":["summary","priority"]})", nullptr, nullptr, false},
        {R"({"fields":[{"fieldId":"summary"}]})", nullptr, "[]", true},
        {R"({"fields":[{"fieldId":"summary"}]})", "[]", nullptr, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.configuration);
        engine->stackView->clear();
        site.clearRequests();
        if (c.metadata)
            site.script("GET", "/rest/jsdutils/1.0/issue/SD-12/createmeta", Reply::json(c.metadata), 1);
        if (c.configurations)
            site.script("POST", "/rest/jsdutils/1.0/issue", Reply::json(c.configurations), 1);
        const auto outcome = layOut(c.configuration);
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->layout, CreateFunc::EditLayout::NothingToEdit);
        EXPECT_FALSE(outcome->failure);
        // Lets the event loop run a little longer, so that a record or value arriving after the
        // outcome would still be caught below.
        QTest::qWait(20);
        EXPECT_EQ(engine->stackView->count(), 0);
        EXPECT_EQ(engine->dictionary.size(), 0) << engine->dictionary.toText().toStdString();
        EXPECT_EQ(site.requests().empty(), !c.asks);
    }
}

} // namespace
