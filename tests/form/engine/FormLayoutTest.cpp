#include "FormEngineFixture.h"

#include "form/engine/AttachmentFieldRecord.h"
#include "form/engine/BundleFieldView.h"

namespace {

using platform::Json;

class FormLayoutTest : public FormEngineFixture {
protected:
    void portalPass(const Json &fields, const std::optional<Json> &feed = std::nullopt, const Json &models = Json::object())
    {
        engine->buildRequestTypeFieldViews(nullptr, fields, feed, Json::object(), models, Json::array(),
                                           QStringLiteral("7"), QStringLiteral("10"), QStringLiteral("3"));
    }
};

TEST_F(FormLayoutTest, PortalFieldsInListOrderWithTheScreensIdsAndTheirOwnIndex)
{
    engine->feedKinds.insert(QStringLiteral("customfield_2"), QStringLiteral("multiselect"));
    portalPass(parsed(R"([
        {"fieldId":"summary","fieldType":"textfield","displayed":false,"required":true},
        {"fieldId":"customfield_2","fieldType":"select","displayed":true,"portalId":"99","projectId":"98"},
        {"fieldId":"gone","fieldType":"unsupported","displayed":true},
        {"fieldId":"odd","fieldType":"Unsupported","displayed":true},
        {"fieldId":"attachment","fieldType":"attachment","displayed":true,"required":false,"label":"Files"},
        {"fieldId":"description","fieldType":"description","displayed":true,"required":false}
    ])"), Json::array());

    // The hidden entry and "unsupported" make nothing; "Unsupported" is a kind of its own that
    // no field answers (an empty record); the attachment field keeps its place.
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("customfield_2"), QString(), QStringLiteral("attachment"), QString(),
                                  QStringLiteral("description")}));
    ProbeRecord *select = probe(0);
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->request.fieldIndex, 1);
    EXPECT_EQ(select->request.view, QStringLiteral("multiSelect")) << "the data-feed mapping decides the kind";
    EXPECT_EQ(select->request.field["portalId"].stringValue(), QStringLiteral("7"));
    EXPECT_EQ(select->request.field["projectId"].stringValue(), QStringLiteral("10"));
    EXPECT_EQ(select->request.field["requestTypeId"].stringValue(), QStringLiteral("3"));
    ASSERT_NE(probe(4), nullptr);
    EXPECT_EQ(probe(4)->request.fieldIndex, 5);
    auto *attachment = qobject_cast<AttachmentFieldRecord *>(engine->stackView->at(2).get());
    ASSERT_NE(attachment, nullptr);
    EXPECT_FALSE(attachment->isDynamicCloud);
    EXPECT_EQ(attachment->addAttachmentButtonTitle, QStringLiteral("Files"));
    EXPECT_EQ(engine->attachmentView.get(), attachment);

    // Nothing to lay out lays out nothing.
    engine->stackView->clear();
    portalPass(Json::array());
    portalPass(Json::object());
    EXPECT_EQ(engine->stackView->count(), 0);
}

TEST_F(FormLayoutTest, OrganisationsComeFromTheModelsAnswer)
{
    portalPass(parsed(R"([{"fieldId":"organizations","fieldType":"organisationpicker","displayed":true,"required":false}])"),
               std::nullopt, parsed(R"({"reqCreate":{"userOrganisations":[{"id":1,"name":"Acme"}]}})"));
    ASSERT_NE(probe(0), nullptr);
    EXPECT_TRUE(probe(0)->request.organisation);
    EXPECT_EQ(probe(0)->request.field["userOrganisations"][0]["name"].stringValue(), QStringLiteral("Acme"));
}

