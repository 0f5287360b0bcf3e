#include "CreateScreenFixture.h"

#include "UrlText.h"

#include "form/fields/choice/InlineChoiceWidget.h"
#include "form/fields/people/UserPickerWidget.h"
#include "ui/ChipCollectionViewWithImage.h"
#include "platform/ui/RefreshControl.h"
#include "ui/SelectTableViewCell.h"
#include "platform/ui/StatusOverlay.h"

#include <QPushButton>

namespace {

using platform::Json;
using testsite::Reply;

class CreateFieldsFormLoadUiTest : public CreateScreenFixture {
protected:
    // The photo form's one web form: its summary and the files it carried.
    void expectSentWithThePhoto()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return site.requestsTo(kPhotoWebForm).size() == 1; }, 10000));
        std::vector<std::string> sentFiles;
        std::string summary;
        for (const auto &[key, value] : testsite::UrlText::formFields(site.requestsTo(kPhotoWebForm)[0].body)) {
            if (key == "filetoconvert")
                sentFiles.push_back(value);
            if (key == "summary")
                summary = value;
        }
        EXPECT_EQ(summary, "Broken screen");
        EXPECT_EQ(sentFiles, std::vector<std::string>{"temp-1"});
    }
};

// Create pressed while a reload is on its way waits for the form it brings: nothing goes
// before, and then the rebuilt form goes once with what the user gave, its file too.
TEST_F(CreateFieldsFormLoadUiTest, CreateDuringAReloadWaitsForItAndSendsTheRebuiltFormWithItsFile)
{
    CreateFields *screen = openWithAPhoto();
    ASSERT_FALSE(HasFailure());
    site.hold("POST", kModels);
    screen->refreshController->pull();
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.heldAnswers("POST", kModels) == 1; }, 10000));
    pressCreate(screen);
    QTest::qWait(100);
    EXPECT_TRUE(site.requestsTo(kPhotoWebForm).empty()) << "nothing goes while the form is being read again";
    site.release("POST", kModels);
    expectSentWithThePhoto();
    EXPECT_EQ(builds, 2);
    QTest::qWait(100);
    EXPECT_EQ(site.requestsTo(kPhotoWebForm).size(), 1u);
}

// A reload the site refuses leaves the form as it was: Create on the failure's page sends
// what the user gave, the chosen file too.
TEST_F(CreateFieldsFormLoadUiTest, AFailedReloadKeepsTheFormAndCreateSendsItWithItsFile)
{
    CreateFields *screen = openWithAPhoto();
    ASSERT_FALSE(HasFailure());
    site.script("POST", kModels, Reply::empty(500), 1);
    screen->refreshController->pull();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->statusMessage() == text("internalServerError"); }, 10000));
    pressCreate(screen);
    expectSentWithThePhoto();
}

