#include "DetailsCommentFixture.h"

namespace {

using testsite::AttachmentUploadRoutes;
using testsite::FakeSite;
using testsite::RecordedRequest;
using testsite::Reply;

TEST_F(DetailsCommentTest, ATypedCommentIsPostedAndShowsInTheStreamOnceTheBoxHasGone)
{
    EXPECT_EQ(box->commentTextView()->placeholderText(), text("addCommentPlaceHolder"));
    EXPECT_EQ(box->submitButton()->text(), text("submit"));
    EXPECT_FALSE(box->attachmentView()->isVisible());
    ASSERT_TRUE(UiDriver::type(box->commentTextView(), QStringLiteral("hi")));
    site.clearRequests();
    ASSERT_TRUE(UiDriver::click(box->submitButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return box.isNull() && detailLoads() == 1
                                             && !details->activityIndicatorView->isAnimating(); }, 10000));
    // A comment without files goes by the site's comment call: the attach call, which this
    // once went to, refuses a body without files.
    const auto posts = site.requestsTo(kComment);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].method, "POST");
    EXPECT_EQ(bodyOf(posts[0]), nlohmann::json::parse(R"({"body":"hi","public":true})"));
    EXPECT_TRUE(site.requestsTo(kAttach).empty());
    EXPECT_TRUE(site.requestsTo(kUpload).empty());
    EXPECT_EQ(details->segmentController->selectedSegmentIndex(), 1);
    EXPECT_EQ(details->navigationItem()->title(), QStringLiteral("DESK-1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shownComments().isEmpty(); }, 5000));
    EXPECT_EQ(shownComments().last(), QStringLiteral("hi"));
}

TEST_F(DetailsCommentTest, NeitherTextNorFileSendsNothingButSpacesAreAComment)
{
    site.clearRequests();
    ASSERT_TRUE(UiDriver::click(box->submitButton()));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alert()->alertTitle(), text("enterValue"));
    EXPECT_TRUE(site.requests().empty());
    EXPECT_TRUE(box->submitButton()->isEnabled());
    ASSERT_TRUE(UiDriver::clickText(alert()->view(), text("ok")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return alert() == nullptr; }));

    ASSERT_TRUE(UiDriver::type(box->commentTextView(), QStringLiteral("  ")));
    ASSERT_TRUE(UiDriver::click(box->submitButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.requestsTo(kComment).size() == 1u; }, 10000));
    EXPECT_EQ(bodyOf(site.requestsTo(kComment)[0])["body"], "  ");
}

TEST_F(DetailsCommentTest, AFileAloneGoesUpFirstThenIsAttachedWithAnEmptyComment)
{
    ASSERT_TRUE(attach(QStringLiteral("notes.txt")));
    EXPECT_TRUE(box->attachmentView()->isVisible());
    // The button opens the menu every time; the field stays.
    ASSERT_TRUE(UiDriver::click(box->buttonAttachment()));
    ASSERT_TRUE(QTest::qWaitFor([this] { return sheet() != nullptr; }, 5000));
    ASSERT_TRUE(UiDriver::clickText(alert()->view(), text("cancel")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return alert() == nullptr; }));
    EXPECT_TRUE(box->attachmentView()->isVisible());

    site.clearRequests();
    ASSERT_TRUE(UiDriver::click(box->submitButton()));
    EXPECT_FALSE(box->submitButton()->isEnabled()) << "one send at a time";
    ASSERT_TRUE(QTest::qWaitFor([&] { return box.isNull(); }, 10000));
    const auto uploads = site.requestsTo(kUpload);
    ASSERT_EQ(uploads.size(), 1u);
    const auto posts = site.requestsTo(kAttach);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(bodyOf(posts[0]), nlohmann::json::parse(
                                    R"({"temporaryAttachmentIds":["t1"],"public":true,"additionalComment":{"body":""}})"));
}

