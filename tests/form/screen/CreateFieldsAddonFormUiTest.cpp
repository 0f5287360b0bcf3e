#include "CreateScreenFixture.h"

#include "AddonServiceRoutes.h"
#include "form/engine/AttachmentFieldRecord.h"
#include "form/engine/BundleFieldView.h"
#include "form/engine/BundleFieldViewWidget.h"
#include "form/engine/NFeedSelectionHandler.h"
#include "form/fields/datafeed/SingleSelectnFeed.h"
#include "form/fields/datafeed/SingleSelectnFeedWidget.h"
#include "form/fields/text/TextFamilyField.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/StatusOverlay.h"
#include "session/ReloginCredentials.h"
#include "UrlText.h"

#include <QPushButton>
#include <QScrollBar>

#include <algorithm>

namespace {

using platform::Json;
using testsite::AddonServiceRoutes;
using testsite::RecordedRequest;
using testsite::Reply;

const std::string kItems = "/datafeed-service/api/items-configurations/portal/project/10000/ticket-type/5";
const std::string kDynamicForms = "/forms-service/dynamic-forms/project/10000/requestType/5";
const std::string kCreatemeta = "/forms-service/request-createmeta";
const std::string kTranslations = "/forms-service/translations/servicedesk/3/requesttype/5/locale/en";
const std::string kDataFeedPanelKey =
    "com.atlassian.plugins.atlassian-connect-plugin:com.valiantys.jira.plugins.SQLFeed__connect-request-creation-panel";
const std::string kExtenderPanelKey =
    "com.atlassian.plugins.atlassian-connect-plugin:com.intenso.jira.plugins.zav-izizavur__customer-portal-property-panel";

// A cloud form of portal "3" (service desk "2"), request type "5", project 10000, whose
// create page carries the data-feed and the extender add-ons' panels; both services are
// the fake site's own.
class CreateFieldsAddonFormUiTest : public CreateScreenFixture {
protected:
    void SetUp() override
    {
        CreateScreenFixture::SetUp();
        useCloudSite();
        portal = QStringLiteral("3");
    }

    testsite::FakeSite &cloud() { return cloudSite(); }

    // The create page's models with the given panels, as the site answers them for the form.
    void panels(const std::string &propertyPanels)
    {
        cloud().script("POST", kModels,
                       Reply::json(R"({"xsrfToken":"T1","user":{"language":{"key":"en"}},"reqCreate":{"projectId":10000,"fields":[)"
                                   R"({"fieldId":"summary","fieldType":"summary","label":"Summary","displayed":true}]},)"
                                   R"("portalWebFragments":{"pagePanels":{"propertyPanels":[)"
                                   + propertyPanels + "]}}}"));
    }

