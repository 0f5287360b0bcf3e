#include "CreateScreenFixture.h"

#include <QFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>

#include "attachments/AttachmentFieldMakers.h"
#include "form/engine/FieldViewMakers.h"
#include "form/fields/choice/SingleSelectPopUp.h"
#include "form/fields/choice/SingleSelectWidget.h"

#include "session/HttpClientAPIs.h"
#include "site/ShellRoutes.h"
#include "platform/ui/Device.h"
#include "session/ReloginCredentials.h"
#include "platform/ui/Banner.h"
#include "platform/ui/NavigationBar.h"
#include "session/RequestWrite.h"
#include "session/RequestWrites.h"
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
    ASSERT_TRUE(waitOutTheCreationLimit(kWebForm, [&] { return alert() != nullptr; }));
    EXPECT_EQ(alert()->alertTitle(), text("unableToConnect"));
    EXPECT_TRUE(site.requestsTo(kRestCreate).empty()) << "the request may exist already";
    EXPECT_EQ(site.requestsTo(kWebForm).size(), 1u);
    EXPECT_EQ(shownText(screen, QStringLiteral("summary")), QStringLiteral("Printer jams"));
    EXPECT_TRUE(screen->createButton->isEnabled());
    EXPECT_EQ(shownDetails(screen), nullptr);
}

// How the web form's post can fail, and whether that is the site's clear refusal (the REST
// post follows) or leaves open whether the request exists (nothing more is sent).
struct WebFormFailure {
    const char *name;
    Reply reply;
    bool refused;
};

Reply cut(Reply reply, bool stall)
{
    (stall ? reply.stallBody : reply.cutBody) = true;
    return reply;
}

class WebFormFailureUiTest : public CreateFieldsSubmissionUiTest,
                             public ::testing::WithParamInterface<WebFormFailure> {};

TEST_P(WebFormFailureUiTest, OnlyTheSitesRefusalSendsTheRequestByRestAndAnOpenOutcomeKeepsTheForm)
{
    site.script("POST", kWebForm, GetParam().reply);
    CreateFields *screen = openFilled();
    pressCreate(screen);
    if (GetParam().refused) {
        ASSERT_TRUE(waitDetails(screen));
        EXPECT_EQ(shownDetails(screen)->issueKey, QStringLiteral("SD-8"));
        EXPECT_EQ(site.requestsTo(kRestCreate).size(), 1u);
        return;
    }
    // A stalled body ends as the post's time runs out.
    ASSERT_TRUE(GetParam().reply.stallBody ? waitOutTheCreationLimit(kWebForm, [&] { return alert() != nullptr; })
                                           : waitAlert());
    EXPECT_EQ(alert()->alertTitle(), text("unableToConnect"));
    EXPECT_EQ(alert()->message(), text("createOutcomeUnknown")) << "the user is sent to the requests first";
    QTest::qWait(200);
    EXPECT_TRUE(site.requestsTo(kRestCreate).empty()) << "the request may exist already";
    EXPECT_EQ(site.requestsTo(kWebForm).size(), 1u);
    EXPECT_EQ(shownText(screen, QStringLiteral("summary")), QStringLiteral("Printer jams"));
    EXPECT_TRUE(screen->commonCreateFunc->paramArrayWithWebApi.contains("summary"));
    EXPECT_TRUE(screen->createButton->isEnabled());
    EXPECT_EQ(shownDetails(screen), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, WebFormFailureUiTest,
    ::testing::Values(
        WebFormFailure{"StatusLineThenDrop", cut(Reply::json(R"({"issueKey":"SD-7","issueId":"10107"})"), false), false},
        WebFormFailure{"StalledBody", cut(Reply::json(R"({"issueKey":"SD-7","issueId":"10107"})"), true), false},
        WebFormFailure{"GatewayTimeout", Reply::html("<html><body>Gateway Time-out</body></html>", 504), false},
        WebFormFailure{"ServerFault", Reply::json(R"({"errorMessage":"NullPointerException"})", 500), false},
        WebFormFailure{"EmptyAnswer", Reply::empty(200), false},
        WebFormFailure{"RefusedWithStatus", Reply::json(R"({"errorMessage":"Bad form"})", 400), true},
        WebFormFailure{"RefusalPage", Reply::html("<html><body>Summary is required</body></html>"), true}),
    [](const ::testing::TestParamInfo<WebFormFailure> &info) { return std::string(info.param.name); });

// The portal may answer a form it took by sending the browser on to the new request's page:
// that request is made, and opens; sent on to the login page instead, the form was not taken
// and REST has its turn.
TEST_F(CreateFieldsSubmissionUiTest, AWebFormSentOnToTheNewRequestsPageMadeItAndRestSendsNothing)
{
    struct Case {
        const char *name;
        const char *location;
        std::size_t restPosts;
    };
    const Case cases[] = {
        {"to the request's page", "/servicedesk/customer/portal/2/SD-7", 0},
        {"to the login page", "/servicedesk/customer/user/login", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        site.clearRequests();
        site.clearScripts();
        site.script("POST", kWebForm, Reply::empty(303).withHeader("Location", c.location));
        site.script("GET", c.location, htmlPage());
        CreateFields *screen = openFilled();
        pressCreate(screen);
        ASSERT_TRUE(waitDetails(screen));
        EXPECT_EQ(site.requestsTo(kWebForm).size(), 1u);
        EXPECT_EQ(site.requestsTo(kRestCreate).size(), c.restPosts);
        if (c.restPosts == 0) {
            ASSERT_NE(shownDetails(screen), nullptr);
            EXPECT_EQ(shownDetails(screen)->issueKey, QStringLiteral("SD-7"));
        }
        platform::ViewController *root = window->rootViewController();
        root->dismiss(false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return root->presentedViewController() == nullptr; }, 3000));
    }
}

