#include "LabelPickerFixture.h"

#include "form/engine/FieldViewMakers.h"
#include "form/fields/choice/ChoiceFieldMakers.h"

namespace {

using platform::Json;

// An option flagged selected, a default that names the same label, a default known by its
// name only, and the texts the edit screen hands over as the request's labels.
const char *kEverySource = R"({"fieldId":"customfield_10100","label":"Labels","name":"labels-name",
    "values":[{"label":"vpn","selected":true},{"value":"wifi"},{"name":"printer","selected":false}],
    "defaultValue":[{"label":"vpn"},{"name":"laptop"}],
    "defaultList":["network","laptop"]})";

TEST_F(LabelPickerFixture, TheFirstLoadTakesFlagsDefaultsAndTheListEachTextOnceAndReportsThem)
{
    struct Case {
        const char *name;
        const char *field;
        std::optional<LabelPicker::Labels> kept;
        QStringList chips;
        bool reported;
    };
    const QList<Case> cases{
        {"no source", R"({"fieldId":"labels","values":[{"label":"vpn"}]})", std::nullopt, {}, false},
        // The mend: a default alone was shown and never sent.
        {"one default", R"({"fieldId":"labels","defaultValue":[{"label":"x"}]})", std::nullopt, {u"x"_qs}, true},
        {"every source, each text once", kEverySource, std::nullopt,
         {u"vpn"_qs, u"laptop"_qs, u"network"_qs}, true},
        {"a list entry without a text shows nothing", R"({"fieldId":"labels","defaultList":[3,"ok",""]})",
         std::nullopt, {u"ok"_qs}, true},
        {"a default that is no list", R"({"fieldId":"labels","defaultValue":{"label":"x"}})", std::nullopt, {}, false},
        {"kept labels replace all others", kEverySource, LabelPicker::Labels{label(u"kept"_qs)}, {u"kept"_qs}, true},
        {"an empty kept list too", kEverySource, LabelPicker::Labels{}, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        auto field = labelPicker(c.field, c.kept);
        EXPECT_EQ(chipTexts(field->labelPickerArrayDataHolder), c.chips);
        ASSERT_EQ(reports.size(), c.reported ? 1 : 0);
        if (c.reported) {
            EXPECT_EQ(reportedLabels(reports.last()), c.chips);
        }
    }
}

TEST_F(LabelPickerFixture, TheRecordsKeepWhereEachLabelCameFrom)
{
    auto field = labelPicker(kEverySource);
    const LabelPicker::Labels &chips = field->labelPickerArrayDataHolder;
    ASSERT_EQ(chips.size(), 3);
    // The flagged option keeps its own flag; its html is absent like a default's.
    EXPECT_EQ(chips.at(0).selected, true);
    EXPECT_FALSE(chips.at(0).html.has_value());
    EXPECT_EQ(chips.at(1).selected, true);
    // A text of the list has an empty html and is not flagged.
    EXPECT_EQ(chips.at(2).html, QString());
    EXPECT_EQ(chips.at(2).selected, false);
    EXPECT_EQ(field->titleLabel, u"Labels"_qs);
    EXPECT_EQ(labelPicker(R"({"fieldId":"labels","name":"Tags"})")->titleLabel, u"Tags"_qs);
}

// A reset empties the field, defaults too, and reports nothing: the engine that resets a
// field forgets its value itself.
TEST_F(LabelPickerFixture, ResetViewEmptiesTheFieldAndReportsNothing)
{
    auto field = labelPicker(kEverySource);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reportedLabels(reports.last()), (QStringList{u"vpn"_qs, u"laptop"_qs, u"network"_qs}));
    field->resetView();
    EXPECT_EQ(reports.size(), 1);
    EXPECT_TRUE(field->labelPickerArrayDataHolder.isEmpty());
    EXPECT_FALSE(field->userAssignedData.has_value());
    // A second install of the handler keeps what the user has now.
    field->applyPickedList(LabelPicker::Labels{label(u"laptop"_qs), label(u"network"_qs)});
    field->installSelection([](const Json &) {});
    EXPECT_EQ(chipTexts(field->labelPickerArrayDataHolder), (QStringList{u"laptop"_qs, u"network"_qs}));
}