// With its attachment field showing, the box has two controls that add files: a screen
// reader tells them apart by their names, as it does every control of the box.
TEST_F(DetailsCommentTest, EveryControlOfTheBoxHasANameOfItsOwn)
{
    ASSERT_TRUE(attach(QStringLiteral("notes.txt")));
    ASSERT_TRUE(box->attachmentView()->isVisible());
    QStringList names;
    const std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *iface) {
        if (!iface || iface->state().invisible)
            return;
        QAccessibleActionInterface *actions = iface->actionInterface();
        if (actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
            names << iface->text(QAccessible::Name);
        for (int i = 0; i < iface->childCount(); ++i)
            walk(iface->child(i));
    };
    walk(QAccessible::queryAccessibleInterface(box.data()));
    EXPECT_TRUE(names.contains(text("attachToComment"))) << names.join(u", ").toStdString();
    EXPECT_TRUE(names.contains(text("addAttachment"))) << names.join(u", ").toStdString();
    QStringList once = names;
    once.removeDuplicates();
    EXPECT_EQ(once.size(), names.size()) << names.join(u", ").toStdString();
}

TEST_F(DetailsCommentTest, BackWhileACommentIsOnItsWayClosesTheBoxAndTheCommentShowsOnceAfterTheReload)
{
    struct Moment {
        const char *what;
        bool fileSlow;     // the file is still going up when Back is pressed
        bool commentSlow;  // the site has the comment but has not answered yet
    };
    for (const Moment &c : {Moment{"the file still going up", true, false}, Moment{"the comment being posted", false, true}}) {
        SCOPED_TRACE(c.what);
        if (!box) {
            ASSERT_TRUE(choose(text("addComment")));
            box = details->viewComment;
        }
        ASSERT_TRUE(box);
        const int delayMs = 800;
        site.routePrefix("POST", "/rest/servicedeskapi/servicedesk/",
                         [c, delayMs](FakeSite &self, const RecordedRequest &request) {
                             Reply reply = AttachmentUploadRoutes::keepTemporaryFile(self, request);
                             reply.delayMs = c.fileSlow ? delayMs : 0;
                             return reply;
                         });
        site.route("POST", kAttach, [c, delayMs](FakeSite &self, const RecordedRequest &request) {
            // The site keeps the comment at once; its answer comes late.
            Reply reply = AttachmentUploadRoutes::attach(self, request, "10010");
            reply.delayMs = c.commentSlow ? delayMs : 0;
            return reply;
        });
        ASSERT_TRUE(attach(QStringLiteral("notes.txt")));
        const QString comment = QString::fromLatin1(c.what);
        ASSERT_TRUE(UiDriver::type(box->commentTextView(), comment));
        site.clearRequests();
        ASSERT_TRUE(UiDriver::click(box->submitButton()));
        const std::string &seen = c.fileSlow ? kUpload : kAttach;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !site.requestsTo(seen).empty(); }, 5000));

        // Back closes the box, not the send.
        details->navigationItem()->leftBarButtonItem()->trigger();
        EXPECT_FALSE(details->isCommentBoxOpen());
        EXPECT_FALSE(box && box->isVisible());

        ASSERT_TRUE(QTest::qWaitFor([&] { return box.isNull() && detailLoads() == 1
                                                 && !details->activityIndicatorView->isAnimating(); }, 10000))
            << "the screen reads the request again once the comment is there";
        EXPECT_EQ(site.requestsTo(kUpload).size(), 1u);
        ASSERT_EQ(site.requestsTo(kAttach).size(), 1u) << "posted once";
        EXPECT_EQ(bodyOf(site.requestsTo(kAttach)[0])["additionalComment"]["body"], comment.toStdString());
        EXPECT_EQ(details->segmentController->selectedSegmentIndex(), 1);
        const auto shownOnce = [&] {
            const QStringList shown = shownComments();
            return std::count_if(shown.cbegin(), shown.cend(), [&](const QString &t) { return t.startsWith(comment); }) == 1;
        };
        ASSERT_TRUE(QTest::qWaitFor(shownOnce, 5000)) << shownComments().join(QStringLiteral(" | ")).toStdString();
    }
}

TEST_F(DetailsCommentTest, ARefusedCommentIsSaidAndTheBoxKeepsItsTextAndFiles)
{
    site.script("POST", kAttach, Reply::json(R"({"errorMessage":"Comments are closed"})", 500));
    ASSERT_TRUE(attach(QStringLiteral("notes.txt")));
    ASSERT_TRUE(UiDriver::type(box->commentTextView(), QStringLiteral("Still broken")));
    ASSERT_TRUE(UiDriver::click(box->submitButton()));
    ASSERT_TRUE(waitForAlert());
    EXPECT_FALSE(details->activityIndicatorView->isAnimating());
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->submitButton()->isEnabled());
    EXPECT_EQ(box->commentTextView()->toPlainText(), QStringLiteral("Still broken"));
    EXPECT_EQ(box->addAttachmentView->collectionViewContentArray.size(), 1);
    EXPECT_EQ(details->navigationItem()->title(), text("addComment"));
    EXPECT_EQ(detailLoads(), 1u) << "only the first load";
}

