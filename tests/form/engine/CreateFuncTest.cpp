/*
 * Tests CreateFunc on its own, with no widgets and with the rule step replaced by a recorder.
 * Portal values are written to four maps that take different shapes, and the rules run after the
 * maps are done. Extender values go to a flat list or to the element of their row in a bundle's
 * lists. On sites that are not Cloud, form rules decide whether a field is hidden or required at
 * the moment it is built, from the values already in the data feed map. The last tests cover
 * static look-ups that need no engine.
 */
#include "form/engine/CreateFunc.h"
#include "form/engine/FieldRecord.h"
#include "support/JsonText.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <vector>
#include <memory>

namespace {

using platform::Json;

QStringList texts(std::initializer_list<const char *> utf8)
{
    QStringList out;
    for (const char *text : utf8)
        out << QString::fromUtf8(text);
    return out;
}

// Leaves selected, image and children unset, so the kept JSON of such an option holds its label
// and, if there is one, its value.
MultiSingleSelectDataHolder createFuncOption(const std::optional<QString> &value, const QString &label)
{
    MultiSingleSelectDataHolder o;
    o.value = value;
    o.label = label;
    return o;
}

// The engine with the later rule step replaced by a recorder that also notes what the maps
// held when it was called: the rules must see the new value in every map.
class RecordingEngine : public CreateFunc {
public:
    // The two maps' entries are copied at the time of the call. A later write to the maps cannot
    // change them, so they show what the rules could read.
    struct RulesCall {
        QString fieldId;
        QStringList values;
        Json rest;
        Json feed;
    };
    QList<RulesCall> rulesCalls;

    void applyDynamicFormRules(const QString &fieldId, const QStringList &values) override
    {
        rulesCalls.append({fieldId, values, dictionary[fieldId], nFeedStringFieldsValues[fieldId]});
    }
};

// A record that shows the required mark as the field kinds do.
class MarkedRecord : public FieldRecord {
public:
    using FieldRecord::FieldRecord;
    // Counts the calls, because isRequired() alone cannot tell a field that was decided not to be
    // required from one that was never asked.
    int requiredCalls = 0;
    void requiredField(bool required) override
    {
        ++requiredCalls;
        setRequired(required);
    }
};

class CreateFuncTest : public ::testing::Test {
protected:
    TestServices services;
    RecordingEngine engine;