    std::string dataFeedPanel()
    {
        return R"({"key":")" + kDataFeedPanelKey + R"(","html":"<div data-options=\"{\"url\":\")"
               + cloudSite().url(cloudhost::kHost) + AddonServiceRoutes::kDataFeedCreatePage + R"(\"}\"></div>"})";
    }

    static std::string extenderPanel(const std::string &tokenPart)
    {
        return R"({"key":")" + kExtenderPanelKey + R"(","html":"<script>var o = {)" + tokenPart + R"(};</script>"})";
    }

    std::vector<RecordedRequest> addonCalls()
    {
        std::vector<RecordedRequest> calls;
        for (const RecordedRequest &r : cloud().requests()) {
            if (r.path.rfind("/datafeed-service/", 0) == 0 || r.path.rfind("/forms-service/", 0) == 0)
                calls.push_back(r);
        }
        return calls;
    }

    CreateFields *openBuilt()
    {
        CreateFields *screen = open();
        countBuilds(screen);
        EXPECT_TRUE(waitBuilt(screen));
        return screen;
    }

    static BundleFieldView *bundleRow(CreateFields *screen, int index)
    {
        int seen = 0;
        for (const auto &record : screen->commonCreateFunc->records()) {
            if (auto *row = qobject_cast<BundleFieldView *>(record.get()); row && !row->isRowless()) {
                if (seen++ == index)
                    return row;
            }
        }
        return nullptr;
    }

    static int bundleRows(CreateFields *screen)
    {
        int rows = 0;
        while (bundleRow(screen, rows))
            ++rows;
        return rows;
    }

    // The rows' widgets the list shows now, top to bottom.
    QList<BundleFieldViewWidget *> rowsOnScreen(CreateFields *screen) const
    {
        QList<BundleFieldViewWidget *> shown;
        for (auto *row : screen->scrollView->viewport()->findChildren<BundleFieldViewWidget *>()) {
            if (row->isVisible())
                shown.append(row);
        }
        std::sort(shown.begin(), shown.end(), [](QWidget *a, QWidget *b) {
            return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y();
        });
        return shown;
    }

    void scrollToEnd(CreateFields *screen)
    {
        QTest::qWait(0);
        screen->scrollView->verticalScrollBar()->setValue(screen->scrollView->verticalScrollBar()->maximum());
        QTest::qWait(0);
    }

    // "a" / "d" for a shown add / delete button, "-" for a hidden one, per row on screen.
    QString buttonsOnScreen(CreateFields *screen)
    {
        scrollToEnd(screen);
        QStringList out;
        for (BundleFieldViewWidget *row : rowsOnScreen(screen))
            out << QString(QChar(row->addButton()->isVisible() ? u'a' : u'-'))
                       + QChar(row->deleteButton()->isVisible() ? u'd' : u'-');
        return out.join(u' ');
    }

    // Taps the row's text sub-field open and types into it, as a user does.
    static bool typeIntoRow(BundleFieldViewWidget *row, const QString &value)
    {
        auto *field = row->findChild<TextFieldWidget *>();
        if (!field)
            return false;
        if (!field->textView()->isVisible() && !UiDriver::click(field->chrome()->labelTitle()))
            return false;
        return UiDriver::type(field->textView(), value);
    }

    static Json bundleValues(CreateFields *screen)
    {
        return screen->commonCreateFunc->bundleFieldCondition["com.deviniti.extension.bundledfield_12"];
    }

    // Presses create and answers the web form's fields the site received, once it has them.
    std::vector<std::pair<std::string, std::string>> createdThroughWebForm(CreateFields *screen)
    {
        const std::string webForm = "/servicedesk/customer/portal/3/create/5";
        pressCreate(screen);
        if (!QTest::qWaitFor([&] { return !cloud().requestsTo(webForm).empty(); }, 10000))
            return {};
        return testsite::UrlText::formFields(cloud().requestsTo(webForm).back().body);
    }

    // The temporary files the web form asked the site to convert, in order.
    static std::vector<std::string> convertedFiles(const std::vector<std::pair<std::string, std::string>> &form)
    {
        std::vector<std::string> files;
        for (const auto &[key, value] : form)
            if (key == "filetoconvert")
                files.push_back(value);
        return files;
    }

    static Json sentProperties(const std::vector<std::pair<std::string, std::string>> &form)
    {
        for (const auto &[key, value] : form)
            if (key == "requestProperties")
                return Json::parse(QByteArray::fromStdString(value));
        return {};
    }

    // The models of a form with a summary, the form's files and the extender's bundle.
    static Reply filesAndBundleForm()
    {
        return Reply::json(
            R"({"xsrfToken":"T1","user":{"language":{"key":"en"}},"reqCreate":{"projectId":10000,"fields":[)"
            R"({"fieldId":"summary","fieldType":"summary","label":"Summary","displayed":true},)"
            R"({"fieldId":"attachment","fieldType":"attachment","label":"Files","displayed":true}]},)"
            R"("portalWebFragments":{"pagePanels":{"propertyPanels":[)"
            + extenderPanel(R"(\"contextJwt\": \"xyz\")") + "]}}}");
    }

    // An item the attachment field holds once its upload gave it a temporary id.
    static CreateAttachmentObject uploaded(const char *tempId)
    {
        CreateAttachmentObject item;
        item.fileName = QStringLiteral("photo.jpg");
        item.tempId = QString::fromUtf8(tempId);
        return item;
    }
};

TEST_F(CreateFieldsAddonFormUiTest, ACloudPageWithBothPanelsShowsTheAddOnsFieldsTranslated)
{
    CreateFields *screen = openBuilt();
    EXPECT_EQ(builds, 1);

    // The data-feed add-on's page gives its token; the extender panel carries its own.
    const auto items = cloud().requestsTo(kItems);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].header("authorization"), "JWT abc");
    struct Call {
        std::string path;
        std::string query;
    };
    for (const Call &call : {Call{kDynamicForms, ""},
                             Call{kCreatemeta, "serviceDeskId=2&requestTypeId=5&projectId=10000"},
                             Call{kTranslations, "10000"}, Call{"/forms-service/bundled-fields/12", "projectId=10000"}}) {
        SCOPED_TRACE(call.path);
        const auto sent = cloud().requestsTo(call.path);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].query, call.query);
        EXPECT_EQ(sent[0].header("authorization"), "JWT xyz");
    }

    // The portal's fields, the data-feed item the form can show, the extender's field and the
    // bundle's first row.
    const QStringList ids = rowIds(screen);
    EXPECT_EQ(ids.mid(ids.size() - 3),
              (QStringList{QStringLiteral("item-country"), QStringLiteral("customfield_20"), QStringLiteral("12")}));
    EXPECT_EQ(ids.first(), QStringLiteral("summary"));
    const auto extenderField = screen->commonCreateFunc->fieldView(QStringLiteral("customfield_20"));
    auto *laptop = dynamic_cast<TextFamilyField *>(extenderField.get());
    ASSERT_NE(laptop, nullptr);
    EXPECT_EQ(laptop->titleLabel, std::optional<QString>(QStringLiteral("Laptop model")));
    const auto item = screen->commonCreateFunc->fieldView(QStringLiteral("item-country"));
    EXPECT_EQ(item->definition()["nFeedData"]["jwtToken"], Json("JWT abc"));
    EXPECT_EQ(bundleRows(screen), 1);
    EXPECT_EQ(screen->statusMessage(), QString());
    EXPECT_FALSE(screen->activityIndicatorView->isAnimating());
}

