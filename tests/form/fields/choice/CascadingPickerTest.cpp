#include "ChoiceFieldsFixture.h"

#include "form/engine/CreateFunc.h"
#include "form/engine/SelectionHandlerFactory.h"

namespace {

using platform::Json;

const char *kDevices = R"({"fieldId":"customfield_40","label":"Device","values":[
    {"id":"A","value":"Hardware","selected":true,"children":[{"id":"A1","value":"Laptop","selected":true},{"id":"A2","value":"Printer"}]},
    {"id":"B","value":"Software","children":[{"id":"B1","value":"Email"}]},
    {"id":3,"label":"Other"}]})";

class CascadingPickerTest : public ChoiceFieldsFixture {
protected:
    static QString shownPair(const Json &report)
    {
        if (report.isNull())
            return u"nil"_qs;
        const auto one = [](const Json &record) { return record.isNull() ? u"nil"_qs : record["value"].stringValue(); };
        return one(report[0]) + u"/"_qs + one(report[1]);
    }

    // A cascading field wired to the engine's own handler for its kind, as the form wires it.
    std::shared_ptr<CascadingPicker> wiredToEngine(CreateFunc &engine, const char *field,
                                                   const std::optional<QList<MultiSingleSelectDataHolder>> &kept = std::nullopt)
    {
        auto record = std::make_shared<CascadingPicker>(parse(field), std::nullopt, kept);
        SelectionHandler::Capture capture;
        capture.engine = &engine;
        capture.fieldId = record->id();
        capture.view = record.get();
        EXPECT_TRUE(SelectionHandlerFactory::install(*record, u"cascadingselect"_qs, capture, Json()));
        return record;
    }
};

TEST_F(CascadingPickerTest, EveryParentsChildrenStartWithNone)
{
    auto field = cascading(kDevices);
    EXPECT_EQ(field->arrayHolder.keys(), (QList<int>{1, 2, 3}));
    const QList<MultiSingleSelectDataHolder> hardware = field->arrayHolder.value(1).children.value();
    EXPECT_EQ(labelsOf(hardware), (QStringList{text("none"), u"Laptop"_qs, u"Printer"_qs}));
    EXPECT_TRUE(hardware.first().none);
    EXPECT_FALSE(hardware.first().value);
    // A parent without children still offers its none.
    const QList<MultiSingleSelectDataHolder> other = field->arrayHolder.value(3).children.value();
    ASSERT_EQ(other.size(), 1);
    EXPECT_TRUE(other.first().none);
    EXPECT_EQ(field->arrayHolder.value(3).label, u"Other"_qs);
    EXPECT_FALSE(field->arrayHolder.value(3).value) << "a numeric or absent id gives no value";
}

TEST_F(CascadingPickerTest, PreselectionDefaultsAndKeptChoices)
{
    struct Case {
        const char *name;
        const char *field;
        std::optional<QList<MultiSingleSelectDataHolder>> kept;
        const char *report;
        const char *line;
    };
    const char *flagOnly = R"({"fieldId":"f","values":[{"id":"A","value":"Hardware","selected":true,"children":[{"id":"A1","value":"Laptop"}]}]})";
    const char *twoFlagged = R"({"fieldId":"f","values":[
        {"id":"A","value":"Hardware","selected":true,"children":[{"id":"A1","value":"Laptop","selected":true}]},
        {"id":"B","value":"Software","selected":true,"children":[{"id":"B1","value":"Email"}]}]})";
    const char *withDefault = R"({"fieldId":"f","values":[{"id":"A","value":"Hardware","selected":true}],
        "defaultValue":[{"value":"B","label":"Software","children":[{"value":"B1","label":"Email"}]}]})";
    const QList<Case> cases{
        {"flags", kDevices, std::nullopt, "A/A1", "Hardware , Laptop"},
        // A flagged parent without a flagged child shows its own label.
        {"parent flag only", flagOnly, std::nullopt, "A/nil", "Hardware"},
        // A child belongs to its parent: the later flagged parent drops the earlier one's child.
        {"two flagged parents", twoFlagged, std::nullopt, "B/nil", "Software"},
        {"default", withDefault, std::nullopt, "B/B1", "Software , Email"},
        {"kept pair", kDevices, QList<MultiSingleSelectDataHolder>{option(u"B"_qs, u"Software"_qs), option(u"B1"_qs, u"Email"_qs)},
         "B/B1", "Software , Email"},
        // A kept parent alone has no child, whatever the flags chose under another parent.
        {"kept parent", kDevices, QList<MultiSingleSelectDataHolder>{option(u"B"_qs, u"Software"_qs)}, "B/nil", "Software"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        auto field = cascading(c.field, c.kept);
        ASSERT_EQ(reports.size(), 1);
        EXPECT_EQ(shownPair(reports.last()), QString::fromUtf8(c.report));
        EXPECT_EQ(field->shownValue(), QString::fromUtf8(c.line));
    }

    reports.clear();
    auto empty = cascading(R"({"fieldId":"f","values":[{"id":"A","value":"Hardware"}]})");
    EXPECT_TRUE(reports.isEmpty()) << "an empty first load is not reported";
    EXPECT_EQ(empty->fieldValues().toText(), uR"({"parentValue":"","childValue":""})"_qs);
}

