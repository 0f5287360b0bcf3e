/*
 * Loads a several-choice field straight from the fake site, with no pop-up, and checks how marked
 * options, defaults and a kept choice turn into chips. A field is built from JSON and then loaded
 * once or more. The first load is special: it alone sends the defaults, and a kept choice holds
 * back the reply's marks only during it. Each change the field reports is stored as a list of ids
 * in one list shared by all fields of a test.
 */
#include "session/RestSiteTest.h"

#include "form/engine/FieldViewMakers.h"
#include "form/fields/datafeed/MultiSelectnFeed.h"
#include "platform/ui/Fonts.h"
#include "support/JsonText.h"

#include <QColor>

#include <memory>
#include <string>

namespace {

using platform::Json;
using testsite::Reply;

constexpr const char *kMultiSelectnFeedOptionsPath = "/rest/nfeed/3.0/nFeed/field/input/options";

// The several-choice data-feed field of a server form, loading from the fake site.
class MultiSelectnFeedIntegrationTest : public RestSiteTest {
protected:
    void SetUp() override
    {
        RestSiteTest::SetUp();
        storeSite(serverUrl());
    }

    // extra is spliced in between two members, so it must be empty or end with a comma. Leaving
    // kept out means no choice was ever made, while an empty array means the user chose nothing;
    // the two load differently.
    std::unique_ptr<MultiSelectnFeed> field(const char *widgetType, const char *extra = "",
                                            const std::optional<Json> &kept = std::nullopt)
    {
        FieldViewMakers::Request request;
        request.view = QStringLiteral("multiSelectnFeed");
        request.kind = QStringLiteral("nFeedmultiSelect");
        request.fieldId = QStringLiteral("customfield_1");
        request.field = parsed(std::string(R"({"fieldId":"customfield_1","label":"Software","projectId":"10000",)")
                               + extra + R"("nFeedData":{"widgetConfiguration":{"widgetType":")" + widgetType
                               + R"("},"directParentIds":[]}})");
        request.kept = kept;
        auto record = std::make_unique<MultiSelectnFeed>(request);
        // Attached after construction, so anything reported while the field is being built is not
        // recorded.
        record->selection = [this](const Json &value) { reports.append(ids(value)); };
        return record;
    }

    static QStringList ids(const Json &records)
    {
        QStringList found;
        for (const Json &record : records.elements())
            found.append(record["id"].stringValue());
        return found;
    }

    // A null reply scripts nothing, which lets the caller script a failure first. The result is
    // false both for a failed load and for one that never ends within ten seconds, but the latter
    // also fails the expectation here.
    bool load(MultiSelectnFeed &record, const char *reply)
    {
        if (reply)
            site.script("POST", kMultiSelectnFeedOptionsPath, Reply::json(reply), 1);
        std::optional<bool> done;
        record.nFeedOptionApiWithNFeedStringFieldsValues(std::nullopt, [&done](bool ok) { done = ok; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.has_value(); }, 10000));
        return done.value_or(false);
    }

    // The index counts from 0 over all queries of the test, whichever field sent them. An index
    // past the end gives an empty Json, so the comparison fails without reading out of range.
    Json sentFormData(size_t index) const
    {
        const auto sent = site.requestsTo(kMultiSelectnFeedOptionsPath);
        return index < sent.size() ? parsed(sent[index].body)["formData"] : Json();
    }

    QList<QStringList> reports;
};

TEST_F(MultiSelectnFeedIntegrationTest, MarkedOptionsBecomeChipsOnceRenderedForCheckBoxesAndPlainOtherwise)
{
    // A appears twice and is marked both times: the field keeps all 3 options but makes one chip.
    const char *reply = R"({"options":[{"id":"A","values":["<b>A</b>"],"isSelected":true},)"
                        R"({"id":"B","values":["B"],"isSelected":false},{"id":"A","values":["<b>A</b>"],"isSelected":true}]})";
    auto boxes = field("CHECKBOX");
    ASSERT_TRUE(load(*boxes, reply));
    ASSERT_EQ(boxes->checkedValues.size(), 1) << "a marked option already a chip adds none";
    EXPECT_EQ(boxes->chipTexts(), QStringList{u"A"_qs});
    const platform::AttributedString &chip = *boxes->checkedValues[0].attributedString;
    EXPECT_EQ(chip.formatAt(0).foreground().color(), QColor(Qt::white));
    EXPECT_EQ(chip.formatAt(0).font().pixelSize(), 16);
    EXPECT_EQ(chip.formatAt(0).font().family(), platform::Fonts::systemFont(16).family());
    EXPECT_EQ(boxes->arrayValues.size(), 3);
    EXPECT_FALSE(boxes->arrayValues[0].singleLabel) << "a CHECKBOX option is shown rendered";
    EXPECT_EQ(reports, QList<QStringList>{QStringList{u"A"_qs}});

    // The same reply in a SELECT field keeps "<b>A</b>" as literal text and renders nothing.
    auto select = field("SELECT");
    ASSERT_TRUE(load(*select, reply));
    EXPECT_EQ(select->chipTexts(), QStringList{u"<b>A</b>"_qs});
    EXPECT_FALSE(select->checkedValues[0].attributedString);
}