TEST_F(CreateFieldsAddonFormUiTest, OnlyTheAddOnsWithATokenAreAskedAndEmptyAnswersGiveThePlainForm)
{
    struct Case {
        const char *what;
        std::function<void()> arrange;
        std::vector<std::pair<std::string, std::string>> calls;  // path, authorization
        QStringList rows = {QStringLiteral("summary")};           // the plain form
    };
    const std::string noMeta = "<!DOCTYPE html><html><head><title>Data feed</title></head><body></body></html>";
    const std::vector<Case> cases = {
        // "JWT " goes out; the site reads the value without its trailing blank, as HTTP has it.
        {"the extender panel alone, without a token",
         [&] { panels(extenderPanel(R"(\"productContext\": {})")); },
         {{kDynamicForms, "JWT"}, {kCreatemeta, "JWT"}, {kTranslations, "JWT"}}},
        {"the data-feed page without a token and no extender panel",
         [&] {
             panels(dataFeedPanel());
             cloud().script("GET", AddonServiceRoutes::kDataFeedCreatePage, Reply::html(noMeta));
         },
         {}},
        {"both add-ons answer with nothing",
         [&] {
             panels(dataFeedPanel() + "," + extenderPanel(R"(\"contextJwt\": \"xyz\")"));
             cloud().script("GET", kItems, Reply::json("[]"));
             cloud().script("GET", kDynamicForms, Reply::json("[]"));
         },
         {{kItems, "JWT abc"}, {kDynamicForms, "JWT xyz"}, {kCreatemeta, "JWT xyz"}, {kTranslations, "JWT xyz"}}},
        // Its item without parents asks for its options at once, with the item's token.
        {"the data-feed add-on alone",
         [&] { panels(dataFeedPanel()); },
         {{kItems, "JWT abc"}, {"/datafeed-service/api/items-options/v2/portal/item-country", "JWT abc"}},
         {QStringLiteral("summary"), QStringLiteral("item-country")}},
        {"the data-feed page cannot be read: the extender add-on alone",
         [&] {
             panels(dataFeedPanel() + "," + extenderPanel(R"(\"contextJwt\": \"xyz\")"));
             cloud().script("GET", AddonServiceRoutes::kDataFeedCreatePage, Reply::empty(500));
         },
         {{kDynamicForms, "JWT xyz"},
          {kCreatemeta, "JWT xyz"},
          {kTranslations, "JWT xyz"},
          {"/forms-service/bundled-fields/12", "JWT xyz"}},
         {QStringLiteral("summary"), QStringLiteral("customfield_20"), QStringLiteral("12")}},
        {"dynamic forms without fields: no bundle is asked for",
         [&] {
             panels(extenderPanel(R"(\"contextJwt\": \"xyz\")"));
             cloud().script("GET", kDynamicForms, Reply::json(R"({"fields":[]})"));
         },
         {{kDynamicForms, "JWT xyz"}, {kCreatemeta, "JWT xyz"}, {kTranslations, "JWT xyz"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        cloud().clearScripts();
        cloud().clearRequests();
        builds = 0;
        c.arrange();
        CreateFields *screen = openBuilt();
        EXPECT_EQ(builds, 1);
        // A field's own load leaves as the form is built and may still be on its way.
        (void)QTest::qWaitFor([&] { return addonCalls().size() >= c.calls.size(); }, 5000);
        std::vector<std::pair<std::string, std::string>> sent;
        for (const RecordedRequest &r : addonCalls())
            sent.emplace_back(r.path, r.header("authorization"));
        std::sort(sent.begin(), sent.end());
        auto expected = c.calls;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sent, expected);
        EXPECT_EQ(rowIds(screen), c.rows);
        EXPECT_FALSE(screen->activityIndicatorView->isAnimating());
        navigation->dismiss(false);
        QTest::qWait(0);
    }
}

TEST_F(CreateFieldsAddonFormUiTest, BundlesAreFetchedTogetherAndTheExtenderFormIsBuiltOnceAfterTheLast)
{
    // Bundle 12 answers last; bundle 13 fails; a field naming "bundledField" without any part
    // after "_" is asked by its whole id.
    cloud().script("GET", kDynamicForms,
                   Reply::json(R"({"fields":[{"fieldId":"customfield_bundledField_13"},{"fieldId":"customfield_20"},)"
                               R"({"fieldId":"customfield_bundledField_12"},{"fieldId":"bundledField"}]})"));
    cloud().script("GET", "/forms-service/bundled-fields/12",
                   Reply::json(cloud().data("addon/bundled-fields-12")).withDelay(400));
    cloud().script("GET", "/forms-service/bundled-fields/13", Reply::empty(500));
    CreateFields *screen = openBuilt();
    QTest::qWait(100);
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(cloud().requestsTo("/forms-service/bundled-fields/13").size(), 1u);
    EXPECT_EQ(cloud().requestsTo("/forms-service/bundled-fields/12").size(), 1u);
    EXPECT_EQ(cloud().requestsTo("/forms-service/bundled-fields/bundledField").size(), 1u);
    // The failed bundle has no rows; the late one has its first.
    const QStringList ids = rowIds(screen);
    EXPECT_EQ(ids.mid(ids.size() - 3),
              (QStringList{QStringLiteral("item-country"), QStringLiteral("customfield_20"), QStringLiteral("12")}));
    EXPECT_FALSE(ids.contains(QStringLiteral("13")));
    EXPECT_EQ(ids.count(QStringLiteral("customfield_20")), 1) << "built once";
}

TEST_F(CreateFieldsAddonFormUiTest, ALoadSupersededWhileItsBundlesAreInFlightBuildsNothing)
{
    cloud().script("GET", "/forms-service/bundled-fields/12",
                   Reply::json(cloud().data("addon/bundled-fields-12")).withDelay(600), 1);
    CreateFields *screen = open();
    countBuilds(screen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cloud().requestsTo("/forms-service/bundled-fields/12").size() == 1; },
                                10000));
    // A second load starts while the first one's bundle is still on its way.
    screen->loadForm(true);
    ASSERT_TRUE(waitBuilt(screen));
    QTest::qWait(800);
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(rowIds(screen).count(QStringLiteral("customfield_20")), 1);
    EXPECT_EQ(bundleRows(screen), 1);
}

