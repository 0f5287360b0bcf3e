/*
 * These tests drive the form engine with logging records in place of real field views and with a
 * clock that is advanced by hand. A value set on one record, or stored in the engine directly,
 * travels through the engine's maps to the dependent fields, and the tests read the effect from
 * each record's log, the request it was made from and the engine's stores. Refreshes behind a
 * select or an asset object come after a delay, so the clock must be advanced before they are
 * expected. Later blocks of a test build on the state left by earlier ones unless a log is cleared
 * in between.
 */
#include "form/engine/CreateFunc.h"
#include "form/engine/SelectionHandlerFactory.h"
#include "LoggingRecord.h"
#include "support/QtPrinters.h"
#include "support/TestServices.h"
#include "support/JsonText.h"

#include <gtest/gtest.h>

using platform::Json;

namespace {

// The engine with the server rules noted, on the test's clock.
class NotingEngine : public CreateFunc {
public:
    // One run of the rules; the time is the test clock's, so delays can be compared to the
    // millisecond.
    struct Run {
        QString fieldId;
        QStringList optionIds;
        QDateTime at;
    };
    // In call order. Engines built locally inside a test are not noted here.
    QList<Run> rules;
    // Notes the run before handing on to the base, so the order and the time are those at which
    // each run began, and the engine's own behaviour still follows.
    void applyDynamicFormRules(const QString &fieldId, const QStringList &optionIds) override
    {
        rules.append({fieldId, optionIds, platform::Services::current().clock->now()});
        CreateFunc::applyDynamicFormRules(fieldId, optionIds);
    }
};

// Members are built in declaration order: the test services come first so that they exist before
// the engine and before start_ reads the current clock, and they outlive both.
class AddonFieldDependenciesTest : public ::testing::Test {
protected:
    TestServices services;
    NotingEngine engine;
    LoggingMakers makers;

    void SetUp() override
    {
        engine.entityInfo->url = QStringLiteral("https://desk.example.com");
        // The engine gets a plain pointer, the fixture stays the owner. With these makers the
        // views the engine builds can be read back through logging().
        engine.viewMakers = &makers;
    }

    // Puts a record at the end of the form without going through the makers; only the field id of
    // its request is filled. The form and the caller share ownership, so the caller can keep
    // reading the log.
    std::shared_ptr<LoggingRecord> onForm(const QString &id)
    {
        FieldViewMakers::Request request;
        request.fieldId = id;
        auto record = std::make_shared<LoggingRecord>(request);
        engine.stackView->append(record);
        return record;
    }

    // Registers the dependency entry alone; the record with the same id has to be put on the form
    // separately. The parents are given as JSON text so that a test can pass malformed lists, and
    // a second call for the same id replaces the first entry.
    void dataFeedChild(const char *id, const char *parents)
    {
        engine.nFeedViews.insert(QString::fromUtf8(id), Json::object()
                                                            .set("fieldViewType", Json("select"))
                                                            .set("fieldId", Json(id))
                                                            .set("parents", parsed(parents)));
    }

    // A null key leaves anyObject unset, which is how the tests describe an object that has an Id
    // but no key.
    static UserPickerDataHolder object(const char *id, const char *key)
    {
        UserPickerDataHolder holder;
        holder.Id = QString::fromUtf8(id);
        if (key)
            holder.anyObject = QString::fromUtf8(key);
        return holder;
    }

