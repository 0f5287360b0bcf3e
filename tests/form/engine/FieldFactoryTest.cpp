/*
 * Drives CreateFunc's two factory calls, createFieldView for new request fields and
 * createSystemFieldView for editing an existing request, against JSON field definitions.
 * FactoryEngine gives the factory makers whose records keep the request they were built from, so
 * tests can read back which view was chosen and with what settings. Tests then call a record's
 * action and selection callbacks and check the engine's shared maps, such as dictionary and
 * paramArrayWithWebApi. Values that a record should see at creation, such as those in
 * valuesAssignedByUser, have to be set before the factory call. Every test gets its own engine
 * through the fixture, so nothing carries over between tests.
 */
#include "form/engine/CreateFunc.h"
#include "form/engine/FieldRecord.h"
#include "form/engine/FieldViewMakers.h"
#include "support/JsonText.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using platform::Json;

// A record that remembers what the factory built it from and the option requests it got.
class TaggedRecord : public FieldRecord {
public:
    // The base takes only id, field and kind, so the whole request is copied as well. That copy is
    // where tests read settings such as title, kept, organisation or isEdit.
    explicit TaggedRecord(const FieldViewMakers::Request &r) : FieldRecord(r.fieldId, r.field, r.kind), request(r) {}
    FieldViewMakers::Request request;
    // One entry per request, where nullopt means that options were asked for without passing any
    // values. The count matters as much as the content, since some tests require exactly one
    // request.
    QList<std::optional<Json>> optionRequests;
    int popUps = 0;
    // The completion is left unnamed and never called, so a request is recorded but no options
    // come back.
    void nFeedOptionApiWithNFeedStringFieldsValues(const std::optional<Json> &values, Completion) override
    {
        optionRequests.append(values);
    }
    void presentOptionsPopUp() override { ++popUps; }
};

// These strings have to equal the view names the engine asks for. A view without a maker gets a
// plain record instead of a TaggedRecord, and viewOf would then report an empty string. "insight"
// is absent because createInsightFieldView builds that record directly.
const char *const viewNames[]{
    "multiSelect", "singleSelect", "userPicker", "singleUserPicker", "labelPicker", "checkBox", "radioBox",
    "datePicker", "cascadingPicker", "textFieldView", "textViewView", "attachment", "readOnlyField",
    "readOnlySingleSelectField", "nFeedAutoCompleteAndtableViewMultiSelectField",
    "nFeedAutoCompleteAndtableViewSingleSelectField", "singleSelectnFeed", "multiSelectnFeed",
    "nFeedMultiColumnsSingleSelectView", "numberTextField"};

// The engine with the asset-object builder and the data-feed option step noted.
class FactoryEngine : public CreateFunc {
public:
    FieldViewMakers makers;
    QStringList insightBuilds;
    QStringList openedOptions;
    // Installs the same maker under each name, so records differ only in the request they
    // received. viewMakers is a raw pointer to this object's own member, so the registry lives
    // exactly as long as the engine.
    FactoryEngine()
    {
        for (const char *view : viewNames)
            makers.install(QString::fromUtf8(view), [](const FieldViewMakers::Request &r) { return std::make_shared<TaggedRecord>(r); });
        viewMakers = &makers;
    }
    // Replaces the asset-object builder and bypasses the makers. Only view and fieldId are filled
    // in, with the id read from the field's JSON and not from the arguments; all other request
    // members keep their defaults, so tests on asset records can rely on the view alone.
    Record createInsightFieldView(const Json &entry, const Json &field, const Json &) override
    {
        insightBuilds.append(entry["customFieldId"].asText());
        FieldViewMakers::Request r;
        r.view = QStringLiteral("insight");
        r.fieldId = field["fieldId"].stringValue();
        return std::make_shared<TaggedRecord>(r);
    }
    void loadNFeedOptions(const Record &record) override { openedOptions.append(record ? record->id() : QStringLiteral("-")); }
};