TEST_F(CreateFieldsSubmissionUiTest, LeavingAfterTheStatusLineArrivedSendsNoRestPost)
{
    site.script("POST", kWebForm, cut(Reply::json(R"({"issueKey":"SD-7","issueId":"10107"})"), true));
    CreateFields *screen = openFilled();
    // The stalled body ends as its time runs out, after the screen went: the creation is
    // judged then, and its open outcome must send nothing more.
    screen->requestApi.creationTimeoutMs = 1000;
    RequestWrites *writes = RequestWrites::session();
    ASSERT_NE(writes, nullptr);
    pressCreate(screen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.requestsTo(kWebForm).size() == 1; }, 10000));
    // The status line and half the body are on their way by now.
    QTest::qWait(300);
    navigation->popViewController(false);
    ASSERT_TRUE(waitOutTheCreationLimit(kWebForm, [&] { return writes->running() == 0; })) << "the web form was judged";
    QTest::qWait(100);
    EXPECT_TRUE(site.requestsTo(kRestCreate).empty());
    EXPECT_EQ(alert(), nullptr);
}

// The site may hold the request the moment its post went out: leaving the form, or the form
// going with the window's rebuild, lets the creation end as the session's, once, and the
// requests list hears of it; nothing opens over the screen the user went to.
TEST_F(CreateFieldsSubmissionUiTest, ACreationOnItsWayRunsToItsEndWhicheverWayItsFormGoes)
{
    struct Case {
        const char *name;
        bool deleteScreen;
        bool webFormRefused;
    };
    const Case cases[] = {
        {"Back", false, false},
        {"the screen deleted", true, false},
        {"Back, then the web form refused", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        site.clearRequests();
        if (c.webFormRefused)
            site.script("POST", kWebForm, htmlPage(), 1);
        site.hold("POST", kWebForm);
        CreateFields *screen = openFilled();
        RequestWrites *writes = RequestWrites::session();
        ASSERT_NE(writes, nullptr);
        QList<std::pair<RequestWrites::Kind, bool>> ended;
        QObject listener;
        QObject::connect(writes, &RequestWrites::ended, &listener,
                         [&](const QString &, RequestWrites::Kind kind, bool ok) { ended.append({kind, ok}); });
        pressCreate(screen);
        ASSERT_TRUE(QTest::qWaitFor([&] { return site.heldAnswers("POST", kWebForm) == 1; }, 10000));
        EXPECT_EQ(writes->running(), 1) << "signing out or closing the window asks first now";
        QPointer<CreateFields> guard(screen);
        navigation->popViewController(false);
        if (c.deleteScreen)
            delete guard.data();
        site.release("POST", kWebForm);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !ended.isEmpty(); }, 10000));
        EXPECT_EQ(ended.first(), std::make_pair(RequestWrites::Kind::Creation, true));
        EXPECT_EQ(writes->running(), 0);
        EXPECT_EQ(site.requestsTo(kWebForm).size(), 1u);
        EXPECT_EQ(site.requestsTo(kRestCreate).size(), c.webFormRefused ? 1u : 0u);
        QTest::qWait(100);
        EXPECT_EQ(alert(), nullptr);
        if (guard) {
            EXPECT_EQ(shownDetails(guard), nullptr) << "nothing opens over the screen the user went to";
            EXPECT_FALSE(guard->isSubmitting());
            delete guard.data();
        }
        bool gone = false;
        navigation->dismiss(false, [&] { gone = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return gone; }));
    }
}

