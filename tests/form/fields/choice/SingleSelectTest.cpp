#include "ChoiceFieldsFixture.h"

#include "form/fields/choice/ChoiceGlyphs.h"

namespace {

using platform::Json;

class SingleSelectTest : public ChoiceFieldsFixture {
protected:
    // A field of the given options with the given extra keys, kept off screen: the record
    // alone answers everything.
    std::shared_ptr<SingleSelect> model(const char *fieldJson,
                                        const std::optional<MultiSingleSelectDataHolder> &kept = std::nullopt,
                                        bool organisation = false)
    {
        return singleSelect(parse(fieldJson), organisation, kept, false);
    }

    static MultiSingleSelectDataHolder option(std::optional<QString> value, std::optional<QString> label)
    {
        MultiSingleSelectDataHolder o;
        o.value = std::move(value);
        o.label = std::move(label);
        return o;
    }
};

TEST_F(SingleSelectTest, OptionsReadTheirValueAndLabelByType)
{
    struct Case {
        const char *field;
        QStringList values;
        QStringList labels;
    };
    const QList<Case> cases = {
        {R"({"fieldId":"priority","values":[{"id":10000,"value":"High"},{"key":3,"name":"Three"},{"value":"x"}]})",
         {u"10000"_qs, u"3"_qs, u"x"_qs},
         {u"High"_qs, u"Three"_qs, u"x"_qs}},
        // "values" that is no list gives way to "allowedValues"; a text id is the value.
        {R"({"fieldId":"f","values":"none","allowedValues":[{"id":"7","value":"Seven"},{"id":-2,"label":"Minus"}]})",
         {u"7"_qs, u"-2"_qs},
         {u"Seven"_qs, u"Minus"_qs}},
        {R"({"fieldId":"f","options":[{"id":1.5,"name":"Half"}]})", {u"?"_qs}, {u"Half"_qs}},
    };
    for (const Case &c : cases) {
        auto field = model(c.field);
        QStringList values;
        QStringList labels;
        for (const MultiSingleSelectDataHolder &o : field->arrayValues) {
            values.append(o.value.value_or(u"?"_qs));
            labels.append(o.label.value_or(u"?"_qs));
        }
        EXPECT_EQ(values, c.values) << c.field;
        EXPECT_EQ(labels, c.labels) << c.field;
    }
}

TEST_F(SingleSelectTest, TheKeptChoiceBeatsTheDefaultWhichBeatsTheLastFlaggedOption)
{
    struct Case {
        const char *field;
        std::optional<MultiSingleSelectDataHolder> kept;
        std::optional<QString> chosen;
    };
    const char *twoFlagged = R"({"fieldId":"f","values":[{"id":"1","value":"One","selected":true},
                                 {"id":"2","value":"Two","selected":true},{"id":"3","value":"Three"}]})";
    const char *flagAndDefault = R"({"fieldId":"f","values":[{"id":"1","value":"One","selected":true}],
                                     "defaultValue":{"id":"3","value":"Three"}})";
    const QList<Case> cases = {
        {twoFlagged, std::nullopt, u"2"_qs},
        {flagAndDefault, std::nullopt, u"3"_qs},
        {flagAndDefault, option(u"1"_qs, u"One"_qs), u"1"_qs},
        // A kept choice the site no longer offers stands for nothing: the default counts.
        {flagAndDefault, option(u"9"_qs, u"Nine"_qs), u"3"_qs},
        // A kept choice without a value is no choice: the default stays.
        {flagAndDefault, option(std::nullopt, u"Ghost"_qs), u"3"_qs},
        // A negative id of a default does not count: its value text does.
        {R"({"fieldId":"f","values":[{"id":-1,"value":"None"}],"defaultValue":{"id":-1,"value":"None"}})",
         std::nullopt, u"None"_qs},
        // A default with the empty value is ignored, as is an empty object.
        {R"({"fieldId":"f","values":[],"defaultValue":{"value":""}})", std::nullopt, std::nullopt},
        {R"({"fieldId":"f","values":[],"defaultValue":{}})", std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        reports.clear();
        auto field = model(c.field, c.kept);
        if (!c.chosen) {
            EXPECT_FALSE(field->hasChoice()) << c.field;
            EXPECT_TRUE(reports.isEmpty()) << "an empty first load reports nothing: " << c.field;
            EXPECT_EQ(field->fieldValues(), Json::object().set("checked", Json(""))) << c.field;
            continue;
        }
        ASSERT_TRUE(field->hasChoice()) << c.field;
        EXPECT_EQ(field->singleSelectDataHolder->value, c.chosen) << c.field;
        ASSERT_EQ(reports.size(), 1) << "a found first value is reported once: " << c.field;
        EXPECT_EQ(reports.first()["value"].string(), c.chosen);
        EXPECT_EQ(field->fieldValues(), Json::object().set("checked", Json(*c.chosen))) << c.field;
    }
    // As an option, the same entry keeps its id.
    auto asOption = model(R"({"fieldId":"f","values":[{"id":-1,"value":"None"}]})");
    EXPECT_EQ(asOption->arrayValues.first().value, u"-1"_qs);
}

