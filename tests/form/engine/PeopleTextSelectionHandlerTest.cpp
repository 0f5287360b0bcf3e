#include "HandlerFixture.h"

#include "form/engine/PickerOpenHandler.h"
#include "form/engine/TextSelectionHandler.h"

#include <cmath>

using platform::Json;

namespace {

class PeopleTextSelectionHandlerTest : public HandlerFixture {};

TEST_F(PeopleTextSelectionHandlerTest, PortalPeopleAndDatesReachTheBodiesInTheirShapes)
{
    struct Case {
        const char *kind;
        Json definition;
        const char *report;
        std::vector<const char *> entries; // REST, web form, kept, data feed
        std::vector<const char *> rules;
    };
    const Json multiObject = parsed(R"({"portalFieldConfiguration":{"isMulti":true}})");
    const QList<Case> cases{
        {"multiuserpicker", Json(), R"([{"Id":"a","displayName":"Ann"},{"displayName":"no id"},{"Id":"b"}])",
         {R"([{"name":"a"},{"name":"b"}])", R"("a,b")",
          R"([{"Id":"a","displayName":"Ann"},{"displayName":"no id"},{"Id":"b"}])", R"(["a","b"])"},
         {"a", "b"}},
        {"cmdbobjectpicker", multiObject, R"([{"Id":"a"},{"Id":"b"}])",
         {R"([{"id":"a"},{"id":"b"}])", R"("a,b")", R"([{"Id":"a"},{"Id":"b"}])", R"(["a","b"])"}, {"a", "b"}},
        {"userpicker", Json(), R"({"Id":"a"})", {R"({"name":"a"})", R"("a")", R"({"Id":"a"})", R"(["a"])"}, {"a"}},
        {"cmdbobjectpicker", Json(), R"({"Id":"a"})", {R"([{"id":"a"}])", R"("a")", R"({"Id":"a"})", R"(["a"])"}, {"a"}},
        {"duedate", Json(), R"({"value":"2024-03-05","text":"05/Mar/2024"})",
         {R"("2024-03-05")", R"("05/Mar/2024")", R"("2024-03-05")", R"(["2024-03-05"])"}, {"2024-03-05"}},
        {"datetime", Json(), R"(["2024-03-05T14:30:00.000+0100","05/Mar/2024 02:30 PM"])",
         {R"("2024-03-05T14:30:00.000+0100")", R"("05/Mar/2024 02:30 PM")", R"("2024-03-05T14:30:00.000+0100")",
          R"(["2024-03-05T14:30:00.000+0100"])"},
         {"2024-03-05T14:30:00.000+0100"}},
        {"summary", Json(), R"("Printer jam")",
         {R"("Printer jam")", R"("Printer jam")", R"("Printer jam")", R"(["Printer jam"])"}, {"Printer jam"}},
        {"number", Json(), R"("12.5")", {"12.5", R"("12.5")", R"("12.5")", R"(["12.5"])"}, {"12.5"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        const QString id = u"customfield_"_t + QString::number(engine.stackView->count());
        auto record = field(QString::fromUtf8(c.kind), id, false, nullptr, c.definition);
        record->setValue(parsed(c.report));
        EXPECT_EQ(entries(id), list(c.entries));
        EXPECT_EQ(rulesValues(), list(c.rules));
        advance(200);
        EXPECT_EQ(refreshTimes(id).size(), 1);
    }
}

TEST_F(PeopleTextSelectionHandlerTest, RemovingEveryUserClearsAndStillRefreshes)
{
    auto users = field(u"multiuserpicker"_t, u"watchers"_t);
    users->setValue(parsed(R"([{"Id":"a"}])"));
    users->setValue(Json::array());
    // Nothing goes out; the field is kept as emptied, so a form built afresh shows it so.
    EXPECT_EQ(entries(u"watchers"_t), list({"-", "-", "[]", "-"}));
    EXPECT_EQ(rulesValues(), QStringList{});
    advance(200);
    EXPECT_EQ(refreshTimes(u"watchers"_t), QList<qint64>({200, 200}));

    auto date = field(u"date"_t, u"due"_t);
    date->setValue(parsed(R"({"value":"2024-03-05","text":"05/Mar/2024"})"));
    date->setValue(parsed(R"({"value":"2024-03-05"})"));
    EXPECT_EQ(entries(u"due"_t), list({"-", "-", "-", "-"}));
}

TEST_F(PeopleTextSelectionHandlerTest, ReporterTravelsOutsideTheFieldValues)
{
    auto reporter = field(u"reporter"_t, u"reporter"_t);
    reporter->setValue(parsed(R"({"Id":"qm:123","displayName":"Quinn"})"));
    EXPECT_EQ(engine.paramArray[u"raiseOnBehalfOf"_t].toText(), uR"("qm:123")"_t);
    EXPECT_EQ(engine.paramArrayWithWebApi[u"reporter"_t].toText(), uR"("qm:123")"_t);
    EXPECT_FALSE(engine.dictionary.contains(u"reporter"_t));
    EXPECT_EQ(kept(u"reporter"_t), uR"({"Id":"qm:123","displayName":"Quinn"})"_t);
    EXPECT_EQ(rulesValues(), list({"qm:123"}));

    reporter->setValue(Json());
    EXPECT_FALSE(engine.paramArray.contains(u"raiseOnBehalfOf"_t));
    EXPECT_FALSE(engine.paramArrayWithWebApi.contains(u"reporter"_t));
    EXPECT_EQ(entries(u"reporter"_t), list({"-", "-", "-", "-"}));
    EXPECT_EQ(rulesValues(), QStringList{});
    advance(200);
    EXPECT_EQ(refreshTimes(u"reporter"_t), QList<qint64>({200, 200}));
}

TEST_F(PeopleTextSelectionHandlerTest, NumbersReadOnlyInTheirWholePosixForm)
{
    struct Case {
        const char *text;
        std::optional<double> number;
    };
    const QList<Case> cases{
        {"12.5", 12.5},    {"+12.5", 12.5},      {"-3", -3.0},        {"1e3", 1000.0},      {".5", 0.5},
        {"12,5", {}},      {" 12", {}},          {"12 ", {}},         {"", {}},             {"+", {}},
        {"+-1", {}},       {"++1", {}},          {"inf", {}},         {"nan", {}},          {"1e999", {}},
        {"0x10", {}},      {"12abc", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextSelectionHandler::readNumber(QString::fromUtf8(c.text)), c.number);
    }
}

TEST_F(PeopleTextSelectionHandlerTest, AnUnreadableNumberKeepsNoRestEntryAndStopsTheSubmission)
{
    auto number = field(u"number"_t, u"customfield_9"_t);
    number->setValue(Json("12.5"));
    EXPECT_FALSE(engine.hasUnreadableValues());
    EXPECT_TRUE(number->valueError().isEmpty());

    number->setValue(Json("12,5"));
    EXPECT_EQ(entries(u"customfield_9"_t), list({"-", R"("12,5")", R"("12,5")", R"(["12,5"])"}));
    EXPECT_TRUE(engine.hasUnreadableValues());
    EXPECT_EQ(number->valueError(), Bundle::localized(u"numberNotValid"_t));
    EXPECT_NE(number->valueError(), u"numberNotValid"_t);

    // Hidden by a rule, the field is not sent and cannot stop the form.
    number->setHidden(true);
    EXPECT_FALSE(engine.hasUnreadableValues());
    number->setHidden(false);

    number->setValue(Json("12.25"));
    EXPECT_FALSE(engine.hasUnreadableValues());
    EXPECT_TRUE(number->valueError().isEmpty());
    EXPECT_EQ(rest(u"customfield_9"_t), u"12.25"_t);

    number->setValue(Json("x"));
    number->setValue(Json());
    EXPECT_FALSE(engine.hasUnreadableValues());
    EXPECT_EQ(entries(u"customfield_9"_t), list({"-", "-", "-", "-"}));

    // A "text" field the site types as a number reads the same way.
    auto plain = field(u"text"_t, u"customfield_8"_t, false, nullptr, {}, true);
    plain->setValue(Json("4,2"));
    EXPECT_TRUE(engine.hasUnreadableValues());
    EXPECT_EQ(rest(u"customfield_8"_t), u"-"_t);
    plain->setValue(Json("-4.2"));
    EXPECT_FALSE(engine.hasUnreadableValues());
    EXPECT_EQ(rest(u"customfield_8"_t), u"-4.2"_t);
}

TEST_F(PeopleTextSelectionHandlerTest, ShortTextsResetDependantsButAskForOptionsOnlyLater)
{
    // A data-feed field that names the summary as its parent.
    auto dependant = std::make_shared<CountingRecord>(u"customfield_feed"_t, Json(), u"nFeedsingleSelect"_t);
    engine.stackView->append(dependant);
    engine.nFeedViews.insert(u"301"_t, parsed(R"({"fieldViewType":"nFeedsingleSelect","fieldId":"customfield_feed","parents":["summary"]})"));

    for (const char *kind : {"summary", "textarea", "number"}) {
        SCOPED_TRACE(kind);
        engine.refreshes.clear();
        dependant->nFeedResets = 0;
        engine.stackView->remove(engine.stackView->find(u"summary"_t));
        auto text = field(QString::fromUtf8(kind), u"summary"_t);
        text->setValue(Json("a"));
        text->setValue(Json("ab"));
        EXPECT_EQ(rest(u"summary"_t), std::strcmp(kind, "number") == 0 ? u"-"_t : uR"("ab")"_t);
        EXPECT_EQ(web(u"summary"_t), uR"("ab")"_t);
        EXPECT_EQ(dependant->nFeedResets, 2);
        advance(200);
        EXPECT_TRUE(refreshTimes(u"summary"_t).isEmpty());
        text->setValue(Json("abc"));
        EXPECT_TRUE(refreshTimes(u"summary"_t).isEmpty());
        advance(200);
        EXPECT_EQ(refreshTimes(u"summary"_t).size(), 1);
        text->setValue(Json());
        advance(200);
        EXPECT_EQ(refreshTimes(u"summary"_t).size(), 2);
        EXPECT_EQ(entries(u"summary"_t), list({"-", "-", "-", "-"}));
    }

    // The plain "text" field: an empty text clears and refreshes too.
    engine.refreshes.clear();
    engine.stackView->remove(engine.stackView->find(u"summary"_t));
    auto plain = field(u"text"_t, u"summary"_t);
    plain->setValue(Json("ab"));
    EXPECT_EQ(rest(u"summary"_t), uR"("ab")"_t);
    plain->setValue(Json(""));
    EXPECT_EQ(rest(u"summary"_t), u"-"_t);
    advance(200);
    EXPECT_EQ(refreshTimes(u"summary"_t).size(), 1);
}

TEST_F(PeopleTextSelectionHandlerTest, ExtenderFormRecordsPeopleTextsAndDates)
{
    struct Case {
        const char *kind;
        const char *report;
        const char *value;
        const char *fieldKind;
    };
    const QList<Case> cases{
        {"multiuserpicker", R"([{"Id":"a"},{"Id":"b"}])", R"(["a","b"])", "multiuserpicker"},
        {"userpicker", R"({"Id":"a"})", R"("a")", "userpicker"},
        {"datetimepicker", R"({"value":"2024-03-05T14:30:00.000+0000","text":"05/Mar/2024 02:30 PM"})",
         R"("2024-03-05T14:30:00.000+0000")", "datetime"},
        {"datepicker", R"({"value":"2024-03-05","text":"05/Mar/2024"})", R"("2024-03-05")", "datepicker"},
        {"summary", R"("Hello")", R"("Hello")", "summary"},
        {"com.atlassian.jira.plugin.system.customfieldtypes:url", R"("https://x.test")", R"("https://x.test")", "url"},
        {"input", R"("Hello")", R"("Hello")", "textfield"},
        {"description", R"("Long")", R"("Long")", "description"},
        {"textarea", R"("Long")", R"("Long")", "textarea"},
        {"number", R"("12,5")", R"("12,5")", "float"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        engine.dynamicFieldCloudParamArray.clear();
        engine.rulesCalls.clear();
        auto record = field(QString::fromUtf8(c.kind), u"f"_t, true, nullptr, parsed(R"({"label":"Title"})"));
        record->setValue(parsed(c.report));
        ASSERT_EQ(engine.dynamicFieldCloudParamArray.size(), 1);
        EXPECT_EQ(engine.dynamicFieldCloudParamArray.first().toText(),
                  uR"({"key":"f","label":"Title","value":)"_t + QString::fromUtf8(c.value) + uR"(,"fieldKind":")"_t
                      + QString::fromUtf8(c.fieldKind) + u"\"}"_t);
        EXPECT_TRUE(engine.rulesCalls.isEmpty());
        // Only the kept values, from which the field is built again, of the four maps.
        const QStringList maps = entries(u"f"_t);
        EXPECT_EQ((QStringList{maps.at(0), maps.at(1), maps.at(3)}), list({"-", "-", "-"}));
        EXPECT_NE(maps.at(2), u"-"_t);
        EXPECT_EQ(record->validationRuns, 1);
        // The extender form's number goes as typed; the add-on checks it by its own rules.
        EXPECT_FALSE(engine.hasUnreadableValues());
        record->setValue(Json());
        EXPECT_TRUE(engine.dynamicFieldCloudParamArray.isEmpty());
        EXPECT_EQ(kept(u"f"_t), u"-"_t) << "an emptied field is built again empty";
        engine.stackView->remove(record);
    }
}

TEST_F(PeopleTextSelectionHandlerTest, AttachmentChangesRerunTheExtenderChecksOnly)
{
    auto portal = field(u"attachment"_t, u"attachment"_t);
    portal->setValue(Json::array());
    EXPECT_EQ(engine.extenderConditionRuns, 0);
    EXPECT_EQ(portal->validationRuns, 0);
    EXPECT_EQ(entries(u"attachment"_t), list({"-", "-", "-", "-"}));

    auto extender = field(u"attachment"_t, u"attachment2"_t, true);
    extender->setValue(Json::array());
    EXPECT_EQ(engine.extenderConditionRuns, 1);
    EXPECT_EQ(extender->validationRuns, 1);
}

TEST_F(PeopleTextSelectionHandlerTest, AnAssetObjectPickerOpensWithTheWebFormOfThatMoment)
{
    engine.paramArrayWithWebApi.set("summary", Json("Printer"));
    QList<Json> handed;
    int presented = 0;
    PickerOpenHandler asset(&engine, u"cmdbobjectpicker"_t, [&](const Json &values) { handed.append(values); },
                            [&] { ++presented; });
    PickerOpenHandler user(&engine, u"userpicker"_t, [&](const Json &values) { handed.append(values); },
                           [&] { ++presented; });
    user.open(true);
    EXPECT_TRUE(handed.isEmpty());
    EXPECT_EQ(presented, 1);
    asset.open(false);
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(handed.first().toText(), uR"({"summary":"Printer"})"_t);
    EXPECT_EQ(presented, 2);
    engine.paramArrayWithWebApi.set("customfield_1", Json("x"));
    asset.open();
    EXPECT_EQ(handed.last().toText(), uR"({"summary":"Printer","customfield_1":"x"})"_t);
}

} // namespace