// The form goes while its creation is on its way, and the site answers however it may. In
// every case the site receives the form once (and the REST post only after the web form's
// clear refusal), the app's banner says how the creation ended, and no write is left
// running. Unless the request was made, what was typed and the file chosen wait with the
// session: the banner offers the form again, and the form opens with them, sending nothing
// by itself; a request made leaves nothing to send again.
TEST_F(CreateFieldsSubmissionUiTest, ACreationLeftBeforeItsAnswerKeepsWhatWasTypedUnlessItWasMade)
{
    // Escape takes no form away: a form is pushed onto its tab's stack, never presented
    // as a sheet.
    enum class Leave { Back, Rebuild };
    enum class Answer { Made, Refused, WebCut, RestCut, WebDrop, RestDrop, Hang, RestHang, Uploading };
    const std::pair<Leave, const char *> leaves[] = {{Leave::Back, "Back"}, {Leave::Rebuild, "window rebuilt"}};
    // Left while the web form is on its way, or once it was refused, while the REST post is.
    struct Case {
        Answer answer;
        const char *name;
        bool restOnItsWay;
    };
    const Case cases[] = {
        {Answer::Made, "made", false},
        {Answer::Refused, "both posts refused", false},
        {Answer::Refused, "both posts refused, left during the REST post", true},
        {Answer::WebCut, "the web form's status line then a drop", false},
        {Answer::RestCut, "refused, then the REST post's status line then a drop", false},
        {Answer::RestCut, "refused, then the REST post's status line then a drop, left during it", true},
        {Answer::WebDrop, "the web form's connection dropped before any answer", false},
        {Answer::RestDrop, "refused, then the REST post's connection dropped before any answer", true},
        {Answer::Hang, "no answer at all", false},
        {Answer::RestHang, "refused, then no answer at all to the REST post", true},
        {Answer::Uploading, "left while a file still uploads, before anything was sent", false},
    };
    const std::string restCreate = kRestCreate;
    const std::string upload = "/rest/servicedeskapi/servicedesk/2/attachTemporaryFile";
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    // The form's files go up through the app's own field and uploader.
    AttachmentFieldMakers::install(FieldViewMakers::shared());
    for (const auto &[leave, leaveName] : leaves)
        for (const auto &[answer, answerName, restOnItsWay] : cases) {
            const bool refusedFirst = answer == Answer::Refused || answer == Answer::RestCut || answer == Answer::RestDrop
                                      || answer == Answer::RestHang;
            const bool hangs = answer == Answer::Hang || answer == Answer::RestHang;
            SCOPED_TRACE(std::string(leaveName) + ", " + answerName);
            // The screens stand in a stack, as the app's tabs hold them.
            window->setRootViewController(new platform::NavigationController(new platform::ViewController));
            for (platform::Banner *said : window->findChildren<platform::Banner *>())
                delete said;
            RequestWrites::endSession();
            site.clearRequests();
            if (refusedFirst)
                site.script("POST", kPhotoWebForm, htmlPage(), 1);
            if (answer == Answer::Refused)
                site.script("POST", restCreate, Reply::json(R"({"errorMessage":"Summary is too long"})", 400), 1);
            if (answer == Answer::RestCut)
                site.script("POST", restCreate, cut(Reply::json(R"({"issueKey":"SD-8"})", 201), false), 1);
            if (answer == Answer::WebDrop || answer == Answer::RestDrop)
                site.script("POST", answer == Answer::WebDrop ? kPhotoWebForm : restCreate, Reply{.drop = true}, 1);
            if (answer == Answer::WebCut)
                site.script("POST", kPhotoWebForm, cut(Reply::json(R"({"issueKey":"SD-7","issueId":"10107"})"), false), 1);
            const bool uploading = answer == Answer::Uploading;
            const std::string held = uploading ? upload : restOnItsWay ? restCreate : kPhotoWebForm;
            if (hangs) {
                Reply hanging;
                hanging.hang = true;
                site.script("POST", held, hanging, 1);
            } else {
                site.hold("POST", held);
            }
            CreateFields *screen = openWithAPhoto();
            ASSERT_TRUE(screen);
            screen->setTitle(QStringLiteral("Report damage"));
            if (uploading) {
                // A document the site does not hold yet goes up first, on Create.
                QFile document(files.filePath(QStringLiteral("receipt.txt")));
                ASSERT_TRUE(document.open(QIODevice::WriteOnly));
                document.write("receipt");
                document.close();
                CreateAttachmentObject item;
                item.objectAny = QVariant(QUrl::fromLocalFile(document.fileName()));
                item.objectType = QStringLiteral("document");
                item.isRemote = false;
                item.fileName = QStringLiteral("receipt.txt");
                qobject_cast<AttachmentFieldRecord *>(screen->attachmentView.get())->addItem(item);
            }
            RequestWrites *writes = RequestWrites::session();
            ASSERT_TRUE(writes);
            pressCreate(screen);
            ASSERT_TRUE(QTest::qWaitFor([&] { return site.requestsTo(held).size() == 1; }, 10000));
            EXPECT_EQ(writes->running(), 1);

            QPointer<CreateFields> form(screen);
            switch (leave) {
            case Leave::Back:
                ASSERT_TRUE(UiDriver::click(navigation->navigationBar()->backButton()));
                break;
            case Leave::Rebuild:
                window->setRootViewController(new platform::NavigationController(new platform::ViewController));
                break;
            }
            ASSERT_TRUE(QTest::qWaitFor([&] { return form.isNull(); }, 5000)) << "the form has gone";
            if (!hangs)
                site.release("POST", held);
            // A post the site never answers ends as its time runs out.
            ASSERT_TRUE(hangs ? waitOutTheCreationLimit(held, [&] { return writes->running() == 0; })
                              : QTest::qWaitFor([&] { return writes->running() == 0; }, 10000))
                << "no write is left running";
            EXPECT_EQ(site.requestsTo(kPhotoWebForm).size(), uploading ? 0u : 1u) << "the site receives the form once, if sent";
            EXPECT_EQ(site.requestsTo(restCreate).size(), refusedFirst ? 1u : 0u);

            // Told in the banner, as no screen shows the creation.
            platform::Banner *said = nullptr;
            ASSERT_TRUE(QTest::qWaitFor([&] {
                said = window->findChild<platform::Banner *>(QStringLiteral("requestWriteBanner"));
                return said && said->isVisible();
            }, 5000));
            const bool made = answer == Answer::Made;
            const char *expected = made                        ? "writeDone"
                                   : uploading                   ? "createNotSent"
                                   : answer == Answer::Refused ? "writeRefused"
                                                               : "writeNoAnswer";
            EXPECT_EQ(said->title(), text(expected));
            EXPECT_EQ(said->subtitle(), made || uploading         ? QString()
                                        : answer == Answer::Refused ? QStringLiteral("Summary is too long")
                                                                    : text("createOutcomeUnknown"));
            EXPECT_EQ(alert(), nullptr) << "nothing opens over the screen the user went to";
            if (made) {
                EXPECT_EQ(said->action(), nullptr) << "a made request leaves nothing to send again";
                continue;
            }

            // The banner's button, reached from the keyboard, opens the form again with what
            // the user gave it; so does the request type, opened as the list opens it.
            QPushButton *again = said->action();
            ASSERT_TRUE(again);
            EXPECT_TRUE(again->isVisible());
            EXPECT_TRUE(again->focusPolicy() & Qt::TabFocus);
            again->setFocus(Qt::TabFocusReason);
            EXPECT_EQ(UiDriver::focusedButtonName(), text("openFormAgain")) << "named for a screen reader";
            CreateFields *reopened = nullptr;
            if (leave == Leave::Back) {
                QTest::keyClick(again, Qt::Key_Space);
                ASSERT_TRUE(QTest::qWaitFor([&] {
                    reopened = window->findChild<CreateFields *>();
                    return reopened && reopened->view()->isVisible();
                }, 5000)) << "the form opens again";
                EXPECT_EQ(reopened->title(), QStringLiteral("Report damage"));
                EXPECT_EQ(reopened->requestTypeId, QStringLiteral("7"));
            } else {
                reopened = open();
            }
            countBuilds(reopened);
            ASSERT_TRUE(waitBuilt(reopened, builds + 1));
            EXPECT_EQ(shownText(reopened, QStringLiteral("summary")), QStringLiteral("Broken screen"));
            auto *files = qobject_cast<AttachmentFieldRecord *>(reopened->attachmentView.get());
            ASSERT_TRUE(files);
            ASSERT_EQ(files->collectionViewContentArray.size(), uploading ? 2 : 1);
            EXPECT_TRUE(std::any_of(files->collectionViewContentArray.cbegin(), files->collectionViewContentArray.cend(),
                                    [](const CreateAttachmentObject &file) { return file.tempId == QStringLiteral("temp-1"); }))
                << "the file the site holds is there with its id";
            const std::size_t sent = uploading ? 0u : 1u;
            EXPECT_EQ(site.requestsTo(kPhotoWebForm).size(), sent) << "nothing is sent again by itself";
            // Sent again by the user, it goes whole, the file the site holds too.
            pressCreate(reopened);
            ASSERT_TRUE(QTest::qWaitFor([&] { return site.requestsTo(kPhotoWebForm).size() == sent + 1; }, 10000));
            const testsite::RecordedRequest resent = site.requestsTo(kPhotoWebForm)[sent];
            EXPECT_EQ(formValue(resent, "summary"), "Broken screen");
            std::vector<std::string> ids;
            for (const auto &[key, value] : testsite::UrlText::formFields(resent.body))
                if (key == "filetoconvert")
                    ids.push_back(value);
            EXPECT_EQ(ids.size(), uploading ? 2u : 1u) << "every file goes with it";
            EXPECT_NE(std::find(ids.begin(), ids.end(), "temp-1"), ids.end());
            ASSERT_TRUE(QTest::qWaitFor([&] { return writes->running() == 0; }, 10000));
        }
    window->setRootViewController(new platform::ViewController);
}