TEST_F(CreateFieldsFormLoadUiTest, TheModelsBodyNamesThePortalAndRequestTypeAsEachKindOfSiteWantsThem)
{
    struct Case {
        bool cloud;
        const char *body;
    };
    const Case cases[] = {
        {false, R"({"models":["portal","reqCreate","portalWebFragments"],"options":{"portalId":"2","portal":{"id":"2"},)"
                R"("reqCreate":{"id":"5"},"portalWebFragments":{"portalPage":"CREATE_REQUEST"}}})"},
        {true, R"({"models":["user","portal","reqCreate","portalWebFragments"],"options":{"portalId":"2",)"
               R"("reqCreate":{"id":"5"},"portalWebFragments":{"portalId":"2","requestTypeId":"5","portalPage":"CREATE_REQUEST"}}})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cloud ? "cloud" : "server");
        testsite::FakeSite &on = c.cloud ? cloudSite() : site;
        if (c.cloud) {
            storeSite(cloudUrl());
            signIn(on, QString::fromLatin1(cloudhost::kHost));
        }
        CreateFields *screen = open();
        countBuilds(screen);
        ASSERT_TRUE(waitBuilt(screen));
        const auto sent = on.requestsTo(kModels);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(bodyOf(sent[0]), Json::parse(c.body));
        EXPECT_EQ(on.requestsTo("/rest/servicedeskapi/servicedesk/2/requesttype/5/field").size(), 1u);
        EXPECT_EQ(on.requestsTo("/rest/insight_servicedesk/1.0/servicedesk/portalconfig").size(), 1u);
        navigation->dismiss(false);
        QTest::qWait(0);
        builds = 0;
    }
}

TEST_F(CreateFieldsFormLoadUiTest, ShownFieldsBecomeRowsInFormOrderAndTheBodiesAreSeeded)
{
    CreateFields *screen = open();
    countBuilds(screen);
    ASSERT_TRUE(waitBuilt(screen));
    // The hidden entry and the unsupported kind get no row.
    EXPECT_EQ(rowIds(screen), (QStringList{QStringLiteral("summary"), QStringLiteral("description"),
                                           QStringLiteral("customfield_10030"), QStringLiteral("customfield_10033"),
                                           QStringLiteral("duedate"), QStringLiteral("customfield_10034"),
                                           QStringLiteral("customfield_10035"), QStringLiteral("customfield_10036")}));
    EXPECT_EQ(screen->token, QStringLiteral("T1"));
    EXPECT_EQ(screen->projectId, QStringLiteral("10000"));
    const CreateFunc &engine = *screen->commonCreateFunc;
    EXPECT_EQ(engine.paramArrayWithWebApi["atl_token"], Json("T1"));
    EXPECT_EQ(engine.paramArrayWithWebApi["projectId"], Json("10000"));
    EXPECT_EQ(engine.paramArrayWithWebApi["pid"], Json("10000"));
    EXPECT_EQ(engine.paramArray, Json::parse(R"({"serviceDeskId":"2","requestTypeId":"5"})"));
    // The preselected radio button and check box are in the bodies before anyone touches them.
    EXPECT_EQ(engine.dictionary["customfield_10034"], Json::parse(R"({"id":"10201"})"));
    EXPECT_EQ(engine.dictionary["customfield_10035"], Json::parse(R"([{"id":"10210"}])"));
    EXPECT_FALSE(engine.dictionary.contains(QStringLiteral("customfield_10036")));
    EXPECT_TRUE(textRow(screen, QStringLiteral("summary"))) << "the first rows are built on screen";
    EXPECT_EQ(screen->statusMessage(), QString());
}

TEST_F(CreateFieldsFormLoadUiTest, EveryRowDrawsItsUnderlineInTheListsPage)
{
    CreateFields *screen = open();
    countBuilds(screen);
    ASSERT_TRUE(waitBuilt(screen));
    TextFieldWidget *row = textRow(screen, QStringLiteral("summary"));
    ASSERT_TRUE(row);
    auto *line = row->findChild<QWidget *>(QStringLiteral("lineView"));
    ASSERT_TRUE(line);
    // What the window shows where the line lies, not what the line was told to be.
    const QImage shown = window->grab().toImage();
    const QPoint middle = line->mapTo(window.get(), QPoint(line->width() / 2, 0));
    EXPECT_EQ(shown.pixelColor(middle), line->palette().color(QPalette::Window));
    EXPECT_NE(shown.pixelColor(middle), screen->scrollView->viewport()->palette().color(QPalette::Base));
}

TEST_F(CreateFieldsFormLoadUiTest, RadioAndCheckBoxRowsAreGivenTheHeightOfAllTheirOptions)
{
    CreateFields *screen = open();
    countBuilds(screen);
    ASSERT_TRUE(waitBuilt(screen));
    const QList<InlineChoiceWidget *> lists = screen->scrollView->findChildren<InlineChoiceWidget *>();
    ASSERT_EQ(lists.size(), 2) << "the radio and the check-box field are on screen";
    for (InlineChoiceWidget *list : lists) {
        const QList<SelectTableViewCell *> options = list->findChildren<SelectTableViewCell *>();
        ASSERT_FALSE(options.isEmpty()) << list->objectName().toStdString();
        for (SelectTableViewCell *option : options) {
            const QRect inList(option->mapTo(list, QPoint(0, 0)), option->size());
            EXPECT_TRUE(option->isVisible() && option->height() >= InlineChoiceWidget::markSide &&
                        list->rect().contains(inList))
                << list->objectName().toStdString() << ": " << option->labelTitle()->text().toStdString()
                << " lies outside its field's row";
        }
    }
}

TEST_F(CreateFieldsFormLoadUiTest, AServerFormWithDataFeedFieldsAsksTheAddOnForTheirConfigurationFirst)
{
    site.script("GET", "/rest/servicedeskapi/servicedesk/2/requesttype/5/field",
                Reply::json(R"({"requestTypeFields":[)"
                            R"({"fieldId":"customfield_1","jiraSchema":{"custom":"com.valiantys.jira.plugins.SQLFeed:nfeed"}},)"
                            R"({"fieldId":"summary","jiraSchema":{"system":"summary"}},)"
                            R"({"fieldId":"customfield 2","jiraSchema":{"custom":"com.valiantys.jira.plugins.SQLFeed:nfeed"}}]})"));
    site.script("GET", "/rest/nfeed/3.0/nFeed/field/input/configuration", Reply::json("[]"));
    CreateFields *screen = open();
    countBuilds(screen);
    ASSERT_TRUE(waitBuilt(screen));
    const auto sent = site.requestsTo("/rest/nfeed/3.0/nFeed/field/input/configuration");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].query, "viewType=EDIT&fieldId=customfield_1&fieldId=customfield%202&");
    EXPECT_TRUE(rowIds(screen).contains(QStringLiteral("summary")));

    // The add-on's failure still gives the plain form, and the spinner stops.
    site.clearRequests();
    site.script("GET", "/rest/nfeed/3.0/nFeed/field/input/configuration", Reply::empty(500));
    screen->loadForm(true);
    ASSERT_TRUE(waitBuilt(screen, 2));
    EXPECT_EQ(site.requestsTo("/rest/nfeed/3.0/nFeed/field/input/configuration").size(), 1u);
    EXPECT_TRUE(rowIds(screen).contains(QStringLiteral("summary")));
}