    // The four maps' entries for one field, as text, "-" for no entry.
    QStringList entries(const QString &id) const
    {
        // "-" marks a missing key and "null" a key that holds null; the edit form tests depend on
        // this difference.
        QStringList out;
        for (const Json *map : {&engine.dictionary, &engine.paramArrayWithWebApi, &engine.valuesAssignedByUser,
                                &engine.nFeedStringFieldsValues})
            out << (map->contains(id) ? (*map)[id].toText() : QStringLiteral("-"));
        return out;
    }
};

// ---- The value store ----

TEST_F(CreateFuncTest, EachWriterLeavesItsShapesInTheFourMapsAndEndsWithTheRules)
{
    // The write may make several calls. The expected entries are the state after the last of them,
    // in the order REST, web form, kept and data feed.
    struct Case {
        const char *name;
        std::function<void(CreateFunc &)> write;
        std::vector<const char *> entries;   // REST, web form, kept, data feed
        QStringList rulesValues;
    };
    const QList<Case> cases{
        {"two options, the second without a value",
         [](CreateFunc &e) {
             // The second option has no value, so it appears just in the kept list: REST gets
             // [{"id":"10"}] and the rules get 10. The next case shows that an empty list is
             // stored as [] in the four maps, unlike a cleared field, whose keys are gone.
             e.storeSelectedOptions({createFuncOption(QStringLiteral("10"), QStringLiteral("Ten")),
                                     createFuncOption(std::nullopt, QStringLiteral("Nothing"))},
                                    QStringLiteral("f"));
         },
         {R"([{"id":"10"}])", R"(["10"])", R"([{"value":"10","label":"Ten"},{"label":"Nothing"}])", R"(["10"])"},
         {QStringLiteral("10")}},
        {"an empty option list",
         [](CreateFunc &e) { e.storeSelectedOptions({}, QStringLiteral("f")); },
         {"[]", "[]", "[]", "[]"},
         {}},
        {"one option",
         [](CreateFunc &e) { e.storeSelectedOption(createFuncOption(QStringLiteral("7"), QStringLiteral("Org")), QStringLiteral("f")); },
         {R"(["7"])", R"("7")", R"({"value":"7","label":"Org"})", R"(["7"])"},
         {QStringLiteral("7")}},
        {"a text",
         [](CreateFunc &e) { e.storeTextValue(QStringLiteral("Printer jam"), QStringLiteral("f")); },
         {R"("Printer jam")", R"("Printer jam")", R"("Printer jam")", R"(["Printer jam"])"},
         {QStringLiteral("Printer jam")}},
        {"a text, then a list",
         [](CreateFunc &e) {
             // The list must replace the text in each map although the type changes; nothing of
             // "old" may remain.
             e.storeTextValue(QStringLiteral("old"), QStringLiteral("f"));
             e.storeSelectedOptions({createFuncOption(QStringLiteral("3"), QStringLiteral("Three"))}, QStringLiteral("f"));
         },
         {R"([{"id":"3"}])", R"(["3"])", R"([{"value":"3","label":"Three"}])", R"(["3"])"},
         {QStringLiteral("3")}},
        {"a list, then cleared",
         [](CreateFunc &e) {
             // Clearing has to remove the key from the four maps and then still call the rules,
             // with no values.
             e.storeSelectedOptions({createFuncOption(QStringLiteral("3"), QStringLiteral("Three"))}, QStringLiteral("f"));
             e.clearFieldValue(QStringLiteral("f"));
         },
         {"-", "-", "-", "-"},
         {}},
        {"a valueless single option clears",
         [](CreateFunc &e) {
             // A single option without a value acts like clearFieldValue: the earlier text is
             // removed. In a list such an option is merely skipped.
             e.storeTextValue(QStringLiteral("old"), QStringLiteral("f"));
             e.storeSelectedOption(createFuncOption(std::nullopt, QStringLiteral("None")), QStringLiteral("f"));
         },
         {"-", "-", "-", "-"},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each case keeps the values and recorded calls of one case out of the
        // next.
        RecordingEngine fresh;
        // The web form map also holds parameters that belong to no field, so the writers may touch
        // just the key of their own field.
        fresh.paramArrayWithWebApi.set("atl_token", Json("xsrf"));
        c.write(fresh);
        QStringList got;
        for (const Json *map : {&fresh.dictionary, &fresh.paramArrayWithWebApi, &fresh.valuesAssignedByUser,
                                &fresh.nFeedStringFieldsValues})
            got << (map->contains(QStringLiteral("f")) ? (*map)[QStringLiteral("f")].toText() : QStringLiteral("-"));
        QStringList expected;
        for (const char *text : c.entries)
            expected << QString::fromUtf8(text);
        EXPECT_EQ(got, expected);
        // Cases that write twice record two calls, so the check is for at least one call and then
        // looks at the last.
        ASSERT_FALSE(fresh.rulesCalls.isEmpty());
        const auto &last = fresh.rulesCalls.last();
        EXPECT_EQ(last.fieldId, QStringLiteral("f"));
        EXPECT_EQ(last.values, c.rulesValues);
        // The rules saw the maps as they were left.
        EXPECT_EQ(last.feed, fresh.nFeedStringFieldsValues[QStringLiteral("f")]);
        // The copy taken during the call equals the final state, so the rules ran after the maps
        // were written. Rules called earlier would decide on the value before.
        EXPECT_EQ(last.rest, fresh.dictionary[QStringLiteral("f")]);
        EXPECT_EQ(fresh.paramArrayWithWebApi["atl_token"], Json("xsrf")) << "the screen's own parameters stay";
    }
}

TEST_F(CreateFuncTest, ClearingAFieldNeverStoredStillRunsTheRules)
{
    engine.storeTextValue(QStringLiteral("kept"), QStringLiteral("summary"));
    // Forgets the call made by storeTextValue, so that the single call counted below comes from
    // the clearing.
    engine.rulesCalls.clear();
    engine.clearFieldValue(QStringLiteral("customfield_404"));
    EXPECT_EQ(entries(QStringLiteral("summary")),
              texts({R"("kept")", R"("kept")", R"("kept")", R"(["kept"])"}));
    // Clearing an unknown field must not leave an empty or null entry for it either.
    EXPECT_EQ(engine.dictionary.size(), 1);
    ASSERT_EQ(engine.rulesCalls.size(), 1);
    EXPECT_EQ(engine.rulesCalls.first().fieldId, QStringLiteral("customfield_404"));
    EXPECT_TRUE(engine.rulesCalls.first().values.isEmpty());
}

TEST_F(CreateFuncTest, AFieldClearedOnAnEditFormIsSentAsNullSoTheSaveClearsIt)
{
    // On an edit form, leaving a field out of the body would not clear it on the site, hence the
    // null.
    engine.isEdit = true;
    engine.storeTextValue(QStringLiteral("Old description"), QStringLiteral("description"));
    engine.clearFieldValue(QStringLiteral("description"));
    // Just the REST map gets the null; the other three lose the key as they do on a create form.
    EXPECT_EQ(entries(QStringLiteral("description")), texts({"null", "-", "-", "-"}));
    EXPECT_EQ(engine.dictionary.toText(), QStringLiteral(R"({"description":null})"));
    // A second clearing finds the null already there and must leave it. Removing it would take the
    // field out of the save.
    engine.clearFieldValue(QStringLiteral("description"));
    EXPECT_EQ(engine.dictionary.toText(), QStringLiteral(R"({"description":null})"));
    // A field that never had a value has nothing to clear on the site.
    engine.clearFieldValue(QStringLiteral("components"));
    EXPECT_FALSE(engine.dictionary.contains("components"));
    // A new value replaces the null.
    engine.storeTextValue(QStringLiteral("New"), QStringLiteral("description"));
    EXPECT_EQ(engine.dictionary.toText(), QStringLiteral(R"({"description":"New"})"));
}

TEST_F(CreateFuncTest, MapsThatAreNotThereAreLeftAloneAndTheOthersStillWritten)
{
    // These two maps are now null instead of empty objects. Writing must skip them, not turn them
    // into objects.
    engine.paramArrayWithWebApi = Json();
    engine.valuesAssignedByUser = Json();
    engine.storeSelectedOptions({createFuncOption(QStringLiteral("1"), QStringLiteral("One"))}, QStringLiteral("f"));
    engine.storeTextValue(QStringLiteral("t"), QStringLiteral("g"));
    engine.clearFieldValue(QStringLiteral("g"));
    EXPECT_TRUE(engine.paramArrayWithWebApi.isNull());
    EXPECT_TRUE(engine.valuesAssignedByUser.isNull());
    // The field g was stored and cleared again, so the two remaining maps hold f alone.
    EXPECT_EQ(engine.dictionary.toText(), QStringLiteral(R"({"f":[{"id":"1"}]})"));
    EXPECT_EQ(engine.nFeedStringFieldsValues.toText(), QStringLiteral(R"({"f":["1"]})"));
}

TEST_F(CreateFuncTest, AKeptOptionReadsBackAsTheRecordItWas)
{
    MultiSingleSelectDataHolder parent = createFuncOption(QStringLiteral("1"), QStringLiteral("Hardware"));
    // Sets the optional parts as well, so that the way to JSON and back is tested for the selected
    // mark and the nested options.
    parent.selected = true;
    parent.children = QList<MultiSingleSelectDataHolder>{createFuncOption(QStringLiteral("11"), QStringLiteral("Laptop")),
                                                         createFuncOption(std::nullopt, QStringLiteral("Other"))};
    engine.storeSelectedOptions({parent}, QStringLiteral("customfield_5"));
    // The kept value is a list even for one option, hence the index.
    const Json kept = engine.valuesAssignedByUser[QStringLiteral("customfield_5")][0];
    const MultiSingleSelectDataHolder back = CreateFunc::optionRecordFromJson(kept);
    EXPECT_EQ(back.value, parent.value);
    EXPECT_EQ(back.label, parent.label);
    EXPECT_EQ(back.selected, std::optional<bool>(true));
    // The image was never set and must read back as unset, not as an empty value.
    EXPECT_FALSE(back.image);
    ASSERT_TRUE(back.children);
    ASSERT_EQ(back.children->size(), 2);
    EXPECT_EQ(back.children->at(0).value, std::optional<QString>(QStringLiteral("11")));
    // A child without a value stays in the list with its value unset, so the number and order of
    // the children survive.
    EXPECT_FALSE(back.children->at(1).value);
}

// Entries are found by their item id. The second call for customfield_1 changes the values from FR
// to DE, while the name Country, the mirror id m1 and the place in the list stay as the first call
// made them.
TEST_F(CreateFuncTest, AMirrorParameterKeepsItsFirstNameAndTakesTheLatestValues)
{
    engine.setMirrorFieldParameter(QStringLiteral("customfield_1"), QStringLiteral("Country"), QStringLiteral("m1"),
                                   Json::fromStringList({QStringLiteral("FR")}));
    engine.setMirrorFieldParameter(QStringLiteral("customfield_2"), QStringLiteral("City"), QStringLiteral("m2"),
                                   Json::fromStringList({QStringLiteral("Lyon")}));
    engine.setMirrorFieldParameter(QStringLiteral("customfield_1"), QStringLiteral("Land"), QStringLiteral("other"),
                                   Json::fromStringList({QStringLiteral("DE")}));
    ASSERT_EQ(engine.nFeedParameters.size(), 2);
    EXPECT_EQ(engine.nFeedParameters.at(0).toText(),
              QStringLiteral(R"({"itemId":"customfield_1","name":"Country","mirrorFieldId":"m1","values":["DE"]})"));
    EXPECT_TRUE(engine.rulesCalls.isEmpty()) << "item parameters are no field values";

    // Removing an id that is not in the list changes nothing.
    engine.removeMirrorFieldParameter(QStringLiteral("customfield_9"));
    EXPECT_EQ(engine.nFeedParameters.size(), 2);
    // Only the first entry of an id goes; an entry without a text id never matches.
    engine.nFeedParameters.prepend(parsed(R"({"itemId":2,"values":[]})"));
    engine.nFeedParameters.append(parsed(R"({"itemId":"customfield_2","values":["late"]})"));
    // The list is now 2, customfield_1, customfield_2 with Lyon and customfield_2 with late.
    // Removal takes the Lyon entry and stops, which leaves three.
    engine.removeMirrorFieldParameter(QStringLiteral("customfield_2"));
    ASSERT_EQ(engine.nFeedParameters.size(), 3);
    EXPECT_EQ(engine.nFeedParameters.at(0)["itemId"], Json(2));
    EXPECT_EQ(engine.nFeedParameters.at(1)["itemId"], Json("customfield_1"));
    EXPECT_EQ(engine.nFeedParameters.at(2)["values"], Json::fromStringList({QStringLiteral("late")}));
}

// ---- Extender values ----

class ExtenderValuesTest : public CreateFuncTest {
protected:
    // Written out in full instead of built with bundleKey, so the tests also fix the key under
    // which bundle 3 is found.
    static constexpr const char *key = "com.deviniti.extension.bundledfield_3";

    // A field, then bundle 3 in three rows (the first hidden by a condition), then bundle 4.
    void SetUp() override
    {
        // The stack view ends up as summary at 0, the rows of bundle 3 at 1 to 3, and the row of
        // bundle 4 at 4. A row's index in its bundle thus differs from its place in the stack
        // view.
        engine.stackView->append(std::make_shared<FieldRecord>(QStringLiteral("summary")));
        for (int i = 0; i < 3; ++i)
            rows.append(std::make_shared<FieldRecord>(QStringLiteral("3"), Json(), QStringLiteral("bundle")));
        // A hidden row still counts when rows are numbered; without that, the rows after it would
        // write to the wrong elements.
        rows.first()->setHidden(true);
        engine.stackView->append(rows);
        engine.stackView->append(std::make_shared<FieldRecord>(QStringLiteral("4"), Json(), QStringLiteral("bundle")));
        // picks has an element for each of the three rows, but name has two. Row 2 therefore lies
        // outside name, which the tests for missing elements use.
        engine.bundleFieldCondition.set(key, parsed(R"({"sendFields":true,"picks":[[1],[2,3],[4]],"name":["a","b"]})"));
    }

    Json bundle() const { return engine.bundleFieldCondition[key]; }

    QList<CreateFunc::Record> rows;
};

TEST_F(ExtenderValuesTest, ARowsIndexIsItsPlaceAmongItsBundlesRecords)
{
    EXPECT_EQ(engine.bundleRowIndex(rows.at(0).get()), 0);
    EXPECT_EQ(engine.bundleRowIndex(rows.at(1).get()), 1);
    EXPECT_EQ(engine.bundleRowIndex(rows.at(2).get()), 2);
    // Records of another bundle are not counted, so the first row of bundle 4 has index 0 although
    // three bundle rows come before it.
    EXPECT_EQ(engine.bundleRowIndex(engine.stackView->at(4).get()), 0);
    // A record that is not in the stack view also gives 0, so the result alone does not tell it
    // from a first row.
    FieldRecord outside(QStringLiteral("3"), Json(), QStringLiteral("bundle"));
    EXPECT_EQ(engine.bundleRowIndex(&outside), 0);
}

TEST_F(ExtenderValuesTest, ClearingASubFieldBlanksOnlyItsRowsElement)
{
    // The blank depends on the kind: a multiple choice gets an empty list, a text an empty string.
    // The element itself stays, because removing it would move the values of the later rows up by
    // one.
    engine.clearExtenderFieldValue(rows.at(1).get(), QStringLiteral("multiselect"), QStringLiteral("picks"), true);
    EXPECT_EQ(bundle()["picks"].toText(), QStringLiteral("[[1],[],[4]]"));
    engine.clearExtenderFieldValue(rows.at(1).get(), QStringLiteral("input"), QStringLiteral("name"), true);
    EXPECT_EQ(bundle()["name"].toText(), QStringLiteral(R"(["a",""])"));
    // A row beyond the list has no element to blank.
    engine.clearExtenderFieldValue(rows.at(2).get(), QStringLiteral("input"), QStringLiteral("name"), true);
    EXPECT_EQ(bundle()["name"].toText(), QStringLiteral(R"(["a",""])"));
    // A portal form's field writes nothing here.
    engine.clearExtenderFieldValue(rows.at(0).get(), QStringLiteral("multiselect"), QStringLiteral("picks"), false);
    EXPECT_EQ(bundle()["picks"].toText(), QStringLiteral("[[1],[],[4]]"));
    EXPECT_EQ(bundle()["sendFields"], Json(true));
}

// With inPlace the element at the row is replaced; without it a blank is inserted there and the
// later elements move down.
TEST_F(ExtenderValuesTest, ABlankGoesInAtItsRowAndNowhereOutsideTheList)
{
    struct Case {
        const char *name;
        QString kind;
        int row;
        bool inPlace;
        const char *name_after;
    };
    // For the list a, b an insertion is accepted at rows 0 to 2, where 2 means after the last
    // element, and a replacement at rows 0 and 1. Row 2 therefore gives a third element when
    // inserting and changes nothing when replacing. Negative rows and rows further down are
    // ignored.
    const QList<Case> cases{
        {"added row in the middle", QStringLiteral("input"), 1, false, R"(["a","","b"])"},
        {"added row at the end", QStringLiteral("textarea"), 2, false, R"(["a","b",""])"},
        {"added row far below", QStringLiteral("input"), 5, false, R"(["a","b"])"},
        {"added row before the first", QStringLiteral("input"), -1, false, R"(["a","b"])"},
        {"cleared row past the end", QStringLiteral("input"), 2, true, R"(["a","b"])"},
        {"cleared first row", QStringLiteral("number"), 0, true, R"(["","b"])"},
        {"a kind without row values", QStringLiteral("labels"), 1, false, R"(["a","b"])"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The list is set anew because the cases change its length.
        engine.bundleFieldCondition.set(key, parsed(R"({"sendFields":true,"name":["a","b"]})"));
        engine.blankBundleValue(c.kind, QStringLiteral("name"), c.row, QStringLiteral("3"), c.inPlace);
        EXPECT_EQ(bundle()["name"].toText(), QString::fromUtf8(c.name_after));
    }
}

TEST_F(ExtenderValuesTest, ASubFieldGetsItsListOnlyInABundleOfTheTree)
{
    // There is no list for boxes yet. It is created empty and then takes the blank at row 0, which
    // gives [[]]: one row with nothing ticked.
    engine.blankBundleValue(QStringLiteral("checkbox"), QStringLiteral("boxes"), 0, QStringLiteral("3"), false);
    EXPECT_EQ(bundle()["boxes"].toText(), QStringLiteral("[[]]"));
    engine.blankBundleValue(QStringLiteral("user"), QStringLiteral("who"), 0, QStringLiteral("3"), false);
    EXPECT_EQ(bundle()["who"].toText(), QStringLiteral("[]")) << "listed, but never given elements";
    // No bundle 99 is known, so neither the sub-field's list nor the bundle may be created.
    engine.blankBundleValue(QStringLiteral("input"), QStringLiteral("name"), 0, QStringLiteral("99"), false);
    EXPECT_FALSE(engine.bundleFieldCondition.contains(CreateFunc::bundleKey(QStringLiteral("99"))));
    // The bundle's own flag is no sub-field list.
    engine.blankBundleValue(QStringLiteral("input"), QStringLiteral("sendFields"), 0, QStringLiteral("3"), false);
    // sendFields holds true and not a list, so it must be left as it is even when a sub-field has
    // the same name.
    EXPECT_EQ(bundle()["sendFields"], Json(true));
}

TEST_F(ExtenderValuesTest, ValuesLandInTheListOrInTheirRowAndOnlyThere)
{
    // The flat list has one entry per key. Storing customfield_1 again changes its value from A to
    // B but keeps the label Team and the kind select of the first call.
    engine.storeExtenderFieldValue(QStringLiteral("customfield_1"), QStringLiteral("Team"), Json("A"),
                                   QStringLiteral("select"));
    engine.storeExtenderFieldValue(QStringLiteral("customfield_2"), QString(), Json::array(),
                                   QStringLiteral("multicheckboxes"));
    engine.storeExtenderFieldValue(QStringLiteral("customfield_1"), QStringLiteral("Other"), Json("B"),
                                   QStringLiteral("input"));
    ASSERT_EQ(engine.dynamicFieldCloudParamArray.size(), 2);
    EXPECT_EQ(engine.dynamicFieldCloudParamArray.at(0).toText(),
              QStringLiteral(R"({"key":"customfield_1","label":"Team","value":"B","fieldKind":"select"})"));
    EXPECT_TRUE(engine.dictionary.size() == 0 && engine.rulesCalls.isEmpty()) << "no portal map is touched";

    // A second entry with the same key is added by hand, to show that clearing removes the first
    // match alone.
    engine.dynamicFieldCloudParamArray.append(parsed(R"({"key":"customfield_1","value":"late"})"));
    // The last argument says whether the field belongs to the extender form. With false nothing is
    // removed; with true the entry holding B goes, and the one holding late stays.
    engine.clearExtenderFieldValue(nullptr, QStringLiteral("select"), QStringLiteral("customfield_1"), false);
    EXPECT_EQ(engine.dynamicFieldCloudParamArray.size(), 3);
    engine.clearExtenderFieldValue(nullptr, QStringLiteral("select"), QStringLiteral("customfield_1"), true);
    ASSERT_EQ(engine.dynamicFieldCloudParamArray.size(), 2);
    EXPECT_EQ(engine.dynamicFieldCloudParamArray.at(0)["key"], Json("customfield_2"));
    EXPECT_EQ(engine.dynamicFieldCloudParamArray.at(1)["value"], Json("late"));

    // This is row 2, for which picks has an element and name does not.
    const int row = engine.bundleRowIndex(rows.at(2).get());
    engine.storeBundleValue(QStringLiteral("picks"), row, QStringLiteral("3"), parsed("[7,8]"));
    // The three dropped values have different causes: name has no element 2, absent has no list,
    // and bundle 99 does not exist. Storing replaces existing elements and creates nothing.
    engine.storeBundleValue(QStringLiteral("name"), row, QStringLiteral("3"), Json("dropped"));
    engine.storeBundleValue(QStringLiteral("absent"), 0, QStringLiteral("3"), Json("dropped"));
    engine.storeBundleValue(QStringLiteral("picks"), 0, QStringLiteral("99"), Json("dropped"));
    EXPECT_EQ(bundle().toText(), QStringLiteral(R"({"sendFields":true,"picks":[[1],[2,3],[7,8]],"name":["a","b"]})"));
    EXPECT_EQ(engine.bundleFieldCondition.size(), 1);
}

// ---- Server dynamic-form rules ----

class ServerRulesTest : public CreateFuncTest {
protected:
    // The rules of a dependent field as the add-on's form description gives them: each
    // "relatedFields" entry, with the id of the form entry it sits in as its parent.
    void useRules(const char *description)
    {
        for (const Json &entry : parsed(description)["form"].elements())
            for (const Json &choice : entry["options"].elements())
                for (Json rule : choice["relatedFields"].elements()) {
                    // The loop variable is a copy, so the parent's id can be added without
                    // changing the parsed description.
                    rule.set("parentFieldDependentID", entry["fieldId"]);
                    // Rules are grouped by the dependent field and stay in the order of the
                    // description. The order matters, because the first matching rule decides.
                    engine.dynamicFormsServerParamArray[rule["fieldId"].stringValue()].append(rule);
                }
    }

    // Makes a new record and lets the engine decide on it straight away. Calling it again stands
    // for the form being built again, while the engine keeps its state.
    std::shared_ptr<MarkedRecord> built(const QString &id)
    {
        auto record = std::make_shared<MarkedRecord>(id, Json::object().set("fieldId", Json(id)));
        engine.applyInitialServerDependencies(record, fields);
        return record;
    }

    void SetUp() override
    {
        // The rules apply to sites that are not Cloud, so the default address must not be a Cloud
        // one.
        engine.entityInfo->url = QStringLiteral("https://desk.example.com");
        // The default rule: customfield_2 is shown and required once customfield_1 has option
        // 10100.
        useRules(R"({"form":[{"fieldId":"customfield_1","options":[{"relatedFields":[
                      {"fieldId":"customfield_2","optionId":10100,"isRequired":true}]}]}]})");
    }

    // A rule counts when its parent is among these fields, so the list names the parent as well as
    // the dependent field.
    Json fields = parsed(R"([{"fieldId":"summary"},{"fieldId":"customfield_1"},{"fieldId":"customfield_2"}])");
};