// Two forms of one request type left while both their creations are on their way, both
// then refused: each banner's button opens the form with what its own form held.
TEST_F(CreateFieldsSubmissionUiTest, EachLeftCreationsBannerOpensItsOwnForm)
{
    window->setRootViewController(new platform::NavigationController(new platform::ViewController));
    const QStringList summaries = {QStringLiteral("First jam"), QStringLiteral("Second jam")};
    site.script("POST", kWebForm, htmlPage(), 2);
    // The site's words name the summary refused, so each banner tells whose form it offers.
    site.route("POST", kRestCreate, [](const testsite::RecordedRequest &request) {
        const QString summary = bodyOf(request)["requestFieldValues"]["summary"].stringValue();
        return Reply::json(platform::Json::object().set("errorMessage", platform::Json(summary)).dump().toStdString(), 400);
    });
    site.hold("POST", kWebForm);
    for (const QString &summary : summaries) {
        SCOPED_TRACE(summary.toStdString());
        CreateFields *screen = open();
        countBuilds(screen);
        ASSERT_TRUE(waitBuilt(screen, builds + 1));
        EXPECT_EQ(shownText(screen, QStringLiteral("summary")), QString()) << "the first may yet be made";
        ASSERT_TRUE(typeInto(screen, QStringLiteral("summary"), summary));
        pressCreate(screen);
        const int held = int(summaries.indexOf(summary)) + 1;
        ASSERT_TRUE(QTest::qWaitFor([&] { return site.heldAnswers("POST", kWebForm) == held; }, 10000));
        QPointer<CreateFields> form(screen);
        ASSERT_TRUE(UiDriver::click(navigation->navigationBar()->backButton()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.isNull(); }, 5000));
        bool gone = false;
        navigation->dismiss(false, [&] { gone = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return gone; }));
    }
    site.release("POST", kWebForm);
    ASSERT_TRUE(QTest::qWaitFor([&] { return RequestWrites::session()->running() == 0; }, 10000));
    QList<QPointer<platform::Banner>> banners = {nullptr, nullptr};
    for (platform::Banner *said : window->findChildren<platform::Banner *>(QStringLiteral("requestWriteBanner")))
        if (summaries.contains(said->subtitle()))
            banners[summaries.indexOf(said->subtitle())] = said;
    auto *stack = qobject_cast<platform::NavigationController *>(window->rootViewController());
    ASSERT_TRUE(stack);
    for (int i : {1, 0}) {
        SCOPED_TRACE(summaries[i].toStdString());
        ASSERT_TRUE(banners[i] && banners[i]->action());
        QTest::keyClick(banners[i]->action(), Qt::Key_Space);
        auto *reopened = qobject_cast<CreateFields *>(stack->topViewController());
        ASSERT_TRUE(reopened);
        countBuilds(reopened);
        ASSERT_TRUE(waitBuilt(reopened, builds + 1));
        EXPECT_EQ(shownText(reopened, QStringLiteral("summary")), summaries[i]);
        stack->popViewController(false);
    }
    window->setRootViewController(new platform::ViewController);
}

