#include "MultiSelectFixture.h"

#include "form/engine/FieldViewMakers.h"
#include "form/fields/choice/ChoiceFieldMakers.h"

namespace {

using platform::Json;

const char *kComponents = R"({"fieldId":"components","label":"Components","name":"components-name","allowedValues":[
    {"id":"10","name":"Backend","selected":true},{"id":"11","name":"Frontend"},{"id":"12","name":"Mobile","selected":true}],
    "defaultValue":[{"id":"10","name":"Backend"},{"id":"13","label":"Docs"}]})";

class MultiSelectTest : public MultiSelectFixture {
protected:
    // Kept off screen: the record alone answers everything.
    std::shared_ptr<MultiSelect> model(const char *fieldJson, const std::optional<MultiSelect::Options> &kept = std::nullopt)
    {
        return multiSelect(parse(fieldJson), kept, false);
    }
};

TEST_F(MultiSelectTest, OptionsReadTheirValueByTypeButNeverANumericId)
{
    auto field = model(R"({"fieldId":"f","name":"Name","label":"Label","values":[
        {"id":"7","label":"Seven","value":"seven"},{"id":8,"key":3,"name":"Three"},{"id":9,"value":"nine"},
        {"key":-4,"value":"minus"},{"key":"5","name":"No key"}]})");
    QStringList values;
    for (const MultiSingleSelectDataHolder &o : field->arrayValues)
        values.append(o.value.value_or(u"?"_qs));
    EXPECT_EQ(values, (QStringList{u"7"_qs, u"3"_qs, u"nine"_qs, u"-4"_qs, u"?"_qs}));
    EXPECT_EQ(labelsOf(field->arrayValues), (QStringList{u"Seven"_qs, u"Three"_qs, u"nine"_qs, u"minus"_qs, u"No key"_qs}));
    // This field names itself by its label first.
    EXPECT_EQ(field->titleLabel, u"Label"_qs);
    EXPECT_EQ(model(R"({"fieldId":"f","name":"Name"})")->titleLabel, u"Name"_qs);
}

TEST_F(MultiSelectTest, TheFirstLoadTakesFlagsThenDefaultsEachValueOnceAndReportsOnlyAChoice)
{
    struct Case {
        const char *name;
        const char *field;
        std::optional<MultiSelect::Options> kept;
        QStringList chips;
        bool reported;
    };
    const QList<Case> cases{
        {"nothing flagged, no default", R"({"fieldId":"f","values":[{"id":"1","value":"One"}]})", std::nullopt, {}, false},
        // A value flagged and listed as a default is one chip, in its first place.
        {"flags then defaults", kComponents, std::nullopt, {u"Backend"_qs, u"Mobile"_qs, u"Docs"_qs}, true},
        {"a default alone", R"({"fieldId":"f","values":[],"defaultValue":[{"id":"3","name":"Three"}]})", std::nullopt,
         {u"Three"_qs}, true},
        // One object is no list of defaults.
        {"a default that is one object", R"({"fieldId":"f","values":[{"id":"1","value":"One"}],
            "defaultValue":{"id":"1","name":"One"}})", std::nullopt, {}, false},
        {"an entry that is no object", R"({"fieldId":"f","values":[],"defaultValue":["1"]})", std::nullopt, {}, false},
        {"a kept choice replaces flags and defaults", kComponents, MultiSelect::Options{option(u"11"_qs, u"Frontend"_qs)},
         {u"Frontend"_qs}, true},
        {"an empty kept choice too", kComponents, MultiSelect::Options{}, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        auto field = model(c.field, c.kept);
        EXPECT_EQ(labelsOf(field->multiSelectDataHolder), c.chips);
        ASSERT_EQ(reports.size(), c.reported ? 1 : 0);
        if (c.reported) {
            EXPECT_EQ(reports.first().size(), c.chips.size());
        }
    }
}