TEST_F(ServerRulesTest, ADependentFieldWaitsForItsParentsOptionAndIsThenRequiredOnce)
{
    // The parent has no value yet, so the field is hidden and is not asked to be required.
    const auto early = built(QStringLiteral("customfield_2"));
    EXPECT_TRUE(early->isHidden());
    EXPECT_EQ(early->requiredCalls, 0);
    EXPECT_TRUE(engine.dynamicRequiredFieldsIDServer.isEmpty());

    // The data feed holds option ids as texts while the rule gives a number; "10100" has to match
    // 10100.
    engine.nFeedStringFieldsValues.set("customfield_1", Json::fromStringList({QStringLiteral("10100")}));
    // Built twice on purpose: the list of required ids must still hold the field once.
    for (int build = 0; build < 2; ++build) {
        const auto record = built(QStringLiteral("customfield_2"));
        EXPECT_FALSE(record->isHidden());
        EXPECT_TRUE(record->isRequired());
    }
    EXPECT_EQ(engine.dynamicRequiredFieldsIDServer, QStringList{QStringLiteral("customfield_2")});

    // A field without rules of its own, on a form that has rules, is shown outright.
    auto other = std::make_shared<MarkedRecord>(QStringLiteral("summary"));
    // Hidden beforehand, so that being visible afterwards is the engine's doing and not the
    // default.
    other->setHidden(true);
    engine.applyInitialServerDependencies(other, fields);
    EXPECT_FALSE(other->isHidden());
    EXPECT_EQ(other->requiredCalls, 0);
}