TEST_F(CreateFieldsFormLoadUiTest, AServerFormsDataFeedFieldsTakeTheirKindFromTheAddOnsConfiguration)
{
    site.script("POST", kModels,
                Reply::json(R"({"xsrfToken":"T1","reqCreate":{"projectId":10000,"fields":[)"
                            R"({"fieldId":"summary","fieldType":"summary","label":"Summary","displayed":true},)"
                            R"({"fieldId":"customfield_1","fieldType":"text","label":"Country","displayed":true},)"
                            R"({"fieldId":"customfield_2","fieldType":"text","label":"City","displayed":true}]}})"));
    site.script("GET", "/rest/servicedeskapi/servicedesk/2/requesttype/5/field",
                Reply::json(R"({"requestTypeFields":[)"
                            R"({"fieldId":"customfield_1","jiraSchema":{"custom":"com.valiantys.jira.plugins.SQLFeed:nfeed"}},)"
                            R"({"fieldId":"customfield_2","jiraSchema":{"custom":"com.valiantys.jira.plugins.SQLFeed:nfeed"}}]})"));
    site.script("GET", "/rest/nfeed/3.0/nFeed/field/input/configuration",
                Reply::json(R"([{"customFieldId":"customfield_1","widgetConfiguration":{"widgetType":"SELECT","nbColumns":1}},)"
                            R"({"customFieldId":"customfield_2","widgetConfiguration":{"widgetType":"AUTOCOMPLETE"},"isMultiple":true}])"));
    CreateFields *screen = open();
    countBuilds(screen);
    ASSERT_TRUE(waitBuilt(screen));
    const auto sent = site.requestsTo("/rest/nfeed/3.0/nFeed/field/input/configuration");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].query, "viewType=EDIT&fieldId=customfield_1&fieldId=customfield_2&");
    EXPECT_EQ(builds, 1);
    const CreateFunc &engine = *screen->commonCreateFunc;
    EXPECT_EQ(engine.fieldView(QStringLiteral("customfield_1"))->definition()["fieldType"], Json("nFeedsingleSelect"));
    EXPECT_EQ(engine.fieldView(QStringLiteral("customfield_2"))->definition()["fieldType"],
              Json("nFeedMultiSelectPicker"));
    EXPECT_EQ(engine.fieldView(QStringLiteral("customfield_1"))->definition()["requestTypeFieldsType"],
              Json("com.valiantys.jira.plugins.SQLFeed:nfeed"));
    EXPECT_FALSE(screen->activityIndicatorView->isAnimating());
}

