#include "CreateScreenFixture.h"

#include "session/HttpClientAPIs.h"
#include "session/ReloginCredentials.h"
#include "UrlText.h"

namespace {

using platform::Json;
using testsite::Reply;

class CreateFieldsSubmissionUiTest : public CreateScreenFixture {
protected:
    CreateFields *openFilled(bool edit = false)
    {
        CreateFields *screen = open(edit);
        countBuilds(screen);
        EXPECT_TRUE(waitBuilt(screen));
        EXPECT_TRUE(typeInto(screen, QStringLiteral("summary"), QStringLiteral("Printer jams")));
        return screen;
    }

    static std::string formValue(const testsite::RecordedRequest &request, const std::string &name)
    {
        for (const auto &[key, value] : testsite::UrlText::formFields(request.body))
            if (key == name)
                return value;
        return "<none>";
    }

    bool waitDetails(CreateFields *screen)
    {
        return QTest::qWaitFor([&] { return shownDetails(screen) != nullptr; }, 10000);
    }

    static Reply htmlPage() { return Reply::html("<!DOCTYPE html><html><body>Please log in</body></html>"); }
};

TEST_F(CreateFieldsSubmissionUiTest, TheWebFormCreatesTheRequestWhichOpensWhileTheFormResets)
{
    CreateFields *screen = openFilled();
    pressCreate(screen);
    ASSERT_TRUE(waitDetails(screen));
    EXPECT_EQ(shownDetails(screen)->issueKey, QStringLiteral("SD-7"));
    EXPECT_EQ(shownDetails(screen)->portalId, QStringLiteral("2"));
    EXPECT_EQ(screen->issueId, QStringLiteral("SD-7"));

    const auto posts = site.requestsTo(kWebForm);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].method, "POST");
    EXPECT_EQ(formValue(posts[0], "atl_token"), "T1");
    EXPECT_EQ(formValue(posts[0], "projectId"), "10000");
    EXPECT_EQ(formValue(posts[0], "pid"), "10000");
    EXPECT_EQ(formValue(posts[0], "summary"), "Printer jams");
    EXPECT_TRUE(site.requestsTo(kRestCreate).empty());

    EXPECT_EQ(shownText(screen, QStringLiteral("summary")), QString()) << "the form is ready for another request";
    EXPECT_FALSE(screen->commonCreateFunc->paramArrayWithWebApi.contains("summary"));
    EXPECT_TRUE(screen->createButton->isEnabled());
    EXPECT_FALSE(screen->isSubmitting());
    EXPECT_FALSE(logText().contains(QStringLiteral("T1")));
}

TEST_F(CreateFieldsSubmissionUiTest, AnHtmlAnswerOfTheWebFormSendsTheRequestByRestInstead)
{
    site.script("POST", kWebForm, htmlPage());
    CreateFields *screen = openFilled();
    pressCreate(screen);
    ASSERT_TRUE(waitDetails(screen));
    EXPECT_EQ(shownDetails(screen)->issueKey, QStringLiteral("SD-8"));
    const auto posts = site.requestsTo(kRestCreate);
    ASSERT_EQ(posts.size(), 1u);
    const Json body = bodyOf(posts[0]);
    EXPECT_EQ(body["serviceDeskId"], Json("2"));
    EXPECT_EQ(body["requestTypeId"], Json("5"));
    EXPECT_EQ(body["requestFieldValues"]["summary"], Json("Printer jams"));
    EXPECT_FALSE(body.contains("atl_token"));
    EXPECT_FALSE(logText().contains(QStringLiteral("T1"))) << "the refused post's log keeps the token out";
}

TEST_F(CreateFieldsSubmissionUiTest, AWebPostWithoutAnswerIsNoRefusalAndSendsNothingMore)
{
    Reply hanging;
    hanging.hang = true;
    site.script("POST", kWebForm, hanging);
    CreateFields *screen = openFilled();
    pressCreate(screen);
    ASSERT_TRUE(waitAlert());
    EXPECT_EQ(alert()->alertTitle(), text("unableToConnect"));
    EXPECT_TRUE(site.requestsTo(kRestCreate).empty()) << "the request may exist already";
    EXPECT_EQ(site.requestsTo(kWebForm).size(), 1u);
    EXPECT_EQ(shownText(screen, QStringLiteral("summary")), QStringLiteral("Printer jams"));
    EXPECT_TRUE(screen->createButton->isEnabled());
    EXPECT_EQ(shownDetails(screen), nullptr);
}

TEST_F(CreateFieldsSubmissionUiTest, LeavingCutsTheScreensOwnPostOnlyAndSendsNoRestPost)
{
    Reply hanging;
    hanging.hang = true;
    site.script("POST", kWebForm, hanging);
    site.script("GET", "/slow", Reply::json(R"({"ok":true})").withDelay(700));
    CreateFields *screen = openFilled();
    screen->requestApi.webFormTimeoutMs = 60000;
    pressCreate(screen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.requestsTo(kWebForm).size() == 1; }, 10000));
    // Another screen's request in flight.
    QObject other;
    HttpClientAPIs api;
    bool otherDone = false;
    api.requestJSON(&other, serverUrl() + QStringLiteral("/slow"), "GET").done(&other, [&](const Json &) {
        otherDone = true;
    });
    QPointer<CreateFields> guard(screen);
    navigation->popViewController(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return otherDone; }, 10000)) << "other requests go on";
    QTest::qWait(200);
    EXPECT_TRUE(site.requestsTo(kRestCreate).empty());
    EXPECT_EQ(alert(), nullptr);
}