// Gives null both for a null record and for a plain one the makers did not build. The result is a
// borrowed pointer, so the caller must keep the shared record alive while using it; a temporary
// lasts only to the end of its full expression.
TaggedRecord *tagged(const CreateFunc::Record &record) { return dynamic_cast<TaggedRecord *>(record.get()); }

// The view the record was built as; "" for the empty record.
QString viewOf(const CreateFunc::Record &record)
{
    EXPECT_TRUE(record);
    const TaggedRecord *t = tagged(record);
    return t ? t->request.view : QString();
}

class FieldFactoryTest : public ::testing::Test {
protected:
    // Declared ahead of the engine, so the services are built first and destroyed last.
    TestServices services;
    FactoryEngine engine;

    // The default id "f1" is also the key under which tests store kept values in
    // valuesAssignedByUser. Members not set here, such as userOrganisations or the REST response,
    // stay at their defaults until a test fills them in.
    FieldViewArguments arguments(const char *kind, const char *field, const char *fieldId = "f1")
    {
        FieldViewArguments a;
        a.fieldType = QString::fromUtf8(kind);
        a.field = parsed(field);
        a.fieldId = QString::fromUtf8(fieldId);
        return a;
    }
};

TEST_F(FieldFactoryTest, TheKindLiteralChoosesTheRecordFirstMatchAndExactCase)
{
    struct Case {
        const char *kind;
        const char *field;
        const char *organisations;
        const char *view;
    };
    // "Select" differs from a known literal only by its capital and gets the empty record. The
    // organisation picker needs a list with entries: both [] and the object {"a":1} give the empty
    // record, while two entries give singleSelect. For cmdbobjectpicker, a missing isMulti counts
    // as false, so {} gives singleUserPicker.
    const QList<Case> cases{
        {"components", R"({"required":false})", "[]", "multiSelect"},
        {"com.atlassian.jira.plugin.system.customfieldtypes:multiselect", "{}", "[]", "multiSelect"},
        {"priority", "{}", "[]", "singleSelect"},
        {"Select", "{}", "[]", ""},
        {"unsupported", "{}", "[]", ""},
        {"organisationpicker", "{}", "[]", ""},
        {"organisationpicker", "{}", R"({"a":1})", ""},
        {"organisationpicker", "{}", R"([{"id":1},{"id":2}])", "singleSelect"},
        {"cmdbobjectpicker", R"({"portalFieldConfiguration":{"isMulti":true}})", "[]", "userPicker"},
        {"cmdbobjectpicker", R"({"portalFieldConfiguration":{"isMulti":false}})", "[]", "singleUserPicker"},
        {"cmdbobjectpicker", "{}", "[]", "singleUserPicker"},
        {"multiuserpicker", "{}", "[]", "userPicker"},
        {"reporter", "{}", "[]", "singleUserPicker"},
        {"labels", "{}", "[]", "labelPicker"},
        {"checkbox", "{}", "[]", "checkBox"},
        {"radio", "{}", "[]", "radioBox"},
        {"duedate", "{}", "[]", "datePicker"},
        {"cascadingselect", "{}", "[]", "cascadingPicker"},
        {"summary", R"({"required":true})", "[]", "textFieldView"},
        {"description", R"({"required":true})", "[]", "textViewView"},
        {"number", R"({"required":true})", "[]", "numberTextField"},
        {"nFeedColumnsMultiSelect", R"({"nFeedData":{"customFieldId":"9"}})", "[]",
         "nFeedMultiColumnsSingleSelectView"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        FieldViewArguments a = arguments(c.kind, c.field);
        a.userOrganisations = parsed(c.organisations);
        const CreateFunc::Record record = engine.createFieldView(a);
        EXPECT_EQ(viewOf(record), QString::fromUtf8(c.view));
    }
}

TEST_F(FieldFactoryTest, EachRecordCarriesTheKindOfFieldItWasMadeAsOneOfTheEnginesList)
{
    struct Case {
        const char *literal;
        const char *field;
        const char *kind;
    };
    // One view can stand for several kinds: cmdbobjectpicker with isMulti true and multiuserpicker
    // both build a userPicker, yet their kinds are multiAssetObject and multiUser. The kind is
    // what tells such records apart.
    const QList<Case> cases{
        {"components", "{}", "multiSelect"},
        {"priority", "{}", "singleSelect"},
        {"multiuserpicker", "{}", "multiUser"},
        {"cmdbobjectpicker", R"({"portalFieldConfiguration":{"isMulti":true}})", "multiAssetObject"},
        {"com.atlassian.jira.plugin.system.customfieldtypes:userpicker", "{}", "singleUser"},
        {"cmdbobjectpicker", R"({"portalFieldConfiguration":{"isMulti":false}})", "singleAssetObject"},
        {"reporter", "{}", "reporter"},
        {"duedate", "{}", "date"},
        {"datetime", "{}", "dateTime"},
        {"com.atlassian.jira.plugin.system.customfieldtypes:datetime", "{}", "dateTime"},
        {"com.atlassian.jira.plugin.system.customfieldtypes:url", R"({"required":false})", "textLine"},
        {"description", R"({"required":false})", "textArea"},
        {"nFeedColumnsMultiSelect", R"({"nFeedData":{"customFieldId":"9"}})", "nFeedColumnsMultiSelect"},
        {"number", R"({"required":false})", "number"},
        {"Select", "{}", ""},
    };
    // Collected from the engine's own list, so a kind renamed in only one of the two places makes
    // the check below fail.
    QStringList listed;
    for (const CreateFunc::FieldKind &kind : CreateFunc::fieldKinds())
        listed.append(kind.name);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.literal);
        const CreateFunc::Record record = engine.createFieldView(arguments(c.literal, c.field));
        EXPECT_EQ(record->fieldKind, QString::fromUtf8(c.kind));
        // An unknown literal leaves fieldKind empty, and an empty name is not looked up in the
        // list.
        if (*c.kind)
            EXPECT_TRUE(listed.contains(record->fieldKind));
    }
    // Handled outside the table because this kind also needs userOrganisations, which the table
    // has no column for. A single entry is enough.
    FieldViewArguments organisation = arguments("organisationpicker", "{}");
    organisation.userOrganisations = parsed(R"([{"id":1}])");
    EXPECT_EQ(engine.createFieldView(organisation)->fieldKind, QStringLiteral("organisation"));
}