TEST_F(CreateFieldsFormLoadUiTest, ACloudDataFeedPanelHasTheAddOnPageReadBeforeTheFormIsBuilt)
{
    storeSite(cloudUrl());
    signIn(cloudSite(), QString::fromLatin1(cloudhost::kHost));
    const std::string page = cloudSite().url(cloudhost::kHost) + "/plugins/servlet/data-feed/panel";
    cloudSite().script(
        "POST", kModels,
        Reply::json(R"({"xsrfToken":"T1","reqCreate":{"projectId":10000,"fields":[)"
                    R"({"fieldId":"summary","fieldType":"summary","label":"Summary","displayed":true}]},)"
                    R"("portalWebFragments":{"pagePanels":{"propertyPanels":[{"key":"com.atlassian.plugins.atlassian-connect-plugin:)"
                    R"(com.valiantys.jira.plugins.SQLFeed__connect-request-creation-panel","html":"<div data-options=\"{\"url\":\")"
                    + page + R"(\"}\"></div>"}]}}})"));
    CreateFields *screen = open();
    countBuilds(screen);
    ASSERT_TRUE(waitBuilt(screen));
    EXPECT_EQ(cloudSite().requestsTo("/plugins/servlet/data-feed/panel").size(), 1u);
    EXPECT_EQ(rowIds(screen), QStringList{QStringLiteral("summary")});
}

TEST_F(CreateFieldsFormLoadUiTest, AFormWithoutFieldsOrALoadWithoutAnswerShowsAPageWithRefresh)
{
    struct Case {
        const char *what;
        Reply reply;
        const char *message;
    };
    const Case cases[] = {
        {"no fields", Reply::json(R"({"xsrfToken":"T1","reqCreate":{"projectId":10000,"fields":[]}})"), "noFormFields"},
        {"no answer", [] { Reply r; r.drop = true; return r; }(), "connectionTimedOut"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        site.clearScripts();
        site.script("POST", kModels, c.reply);
        CreateFields *screen = open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->statusMessage() == text(c.message); }, 10000))
            << screen->statusMessage().toStdString();
        EXPECT_FALSE(screen->activityIndicatorView->isAnimating());
        EXPECT_FALSE(screen->isLoading());
        countBuilds(screen);
        site.clearScripts();
        auto *refresh = qobject_cast<QPushButton *>(UiDriver::findByText(window.get(), text("refresh")));
        ASSERT_TRUE(refresh);
        ASSERT_TRUE(UiDriver::click(refresh));
        ASSERT_TRUE(waitBuilt(screen));
        EXPECT_EQ(screen->statusMessage(), QString());
        EXPECT_FALSE(rowIds(screen).isEmpty());
        navigation->dismiss(false);
        QTest::qWait(0);
        builds = 0;
    }
}