TEST_F(CreateFieldsAddonFormUiTest, BundleRowsComeAndGoWithinTheirLimitsAndKeepTheirValues)
{
    CreateFields *screen = openBuilt();
    ASSERT_EQ(bundleRows(screen), 1);
    // "minRows" 1, "maxRows" 3: one row, which can only be added to.
    EXPECT_EQ(buttonsOnScreen(screen), QStringLiteral("a-"));
    QList<BundleFieldViewWidget *> rows = rowsOnScreen(screen);
    ASSERT_EQ(rows.size(), 1);
    ASSERT_TRUE(typeIntoRow(rows[0], QStringLiteral("Laptop")));
    EXPECT_EQ(bundleValues(screen)["model"].dump(), QByteArray(R"(["Laptop"])"));

    ASSERT_TRUE(UiDriver::click(rows[0]->addButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bundleRows(screen) == 2; }, 3000));
    EXPECT_EQ(buttonsOnScreen(screen), QStringLiteral("ad ad"));

    rows = rowsOnScreen(screen);
    ASSERT_TRUE(UiDriver::click(rows.last()->addButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bundleRows(screen) == 3; }, 3000));
    EXPECT_EQ(buttonsOnScreen(screen), QStringLiteral("-d -d -d"));
    EXPECT_EQ(bundleValues(screen)["model"].dump(), QByteArray(R"(["Laptop","",""])"));

    // Deleting asks first; "cancel" keeps the row and what it holds.
    rows = rowsOnScreen(screen);
    ASSERT_TRUE(UiDriver::click(rows.first()->deleteButton()));
    ASSERT_TRUE(waitAlert());
    ASSERT_NE(alert()->action(text("cancel")), nullptr);
    ASSERT_TRUE(alert()->triggerAction(text("cancel")));
    QTest::qWait(0);
    EXPECT_EQ(bundleRows(screen), 3);
    scrollToEnd(screen);
    rows = rowsOnScreen(screen);
    ASSERT_EQ(rows.size(), 3);
    ASSERT_NE(rows.first()->findChild<TextFieldWidget *>(), nullptr);
    EXPECT_EQ(rows.first()->findChild<TextFieldWidget *>()->textView()->text(), QStringLiteral("Laptop"));
    EXPECT_EQ(bundleValues(screen)["model"].dump(), QByteArray(R"(["Laptop","",""])"));

    // "delete" takes the row and its value.
    rows = rowsOnScreen(screen);
    ASSERT_TRUE(UiDriver::click(rows.first()->deleteButton()));
    ASSERT_TRUE(waitAlert());
    ASSERT_TRUE(alert()->triggerAction(text("delete")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bundleRows(screen) == 2; }, 3000));
    EXPECT_EQ(bundleValues(screen)["model"].dump(), QByteArray(R"(["",""])"));
    EXPECT_EQ(buttonsOnScreen(screen), QStringLiteral("ad ad"));

    // Hidden by the conditions the bundle is not sent; shown again it is.
    BundleFieldView *row = bundleRow(screen, 0);
    row->setHidden(true);
    row->resetView();
    EXPECT_EQ(bundleValues(screen)["sendFields"], Json(false));
    row->setHidden(false);
    row->resetView();
    EXPECT_EQ(bundleValues(screen)["sendFields"], Json(true));
}

TEST_F(CreateFieldsAddonFormUiTest, TheAddOnsValuesTravelWithTheNewRequest)
{
    CreateFields *screen = openBuilt();
    ASSERT_TRUE(typeInto(screen, QStringLiteral("summary"), QStringLiteral("New laptop")));
    scrollToEnd(screen);
    ASSERT_TRUE(typeInto(screen, QStringLiteral("customfield_20"), QStringLiteral("X1 Carbon")));
    QList<BundleFieldViewWidget *> rows = rowsOnScreen(screen);
    ASSERT_EQ(rows.size(), 1);
    ASSERT_TRUE(typeIntoRow(rows[0], QStringLiteral("Dock")));
    pressCreate(screen);

    const std::string webForm = "/servicedesk/customer/portal/3/create/5";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cloud().requestsTo(webForm).empty(); }, 10000));
    const auto posts = cloud().requestsTo(webForm);
    std::string properties;
    for (const auto &[key, value] : testsite::UrlText::formFields(posts[0].body))
        if (key == "requestProperties")
            properties = value;
    const Json sent = Json::parse(QByteArray::fromStdString(properties));
    ASSERT_TRUE(sent.isObject()) << properties;
    const Json extender =
        Json::parse(sent["com.intenso.jira.plugins.zav-izizavur__requestTypeDynamicFields"].stringValue().toUtf8());
    ASSERT_EQ(extender["fields"].size(), 1);
    EXPECT_EQ(extender["fields"][0]["key"], Json("customfield_20"));
    EXPECT_EQ(extender["fields"][0]["value"], Json("X1 Carbon"));
    EXPECT_EQ(Json::parse(sent["com.deviniti.extension.bundledfield_12"].stringValue().toUtf8())["model"].dump(),
              QByteArray(R"(["Dock"])"));
}