TEST_F(SingleSelectTest, TheFirstLoadRunsOnceAndAReinstalledHandlerHearsNothingNew)
{
    auto field = model(R"({"fieldId":"priority","values":[{"id":10000,"value":"High","selected":true}]})");
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(field->value()["value"], Json("10000"));
    EXPECT_EQ(field->fieldValues(), Json::object().set("checked", Json("10000")));
    field->installSelection([this](const Json &value) { reports.append(value); });
    EXPECT_EQ(reports.size(), 1);
    EXPECT_EQ(field->arrayValues.size(), 1) << "the options are read once";

    field->resetView();
    EXPECT_EQ(reports.size(), 1) << "a reset reports nothing";
    EXPECT_TRUE(field->value().isNull());
    EXPECT_EQ(field->fieldValues(), Json::object().set("checked", Json("")));
    EXPECT_EQ(field->arrayValues.size(), 1) << "a reset keeps the options";
}

TEST_F(SingleSelectTest, OrganisationsComeBeforeThePrivateRequestWhichAResetChooses)
{
    auto field = model(R"({"fieldId":"organizations","name":"Organisations",
                           "userOrganisations":[{"id":4,"name":"Acme"},{"id":"x","name":"No id"},{"id":9,"name":"Beta"}]})",
                       std::nullopt, true);
    EXPECT_EQ(field->titleLabel, text("shareWith"));
    ASSERT_EQ(field->arrayValues.size(), 3) << "an organisation without a whole-number id is left out";
    EXPECT_EQ(field->arrayValues[0].value, u"4"_qs);
    EXPECT_EQ(field->arrayValues[0].image, ChoiceGlyphs::name(ChoiceGlyphs::Role::Organisation));
    EXPECT_EQ(field->arrayValues[1].label, u"Beta"_qs);
    EXPECT_EQ(field->arrayValues[2].value, QString());
    EXPECT_EQ(field->arrayValues[2].label, text("privateRequest"));
    EXPECT_EQ(field->arrayValues[2].image, ChoiceGlyphs::name(ChoiceGlyphs::Role::PrivateRequest));
    EXPECT_FALSE(field->hasChoice());
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_EQ(field->leadingSpaceFromLabelValueToView(), SingleSelect::organisationIndent);

    field->optionChosen(field->arrayValues[1]);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(field->fieldValues(), Json::object().set("checked", Json("9")));
    EXPECT_EQ(field->shownImage(), ChoiceGlyphs::name(ChoiceGlyphs::Role::Organisation));

    // A reset keeps the request private rather than empty, and reports nothing; the cross
    // says so.
    field->resetView();
    EXPECT_EQ(reports.size(), 1);
    EXPECT_EQ(field->value()["value"], Json(""));
    EXPECT_EQ(field->value()["label"], Json(text("privateRequest")));
    field->optionChosen(field->arrayValues[1]);
    field->buttonRemovePressed();
    ASSERT_EQ(reports.size(), 3);
    EXPECT_EQ(reports.last()["value"], Json(""));
    EXPECT_EQ(reports.last()["label"], Json(text("privateRequest")));
    EXPECT_EQ(field->fieldValues(), Json::object().set("checked", Json("")));
    EXPECT_EQ(field->shownImage(), ChoiceGlyphs::name(ChoiceGlyphs::Role::PrivateRequest));
    EXPECT_EQ(field->arrayValues.size(), 3);
}