// The send belongs to the session, not to the screen: however the screen goes, the comment
// and its file reach the site once, and the request's screen opened meanwhile reads the
// request again when the comment has landed, showing it.
TEST_F(DetailsCommentTest, ACommentOnItsWayReachesTheSiteOnceWhicheverWayItsScreenGoes)
{
    struct Case {
        const char *what;
        Way way;
    };
    for (const Case &c : {Case{"a drag from the left edge", Way::EdgeDrag},
                          Case{"the screen let go with the window's root", Way::Replaced}}) {
        SCOPED_TRACE(c.what);
        if (!details) {
            details = load(QStringLiteral("DESK-1"), QStringLiteral("1"));
            ASSERT_TRUE(choose(text("addComment")));
            box = details->viewComment;
        }
        ASSERT_TRUE(attach(QStringLiteral("notes.txt")));
        const QString comment = QString::fromLatin1(c.what);
        ASSERT_TRUE(UiDriver::type(box->commentTextView(), comment));
        site.clearRequests();
        site.hold("POST", kUpload);
        ASSERT_TRUE(UiDriver::click(box->submitButton()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return site.heldAnswers("POST", kUpload) == 1; }, 5000));

        leave(c.way);
        ASSERT_FALSE(HasFatalFailure());
        details = load(QStringLiteral("DESK-1"), QStringLiteral("1"));
        ASSERT_EQ(detailLoads(), 1u);
        site.release("POST", kUpload);

        ASSERT_TRUE(QTest::qWaitFor([&] { return detailLoads() == 2 && !details->activityIndicatorView->isAnimating(); },
                                    10000))
            << "the request's screen reads it again once the comment is there";
        EXPECT_EQ(site.requestsTo(kUpload).size(), 1u);
        ASSERT_EQ(site.requestsTo(kAttach).size(), 1u) << "posted once";
        const auto body = bodyOf(site.requestsTo(kAttach)[0]);
        EXPECT_EQ(body["additionalComment"]["body"], comment.toStdString());
        EXPECT_EQ(body["temporaryAttachmentIds"].size(), 1u);
        ASSERT_TRUE(UiDriver::clickText(details->segmentController, text("activities")));
        const auto shown = [&] {
            const QStringList texts = shownComments();
            return std::count_if(texts.cbegin(), texts.cend(), [&](const QString &t) { return t.startsWith(comment); }) == 1;
        };
        ASSERT_TRUE(QTest::qWaitFor(shown, 5000)) << shownComments().join(QStringLiteral(" | ")).toStdString();
        ASSERT_TRUE(choose(text("addComment")));
        EXPECT_TRUE(details->viewComment->commentTextView()->toPlainText().isEmpty()) << "nothing is left to send again";
        leave(Way::Replaced);
        ASSERT_FALSE(HasFatalFailure());
    }
}