TEST_F(CreateFieldsFormLoadUiTest, OverlappingLoadsBuildOneFormAndAPullDuringALoadIsIgnored)
{
    // The first load's answer comes last; only the later load builds.
    site.script("POST", kModels, Reply::json(R"({"reqCreate":{"fields":[)"
                                             R"({"fieldId":"summary","fieldType":"summary","displayed":true},)"
                                             R"({"fieldId":"environment","fieldType":"environment","displayed":true}]}})")
                                     .withDelay(600),
                1);
    CreateFields *screen = open();
    countBuilds(screen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.requestsTo(kModels).size() == 1; }, 10000));
    screen->loadForm(true);
    ASSERT_TRUE(waitBuilt(screen));
    QTest::qWait(900);
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(site.requestsTo(kModels).size(), 2u);
    EXPECT_EQ(rowIds(screen).size(), 8) << rowIds(screen).join(u',').toStdString();

    site.script("POST", kModels, Reply::json(R"({"reqCreate":{"fields":[]}})").withDelay(400), 1);
    screen->loadForm(true);
    screen->refreshController->pull();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->isLoading(); }, 10000));
    QTest::qWait(100);
    EXPECT_EQ(site.requestsTo(kModels).size(), 3u) << "the pull sent nothing";
    EXPECT_FALSE(screen->refreshController->isRefreshing());
}

TEST_F(CreateFieldsFormLoadUiTest, TypedValuesSurviveAPullAndRefillTheBodies)
{
    CreateFields *screen = open();
    countBuilds(screen);
    ASSERT_TRUE(waitBuilt(screen));
    ASSERT_TRUE(typeInto(screen, QStringLiteral("summary"), QStringLiteral("Printer jams")));
    ASSERT_TRUE(typeInto(screen, QStringLiteral("customfield_10030"), QStringLiteral("PR-17")));
    EXPECT_EQ(screen->commonCreateFunc->paramArrayWithWebApi["summary"], Json("Printer jams"));

    screen->refreshController->pull();
    ASSERT_TRUE(waitBuilt(screen, 2));
    EXPECT_EQ(site.requestsTo(kModels).size(), 2u);
    EXPECT_EQ(shownText(screen, QStringLiteral("summary")), QStringLiteral("Printer jams"));
    EXPECT_EQ(shownText(screen, QStringLiteral("customfield_10030")), QStringLiteral("PR-17"));
    const CreateFunc &engine = *screen->commonCreateFunc;
    EXPECT_EQ(engine.paramArrayWithWebApi["summary"], Json("Printer jams"));
    EXPECT_EQ(engine.dictionary["customfield_10030"], Json("PR-17"));
    EXPECT_EQ(engine.paramArrayWithWebApi["atl_token"], Json("T1"));
}

// The demo's "VPN access" form keeps a colleague informed by default; the user takes them off.
TEST_F(CreateFieldsFormLoadUiTest, PeopleTheUserRemovedStayRemovedThroughAPull)
{
    portal = QStringLiteral("1");
    requestType = QStringLiteral("14");
    const QString informed = QStringLiteral("customfield_10042");
    CreateFields *screen = open();
    countBuilds(screen);
    ASSERT_TRUE(waitBuilt(screen));
    auto *people = UiDriver::findByName<UserPickerWidget>(screen->scrollView->viewport(), informed);
    ASSERT_NE(people, nullptr);
    ASSERT_EQ(people->chips().size(), 1) << "the default";
    ASSERT_TRUE(UiDriver::click(people->chips().first()->buttonRemove()));
    ASSERT_FALSE(screen->commonCreateFunc->dictionary.contains(informed));

    screen->refreshController->pull();
    ASSERT_TRUE(waitBuilt(screen, 2));
    people = UiDriver::findByName<UserPickerWidget>(screen->scrollView->viewport(), informed);
    ASSERT_NE(people, nullptr);
    EXPECT_TRUE(people->chips().isEmpty()) << "the default does not come back";
    EXPECT_FALSE(screen->commonCreateFunc->dictionary.contains(informed))
        << screen->commonCreateFunc->dictionary.toText().toStdString();
}

} // namespace