TEST_F(CreateFieldsSubmissionUiTest, ASecondPressWhileSendingSendsNothingMore)
{
    site.script("POST", kWebForm, Reply::json(R"({"issueKey":"SD-7"})").withDelay(400));
    CreateFields *screen = openFilled();
    pressCreate(screen);
    EXPECT_FALSE(screen->createButton->isEnabled());
    screen->createDataWithSender();
    screen->startSubmission();
    screen->pulledRefreshControl();
    ASSERT_TRUE(waitDetails(screen));
    EXPECT_EQ(site.requestsTo(kWebForm).size(), 1u);
    EXPECT_EQ(site.requestsTo(kModels).size(), 1u) << "a pull while sending loads nothing";
}

TEST_F(CreateFieldsSubmissionUiTest, AnEndedSessionOnTheRestPostSignsInOnceAndSendsOnceMore)
{
    ASSERT_TRUE(settled(ReloginCredentials::write(QString::fromUtf8(kUser), QString::fromUtf8(kPassword))));
    site.script("POST", kWebForm, htmlPage());
    site.script("POST", kRestCreate, Reply::empty(401), 1);
    CreateFields *screen = openFilled();
    pressCreate(screen);
    ASSERT_TRUE(waitDetails(screen));
    EXPECT_EQ(shownDetails(screen)->issueKey, QStringLiteral("SD-8"));
    EXPECT_EQ(site.requestsTo(kLogin).size(), 1u);
    EXPECT_EQ(site.requestsTo(kRestCreate).size(), 2u);
    EXPECT_EQ(site.requestsTo(kWebForm).size(), 2u) << "the whole submission runs again";
}

TEST_F(CreateFieldsSubmissionUiTest, AnAnswerWithoutKeyOpensNothingButSaysTheRequestWasCreated)
{
    site.script("POST", kWebForm, Reply::json("{}"));
    CreateFields *screen = openFilled();
    pressCreate(screen);
    ASSERT_TRUE(waitAlert());
    EXPECT_EQ(alert()->alertTitle(), text("requestCreated"));
    EXPECT_EQ(shownDetails(screen), nullptr);
    EXPECT_EQ(shownText(screen, QStringLiteral("summary")), QString());
    EXPECT_TRUE(screen->createButton->isEnabled());
}

TEST_F(CreateFieldsSubmissionUiTest, AValueThatCannotBeSentStopsTheSubmissionWithAnAlert)
{
    CreateFields *screen = openFilled();
    ASSERT_TRUE(typeInto(screen, QStringLiteral("customfield_10033"), QStringLiteral("twelve")));
    pressCreate(screen);
    ASSERT_TRUE(waitAlert());
    EXPECT_EQ(alert()->alertTitle(), text("enterRequiredFields"));
    EXPECT_TRUE(site.requestsTo(kWebForm).empty());
    EXPECT_TRUE(screen->createButton->isEnabled());
    EXPECT_EQ(shownText(screen, QStringLiteral("summary")), QStringLiteral("Printer jams"));
}

TEST_F(CreateFieldsSubmissionUiTest, AnEditIsSavedThroughTheEditingAddOnAndGoesBack)
{
    CreateFields *screen = open(true);
    countBuilds(screen);
    ASSERT_TRUE(waitBuilt(screen));
    // The request's summary is given; the user writes another over it.
    EXPECT_EQ(shownText(screen, QStringLiteral("summary")), QStringLiteral("Printer"));
    ASSERT_TRUE(typeInto(screen, QStringLiteral("summary"), QString()));
    textRow(screen, QStringLiteral("summary"))->textView()->selectAll();
    ASSERT_TRUE(typeInto(screen, QStringLiteral("summary"), QStringLiteral("Printer jams")));
    EXPECT_EQ(screen->navigationItem()->rightBarButtonItem()->title(), text("edit"));
    QPointer<CreateFields> guard(screen);
    pressCreate(screen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigation->viewControllers().size() == 1; }, 10000));
    const auto posts = site.requestsTo(kEdit);
    ASSERT_EQ(posts.size(), 1u);
    const Json body = bodyOf(posts[0]);
    EXPECT_EQ(body["issueKey"], Json("SD-4"));
    EXPECT_EQ(body["comment"], Json(true));
    EXPECT_EQ(body["user"], Json("jdoe"));
    EXPECT_EQ(body["fields"]["summary"], Json("Printer jams"));
    EXPECT_FALSE(body.contains("serviceDeskId"));
    EXPECT_TRUE(site.requestsTo(kWebForm).empty());
}

// Laying out the portal form instead would record its defaults as chosen, and the save would
// write them over what the request holds.
TEST_F(CreateFieldsSubmissionUiTest, AnEditWithoutConfiguredFieldsShowsThePageAndSavesNoPortalDefault)
{
    site.script("GET", "/rest/jsdutils/1.0/request-edit-config/10000/5", Reply::json(R"({"editable":true,"fields":[]})"));
    CreateFields *screen = open(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->statusMessage() == text("noFormFields"); }, 10000));
    EXPECT_TRUE(rowIds(screen).isEmpty());
    EXPECT_TRUE(site.requestsTo("/rest/jsdutils/1.0/issue").empty());
    pressCreate(screen);
    QTest::qWait(300);
    for (const auto &post : site.requestsTo(kEdit))
        EXPECT_EQ(bodyOf(post)["fields"].size(), 0) << post.body;
}

} // namespace