TEST_F(FieldFactoryTest, RowsHandTheirRecordTheFieldCopiesAndModes)
{
    FieldViewArguments due = arguments("duedate", R"({"fieldId":"duedate"})");
    // The field passed in has no fieldType, so the factory must have written the literal into the
    // copy that the record receives.
    EXPECT_EQ(tagged(engine.createFieldView(due))->request.field["fieldType"].stringValue(), QStringLiteral("duedate"));

    FieldViewArguments org = arguments("organisationpicker", "{}");
    org.userOrganisations = parsed(R"([{"id":1},{"id":2}])");
    // Held in a variable because tagged returns a raw pointer that is used over several
    // statements.
    const CreateFunc::Record orgKept = engine.createFieldView(org);
    const TaggedRecord *orgRecord = tagged(orgKept);
    EXPECT_TRUE(orgRecord->request.organisation);
    EXPECT_EQ(orgRecord->request.field["userOrganisations"], org.userOrganisations);

    // Both literals build a singleUserPicker, so the reporter flag is what separates them: false
    // for the asset picker, true for the reporter.
    EXPECT_FALSE(tagged(engine.createFieldView(arguments("cmdbobjectpicker",
                                                         R"({"portalFieldConfiguration":{"isMulti":false}})")))
                     ->request.reporter);
    EXPECT_TRUE(tagged(engine.createFieldView(arguments("reporter", "{}")))->request.reporter);
}