TEST_F(MultiSelectnFeedIntegrationTest, AKeptChoiceStandsThroughTheFirstLoadAndTheNextAddsTheMarkedOnes)
{
    // The reply marks A and leaves the kept x unmarked. The first load changes no chip, so x is
    // not dropped for lacking a mark; the second adds "Ay" behind "Ex".
    const char *reply = R"({"options":[{"id":"A","values":["Ay"],"isSelected":true},{"id":"x","values":["Ex"]}]})";
    auto kept = field("SELECT", "", parsed(R"([{"id":"x","singleLabel":"Ex"}])"));
    EXPECT_EQ(kept->chipTexts(), QStringList{u"Ex"_qs}) << "shown before any load";
    ASSERT_TRUE(load(*kept, reply));
    EXPECT_EQ(kept->chipTexts(), QStringList{u"Ex"_qs});
    ASSERT_TRUE(load(*kept, reply));
    EXPECT_EQ(kept->chipTexts(), (QStringList{u"Ex"_qs, u"Ay"_qs}));

    // An empty kept list is a choice too: the reply's marks wait for the next load.
    auto emptied = field("SELECT", "", parsed("[]"));
    ASSERT_TRUE(load(*emptied, reply));
    EXPECT_TRUE(emptied->chipTexts().isEmpty());
}

TEST_F(MultiSelectnFeedIntegrationTest, DefaultsStartTheFirstQueryAndChipWhateverElseIsChosenUnlessAChoiceIsKept)
{
    // The defaults name D1 and D2, but only D1 is in selectedOptions. D2 comes as an ordinary
    // unmarked option and gets no chip, so "One" stands alone.
    const char *reply = R"({"options":[{"id":"D2","values":["Two"],"isSelected":false}],)"
                        R"("selectedOptions":[{"id":"D1","values":["One"]}]})";
    // The value is JSON text inside a JSON string, hence the escaped quotes; the comma at the end
    // is the one field() relies on.
    const char *defaults = R"("defaultObject":"{\"keys\":[\"D1\",\"D2\"]}",)";
    auto record = field("SELECT", defaults);
    ASSERT_TRUE(load(*record, reply));
    EXPECT_EQ(sentFormData(0).toText(), QStringLiteral(R"({"customfield_1":["D1","D2"]})"));
    EXPECT_EQ(record->chipTexts(), QStringList{u"One"_qs}) << "a default the reply leaves unmarked still shows";
    ASSERT_TRUE(load(*record, reply));
    // The defaults go out with the first query only; the second sends an empty array although the
    // "One" chip is showing.
    EXPECT_EQ(sentFormData(1).toText(), QStringLiteral(R"({"customfield_1":[]})"));
    EXPECT_EQ(record->chipTexts(), QStringList{u"One"_qs}) << "a chip is not added twice";

    // With a choice kept, neither the defaults nor selectedOptions add a chip on the first load.
    auto kept = field("SELECT", defaults, parsed(R"([{"id":"x","singleLabel":"Ex"}])"));
    ASSERT_TRUE(load(*kept, reply));
    EXPECT_EQ(kept->chipTexts(), QStringList{u"Ex"_qs});
}

TEST_F(MultiSelectnFeedIntegrationTest, AFailedLoadKeepsTheChipsAndReportsThemAndRemovingTheLastReportsNone)
{
    auto record = field("SELECT");
    ASSERT_TRUE(load(*record, R"({"options":[{"id":"A","values":["Ay"],"isSelected":true},)"
                              R"({"id":"B","values":["Bee"],"isSelected":true}]})"));
    // Emptied so that a report found below can only come from the failed load.
    reports.clear();
    site.script("POST", kMultiSelectnFeedOptionsPath, Reply::empty(500), 1);
    // Null because the failing reply is already scripted above. The failure empties the options
    // but leaves both chips, and they are reported again.
    EXPECT_FALSE(load(*record, nullptr));
    EXPECT_EQ(record->chipTexts(), (QStringList{u"Ay"_qs, u"Bee"_qs}));
    EXPECT_TRUE(record->arrayValues.isEmpty());
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_EQ(reports.last(), (QStringList{u"A"_qs, u"B"_qs}));

    record->removeChip(0);
    // Index 0 again, because "Bee" moved to the front when "Ay" was removed. Removing the last
    // chip still sends a report, with no ids in it.
    record->removeChip(0);
    EXPECT_FALSE(record->hasChoice());
    EXPECT_EQ(reports.last(), QStringList());
}

} // namespace