TEST_F(CascadingPickerTest, TheNoneEntriesReportNoParentAndNoChild)
{
    auto field = cascading(kDevices);
    reports.clear();
    field->applyPicked(CascadingPicker::noneEntry(), std::nullopt);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports.last().isNull());
    EXPECT_EQ(field->fieldValues().toText(), uR"({"parentValue":"","childValue":""})"_qs);
    EXPECT_FALSE(field->hasChoice());

    MultiSingleSelectDataHolder software = field->arrayHolder.value(2);
    field->applyPicked(software, CascadingPicker::noneEntry());
    EXPECT_EQ(shownPair(reports.last()), u"B/nil"_qs);
    EXPECT_EQ(field->shownValue(), u"Software"_qs);
    EXPECT_EQ(field->fieldValues().toText(), uR"({"parentValue":"B","childValue":""})"_qs);
    EXPECT_FALSE(reports.last()[0].contains(u"children"_qs)) << "the report carries the choice, not the option table";

    field->applyPicked(software, option(u"B1"_qs, u"Email"_qs));
    EXPECT_EQ(shownPair(reports.last()), u"B/B1"_qs);
    EXPECT_EQ(field->shownValue(), u"Software - Email"_qs);

    // A reset empties the field and reports nothing; the cross is the user's and reports it.
    const qsizetype reported = reports.size();
    field->resetView();
    EXPECT_EQ(reports.size(), reported);
    EXPECT_TRUE(field->value().isNull());
    EXPECT_EQ(field->shownValue(), QString());
    field->applyPicked(software, option(u"B1"_qs, u"Email"_qs));
    field->buttonRemovePressed();
    EXPECT_TRUE(reports.last().isNull());
    EXPECT_EQ(field->shownValue(), QString());
}

TEST_F(CascadingPickerTest, TheEngineSendsWhatTheFieldReports)
{
    CreateFunc engine;
    // A kept parent alone, with the flags on another parent and its child.
    auto kept = wiredToEngine(engine, kDevices, QList<MultiSingleSelectDataHolder>{option(u"B"_qs, u"Software"_qs)});
    EXPECT_EQ(engine.dictionary[kept->id()].toText(), uR"({"id":"B"})"_qs);

    // Options really valued "None" are sent as themselves.
    CreateFunc other;
    auto none = wiredToEngine(other, R"({"fieldId":"customfield_41","values":[
        {"id":"None","value":"None","children":[{"id":"None","value":"None"}]}]})");
    none->applyPicked(none->arrayHolder.value(1), none->arrayHolder.value(1).children->at(1));
    EXPECT_EQ(other.dictionary[none->id()].toText(), uR"({"id":"None","child":{"id":"None"}})"_qs);
    none->applyPicked(none->arrayHolder.value(1), none->arrayHolder.value(1).children->at(0));
    EXPECT_EQ(other.dictionary[none->id()].toText(), uR"({"id":"None"})"_qs);

    // The kept choice names no language: it comes back whole in another one.
    const Json keptValue = other.valuesAssignedByUser[none->id()];
    Bundle::setLanguage(u"de"_qs);
    QList<MultiSingleSelectDataHolder> pair;
    for (const Json &record : keptValue.elements())
        if (record.isObject())
            pair.append(CreateFunc::optionRecordFromJson(record));
    CreateFunc rebuilt;
    auto again = wiredToEngine(rebuilt, R"({"fieldId":"customfield_41","values":[
        {"id":"None","value":"None","children":[{"id":"None","value":"None"}]}]})", pair);
    EXPECT_EQ(rebuilt.dictionary[again->id()].toText(), uR"({"id":"None"})"_qs);
}

TEST_F(CascadingPickerTest, RequiredMarkFollowsTheFlagBothWays)
{
    auto field = cascading(R"({"fieldId":"f","label":"Device","required":true,"values":[]})");
    EXPECT_TRUE(field->requiredMarkShown());
    field->requiredField(false);
    EXPECT_FALSE(field->requiredMarkShown());
    EXPECT_TRUE(field->isRequired());
}

TEST_F(CascadingPickerTest, ChildRulesJudgeTheChosenParent)
{
    auto field = cascading(R"({"fieldId":"f","label":"Device","values":[
        {"id":"A","value":"Hardware","children":[{"id":"A1","value":"Laptop"}]}],
        "validations":[{"name":"required"},{"name":"isChildRequired","details":[{"label":"Hardware"}]}]})");
    EXPECT_TRUE(field->isRequired());
    EXPECT_FALSE(field->checkIfDynamicFieldsValid());
    field->applyPicked(field->arrayHolder.value(1), CascadingPicker::noneEntry());
    field->refreshDynamicValidation();
    EXPECT_TRUE(field->errorShown());
    EXPECT_EQ(field->dynamicFieldCloudValidation.size(), 2);
    field->applyPicked(field->arrayHolder.value(1), field->arrayHolder.value(1).children->at(1));
    field->refreshDynamicValidation();
    EXPECT_FALSE(field->errorShown());
}

} // namespace