// A send refused after its screen has gone is not lost: the request's next screen opens on
// the box with the text and the file, says so, and sends them again without the file going
// up a second time.
TEST_F(DetailsCommentTest, ACommentRefusedAfterItsScreenWentIsBackInTheBoxOfTheRequestsNextScreen)
{
    ASSERT_TRUE(attach(QStringLiteral("notes.txt")));
    ASSERT_TRUE(UiDriver::type(box->commentTextView(), QStringLiteral("Still broken")));
    site.clearRequests();
    site.hold("POST", kUpload);
    ASSERT_TRUE(UiDriver::click(box->submitButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.heldAnswers("POST", kUpload) == 1; }, 5000));
    leave(Way::EdgeDrag);
    ASSERT_FALSE(HasFatalFailure());
    site.script("POST", kAttach, Reply::json(R"({"errorMessage":"Comments are closed"})", 500), 1);
    site.release("POST", kUpload);
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.requestsTo(kAttach).size() == 1u && RequestWrites::session()->running() == 0; },
                                10000));

    details = load(QStringLiteral("DESK-1"), QStringLiteral("1"));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alert()->alertTitle(), text("commentNotSent"));
    ASSERT_TRUE(UiDriver::clickText(alert()->view(), text("ok")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return alert() == nullptr; }));
    ASSERT_TRUE(details->isCommentBoxOpen());
    box = details->viewComment;
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->commentTextView()->toPlainText(), QStringLiteral("Still broken"));
    EXPECT_EQ(box->addAttachmentView->collectionViewContentArray.size(), 1);
    EXPECT_TRUE(box->submitButton()->isEnabled());

    const std::size_t loads = detailLoads();
    ASSERT_TRUE(UiDriver::click(box->submitButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return box.isNull() && detailLoads() == loads + 1; }, 10000));
    EXPECT_EQ(site.requestsTo(kUpload).size(), 1u) << "the file went up once";
    ASSERT_EQ(site.requestsTo(kAttach).size(), 2u);
    EXPECT_EQ(bodyOf(site.requestsTo(kAttach)[1])["additionalComment"]["body"], "Still broken");
}

// A comment typed but not sent stays with the request when the window is rebuilt (as a
// language switch rebuilds it): the request's box holds it again.
TEST_F(DetailsCommentTest, ATypedCommentOutlivesTheWindowsRebuild)
{
    ASSERT_TRUE(UiDriver::type(box->commentTextView(), QStringLiteral("Half a thought")));
    leave(Way::Replaced);
    ASSERT_FALSE(HasFatalFailure());
    details = load(QStringLiteral("DESK-1"), QStringLiteral("1"));
    EXPECT_FALSE(details->isCommentBoxOpen()) << "nothing failed: the box opens when asked for";
    ASSERT_TRUE(choose(text("addComment")));
    ASSERT_TRUE(details->viewComment);
    EXPECT_TRUE(details->viewComment->isVisible());
    EXPECT_EQ(details->viewComment->commentTextView()->toPlainText(), QStringLiteral("Half a thought"));
    EXPECT_TRUE(site.requestsTo(kAttach).empty());
    EXPECT_TRUE(site.requestsTo(kComment).empty());
}

// While the comment's files go up, the box's own clip button rests with the field's add
// buttons: a file cannot slip into the list under the walk. The site gets each file once,
// each id once, and the request lists the file the comment went with.
TEST_F(DetailsCommentTest, NoFileSlipsInWhileTheCommentsFilesGoUpAndEachGoesOnce)
{
    ASSERT_TRUE(attach(QStringLiteral("lunch.txt")));
    ASSERT_TRUE(UiDriver::type(box->commentTextView(), QStringLiteral("Receipts")));
    QFile train(folder.filePath(QStringLiteral("train.txt")));
    ASSERT_TRUE(train.open(QIODevice::WriteOnly));
    train.write("ticket");
    train.close();
    site.clearRequests();
    site.hold("POST", kUpload);
    ASSERT_TRUE(UiDriver::click(box->submitButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.heldAnswers("POST", kUpload) == 1; }, 5000));

    EXPECT_FALSE(box->buttonAttachment()->isEnabled()) << "the clip button rests while the files go up";
    // Pressed anyway, as a user would: when a menu opens, the second file is chosen in it.
    picker.answers.push_back({train.fileName()});
    const bool opened = UiDriver::click(box->buttonAttachment()) && QTest::qWaitFor([this] { return sheet() != nullptr; }, 500);
    EXPECT_FALSE(opened) << "no add menu during the upload";
    if (opened) {
        const int row = int(titles(sheet()).indexOf(text("document")));
        ASSERT_GE(row, 0);
        ASSERT_TRUE(UiDriver::click(sheet()->tableView()->cellForRow({0, row})));
        (void)QTest::qWaitFor([&] { return box->addAttachmentView->collectionViewContentArray.size() == 2; }, 2000);
    }
    site.release("POST", kUpload);
    ASSERT_TRUE(QTest::qWaitFor([&] { return box.isNull() && detailLoads() == 1; }, 10000));

    std::vector<std::string> sent;
    for (const RecordedRequest &upload : site.requestsTo(kUpload))
        for (const auto &part : AttachmentUploadRoutes::partsOf(upload))
            sent.push_back(part.fileName);
    EXPECT_EQ(sent, std::vector<std::string>{"lunch.txt"}) << "each file once";
    const auto posts = site.requestsTo(kAttach);
    ASSERT_EQ(posts.size(), 1u);
    const auto ids = bodyOf(posts[0])["temporaryAttachmentIds"];
    EXPECT_EQ(ids, nlohmann::json::parse(R"(["t1"])")) << "each id once";
    std::vector<std::string> listed;
    for (const auto &file : AttachmentUploadRoutes::filesOf(site, "10010"))
        listed.push_back(file.file.fileName);
    EXPECT_EQ(listed, std::vector<std::string>{"lunch.txt"}) << "the request has the file the comment went with";
}