TEST_F(FieldFactoryTest, TextSettingsComeFromTheFieldWithTheirFallbacks)
{
    struct Case {
        const char *kind;
        const char *field;
        const char *title;
        std::optional<QString> defaultObject;
        bool isUrl;
        bool required;
    };
    // A label wins over the name, and defaultObject wins over defaultValue.value. In the second
    // row "L" beats "N" and "d" beats "x"; in the first row neither winner is present, so
    // "Subject" and "x" are used. With none of them the title is empty and the default is nullopt,
    // not an empty text. A missing required counts as false.
    const QList<Case> cases{
        {"summary", R"({"required":true,"name":"Subject","defaultValue":{"value":"x"}})", "Subject", QStringLiteral("x"), false, true},
        {"summary", R"({"required":false,"label":"L","name":"N","defaultObject":"d","defaultValue":{"value":"x"}})",
         "L", QStringLiteral("d"), false, false},
        {"environment", R"({"required":false})", "", std::nullopt, false, false},
        {"input", "{}", "", std::nullopt, false, false},
        {"com.atlassian.jira.plugin.system.customfieldtypes:textfield", R"({"required":true})", "", std::nullopt,
         false, true},
        {"com.atlassian.jira.plugin.system.customfieldtypes:url", R"({"required":true})", "", std::nullopt, true,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.field);
        const CreateFunc::Record kept = engine.createFieldView(arguments(c.kind, c.field));
        const TaggedRecord *r = tagged(kept);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->request.title, QString::fromUtf8(c.title));
        EXPECT_EQ(r->request.defaultObject, c.defaultObject);
        EXPECT_EQ(r->request.isUrl, c.isUrl);
        EXPECT_EQ(r->request.required, c.required);
    }
}

TEST_F(FieldFactoryTest, KeptValueReachesTheRecordOnlyInItsOwnType)
{
    // The same id "f1" is read by different kinds below, so the stored value's JSON type decides
    // whether it is passed on. A summary takes the text "typed".
    engine.valuesAssignedByUser.set(QStringLiteral("f1"), Json(QStringLiteral("typed")));
    EXPECT_EQ(tagged(engine.createFieldView(arguments("summary", R"({"required":true})")))->request.kept,
              std::optional<Json>(Json(QStringLiteral("typed"))));
    // A text is no option list.
    EXPECT_FALSE(tagged(engine.createFieldView(arguments("components", "{}")))->request.kept);
    engine.valuesAssignedByUser.set(QStringLiteral("f1"), parsed(R"([{"value":"1"}])"));
    EXPECT_EQ(tagged(engine.createFieldView(arguments("components", "{}")))->request.kept,
              std::optional<Json>(parsed(R"([{"value":"1"}])")));
    // The list that components accepted is refused here, because priority is a single choice and
    // not a list.
    EXPECT_FALSE(tagged(engine.createFieldView(arguments("priority", "{}")))->request.kept);
}

TEST_F(FieldFactoryTest, ChoiceRowsOpenTheirPopUpAndSelectionsReachTheMaps)
{
    const CreateFunc::Record record = engine.createFieldView(arguments("priority", "{}"));
    ASSERT_TRUE(record->action);
    record->action(false);
    EXPECT_EQ(tagged(record)->popUps, 1);
    // A checkbox has no pop-up to open, so its action stays empty. Callers must test action before
    // calling it.
    EXPECT_FALSE(engine.createFieldView(arguments("checkbox", "{}"))->action);

    const CreateFunc::Record picker =
        engine.createFieldView(arguments("cmdbobjectpicker", R"({"portalFieldConfiguration":{"isMulti":true}})"));
    // Set after the picker was built, so the value can only show up in allFieldsValue if the map
    // is taken when the action runs and not when the record is made.
    engine.paramArrayWithWebApi.set(QStringLiteral("other"), Json(QStringLiteral("v")));
    ASSERT_TRUE(picker->action);
    picker->action(true);
    EXPECT_EQ(picker->allFieldsValue["other"].stringValue(), QStringLiteral("v"));
    EXPECT_EQ(tagged(picker)->popUps, 1);
}

