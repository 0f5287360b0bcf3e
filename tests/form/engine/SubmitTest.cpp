#include "FormEngineFixture.h"

#include "form/engine/AttachmentFieldRecord.h"
#include "form/engine/BundleFieldView.h"

namespace {

using platform::Json;

class SubmitTest : public FormEngineFixture {
protected:
    std::shared_ptr<ProbeRecord> probeRecord(const QString &id, bool valid = true)
    {
        FieldViewMakers::Request request;
        request.fieldId = id;
        auto record = std::make_shared<ProbeRecord>(request);
        record->valid = valid;
        return record;
    }

    std::shared_ptr<AttachmentFieldRecord> attachments(const QList<std::optional<QString>> &tempIds,
                                                       bool extender = false)
    {
        auto field = std::make_shared<AttachmentFieldRecord>(QStringLiteral("attachment"));
        field->isDynamicCloud = extender;
        field->addAttachmentButtonTitle = QStringLiteral("Files");
        for (const auto &id : tempIds) {
            CreateAttachmentObject item;
            item.tempId = id;
            field->collectionViewContentArray.append(item);
        }
        engine->stackView->append(field);
        engine->attachmentView = field;
        return field;
    }

    static Json property(const Json &webForm, const char *key)
    {
        bool ok = false;
        const Json json = Json::parse(webForm["requestProperties"][key].stringValue().toUtf8(), &ok);
        EXPECT_TRUE(ok) << key;
        return json;
    }
};

TEST_F(SubmitTest, TheValuesGoUnderTheirMemberForANewRequestOrAnEdit)
{
    engine->paramArray = parsed(R"({"serviceDeskId":"7","requestTypeId":"3"})");
    engine->storeTextValue(QStringLiteral("Printer"), QStringLiteral("summary"));
    auto created = engine->validateAndCollectValues(false);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->rest.dump(),
              QByteArray(R"({"serviceDeskId":"7","requestTypeId":"3","requestFieldValues":{"summary":"Printer"}})"));
    EXPECT_EQ(created->webForm["summary"].stringValue(), QStringLiteral("Printer"));
    EXPECT_FALSE(created->webForm.contains("requestProperties")) << "a server site has no add-on properties";

    engine->paramArray = parsed(R"({"issueKey":"SD-12","comment":true,"user":"jdoe"})");
    auto edited = engine->validateAndCollectValues(true);
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->rest.dump(),
              QByteArray(R"({"issueKey":"SD-12","comment":true,"user":"jdoe","fields":{"summary":"Printer"}})"));
}

TEST_F(SubmitTest, ACloudFormAsksEveryShownFieldAndRowAndRefusesOnAnyFailure)
{
    onSite(kCloud);
    auto first = probeRecord(QStringLiteral("a"), false);
    auto second = probeRecord(QStringLiteral("b"));
    auto third = probeRecord(QStringLiteral("c"));
    auto hidden = probeRecord(QStringLiteral("d"), false);
    hidden->setHidden(true);
    engine->stackView->append({first, second, third, hidden});
    EXPECT_FALSE(engine->validateAndCollectValues(false));
    EXPECT_EQ(first->checks, 1);
    EXPECT_EQ(second->checks, 1);
    EXPECT_EQ(third->checks, 1);
    EXPECT_EQ(hidden->checks, 0);

    // A shown row's shown sub-fields are asked; a hidden row's never.
    first->valid = true;
    auto row = std::make_shared<BundleFieldView>(parsed(R"({"id":4})"));
    auto shownSub = probeRecord(QStringLiteral("s1"));
    auto hiddenSub = probeRecord(QStringLiteral("s2"), false);
    hiddenSub->setHidden(true);
    row->bundleStackView->append({shownSub, hiddenSub});
    auto hiddenRow = std::make_shared<BundleFieldView>(parsed(R"({"id":5})"));
    auto failing = probeRecord(QStringLiteral("s3"), false);
    hiddenRow->bundleStackView->append(failing);
    hiddenRow->setHidden(true);
    engine->stackView->append({row, hiddenRow});
    const auto bodies = engine->validateAndCollectValues(false);
    ASSERT_TRUE(bodies);
    EXPECT_EQ(shownSub->checks, 1);
    EXPECT_EQ(hiddenSub->checks, 0);
    EXPECT_EQ(failing->checks, 0);
}

TEST_F(SubmitTest, AServerFormNeedsAParameterForEachFieldTheRulesRequire)
{
    engine->dynamicRequiredFieldsIDServer = {QStringLiteral("customfield_2")};
    EXPECT_FALSE(engine->validateAndCollectValues(false));
    engine->paramArrayWithWebApi.set("customfield_2", Json(""));
    EXPECT_TRUE(engine->validateAndCollectValues(false)) << "the value itself is not looked at";
}

TEST_F(SubmitTest, ANumberThatDoesNotReadRefusesOnBothSites)
{
    auto number = probeRecord(QStringLiteral("customfield_3"));
    engine->stackView->append(number);
    for (const char *site : {kServer, kCloud}) {
        onSite(site);
        engine->markUnreadableValue(QStringLiteral("customfield_3"), QStringLiteral("not a number"));
        EXPECT_EQ(number->valueError(), QStringLiteral("not a number"));
        EXPECT_FALSE(engine->validateAndCollectValues(false)) << site;
        engine->clearUnreadableValue(QStringLiteral("customfield_3"));
        EXPECT_TRUE(number->valueError().isEmpty());
        EXPECT_TRUE(engine->validateAndCollectValues(false)) << site;
    }
    // A form built again without the field sends without it: its old text cannot stop it.
    engine->markUnreadableValue(QStringLiteral("customfield_3"), QStringLiteral("not a number"));
    engine->stackView->clear();
    EXPECT_FALSE(engine->hasUnreadableValues());
    EXPECT_TRUE(engine->validateAndCollectValues(false));
}