// A file stopped on its way is still the comment's: nothing is posted without it, the box
// keeps the text and the file, and the next send, by Submit (pressed twice) or by the
// field's retry, takes the file up again and posts the comment once with the text the box
// shows then. While the comment goes its text rests, so nothing typed meanwhile is lost
// with the box.
TEST_F(DetailsCommentTest, AfterCancelTheNextSendPostsOnceWithTheStoppedFileAndTheTextAsShown)
{
    struct Case {
        const char *what;
        bool bySubmit;
    };
    for (const Case &c : {Case{"Submit pressed twice", true}, Case{"the field's retry", false}}) {
        SCOPED_TRACE(c.what);
        if (!box) {
            ASSERT_TRUE(choose(text("addComment")));
            box = details->viewComment;
        }
        ASSERT_TRUE(attach(QStringLiteral("lunch.txt")));
        ASSERT_TRUE(UiDriver::type(box->commentTextView(), QStringLiteral("Receipts")));
        site.clearRequests();
        site.script("POST", kUpload, Reply{.hang = true}, 1);
        ASSERT_TRUE(UiDriver::click(box->submitButton()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return site.requestsTo(kUpload).size() == 1u; }, 5000));
        ASSERT_TRUE(fileRow());
        AttachmentCell *going = fileRow()->cells().at(0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return going->cancelButton()->isVisible(); }, 5000));
        QTest::keyClicks(box->commentTextView(), QStringLiteral(" now"));
        EXPECT_EQ(box->commentTextView()->toPlainText(), QStringLiteral("Receipts")) << "the text rests while it goes";

        ASSERT_TRUE(UiDriver::click(going->cancelButton()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return box->submitButton()->isEnabled(); }, 5000));
        EXPECT_TRUE(site.requestsTo(kAttach).empty()) << "nothing posted without the stopped file";
        EXPECT_TRUE(site.requestsTo(kComment).empty()) << "nor the text alone";
        EXPECT_FALSE(details->activityIndicatorView->isAnimating());
        EXPECT_EQ(box->addAttachmentView->collectionViewContentArray.size(), 1);
        EXPECT_FALSE(box->addAttachmentView->collectionViewContentArray.at(0).tempId);
        EXPECT_TRUE(fileRow()->buttonRetry()->isEnabled());
        ASSERT_TRUE(UiDriver::type(box->commentTextView(), QStringLiteral(" for March")));
        EXPECT_EQ(box->commentTextView()->toPlainText(), QStringLiteral("Receipts for March"));

        const std::size_t loads = detailLoads();
        if (c.bySubmit) {
            ASSERT_TRUE(UiDriver::click(box->submitButton()));
            UiDriver::click(box->submitButton());
        } else {
            ASSERT_TRUE(UiDriver::click(fileRow()->buttonRetry()));
            EXPECT_FALSE(box->submitButton()->isEnabled()) << "one send at a time";
            EXPECT_TRUE(box->commentTextView()->isReadOnly());
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return box.isNull() && detailLoads() == loads + 1; }, 10000));
        EXPECT_EQ(uploadedNames(), (std::vector<std::string>{"lunch.txt", "lunch.txt"}));
        const auto posts = site.requestsTo(kAttach);
        ASSERT_EQ(posts.size(), 1u) << "posted once";
        const auto body = bodyOf(posts[0]);
        EXPECT_EQ(body["additionalComment"]["body"], "Receipts for March");
        EXPECT_EQ(body["temporaryAttachmentIds"].size(), 1u);
        ASSERT_FALSE(AttachmentUploadRoutes::filesOf(site, "10010").empty());
        EXPECT_EQ(AttachmentUploadRoutes::filesOf(site, "10010").back().file.fileName, "lunch.txt");
    }
}

