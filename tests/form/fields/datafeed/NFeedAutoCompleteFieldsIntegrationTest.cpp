#include "session/RestSiteTest.h"
#include "support/JsonText.h"

#include "form/engine/FieldViewMakers.h"
#include "form/fields/datafeed/NFeedAutoCompleteAndtableViewMultiSelectField.h"
#include "form/fields/datafeed/NFeedAutoCompleteAndtableViewSingleSelectField.h"
#include "form/fields/datafeed/NFeedFieldMakers.h"
#include "platform/ui/Fonts.h"

#include <QColor>
#include <QTest>

#include <memory>
#include <string>

namespace {

using platform::Json;
using testsite::Reply;

constexpr const char *kNFeedAutoCompleteFieldsOptionsPath = "/rest/nfeed/3.0/nFeed/field/input/options";

// The autocomplete data-feed fields of a server form, loading from the fake site.
class NFeedAutoCompleteFieldsIntegrationTest : public RestSiteTest {
protected:
    void SetUp() override
    {
        RestSiteTest::SetUp();
        storeSite(serverUrl());
    }

    static FieldViewMakers::Request request(const char *view, const char *widget, const char *extra = "",
                                            const std::optional<Json> &kept = std::nullopt)
    {
        FieldViewMakers::Request r;
        r.view = QString::fromUtf8(view);
        r.fieldId = QStringLiteral("customfield_1");
        r.field = parsed(std::string(R"({"fieldId":"customfield_1","label":"City","projectId":"10000",)") + extra
                         + R"("nFeedData":{"widgetConfiguration":{"widgetType":")" + widget
                         + R"("},"directParentIds":[]}})");
        r.kept = kept;
        return r;
    }

    std::unique_ptr<NFeedAutoCompleteAndtableViewSingleSelectField> single(const char *extra = "",
                                                                           const std::optional<Json> &kept = std::nullopt,
                                                                           const char *widget = "AUTOCOMPLETE")
    {
        auto record = std::make_unique<NFeedAutoCompleteAndtableViewSingleSelectField>(
            request("nFeedAutoCompleteAndtableViewSingleSelectField", widget, extra, kept));
        record->selection = [this](const Json &value) { reports.append(value.isNull() ? u"none"_qs : value["id"].stringValue()); };
        return record;
    }

    std::unique_ptr<NFeedAutoCompleteAndtableViewMultiSelectField> multiple(const char *extra = "",
                                                                            const std::optional<Json> &kept = std::nullopt,
                                                                            const char *widget = "AUTOCOMPLETE")
    {
        auto record = std::make_unique<NFeedAutoCompleteAndtableViewMultiSelectField>(
            request("nFeedAutoCompleteAndtableViewMultiSelectField", widget, extra, kept));
        record->selection = [this](const Json &value) {
            QStringList ids;
            for (const Json &entry : value.elements())
                ids.append(entry["id"].stringValue());
            reports.append(ids.join(u','));
        };
        return record;
    }

    bool load(NFeedFieldRecord &record, const std::optional<Reply> &reply)
    {
        if (reply)
            site.script("POST", kNFeedAutoCompleteFieldsOptionsPath, *reply, 1);
        std::optional<bool> done;
        record.nFeedOptionApiWithNFeedStringFieldsValues(std::nullopt, [&done](bool ok) { done = ok; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.has_value(); }, 10000));
        return done.value_or(false);
    }

    Json sent(size_t index) const
    {
        const auto all = site.requestsTo(kNFeedAutoCompleteFieldsOptionsPath);
        return index < all.size() ? parsed(all[index].body) : Json();
    }

    QStringList reports;
};

// Each view name makes its own record, whatever the widget its field names: the single one
// for one choice, the multiple one for several, never the other.
TEST_F(NFeedAutoCompleteFieldsIntegrationTest, EachViewNameMakesItsOwnRecordForEveryWidget)
{
    FieldViewMakers makers;
    NFeedFieldMakers::install(makers);
    const struct {
        const char *view;
        const char *widget;
        bool multiple;
    } cases[] = {
        {"nFeedAutoCompleteAndtableViewSingleSelectField", "AUTOCOMPLETE", false},
        {"nFeedAutoCompleteAndtableViewSingleSelectField", "TABLE", false},
        {"nFeedAutoCompleteAndtableViewSingleSelectField", "SELECT", false},
        {"nFeedAutoCompleteAndtableViewMultiSelectField", "AUTOCOMPLETE", true},
        {"nFeedAutoCompleteAndtableViewMultiSelectField", "SELECT", true},
        {"nFeedAutoCompleteAndtableViewMultiSelectField", "TABLE", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.view) + " " + c.widget);
        const std::shared_ptr<FieldRecord> record = makers.make(request(c.view, c.widget));
        ASSERT_NE(record, nullptr);
        const bool single = dynamic_cast<NFeedAutoCompleteAndtableViewSingleSelectField *>(record.get()) != nullptr;
        const bool multiple = dynamic_cast<NFeedAutoCompleteAndtableViewMultiSelectField *>(record.get()) != nullptr;
        EXPECT_EQ(single, !c.multiple);
        EXPECT_EQ(multiple, c.multiple);
    }
}