TEST_F(SubmitTest, CloudRequestPropertiesAreJsonTextsOfWhatTheAddOnsNeed)
{
    onSite(kCloud);
    auto bodies = engine->validateAndCollectValues(false);
    ASSERT_TRUE(bodies);
    EXPECT_EQ(bodies->webForm["requestProperties"].dump(), QByteArray("{}"));

    engine->storeExtenderFieldValue(QStringLiteral("customfield_5"), QStringLiteral("Colour"), Json("Red"),
                                    QStringLiteral("select"));
    engine->setMirrorFieldParameter(QStringLiteral("item-1"), QStringLiteral("Server"), QStringLiteral("customfield_8"),
                                    Json::fromStringList({QStringLiteral("s1")}));
    engine->bundleFieldCondition = parsed(R"({
        "com.deviniti.extension.bundledfield_1":{"sendFields":true,"model":["a","b"]},
        "com.deviniti.extension.bundledfield_2":{"sendFields":false,"model":["hidden"]},
        "com.deviniti.extension.bundledfield_3":{"model":[]}})");
    bodies = engine->validateAndCollectValues(false);
    ASSERT_TRUE(bodies);
    const Json &form = bodies->webForm;
    EXPECT_EQ(property(form, "com.intenso.jira.plugins.zav-izizavur__requestTypeDynamicFields").dump(),
              QByteArray(R"({"hasDynamicFields":"Issue has dynamic fields property","fields":[)"
                         R"({"key":"customfield_5","label":"Colour","value":"Red","fieldKind":"select"}]})"));
    EXPECT_EQ(property(form, "com.elements.connect.jira.cloud.issue.property").dump(),
              QByteArray(R"({"schemaVersion":"1.0","connectPropertyValues":[)"
                         R"({"itemId":"item-1","name":"Server","mirrorFieldId":"customfield_8","values":["s1"]}]})"));
    EXPECT_EQ(form["requestProperties"]["com.elements.connect.jira.cloud.items-values.exist"].stringValue(),
              QStringLiteral(R"({"value":"true"})"));
    EXPECT_EQ(form["requestProperties"]["com.deviniti.extension.bundledfield_1"].stringValue(),
              QStringLiteral(R"({"model":["a","b"]})"));
    EXPECT_FALSE(form["requestProperties"].contains("com.deviniti.extension.bundledfield_2"));
    EXPECT_EQ(form["requestProperties"]["com.deviniti.extension.bundledfield_3"].stringValue(),
              QStringLiteral(R"({"model":[]})"));
}

TEST_F(SubmitTest, UploadedAttachmentsReachTheBodiesOfEachAttemptAsTheyAreThen)
{
    struct Case {
        const char *site;
        std::optional<QString> version;
        bool restMember;
    };
    for (const Case &c : {Case{kServer, QStringLiteral("4.0.0"), false}, Case{kServer, QStringLiteral("4.1.0"), true},
                          Case{kCloud, std::nullopt, true}}) {
        SCOPED_TRACE(c.site);
        engine = std::make_unique<LayoutEngine>();
        onSite(c.site, c.version);
        auto field = attachments({std::nullopt, QStringLiteral("temp-2")});
        auto bodies = engine->validateAndCollectValues(false);
        ASSERT_TRUE(bodies);
        EXPECT_EQ(bodies->webForm["filetoconvert"].dump(), QByteArray(R"(["temp-2"])"));
        EXPECT_EQ(bodies->rest["requestFieldValues"].contains("attachment"), c.restMember);
        if (c.restMember) {
            EXPECT_EQ(bodies->rest["requestFieldValues"]["attachment"].dump(), QByteArray(R"(["temp-2"])"));
        }

        // Every item removed: the next attempt sends neither.
        field->collectionViewContentArray.clear();
        bodies = engine->validateAndCollectValues(false);
        ASSERT_TRUE(bodies);
        EXPECT_FALSE(bodies->webForm.contains("filetoconvert"));
        EXPECT_FALSE(bodies->rest["requestFieldValues"].contains("attachment"));

        // Nor does a field the conditions hid.
        field->collectionViewContentArray = {CreateAttachmentObject{}};
        field->collectionViewContentArray.first().tempId = QStringLiteral("temp-3");
        field->setHidden(true);
        bodies = engine->validateAndCollectValues(false);
        ASSERT_TRUE(bodies);
        EXPECT_FALSE(bodies->webForm.contains("filetoconvert"));
    }
}

TEST_F(SubmitTest, AnExtenderFormsAttachmentsAreItsValueListEntry)
{
    onSite(kCloud);
    auto field = attachments({QStringLiteral("temp-1")}, true);
    engine->collectAttachmentIds();
    ASSERT_EQ(engine->dynamicFieldCloudParamArray.size(), 1);
    EXPECT_EQ(engine->dynamicFieldCloudParamArray.first().dump(),
              QByteArray(R"({"key":"attachment","label":"Files","value":["temp-1"],"fieldKind":"attachment"})"));
    EXPECT_FALSE(engine->paramArrayWithWebApi.contains("filetoconvert"));
    field->collectionViewContentArray.clear();
    engine->collectAttachmentIds();
    EXPECT_TRUE(engine->dynamicFieldCloudParamArray.isEmpty());
}

} // namespace
