#include "CreateScreenFixture.h"

#include "form/fields/choice/SingleSelectPopUp.h"
#include "form/fields/choice/SingleSelectWidget.h"
#include "platform/ui/RefreshControl.h"
#include "ui/TableViewWithDescription.h"
#include "UrlText.h"

namespace {

using platform::Json;
using testsite::Reply;

// Portal "7", request type "12" of the server site: the extender add-on's footer panel on the
// create page makes the asset tag depend on the kind of equipment (shown and required for
// "Hardware" only).
class CreateFieldsServerExtenderUiTest : public CreateScreenFixture {
protected:
    CreateFields *openEquipmentForm()
    {
        portal = QStringLiteral("7");
        auto *screen = qobject_cast<CreateFields *>(app->screens().instantiate(QStringLiteral("createFields")));
        EXPECT_TRUE(screen);
        screen->portalId = portal;
        screen->serviceDeskId = QStringLiteral("2");
        screen->requestTypeId = QStringLiteral("12");
        navigation = new platform::NavigationController(new platform::ViewController);
        bool shown = false;
        window->rootViewController()->present(navigation, false, [&] { shown = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown; }));
        navigation->pushViewController(screen, false);
        countBuilds(screen);
        EXPECT_TRUE(waitBuilt(screen));
        return screen;
    }

    bool choose(CreateFields *screen, const QString &fieldId, int option)
    {
        return chooseOption(screen, fieldId, option);
    }

    static std::string formValue(const testsite::RecordedRequest &request, const std::string &name)
    {
        for (const auto &[key, value] : testsite::UrlText::formFields(request.body))
            if (key == name)
                return value;
        return "<none>";
    }

    // The equipment form's models: the summary, the kind of equipment, then more fields
    // (each entry led by its comma) and the page's fragments.
    static std::string equipmentModels(const std::string &moreFields, const std::string &fragments)
    {
        return R"({"xsrfToken":"T1","reqCreate":{"id":"12","projectId":10000,"fields":[)"
               R"({"fieldId":"summary","fieldType":"summary","label":"Summary","required":true,"displayed":true},)"
               R"({"fieldId":"customfield_30","fieldType":"select","label":"Kind of equipment","required":false,)"
               R"("displayed":true,"values":[{"id":"7","value":"Hardware"},{"id":"8","value":"Software"}]})"
               + moreFields + R"(]},"portalWebFragments":)" + fragments + "}";
    }
    static inline const std::string kAssetTag =
        R"(,{"fieldId":"customfield_31","fieldType":"text","label":"Asset tag","required":false,"displayed":true})";

    static bool hidden(CreateFields *screen, const QString &fieldId)
    {
        return screen->commonCreateFunc->fieldView(fieldId)->isHidden();
    }
};

TEST_F(CreateFieldsServerExtenderUiTest, TheExtenderPanelShowsAndRequiresTheDependentFieldAndItIsSent)
{
    CreateFields *screen = openEquipmentForm();
    EXPECT_EQ(rowIds(screen), (QStringList{QStringLiteral("summary"), QStringLiteral("customfield_30"),
                                           QStringLiteral("customfield_31")}));
    EXPECT_TRUE(hidden(screen, QStringLiteral("customfield_31"))) << "no kind of equipment chosen yet";

    ASSERT_TRUE(typeInto(screen, QStringLiteral("summary"), QStringLiteral("New laptop")));
    ASSERT_TRUE(choose(screen, QStringLiteral("customfield_30"), 1));
    EXPECT_TRUE(hidden(screen, QStringLiteral("customfield_31"))) << "software needs no asset tag";
    ASSERT_TRUE(choose(screen, QStringLiteral("customfield_30"), 0));
    EXPECT_FALSE(hidden(screen, QStringLiteral("customfield_31")));
    EXPECT_TRUE(screen->commonCreateFunc->fieldView(QStringLiteral("customfield_31"))->isRequired());

    // Without the asset tag the form is refused before anything is sent.
    pressCreate(screen);
    ASSERT_TRUE(waitAlert());
    EXPECT_EQ(alert()->alertTitle(), text("enterRequiredFields"));
    alert()->triggerAction(text("ok"));
    QTest::qWait(0);
    EXPECT_TRUE(site.requestsTo("/servicedesk/customer/portal/7/create/12").empty());

    QTest::qWait(0);
    ASSERT_TRUE(typeInto(screen, QStringLiteral("customfield_31"), QStringLiteral("PC-1")));
    pressCreate(screen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !site.requestsTo("/servicedesk/customer/portal/7/create/12").empty(); },
                                10000));
    const auto posts = site.requestsTo("/servicedesk/customer/portal/7/create/12");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(formValue(posts[0], "summary"), "New laptop");
    EXPECT_EQ(formValue(posts[0], "customfield_30"), "7");
    EXPECT_EQ(formValue(posts[0], "customfield_31"), "PC-1");
    EXPECT_EQ(formValue(posts[0], "projectId"), "10000");
}