TEST_F(NFeedAutoCompleteFieldsIntegrationTest, AMultipleTableAsksTheFirstTwentyKeepsEveryColumnAndChipsTheFirstPlain)
{
    auto table = multiple("", std::nullopt, "TABLE");
    ASSERT_TRUE(load(*table, Reply::json(R"({"columnNames":["Model","Size"],"hasNext":true,"options":[)"
                                         R"({"id":"M1","values":["<b>Dell</b>","27"],"isSelected":true},)"
                                         R"({"id":"M2","values":["LG","32"]}]})")));
    const Json first = sent(0);
    EXPECT_EQ(first["startIndex"].toText(), u"0"_qs);
    EXPECT_EQ(first["length"].toText(), u"20"_qs);
    EXPECT_EQ(first["userInput"].stringValue(), QString());
    EXPECT_TRUE(table->hasNext);
    EXPECT_EQ(table->columnNames, (QStringList{u"Model"_qs, u"Size"_qs}));
    ASSERT_EQ(table->arrayValues.size(), 2);
    EXPECT_EQ(table->arrayValues.at(1).label, (QStringList{u"LG"_qs, u"32"_qs})) << "every column kept";
    EXPECT_EQ(table->chipTexts(), QStringList{u"<b>Dell</b>"_qs}) << "the first column, plain";
    EXPECT_EQ(reports, QStringList{u"M1"_qs});

    auto autocomplete = multiple();
    ASSERT_TRUE(load(*autocomplete, Reply::json(R"({"options":[{"id":"A","values":["Ay"]}]})")));
    EXPECT_FALSE(sent(1).contains(u"length"_qs)) << "only a table is paged by the site";
}

TEST_F(NFeedAutoCompleteFieldsIntegrationTest, ASingleTableAsksTheFirstTwentyShowsTheIdAndARowWithoutIdLeavesItEmpty)
{
    // Every widget but AUTOCOMPLETE chooses from the table.
    for (const char *widget : {"TABLE", "SELECT"}) {
        reports.clear();
        site.clearRequests();
        auto table = single("", std::nullopt, widget);
        ASSERT_TRUE(load(*table, Reply::json(R"({"columnNames":["Model","CPU"],"hasNext":true,"options":[)"
                                             R"({"id":"L1","values":["ThinkPad","i5"],"isSelected":true},)"
                                             R"({"id":"L2","values":["XPS","i7"]}]})")));
        const Json first = sent(0);
        EXPECT_EQ(first["startIndex"].toText(), u"0"_qs) << widget;
        EXPECT_EQ(first["length"].toText(), u"20"_qs) << widget;
        EXPECT_EQ(first["userInput"].stringValue(), QString()) << widget;
        EXPECT_TRUE(table->hasNext);
        EXPECT_EQ(table->columnNames, (QStringList{u"Model"_qs, u"CPU"_qs}));
        ASSERT_EQ(table->arrayValues.size(), 2);
        EXPECT_EQ(table->arrayValues.at(1).label, (QStringList{u"XPS"_qs, u"i7"_qs})) << "every column kept";
        EXPECT_EQ(table->shownValue(), u"L1"_qs) << "the value shows as its id";
        EXPECT_FALSE(table->shownRestyled());

        table->optionPicked(table->arrayValues.at(1));
        EXPECT_EQ(table->shownValue(), u"L2"_qs);
        NFeedSelectDataHolder noId = table->arrayValues.at(0);
        noId.id.reset();
        table->optionPicked(noId);
        EXPECT_FALSE(table->hasChoice()) << "nothing would be sent for it, so the field shows empty";
        EXPECT_EQ(table->shownValue(), QString());
        EXPECT_EQ(reports, (QStringList{u"L1"_qs, u"L2"_qs, u"none"_qs})) << widget;
    }

    site.clearRequests();
    auto autocomplete = single();
    ASSERT_TRUE(load(*autocomplete, Reply::json(R"({"options":[{"id":"A","values":["Ay"]}]})")));
    EXPECT_FALSE(sent(0).contains(u"length"_qs)) << "an autocomplete field is not paged";
}