// A sign-out while a comment's files go up ends the comment with the session: the file in
// flight stops, no later file goes, nothing is posted, and nothing of the text is kept for
// a box of the next session.
TEST_F(DetailsCommentTest, ASignOutWhileTheFilesGoUpEndsTheCommentWithTheSession)
{
    ASSERT_TRUE(attach(QStringLiteral("a.txt")));
    ASSERT_TRUE(attach(QStringLiteral("b.txt")));
    ASSERT_TRUE(UiDriver::type(box->commentTextView(), QStringLiteral("Private")));
    site.clearRequests();
    site.hold("POST", kUpload);
    ASSERT_TRUE(UiDriver::click(box->submitButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.heldAnswers("POST", kUpload) == 1; }, 5000));

    CommonLogout::logout(QString::fromStdString(site.url()));
    // The signed-out window lets the request's screen go.
    if (details)
        leave(Way::Replaced);
    ASSERT_FALSE(HasFatalFailure());
    site.release("POST", kUpload);
    QTest::qWait(1500);
    EXPECT_EQ(site.requestsTo(kUpload).size(), 1u) << "no later file went";
    EXPECT_TRUE(site.requestsTo(kAttach).empty());
    EXPECT_TRUE(site.requestsTo(kComment).empty()) << "nor the text without its files";
    ASSERT_TRUE(RequestWrites::session());
    EXPECT_EQ(RequestWrites::session()->kept(QStringLiteral("DESK-1"), RequestWrites::Kind::Comment), nullptr)
        << "the text waits for the next user";
    EXPECT_EQ(RequestWrites::session()->running(), 0);
}

// Stopped and then left (not closed): the request's next screen has the box back with the
// text and the file, and its Submit posts the comment once with the file.
TEST_F(DetailsCommentTest, ACancelledCommentLeftOnItsScreenComesBackWithItsTextAndFile)
{
    ASSERT_TRUE(attach(QStringLiteral("lunch.txt")));
    ASSERT_TRUE(UiDriver::type(box->commentTextView(), QStringLiteral("Receipts")));
    site.clearRequests();
    site.script("POST", kUpload, Reply{.hang = true}, 1);
    ASSERT_TRUE(UiDriver::click(box->submitButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.requestsTo(kUpload).size() == 1u; }, 5000));
    AttachmentCell *going = fileRow()->cells().at(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return going->cancelButton()->isVisible(); }, 5000));
    ASSERT_TRUE(UiDriver::click(going->cancelButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->submitButton()->isEnabled(); }, 5000));
    leave(Way::EdgeDrag);
    ASSERT_FALSE(HasFatalFailure());

    details = load(QStringLiteral("DESK-1"), QStringLiteral("1"));
    if (waitForAlert()) {
        ASSERT_TRUE(UiDriver::clickText(alert()->view(), text("ok")));
        ASSERT_TRUE(QTest::qWaitFor([this] { return alert() == nullptr; }));
    }
    if (!details->isCommentBoxOpen()) {
        ASSERT_TRUE(choose(text("addComment")));
    }
    box = details->viewComment;
    ASSERT_TRUE(box);
    EXPECT_EQ(box->commentTextView()->toPlainText(), QStringLiteral("Receipts"));
    ASSERT_EQ(box->addAttachmentView->collectionViewContentArray.size(), 1);
    EXPECT_TRUE(site.requestsTo(kAttach).empty());
    const std::size_t loads = detailLoads();
    ASSERT_TRUE(UiDriver::click(box->submitButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return box.isNull() && detailLoads() == loads + 1; }, 10000));
    EXPECT_EQ(uploadedNames(), (std::vector<std::string>{"lunch.txt", "lunch.txt"}));
    ASSERT_EQ(site.requestsTo(kAttach).size(), 1u);
    const auto body = bodyOf(site.requestsTo(kAttach)[0]);
    EXPECT_EQ(body["additionalComment"]["body"], "Receipts");
    EXPECT_EQ(body["temporaryAttachmentIds"].size(), 1u);
}

} // namespace