TEST_F(CreateFieldsServerExtenderUiTest, AnUnreadableNumberIsMarkedAfterAPullAndStopsTheFormOnlyWhileShown)
{
    // The equipment form with a number where the asset tag was, under the same panel rule.
    site.script("POST", kModels,
                Reply::json(R"({"xsrfToken":"T1","reqCreate":{"id":"12","projectId":10000,"fields":[)"
                            R"({"fieldId":"summary","fieldType":"summary","label":"Summary","required":true,"displayed":true},)"
                            R"({"fieldId":"customfield_30","fieldType":"select","label":"Kind of equipment","required":false,)"
                            R"("displayed":true,"values":[{"id":"7","value":"Hardware"},{"id":"8","value":"Software"}]},)"
                            R"({"fieldId":"customfield_31","fieldType":"number","label":"Units","required":false,"displayed":true}]},)"
                            R"("portalWebFragments":)"
                            + site.data("models/portalWebFragments-7-12") + "}"));
    CreateFields *screen = openEquipmentForm();
    const QString units = QStringLiteral("customfield_31");
    const auto marked = [&] {
        TextFieldWidget *row = textRow(screen, units);
        return row && UiDriver::visibleTexts(row).contains(text("numberNotValid"));
    };
    const std::string webForm = "/servicedesk/customer/portal/7/create/12";
    ASSERT_TRUE(typeInto(screen, QStringLiteral("summary"), QStringLiteral("New laptop")));
    ASSERT_TRUE(choose(screen, QStringLiteral("customfield_30"), 0));
    ASSERT_FALSE(hidden(screen, units));
    ASSERT_TRUE(typeInto(screen, units, QStringLiteral("twelve")));
    EXPECT_TRUE(marked()) << "told under the field as it is typed";

    screen->refreshController->pull();
    ASSERT_TRUE(waitBuilt(screen, 2));
    ASSERT_FALSE(hidden(screen, units));
    EXPECT_EQ(shownText(screen, units), QStringLiteral("twelve"));
    EXPECT_TRUE(marked()) << "the rebuilt field shows why the form cannot go";

    pressCreate(screen);
    ASSERT_TRUE(waitAlert());
    EXPECT_EQ(alert()->alertTitle(), text("enterRequiredFields"));
    alert()->triggerAction(text("ok"));
    QTest::qWait(0);
    EXPECT_TRUE(site.requestsTo(webForm).empty());
    EXPECT_TRUE(marked());

    // Software needs no units: hidden by the rule, the field no longer holds the form back.
    ASSERT_TRUE(choose(screen, QStringLiteral("customfield_30"), 1));
    ASSERT_TRUE(hidden(screen, units));
    pressCreate(screen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !site.requestsTo(webForm).empty(); }, 10000));
    EXPECT_EQ(formValue(site.requestsTo(webForm)[0], "summary"), "New laptop");
    EXPECT_EQ(formValue(site.requestsTo(webForm)[0], "customfield_30"), "8");
}

TEST_F(CreateFieldsServerExtenderUiTest, AnUnreadableNumberTheRebuiltFormNoLongerHasDoesNotStopIt)
{
    const std::string head = R"({"xsrfToken":"T1","reqCreate":{"id":"12","projectId":10000,"fields":[)"
                             R"({"fieldId":"summary","fieldType":"summary","label":"Summary","required":true,"displayed":true},)"
                             R"({"fieldId":"customfield_30","fieldType":"select","label":"Kind of equipment","required":false,)"
                             R"("displayed":true,"values":[{"id":"7","value":"Hardware"},{"id":"8","value":"Software"}]})";
    const std::string units =
        R"(,{"fieldId":"customfield_31","fieldType":"number","label":"Units","required":false,"displayed":true})";
    // No panel rules here: the units are shown and optional on the first form.
    const std::string tail = R"(]},"portalWebFragments":{}})";
    // The site drops the units field from the request type between two reads of the form.
    site.script("POST", kModels, Reply::json(head + units + tail), 1);
    site.script("POST", kModels, Reply::json(head + tail));
    CreateFields *screen = openEquipmentForm();
    const std::string webForm = "/servicedesk/customer/portal/7/create/12";
    ASSERT_TRUE(typeInto(screen, QStringLiteral("summary"), QStringLiteral("New laptop")));
    ASSERT_FALSE(hidden(screen, QStringLiteral("customfield_31")));
    ASSERT_TRUE(typeInto(screen, QStringLiteral("customfield_31"), QStringLiteral("twelve")));
    ASSERT_TRUE(screen->commonCreateFunc->hasUnreadableValues());

    screen->refreshController->pull();
    ASSERT_TRUE(waitBuilt(screen, 2));
    ASSERT_FALSE(rowIds(screen).contains(QStringLiteral("customfield_31")));
    pressCreate(screen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !site.requestsTo(webForm).empty(); }, 10000))
        << "a field the form no longer shows cannot hold it back";
    EXPECT_EQ(formValue(site.requestsTo(webForm)[0], "customfield_31"), "<none>");
    EXPECT_EQ(alert(), nullptr);
}