TEST_F(FieldFactoryTest, DataFeedFieldsAreRegisteredAndWithoutParentsAskForOptionsAtOnce)
{
    // An empty directParentIds means nothing has to be chosen first, so exactly one request goes
    // out during creation, with no values attached. The registration is keyed by customFieldId
    // "11", not by the field id "f1", which is stored inside the entry.
    const CreateFunc::Record free =
        engine.createFieldView(arguments("nFeedsingleSelect", R"({"nFeedData":{"customFieldId":"11","directParentIds":[]}})"));
    ASSERT_EQ(tagged(free)->optionRequests.size(), 1);
    EXPECT_FALSE(tagged(free)->optionRequests.first().has_value());
    EXPECT_EQ(engine.nFeedViews.value(QStringLiteral("11")).value_or(Json()),
              parsed(R"({"fieldViewType":"select","fieldId":"f1","parents":[]})"));
    ASSERT_TRUE(free->action);

    // With parent "1" listed, the record is registered but no options are requested yet, as they
    // depend on what the parent holds.
    const CreateFunc::Record child = engine.createFieldView(
        arguments("nFeedmultiSelect", R"({"nFeedData":{"customFieldId":"12","directParentIds":["1"]}})"));
    EXPECT_TRUE(tagged(child)->optionRequests.isEmpty());
    EXPECT_EQ(engine.nFeedViews.value(QStringLiteral("12")).value_or(Json()),
              parsed(R"({"fieldViewType":"multiselect","fieldId":"f1","parents":["1"]})"));

    // Must come before the column field is built, since that field sends its request during
    // creation and passes the whole map of values along. The other data-feed fields without
    // parents send nullopt instead.
    engine.nFeedStringFieldsValues.set(QStringLiteral("p"), parsed(R"(["v"])"));
    const CreateFunc::Record columns =
        engine.createFieldView(arguments("nFeedColumnsSingleSelect", R"({"nFeedData":{"customFieldId":"13"}})"));
    ASSERT_EQ(tagged(columns)->optionRequests.size(), 1);
    EXPECT_EQ(tagged(columns)->optionRequests.first(), std::optional<Json>(engine.nFeedStringFieldsValues));
    EXPECT_FALSE(columns->action);
    EXPECT_EQ(engine.nFeedViews.value(QStringLiteral("13")).value_or(Json())["fieldViewType"].stringValue(), QStringLiteral("multiselect"));
}