TEST_F(FormLayoutTest, TheFirstExtenderPanelOfAServerPageGivesTheRules)
{
    const Json models = parsed(R"({"portalWebFragments":{"footerPanels":[
        {"key":"other","html":"a"},
        {"key":"com.intenso.jira.plugins.zav-izizavur:zav-izizavur-panel","html":"first"},
        {"key":"com.intenso.jira.plugins.zav-izizavur:zav-izizavur-panel","html":"second"}]}})");
    engine->panelRules.insert(QStringLiteral("customfield_2"), {parsed(R"({"fieldId":"customfield_2"})")});

    onSite(kCloud);
    engine->readExtenderPanels(models);
    EXPECT_TRUE(engine->parsedPanels.isEmpty());
    EXPECT_TRUE(engine->dynamicFormsServerParamArray.isEmpty());

    onSite(kServer);
    engine->readExtenderPanels(models);
    ASSERT_EQ(engine->parsedPanels.size(), 1);
    EXPECT_EQ(engine->parsedPanels.first()["html"].stringValue(), QStringLiteral("first"));
    EXPECT_TRUE(engine->dynamicFormsServerParamArray.contains(QStringLiteral("customfield_2")));

    // A page without the panel states no rules: those of the read before go with it, and
    // so do the conditions an earlier build laid out.
    engine->dynamicRequiredFieldsIDServer = QStringList{QStringLiteral("customfield_2")};
    engine->dynamicFieldCondition.insert(QStringLiteral("customfield_3"), QList<Json>{parsed(R"({"targetId":"x"})")});
    engine->readExtenderPanels(parsed(R"({"portalWebFragments":{"footerPanels":[{"key":"other"}]}})"));
    EXPECT_EQ(engine->parsedPanels.size(), 1);
    EXPECT_TRUE(engine->dynamicFormsServerParamArray.isEmpty());
    EXPECT_TRUE(engine->dynamicRequiredFieldsIDServer.isEmpty());
    EXPECT_TRUE(engine->dynamicFieldCondition.isEmpty());
    engine->readExtenderPanels(models);
    engine->readExtenderPanels(parsed(R"({"portalWebFragments":{"footerPanels":{}}})"));
    EXPECT_TRUE(engine->dynamicFormsServerParamArray.isEmpty());
}

TEST_F(FormLayoutTest, ExtenderFieldsTakeTheirDefinitionWithTheAddOnsEntryMergedIn)
{
    onSite(kCloud);
    const Json description = parsed(R"({
        "fields":[
          {"fieldId":"customfield_5","allowedValues":[{"id":"90"}],"extra":{"b":2,"list":[2]},
           "conditions":[[{"targetId":"customfield_6","targetType":"field","checkFunction":"eq","expectedValue":"x"}]]},
          {"fieldId":"customfield_404"},
          {"fieldId":"customfield_6","displayName":"Own name","conditions":[{"targetId":"customfield_5"}]},
          {"fieldId":"customfield_7"}
        ],
        "fieldsCreatemeta":{
          "customfield_5":{"key":"customfield_5","name":"Colour","required":false,
                           "schema":{"custom":"com.atlassian.jira.plugin.system.customfieldtypes:select"},
                           "allowedValues":[{"id":"1"},{"id":"2"}],"extra":{"a":1,"list":[1]}},
          "customfield_6":{"key":"customfield_6","name":"Notes","required":false,"schema":{"system":"description"}},
          "customfield_7":{"key":"customfield_7","name":"Size","required":false,"displayName":"",
                           "schema":{"system":"number"}}
        },
        "translation":{"customfield_5":{"displayName":"Farbe"},"customfield_6":{"displayName":""}}
    })");
    engine->conditionsHide = true;
    engine->buildFieldsFromCreatemeta(nullptr, description, Json::array(), QStringLiteral("10"), QStringLiteral("7"),
                                      QStringLiteral("3"));

    EXPECT_EQ(ids(), (QStringList{QStringLiteral("customfield_5"), QStringLiteral("customfield_6"),
                                  QStringLiteral("customfield_7")}));
    const Json colour = probe(0)->request.field;
    EXPECT_EQ(colour["allowedValues"].dump(), QByteArray(R"([{"id":"1"},{"id":"2"}])"));
    EXPECT_EQ(colour["extra"].dump(), QByteArray(R"({"a":1,"list":[1,2],"b":2})"));
    EXPECT_EQ(colour["name"].stringValue(), QStringLiteral("Farbe"));
    EXPECT_EQ(colour["portalId"].stringValue(), QStringLiteral("7"));
    EXPECT_EQ(probe(0)->request.view, QStringLiteral("singleSelect"));
    EXPECT_EQ(probe(1)->request.field["name"].stringValue(), QStringLiteral("Own name"));
    EXPECT_EQ(probe(2)->request.field["name"].stringValue(), QStringLiteral("Size"));

    // Conditions of the usual shape are asked while laying out and kept; an object where a
    // group should be is no condition at all. Once the form is complete the condition
    // engine judges them again, and a target type it does not know shows the field.
    EXPECT_FALSE(engine->stackView->at(0)->isHidden());
    EXPECT_FALSE(engine->stackView->at(1)->isHidden());
    EXPECT_TRUE(engine->dynamicFieldCondition.contains(QStringLiteral("customfield_5")));
    EXPECT_FALSE(engine->dynamicFieldCondition.contains(QStringLiteral("customfield_6")));
    EXPECT_EQ(engine->askedConditions.size(), 1);

    // An extender form's records write none of the portal form's maps.
    probe(1)->setValue(Json("typed"));
    EXPECT_FALSE(engine->dictionary.contains("customfield_6"));
}