// The equipment form whose panel shows the asset tag for both kinds, required for Hardware
// only: the rule of the kind chosen now decides, so Software leaves the tag optional.
TEST_F(CreateFieldsServerExtenderUiTest, SwitchingToAnOptionWhoseRuleMakesTheFieldOptionalLeavesItOptional)
{
    const std::string rule = R"({\"form\":[{\"fieldId\":\"customfield_30\",\"options\":[)"
                             R"({\"optionId\":7,\"relatedFields\":[{\"fieldId\":\"customfield_31\",\"optionId\":7,\"isRequired\":true}]},)"
                             R"({\"optionId\":8,\"relatedFields\":[{\"fieldId\":\"customfield_31\",\"optionId\":8,\"isRequired\":false}]}]}]})";
    site.script("POST", kModels,
                Reply::json(equipmentModels(kAssetTag, R"({"footerPanels":[{"key":)"
                                                       R"("com.intenso.jira.plugins.zav-izizavur:zav-izizavur-panel",)"
                                                       R"("html":"<div><script id=\"intensoExtenderJson\" )"
                                                       R"(type=\"application/json\">)"
                                                       + rule + R"(</script></div>"}]})")));
    CreateFields *screen = openEquipmentForm();
    const QString tag = QStringLiteral("customfield_31");
    const std::string webForm = "/servicedesk/customer/portal/7/create/12";
    ASSERT_TRUE(typeInto(screen, QStringLiteral("summary"), QStringLiteral("New licence")));
    ASSERT_TRUE(choose(screen, QStringLiteral("customfield_30"), 0));
    ASSERT_FALSE(hidden(screen, tag));
    EXPECT_TRUE(screen->commonCreateFunc->fieldView(tag)->isRequired()) << "Hardware requires the tag";
    ASSERT_TRUE(choose(screen, QStringLiteral("customfield_30"), 1));
    ASSERT_FALSE(hidden(screen, tag)) << "Software shows the tag too";
    EXPECT_FALSE(screen->commonCreateFunc->fieldView(tag)->isRequired());
    pressCreate(screen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !site.requestsTo(webForm).empty(); }, 10000))
        << "the tag Software leaves optional cannot hold the form back";
    EXPECT_EQ(formValue(site.requestsTo(webForm)[0], "customfield_30"), "8");
    EXPECT_EQ(formValue(site.requestsTo(webForm)[0], "customfield_31"), "<none>");
}

// A read replaces the rules and requirements of the one before: the asset tag Hardware
// required is gone from the second read, and so is its requirement.
TEST_F(CreateFieldsServerExtenderUiTest, ARequirementOfAnEarlierReadDoesNotOutliveIt)
{
    // The second read holds neither the tag nor the panel that required it.
    site.script("POST", kModels, Reply::json(equipmentModels(kAssetTag, site.data("models/portalWebFragments-7-12"))),
                1);
    site.script("POST", kModels, Reply::json(equipmentModels("", "{}")));
    CreateFields *screen = openEquipmentForm();
    const std::string webForm = "/servicedesk/customer/portal/7/create/12";
    ASSERT_TRUE(typeInto(screen, QStringLiteral("summary"), QStringLiteral("New laptop")));
    ASSERT_TRUE(choose(screen, QStringLiteral("customfield_30"), 0));
    ASSERT_FALSE(hidden(screen, QStringLiteral("customfield_31")));
    screen->refreshController->pull();
    ASSERT_TRUE(waitBuilt(screen, 2));
    ASSERT_FALSE(rowIds(screen).contains(QStringLiteral("customfield_31")));
    pressCreate(screen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !site.requestsTo(webForm).empty(); }, 10000))
        << "no field is left to fill";
    EXPECT_EQ(alert(), nullptr);
    EXPECT_EQ(formValue(site.requestsTo(webForm)[0], "customfield_30"), "7");
}

} // namespace