    qint64 sinceStart(const QDateTime &at) const { return start_.msecsTo(at); }

private:
    // Taken while the fixture is built, before any advance, so sinceStart equals the sum of the
    // advances made so far.
    QDateTime start_ = platform::Services::current().clock->now();
};

TEST_F(AddonFieldDependenciesTest, AChoiceResetsAndAsksOnlyTheDataFeedChildrenOfItsField)
{
    // The parent as the form builds it: a select with its handler.
    auto parent = onForm(QStringLiteral("customfield_1"));
    // The capture holds plain pointers to the engine and the parent, which both live until the end
    // of the test.
    SelectionHandler::Capture capture;
    capture.engine = &engine;
    capture.fieldId = QStringLiteral("customfield_1");
    capture.view = parent.get();
    ASSERT_TRUE(SelectionHandlerFactory::install(*parent, QStringLiteral("select"), capture, Json::object()));
    const auto first = onForm(QStringLiteral("customfield_11"));
    const auto second = onForm(QStringLiteral("customfield_12"));
    const auto other = onForm(QStringLiteral("customfield_13"));
    dataFeedChild("customfield_11", R"(["customfield_1"])");
    // A parent list may hold entries that are not texts and may name a field twice: the 7 is
    // passed over, and the repeated id still gives one reset and one request, as the log compared
    // below shows.
    dataFeedChild("customfield_12", R"([7, "customfield_3", "customfield_1", "customfield_1"])");
    // Both ids begin with customfield_1, so a comparison by prefix would wrongly refresh this
    // child. Ids must match whole.
    dataFeedChild("customfield_13", R"(["customfield_10", "customfield_1x"])");

    parent->setValue(parsed(R"({"value":"7","label":"Seven"})"));
    // Stops one millisecond short: the children are refreshed at 200 ms, not at the moment of the
    // choice.
    services.clock().advance(199);
    EXPECT_TRUE(first->log.isEmpty());
    services.clock().advance(1);
    // The reset comes before the request for options. The request names the parent and carries the
    // chosen value 7 as a one-element list; the label Seven is not sent.
    const QStringList asked{QStringLiteral("resetNFeedValues"), QStringLiteral(R"(options:{"customfield_1":["7"]})")};
    EXPECT_EQ(first->log, asked);
    EXPECT_EQ(second->log, asked);
    EXPECT_TRUE(other->log.isEmpty());

    // A map changed after the first refresh is read again.
    dataFeedChild("customfield_13", R"(["customfield_1"])");
    // Called directly, the refresh does its work at once, without the 200 ms delay, and still
    // finds the 7 chosen earlier.
    engine.refreshNFeedChildren(QStringLiteral("customfield_1"));
    EXPECT_EQ(other->log, asked);
}

TEST_F(AddonFieldDependenciesTest, CloudItemsBecomeFieldsThatKeepTheirParametersAndRefreshTheirChildren)
{
    // Has to be there before the items are applied: the engine hands an already assigned value to
    // the new view as its kept value.
    engine.valuesAssignedByUser.set("item-a", parsed(R"({"id":"old","singleLabel":"Old"})"));
    // Two of the four items become fields: the TABLE item gets neither a record nor a dependency
    // entry, and the item without an itemId is passed over. The city names the country as its
    // parent by item id.
    engine.applyNFeedCloudDependencies(parsed(R"({"items":[
        {"itemId":"item-a","name":"Country","type":"SELECT","jwtToken":"t"},
        {"itemId":"item-t","name":"Table","type":"TABLE"},
        {"itemId":"item-b","name":"City","type":"READONLY","dependenciesResult":{"itemDependencies":["item-a"]}},
        {"name":"No id","type":"SELECT"}]})"),
                                       QStringLiteral("7"), QStringLiteral("10000"), QStringLiteral("12"), nullptr);
    ASSERT_EQ(engine.stackView->count(), 2);
    const auto country = engine.stackView->at(0);
    const auto city = engine.stackView->at(1);
    EXPECT_EQ(logging(country)->request.view, QStringLiteral("singleSelectnFeed"));
    EXPECT_EQ(logging(city)->request.view, QStringLiteral("readOnlySingleSelectField"));
    EXPECT_FALSE(engine.nFeedViews.contains(QStringLiteral("item-t")));
    EXPECT_EQ(logging(country)->request.kept, parsed(R"({"id":"old","singleLabel":"Old"})"));
    EXPECT_EQ(logging(country)->request.field["label"], Json("Country"));
    // The project id comes from the call's arguments, not from the item, while the item's own
    // token is kept under nFeedData.
    EXPECT_EQ(logging(country)->request.field["projectId"], Json("10000"));
    EXPECT_EQ(logging(country)->request.field["nFeedData"]["jwtToken"], Json("t"));
    // Without parents a field shows its options at once; with them it waits.
    EXPECT_EQ(logging(country)->log, QStringList{QStringLiteral("options:none")});
    EXPECT_TRUE(logging(city)->log.isEmpty());
    EXPECT_EQ((*engine.nFeedViews.value(QStringLiteral("item-b")))["fieldViewType"], Json("readonlysingleselect"));

    // Unlike the select in the test above, this change reaches the parameters and the child
    // without any advance of the clock. The id FR is what travels, not the label France.
    country->setValue(parsed(R"({"id":"FR","singleLabel":"France"})"));
    ASSERT_EQ(engine.nFeedParameters.size(), 1);
    EXPECT_EQ(engine.nFeedParameters.first(),
              parsed(R"({"itemId":"item-a","name":"Country","mirrorFieldId":"","values":["FR"]})"));
    EXPECT_EQ(logging(city)->log,
              (QStringList{QStringLiteral("resetNFeedValues"), QStringLiteral(R"(options:{"item-a":["FR"]})")}));

    // Cleared: the parameter and the value go, and the child no longer hears of it.
    logging(city)->log.clear();
    // A null value means cleared. The child is still reset and asked, but with an empty object,
    // since a parent without a value adds nothing to the request.
    country->setValue(Json());
    EXPECT_TRUE(engine.nFeedParameters.isEmpty());
    EXPECT_FALSE(engine.valuesAssignedByUser.contains(QStringLiteral("item-a")));
    EXPECT_EQ(logging(city)->log, (QStringList{QStringLiteral("resetNFeedValues"), QStringLiteral("options:{}")}));

    // A field's own ask opens its list with the form's values, without asking for options.
    logging(city)->log.clear();
    // The summary is not a parent of the city, yet it appears in the open request: opening passes
    // on the form's stored values, not just those of the parents.
    engine.nFeedStringFieldsValues.set("summary", Json::fromStringList({QStringLiteral("x")}));
    city->action(true);
    EXPECT_EQ(logging(city)->log, QStringList{QStringLiteral(R"(open:{"summary":["x"]})")});
}

