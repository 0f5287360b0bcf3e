/*
 * Drives an attachment field inside a whole create screen fed by scripted replies, to check that
 * its value, its rules and the visibility of another field move together. SetUp scripts three
 * replies that the screen joins: the portal models, the add-on's rules and conditions, and the
 * field metadata. The test then waits for the build, looks both fields up by id and changes only
 * the attachment field. What it reads back is the dependant field's hidden state, the rule results
 * and the error area under the row.
 */
#include "form/screen/CreateScreenFixture.h"

#include "AddonServiceRoutes.h"
#include "attachments/AttachmentField.h"
#include "attachments/AttachmentFieldMakers.h"
#include "attachments/AttachmentFieldWidget.h"
#include "form/fields/ValidationErrorArea.h"
#include "form/engine/FieldViewMakers.h"

namespace {

using testsite::AddonServiceRoutes;
using testsite::Reply;

// Project 10000 matches the projectId in the scripted models reply, so the two have to change
// together.
const std::string kDynamicForms = "/forms-service/dynamic-forms/project/10000/requestType/5";
const std::string kCreatemeta = "/forms-service/request-createmeta";
const std::string kExtenderPanelKey =
    "com.atlassian.plugins.atlassian-connect-plugin:com.intenso.jira.plugins.zav-izizavur__customer-portal-property-panel";

// The cloud extender form of portal "3", request type "5", whose attachment field carries
// the add-on's rules and which a later field depends on.
class AttachmentFieldFormUiTest : public CreateScreenFixture {
protected:
    void SetUp() override
    {
        CreateScreenFixture::SetUp();
        // What the shell installs at start.
        AttachmentFieldMakers::install(FieldViewMakers::shared());
        useCloudSite();
        portal = QStringLiteral("3");
        cloudSite().script(
            "POST", kModels,
            Reply::json(R"({"xsrfToken":"T1","user":{"language":{"key":"en"}},"reqCreate":{"projectId":10000,"fields":[)"
                        R"({"fieldId":"summary","fieldType":"summary","label":"Summary","displayed":true}]},)"
                        R"("portalWebFragments":{"pagePanels":{"propertyPanels":[{"key":")"
                        + kExtenderPanelKey + R"(","html":"<script>var o = {\"contextJwt\": \"xyz\"};</script>"}]}}})"));
        cloudSite().script(
            "GET", kDynamicForms,
            Reply::json(R"({"fields":[{"fieldId":"attachment","validations":[{"name":"required"},)"
                        R"({"name":"maxAttachmentSize","details":"500"}]},)"
                        R"({"fieldId":"customfield_20","conditions":[[{"targetType":"attachment",)"
                        R"("checkFunction":"notempty","targetId":"attachment"}]]}]})"));
        // The metadata says required is false while the rules above carry a required entry; the
        // test expects a required field, so the rule has to win. The title Photos comes from here.
        cloudSite().script(
            "GET", kCreatemeta,
            Reply::json(R"({"fieldsCreatemeta":{"fields":{)"
                        R"("attachment":{"key":"attachment","name":"Photos","required":false,"schema":{"system":"attachment"}},)"
                        R"("customfield_20":{"key":"customfield_20","name":"Serial number","required":false,)"
                        R"("schema":{"custom":"com.atlassian.jira.plugin.system.customfieldtypes:textfield"}}}}})"));
    }
};

TEST_F(AttachmentFieldFormUiTest, AFileAddedShowsTheFieldThatDependsOnItAndMeetsTheRules)
{
    CreateFields *screen = open();
    countBuilds(screen);
    // The fields are looked up by id in the built form, so the lookups have to come after this
    // wait.
    ASSERT_TRUE(waitBuilt(screen));
    auto *field = qobject_cast<AttachmentField *>(screen->commonCreateFunc->fieldView(QStringLiteral("attachment")).get());
    ASSERT_NE(field, nullptr) << rowIds(screen).join(u' ').toStdString();
    const auto dependant = screen->commonCreateFunc->fieldView(QStringLiteral("customfield_20"));
    ASSERT_NE(dependant, nullptr);
    EXPECT_TRUE(dependant->isHidden()) << "nothing attached yet";
    EXPECT_EQ(field->shownTitle(), QStringLiteral("Photos"));
    EXPECT_TRUE(field->isRequired());
    ASSERT_EQ(field->dynamicFieldCloudValidation.size(), 2);
    EXPECT_FALSE(field->checkIfDynamicFieldsValid());

    // One item of 120 meets both rules: the list is not empty and 120 is below the limit of 500.
    // The notempty condition on customfield_20 has to turn true within this same call, as the test
    // asks for no refresh.
    field->addDocument(QUrl::fromLocalFile(QStringLiteral("/files/receipt.pdf")), QString(), false, QStringLiteral("120"));
    EXPECT_FALSE(dependant->isHidden());
    EXPECT_TRUE(field->checkIfDynamicFieldsValid());
    auto *row = UiDriver::findByName<AttachmentFieldWidget>(screen->scrollView->viewport(), QStringLiteral("attachment"));
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->viewError()->isVisible());

    field->removeAttachment(0);
    EXPECT_TRUE(dependant->isHidden());
    EXPECT_TRUE(row->viewError()->isVisible()) << "the required rule fails again, under the field";
}

} // namespace