TEST_F(FieldFactoryTest, TextFieldsAreAssetObjectsOrTakeTheirKindFromTheRestList)
{
    struct Case {
        const char *name;
        const char *fieldId;
        const char *insight;
        const char *rest;
        const char *view;
    };
    const char *insight = R"({"customFieldEntries":[{"customFieldId":10010}]})";
    // An asset match works in two ways: from the digits in the field id, where customfield_10010
    // matches entry 10010, or from the REST entry's customId, which lets "f9" match the same
    // entry. Otherwise the REST entry with the same fieldId decides: type number gives
    // numberTextField, while string or no type gives textFieldView. Without such an entry the
    // record is empty.
    const QList<Case> cases{
        {"asset by field id, no REST list", "customfield_10010", insight, "[]", "insight"},
        {"asset by the REST entry's custom id", "f9", insight,
         R"({"requestTypeFields":[{"fieldId":"f9","jiraSchema":{"customId":10010}}]})", "insight"},
        {"number", "customfield_5", insight,
         R"({"requestTypeFields":[{"fieldId":"customfield_5","jiraSchema":{"type":"number"}}]})",
         "numberTextField"},
        {"string", "customfield_5", "[]",
         R"({"requestTypeFields":[{"fieldId":"customfield_5","jiraSchema":{"type":"string"}}]})", "textFieldView"},
        {"no type", "customfield_5", "[]", R"({"requestTypeFields":[{"fieldId":"customfield_5"}]})",
         "textFieldView"},
        {"no REST entry", "customfield_5", "[]", R"({"requestTypeFields":[{"fieldId":"other"}]})", ""},
        {"no REST list", "customfield_5", "[]", "[]", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FieldViewArguments a =
            arguments("text", R"({"required":true,"validations":[{"name":"x"}],"defaultValue":{"value":"v"}})",
                      c.fieldId);
        a.insightConfiguration = parsed(c.insight);
        a.requestTypeFieldsResponse = parsed(c.rest);
        const CreateFunc::Record record = engine.createFieldView(a);
        EXPECT_EQ(viewOf(record), QString::fromUtf8(c.view));
        // The field JSON does carry validations and a default value "v", so these checks show that
        // the text route deliberately leaves both out. Asset records are skipped because their
        // request is filled in by the override above.
        if (const TaggedRecord *t = tagged(record); t && t->request.view != QStringLiteral("insight")) {
            EXPECT_TRUE(t->request.validations.isEmpty());
            EXPECT_FALSE(t->request.defaultObject);
        }
    }
}

TEST_F(FieldFactoryTest, TheAttachmentIsPlacedByTheFactoryAndASecondReplacesIt)
{
    // The return value is only an empty record; the real one is appended to records() by the
    // factory itself. A caller that adds the returned record to the form would therefore not be
    // adding the attachment.
    const CreateFunc::Record first = engine.createFieldView(arguments("attachment", R"({"required":true})", "a1"));
    EXPECT_EQ(viewOf(first), QStringLiteral(""));
    ASSERT_EQ(engine.records().size(), 1);
    EXPECT_EQ(engine.attachmentView, engine.records().last());
    // The result can be dropped because the engine holds the record. The list grows to two, so the
    // replacement concerns attachmentView, which now points at "a2", while the first record stays
    // in the list.
    engine.createFieldView(arguments("attachment", R"({"required":false})", "a2"));
    ASSERT_EQ(engine.records().size(), 2);
    EXPECT_EQ(engine.attachmentView, engine.records().last());
    EXPECT_EQ(engine.attachmentView->id(), QStringLiteral("a2"));
}

TEST_F(FieldFactoryTest, PlainRecordsStandForKindsWithoutAMaker)
{
    CreateFunc plain;
    // An empty registry makes every view lookup miss. The fallback record still has its id, its
    // raw literal as kind() and a selection callback, so code that uses it needs no special case.
    FieldViewMakers none;
    plain.viewMakers = &none;
    FieldViewArguments a = arguments("components", "{}");
    const CreateFunc::Record record = plain.createFieldView(a);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->id(), QStringLiteral("f1"));
    EXPECT_EQ(record->kind(), QStringLiteral("components"));
    ASSERT_TRUE(record->selection);
}

// The request-editing add-on's definitions and the configurations of one edited request.
class SystemFieldsTest : public FieldFactoryTest {
protected:
    // The configuration's id picks the row, and metadata has to be a list with an entry whose
    // fieldId equals it. The literal "5" comes back as requestTypeId in the values a picker's
    // action prepares.
    CreateFunc::Record build(const char *configuration, const char *current, const char *metadata = "[]",
                             const char *fields = "[]")
    {
        return engine.createSystemFieldView(nullptr, parsed(configuration), QStringLiteral("10000"),
                                            QStringLiteral("2"), QStringLiteral("5"), parsed(current),
                                            parsed(metadata), parsed(fields));
    }
};