TEST_F(LabelPickerFixture, ChipsChangeByTheListByRemovalAndEveryChangeIsReported)
{
    auto field = labelPicker(R"({"fieldId":"labels"})");
    field->applyPickedList(LabelPicker::Labels{label(u"a"_qs), label(u"b"_qs), label(u"a"_qs), label(u""_qs, u"b"_qs)});
    // One chip per text, wherever the records came from.
    EXPECT_EQ(chipTexts(field->labelPickerArrayDataHolder), (QStringList{u"a"_qs, u"b"_qs}));
    field->removeChip(5);
    field->removeChip(1);
    field->removeChip(0);
    ASSERT_EQ(reports.size(), 3);
    EXPECT_EQ(reportedLabels(reports.at(1)), QStringList{u"a"_qs});
    // Removing the last chip reports the empty list.
    EXPECT_EQ(reports.at(2), Json::array());
    EXPECT_FALSE(field->hasChoice());
}

TEST_F(LabelPickerFixture, FieldValuesGiveEachChipsLabelElseItsHtml)
{
    auto field = labelPicker(R"({"fieldId":"labels"})");
    field->applyPickedList(LabelPicker::Labels{label(u"vpn"_qs, u"v"_qs), label(std::nullopt, u"net"_qs),
                                               label(u""_qs, u"shown"_qs)});
    // A present label wins even when empty: the chip shows its html, the conditions read "".
    EXPECT_EQ(chipTexts(field->labelPickerArrayDataHolder), (QStringList{u"vpn"_qs, u"net"_qs, u"shown"_qs}));
    EXPECT_EQ(field->fieldValues(), Json::parse(R"({"checked":["vpn","net",""]})"));
}

TEST_F(LabelPickerFixture, ATypedLabelIsTrimmedAndABlankOneIsNone)
{
    const struct {
        QString typed;
        std::optional<QString> label;
    } cases[] = {{u"  vpn "_qs, u"vpn"_qs}, {u"two words"_qs, u"two words"_qs}, {u"   "_qs, std::nullopt}, {{}, std::nullopt}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const std::optional<LabelPickerDataHolder> typed = LabelPicker::typedLabel(c.typed);
        ASSERT_EQ(typed.has_value(), c.label.has_value());
        if (typed) {
            EXPECT_EQ(typed->label, c.label);
            EXPECT_EQ(typed->html, c.label);
            EXPECT_EQ(typed->selected, false);
        }
    }
}

TEST_F(LabelPickerFixture, TheFactoryMakesTheFieldWithTheKeptLabelsAndTheRequestTypesIds)
{
    FieldViewMakers makers;
    ChoiceFieldMakers::install(makers);
    FieldViewMakers::Request request;
    request.view = u"labelPicker"_qs;
    request.kind = u"labels"_qs;
    request.fieldId = u"labels"_qs;
    request.field = parse(R"({"fieldId":"other","defaultValue":[{"label":"x"}]})");
    request.portalId = u"7"_qs;
    request.requestTypeId = u"12"_qs;
    request.kept = parse(R"([{"label":"kept","html":"kept","selected":false}])");
    auto record = std::dynamic_pointer_cast<LabelPicker>(makers.make(request));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->fieldId, u"labels"_qs);
    EXPECT_EQ(record->portalId, u"7"_qs);
    EXPECT_EQ(record->requestTypeId, u"12"_qs);
    record->installSelection([](const Json &) {});
    EXPECT_EQ(chipTexts(record->labelPickerArrayDataHolder), QStringList{u"kept"_qs});

    // A kept value of another type is no kept list.
    request.kept = parse(R"({"label":"kept"})");
    auto other = std::dynamic_pointer_cast<LabelPicker>(makers.make(request));
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->userAssignedData.has_value());
}

} // namespace
