#include "session/RestSiteTest.h"

#include "form/engine/CreateFunc.h"
#include "form/engine/FieldViewMakers.h"
#include "form/fields/datafeed/NFeedFieldRecord.h"
#include "form/fields/datafeed/NFeedOptionQuery.h"
#include "form/fields/datafeed/NFeedOptionReply.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace {

using platform::Json;
using testsite::RecordedRequest;
using testsite::Reply;

constexpr const char *kNFeedFieldRecordOptionsPath = "/rest/nfeed/3.0/nFeed/field/input/options";

// The smallest data-feed field: it loads through the base and notes what the base hands it.
class ProbeFeedRecord : public NFeedFieldRecord {
public:
    explicit ProbeFeedRecord(const QString &id = QStringLiteral("customfield_1"))
        : NFeedFieldRecord(id, Json::object(), QStringLiteral("nFeedsingleSelect"))
    {
    }
    std::optional<QString> descriptionHtml() const override { return std::nullopt; }

    QStringList applied;
    int failures = 0;
    QStringList opened;

protected:
    Request requestOptions(const std::optional<Json> &values) override
    {
        NFeedOptionQuery::Input input;
        input.fieldId = id();
        input.values = values.value_or(Json());
        input.directParentIds = Json::fromStringList({QStringLiteral("parent")});
        return {nFeedApi.nFeedOptionApi(this, NFeedOptionQuery::build(NFeedOptionQuery::Caller::Field, input)),
                &NFeedOptionReply::readServer};
    }
    void applyOptions(const NFeedOptionPage &page) override
    {
        QStringList ids;
        for (const NFeedSelectDataHolder &option : page.options)
            ids.append(option.id.value_or(QString()));
        applied.append(ids.join(u','));
    }
    void applyFailure() override { ++failures; }
    void presentOptions() override { opened.append(allFieldsValue.toText()); }
};

Json parentAt(const char *value) { return Json::object().set("parent", Json::fromStringList({QString::fromUtf8(value)})); }

class NFeedFieldRecordIntegrationTest : public RestSiteTest {
protected:
    void SetUp() override
    {
        RestSiteTest::SetUp();
        storeSite(serverUrl());
        // The options for the parent's old value come late; a value "broken" fails.
        site.route("POST", kNFeedFieldRecordOptionsPath, [](const RecordedRequest &request) {
            const auto query = nlohmann::json::parse(request.body, nullptr, false);
            std::string parent;
            if (query.is_object() && query.contains("formData") && query["formData"].contains("parent")
                && !query["formData"]["parent"].empty())
                parent = query["formData"]["parent"][0].get<std::string>();
            if (parent == "broken")
                return Reply::json(R"({"message":"down"})", 500);
            Reply reply = Reply::json(R"({"options":[{"id":")" + parent + R"(","values":["x"]}]})");
            if (parent == "old")
                reply.delayMs = 400;
            return reply;
        });
    }

    // Starts a load whose completion notes its outcome under name.
    void load(ProbeFeedRecord &record, const char *parent, const char *name)
    {
        const QString tag = QString::fromUtf8(name);
        record.nFeedOptionApiWithNFeedStringFieldsValues(parentAt(parent), [this, tag](bool applied) {
            completions.append(tag + (applied ? QStringLiteral(":true") : QStringLiteral(":false")));
        });
    }

    QStringList completions;
};

TEST_F(NFeedFieldRecordIntegrationTest, OnlyTheNewestOfOverlappingLoadsApplies)
{
    ProbeFeedRecord record;
    QList<bool> loading;
    QObject::connect(&record, &NFeedFieldRecord::loadingChanged, &record, [&loading](bool on) { loading.append(on); });

    load(record, "old", "older");
    EXPECT_TRUE(record.isLoading());
    load(record, "new", "newer");
    ASSERT_TRUE(QTest::qWaitFor([&] { return completions.size() == 2; }, 10000));
    EXPECT_EQ(completions, (QStringList{QStringLiteral("newer:true"), QStringLiteral("older:false")}));
    EXPECT_EQ(record.applied, QStringList{QStringLiteral("new")});
    EXPECT_FALSE(record.isLoading());
    EXPECT_EQ(loading, (QList<bool>{true, false}));
    EXPECT_EQ(site.requestsTo(kNFeedFieldRecordOptionsPath).size(), 2u);

    // A failed newest load ends false, applies nothing and ends the loading state.
    load(record, "broken", "failed");
    ASSERT_TRUE(QTest::qWaitFor([&] { return completions.size() == 3; }, 10000));
    EXPECT_EQ(completions.last(), QStringLiteral("failed:false"));
    EXPECT_EQ(record.failures, 1);
    EXPECT_EQ(record.applied.size(), 1);
    EXPECT_FALSE(record.isLoading());
}

TEST_F(NFeedFieldRecordIntegrationTest, ATapOpensTheListWithTheFormsValuesAndAsksForNothing)
{
    CreateFunc engine;
    FieldViewMakers makers;
    makers.install(QStringLiteral("singleSelectnFeed"), [](const FieldViewMakers::Request &request) {
        return std::make_shared<ProbeFeedRecord>(request.fieldId);
    });
    engine.viewMakers = &makers;
    // An item with a parent waits for its value, so nothing is loaded on the way in.
    bool ok = false;
    engine.applyNFeedCloudDependencies(
        Json::parse(R"({"items":[{"itemId":"item-city","name":"City","type":"SELECT",
                     "dependenciesResult":{"itemDependencies":["item-country"]}}]})",
                    &ok),
        QStringLiteral("7"), QStringLiteral("10000"), QStringLiteral("12"), nullptr);
    ASSERT_TRUE(ok);
    ASSERT_EQ(engine.stackView->count(), 1);
    auto *city = dynamic_cast<ProbeFeedRecord *>(engine.stackView->at(0).get());
    ASSERT_TRUE(city);
    engine.nFeedStringFieldsValues.set("item-country", Json::fromStringList({QStringLiteral("FR")}));

    city->action(true);
    EXPECT_EQ(city->opened, QStringList{QStringLiteral(R"({"item-country":["FR"]})")});
    QTest::qWait(50);
    EXPECT_TRUE(site.requests().empty());

    // While a load runs a tap does nothing.
    load(*city, "old", "load");
    city->action(true);
    EXPECT_EQ(city->opened.size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return completions.size() == 1; }, 10000));
}

} // namespace