TEST_F(CreateFieldsAddonFormUiTest, AfterAPullTheAddOnFieldShowsWhatItHeldAndSendsExactlyThat)
{
    struct Case {
        const char *what;
        bool clearedBeforePull;
    };
    for (const Case &c : {Case{"typed, then pulled", false}, Case{"typed, cleared, then pulled", true}}) {
        SCOPED_TRACE(c.what);
        cloud().clearRequests();
        builds = 0;
        CreateFields *screen = openBuilt();
        ASSERT_TRUE(typeInto(screen, QStringLiteral("summary"), QStringLiteral("New laptop")));
        scrollToEnd(screen);
        ASSERT_TRUE(typeInto(screen, QStringLiteral("customfield_20"), QStringLiteral("X1 Carbon")));
        if (c.clearedBeforePull) {
            TextFieldWidget *row = textRow(screen, QStringLiteral("customfield_20"));
            ASSERT_NE(row, nullptr);
            row->textView()->selectAll();
            QTest::keyClick(row->textView(), Qt::Key_Backspace);
            ASSERT_EQ(row->textView()->text(), QString());
        }

        screen->refreshController->pull();
        ASSERT_TRUE(waitBuilt(screen, 2));
        scrollToEnd(screen);
        EXPECT_EQ(shownText(screen, QStringLiteral("customfield_20")),
                  c.clearedBeforePull ? QString() : QStringLiteral("X1 Carbon"));
        EXPECT_EQ(screen->commonCreateFunc->fieldView(QStringLiteral("summary"))->value(), Json("New laptop"));

        pressCreate(screen);
        const std::string webForm = "/servicedesk/customer/portal/3/create/5";
        ASSERT_TRUE(QTest::qWaitFor([&] { return !cloud().requestsTo(webForm).empty(); }, 10000));
        std::string properties;
        for (const auto &[key, value] : testsite::UrlText::formFields(cloud().requestsTo(webForm)[0].body))
            if (key == "requestProperties")
                properties = value;
        const Json sent = Json::parse(QByteArray::fromStdString(properties));
        ASSERT_TRUE(sent.isObject()) << properties;
        const Json extender = Json::parse(
            sent["com.intenso.jira.plugins.zav-izizavur__requestTypeDynamicFields"].stringValue().toUtf8());
        if (c.clearedBeforePull) {
            EXPECT_FALSE(sent.contains("com.intenso.jira.plugins.zav-izizavur__requestTypeDynamicFields"))
                << properties;
        } else {
            ASSERT_EQ(extender["fields"].size(), 1) << properties;
            EXPECT_EQ(extender["fields"][0]["key"], Json("customfield_20"));
            EXPECT_EQ(extender["fields"][0]["label"], Json("Laptop model"));
            EXPECT_EQ(extender["fields"][0]["value"], Json("X1 Carbon"));
        }
        // The bundle came back with its first row empty, and sends just that.
        EXPECT_EQ(Json::parse(sent["com.deviniti.extension.bundledfield_12"].stringValue().toUtf8())["model"].dump(),
                  QByteArray(R"([""])"));
        navigation->dismiss(false);
        QTest::qWait(0);
    }
}

TEST_F(CreateFieldsAddonFormUiTest, ABundlesAttachmentSubFieldSendsItsRowsFilesAndLeavesTheFormsFieldAlone)
{
    // The portal form has its own attachment field; the bundle's rows have one each.
    cloud().script("POST", kModels,
                   Reply::json(R"({"xsrfToken":"T1","user":{"language":{"key":"en"}},"reqCreate":{"projectId":10000,"fields":[)"
                               R"({"fieldId":"summary","fieldType":"summary","label":"Summary","displayed":true},)"
                               R"({"fieldId":"attachment","fieldType":"attachment","label":"Files","displayed":true}]},)"
                               R"("portalWebFragments":{"pagePanels":{"propertyPanels":[)"
                               + extenderPanel(R"(\"contextJwt\": \"xyz\")") + "]}}}"));
    cloud().script("GET", "/forms-service/bundled-fields/12",
                   Reply::json(R"({"id":12,"name":"Devices","minRows":1,"maxRows":3,"subfields":{)"
                               R"("model":{"type":"input","label":{"visible":true,"value":"Model"}},)"
                               R"("photo":{"type":"attachment","label":{"visible":true,"value":"Photo"}}},)"
                               R"("layout":[{"i":"model"},{"i":"photo"}]})"));
    CreateFields *screen = openBuilt();
    ASSERT_TRUE(typeInto(screen, QStringLiteral("summary"), QStringLiteral("New laptop")));
    const auto formField = screen->commonCreateFunc->fieldView(QStringLiteral("attachment"));
    auto *formFiles = qobject_cast<AttachmentFieldRecord *>(formField.get());
    ASSERT_NE(formFiles, nullptr);
    EXPECT_EQ(screen->attachmentView.get(), formFiles);
    EXPECT_EQ(screen->commonCreateFunc->attachmentView.get(), formFiles);
    // The row's attachment sub-field is the row's, not a field of the form.
    EXPECT_EQ(rowIds(screen).count(QStringLiteral("photo")), 0);
    EXPECT_EQ(bundleValues(screen)["photo"].dump(), QByteArray("[[]]"));

    // A second row; each row's sub-field holds its own upload, the form's field another.
    scrollToEnd(screen);
    QList<BundleFieldViewWidget *> rows = rowsOnScreen(screen);
    ASSERT_EQ(rows.size(), 1);
    ASSERT_TRUE(UiDriver::click(rows[0]->addButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bundleRows(screen) == 2; }, 3000));
    EXPECT_EQ(screen->attachmentView.get(), formFiles);
    EXPECT_EQ(screen->commonCreateFunc->attachmentView.get(), formFiles);
    const auto rowFiles = [&](int row) {
        return qobject_cast<AttachmentFieldRecord *>(bundleRow(screen, row)->bundleStackView->fieldView(QStringLiteral("photo")).get());
    };
    ASSERT_NE(rowFiles(0), nullptr);
    ASSERT_NE(rowFiles(1), nullptr);
    formFiles->addItem(uploaded("temp-form"));
    rowFiles(1)->addItem(uploaded("temp-row-2"));
    rowFiles(1)->addItem(uploaded("temp-row-2b"));

    const auto form = createdThroughWebForm(screen);
    ASSERT_FALSE(form.empty());
    const std::vector<std::string> converted = convertedFiles(form);
    EXPECT_EQ(converted, std::vector<std::string>{"temp-form"});
    const Json properties = sentProperties(form);
    ASSERT_TRUE(properties.isObject());
    const Json bundle = Json::parse(properties["com.deviniti.extension.bundledfield_12"].stringValue().toUtf8());
    EXPECT_EQ(bundle["photo"].dump(), QByteArray(R"([[],["temp-row-2","temp-row-2b"]])"));
    EXPECT_EQ(bundle["model"].dump(), QByteArray(R"(["",""])"));
}