TEST_F(AddonFieldDependenciesTest, AnAssetObjectChildFollowsExactlyTheFieldOfItsParentNumber)
{
    const Json fields = parsed(R"([{"fieldId":"customfield_200"}])");
    // The parent is given as the number 105 and stands for the field customfield_105. Because the
    // entry references another field, no default is applied when the view is built.
    const auto record = engine.createInsightFieldView(parsed(R"({"customFieldId":200,"reference":true,"parentCustomFieldId":105})"),
                                                      parsed(R"({"fieldId":"customfield_200","label":"Laptop"})"), fields);
    // The engine returns the record without placing it, so the test appends it to the form before
    // any value is stored.
    engine.stackView->append(record);
    auto *child = logging(record);
    ASSERT_TRUE(child);
    EXPECT_FALSE(child->log.contains(QStringLiteral("applyDefaultValue")));

    // 10500 begins with 105, so this store catches a comparison by prefix. The full 200 ms pass
    // before the check, otherwise a wrong refresh could still be pending and go unseen.
    engine.storeInsightValue(object("1", "OBJ-1"), QStringLiteral("customfield_10500"));
    services.clock().advance(200);
    EXPECT_FALSE(child->log.contains(QStringLiteral("resetView")));
    engine.storeInsightValue(object("2", "OBJ-2"), QStringLiteral("customfield_105"));
    services.clock().advance(200);
    EXPECT_TRUE(child->log.contains(QStringLiteral("resetView")));

    // The search carries the form's values and the value of exactly its parent.
    child->log.clear();
    // The list is sent joined as a,b, and the number 7 is left out of the request. The two stored
    // objects come first because they were stored first.
    engine.paramArrayWithWebApi.set("customfield_1", Json::fromStringList({QStringLiteral("a"), QStringLiteral("b")}));
    engine.paramArrayWithWebApi.set("customfield_2", Json(7));
    child->action(true);
    EXPECT_EQ(child->log, QStringList{QStringLiteral("search:OBJ-2")});
    EXPECT_EQ(child->insightData["customFieldRequestFields"],
              parsed(R"([{"fieldId":"customfield_10500","value":"OBJ-1"},{"fieldId":"customfield_105","value":"OBJ-2"},
                         {"fieldId":"customfield_1","value":"a,b"}])"));
    EXPECT_EQ(child->insightData["parentCustomFieldId"], Json(105));

    // Without the parent's value the search runs under none.
    child->log.clear();
    // Removing this one entry is enough to lose the parent, so the search reads the parent's key
    // from here at the time of the action, not from an earlier copy.
    engine.paramArrayWithWebApi.remove(QStringLiteral("customfield_105"));
    child->action(true);
    EXPECT_EQ(child->log, QStringList{QStringLiteral("search:none")});
}

