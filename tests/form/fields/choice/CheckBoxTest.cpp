#include "ChoiceFieldsFixture.h"

namespace {

using platform::Json;

const char *kExtras = R"({"fieldId":"customfield_30","label":"Extras","values":[
    {"id":"1","value":"Monitor","selected":true},{"id":"2","value":"Dock"},{"id":"3","value":"Mouse","selected":true},
    {"id":"4","value":"Headset"}],
    "defaultValue":[{"id":"4","label":"Headset"},{"id":"9","value":"Not offered"},{"id":"1","value":"Monitor"},{"id":"7","name":"Nameless"}]})";

class CheckBoxTest : public ChoiceFieldsFixture {
protected:
    static QStringList checked(const Json &report)
    {
        QStringList values;
        for (const Json &record : report.elements())
            values.append(record["value"].string().value_or(u"-"_qs));
        return values;
    }
};

TEST_F(CheckBoxTest, FlagsThenDefaultsThenTapsInTheirOrderEachValueOnce)
{
    auto field = checkBox(kExtras);
    ASSERT_EQ(reports.size(), 1);
    // A value both flagged and default is checked once; a default nobody offers is kept.
    EXPECT_EQ(checked(reports.last()), (QStringList{u"1"_qs, u"3"_qs, u"4"_qs, u"9"_qs, u"7"_qs}));
    EXPECT_EQ(labelsOf(field->checkedValues),
              (QStringList{u"Monitor"_qs, u"Mouse"_qs, u"Headset"_qs, u"Not offered"_qs, u"-"_qs}))
        << "a default takes no label from its name";
    field->rowTapped(1);
    EXPECT_EQ(checked(reports.last()), (QStringList{u"1"_qs, u"3"_qs, u"4"_qs, u"9"_qs, u"7"_qs, u"2"_qs}));
    EXPECT_EQ(field->fieldValues().toText(),
              uR"({"checked":["1","3","4","9","7","2"],"allValues":["1","2","3","4"]})"_qs);

    // The first tap on a preselected row unticks it.
    field->rowTapped(0);
    EXPECT_EQ(checked(reports.last()), (QStringList{u"3"_qs, u"4"_qs, u"9"_qs, u"7"_qs, u"2"_qs}));
    EXPECT_FALSE(field->isRowChecked(0));
    EXPECT_EQ(reports.size(), 3);
}

TEST_F(CheckBoxTest, EveryTapTogglesItsRow)
{
    auto field = checkBox(kExtras);
    reports.clear();
    QList<bool> marks;
    for (int tap = 0; tap < 3; ++tap) {
        field->rowTapped(2);
        marks.append(field->isRowChecked(2));
    }
    EXPECT_EQ(marks, (QList<bool>{false, true, false}));
    EXPECT_EQ(reports.size(), 3);
}

TEST_F(CheckBoxTest, AnUntickRemovesEveryCopyOfItsValue)
{
    MultiSingleSelectDataHolder dock = option(u"2"_qs, u"Dock"_qs);
    auto field = checkBox(R"({"fieldId":"f","values":[{"id":"2","value":"Dock"},{"id":"4","value":"Headset"}]})",
                          QList<MultiSingleSelectDataHolder>{dock, option(u"4"_qs, u"Headset"_qs), dock});
    EXPECT_EQ(valuesOf(field->checkedValues), (QStringList{u"2"_qs, u"4"_qs}));
    field->checkedValues.append(dock);
    field->rowTapped(0);
    EXPECT_EQ(valuesOf(field->checkedValues), QStringList{u"4"_qs});
}

TEST_F(CheckBoxTest, OnlyABooleanRequiredMarksTheTitle)
{
    struct Case {
        const char *required;
        bool marked;
    };
    for (const Case &c : QList<Case>{{"true", true}, {"\"true\"", false}, {"false", false}, {"1", false}}) {
        SCOPED_TRACE(c.required);
        const QByteArray json = QByteArray(R"({"fieldId":"f","label":"Extras","values":[{"id":"1","value":"A"}],"required":)")
                                + c.required + "}";
        auto field = checkBox(json.constData());
        EXPECT_EQ(field->requiredMarkShown(), c.marked);
        EXPECT_EQ(field->checkBoxArray.size(), 1) << "check boxes offer no none row";
        field->requiredField(false);
        EXPECT_FALSE(field->requiredMarkShown());
    }
}

TEST_F(CheckBoxTest, NothingCheckedReportsOnlyWhenAsked)
{
    auto field = checkBox(R"({"fieldId":"f","values":[{"id":"1","value":"A"},{"id":"2","value":"B"}],
        "validations":[{"name":"minItemsCount","details":"2"}]})");
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_EQ(field->fieldValues().toText(), uR"({"checked":[],"allValues":["1","2"]})"_qs);
    field->rowTapped(0);
    EXPECT_FALSE(field->checkIfDynamicFieldsValid());
    EXPECT_EQ(field->dynamicFieldCloudValidation.first()["value"].stringValue(),
              text("mustChooseAtLeastCheckBox").arg(u"2"_qs));
    field->rowTapped(1);
    field->refreshDynamicValidation();
    EXPECT_FALSE(field->errorShown());

    // A reset empties the field and reports nothing: the engine that resets forgets itself.
    reports.clear();
    field->resetView();
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_EQ(field->value(), Json::array());
    EXPECT_EQ(field->fieldValues().toText(), uR"({"checked":[],"allValues":["1","2"]})"_qs);
}

} // namespace