// A reload brings the typed texts back; the files and the rows the user added are theirs too.
TEST_F(CreateFieldsAddonFormUiTest, EveryReloadKeepsTheChosenFilesAndTheAddedBundleRowsWithTheirText)
{
    ASSERT_TRUE(settled(ReloginCredentials::write(QString::fromUtf8(kUser), QString::fromUtf8(kPassword))));
    cloud().addUser(kUser, kPassword);
    const Reply models = filesAndBundleForm();
    cloud().script("POST", kModels, models);
    CreateFields *screen = openBuilt();
    ASSERT_TRUE(typeInto(screen, QStringLiteral("summary"), QStringLiteral("New laptop")));
    scrollToEnd(screen);
    QList<BundleFieldViewWidget *> rows = rowsOnScreen(screen);
    ASSERT_EQ(rows.size(), 1);
    ASSERT_TRUE(typeIntoRow(rows[0], QStringLiteral("Dock")));
    ASSERT_TRUE(UiDriver::click(rows[0]->addButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bundleRows(screen) == 2; }, 3000));
    auto *files = qobject_cast<AttachmentFieldRecord *>(screen->attachmentView.get());
    ASSERT_NE(files, nullptr);
    files->addItem(uploaded("temp-form"));
    ASSERT_EQ(bundleValues(screen)["model"].dump(), QByteArray(R"(["Dock",""])"));

    struct Way {
        const char *what;
        std::optional<Reply> refusal; // the reload's first models answer; none: it loads
    };
    const std::vector<Way> ways = {
        {"pulled", std::nullopt},
        {"pulled, refused, then Refresh on the page", Reply::empty(500)},
        {"pulled, then signed in again", Reply::empty(401)},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.what);
        if (way.refusal) {
            cloud().clearScripts();
            cloud().script("POST", kModels, *way.refusal, 1);
            cloud().script("POST", kModels, models);
        }
        const int before = builds;
        screen->refreshController->pull();
        if (way.refusal && way.refusal->status == 500) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return screen->statusMessage() == text("internalServerError"); },
                                        10000));
            auto *refresh = qobject_cast<QPushButton *>(UiDriver::findByText(window.get(), text("refresh")));
            ASSERT_NE(refresh, nullptr);
            ASSERT_TRUE(UiDriver::click(refresh));
        }
        ASSERT_TRUE(waitBuilt(screen, before + 1));
        ASSERT_TRUE(QTest::qWaitFor([&] { return bundleRows(screen) == 2; }, 3000)) << bundleRows(screen);
        scrollToEnd(screen);
        rows = rowsOnScreen(screen);
        ASSERT_EQ(rows.size(), 2);
        ASSERT_NE(rows[0]->findChild<TextFieldWidget *>(), nullptr);
        EXPECT_EQ(rows[0]->findChild<TextFieldWidget *>()->textView()->text(), QStringLiteral("Dock"));
        EXPECT_EQ(rows[1]->findChild<TextFieldWidget *>()->textView()->text(), QString());
        EXPECT_EQ(bundleValues(screen)["model"].dump(), QByteArray(R"(["Dock",""])"));
        files = qobject_cast<AttachmentFieldRecord *>(screen->attachmentView.get());
        ASSERT_NE(files, nullptr);
        EXPECT_EQ(files->temporaryIds(), QStringList{QStringLiteral("temp-form")});
        EXPECT_EQ(shownText(screen, QStringLiteral("summary")), QStringLiteral("New laptop"));
    }

    const auto form = createdThroughWebForm(screen);
    ASSERT_FALSE(form.empty());
    const std::vector<std::string> converted = convertedFiles(form);
    EXPECT_EQ(converted, std::vector<std::string>{"temp-form"}) << "the uploaded file, not sent again";
    EXPECT_TRUE(cloud().requestsTo("/rest/servicedeskapi/servicedesk/2/attachTemporaryFile").empty());
    const Json properties = sentProperties(form);
    ASSERT_TRUE(properties.isObject());
    EXPECT_EQ(Json::parse(properties["com.deviniti.extension.bundledfield_12"].stringValue().toUtf8())["model"].dump(),
              QByteArray(R"(["Dock",""])"));
}