TEST_F(SingleSelectTest, AUserInOneOrganisationSharesWithItFromTheStart)
{
    auto field = model(R"({"fieldId":"organizations","userOrganisations":[{"id":4,"name":"Acme"}]})", std::nullopt,
                       true);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.first()["value"], Json("4"));
    EXPECT_EQ(field->shownValue(), u"Acme"_qs);
    EXPECT_EQ(field->fieldValues(), Json::object().set("checked", Json("4")));
    // The glyph tells an organisation from the private request.
    EXPECT_EQ(field->shownImage(), ChoiceGlyphs::name(ChoiceGlyphs::Role::Organisation));
}

TEST_F(SingleSelectTest, AFailingRuleBlocksUntilAChoiceMendsIt)
{
    auto field = model(R"({"fieldId":"f","values":[{"id":"1","value":"One"}],"validations":[{"name":"required"}]})");
    EXPECT_TRUE(field->isRequired()) << "a required rule makes the field required";
    EXPECT_TRUE(field->requiredMarkShown());
    EXPECT_FALSE(field->errorShown()) << "nothing shows before the form asks";
    EXPECT_FALSE(field->checkIfDynamicFieldsValid());
    EXPECT_TRUE(field->errorShown());

    field->optionChosen(field->arrayValues.first());
    field->refreshDynamicValidation();
    EXPECT_FALSE(field->errorShown());
    EXPECT_TRUE(field->checkIfDynamicFieldsValid());

    // No rules: always valid, never an error.
    auto bare = model(R"({"fieldId":"g","values":[]})");
    EXPECT_TRUE(bare->checkIfDynamicFieldsValid());
    EXPECT_FALSE(bare->errorShown());

    // A server site runs no add-on rules.
    signInTo(QString::fromLatin1(kServer));
    auto onServer = model(R"({"fieldId":"h","values":[],"validations":[{"name":"required"}]})");
    EXPECT_TRUE(onServer->checkIfDynamicFieldsValid());
    EXPECT_FALSE(onServer->errorShown());
}

// A rule's requirement comes and goes with its mark; one the field has of its own stays.
TEST_F(SingleSelectTest, TheRequiredMarkComesAndGoesAndARulesRequirementWithIt)
{
    auto field = model(R"({"fieldId":"f","values":[]})");
    EXPECT_FALSE(field->requiredMarkShown());
    field->requiredField(true);
    EXPECT_TRUE(field->requiredMarkShown());
    EXPECT_TRUE(field->isRequired());
    field->requiredField(false);
    EXPECT_FALSE(field->requiredMarkShown());
    EXPECT_FALSE(field->isRequired());
    auto own = model(R"({"fieldId":"o","required":true,"values":[]})");
    own->requiredField(false);
    EXPECT_TRUE(own->isRequired());
    // Without a title the placeholder shows while the field is empty, nothing once filled.
    EXPECT_EQ(field->shownTitle(), text("pleaseSelect"));
    auto filled = model(R"({"fieldId":"g","values":[{"id":"1","value":"One","selected":true}]})");
    EXPECT_EQ(filled->shownTitle(), QString());
}

} // namespace