TEST_F(FormLayoutTest, ABundleStartsWithItsLeastRowsBelowWhatIsThere)
{
    onSite(kCloud);
    for (int i = 0; i < 5; ++i)
        engine->stackView->append(std::make_shared<FieldRecord>(QStringLiteral("f%1").arg(i)));
    const Json description = parsed(R"({
        "fields":[{"fieldId":"customfield_9","bundledFields":{"id":7,"name":"Devices","minRows":2,"maxRows":3,
          "subfields":{"a":{"type":"INPUT","label":{"visible":true,"value":"Model"},"required":true},
                       "b":{"type":"select","label":{"visible":false,"value":"Kind"}},
                       "c":{"type":"input","name":"Serial","label":{"visible":true,"value":""}}},
          "layout":[{"i":"a"},{"i":"b"},{"i":"c"},{"i":"missing"}]},
          "conditions":[[{"targetId":"f1","targetType":"field"}]]}],
        "fieldsCreatemeta":{}})");
    engine->buildFieldsFromCreatemeta(nullptr, description, Json::array(), QStringLiteral("10"), QStringLiteral("7"),
                                      QStringLiteral("3"));

    ASSERT_EQ(engine->stackView->count(), 7);
    for (int position : {5, 6}) {
        auto *row = qobject_cast<BundleFieldView *>(engine->stackView->at(position).get());
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->id(), QStringLiteral("7"));
        EXPECT_EQ(row->bundleFieldJson["rowsAdded"].intValue(), 2);
        EXPECT_EQ(row->bundleFieldJson["bundleFirstViewInStackView"].intValue(), 5);
        EXPECT_EQ(row->firstItemViewForBundle, engine->stackView->at(5).get());
        EXPECT_FALSE(row->addButtonHidden());
        EXPECT_TRUE(row->deleteButtonHidden());
        ASSERT_EQ(row->bundleStackView->count(), 4);
        auto *model = dynamic_cast<ProbeRecord *>(row->bundleStackView->at(0).get());
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->request.field["name"].stringValue(), QStringLiteral("Model"));
        EXPECT_EQ(model->request.field["validations"].dump(), QByteArray(R"([{"name":"required"}])"));
        EXPECT_EQ(model->request.view, QStringLiteral("textFieldView"));
        auto *kind = dynamic_cast<ProbeRecord *>(row->bundleStackView->at(1).get());
        EXPECT_EQ(kind->request.field["name"].stringValue(), QString());
        EXPECT_EQ(kind->request.field["validations"].dump(), QByteArray("[]"));
        auto *serial = dynamic_cast<ProbeRecord *>(row->bundleStackView->at(2).get());
        EXPECT_EQ(serial->request.field["name"].stringValue(), QStringLiteral("Serial"));
    }
    EXPECT_EQ(engine->bundleFieldCondition["com.deviniti.extension.bundledfield_7"].dump(),
              QByteArray(R"({"sendFields":true,"a":["",""],"b":["",""],"c":["",""],"missing":[]})"));
    EXPECT_TRUE(engine->dynamicFieldCondition.contains(QStringLiteral("7")));
}

} // namespace