// The item's choice is the user's as any field's is: each way of reading the form again
// rebuilds the item with what it held, and the web form's property holds exactly the
// choice the item shows, as it does without the reload.
TEST_F(CreateFieldsAddonFormUiTest, DataFeedItemsSendWhatTheyShowThroughEveryReload)
{
    ASSERT_TRUE(settled(ReloginCredentials::write(QString::fromUtf8(kUser), QString::fromUtf8(kPassword))));
    cloud().addUser(kUser, kPassword);
    struct State {
        const char *what;
        std::vector<const char *> before;  // the picks before the reload; "" empties
        std::vector<const char *> after;   // and after it
        const char *sent;                  // the item's one value; nullptr: no property
        const char *shows;                 // what the item shows when the user presses Create
    };
    const State states[] = {
        {"untouched", {}, {}, nullptr, ""},
        {"picked", {"FR"}, {}, "FR", "FR"},
        {"changed", {"FR", "DE"}, {}, "DE", "DE"},
        {"emptied", {"FR", ""}, {}, nullptr, ""},
        {"picked, changed after the reload", {"FR"}, {"DE"}, "DE", "DE"},
    };
    const QString itemId = QStringLiteral("item-country");
    // As the item's list answers a choice, or its clearing.
    const auto pick = [&](CreateFields *screen, const char *id) {
        auto *item = dynamic_cast<SingleSelectnFeed *>(screen->commonCreateFunc->fieldView(itemId).get());
        ASSERT_NE(item, nullptr);
        std::optional<NFeedSelectDataHolder> option;
        if (*id)
            option = NFeedSelectionHandler::optionRecordFromJson(
                Json::object().set("id", Json(id)).set("singleLabel", Json(id)));
        item->optionPicked(option);
    };
    const auto shown = [&](CreateFields *screen) {
        scrollToEnd(screen);
        auto *row = UiDriver::findByName<SingleSelectnFeedWidget>(screen->scrollView->viewport(), itemId);
        return row ? row->textViewValue()->text() : u"<no item>"_qs;
    };
    for (const State &state : states) {
        for (const ReadAgainWay &way : readAgainWays()) {
            SCOPED_TRACE(std::string(state.what) + ", " + way.what);
            cloud().clearScripts();
            CreateFields *screen = openAnew(cloud());
            ASSERT_NE(screen, nullptr);
            ASSERT_TRUE(QTest::qWaitFor([&] { return feedsIdle(screen); }, 5000));
            ASSERT_TRUE(typeInto(screen, QStringLiteral("summary"), QStringLiteral("New laptop")));
            for (const char *id : state.before)
                pick(screen, id);
            if (way.happens) {
                if (way.refusal)
                    cloud().script("POST", kModels, Reply::empty(*way.refusal), 1);
                readAgain(screen, cloud(), way.refusal, way.overtaken);
                ASSERT_FALSE(HasFatalFailure());
            }
            // The rebuilt item shows its choice once its options came.
            ASSERT_TRUE(QTest::qWaitFor([&] { return feedsIdle(screen); }, 5000));
            for (const char *id : state.after)
                pick(screen, id);
            const QString shownNow = shown(screen);

            const Json properties = sentProperties(createdThroughWebForm(screen));
            ASSERT_TRUE(properties.isObject());
            const QString items = properties["com.elements.connect.jira.cloud.issue.property"].stringValue();
            const QByteArray expected =
                state.sent ? QByteArray(R"([{"itemId":"item-country","name":"Country","mirrorFieldId":"","values":[")")
                                 + state.sent + "\"]}]"
                           : QByteArray();
            EXPECT_EQ(items.isEmpty() ? QByteArray() : Json::parse(items.toUtf8())["connectPropertyValues"].dump(),
                      expected)
                << properties.dump().toStdString();
            EXPECT_EQ(shownNow, QString::fromUtf8(state.shows));
            ASSERT_TRUE(closeAll());
        }
    }
}

