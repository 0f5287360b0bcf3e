#include "form/engine/CreateFunc.h"
#include "LoggingRecord.h"
#include "site/CommonExtenderPanel.h"
#include "support/QtPrinters.h"
#include "support/TestServices.h"
#include "support/JsonText.h"

#include <gtest/gtest.h>

using platform::Json;

namespace {

MultiSingleSelectDataHolder serverDynamicFormRulesOption(const char *value)
{
    MultiSingleSelectDataHolder holder;
    holder.value = QString::fromUtf8(value);
    return holder;
}

// A server form with the add-on's panel rules, its records on the form as the builder
// leaves them, and the values reaching the engine through its value store.
class ServerDynamicFormRulesTest : public ::testing::Test {
protected:
    TestServices services;
    CreateFunc engine;
    LoggingMakers makers;

    void SetUp() override { engine.entityInfo->url = QStringLiteral("https://desk.example.com"); }

    void useDefinition(const char *definition)
    {
        const QString html = QStringLiteral("<div><script id=\"intensoExtenderJson\">%1</script></div>")
                                 .arg(QString::fromUtf8(definition));
        engine.dynamicFormsServerParamArray =
            CommonExtenderPanel::parseExtenderConditions(Json::object().set("html", Json(html)));
    }

    std::shared_ptr<LoggingRecord> onForm(const QString &id, bool hidden = false, const QString &kind = {})
    {
        FieldViewMakers::Request request;
        request.fieldId = id;
        request.kind = kind;
        auto record = std::make_shared<LoggingRecord>(request);
        record->setHidden(hidden);
        // Reports as a text field does: an emptied field leaves the bodies.
        record->selection = [this, id](const Json &value) {
            if (value.isString())
                engine.storeTextValue(value.stringValue(), id);
            else
                engine.clearFieldValue(id);
        };
        engine.stackView->append(record);
        return record;
    }

    const QStringList &required() const { return engine.dynamicRequiredFieldsIDServer; }
};

const char *const requiredOnOption = R"({"form":[{"fieldId":"customfield_1","options":[
    {"relatedFields":[{"fieldId":"customfield_2","optionId":10100,"isRequired":true}]}]}]})";

TEST_F(ServerDynamicFormRulesTest, AnOptionShowsAndRequiresItsFieldAnotherHidesAndClearsIt)
{
    useDefinition(requiredOnOption);
    onForm(QStringLiteral("customfield_1"));
    const auto dependent = onForm(QStringLiteral("customfield_2"), true);

    engine.storeSelectedOption(serverDynamicFormRulesOption("10100"), QStringLiteral("customfield_1"));
    EXPECT_FALSE(dependent->isHidden());
    EXPECT_TRUE(dependent->mark);
    EXPECT_EQ(required(), QStringList{QStringLiteral("customfield_2")});

    dependent->setValue(Json("typed"));
    EXPECT_TRUE(engine.paramArrayWithWebApi.contains(QStringLiteral("customfield_2")));
    engine.storeSelectedOption(serverDynamicFormRulesOption("10101"), QStringLiteral("customfield_1"));
    EXPECT_TRUE(dependent->isHidden());
    EXPECT_TRUE(required().isEmpty());
    EXPECT_EQ(dependent->log, (QStringList{QStringLiteral("requiredField:yes"), QStringLiteral("resetView")}));
    // The reset reached the form: the hidden field sends nothing.
    EXPECT_FALSE(engine.paramArrayWithWebApi.contains(QStringLiteral("customfield_2")));

    engine.storeSelectedOption(serverDynamicFormRulesOption("10100"), QStringLiteral("customfield_1"));
    ASSERT_FALSE(dependent->isHidden());
    EXPECT_TRUE(dependent->mark);
    engine.clearFieldValue(QStringLiteral("customfield_1"));
    EXPECT_TRUE(dependent->isHidden());
    EXPECT_TRUE(required().isEmpty());
}

TEST_F(ServerDynamicFormRulesTest, ARuleForAFieldTheFormDoesNotHoldBlocksNothing)
{
    useDefinition(R"({"form":[{"fieldId":"customfield_1","options":[{"relatedFields":[
        {"fieldId":"customfield_99","optionId":10100,"isRequired":true},
        {"fieldId":"customfield_2","optionId":10100,"isRequired":true}]}]}]})");
    onForm(QStringLiteral("customfield_1"));
    onForm(QStringLiteral("customfield_2"), true);
    engine.storeSelectedOption(serverDynamicFormRulesOption("10100"), QStringLiteral("customfield_1"));
    EXPECT_EQ(required(), QStringList{QStringLiteral("customfield_2")});
}