TEST_F(NFeedAutoCompleteFieldsIntegrationTest, OneValueTheKeptThenTheLaterMarkThenTheFirstDefaultAndAFailureKeepsIt)
{
    const char *defaults = R"("defaultObject":"{\"keys\":[\"D1\",\"D2\"]}",)";
    const Reply twoMarked = Reply::json(R"({"options":[{"id":"A","values":["Ay"],"isSelected":true},)"
                                        R"({"id":"B","values":["<b>Bee</b>"],"isSelected":true}],)"
                                        R"("selectedOptions":[{"id":"D1","values":["One"]}]})");
    auto marked = single(defaults);
    ASSERT_TRUE(load(*marked, twoMarked));
    const Json first = sent(0);
    EXPECT_FALSE(first.contains(u"length"_qs));
    EXPECT_EQ(first["formData"].toText(), QStringLiteral(R"({"customfield_1":["D1","D2"]})"));
    EXPECT_EQ(marked->singleSelectDataHolder->id, u"B"_qs) << "the later mark";
    EXPECT_EQ(reports, QStringList{u"B"_qs}) << "reported once";
    EXPECT_EQ(marked->shownValue(), u"Bee"_qs);
    EXPECT_TRUE(marked->shownRestyled());

    auto kept = single(defaults, parsed(R"({"id":"K","labelHtml":"Kay"})"));
    ASSERT_TRUE(load(*kept, twoMarked));
    EXPECT_EQ(kept->singleSelectDataHolder->id, u"K"_qs) << "a kept value survives the first load";

    const Reply unmarked = Reply::json(R"({"options":[{"id":"A","values":["Ay"]}],)"
                                       R"("selectedOptions":[{"id":"D2","values":["Two"]},{"id":"D1","values":["One"]}]})");
    auto defaulted = single(defaults);
    ASSERT_TRUE(load(*defaulted, unmarked));
    EXPECT_EQ(defaulted->singleSelectDataHolder->id, u"D2"_qs) << "the first selectedOptions entry";
    EXPECT_EQ(sent(site.requestsTo(kNFeedAutoCompleteFieldsOptionsPath).size() - 1)["formData"].toText(),
              QStringLiteral(R"({"customfield_1":["D1","D2"]})"));

    reports.clear();
    ASSERT_FALSE(load(*defaulted, Reply::empty(500)));
    EXPECT_EQ(defaulted->singleSelectDataHolder->id, u"D2"_qs) << "a lost connection keeps the value";
    EXPECT_EQ(reports, QStringList{u"D2"_qs});
}

TEST_F(NFeedAutoCompleteFieldsIntegrationTest, SeveralValuesChipsRenderedWhiteAKeptChoiceStandsAndAResetReportsNothing)
{
    auto record = multiple();
    EXPECT_TRUE(record->firstTimeViewLunched);
    ASSERT_TRUE(load(*record, Reply::json(R"({"options":[{"id":"A","values":["<i>Alpha</i>"],"isSelected":true},)"
                                          R"({"id":"B","values":["Beta"]}]})")));
    ASSERT_EQ(record->checkedValues.size(), 1);
    const platform::AttributedString &chip = *record->checkedValues[0].attributedString;
    EXPECT_EQ(chip.string(), u"Alpha"_qs);
    EXPECT_EQ(chip.formatAt(0).foreground().color(), QColor(Qt::white));
    EXPECT_EQ(chip.formatAt(0).font().pixelSize(), 16);
    EXPECT_FALSE(record->arrayValues[1].singleLabel) << "options are kept to show rendered";
    EXPECT_EQ(record->popUpJson()["firstTimeViewLunched"], Json(true));
    EXPECT_EQ(record->popUpJson()["nFeedData"]["widgetConfiguration"]["widgetType"], Json("AUTOCOMPLETE"));
    EXPECT_EQ(record->popUpJson()["label"], Json("City"));

    reports.clear();
    ASSERT_FALSE(load(*record, Reply::empty(500)));
    EXPECT_EQ(record->checkedValues.size(), 1) << "a lost connection keeps the chips";
    EXPECT_EQ(reports, QStringList{u"A"_qs});

    reports.clear();
    site.script("POST", kNFeedAutoCompleteFieldsOptionsPath, Reply::json(R"({"options":[]})"), 1);
    record->resetView();
    EXPECT_TRUE(record->checkedValues.isEmpty()) << "emptied at once";
    EXPECT_TRUE(reports.isEmpty()) << "a reset reports nothing: the engine that resets a field forgets it itself";
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.requestsTo(kNFeedAutoCompleteFieldsOptionsPath).size() == 3; }))
        << "a field without parents loads again";

    auto kept = multiple("", parsed(R"([{"id":"K","labelHtml":"<b>Kay</b>"}])"));
    EXPECT_FALSE(kept->firstTimeViewLunched);
    ASSERT_TRUE(kept->checkedValues[0].attributedString) << "a kept chip shows rendered";
    EXPECT_EQ(kept->checkedValues[0].attributedString->string(), u"Kay"_qs);
}

} // namespace