TEST_F(ServerRulesTest, CloudSitesAndFormsWithoutRulesAreLeftAsTheyAre)
{
    // An atlassian.net address makes the site a Cloud one, where these rules are not used.
    engine.entityInfo->url = QStringLiteral("https://acme.atlassian.net");
    auto record = std::make_shared<MarkedRecord>(QStringLiteral("customfield_2"));
    engine.applyInitialServerDependencies(record, fields);
    EXPECT_FALSE(record->isHidden());
    // The parent now has the matching option, so the rule would show the field if it were looked
    // at. The record staying hidden proves that no decision was made.
    engine.nFeedStringFieldsValues.set("customfield_1", Json::fromStringList({QStringLiteral("10100")}));
    record->setHidden(true);
    engine.applyInitialServerDependencies(record, fields);
    EXPECT_TRUE(record->isHidden());
    EXPECT_EQ(record->requiredCalls, 0);
    EXPECT_TRUE(engine.dynamicRequiredFieldsIDServer.isEmpty());

    engine.entityInfo->url = QStringLiteral("https://desk.example.com");
    // Back on a server address but without rules, the record is again left alone. This differs
    // from a form that has rules for other fields, where a field without its own is shown.
    engine.dynamicFormsServerParamArray.clear();
    engine.applyInitialServerDependencies(record, fields);
    EXPECT_TRUE(record->isHidden());
}