TEST_F(SystemFieldsTest, TheFieldIdChoosesTheRecordAndTheDefinitionMustMatchAsJson)
{
    struct Case {
        const char *name;
        const char *configuration;
        const char *metadata;
        const char *view;
    };
    // Ids are compared as JSON values, so "10" does not match 10. Case counts too: "Summary"
    // misses the summary row and falls to userPicker like any other id. Only summary and
    // description are built without a definition, and here description becomes a textFieldView,
    // whereas createFieldView gives it a textViewView.
    const QList<Case> cases{
        {"components", R"({"id":"components"})", R"([{"fieldId":"components"}])", "multiSelect"},
        {"reporter", R"({"id":"reporter"})", R"([{"fieldId":"reporter"}])", "singleUserPicker"},
        {"labels", R"({"id":"labels"})", R"([{"fieldId":"labels"}])", "labelPicker"},
        {"due date", R"({"id":"duedate"})", R"([{"fieldId":"duedate"}])", "datePicker"},
        {"a capitalised system id is any other field", R"({"id":"Summary"})", R"([{"fieldId":"Summary"}])",
         "userPicker"},
        {"any other id", R"({"id":"customfield_1"})", R"([{"fieldId":"customfield_1"}])", "userPicker"},
        {"text 10 is not number 10", R"({"id":"10"})", R"([{"fieldId":10}])", ""},
        {"no definition", R"({"id":"components"})", "[]", ""},
        {"metadata that is no list", R"({"id":"components"})", R"({"fieldId":"components"})", ""},
        {"summary needs no definition", R"({"id":"summary"})", "[]", "textFieldView"},
        {"description is one line", R"({"id":"description"})", "[]", "textFieldView"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CreateFunc::Record record = build(c.configuration, "null", c.metadata);
        EXPECT_EQ(viewOf(record), QString::fromUtf8(c.view));
        // The one-line text rows are left out of the isEdit check, which covers the pickers only.
        if (const TaggedRecord *t = tagged(record); t && t->request.view != QStringLiteral("textFieldView")) {
            EXPECT_TRUE(t->request.isEdit);
        }
    }
}

TEST_F(SystemFieldsTest, TheCurrentValueIsHandedToTheRecordUnderItsKey)
{
    const Json users = parsed(R"([{"Id":"u1"}])");
    EXPECT_EQ(tagged(build(R"({"id":"components"})", R"([{"id":"1"}])", R"([{"fieldId":"components"}])"))
                  ->request.field["defaultValue"],
              parsed(R"([{"id":"1"}])"));
    EXPECT_EQ(tagged(build(R"({"id":"labels"})", R"(["a"])", R"([{"fieldId":"labels"}])"))->request.field["defaultList"],
              parsed(R"(["a"])"));
    // Stored under the configuration's id before the build. The current value passed in is an
    // empty list, so the users found in kept can only come from this map.
    engine.valuesAssignedByUser.set(QStringLiteral("customfield_1"), users);
    const CreateFunc::Record picker = build(R"({"id":"customfield_1"})", R"([])", R"([{"fieldId":"customfield_1"}])");
    EXPECT_EQ(tagged(picker)->request.kept, std::optional<Json>(users));

    const Json metadata = parsed(R"([{"fieldId":"priority"}])");
    // The decoys pin down the lookup. For "3" the entry for "other" must be passed over, giving
    // "Medium" and not "Wrong". For "4" only the second priority entry has a match, and the empty
    // label shows that the search stops at the first entry with the right fieldId.
    const char *options = R"([{"fieldId":"other","values":[{"value":"3","label":"Wrong"}]},
                              {"fieldId":"priority","values":[{"value":"2","label":"High"},{"value":"3","label":"Medium"}]},
                              {"fieldId":"priority","values":[{"value":"4","label":"Later"}]}])";
    struct Case {
        const char *current;
        const char *defaultValue;
    };
    // The number 3 finds no label because the option's value is the text "3". The id keeps the
    // type it came in, so it stays a number in the default value.
    for (const Case &c : QList<Case>{{R"("3")", R"({"id":"3","label":"Medium"})"},
                                      {"3", R"({"id":3,"label":""})"},
                                      {R"("4")", R"({"id":"4","label":""})"}}) {
        SCOPED_TRACE(c.current);
        const CreateFunc::Record priority = build(R"({"id":"priority"})", c.current, R"([{"fieldId":"priority"}])", options);
        EXPECT_EQ(tagged(priority)->request.field["defaultValue"], parsed(c.defaultValue));
    }
    EXPECT_EQ(metadata, parsed(R"([{"fieldId":"priority"}])"));
}