TEST_F(ServerDynamicFormRulesTest, OptionIdsCompareAsDecimalTextAndOnlyBooleansRequire)
{
    struct Case {
        const char *what;
        const char *rule;
        const char *chosen;
        bool shown;
        bool isRequired;
    };
    const QList<Case> cases{
        {"10 matches 10", R"({"fieldId":"customfield_2","optionId":10,"isRequired":true})", "10", true, true},
        {"10 does not match 010", R"({"fieldId":"customfield_2","optionId":10,"isRequired":true})", "010", false, false},
        {"a text option id matches nothing", R"({"fieldId":"customfield_2","optionId":"10","isRequired":true})", "10",
         false, false},
        {"a fraction matches nothing", R"({"fieldId":"customfield_2","optionId":10.0,"isRequired":true})", "10", false,
         false},
        {"a text true does not require", R"({"fieldId":"customfield_2","optionId":10,"isRequired":"true"})", "10", true,
         false},
        {"no isRequired does not require", R"({"fieldId":"customfield_2","optionId":10})", "10", true, false},
    };
    for (const Case &c : cases) {
        CreateFunc form;
        form.entityInfo->url = QStringLiteral("https://desk.example.com");
        Json rule = parsed(c.rule);
        rule.set("parentFieldDependentID", Json("customfield_1"));
        form.dynamicFormsServerParamArray[QStringLiteral("customfield_2")] = {rule};
        FieldViewMakers::Request request;
        request.fieldId = QStringLiteral("customfield_2");
        auto dependent = std::make_shared<LoggingRecord>(request);
        form.stackView->append(dependent);
        form.storeSelectedOption(serverDynamicFormRulesOption(c.chosen), QStringLiteral("customfield_1"));
        EXPECT_EQ(!dependent->isHidden(), c.shown) << c.what;
        EXPECT_EQ(dependent->mark, c.isRequired) << c.what;
        EXPECT_EQ(form.dynamicRequiredFieldsIDServer.contains(QStringLiteral("customfield_2")), c.isRequired) << c.what;
    }
}

TEST_F(ServerDynamicFormRulesTest, AFieldShownWhileRequiredAlwaysShowsItsMark)
{
    // Required through another field's choice while it was hidden: shown with its mark.
    useDefinition(R"({"form":[{"fieldId":"customfield_5","options":[{"relatedFields":[
        {"fieldId":"customfield_2","optionId":5,"isRequired":true}]}]},
        {"fieldId":"customfield_1","options":[{"relatedFields":[{"fieldId":"customfield_2","optionId":1}]}]}]})");
    const auto dependent = onForm(QStringLiteral("customfield_2"), true);
    engine.nFeedStringFieldsValues.set("customfield_5", Json::fromStringList({QStringLiteral("5")}));
    engine.storeTextValue(QStringLiteral("a"), QStringLiteral("summary"));
    EXPECT_FALSE(dependent->isHidden());
    EXPECT_TRUE(dependent->mark);
    EXPECT_EQ(required(), QStringList{QStringLiteral("customfield_2")});

    // A record built again while its field is already required, hidden as it starts, and
    // shown by an optional rule of the changed field: it stays required and says so.
    engine.stackView->remove(dependent);
    const auto rebuilt = onForm(QStringLiteral("customfield_2"), true);
    engine.storeSelectedOption(serverDynamicFormRulesOption("1"), QStringLiteral("customfield_1"));
    EXPECT_FALSE(rebuilt->isHidden());
    EXPECT_EQ(required(), QStringList{QStringLiteral("customfield_2")});
    EXPECT_TRUE(rebuilt->mark);
}

TEST_F(ServerDynamicFormRulesTest, AnotherFieldsMatchTurnsAHideIntoAShowAndEveryKeystrokeIsQuiet)
{
    useDefinition(R"({"form":[{"fieldId":"customfield_1","options":[{"relatedFields":[{"fieldId":"customfield_2","optionId":1}]}]},
        {"fieldId":"customfield_5","options":[{"relatedFields":[{"fieldId":"customfield_2","optionId":5,"isRequired":true}]}]}]})");
    const auto dependent = onForm(QStringLiteral("customfield_2"));
    engine.nFeedStringFieldsValues.set("customfield_5", Json::fromStringList({QStringLiteral("5")}));
    engine.storeSelectedOption(serverDynamicFormRulesOption("2"), QStringLiteral("customfield_1"));
    EXPECT_FALSE(dependent->isHidden());
    EXPECT_TRUE(dependent->mark);
    const QStringList sent = dependent->log;
    for (const char *text : {"H", "He", "Hel", "Hell", "Hello"})
        engine.storeTextValue(QString::fromUtf8(text), QStringLiteral("summary"));
    EXPECT_EQ(dependent->log, sent);

    // Once no rule holds the field any more, its choice of customfield_1 decides: hidden.
    engine.nFeedStringFieldsValues.remove(QStringLiteral("customfield_5"));
    engine.storeSelectedOption(serverDynamicFormRulesOption("2"), QStringLiteral("customfield_1"));
    EXPECT_TRUE(dependent->isHidden());
    EXPECT_TRUE(required().isEmpty());
}

TEST_F(ServerDynamicFormRulesTest, AHiddenAttachmentFieldKeepsItsFilesAndIsNoLongerRequired)
{
    useDefinition(R"({"form":[{"fieldId":"customfield_1","options":[{"relatedFields":[
        {"fieldId":"attachment","optionId":1,"isRequired":true}]}]}]})");
    const auto attachment = onForm(QStringLiteral("attachment"), false, QStringLiteral("attachment"));
    engine.storeSelectedOption(serverDynamicFormRulesOption("1"), QStringLiteral("customfield_1"));
    EXPECT_TRUE(attachment->mark);
    engine.storeSelectedOption(serverDynamicFormRulesOption("2"), QStringLiteral("customfield_1"));
    EXPECT_TRUE(attachment->isHidden());
    EXPECT_FALSE(attachment->mark);
    EXPECT_FALSE(attachment->log.contains(QStringLiteral("resetView")));
    EXPECT_TRUE(required().isEmpty());
}

} // namespace