TEST_F(ServerRulesTest, TheFirstMatchingRuleDecidesAndAnUnreadableParentHides)
{
    struct Case {
        const char *name;
        const char *description;
        const char *parentValue;   // nullptr: no entry
        bool hidden;
        bool required;
    };
    // Two cases concern rules that are passed over: a parent that is not on the form and a parent
    // id that is no text both leave the field shown. Where rules are usable but none matches, the
    // field is hidden. Among several matches the first one also settles whether the field is
    // required, so a later match with isRequired changes nothing.
    const QList<Case> cases{
        {"parent not on the form", R"({"form":[{"fieldId":"customfield_9","options":[{"relatedFields":[
            {"fieldId":"customfield_2","optionId":1}]}]}]})", nullptr, false, false},
        {"first misses, second matches", R"({"form":[
            {"fieldId":"customfield_1","options":[{"relatedFields":[{"fieldId":"customfield_2","optionId":1}]},
                                                 {"relatedFields":[{"fieldId":"customfield_2","optionId":2,"isRequired":true}]}]}]})",
         R"(["2"])", false, true},
        {"the first match wins", R"({"form":[
            {"fieldId":"customfield_1","options":[{"relatedFields":[{"fieldId":"customfield_2","optionId":2}]},
                                                 {"relatedFields":[{"fieldId":"customfield_2","optionId":2,"isRequired":true}]}]}]})",
         R"(["2"])", false, false},
        {"whole numbers are values too", R"({"form":[{"fieldId":"customfield_1","options":[{"relatedFields":[
            {"fieldId":"customfield_2","optionId":10100,"isRequired":true}]}]}]})", "[10100]", false, true},
        {"no option matches", R"({"form":[{"fieldId":"customfield_1","options":[{"relatedFields":[
            {"fieldId":"customfield_2","optionId":10100}]}]}]})", R"(["10101"])", true, false},
        {"a mixed list hides at once", R"({"form":[
            {"fieldId":"customfield_1","options":[{"relatedFields":[{"fieldId":"customfield_2","optionId":3}]}]},
            {"fieldId":"summary","options":[{"relatedFields":[{"fieldId":"customfield_2","optionId":3}]}]}]})",
         R"(["3",3])", true, false},
        {"a text option id matches nothing", R"({"form":[{"fieldId":"customfield_1","options":[{"relatedFields":[
            {"fieldId":"customfield_2","optionId":"3"}]}]}]})", R"(["3"])", true, false},
        {"a text isRequired is not required", R"({"form":[{"fieldId":"customfield_1","options":[{"relatedFields":[
            {"fieldId":"customfield_2","optionId":3,"isRequired":"true"}]}]}]})", R"(["3"])", false, false},
        {"a parent id that is no text", R"({"form":[{"fieldId":1,"options":[{"relatedFields":[
            {"fieldId":"customfield_2","optionId":3}]}]}]})", R"(["3"])", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // useRules adds to what is there, so the rules of the case before would come first and
        // could decide.
        engine.dynamicFormsServerParamArray.clear();
        engine.dynamicRequiredFieldsIDServer.clear();
        engine.nFeedStringFieldsValues = Json::object();
        // summary holds 3 for the mixed list case, where the second rule has summary as its parent
        // and would match. The field is hidden all the same, because the list ["3",3] of the first
        // parent ends the search.
        engine.nFeedStringFieldsValues.set("summary", Json::fromStringList({QStringLiteral("3")}));
        useRules(c.description);
        // A null pointer leaves the parent without an entry, which is not the same as an entry
        // with an empty list.
        if (c.parentValue)
            engine.nFeedStringFieldsValues.set("customfield_1", parsed(c.parentValue));
        const auto record = built(QStringLiteral("customfield_2"));
        EXPECT_EQ(record->isHidden(), c.hidden);
        EXPECT_EQ(record->isRequired(), c.required);
        // The list used at submission has to agree with the mark on the record in each case.
        EXPECT_EQ(engine.dynamicRequiredFieldsIDServer.contains(QStringLiteral("customfield_2")), c.required);
    }
}