TEST_F(SystemFieldsTest, EditRecordsWriteTheShapesTheEditingAddOnTakes)
{
    const CreateFunc::Record priority =
        build(R"({"id":"priority"})", R"("3")", R"([{"fieldId":"priority"}])",
              R"([{"fieldId":"priority","values":[{"value":"2","label":"High"}]}])");
    ASSERT_TRUE(priority->action);
    priority->action(true);
    EXPECT_EQ(tagged(priority)->popUps, 1);
    // One selection writes three shapes: an object with the id in dictionary, the bare text in
    // paramArrayWithWebApi and a one-element list in nFeedStringFieldsValues. The label is not
    // written to any of them.
    priority->selection(parsed(R"({"value":"2","label":"High"})"));
    EXPECT_EQ(engine.dictionary["priority"], parsed(R"({"id":"2"})"));
    EXPECT_EQ(engine.paramArrayWithWebApi["priority"], Json("2"));
    EXPECT_EQ(engine.nFeedStringFieldsValues["priority"], parsed(R"(["2"])"));

    const CreateFunc::Record users = build(R"({"id":"customfield_1"})", "[]", R"([{"fieldId":"customfield_1"}])");
    // The middle user has no Id and is skipped when ids are joined, giving "u1,u3" with no empty
    // slot between the commas. valuesAssignedByUser still keeps all three entries as they were
    // selected.
    const Json three = parsed(R"([{"Id":"u1"},{"name":"no id"},{"Id":"u3"}])");
    users->selection(three);
    EXPECT_EQ(engine.dictionary["customfield_1"], Json("u1,u3"));
    EXPECT_EQ(engine.paramArrayWithWebApi["customfield_1"], Json("u1,u3"));
    EXPECT_EQ(engine.nFeedStringFieldsValues["customfield_1"], parsed(R"(["u1","u3"])"));
    EXPECT_EQ(engine.valuesAssignedByUser["customfield_1"], three);

    engine.paramArrayWithWebApi.set(QStringLiteral("summary"), Json("Printer"));
    ASSERT_TRUE(users->action);
    // Here the values are wrapped: the map sits under a nested allFieldsValue key beside the field
    // and request type ids. The action of a createFieldView record places the map's entries at the
    // top level instead.
    users->action(false);
    EXPECT_EQ(users->allFieldsValue["fieldConfigId"], Json("customfield_1"));
    EXPECT_EQ(users->allFieldsValue["requestTypeId"], Json("5"));
    EXPECT_EQ(users->allFieldsValue["allFieldsValue"]["summary"], Json("Printer"));
    EXPECT_EQ(tagged(users)->popUps, 1);

    const CreateFunc::Record reporter = build(R"({"id":"reporter"})", "null", R"([{"fieldId":"reporter"}])");
    reporter->selection(parsed(R"({"Id":"u1"})"));
    EXPECT_EQ(engine.dictionary["reporter"], Json("u1"));
    EXPECT_EQ(engine.paramArrayWithWebApi["reporter"], Json("u1"));
    // The edit form writes the reporter under its own field id, so this other key must stay
    // absent.
    EXPECT_FALSE(engine.dictionary.contains(QStringLiteral("raiseOnBehalfOf")));
    // An empty selection removes the key rather than storing null, so a cleared field leaves no
    // entry behind.
    reporter->selection(Json());
    EXPECT_FALSE(engine.dictionary.contains(QStringLiteral("reporter")));
    EXPECT_FALSE(engine.nFeedStringFieldsValues.contains(QStringLiteral("reporter")));

    const CreateFunc::Record labels = build(R"({"id":"labels"})", "[]", R"([{"fieldId":"labels"}])");
    EXPECT_FALSE(labels->action);
    labels->selection(parsed(R"([{"label":"a"},{"label":"b"}])"));
    EXPECT_EQ(engine.dictionary["labels"], parsed(R"(["a","b"])"));
    // An empty list counts as cleared in the same way, so dictionary holds no "labels" key instead
    // of an empty array.
    labels->selection(Json::array());
    EXPECT_FALSE(engine.dictionary.contains(QStringLiteral("labels")));
}

} // namespace
