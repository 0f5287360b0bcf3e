/*
 * Tests the rules that show or hide a form field by the values of other fields, at two levels. The
 * first fixture judges conditions directly against a plain record list. The second puts records
 * into a CreateFunc engine, where a changed record calls its handler, the handler has the
 * conditions judged, and a field that appears or disappears is emptied and can set off the fields
 * that read it. Conditions are registered by field id and take effect with
 * startExtenderConditions. The last tests follow the effects on attachments, recorded values,
 * table rows and the submission check.
 */
#include "form/engine/AttachmentFieldRecord.h"
#include "form/engine/CreateFunc.h"
#include "form/engine/ExtenderConditions.h"
#include "form/engine/FieldRecord.h"
#include "form/engine/FieldRecordList.h"
#include "form/engine/SelectionHandlerFactory.h"
#include "form/fields/text/TextFieldView.h"
#include "platform/ui/TableView.h"
#include "site/Bundle.h"
#include "support/JsonText.h"
#include "support/QtPrinters.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using platform::Json;

QString text(const char *utf8) { return QString::fromUtf8(utf8); }

// A record whose reported values the test sets, as a choice, date or attachment field
// would report them. Reset empties its value and reports the empty value back, as the
// text fields do.
class ValuesRecord : public FieldRecord {
public:
    ValuesRecord(const QString &id, const Json &values) : FieldRecord(id), values(values), initial(values) {}
    Json values;
    // The values as first given, kept apart from later changes. resetView takes the keys and their
    // kinds from here, so the emptied value has the same shape whatever the test has set since.
    Json initial;
    // Counts the calls of resetView. The tests read it to see that a field is emptied once for
    // each change of visibility and not at the start.
    int resets = 0;
    Json fieldValues() const override { return values; }
    void resetView() override
    {
        ++resets;
        // The emptied value in the record's own shape: "" for a text, [] for a list.
        Json empty = Json::object();
        // A list becomes [], a boolean becomes true and the rest become "". So {"checked":["x"]}
        // turns into {"checked":[]}, and {"empty":false} into {"empty":true}, which is what an
        // attachment field without files reports. A record without members stays {}.
        for (const auto &[key, value] : initial.members())
            empty.set(key, value.isArray() ? Json::array() : value.isBool() ? Json(true) : Json(QString()));
        // Stored before the report, because conditions judged in answer to it read fieldValues()
        // and must find the emptied value.
        values = empty;
        setValue(Json());
    }
};

// One condition in one group.
std::optional<QList<Json>> single(const Json &condition) { return QList<Json>{Json::array().append(condition)}; }

// Builds a condition. A null expected value leaves the member out altogether, so checks such as
// notempty are tried with the key absent and not with a null in it.
Json condition(const char *type, const char *check, const char *targetId, const Json &expected = Json())
{
    Json c = Json::object().set("targetType", Json(type)).set("checkFunction", Json(check)).set("targetId", Json(targetId));
    if (!expected.isNull())
        c.set("expectedValue", expected);
    return c;
}

// Judges conditions without an engine. The records have no handler here, so nothing is reported
// and each verdict depends only on what is in the list at that moment.
class ExtenderConditionsTest : public ::testing::Test {
protected:
    TestServices services;
    FieldRecordList form;

    std::shared_ptr<ValuesRecord> add(const char *id, const Json &values, bool hidden = false)
    {
        auto record = std::make_shared<ValuesRecord>(text(id), values);
        record->setHidden(hidden);
        form.append(record);
        return record;
    }
};

// One row of the table below: a condition, the state of its target, and the verdict expected for
// the field that carries the condition.
struct CheckCase {
    const char *name;
    Json condition;
    // The target's reported values; null for no target in the form.
    Json values;
    // A hidden target meets no condition, not even a negative one: doesnotcontain with an empty
    // list holds for a shown target and fails for a hidden one.
    bool targetHidden;
    // True when the condition is not met, since a field shows only while its conditions hold. A
    // condition that is ignored leaves this false.
    bool hidden;
};