// The new request's screen is made at once and presented on the next turn: a form that
// goes in between takes the screen it made with it, instead of leaving it to no one.
TEST_F(CreateFieldsSubmissionUiTest, AFormGoneBeforeItsNewRequestOpensLeavesNoScreenBehind)
{
    platform::Device::setIdiomOverride(platform::Device::Idiom::Phone);
    const auto anyIdiom = qScopeGuard([] { platform::Device::setIdiomOverride(std::nullopt); });
    bool built = false;
    QPointer<platform::ViewController> made;
    // Put back by the next test's set-up.
    ShellRoutes::installDetailsBuilder([&](const QString &, const QString &, const QString &) {
        built = true;
        auto *screen = new platform::ViewController;
        made = screen;
        return static_cast<platform::ViewController *>(screen);
    });
    CreateFields *form = openFilled();
    QPointer<CreateFields> guard(form);
    QObject listener;
    // Told before the form asks for the presentation: what this asks for runs first.
    QObject::connect(form, &CreateFields::requestCreated, &listener, [&](const QString &) {
        QMetaObject::invokeMethod(
            &listener,
            [&] {
                navigation->popViewController(false);
                delete guard.data();
            },
            Qt::QueuedConnection);
    });
    pressCreate(form);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !guard; }, 10000));
    ASSERT_TRUE(built) << "the request was created and its screen made";
    EXPECT_TRUE(QTest::qWaitFor([&] { return made.isNull(); }, 2000)) << "the screen went with its form";
    delete made.data();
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
    EXPECT_EQ(RequestWrites::session()->running(), 0) << "nothing is on its way to hold a sign-out";
    EXPECT_TRUE(screen->createButton->isEnabled());
    EXPECT_EQ(shownText(screen, QStringLiteral("summary")), QStringLiteral("Printer jams"));
}