TEST_F(AddonFieldDependenciesTest, AssetObjectChoicesReachTheBodiesAndTheirDependantsRunLaterInOrder)
{
    struct Case {
        const char *what;
        const char *entry;
        const char *view;
    };
    // The picker takes several objects unless one of the two flags is a Boolean false. In the
    // second case multi false wins over multiple true; the text "false" and the number 0 do not
    // count as false.
    const QList<Case> cases{
        {"neither flag", R"({"customFieldId":1})", "insightMultiUserPicker"},
        {"multiple true, multi false", R"({"customFieldId":1,"multiple":true,"multi":false})", "insightSingleUserPicker"},
        {"multiple false", R"({"customFieldId":1,"multiple":false})", "insightSingleUserPicker"},
        {"flags that are no Booleans", R"({"customFieldId":1,"multiple":"false","multi":0})", "insightMultiUserPicker"},
    };
    for (const Case &c : cases) {
        // A fresh engine for each case, so that no entry for customfield_1 is left from the case
        // before.
        CreateFunc form;
        form.viewMakers = &makers;
        const auto built = form.createInsightFieldView(parsed(c.entry), parsed(R"({"fieldId":"customfield_1"})"), Json::array());
        EXPECT_EQ(logging(built)->request.view, QString::fromUtf8(c.view)) << c.what;
        EXPECT_EQ(logging(built)->request.field["insight"], parsed(c.entry)) << c.what;
        // Not referencing another field: it shows its default at once.
        EXPECT_EQ(logging(built)->log, QStringList{QStringLiteral("applyDefaultValue")}) << c.what;
        EXPECT_TRUE((*form.insightViews.value(QStringLiteral("customfield_1")))["parents"].isNull()) << c.what;
    }

    const auto several = engine.createInsightFieldView(parsed(R"({"customFieldId":30})"),
                                                       parsed(R"({"fieldId":"customfield_30"})"), Json::array());
    engine.stackView->append(several);
    // An object needs both an Id and a key to count: the entry with Id 9 has no key and K3 has no
    // Id, so K1 and K2 go into the request bodies, while the values assigned by the user keep all
    // four.
    several->setValue(parsed(R"([{"Id":"1","anyObject":"K1","displayName":"One"},{"Id":"9"},
                                 {"Id":"2","anyObject":"K2"},{"anyObject":"K3"}])"));
    services.clock().advance(100);
    EXPECT_EQ(engine.paramArrayWithWebApi["customfield_30"], Json("K1,K2"));
    EXPECT_EQ(engine.dictionary["customfield_30"], parsed(R"([{"key":"K1"},{"key":"K2"}])"));
    EXPECT_EQ(engine.nFeedStringFieldsValues["customfield_30"], parsed(R"(["K1","K2"])"));
    EXPECT_EQ(engine.valuesAssignedByUser["customfield_30"].size(), 4);
    // At 100 ms the stores are already filled but the rules have not run; they are due 200 ms
    // after the choice.
    EXPECT_TRUE(engine.rules.isEmpty());

    // Emptied at 100 ms, while the run for the first choice is still pending. The stores lose the
    // field at once, without waiting for the rules.
    several->setValue(Json::array());
    EXPECT_FALSE(engine.paramArrayWithWebApi.contains(QStringLiteral("customfield_30")));
    EXPECT_FALSE(engine.dictionary.contains(QStringLiteral("customfield_30")));
    services.clock().advance(100);
    // The pending run is neither dropped nor merged with the later one. It comes at 200 ms with K1
    // and K2, the options as they were when chosen, though the stores are empty by now.
    ASSERT_EQ(engine.rules.size(), 1);
    EXPECT_EQ(engine.rules[0].optionIds, (QStringList{QStringLiteral("K1"), QStringLiteral("K2")}));
    EXPECT_EQ(sinceStart(engine.rules[0].at), 200);
    // The emptying was made at 100 ms, so its own run falls at 300 ms, with no options.
    services.clock().advance(100);
    ASSERT_EQ(engine.rules.size(), 2);
    EXPECT_TRUE(engine.rules[1].optionIds.isEmpty());
    EXPECT_EQ(sinceStart(engine.rules[1].at), 300);

    // One object: its key, as a one-element list in the REST body; one without a key is no choice.
    engine.storeInsightValue(object("5", "K5"), QStringLiteral("customfield_31"));
    EXPECT_EQ(engine.dictionary["customfield_31"], parsed(R"([{"key":"K5"}])"));
    EXPECT_EQ(engine.paramArrayWithWebApi["customfield_31"], Json("K5"));
    // K5 is still stored here, so this checks that a keyless object removes an earlier choice
    // rather than leaving it in place.
    engine.storeInsightValue(object("5", nullptr), QStringLiteral("customfield_31"));
    EXPECT_FALSE(engine.dictionary.contains(QStringLiteral("customfield_31")));
}

