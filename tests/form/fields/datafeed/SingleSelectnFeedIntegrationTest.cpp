#include "session/RestSiteTest.h"

#include "form/engine/FieldViewMakers.h"
#include "form/fields/datafeed/SingleSelectnFeed.h"
#include "support/JsonText.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using platform::Json;
using testsite::Reply;

constexpr const char *kSingleSelectnFeedOptionsPath = "/rest/nfeed/3.0/nFeed/field/input/options";

// The single-choice data-feed field of a server form, loading from the fake site.
class SingleSelectnFeedIntegrationTest : public RestSiteTest {
protected:
    void SetUp() override
    {
        RestSiteTest::SetUp();
        storeSite(serverUrl());
    }

    std::unique_ptr<SingleSelectnFeed> field(const char *widgetType, const char *extra = "",
                                             const std::optional<Json> &kept = std::nullopt)
    {
        FieldViewMakers::Request request;
        request.view = QStringLiteral("singleSelectnFeed");
        request.kind = QStringLiteral("nFeedsingleSelect");
        request.fieldId = QStringLiteral("customfield_1");
        request.field = parsed(std::string(R"({"fieldId":"customfield_1","label":"Country","projectId":"10000",)")
                               + R"("requestTypeId":"7",)" + extra + R"("nFeedData":{"widgetConfiguration":{"widgetType":")"
                               + widgetType + R"("},"directParentIds":[]}})");
        request.kept = kept;
        auto record = std::make_unique<SingleSelectnFeed>(request);
        record->selection = [this](const Json &value) { reports.append(value.toText()); };
        return record;
    }

    bool load(SingleSelectnFeed &record)
    {
        std::optional<bool> done;
        record.nFeedOptionApiWithNFeedStringFieldsValues(std::nullopt, [&done](bool ok) { done = ok; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.has_value(); }, 10000));
        return done.value_or(false);
    }

    Json sentFormData(size_t index) const
    {
        const auto sent = site.requestsTo(kSingleSelectnFeedOptionsPath);
        return index < sent.size() ? parsed(sent[index].body)["formData"] : Json();
    }

    QStringList reports;
};

TEST_F(SingleSelectnFeedIntegrationTest, DefaultsStartTheFirstQueryAndChooseTheFirstSelectedEntry)
{
    site.script("POST", kSingleSelectnFeedOptionsPath,
                Reply::json(R"({"options":[{"id":"D1","values":["One"],"isSelected":false}],)"
                            R"("selectedOptions":[{"id":"D2","values":["Two"]}]})"));
    auto record = field("SELECT", R"("defaultObject":"{\"keys\":[\"D1\",\"D2\"]}",)");
    ASSERT_TRUE(load(*record));
    EXPECT_EQ(sentFormData(0).toText(), QStringLiteral(R"({"customfield_1":["D1","D2"]})"));
    ASSERT_TRUE(record->singleSelectDataHolder);
    EXPECT_EQ(record->singleSelectDataHolder->id, QStringLiteral("D2"));
    EXPECT_EQ(record->shownValue(), QStringLiteral("Two"));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(parsed(reports[0].toStdString())["id"], Json("D2"));
    EXPECT_EQ(record->arrayValues.size(), 1);

    // The defaults serve the first load only.
    ASSERT_TRUE(load(*record));
    EXPECT_EQ(sentFormData(1).toText(), QStringLiteral(R"({"customfield_1":[]})"));
}

TEST_F(SingleSelectnFeedIntegrationTest, TheLaterMarkedOptionIsChosenAndAKeptChoiceBeatsBothEvenWhenItsLoadFails)
{
    const char *twoMarked = R"({"options":[{"id":"A","values":["Ay"],"isSelected":true},)"
                            R"({"id":"B","values":["Bee"],"isSelected":true}],"selectedOptions":[{"id":"A"}]})";
    site.script("POST", kSingleSelectnFeedOptionsPath, Reply::json(twoMarked), 1);
    auto marked = field("SELECT", R"("defaultObject":"{\"keys\":[\"A\"]}",)");
    ASSERT_TRUE(load(*marked));
    EXPECT_EQ(marked->singleSelectDataHolder->id, QStringLiteral("B"));

    site.script("POST", kSingleSelectnFeedOptionsPath, Reply::json(twoMarked), 1);
    const Json keptChoice = parsed(R"({"id":"K","singleLabel":"Kept"})");
    auto kept = field("SELECT", R"("defaultObject":"{\"keys\":[\"A\"]}",)", keptChoice);
    ASSERT_TRUE(load(*kept));
    EXPECT_EQ(kept->singleSelectDataHolder->id, QStringLiteral("K"));

    // A lost connection empties the options, never the pick: it stays shown and reported.
    reports.clear();
    site.script("POST", kSingleSelectnFeedOptionsPath, Reply::empty(500), 1);
    auto failing = field("SELECT", "", keptChoice);
    EXPECT_FALSE(load(*failing));
    ASSERT_TRUE(failing->singleSelectDataHolder);
    EXPECT_EQ(failing->shownValue(), QStringLiteral("Kept"));
    EXPECT_TRUE(failing->arrayValues.isEmpty());
    EXPECT_EQ(reports, QStringList{QStringLiteral(R"({"id":"K","singleLabel":"Kept"})")});
}

TEST_F(SingleSelectnFeedIntegrationTest, RadioOptionsShowRenderedSelectOptionsPlain)
{
    struct Case {
        const char *widgetType;
        QString shown;
        bool restyled;
    };
    const std::vector<Case> cases{{"RADIO", QStringLiteral("Hi"), true},
                                  {"SELECT", QStringLiteral("<b>Hi</b>"), false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.widgetType);
        site.script("POST", kSingleSelectnFeedOptionsPath,
                    Reply::json(R"({"options":[{"id":"H","values":["<b>Hi</b>"],"isSelected":true}]})"), 1);
        auto record = field(c.widgetType);
        ASSERT_TRUE(load(*record));
        EXPECT_EQ(record->shownValue(), c.shown);
        EXPECT_EQ(record->shownRestyled(), c.restyled);
    }
}

TEST_F(SingleSelectnFeedIntegrationTest, TheAccessoryClearsAChoiceOrOpensAnEmptyField)
{
    site.script("POST", kSingleSelectnFeedOptionsPath, Reply::json(R"({"options":[{"id":"H","values":["Hi"],"isSelected":true}]})"), 1);
    auto record = field("SELECT");
    int opened = 0;
    record->action = [&opened](bool) { ++opened; };
    ASSERT_TRUE(load(*record));
    reports.clear();
    record->buttonRemovePressed();
    EXPECT_FALSE(record->hasChoice());
    EXPECT_EQ(reports, QStringList{QStringLiteral("null")});
    EXPECT_EQ(opened, 0);
    record->buttonRemovePressed();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(reports.size(), 1);
}

} // namespace