TEST_F(ServerRulesTest, AFieldBuiltAgainWhileHiddenIsNoLongerRequiredAtSubmission)
{
    engine.nFeedStringFieldsValues.set("customfield_1", Json::fromStringList({QStringLiteral("10100")}));
    built(QStringLiteral("customfield_2"));
    ASSERT_EQ(engine.dynamicRequiredFieldsIDServer.size(), 1);
    // Without the parent's value the rule no longer matches. The new build must also take the id
    // off the list, or submission would demand a field the user cannot see.
    engine.nFeedStringFieldsValues.remove(QStringLiteral("customfield_1"));
    EXPECT_TRUE(built(QStringLiteral("customfield_2"))->isHidden());
    EXPECT_TRUE(engine.dynamicRequiredFieldsIDServer.isEmpty());
}

TEST_F(ServerRulesTest, AnAssetObjectRecordGetsItsInitialDecision)
{
    const Json field = parsed(R"({"fieldId":"customfield_2","name":"Laptop"})");
    // The helper built() is not used here: createInsightFieldView has to apply the rules by
    // itself. The parent has no value, so the record comes back hidden.
    const auto record = engine.createInsightFieldView(parsed(R"({"customFieldId":2})"), field, fields);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->id(), QStringLiteral("customfield_2"));
    EXPECT_TRUE(record->isHidden());
}