// A creation that ends on its own form is told there (the new request opens, or an alert
// says what stopped it): the app's banner, which speaks for a form gone, says nothing, least
// of all that the site refused what never reached it.
TEST_F(CreateFieldsSubmissionUiTest, ACreationEndedOnItsOwnFormIsNotSaidInTheBanner)
{
    enum class End { Unsendable, Refused, Made };
    const std::pair<End, const char *> ends[] = {
        {End::Unsendable, "a value that cannot be sent"}, {End::Refused, "both posts refused"}, {End::Made, "made"}};
    for (const auto &[end, name] : ends) {
        SCOPED_TRACE(name);
        site.clearRequests();
        if (end == End::Refused) {
            site.script("POST", kWebForm, htmlPage(), 1);
            site.script("POST", kRestCreate, Reply::json(R"({"errorMessage":"Summary is too long"})", 400), 1);
        }
        CreateFields *screen = openFilled();
        ASSERT_TRUE(screen);
        if (end == End::Unsendable)
            ASSERT_TRUE(typeInto(screen, QStringLiteral("customfield_10033"), QStringLiteral("twelve")));
        pressCreate(screen);
        if (end == End::Made)
            ASSERT_TRUE(waitDetails(screen));
        else
            ASSERT_TRUE(waitAlert());
        EXPECT_EQ(RequestWrites::session()->running(), 0);
        EXPECT_EQ(site.requestsTo(kWebForm).size(), end == End::Unsendable ? 0u : 1u);
        EXPECT_EQ(window->findChild<platform::Banner *>(QStringLiteral("requestWriteBanner")), nullptr);
        if (alert()) {
            ASSERT_TRUE(UiDriver::clickText(alert()->view(), text("ok")));
            ASSERT_TRUE(QTest::qWaitFor([&] { return alert() == nullptr; }));
        }
        bool gone = false;
        navigation->dismiss(false, [&] { gone = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return gone; }));
    }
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