// The target type selects which reported member is read and in what shape, and a value of another
// shape does not meet the condition: a text field reporting ["x"] is not "notempty". The two kinds
// of unknown differ. An unknown target type makes the condition ignored, so the field stays
// visible, while an unknown or absent check on a known type counts as not met and hides it. A
// target that is not in the form, or whose id is not text, also counts as not met.
TEST_F(ExtenderConditionsTest, EachCheckDecidesOnItsTargetsValue)
{
    // Selects compare the option's value without regard to case, so "hardware" meets it. The
    // cascading checks compare exactly, so there "hardware" does not, and they do not take the
    // expected value as plain text either.
    const Json hardware = parsed(R"({"value": "Hardware"})");
    // With only "a" chosen, containsany and anychecked are met by these two options, while
    // contains and ischecked are not. The checks containsall and allchecked take no expected list
    // and compare the chosen values with allValues, so without allValues containsall fails.
    const Json options = parsed(R"([{"value": "a"}, {"value": "b"}])");
    // An empty expected list meets contains and doesnotcontain, since no option speaks against
    // them, but not containsany, which needs at least one match.
    const Json noOptions = Json::array();
    // Text that is no number counts as 0: "abc" is greater than -1 but not than 10, and " 7" is
    // less than 5 because the blank makes it 0 and not 7. A datepicker compares whole days, so a
    // time on either side leaves the condition unmet. A datetimepicker compares instants: 10:00 at
    // +0100 equals 09:00 at +0000, and one second more is later.
    const std::vector<CheckCase> cases = {
        {"select equal in any case", condition("singleselect", "isequal", "t", hardware), parsed(R"({"checked": "hardware"})"), false, false},
        {"select other option", condition("singleselect", "isequal", "t", hardware), parsed(R"({"checked": "Software"})"), false, true},
        {"select nothing chosen", condition("singleselect", "isequal", "t", hardware), parsed(R"({"checked": ""})"), false, true},
        {"select hidden", condition("singleselect", "isequal", "t", hardware), parsed(R"({"checked": "Hardware"})"), true, true},
        {"type and check in any case", condition("SingleSelect", "IsEqual", "t", hardware), parsed(R"({"checked": "HARDWARE"})"), false, false},
        {"expected as plain text", condition("radiobuttons", "isequal", "t", Json("Yes")), parsed(R"({"checked": "yes"})"), false, false},
        {"greater 10.5", condition("numberfield", "isgreaterthan", "t", Json("10")), parsed(R"({"checked": "10.5"})"), false, false},
        {"greater 10 is not", condition("numberfield", "isgreaterthan", "t", Json("10")), parsed(R"({"checked": "10"})"), false, true},
        {"greater 9 is not", condition("textfield", "isgreaterthan", "t", Json("10")), parsed(R"({"checked": "9"})"), false, true},
        {"greater abc is not", condition("textfield", "isgreaterthan", "t", Json("10")), parsed(R"({"checked": "abc"})"), false, true},
        {"abc counts as 0 above -1", condition("textfield", "isgreaterthan", "t", Json("-1")), parsed(R"({"checked": "abc"})"), false, false},
        {"blanks make no number", condition("numberfield", "islessthan", "t", Json("5")), parsed(R"({"checked": " 7"})"), false, false},
        {"less", condition("numberfield", "islessthan", "t", Json("5")), parsed(R"({"checked": "4.9"})"), false, false},
        {"text notempty", condition("textarea", "notempty", "t"), parsed(R"({"checked": "x"})"), false, false},
        {"text notempty empty", condition("textarea", "notempty", "t"), parsed(R"({"checked": ""})"), false, true},
        {"single value as a list", condition("textfield", "notempty", "t"), parsed(R"({"checked": ["x"]})"), false, true},
        {"unknown check", condition("textfield", "startswith", "t", Json("x")), parsed(R"({"checked": "x"})"), false, true},
        {"no check", Json::object().set("targetType", Json("textfield")).set("targetId", Json("t")), parsed(R"({"checked": "x"})"), false, true},

        {"containsany one of", condition("multiselect", "containsany", "t", options), parsed(R"({"checked": ["b", "c"]})"), false, false},
        {"containsany empty list", condition("multiselect", "containsany", "t", noOptions), parsed(R"({"checked": ["a"]})"), false, true},
        {"contains every", condition("components", "contains", "t", options), parsed(R"({"checked": ["b", "a"]})"), false, false},
        {"contains one missing", condition("components", "contains", "t", options), parsed(R"({"checked": ["a"]})"), false, true},
        {"contains empty list", condition("labels", "contains", "t", noOptions), parsed(R"({"checked": []})"), false, false},
        {"doesnotcontain empty list", condition("labels", "doesnotcontain", "t", noOptions), parsed(R"({"checked": ["a"]})"), false, false},
        {"doesnotcontain one there", condition("multiuserpicker", "doesnotcontain", "t", options), parsed(R"({"checked": ["a"]})"), false, true},
        {"doesnotcontain on a hidden target", condition("labels", "doesnotcontain", "t", noOptions), parsed(R"({"checked": []})"), true, true},
        {"expected without text value", condition("multiselect", "contains", "t", parsed(R"([{"value": 1}])")), parsed(R"({"checked": ["1"]})"), false, true},
        {"multi notempty", condition("multiselect", "notempty", "t"), parsed(R"({"checked": ["a"]})"), false, false},
        {"multi notempty none", condition("multiselect", "notempty", "t"), parsed(R"({"checked": []})"), false, true},
        {"multi value as text", condition("multiselect", "notempty", "t"), parsed(R"({"checked": "a"})"), false, true},
        {"containsall", condition("multiselect", "containsall", "t"), parsed(R"({"checked": ["b", "a"], "allValues": ["a", "b"]})"), false, false},
        {"containsall one short", condition("multiselect", "containsall", "t"), parsed(R"({"checked": ["a"], "allValues": ["a", "b"]})"), false, true},
        {"containsall without options list", condition("multiselect", "containsall", "t"), parsed(R"({"checked": ["a"]})"), false, true},

        {"checkbox notempty never", condition("multicheckboxes", "notempty", "t"), parsed(R"({"checked": ["a"], "allValues": ["a"]})"), false, true},
        {"anychecked", condition("multicheckboxes", "anychecked", "t", options), parsed(R"({"checked": ["a"], "allValues": ["a", "b"]})"), false, false},
        {"ischecked", condition("multicheckboxes", "ischecked", "t", options), parsed(R"({"checked": ["a"], "allValues": ["a", "b"]})"), false, true},
        {"isnotchecked", condition("multicheckboxes", "isnotchecked", "t", options), parsed(R"({"checked": [], "allValues": ["a", "b"]})"), false, false},
        {"allchecked", condition("multicheckboxes", "allchecked", "t"), parsed(R"({"checked": ["a", "b"], "allValues": ["a", "b"]})"), false, false},

        {"date same day is not later", condition("datepicker", "isdatelaterthan", "t", Json("2024-03-05")), parsed(R"({"date": "2024-03-05"})"), false, true},
        {"date next day is later", condition("datepicker", "isdatelaterthan", "t", Json("2024-03-05")), parsed(R"({"date": "2024-03-06"})"), false, false},
        {"date earlier", condition("datepicker", "isdateearlierthan", "t", Json("2024-03-05")), parsed(R"({"date": "2024-03-04"})"), false, false},
        {"date equal", condition("datepicker", "isequal", "t", Json("2024-03-05")), parsed(R"({"date": "2024-03-05"})"), false, false},
        {"expected with a time never for days", condition("datepicker", "isequal", "t", Json("2024-03-05T10:00")), parsed(R"({"date": "2024-03-05"})"), false, true},
        {"expected with a time never later", condition("datepicker", "isdatelaterthan", "t", Json("2024-03-05T10:00")), parsed(R"({"date": "2024-03-09"})"), false, true},
        {"date empty", condition("datepicker", "notempty", "t"), parsed(R"({"date": ""})"), false, true},
        {"date notempty needs no expected date", condition("datepicker", "notempty", "t"), parsed(R"({"date": "2024-03-05"})"), false, false},
        {"moment under day pattern", condition("datepicker", "notempty", "t"), parsed(R"({"date": "2024-03-05T10:00:00.000+0100"})"), false, true},
        {"same instant in two offsets", condition("datetimepicker", "isequal", "t", Json("2024-03-05T09:00:00.000+0000")), parsed(R"({"date": "2024-03-05T10:00:00.000+0100"})"), false, false},
        {"moment later", condition("datetimepicker", "isdatelaterthan", "t", Json("2024-03-05T09:00:00.000+0000")), parsed(R"({"date": "2024-03-05T10:00:01.000+0100"})"), false, false},

        {"cascading parent", condition("cascadingselect", "isequalcascadingparent", "t", hardware), parsed(R"({"parentValue": "Hardware", "childValue": ""})"), false, false},
        {"cascading parent is exact", condition("cascadingselect", "isequalcascadingparent", "t", hardware), parsed(R"({"parentValue": "hardware", "childValue": ""})"), false, true},
        {"cascading child", condition("cascadingselect", "isequalcascadingchild", "t", hardware), parsed(R"({"parentValue": "x", "childValue": "Hardware"})"), false, false},
        {"cascading expected as text", condition("cascadingselect", "isequalcascadingparent", "t", Json("Hardware")), parsed(R"({"parentValue": "Hardware", "childValue": ""})"), false, true},
        {"cascading notempty", condition("cascadingselect", "notempty", "t"), parsed(R"({"parentValue": "x", "childValue": ""})"), false, false},
        {"cascading without child key", condition("cascadingselect", "notempty", "t"), parsed(R"({"parentValue": "x"})"), false, true},

        {"attachment empty", condition("attachment", "notempty", "t"), parsed(R"({"empty": true})"), false, true},
        {"attachment with a file", condition("attachment", "notempty", "t"), parsed(R"({"empty": false})"), false, false},
        {"attachment other check", condition("attachment", "isequal", "t"), parsed(R"({"empty": false})"), false, true},

        {"unknown target kind is ignored", condition("slider", "isequal", "t", Json("x")), parsed(R"({"checked": "y"})"), false, false},
        {"target kind not text is ignored", Json::object().set("targetType", Json(3)).set("targetId", Json("t")), parsed(R"({"checked": "y"})"), false, false},
        {"target not in the form", condition("textfield", "notempty", "other"), parsed(R"({"checked": "y"})"), false, true},
        {"target reporting nothing", condition("singleselect", "notempty", "t"), Json::object(), false, true},
        {"target id not text", Json::object().set("targetType", Json("textfield")).set("checkFunction", Json("notempty")).set("targetId", Json(7)), parsed(R"({"checked": "y"})"), false, true},
    };
    for (const CheckCase &c : cases) {
        // Every row uses the id "t", and the first record of an id is the one that counts, so a
        // record left from the row before would answer for this one.
        form.clear();
        add("t", c.values, c.targetHidden);
        EXPECT_EQ(ExtenderConditions::isHiddenByExtenderConditions(single(c.condition), form), c.hidden) << c.name;
    }
}