TEST_F(MultiSelectTest, AFlaggedDefaultIsSentOnceAndItsChipReallyGoes)
{
    auto field = model(R"({"fieldId":"f","values":[{"id":"10","value":"Ten","selected":true},{"id":"11","value":"Eleven"}],
        "defaultValue":[{"id":"10","name":"Ten"}]})");
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(valuesOf(reports.first()), QStringList{u"10"_qs});
    EXPECT_EQ(texts(field->fieldValues()["checked"]), QStringList{u"10"_qs});
    EXPECT_EQ(texts(field->fieldValues()["allValues"]), (QStringList{u"10"_qs, u"11"_qs}));

    field->removeChip(0);
    ASSERT_EQ(reports.size(), 2);
    EXPECT_TRUE(reports.last().isArray());
    EXPECT_EQ(reports.last().size(), 0);
    EXPECT_EQ(field->fieldValues()["checked"].size(), 0);
    // A row that is not there changes nothing.
    field->removeChip(3);
    EXPECT_EQ(reports.size(), 2);
}

// A reset empties the field, flags and defaults too, and reports nothing: the engine that
// resets a field forgets its value itself.
TEST_F(MultiSelectTest, AResetEmptiesTheFieldAndReportsNothing)
{
    auto field = model(kComponents, MultiSelect::Options{option(u"11"_qs, u"Frontend"_qs)});
    ASSERT_EQ(reports.size(), 1);
    field->resetView();
    EXPECT_FALSE(field->userAssignedData.has_value());
    EXPECT_TRUE(field->multiSelectDataHolder.isEmpty());
    EXPECT_EQ(reports.size(), 1);
    EXPECT_EQ(field->value(), Json::array());
    // The options stay as they were read.
    EXPECT_EQ(field->arrayValues.size(), 3);

    reports.clear();
    auto plain = model(R"({"fieldId":"g","values":[{"id":"1","value":"One"}]})");
    plain->applyPickedList(MultiSelect::Options{option(u"1"_qs, u"One"_qs)});
    plain->resetView();
    EXPECT_EQ(reports.size(), 1) << "the pick, not the reset";
    EXPECT_FALSE(plain->hasChoice());
}

TEST_F(MultiSelectTest, TheRequiredMarkComesAndGoesButTheFieldStaysRequired)
{
    auto field = model(R"({"fieldId":"f","label":"Sites","required":true,"values":[]})");
    EXPECT_TRUE(field->isRequired());
    EXPECT_TRUE(field->requiredMarkShown());
    field->requiredField(false);
    EXPECT_FALSE(field->requiredMarkShown());
    EXPECT_TRUE(field->isRequired());
    // Without a title the empty field reads the placeholder, a filled one nothing.
    auto untitled = model(R"({"fieldId":"g","values":[{"id":"1","value":"One"}]})");
    EXPECT_EQ(untitled->shownTitle(), text("pleaseSelect"));
    untitled->applyPickedList(MultiSelect::Options{option(u"1"_qs, u"One"_qs)});
    EXPECT_EQ(untitled->shownTitle(), QString());
}

TEST_F(MultiSelectTest, TheRulesCountTheChosenOptions)
{
    auto field = model(R"({"fieldId":"f","label":"Sites","values":[{"id":"1","value":"One"},{"id":"2","value":"Two"}],
        "validations":[{"name":"minItemsCount","details":"2"}]})");
    EXPECT_FALSE(field->checkIfDynamicFieldsValid());
    EXPECT_TRUE(field->errorShown());
    field->applyPickedList(MultiSelect::Options{option(u"1"_qs, u"One"_qs), option(u"2"_qs, u"Two"_qs)});
    field->refreshDynamicValidation();
    EXPECT_FALSE(field->errorShown());
    EXPECT_TRUE(field->checkIfDynamicFieldsValid());
}

TEST_F(MultiSelectTest, TheFactoryMakesTheFieldWithTheKeptListByTheFormsId)
{
    FieldViewMakers makers;
    ChoiceFieldMakers::install(makers);
    FieldViewMakers::Request request;
    request.view = u"multiSelect"_qs;
    request.kind = u"components"_qs;
    request.fieldId = u"components"_qs;
    request.field = parse(kComponents);
    request.field.set("fieldId", Json(u"other"_qs));
    request.kept = parse(R"([{"value":"11","label":"Frontend"}])");
    auto record = std::dynamic_pointer_cast<MultiSelect>(makers.make(request));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->fieldId, u"components"_qs);
    record->installSelection([](const Json &) {});
    EXPECT_EQ(labelsOf(record->multiSelectDataHolder), QStringList{u"Frontend"_qs});

    // A kept value of another type is no kept list.
    request.kept = parse(R"({"value":"11"})");
    auto other = std::dynamic_pointer_cast<MultiSelect>(makers.make(request));
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->userAssignedData.has_value());
}

} // namespace