// ---- Look-ups of the field view factory ----

TEST(CreateFuncLookupTest, InsightEntriesMatchByTheNumberOfTheFieldExactly)
{
    // Two entries have the number 10010, one has it as text, and one has no id. Just the numbers
    // may match, so the expected result is entries 1 and 5, in their order.
    const Json entries = parsed(R"([{"customFieldId":10010,"n":1},{"customFieldId":"10010","n":2},
                                    {"customFieldId":7,"n":3},{"n":4},{"customFieldId":10010,"n":5}])");
    // Reduces the found entries to their n, which shows both which entries matched and in what
    // order.
    const auto numbers = [](const QList<Json> &found) {
        QList<qint64> n;
        for (const Json &entry : found)
            n << entry["n"].intValue();
        return n;
    };
    EXPECT_EQ(numbers(CreateFunc::insightEntriesMatchingFieldId(entries, QStringLiteral("customfield_10010"))),
              (QList<qint64>{1, 5}));
    EXPECT_EQ(numbers(CreateFunc::insightEntriesMatchingFieldId(entries, QStringLiteral("10010"))), (QList<qint64>{1, 5}));
    // The digits are compared as text and not read as a number, so 007 does not find the entry
    // with 7.
    EXPECT_TRUE(CreateFunc::insightEntriesMatchingFieldId(entries, QStringLiteral("customfield_007")).isEmpty());
    // When the prefix occurs twice, what follows the last one decides, here 7.
    EXPECT_EQ(numbers(CreateFunc::insightEntriesMatchingFieldId(entries, QStringLiteral("x_customfield_customfield_7"))),
              (QList<qint64>{3}));
    // Nothing is left after the prefix, and that must not match the entry without an id.
    EXPECT_TRUE(CreateFunc::insightEntriesMatchingFieldId(entries, QStringLiteral("customfield_")).isEmpty());

    // This look-up goes by customId in jiraSchema. It has to be a number: the text "10010" finds
    // nothing, and without a schema the fieldId is not used in its place.
    EXPECT_EQ(numbers(CreateFunc::insightEntriesMatchingRequestTypeField(
                  entries, parsed(R"({"fieldId":"customfield_10010","jiraSchema":{"customId":10010}})"))),
              (QList<qint64>{1, 5}));
    EXPECT_TRUE(CreateFunc::insightEntriesMatchingRequestTypeField(
                    entries, parsed(R"({"fieldId":"customfield_10010","jiraSchema":{"customId":"10010"}})"))
                    .isEmpty());
    EXPECT_TRUE(CreateFunc::insightEntriesMatchingRequestTypeField(entries, parsed(R"({"fieldId":"customfield_10010"})"))
                    .isEmpty());
}

TEST(CreateFuncLookupTest, RequestTypeFieldEntriesMatchOnlyATextId)
{
    // The id 5 occurs once as a number and once as a text, to show that the two are kept apart.
    const Json entries = parsed(R"([{"fieldId":"summary","n":1},{"fieldId":5,"n":2},{"n":3},{"fieldId":"5","n":4},
                                    {"fieldId":"summary","n":5}])");
    // Entries with the same id are all returned, in the order of the list.
    const auto found = CreateFunc::requestTypeFieldEntries(entries, QStringLiteral("summary"));
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found.at(0)["n"], Json(1));
    EXPECT_EQ(found.at(1)["n"], Json(5));
    const auto five = CreateFunc::requestTypeFieldEntries(entries, QStringLiteral("5"));
    ASSERT_EQ(five.size(), 1);
    EXPECT_EQ(five.at(0)["n"], Json(4));
    // An empty id finds nothing, not even the entry that has no fieldId.
    EXPECT_TRUE(CreateFunc::requestTypeFieldEntries(entries, QString()).isEmpty());
    // Null instead of a list gives an empty result.
    EXPECT_TRUE(CreateFunc::requestTypeFieldEntries(Json(), QStringLiteral("summary")).isEmpty());
}

} // namespace
