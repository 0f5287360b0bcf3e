#include "ChoiceFieldsFixture.h"

#include <algorithm>

namespace {

using platform::Json;

class RadioBoxTest : public ChoiceFieldsFixture {
protected:
    static int noneRows(const RadioBox &field)
    {
        return int(std::count_if(field.checkBoxArray.cbegin(), field.checkBoxArray.cend(),
                                 [](const MultiSingleSelectDataHolder &row) { return row.none; }));
    }
};

const char *kSize = R"({"fieldId":"customfield_20","label":"Size","values":[
    {"id":"s","value":"Small"},{"id":"m","value":"Medium","selected":true},{"id":"l","value":"Large"}]})";

TEST_F(RadioBoxTest, AnOptionalFieldOffersOneNoneRowHoweverOftenItIsReset)
{
    auto field = radioBox(kSize);
    EXPECT_EQ(labelsOf(field->checkBoxArray), (QStringList{u"Small"_qs, u"Medium"_qs, u"Large"_qs, text("none")}));
    EXPECT_FALSE(field->checkBoxArray.last().value) << "the none row carries no value";
    for (int i = 0; i < 3; ++i) {
        field->resetView();
        field->requiredField(false);
    }
    EXPECT_EQ(noneRows(*field), 1);
    EXPECT_EQ(field->checkBoxArray.size(), 4);
    EXPECT_FALSE(field->requiredMarkShown());

    // Told it is required afterwards, it marks the title and keeps what it offers.
    field->requiredField(true);
    EXPECT_TRUE(field->requiredMarkShown());
    EXPECT_EQ(noneRows(*field), 1);
}

TEST_F(RadioBoxTest, ARequiredFieldIsMarkedAndOffersNoNone)
{
    struct Case {
        const char *field;
        bool required;
    };
    const QList<Case> cases{
        {R"({"fieldId":"f","label":"Size","required":true,"values":[{"id":"s","value":"Small"}]})", true},
        // Only the boolean counts.
        {R"({"fieldId":"f","label":"Size","required":"true","values":[{"id":"s","value":"Small"}]})", false},
        // A "required" rule makes it required too.
        {R"({"fieldId":"f","label":"Size","validations":[{"name":"required"}],"values":[{"id":"s","value":"Small"}]})", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        auto field = radioBox(c.field);
        EXPECT_EQ(field->requiredMarkShown(), c.required);
        EXPECT_EQ(noneRows(*field), c.required ? 0 : 1);
    }
}

TEST_F(RadioBoxTest, OptionsReadTheirValueFromTextIdThenKeyThenValue)
{
    auto field = radioBox(R"({"fieldId":"f","required":true,"values":[{"id":10001,"value":"10001"},{"key":5,"name":"Five"},
        {"id":"a","label":"Alpha","value":"ignored"},{"id":-3,"key":-4}]})");
    EXPECT_EQ(valuesOf(field->checkBoxArray), (QStringList{u"10001"_qs, u"5"_qs, u"a"_qs, u"-4"_qs}));
    EXPECT_EQ(labelsOf(field->checkBoxArray), (QStringList{u"10001"_qs, u"Five"_qs, u"Alpha"_qs, u"-"_qs}));
}

TEST_F(RadioBoxTest, TheKeptChoiceBeatsTheDefaultWhichBeatsTheLastFlaggedOption)
{
    struct Case {
        const char *field;
        std::optional<MultiSingleSelectDataHolder> kept;
        std::optional<QString> chosen;
    };
    const char *twoFlagged = R"({"fieldId":"f","values":[{"id":"1","value":"One","selected":true},
                                 {"id":"2","value":"Two","selected":true}]})";
    const char *withDefault = R"({"fieldId":"f","values":[{"id":"1","value":"One","selected":true}],
                                  "defaultValue":{"id":"9","value":"Nine"}})";
    const QList<Case> cases{
        {twoFlagged, std::nullopt, u"2"_qs},
        // A default that matches no option is the choice all the same.
        {withDefault, std::nullopt, u"9"_qs},
        {withDefault, option(u"1"_qs, u"One"_qs), u"1"_qs},
        // An empty default chooses nothing.
        {R"({"fieldId":"f","values":[{"id":"1","value":"One"}],"defaultValue":{}})", std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        reports.clear();
        auto field = radioBox(c.field, c.kept);
        if (!c.chosen) {
            EXPECT_TRUE(reports.isEmpty()) << "an empty first load is not reported";
            EXPECT_EQ(field->fieldValues()[u"checked"_qs], Json(QString()));
            continue;
        }
        ASSERT_EQ(reports.size(), 1);
        EXPECT_EQ(reports.first()["value"], Json(*c.chosen));
        EXPECT_EQ(field->fieldValues()[u"checked"_qs], Json(*c.chosen));
    }
}

TEST_F(RadioBoxTest, EveryTapReportsOnceAndNoneIsNoValue)
{
    auto field = radioBox(R"({"fieldId":"f","label":"Size","values":[{"id":"s","value":"Small"},{"id":"m","value":"Medium"}],
        "validations":[{"name":"minItemsCount","details":"1"}]})");
    ASSERT_TRUE(reports.isEmpty());
    field->rowTapped(1);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.last()["value"], Json("m"));
    EXPECT_TRUE(field->isRowChecked(1));
    EXPECT_FALSE(field->isRowChecked(0));
    // The chosen row again: reported again, still chosen.
    field->rowTapped(1);
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports.last()["value"], Json("m"));
    field->rowTapped(0);
    ASSERT_EQ(reports.size(), 3) << "moving the choice reports the new row once, never the old one again";
    EXPECT_EQ(reports.last()["value"], Json("s"));

    // The none row: no value for the engine, nothing for the conditions, nothing counted.
    field->rowTapped(2);
    ASSERT_EQ(reports.size(), 4);
    EXPECT_TRUE(reports.last().isNull());
    EXPECT_EQ(field->fieldValues().toText(), uR"({"checked":""})"_qs);
    EXPECT_TRUE(field->isRowChecked(2));
    field->refreshDynamicValidation();
    EXPECT_TRUE(field->errorShown()) << "none counts as nothing chosen";
    EXPECT_FALSE(field->checkIfDynamicFieldsValid());
    field->rowTapped(0);
    field->refreshDynamicValidation();
    EXPECT_FALSE(field->errorShown());
}

// A reset empties the field, preselection and all, and reports nothing: the engine that
// resets a field (hiding it) forgets its value itself, so a reset reporting the preselection
// sent it from a hidden field.
TEST_F(RadioBoxTest, AResetEmptiesTheFieldAndReportsNothing)
{
    auto field = radioBox(kSize, option(u"l"_qs, u"Large"_qs));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.last()["value"], Json("l"));
    field->resetView();
    EXPECT_EQ(reports.size(), 1);
    EXPECT_TRUE(field->value().isNull()) << "neither the kept choice nor the flag";
    EXPECT_EQ(field->fieldValues()["checked"], Json(QString()));
    EXPECT_EQ(field->checkBoxArray.size(), 4) << "the rows are built once";

    auto plain = radioBox(R"({"fieldId":"g","values":[{"id":"1","value":"One"}]})");
    reports.clear();
    plain->resetView();
    EXPECT_TRUE(reports.isEmpty());
}

} // namespace
