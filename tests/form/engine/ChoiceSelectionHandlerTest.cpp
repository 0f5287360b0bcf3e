/*
 * Checks where the value reported by a choice field ends up. A test creates a record with field(),
 * hands it the reported JSON through setValue, and then reads the engine that the installed
 * handler wrote to. Portal fields fill four maps and call the rules; extender fields fill a flat
 * list of entries, or the element of their row when they belong to a bundle. Refreshes of
 * dependent fields are timed by the test clock, so advance() has to be called before a delayed one
 * can be seen.
 */
#include "HandlerFixture.h"

using platform::Json;

namespace {

class ChoiceSelectionHandlerTest : public HandlerFixture {};

// An option without a value is left out of the REST body, the web form, the data feed and the
// rules, but stays in the kept value, which repeats the report unchanged.
TEST_F(ChoiceSelectionHandlerTest, PortalChoicesReachTheBodiesInTheirShapes)
{
    struct Case {
        const char *kind;
        const char *report;
        std::vector<const char *> entries; // REST, web form, kept, data feed
        std::vector<const char *> rules;
    };
    // The REST shape depends on the kind: for value 10 a select gives {"id":"10"} and the
    // organisation picker ["10"], though both give "10" to the web form. The data feed takes a
    // list even for a single choice. Labels have no values, so their texts are used instead.
    const QList<Case> cases{
        {"select", R"({"value":"10","label":"Ten"})",
         {R"({"id":"10"})", R"("10")", R"({"value":"10","label":"Ten"})", R"(["10"])"}, {"10"}},
        {"organisationpicker", R"({"value":"10","label":"Org"})",
         {R"(["10"])", R"("10")", R"({"value":"10","label":"Org"})", R"(["10"])"}, {"10"}},
        {"multiselect", R"([{"value":"1","label":"A"},{"label":"no value"},{"value":"2","label":"B"}])",
         {R"([{"id":"1"},{"id":"2"}])", R"(["1","2"])",
          R"([{"value":"1","label":"A"},{"label":"no value"},{"value":"2","label":"B"}])", R"(["1","2"])"},
         {"1", "2"}},
        {"checkbox", R"([{"value":"7","label":"Seven"}])",
         {R"([{"id":"7"}])", R"(["7"])", R"([{"value":"7","label":"Seven"}])", R"(["7"])"}, {"7"}},
        {"radio", R"({"value":"3","label":"Three"})",
         {R"({"id":"3"})", R"("3")", R"({"value":"3","label":"Three"})", R"(["3"])"}, {"3"}},
        // An option whose value reads like the localised "none" is an option like any other.
        {"radio", R"({"value":"None","label":"None"})",
         {R"({"id":"None"})", R"("None")", R"({"value":"None","label":"None"})", R"(["None"])"}, {"None"}},
        {"labels", R"([{"label":"red"},{"label":"blue"}])",
         {R"(["red","blue"])", R"(["red","blue"])", R"([{"label":"red"},{"label":"blue"}])", R"(["red","blue"])"},
         {"red", "blue"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        // The id is made from the kind, because the maps are not emptied between cases.
        const QString id = QStringLiteral("customfield_") + QLatin1StringView(c.kind);
        auto record = field(QString::fromUtf8(c.kind), id);
        record->setValue(parsed(c.report));
        EXPECT_EQ(entries(id), list(c.entries));
        EXPECT_EQ(rulesValues(), list(c.rules));
        EXPECT_EQ(engine.rulesCalls.last().fieldId, id);
        // A portal field runs the rules but neither the extender conditions nor its own
        // validation; the extender form does the reverse.
        EXPECT_EQ(engine.extenderConditionRuns, 0);
        EXPECT_EQ(record->validationRuns, 0);
    }
}

// A null report, an option without a value, an empty value and an empty list all count as no
// choice. The entries are then removed from the maps, not set to an empty list.
TEST_F(ChoiceSelectionHandlerTest, NoChoiceClearsTheField)
{
    const QString none = Bundle::localized(u"none"_t);
    // The cases below use the label "None" on purpose, which tests something only while the
    // localised word is the same.
    ASSERT_EQ(none, u"None"_t);
    struct Case {
        const char *kind;
        Json report;
    };
    const QList<Case> cases{
        {"select", Json()},
        {"select", parsed(R"({"label":"valueless"})")},
        {"radio", Json()},
        // The radio list's "nothing" row carries no value.
        {"radio", parsed(R"({"label":"None"})")},
        // The private-request entry of the organisation choice.
        {"organisationpicker", parsed(R"({"value":"","label":"Private request"})")},
        {"multiselect", Json::array()},
        {"multiselect", Json()},
        {"checkbox", Json::array()},
        {"labels", Json()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.report.toText().toStdString());
        const QString id = u"customfield_1"_t;
        // The cases share one id, so the record of the case before must leave the stack view
        // first.
        engine.stackView->clear();
        auto record = field(QString::fromUtf8(c.kind), id);
        // An old value is put in each of the four maps, so that "-" afterwards proves a removal
        // and not merely that nothing was written.
        engine.dictionary.set(id, Json("old"));
        engine.paramArrayWithWebApi.set(id, Json("old"));
        engine.valuesAssignedByUser.set(id, Json("old"));
        engine.nFeedStringFieldsValues.set(id, Json("old"));
        record->setValue(c.report);
        EXPECT_EQ(entries(id), list({"-", "-", "-", "-"}));
        EXPECT_EQ(rulesValues(), QStringList{});
    }
}

TEST_F(ChoiceSelectionHandlerTest, CascadingChoiceWritesParentChildAndTellsDependants)
{
    const QString id = u"customfield_5"_t;
    auto record = field(u"cascadingselect"_t, id);
    record->setValue(parsed(R"([{"value":"1","label":"Hardware"},{"value":"2","label":"Laptop"}])"));
    EXPECT_EQ(rest(id), uR"({"id":"1","child":{"id":"2"}})"_t);
    EXPECT_EQ(web(id), uR"("1")"_t);
    // The web form carries the parent under the field's id and the child under the id with ":1"
    // added, so this one choice takes two keys.
    EXPECT_EQ(engine.paramArrayWithWebApi[u"customfield_5:1"_t].toText(), uR"("2")"_t);
    EXPECT_EQ(kept(id), uR"([{"value":"1","label":"Hardware"},{"value":"2","label":"Laptop"}])"_t);
    // The rules and the data-feed fields see the parent and the child it was narrowed to.
    EXPECT_EQ(feed(id), uR"(["1","2"])"_t);
    EXPECT_EQ(rulesValues(), list({"1", "2"}));
    // Nothing is refreshed at the time of the report; the refresh comes 200 ms later on the test
    // clock.
    EXPECT_TRUE(refreshTimes(id).isEmpty());
    advance(200);
    EXPECT_EQ(refreshTimes(id), QList<qint64>({200}));

    // Another parent without a child (the field reports its "none" child as none): no
    // child in either body.
    record->setValue(parsed(R"([{"value":"3","label":"Software"},null])"));
    EXPECT_EQ(rest(id), uR"({"id":"3"})"_t);
    // The child has a key of its own, so writing the new parent does not replace it. If it were
    // left, the old child 2 would be sent along with parent 3.
    EXPECT_FALSE(engine.paramArrayWithWebApi.contains(u"customfield_5:1"_t));
    EXPECT_EQ(feed(id), uR"(["3"])"_t);
    EXPECT_EQ(rulesValues(), list({"3"}));

    // Options whose texts read like the localised "none" are options like any other.
    ASSERT_EQ(Bundle::localized(u"none"_t), u"None"_t);
    record->setValue(parsed(R"([{"value":"None","label":"None"},{"value":"None","label":"None"}])"));
    EXPECT_EQ(rest(id), uR"({"id":"None","child":{"id":"None"}})"_t);
    EXPECT_EQ(engine.paramArrayWithWebApi[u"customfield_5:1"_t].toText(), uR"("None")"_t);
    // Parent and child may have equal values; both are passed on, without removing the duplicate.
    EXPECT_EQ(rulesValues(), list({"None", "None"}));

    // A child without a value is no child.
    record->setValue(parsed(R"([{"value":"3","label":"Software"},{"label":"Nameless"}])"));
    EXPECT_EQ(rest(id), uR"({"id":"3"})"_t);
    // A child without a value is kept as null, so the kept value equals the one left by a report
    // whose child is null. A multiple select keeps its valueless entries as they came.
    EXPECT_EQ(kept(id), uR"([{"value":"3","label":"Software"},null])"_t);

    // A parent without a child.
    record->setValue(parsed(R"([{"value":"4","label":"Other"},null])"));
    EXPECT_EQ(rest(id), uR"({"id":"4"})"_t);
    EXPECT_EQ(kept(id), uR"([{"value":"4","label":"Other"},null])"_t);

    // No parent (the field's report for its "none" parent) clears the field everywhere.
    record->setValue(parsed(R"([{"value":"1","label":"Hardware"},{"value":"2","label":"Laptop"}])"));
    // The choice with a child is stored first, so that the null report has both web form keys to
    // remove.
    record->setValue(Json());
    EXPECT_EQ(entries(id), list({"-", "-", "-", "-"}));
    EXPECT_FALSE(engine.paramArrayWithWebApi.contains(u"customfield_5:1"_t));
    EXPECT_EQ(rulesValues(), QStringList{});
}

// A multiple select refreshes its dependants 200 ms after a report, labels at the moment of the
// report. The reports at 0 and 100 therefore give refreshes at 200 and 300.
TEST_F(ChoiceSelectionHandlerTest, MultipleSelectRefreshesDependantsLaterLabelsAtOnce)
{
    auto multi = field(u"multiselect"_t, u"customfield_m"_t);
    auto labels = field(u"labels"_t, u"labels"_t);
    multi->setValue(parsed(R"([{"value":"1","label":"A"}])"));
    labels->setValue(parsed(R"([{"label":"red"}])"));
    EXPECT_EQ(refreshTimes(u"labels"_t), QList<qint64>({0}));
    EXPECT_TRUE(refreshTimes(u"customfield_m"_t).isEmpty());
    advance(100);
    multi->setValue(Json::array());
    advance(100);
    // Never cancelled: each change refreshes once, reading the maps as they are then.
    EXPECT_EQ(refreshTimes(u"customfield_m"_t), QList<qint64>({200}));
    advance(100);
    EXPECT_EQ(refreshTimes(u"customfield_m"_t), QList<qint64>({200, 300}));
    // Clearing labels refreshes at once too, here at 300.
    labels->setValue(Json());
    EXPECT_EQ(refreshTimes(u"labels"_t), QList<qint64>({0, 300}));
}

TEST_F(ChoiceSelectionHandlerTest, ExtenderFormKeepsOneEntryPerFieldAndDropsHiddenOnes)
{
    // The arguments true and null make this a field of the extender form that sits in no bundle
    // row.
    auto multi = field(u"multiselect"_t, u"customfield_10"_t, true, nullptr,
                       parsed(R"({"fieldId":"customfield_10","label":"Devices"})"));
    multi->setValue(parsed(R"([{"value":"1","label":"Phone"},{"label":"no value"},{"value":"2","label":"Tablet"}])"));
    // The extender entry holds the labels of the options, not their values, and the option without
    // a value is dropped although it has a label.
    EXPECT_EQ(extenderList(),
              uR"([{"key":"customfield_10","label":"Devices","value":["Phone","Tablet"],"fieldKind":"multiselect"}])"_t);
    // The bodies' maps are not the extender form's; the kept values are, so the field built
    // again gets its choice back.
    EXPECT_EQ(entries(u"customfield_10"_t),
              list({"-", "-", R"([{"value":"1","label":"Phone"},{"label":"no value"},{"value":"2","label":"Tablet"}])",
                    "-"}));
    EXPECT_TRUE(engine.rulesCalls.isEmpty());
    EXPECT_EQ(engine.extenderConditionRuns, 1);
    EXPECT_EQ(multi->validationRuns, 1);

    multi->setValue(parsed(R"([{"value":"3","label":"Laptop"}])"));
    // A second report replaces the value of the entry with the same key instead of adding another
    // entry.
    EXPECT_EQ(extenderList(),
              uR"([{"key":"customfield_10","label":"Devices","value":["Laptop"],"fieldKind":"multiselect"}])"_t);

    multi->setHidden(true);
    multi->setValue(parsed(R"([{"value":"3","label":"Laptop"}])"));
    // A report from a hidden field takes its entry out of the list, yet the conditions still run:
    // three reports, three runs.
    EXPECT_EQ(extenderList(), u"[]"_t);
    EXPECT_EQ(engine.extenderConditionRuns, 3);

    struct Case {
        const char *kind;
        const char *report;
        const char *value;
        const char *fieldKind;
    };
    // The stored kind is not always the field's kind: checkbox becomes multicheckboxes and radio
    // becomes radiobuttons. Single choices store a text, multiple ones a list of texts, and the
    // cascading select an object with its child inside.
    const QList<Case> cases{
        {"components", R"([{"value":"1","label":"Web"}])", R"(["Web"])", "components"},
        {"checkbox", R"([{"value":"1","label":"Yes"}])", R"(["Yes"])", "multicheckboxes"},
        {"select", R"({"value":"1","label":"One"})", R"("One")", "select"},
        {"priority", R"({"value":"1","label":"High"})", R"("High")", "priority"},
        {"radio", R"({"value":"1","label":"Left"})", R"("Left")", "radiobuttons"},
        {"labels", R"([{"label":"red"}])", R"(["red"])", "labels"},
        {"cascadingselect", R"([{"value":"1","label":"Hardware"},{"value":"2","label":"Laptop"}])",
         R"({"value":"Hardware","child":{"value":"Laptop"}})", "cascadingselect"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        // The cases share the key "f". An entry left over would keep its label and fieldKind,
        // since storing again under a key changes just the value.
        engine.dynamicFieldCloudParamArray.clear();
        // This description has no "label", so the entry's label is taken from "name".
        auto record = field(QString::fromUtf8(c.kind), u"f"_t, true, nullptr, parsed(R"({"name":"Title"})"));
        record->setValue(parsed(c.report));
        ASSERT_EQ(engine.dynamicFieldCloudParamArray.size(), 1);
        EXPECT_EQ(engine.dynamicFieldCloudParamArray.first()["value"].toText(), QString::fromUtf8(c.value));
        EXPECT_EQ(engine.dynamicFieldCloudParamArray.first()["fieldKind"].stringValue(), QString::fromUtf8(c.fieldKind));
        EXPECT_EQ(engine.dynamicFieldCloudParamArray.first()["label"].stringValue(), u"Title"_t);
        EXPECT_EQ(record->validationRuns, 1);
        engine.stackView->remove(record);
    }
}

TEST_F(ChoiceSelectionHandlerTest, BundleRowsTakeOptionValuesAsWholeNumbers)
{
    // Both rows carry the bundle's id 7. They differ by their place in the stack view, which makes
    // row1 index 1 in the lists below.
    auto row0 = std::make_shared<FieldRecord>(u"7"_t, Json(), u"bundle"_t);
    auto row1 = std::make_shared<FieldRecord>(u"7"_t, Json(), u"bundle"_t);
    engine.stackView->append(row0);
    engine.stackView->append(row1);
    // The lists need an element for each row beforehand, as storing replaces an element and does
    // not add one.
    engine.bundleFieldCondition.set(
        CreateFunc::bundleKey(u"7"_t),
        parsed(R"({"sendFields":true,"sel":["",""],"multi":[[],[]]})"));
    const QString key = CreateFunc::bundleKey(u"7"_t);

    struct Case {
        const char *value;
        const char *stored;
    };
    // The whole text must be a signed 64-bit number, with one optional sign and no spaces.
    // 9223372036854775808 is one more than the largest such number, so it becomes null like "4a".
    const QList<Case> cases{{"42", "42"}, {"+42", "42"}, {"-7", "-7"}, {"4a", "null"}, {"", "null"},
                            {" 4", "null"}, {"9223372036854775808", "null"}, {"+-1", "null"}};
    auto single = field(u"select"_t, u"sel"_t, true, row1.get());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        single->setValue(Json::object().set("value", Json(QString::fromUtf8(c.value))).set("label", Json("L")));
        EXPECT_EQ(engine.bundleFieldCondition[key]["sel"].toText(), u"[\"\","_t + QString::fromUtf8(c.stored) + u"]"_t);
    }
    // Values of bundle rows go into the bundle's lists and not into the flat list as well.
    EXPECT_TRUE(engine.dynamicFieldCloudParamArray.isEmpty());
    // Rows are built again empty, so a row's choice is not kept for the field's id.
    EXPECT_EQ(kept(u"sel"_t), u"-"_t);

    // Rows hidden by the conditions still hold their values; the first row is left alone.
    auto multi = field(u"multiselect"_t, u"multi"_t, true, row1.get());
    multi->setHidden(true);
    multi->setValue(parsed(R"([{"value":"5","label":"A"},{"label":"none"},{"value":"x","label":"B"}])"));
    // The two faulty options are treated differently: the one without a value is skipped, while
    // "x" has a value that is no number and leaves a null. That gives [5,null].
    EXPECT_EQ(engine.bundleFieldCondition[key]["multi"].toText(), uR"([[],[5,null]])"_t);
    multi->setValue(Json::array());
    EXPECT_EQ(engine.bundleFieldCondition[key]["multi"].toText(), uR"([[],[]])"_t);

    // A sub-field without row elements drops the write.
    auto labels = field(u"labels"_t, u"lab"_t, true, row0.get());
    labels->setValue(parsed(R"([{"label":"red"}])"));
    EXPECT_FALSE(engine.bundleFieldCondition[key].contains(u"lab"_t));
}

TEST_F(ChoiceSelectionHandlerTest, AHandlerOutlivingItsFormDoesNothing)
{
    // The record is owned outside the block and the form inside it, so the record and its
    // installed handler are still there after the form is destroyed.
    auto record = std::make_shared<CountingRecord>(u"customfield_1"_t, Json(), u"multiselect"_t);
    {
        auto form = std::make_unique<HandlerEngine>();
        SelectionHandler::Capture capture;
        capture.engine = form.get();
        capture.fieldId = u"customfield_1"_t;
        ASSERT_TRUE(SelectionHandlerFactory::install(*record, u"multiselect"_t, capture, Json()));
        record->setValue(parsed(R"([{"value":"1","label":"A"}])"));
        // The report has started the delayed refresh, so the form is destroyed while a timer that
        // concerns it is still pending.
        EXPECT_EQ(services.clock().pendingTimers(), 1);
    }
    // The refresh of a form that was left is dropped, and later reports reach nothing.
    advance(200);
    record->setValue(Json::array());
    // No timer is left, which also shows that the late report did not schedule a new refresh.
    EXPECT_EQ(services.clock().pendingTimers(), 0);
}

} // namespace