// The files and bundle rows the user leaves, each way of reading the form again: the web
// form converts exactly the files the field holds and the bundle's property holds exactly
// the rows the form shows, with their texts, as it did without the reload.
TEST_F(CreateFieldsAddonFormUiTest, FilesAndBundleRowsSendWhatTheyShowThroughEveryReload)
{
    ASSERT_TRUE(settled(ReloginCredentials::write(QString::fromUtf8(kUser), QString::fromUtf8(kPassword))));
    cloud().addUser(kUser, kPassword);
    const Reply models = filesAndBundleForm();
    // Type: each row takes its text of typed, an empty one typed and cleared again.
    enum class Step { AddFile, RemoveFirstFile, AddRow, Type, DeleteFirstRow };
    struct State {
        const char *what;
        std::vector<Step> steps;
        QStringList typed;
        QStringList shown;
    };
    const State states[] = {
        {"nothing given", {}, {}, {u""_qs}},
        {"a file and a row's text", {Step::AddFile, Step::Type}, {u"Dock"_qs}, {u"Dock"_qs}},
        {"two files, the first removed, two rows, the first emptied",
         {Step::AddFile, Step::AddFile, Step::RemoveFirstFile, Step::AddRow, Step::Type}, {u""_qs, u"Dock"_qs},
         {u""_qs, u"Dock"_qs}},
        {"three rows, the first deleted", {Step::AddRow, Step::AddRow, Step::Type, Step::DeleteFirstRow},
         {u"Dock"_qs, u"Screen"_qs, u"Mouse"_qs}, {u"Screen"_qs, u"Mouse"_qs}},
    };
    const auto rowTexts = [&](CreateFields *screen) {
        scrollToEnd(screen);
        QStringList texts;
        for (BundleFieldViewWidget *row : rowsOnScreen(screen)) {
            auto *field = row->findChild<TextFieldWidget *>();
            texts.append(field ? field->textView()->text() : u"<no text field>"_qs);
        }
        return texts;
    };
    for (const State &state : states) {
        std::optional<std::pair<QStringList, std::vector<std::string>>> sentWithoutReload;
        for (const ReadAgainWay &way : readAgainWays()) {
            SCOPED_TRACE(std::string(state.what) + ", " + way.what);
            cloud().clearScripts();
            cloud().script("POST", kModels, models);
            CreateFields *screen = openAnew(cloud());
            ASSERT_NE(screen, nullptr);
            ASSERT_TRUE(typeInto(screen, QStringLiteral("summary"), QStringLiteral("New laptop")));
            int files = 0;
            for (const Step step : state.steps) {
                auto *attachment = qobject_cast<AttachmentFieldRecord *>(screen->attachmentView.get());
                ASSERT_NE(attachment, nullptr);
                const int rows = bundleRows(screen);
                scrollToEnd(screen);
                const QList<BundleFieldViewWidget *> shown = rowsOnScreen(screen);
                ASSERT_EQ(shown.size(), rows);
                switch (step) {
                case Step::AddFile:
                    attachment->addItem(uploaded(++files == 1 ? "temp-a" : "temp-b"));
                    break;
                case Step::RemoveFirstFile:
                    attachment->removeItem(0);
                    break;
                case Step::AddRow:
                    ASSERT_TRUE(UiDriver::click(shown.last()->addButton()));
                    ASSERT_TRUE(QTest::qWaitFor([&] { return bundleRows(screen) == rows + 1; }, 3000));
                    break;
                case Step::Type:
                    ASSERT_EQ(int(state.typed.size()), rows);
                    for (int row = 0; row < rows; ++row) {
                        ASSERT_TRUE(typeIntoRow(shown[row], state.typed[row].isEmpty() ? u"Desk"_qs : state.typed[row]));
                        if (state.typed[row].isEmpty()) {
                            QLineEdit *text = shown[row]->findChild<TextFieldWidget *>()->textView();
                            text->selectAll();
                            QTest::keyClick(text, Qt::Key_Backspace);
                        }
                    }
                    break;
                case Step::DeleteFirstRow:
                    ASSERT_TRUE(UiDriver::click(shown.first()->deleteButton()));
                    ASSERT_TRUE(waitAlert());
                    ASSERT_TRUE(alert()->triggerAction(text("delete")));
                    ASSERT_TRUE(QTest::qWaitFor([&] { return bundleRows(screen) == rows - 1; }, 3000));
                    break;
                }
            }
            ASSERT_FALSE(HasFatalFailure());
            if (way.happens) {
                if (way.refusal) {
                    cloud().clearScripts();
                    cloud().script("POST", kModels, Reply::empty(*way.refusal), 1);
                    cloud().script("POST", kModels, models);
                }
                readAgain(screen, cloud(), way.refusal, way.overtaken);
                ASSERT_FALSE(HasFatalFailure());
            }
            const QStringList shownRows = rowTexts(screen);
            EXPECT_EQ(shownRows, state.shown);
            auto *attachment = qobject_cast<AttachmentFieldRecord *>(screen->attachmentView.get());
            ASSERT_NE(attachment, nullptr);
            const QStringList shownFiles = attachment->temporaryIds();

            const auto form = createdThroughWebForm(screen);
            ASSERT_FALSE(form.empty());
            const std::vector<std::string> converted = convertedFiles(form);
            std::vector<std::string> expectedFiles;
            for (const QString &id : shownFiles)
                expectedFiles.push_back(id.toStdString());
            EXPECT_EQ(converted, expectedFiles);
            const Json properties = sentProperties(form);
            ASSERT_TRUE(properties.isObject());
            const Json bundle =
                Json::parse(properties["com.deviniti.extension.bundledfield_12"].stringValue().toUtf8())["model"];
            QStringList sentRows;
            for (const Json &row : bundle.elements())
                sentRows.append(row.stringValue());
            EXPECT_EQ(sentRows, shownRows) << bundle.dump().toStdString();
            const auto sent = std::make_pair(sentRows, converted);
            if (!sentWithoutReload)
                sentWithoutReload = sent;
            else
                EXPECT_EQ(sent, *sentWithoutReload) << "the same form sends the same";
            ASSERT_TRUE(closeAll());
        }
    }
}

} // namespace