// Groups are alternatives, and the conditions inside one group must all hold. Ignored conditions
// drop out first: if nothing is left the field shows, but a group made only of ignored ones does
// not count as met beside another group that fails.
TEST_F(ExtenderConditionsTest, GroupsShowTheFieldWhenOneGroupHoldsWhole)
{
    add("a", parsed(R"({"checked": "x"})"));
    add("b", parsed(R"({"checked": ""})"));
    // With the two records above, aSet is met and bSet is not. The table combines these two with a
    // condition of an unknown target type.
    const Json aSet = condition("textfield", "notempty", "a");
    const Json bSet = condition("textfield", "notempty", "b");
    const Json ignored = condition("slider", "isequal", "a", Json("x"));
    struct Case {
        const char *name;
        // No value and an empty list are separate inputs with the same result: the field shows.
        std::optional<QList<Json>> groups;
        bool hidden;
    };
    const std::vector<Case> cases = {
        {"no groups", std::nullopt, false},
        {"empty list", QList<Json>{}, false},
        {"groups that are not lists", QList<Json>{Json("x"), Json::object()}, false},
        {"only ignored", QList<Json>{Json::array().append(ignored)}, false},
        {"all met", QList<Json>{Json::array().append(aSet).append(aSet)}, false},
        {"all not met", QList<Json>{Json::array().append(bSet), Json::array().append(bSet)}, true},
        {"one group met whole", QList<Json>{Json::array().append(bSet), Json::array().append(aSet)}, false},
        {"every group half met", QList<Json>{Json::array().append(aSet).append(bSet), Json::array().append(bSet).append(aSet)}, true},
        {"ignored group does not show", QList<Json>{Json::array().append(ignored), Json::array().append(bSet)}, true},
        {"ignored beside a met one", QList<Json>{Json::array().append(ignored).append(aSet)}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExtenderConditions::isHiddenByExtenderConditions(c.groups, form), c.hidden) << c.name;
    // Targets come in order of first appearance and without repeats. The ignored condition stands
    // first and names "a"; if it counted, "a" would lead the list.
    EXPECT_EQ(ExtenderConditions::targetIds(QList<Json>{Json::array().append(ignored).append(bSet).append(aSet).append(bSet)}),
              QStringList({text("b"), text("a")}));
}

TEST_F(ExtenderConditionsTest, OnlyTopLevelRecordsAreTargetsAndTheFirstOfAnIdCounts)
{
    add("t", parsed(R"({"checked": ""})"));
    add("t", parsed(R"({"checked": "x"})"));
    // True means not met. The first "t" is empty and decides, although the second one holds "x".
    EXPECT_TRUE(ExtenderConditions::checkSingleValueCondition(condition("textfield", "notempty", "t"), form));
    // An empty target id finds no record, which also counts as not met.
    EXPECT_TRUE(ExtenderConditions::checkSingleValueCondition(condition("textfield", "notempty", ""), form));
}

// An extender form in an engine: records report through the engine as its value handlers
// do, the conditions start once the form is complete.
class ExtenderFormTest : public ::testing::Test {
protected:
    TestServices services;
    CreateFunc engine;

    void SetUp() override { Bundle::setLanguage(QStringLiteral("en")); }
    // The language is set by a static call and would outlast the fixture, so it is set back to an
    // empty one for the tests that follow.
    void TearDown() override { Bundle::setLanguage({}); }

    // Adds a record whose reports reach the engine. The handler captures a copy of the id and the
    // engine's address but not the record: a shared pointer stored inside the record's own handler
    // would keep it alive for good.
    std::shared_ptr<ValuesRecord> add(const char *id, const Json &values)
    {
        auto record = std::make_shared<ValuesRecord>(text(id), values);
        const QString fieldId = record->id();
        CreateFunc *form = &engine;
        // The reported value is ignored. The engine only learns which field changed, and the
        // conditions read the current state from the records.
        record->selection = [form, fieldId](const Json &) { form->applyExtenderConditions(fieldId); };
        engine.stackView->append(record);
        return record;
    }
    // Conditions belong to an id and not to a record, so records with the same id share them. A
    // test registers them before startExtenderConditions, which gives the first verdicts.
    void when(const char *id, const std::optional<QList<Json>> &groups) { engine.dynamicFieldCondition.insert(text(id), groups); }
    // The user changes a record's value.
    void change(const std::shared_ptr<ValuesRecord> &record, const Json &values)
    {
        // Set before setValue, which runs the handler: the conditions read fieldValues() and would
        // otherwise judge the old state.
        record->values = values;
        record->setValue(Json(values.toText()));
    }
    // The ids judged by the latest start or change, in order and with repeats, so a test can see
    // how far a change travelled and where it stopped.
    QStringList judged() const { return engine.extenderConditions().judged(); }
};

TEST_F(ExtenderFormTest, AChainSettlesInOneChangeBothWays)
{
    // A is placed before the B it reads, and B before the C it reads: a single pass in
    // form order would leave A stale.
    auto a = add("A", parsed(R"({"checked": "x"})"));
    auto b = add("B", parsed(R"({"checked": "on"})"));
    auto c = add("C", parsed(R"({"checked": "Hardware"})"));
    when("A", single(condition("textfield", "notempty", "B")));
    when("B", single(condition("singleselect", "isequal", "C", parsed(R"({"value": "hardware"})"))));
    engine.startExtenderConditions();
    EXPECT_FALSE(a->isHidden());
    EXPECT_FALSE(b->isHidden());
    // The start sets visibility without emptying fields; only later changes reset them.
    EXPECT_EQ(a->resets + b->resets, 0);

    change(c, parsed(R"({"checked": "Software"})"));
    EXPECT_TRUE(b->isHidden());
    EXPECT_TRUE(a->isHidden()) << "A reads a hidden B";
    // C decides B first, and the change of B then leads to A, so the order follows the
    // dependencies and not the form, where A comes first.
    EXPECT_EQ(judged(), QStringList({text("B"), text("A")}));
    EXPECT_EQ(a->resets, 1);
    EXPECT_EQ(b->resets, 1);

    // B shows again, empty: A is judged again in the same change and stays hidden, since B
    // starts empty.
    change(c, parsed(R"({"checked": "Hardware"})"));
    EXPECT_FALSE(b->isHidden());
    EXPECT_EQ(b->values.toText(), text(R"({"checked":""})"));
    EXPECT_TRUE(a->isHidden());
    EXPECT_EQ(judged(), QStringList({text("B"), text("A")}));

    // Filling B shows A, which starts empty.
    change(b, parsed(R"({"checked": "on"})"));
    EXPECT_FALSE(a->isHidden());
    // Emptied once on hiding and once on showing. The change in between judged A but left it
    // hidden, and so added no reset.
    EXPECT_EQ(a->resets, 2);
    EXPECT_EQ(a->values.toText(), text(R"({"checked":""})"));
}

TEST_F(ExtenderFormTest, TheStartJudgesAgainstTheWholeFormAndResetsNothing)
{
    // A reads C, which comes later in the form: judged while the form was built, A would
    // start hidden and lose its default at its first judgement.
    auto a = add("A", parsed(R"({"checked": "default"})"));
    auto b = add("B", parsed(R"({"checked": "x"})"));
    auto c = add("C", parsed(R"({"checked": "Hardware"})"));
    when("A", single(condition("singleselect", "isequal", "C", Json("Hardware"))));
    when("B", single(condition("singleselect", "isequal", "C", Json("Software"))));
    // Changes reported while the form is built judge nothing.
    change(c, parsed(R"({"checked": "Hardware"})"));
    EXPECT_TRUE(judged().isEmpty());
    // B expects "Software" while C holds "Hardware", so its condition already fails. It stays
    // visible because nothing has been started yet.
    EXPECT_FALSE(b->isHidden());

    engine.startExtenderConditions();
    EXPECT_FALSE(a->isHidden());
    EXPECT_TRUE(b->isHidden());
    // B is hidden by the start but not emptied, unlike a field that a later change hides.
    EXPECT_EQ(a->resets + b->resets, 0);
    EXPECT_EQ(a->values.toText(), text(R"({"checked":"default"})"));
    // The same outcome every time the form is built.
    EXPECT_EQ(judged(), QStringList({text("A"), text("B")}));

    // A form built again judges nothing until it starts again.
    engine.stackView->clear();
    auto c2 = add("C", parsed(R"({"checked": "Software"})"));
    change(c2, parsed(R"({"checked": "Hardware"})"));
    EXPECT_TRUE(judged().isEmpty());
}

TEST_F(ExtenderFormTest, TwoRecordsOfOneIdFollowItsConditions)
{
    // Both records share the id "7" and stand on either side of the target, so finding only the
    // first one, or only those after the target, would leave one of them in the wrong state.
    auto first = add("7", Json::object());
    auto target = add("T", parsed(R"({"checked": "yes"})"));
    auto second = add("7", Json::object());
    when("7", single(condition("radiobuttons", "isequal", "T", Json("yes"))));
    engine.startExtenderConditions();
    EXPECT_FALSE(first->isHidden());
    EXPECT_FALSE(second->isHidden());

    change(target, parsed(R"({"checked": "no"})"));
    EXPECT_TRUE(first->isHidden());
    EXPECT_TRUE(second->isHidden());
    EXPECT_EQ(first->resets, 1);
    EXPECT_EQ(second->resets, 1);
    // Only the row of T is left; both hidden records have given up theirs.
    EXPECT_EQ(engine.stackView->rowCount(), 1);
}

TEST_F(ExtenderFormTest, FieldsThatReadEachOtherSettle)
{
    // A and B each show while the other holds something: emptying A hides B, which hides A.
    auto a = add("A", parsed(R"({"checked": ["x"]})"));
    auto b = add("B", parsed(R"({"checked": ["y"]})"));
    when("A", single(condition("labels", "notempty", "B")));
    when("B", single(condition("labels", "notempty", "A")));
    engine.startExtenderConditions();
    EXPECT_FALSE(a->isHidden());
    EXPECT_FALSE(b->isHidden());

    change(a, parsed(R"({"checked": []})"));
    EXPECT_TRUE(b->isHidden());
    EXPECT_TRUE(a->isHidden());
    // B is judged because A was emptied, and hides. A reads B and hides too, which has B judged
    // once more. It is hidden already, so nothing changes and the loop ends.
    EXPECT_EQ(judged(), QStringList({text("B"), text("A"), text("B")}));
    EXPECT_EQ(a->resets, 1);
    EXPECT_EQ(b->resets, 1);
}

TEST_F(ExtenderFormTest, AChainThatWouldTurnBackEndsAloneAndTheRestOfTheChangeIsJudged)
{
    // X shows while both A and B show. Turning T to "yes" shows A, which shows X, then hides
    // B, which would hide X again within the same change: that chain ends at X. W reads B
    // too and is queued behind X; it must still follow B.
    const Json anyList = Json::array();
    auto t = add("T", parsed(R"({"checked": "no"})"));
    auto a = add("A", parsed(R"({"checked": ["a"]})"));
    auto x = add("X", parsed(R"({"checked": ["x"]})"));
    auto b = add("B", parsed(R"({"checked": ["b"]})"));
    auto w = add("W", parsed(R"({"checked": ["w"]})"));
    when("A", single(condition("radiobuttons", "isequal", "T", Json("yes"))));
    when("B", single(condition("radiobuttons", "isequal", "T", Json("no"))));
    when("X", QList<Json>{Json::array()
                              .append(condition("multiselect", "contains", "A", anyList))
                              .append(condition("multiselect", "contains", "B", anyList))});
    when("W", single(condition("multiselect", "contains", "B", anyList)));
    engine.startExtenderConditions();
    // With T at "no", A is hidden and takes X with it, while B is shown and W follows it.
    EXPECT_TRUE(a->isHidden());
    EXPECT_TRUE(x->isHidden());
    EXPECT_FALSE(b->isHidden());
    EXPECT_FALSE(w->isHidden());

    change(t, parsed(R"({"checked": "yes"})"));
    EXPECT_FALSE(a->isHidden());
    EXPECT_TRUE(b->isHidden());
    EXPECT_FALSE(x->isHidden()) << "X changed once in this change and keeps that state";
    // The one reset comes from X being shown. Its second judgement in the same change finds B
    // hidden, but that verdict is not applied and empties nothing.
    EXPECT_EQ(x->resets, 1);
    EXPECT_TRUE(w->isHidden()) << "queued behind the ended chain, W is still judged";
    // The second X is where the chain ends. W comes after it, which shows that only this chain was
    // cut and not the rest of the queue.
    EXPECT_EQ(judged(), QStringList({text("A"), text("X"), text("B"), text("X"), text("W")}));

    // The next change judges X afresh.
    change(a, parsed(R"({"checked": ["again"]})"));
    // A is a target of X, so its report has X judged again. B is still hidden, and now that
    // verdict is applied.
    EXPECT_TRUE(x->isHidden());
}

TEST_F(ExtenderFormTest, AConditionOnTheAttachmentFieldFollowsItsItems)
{
    auto attachment = std::make_shared<AttachmentFieldRecord>(QStringLiteral("attachment"));
    attachment->isDynamicCloud = true;
    // This field reports through the handler that the factory installs, not through the lambda in
    // add(), so adding and removing items has to reach the conditions by that route.
    SelectionHandler::Capture capture;
    capture.engine = &engine;
    capture.fieldId = QStringLiteral("attachment");
    capture.fieldType = QStringLiteral("attachment");
    capture.isExtenderForm = true;
    capture.view = attachment.get();
    engine.stackView->append(attachment);
    ASSERT_TRUE(SelectionHandlerFactory::install(*attachment, QStringLiteral("attachment"), capture, Json::object()));
    auto dependant = add("customfield_40", parsed(R"({"checked": "x"})"));
    auto other = add("customfield_41", parsed(R"({"checked": "x"})"));
    when("customfield_40", single(condition("attachment", "notempty", "attachment")));
    when("customfield_41", single(condition("attachment", "isempty", "attachment")));
    engine.startExtenderConditions();
    EXPECT_EQ(attachment->fieldValues().toText(), text(R"({"empty":true})"));
    EXPECT_TRUE(dependant->isHidden()) << "nothing attached yet";

    CreateAttachmentObject file;
    file.fileName = QStringLiteral("invoice.pdf");
    attachment->addItem(file);
    EXPECT_EQ(attachment->fieldValues().toText(), text(R"({"empty":false})"));
    EXPECT_FALSE(dependant->isHidden());
    attachment->addItem(file);
    // With two files attached, index 5 is out of range and must remove nothing. The next call
    // takes one file away and leaves one, so the field still counts as filled.
    attachment->removeItem(5);
    attachment->removeItem(0);
    EXPECT_FALSE(dependant->isHidden()) << "one file is still attached";

    attachment->removeItem(0);
    EXPECT_TRUE(dependant->isHidden());
    // The start hid the dependant without a reset. The first file showed it and the removal of the
    // last one hid it, which makes two.
    EXPECT_EQ(dependant->resets, 2);
    EXPECT_TRUE(other->isHidden()) << "no other check of the attachment family is ever met";

    // Hidden, the attachment field meets nothing, whatever it holds.
    attachment->addItem(file);
    EXPECT_FALSE(dependant->isHidden());
    attachment->setHidden(true);
    // The test hides the record itself and not through a condition, so it asks for the judgement
    // by hand. The file is still attached; only the hidden state makes the condition fail.
    engine.applyExtenderConditions(QStringLiteral("attachment"));
    EXPECT_TRUE(dependant->isHidden());
}

// The field records its default "SN-1" as soon as its handler is installed, before any condition
// is judged. When the start then hides the field, that recorded value has to go again, or a field
// the user never saw would be submitted.
TEST_F(ExtenderFormTest, AFieldThatStartsHiddenSendsNothing)
{
    auto target = add("T", parsed(R"({"checked": ""})"));
    // The condition finds this record in the form by its id, so the variable itself is not needed.
    Q_UNUSED(target)
    auto text = std::make_shared<TextFieldView>(QStringLiteral("F"), std::nullopt, false, true, QStringLiteral("Serial"),
                                                QStringLiteral("SN-1"), std::nullopt, std::nullopt, QList<Json>{},
                                                false, std::nullopt);
    SelectionHandler::Capture capture;
    capture.engine = &engine;
    capture.fieldId = QStringLiteral("F");
    capture.isExtenderForm = true;
    capture.view = text.get();
    engine.stackView->append(text);
    ASSERT_TRUE(SelectionHandlerFactory::install(*text, QStringLiteral("input"), capture, Json::object()));
    ASSERT_EQ(engine.dynamicFieldCloudParamArray.size(), 1) << "the default is recorded while the form is built";

    engine.dynamicFieldCondition.insert(QStringLiteral("F"), single(condition("singleselect", "notempty", "T")));
    // Starts as true, so that the false expected at the end can only come from the start hiding
    // the field.
    engine.bundleFieldCondition.set("com.deviniti.extension.bundledfield_F", parsed(R"({"sendFields": true})"));
    engine.startExtenderConditions();
    EXPECT_TRUE(text->isHidden());
    EXPECT_TRUE(engine.dynamicFieldCloudParamArray.isEmpty());
    EXPECT_EQ(engine.bundleFieldCondition["com.deviniti.extension.bundledfield_F"]["sendFields"].boolean(), false);
}

// Follows a text field with a default through shown, hidden and shown again. The default survives
// the start, but hiding empties the field and showing it does not bring "SN-1" back.
TEST_F(ExtenderFormTest, AFieldHiddenAndShownAgainIsEmpty)
{
    auto target = add("T", parsed(R"({"checked": "yes"})"));
    auto field = std::make_shared<TextFieldView>(QStringLiteral("F"), std::nullopt, false, true, QStringLiteral("Serial"),
                                                 QStringLiteral("SN-1"), std::nullopt, std::nullopt, QList<Json>{},
                                                 false, std::nullopt);
    SelectionHandler::Capture capture;
    capture.engine = &engine;
    capture.fieldId = QStringLiteral("F");
    capture.isExtenderForm = true;
    capture.view = field.get();
    engine.stackView->append(field);
    ASSERT_TRUE(SelectionHandlerFactory::install(*field, QStringLiteral("input"), capture, Json::object()));
    engine.dynamicFieldCondition.insert(QStringLiteral("F"), single(condition("radiobuttons", "isequal", "T", Json("yes"))));
    engine.startExtenderConditions();
    EXPECT_FALSE(field->isHidden());
    EXPECT_EQ(field->fieldValues()["checked"].stringValue(), QStringLiteral("SN-1")) << "a shown field keeps its default";

    change(target, parsed(R"({"checked": "no"})"));
    EXPECT_TRUE(field->isHidden());
    // Hiding also withdraws the recorded value, so the submission does not carry what the user can
    // no longer see.
    EXPECT_TRUE(engine.dynamicFieldCloudParamArray.isEmpty());
    change(target, parsed(R"({"checked": "yes"})"));
    EXPECT_FALSE(field->isHidden());
    EXPECT_EQ(field->fieldValues()["checked"].stringValue(), QString());
    // The field is shown but empty, and its empty value is not recorded as an entry either.
    EXPECT_TRUE(engine.dynamicFieldCloudParamArray.isEmpty());
}

// A field that checks its value by its add-on rules, failing or not as the test says.
class CheckedRecord : public FieldRecord {
public:
    CheckedRecord(const QString &id, bool valid) : FieldRecord(id), valid(valid) {}
    bool valid;
    // Counts the questions, which tells a field that was skipped from one that was asked and
    // passed; the result of checkShownFields alone cannot.
    int asked = 0;
    bool checkIfDynamicFieldsValid() override
    {
        ++asked;
        return valid;
    }
};

TEST_F(ExtenderFormTest, HiddenFieldsLeaveTheRowsAndTheSubmissionCheck)
{
    // Counts the target as well: T and the 299 records f0 to f298 make 300 rows. Of the 299, those
    // with an index divisible by 3, from f0 to f297, are the 100 that fail their rules and depend
    // on T.
    constexpr int kFields = 300;
    platform::TableView table;
    table.resize(390, 600);
    engine.stackView->setTableView(&table);
    auto target = add("T", parsed(R"({"checked": "yes"})"));
    QList<std::shared_ptr<CheckedRecord>> fields;
    QList<FieldRecordList::Record> records;
    for (int i = 0; i < kFields - 1; ++i) {
        auto record = std::make_shared<CheckedRecord>(QStringLiteral("f%1").arg(i), i % 3 != 0);
        fields.append(record);
        records.append(record);
        // Every third field fails its rules and is shown only while T is "yes".
        if (i % 3 == 0)
            engine.dynamicFieldCondition.insert(record->id(), single(condition("radiobuttons", "isequal", "T", Json("yes"))));
    }
    engine.stackView->append(records);
    engine.startExtenderConditions();
    EXPECT_EQ(table.numberOfRows(0), kFields);
    // T is "yes", so the 100 failing fields are shown and the check as a whole fails.
    EXPECT_FALSE(engine.checkShownFields());

    change(target, parsed(R"({"checked": "no"})"));
    EXPECT_EQ(engine.stackView->numberOfRows(&table, 0), kFields - 100);
    // The list's own count is checked above and the table's here: the table also has to learn of
    // the hidden rows, or it would go on showing 300.
    EXPECT_EQ(table.numberOfRows(0), kFields - 100);
    // The check before the change has already asked these fields, so the counts start again from
    // zero.
    for (auto &record : fields)
        record->asked = 0;
    EXPECT_TRUE(engine.checkShownFields());
    // f0 fails its rules but is hidden, so it is not asked and cannot block the submission. f1 is
    // shown and asked once.
    EXPECT_EQ(fields.at(0)->asked, 0);
    EXPECT_EQ(fields.at(1)->asked, 1);

    change(target, parsed(R"({"checked": "yes"})"));
    EXPECT_EQ(table.numberOfRows(0), kFields);
    // Every failing field is asked, not only the first.
    for (auto &record : fields)
        record->asked = 0;
    EXPECT_FALSE(engine.checkShownFields());
    // f3 is the second failing field. It is asked although f0 has already failed, and so is the
    // last record, f298, which passes.
    EXPECT_EQ(fields.at(3)->asked, 1);
    EXPECT_EQ(fields.last()->asked, 1);
}

} // namespace