// An edit saved, then Back before the answer: the edit is the session's, so it reaches the
// site once and its end is told by the request's key (the request's screen reads it again);
// refused, the site's words are said in the app's banner, nothing showing the request.
TEST_F(CreateFieldsSubmissionUiTest, AnEditSavedThenLeftEndsOnceAndIsToldByTheRequestsKey)
{
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "saved");
        CreateFields *screen = open(true);
        countBuilds(screen);
        ASSERT_TRUE(waitBuilt(screen, refused ? 2 : 1));
        ASSERT_TRUE(typeInto(screen, QStringLiteral("summary"), QStringLiteral(" jams")));
        site.clearRequests();
        site.hold("POST", kEdit);
        if (refused)
            site.script("POST", kEdit, Reply::json(R"({"errorMessage":"The request is closed"})", 400), 1);
        RequestWrites *writes = RequestWrites::session();
        ASSERT_TRUE(writes);
        std::optional<RequestWrites::Outcome> heard;
        QObject listener;
        QObject::connect(writes, &RequestWrites::settled, &listener, [&](RequestWrite *write) {
            if (write->requestKey() == QStringLiteral("SD-4") && write->kind() == RequestWrites::Kind::Edit)
                heard = write->outcome();
        });
        QPointer<CreateFields> guard(screen);
        pressCreate(screen);
        ASSERT_TRUE(QTest::qWaitFor([&] { return site.heldAnswers("POST", kEdit) == 1; }, 5000));
        navigation->popViewController(false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 5000));
        site.release("POST", kEdit);
        ASSERT_TRUE(QTest::qWaitFor([&] { return heard.has_value(); }, 10000)) << "the request's screens hear it";
        EXPECT_EQ(*heard, refused ? RequestWrites::Outcome::Refused : RequestWrites::Outcome::Done);
        EXPECT_EQ(site.requestsTo(kEdit).size(), 1u);
        EXPECT_EQ(writes->running(), 0);
        auto *said = window->findChild<platform::Banner *>(QStringLiteral("requestWriteBanner"));
        ASSERT_TRUE(said);
        EXPECT_EQ(said->subtitle(), refused ? QStringLiteral("The request is closed") : QString());
        delete said;
        navigation->dismiss(false);
        QTest::qWait(0);
    }
}

// The demo's "VPN access" form (portal 1), which requires a summary and a connection type.
class CreateFieldsDemoRefusalUiTest : public CreateFieldsSubmissionUiTest {
protected:
    void SetUp() override
    {
        CreateFieldsSubmissionUiTest::SetUp();
        portal = QStringLiteral("1");
        requestType = QStringLiteral("14");
    }