TEST_F(AddonFieldDependenciesTest, DataFeedWidgetsChooseTheFieldKind)
{
    struct Case {
        const char *what;
        const char *entry;
        const char *fieldType;   // nullptr: none written
    };
    // A select gets the plain kinds only when nbColumns is the integer 1; a missing count or 1.0
    // leads to the column kinds. RADIO is single and CHECKBOX multiple whatever isMultiple says,
    // and an isMultiple that is no Boolean counts as false.
    const QList<Case> cases{
        {"select of one column", R"({"widgetConfiguration":{"widgetType":"SELECT","nbColumns":1},"isMultiple":false})", "nFeedsingleSelect"},
        {"select of one column, multiple", R"({"widgetConfiguration":{"widgetType":"SELECT","nbColumns":1},"isMultiple":true})", "nFeedmultiSelect"},
        {"select without nbColumns", R"({"widgetConfiguration":{"widgetType":"SELECT"},"isMultiple":false})", "nFeedColumnsSingleSelect"},
        {"select of 1.0 columns", R"({"widgetConfiguration":{"widgetType":"SELECT","nbColumns":1.0},"isMultiple":true})", "nFeedColumnsMultiSelect"},
        {"autocomplete", R"({"widgetConfiguration":{"widgetType":"AUTOCOMPLETE"},"isMultiple":false})", "nFeedSingleSelectPicker"},
        {"table, multiple", R"({"widgetConfiguration":{"widgetType":"TABLE"},"isMultiple":true})", "nFeedMultiSelectPicker"},
        {"read only", R"({"widgetConfiguration":{"widgetType":"READONLY"},"isMultiple":false})", "readonlysingleselect"},
        {"read only, multiple", R"({"widgetConfiguration":{"widgetType":"READONLY"},"isMultiple":true})", "readonly"},
        {"radio, multiple", R"({"widgetConfiguration":{"widgetType":"RADIO"},"isMultiple":true})", "nFeedsingleSelect"},
        {"checkbox, single", R"({"widgetConfiguration":{"widgetType":"CHECKBOX"},"isMultiple":false})", "nFeedmultiSelect"},
        {"isMultiple no Boolean", R"({"widgetConfiguration":{"widgetType":"TABLE"},"isMultiple":"yes"})", "nFeedSingleSelectPicker"},
        {"another widget", R"({"widgetConfiguration":{"widgetType":"SLIDER"}})", nullptr},
        {"no widget type", R"({"widgetConfiguration":{"nbColumns":1}})", nullptr},
        {"widget configuration no object", R"({"widgetConfiguration":"SELECT"})", nullptr},
    };
    const QList<Json> restFields{parsed(R"({"fieldId":"customfield_7","jiraSchema":{"custom":"com.valiantys.jira.plugins.SQLFeed:nfeed-standard-customfield-type"}})")};
    const Json field = parsed(R"({"fieldId":"customfield_7","label":"Feed"})");
    for (const Case &c : cases) {
        Json entry = parsed(c.entry);
        // The entry is found by this id. It is set before the call, so the comparison with
        // nFeedData below includes it.
        entry.set("customFieldId", Json("customfield_7"));
        const Json mapped = engine.mapNFeedWidgetType(Json::array().append(entry), QStringLiteral("customfield_7"), restFields, field);
        // The whole entry, the label and the custom type are carried over even where the widget
        // gives no field kind.
        EXPECT_EQ(mapped["nFeedData"], entry) << c.what;
        EXPECT_EQ(mapped["label"], Json("Feed")) << c.what;
        EXPECT_EQ(mapped["requestTypeFieldsType"], restFields.first()["jiraSchema"]["custom"]) << c.what;
        if (c.fieldType)
            EXPECT_EQ(mapped["fieldType"], Json(c.fieldType)) << c.what;
        else
            EXPECT_FALSE(mapped.contains("fieldType")) << c.what;
    }

    // An entry with a text error message is not looked up in the field list.
    const Json failed = parsed(R"([{"customFieldId":"customfield_7","errorMessage":"down","widgetConfiguration":{"widgetType":"SELECT","nbColumns":1},"isMultiple":false}])");
    const Json mapped = engine.mapNFeedWidgetType(failed, QStringLiteral("customfield_7"), restFields, field);
    EXPECT_FALSE(mapped.contains("requestTypeFieldsType"));
    EXPECT_EQ(mapped["fieldType"], Json("nFeedsingleSelect"));
    EXPECT_EQ(mapped["nFeedData"], failed[0]);

    // No entry for the field, or no configuration: the field as it came.
    EXPECT_EQ(engine.mapNFeedWidgetType(failed, QStringLiteral("customfield_8"), restFields, field), field);
    EXPECT_EQ(engine.mapNFeedWidgetType(std::nullopt, QStringLiteral("customfield_7"), restFields, field), field);
    EXPECT_EQ(engine.mapNFeedWidgetType(Json::array(), QStringLiteral("customfield_7"), restFields, field), field);
    // A lone object in place of the list is not taken as an entry, even though its id matches.
    EXPECT_EQ(engine.mapNFeedWidgetType(parsed(R"({"customFieldId":"customfield_7"})"), QStringLiteral("customfield_7"), restFields, field), field);
}

TEST_F(AddonFieldDependenciesTest, AssetSearchesCarryTheWebFormsTextsAndListsOfTexts)
{
    // Texts as they are, lists of texts joined; empty lists, mixed lists and other values not.
    engine.paramArrayWithWebApi = parsed(R"({"summary":"Laptop","customfield_2":["10","11"],"customfield_3":[],
        "customfield_4":["10",11],"customfield_5":5,"customfield_6":{"id":"1"}})");
    engine.collectInsightRequestFields();
    // Gathered into one array so that a single comparison covers the content, the order and the
    // absence of further entries.
    Json sent = Json::array();
    for (const Json &entry : engine.paramArrayForInsight)
        sent.append(entry);
    EXPECT_EQ(sent, parsed(R"([{"fieldId":"summary","value":"Laptop"},{"fieldId":"customfield_2","value":"10,11"}])"));
}

} // namespace