    bool choose(CreateFields *screen, const QString &fieldId, int option)
    {
        return chooseOption(screen, fieldId, option);
    }
};

TEST_F(CreateFieldsDemoRefusalUiTest, AnEmptyFormShowsTheSitesRefusalAndAFilledOneOpensWhatWasTyped)
{
    const std::string webForm = "/servicedesk/customer/portal/1/create/14";
    CreateFields *screen = open();
    countBuilds(screen);
    ASSERT_TRUE(waitBuilt(screen));

    pressCreate(screen);
    ASSERT_TRUE(waitAlert());
    EXPECT_EQ(alert()->alertTitle(), text("error"));
    EXPECT_TRUE(alert()->message().contains(QStringLiteral("Summary is required."))) << alert()->message().toStdString();
    EXPECT_TRUE(alert()->message().contains(QStringLiteral("Connection type is required.")));
    EXPECT_EQ(site.requestsTo(webForm).size(), 1u);
    EXPECT_EQ(site.requestsTo(kRestCreate).size(), 1u);
    EXPECT_EQ(shownDetails(screen), nullptr) << "nothing was created";
    EXPECT_TRUE(screen->createButton->isEnabled());
    alert()->triggerAction(text("ok"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return alert() == nullptr; }, 3000));

    ASSERT_TRUE(typeInto(screen, QStringLiteral("summary"), QStringLiteral("VPN from the hotel")));
    ASSERT_TRUE(choose(screen, QStringLiteral("customfield_10040"), 2));
    pressCreate(screen);
    ASSERT_TRUE(waitDetails(screen));
    EXPECT_EQ(site.requestsTo(webForm).size(), 2u);
    EXPECT_EQ(site.requestsTo(kRestCreate).size(), 1u) << "the web form took it: one request";
    Details *details = shownDetails(screen);
    EXPECT_EQ(details->issueKey, QStringLiteral("SD-7"));
    const QStringList expected{QStringLiteral("VPN from the hotel"), QStringLiteral("VPN access"),
                               QStringLiteral("Hotel or guest network")};
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QStringList shown = UiDriver::visibleTexts(details->view());
            return std::all_of(expected.begin(), expected.end(), [&](const QString &t) { return shown.contains(t); });
        },
        10000))
        << UiDriver::visibleTexts(details->view()).join(u'|').toStdString();
}

// What the form shows, row by row as a user sees it: the texts, and each title's font and
// place (a filled field's title sits higher and smaller than an empty one's).
QStringList formLook(CreateFields *screen)
{
    QWidget *viewport = screen->scrollView->viewport();
    QStringList look = UiDriver::visibleTexts(viewport);
    for (FieldChrome *chrome : viewport->findChildren<FieldChrome *>())
        if (chrome->isVisible())
            look.append(chrome->labelTitle()->text() + u'@' + chrome->labelTitle()->font().toString() + u'@'
                        + QString::number(chrome->labelTitleTop()));
    look.sort();
    return look;
}

TEST_F(CreateFieldsDemoRefusalUiTest, BackFromANewRequestTheFormIsTheFreshFormDrawnAlike)
{
    CreateFields *screen = open();
    countBuilds(screen);
    ASSERT_TRUE(waitBuilt(screen));
    QTest::qWait(50);
    const QStringList fresh = formLook(screen);

    ASSERT_TRUE(typeInto(screen, QStringLiteral("summary"), QStringLiteral("VPN from the hotel")));
    ASSERT_TRUE(choose(screen, QStringLiteral("customfield_10040"), 2));
    pressCreate(screen);
    ASSERT_TRUE(waitDetails(screen));
    screen->presentedViewController()->dismiss(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->presentedViewController() == nullptr; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return formLook(screen) == fresh; }, 5000))
        << "fresh: " << fresh.join(u'|').toStdString() << "\nnow:   " << formLook(screen).join(u'|').toStdString();
    EXPECT_FALSE(screen->commonCreateFunc->paramArrayWithWebApi.contains("summary"));
    EXPECT_FALSE(screen->commonCreateFunc->paramArrayWithWebApi.contains("customfield_10040"));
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
