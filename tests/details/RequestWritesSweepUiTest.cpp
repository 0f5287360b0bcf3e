#include "DetailsCommentFixture.h"

#include "RequestRoutes.h"
#include "details/ApprovalAction.h"
#include "details/Comment.h"
#include "details/CommentDraft.h"
#include "details/DetailMultiItems.h"
#include "details/SharedWithActionSheet.h"
#include "details/TransitionDraft.h"
#include "form/fields/FieldChrome.h"
#include "form/fields/text/TextFieldWidget.h"
#include "form/screen/CreateFields.h"
#include "platform/ui/Banner.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/SRCopyableLabel.h"
#include "session/RequestWrite.h"

#include <QApplication>
#include <QLineEdit>
#include <QShortcut>
#include <QToolButton>

namespace {

using testsite::Reply;

// DESK-1's screens in a phone's window and the session's writes on the request: the ways a
// screen goes while a write is on its way, what a screen and the app's banner say, and what
// the session keeps.
class RequestWritesSweepTest : public DetailsCommentTest {
protected:
    enum class Leave { Back, Escape, EdgeDrag, Rebuild };
    enum class Answer { Success, Refusal, Html, Cut, Hang };

    static const char *nameOf(Leave leave)
    {
        switch (leave) {
        case Leave::Back: return "Back";
        case Leave::Escape: return "Escape";
        case Leave::EdgeDrag: return "edge drag";
        case Leave::Rebuild: return "window rebuilt";
        }
        return "";
    }
    static const char *nameOf(Answer answer)
    {
        switch (answer) {
        case Answer::Success: return "success";
        case Answer::Refusal: return "refusal";
        case Answer::Html: return "an HTML page where JSON is due";
        case Answer::Cut: return "status line then a drop";
        case Answer::Hang: return "a hang";
        }
        return "";
    }

    platform::Banner *banner() const
    {
        const QList<platform::Banner *> shown = window->findChildren<platform::Banner *>();
        for (platform::Banner *b : shown)
            if (b->isVisible())
                return b;
        return nullptr;
    }

    // Every screen, box, alert and banner goes, the request is the sample's again, and the
    // next case starts a session afresh.
    void startAfresh()
    {
        for (platform::Banner *b : window->findChildren<platform::Banner *>())
            delete b;
        QList<QPointer<Details>> screens;
        for (Details *screen : window->findChildren<Details *>())
            screens << screen;
        window->setRootViewController(new platform::ViewController);
        ASSERT_TRUE(QTest::qWaitFor([&] { return std::all_of(screens.cbegin(), screens.cend(), [](const QPointer<Details> &d) { return d.isNull(); }); }, 5000));
        RequestWrites::endSession();
        testsite::RequestRoutes::forgetCustomerChanges(site);
        site.clearScripts();
        details = nullptr;
        box = nullptr;
    }

    // The request's screen goes with the write on its way, by the same way from whatever is on
    // top of it (its comment box, a transition's comment screen, the edit form) down. Escape
    // goes where the keyboard focus is, as the user presses it.
    void leaveBy(Leave way)
    {
        QPointer<Details> gone(details);
        if (way == Leave::Rebuild) {
            leave(Way::Replaced);
            return;
        }
        for (int i = 0; i < 3 && gone; ++i) {
            platform::ViewController *top = gone->navigationController()->topViewController();
            switch (way) {
            case Leave::Back:
                if (top != gone) {
                    ASSERT_TRUE(UiDriver::click(gone->navigationController()->navigationBar()->backButton()));
                } else {
                    // The request screen's own Back closes its box first.
                    top->navigationItem()->leftBarButtonItem()->trigger();
                }
                break;
            case Leave::Escape: {
                QWidget *focus = QApplication::focusWidget();
                ASSERT_TRUE(focus && (focus == top->view() || top->view()->isAncestorOf(focus)))
                    << "the keys are with the screen on top, not with "
                    << (focus ? focus->metaObject()->className() + (u' ' + focus->objectName()).toStdString() : std::string("nothing"));
                QTest::keyClick(focus, Qt::Key_Escape);
                break;
            }
            case Leave::EdgeDrag:
                UiDriver::dragFromLeftEdge(top->view());
                break;
            case Leave::Rebuild:
                break;
            }
            QTest::qWait(0);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }, 5000)) << "the screen has gone";
        details = nullptr;
    }

    // The first screen's box holds "Half a thought"; a second screen of the request, opened
    // beside it, holds "Still broken" with a file, ready to send.
    void openASecondBoxOfTheRequest()
    {
        ASSERT_TRUE(UiDriver::type(box->commentTextView(), QStringLiteral("Half a thought")));
        details = load(QStringLiteral("DESK-1"), QStringLiteral("1"), details->navigationController());
        ASSERT_TRUE(choose(text("addComment")));
        box = details->viewComment;
        ASSERT_TRUE(attach(QStringLiteral("notes.txt")));
        ASSERT_TRUE(UiDriver::type(box->commentTextView(), QStringLiteral("Still broken")));
    }

    QStringList keptTexts(RequestWrites::Kind kind = RequestWrites::Kind::Comment) const
    {
        QStringList texts;
        for (QObject *thing : RequestWrites::session()->keptAll(QStringLiteral("DESK-1"), kind)) {
            if (auto *draft = qobject_cast<CommentDraft *>(thing))
                texts << draft->text;
            if (auto *draft = qobject_cast<TransitionDraft *>(thing))
                texts << draft->text;
        }
        return texts;
    }
};

// Each kind of write the request's screen starts: how the user starts it, the call that
// carries it to the site, and how a screen of the request says that it was refused.
enum class SweptWrite { CommentWithAFile, Comment, Transition, Approve, Decline, Subscription, Share, Removal, Edit };
struct SweptWriteKind {
    const char *name;
    SweptWrite write;
    const char *method;
    std::string path;
    RequestWrites::Kind kind;
    const char *refusedTitle;
};

const SweptWriteKind kSweptWriteKinds[] = {
    {"CommentWithAFile", SweptWrite::CommentWithAFile, "POST", kAttach, RequestWrites::Kind::Comment, "commentNotSent"},
    {"Comment", SweptWrite::Comment, "POST", kComment, RequestWrites::Kind::Comment, "commentNotSent"},
    {"TransitionWithAComment", SweptWrite::Transition, "POST", "/rest/servicedeskapi/request/DESK-1/transition/",
     RequestWrites::Kind::Transition, "errorInTransition"},
    {"Approval", SweptWrite::Approve, "POST", "/rest/servicedeskapi/request/DESK-1/approval/7",
     RequestWrites::Kind::Approval, "error"},
    {"Decline", SweptWrite::Decline, "POST", "/rest/servicedeskapi/request/DESK-1/approval/7",
     RequestWrites::Kind::Approval, "error"},
    {"Subscription", SweptWrite::Subscription, "PUT", "/rest/servicedesk/1/customer/notification/subscription/10010",
     RequestWrites::Kind::Subscription, "error"},
    {"ShareAddingAParticipant", SweptWrite::Share, "PUT", "/rest/servicedesk/1/customer/participants/DESK-1/share",
     RequestWrites::Kind::Share, "error"},
    {"ParticipantRemoval", SweptWrite::Removal, "POST",
     "/rest/servicedesk/1/servicedesk/customer/participant/removeParticipant/DESK-1", RequestWrites::Kind::Participant,
     "error"},
    {"Edit", SweptWrite::Edit, "POST", "/rest/jsdutils/1.0/issue/edit", RequestWrites::Kind::Edit, "error"},
};

void PrintTo(const SweptWriteKind &kind, std::ostream *out) { *out << kind.name; }

class RequestWritesKindSweepTest : public RequestWritesSweepTest,
                                   public ::testing::WithParamInterface<SweptWriteKind> {
protected:
    static bool carriesText(SweptWrite write)
    {
        return write == SweptWrite::CommentWithAFile || write == SweptWrite::Comment || write == SweptWrite::Transition;
    }

    // What the request's actions offer for its notifications.
    static QStringList offeredSubscription(Details *screen)
    {
        QStringList names;
        for (const DefaultDataHolder &row : screen->modelArray)
            if (row.key.value_or(QString()).contains(QStringLiteral("subscribe-notification")))
                names << row.name.value_or(QString());
        return names;
    }

    template <class Row>
    static Row *rowOf(Details *screen)
    {
        for (QWidget *row : screen->detailStackView->arrangedSubviews())
            if (auto *found = qobject_cast<Row *>(row))
                return found;
        return nullptr;
    }

    DetailMultiItems *participants(Details *screen) const
    {
        for (DetailMultiItems *block : screen->detailStackView->findChildren<DetailMultiItems *>())
            if (block->labelFieldTitle()->text() == text("sharedWith"))
                return block;
        return nullptr;
    }

    SharedWithActionSheet *sharePicker() const
    {
        return alert() ? qobject_cast<SharedWithActionSheet *>(alert()->contentViewController()) : nullptr;
    }

    // The request's edit form, opened from its screen's actions once it has laid out, and its
    // summary field ready to type in.
    void openEditsSummary(TextFieldWidget *&summary)
    {
        platform::NavigationController *navigation = details->navigationController();
        ASSERT_TRUE(choose(text("editRequest")));
        services->clock().advance(Details::editPushDelayMs);
        auto *editor = qobject_cast<CreateFields *>(navigation->topViewController());
        ASSERT_TRUE(editor);
        ASSERT_TRUE(QTest::qWaitFor([&] { return UiDriver::findByName<TextFieldWidget>(editor->scrollView->viewport(), QStringLiteral("summary"))
                                                 && !editor->isLoading(); }, 10000));
        summary = UiDriver::findByName<TextFieldWidget>(editor->scrollView->viewport(), QStringLiteral("summary"));
        if (!summary->textView()->isVisible()) {
            ASSERT_TRUE(UiDriver::click(summary->chrome()->labelTitle()));
        }
    }

    // The user starts the write on the first screen, up to the last tap that sends it.
    void prepare(SweptWrite write, const QString &typed)
    {
        switch (write) {
        case SweptWrite::CommentWithAFile:
        case SweptWrite::Comment:
            ASSERT_TRUE(choose(text("addComment")));
            box = details->viewComment;
            if (write == SweptWrite::CommentWithAFile) {
                ASSERT_TRUE(attach(QStringLiteral("notes.txt")));
            }
            ASSERT_TRUE(UiDriver::type(box->commentTextView(), typed));
            return;
        case SweptWrite::Transition: {
            ASSERT_TRUE(choose(QStringLiteral("Cancel request")));
            auto *comment = qobject_cast<Comment *>(details->navigationController()->topViewController());
            ASSERT_TRUE(comment);
            ASSERT_TRUE(QTest::qWaitFor([comment] { return comment->textView() && comment->textView()->isVisible(); }));
            ASSERT_TRUE(UiDriver::type(comment->textView(), typed));
            return;
        }
        case SweptWrite::Approve:
        case SweptWrite::Decline:
            ASSERT_TRUE(rowOf<ApprovalAction>(details));
            return;
        case SweptWrite::Subscription:
            ASSERT_EQ(offeredSubscription(details), QStringList{QStringLiteral("Notify me")});
            return;
        case SweptWrite::Share:
            ASSERT_TRUE(choose(QStringLiteral("Share")));
            ASSERT_TRUE(QTest::qWaitFor([&] { return sharePicker() && !sharePicker()->isSearching() && !sharePicker()->rows().isEmpty(); }, 10000));
            ASSERT_TRUE(UiDriver::click(sharePicker()->tableView()->cellForRow({0, 0})));
            return;
        case SweptWrite::Removal:
            ASSERT_TRUE(participants(details));
            ASSERT_FALSE(participants(details)->cells().isEmpty());
            return;
        case SweptWrite::Edit: {
            TextFieldWidget *summary = nullptr;
            openEditsSummary(summary);
            ASSERT_TRUE(summary);
            ASSERT_TRUE(UiDriver::type(summary->textView(), u' ' + typed));
            return;
        }
        }
    }

    // The tap that sends it.
    void send(SweptWrite write)
    {
        switch (write) {
        case SweptWrite::CommentWithAFile:
        case SweptWrite::Comment:
            ASSERT_TRUE(UiDriver::click(box->submitButton()));
            return;
        case SweptWrite::Transition:
            ASSERT_TRUE(UiDriver::clickText(window.get(), text("done")));
            return;
        case SweptWrite::Approve:
            ASSERT_TRUE(UiDriver::click(rowOf<ApprovalAction>(details)->buttonApprove()));
            return;
        case SweptWrite::Decline:
            ASSERT_TRUE(UiDriver::click(rowOf<ApprovalAction>(details)->buttonDecline()));
            return;
        case SweptWrite::Subscription:
            ASSERT_TRUE(choose(QStringLiteral("Notify me")));
            return;
        case SweptWrite::Share:
            ASSERT_TRUE(UiDriver::clickText(alert()->view(), text("submit")));
            ASSERT_TRUE(QTest::qWaitFor([this] { return alert() == nullptr; }, 5000));
            return;
        case SweptWrite::Removal: {
            auto *remove = participants(details)->cells().value(0)->findChild<QToolButton *>(QStringLiteral("buttonRemove"));
            ASSERT_TRUE(UiDriver::click(remove));
            ASSERT_TRUE(waitForAlert());
            ASSERT_TRUE(alert()->triggerAction(text("delete")));
            ASSERT_TRUE(QTest::qWaitFor([this] { return alert() == nullptr; }, 5000));
            return;
        }
        case SweptWrite::Edit:
            details->navigationController()->topViewController()->navigationItem()->rightBarButtonItem()->trigger();
            return;
        }
    }

    // A screen of the request shows that the write went through.
    // words: the site's refusal in its own words, empty where it gave none a user could read.
    void expectTheNextScreenGivesItBack(const SweptWriteKind &kind, const QString &sent, bool unanswered,
                                        const QString &words)
    {
        for (platform::Banner *b : window->findChildren<platform::Banner *>())
            delete b;
        details = load(QStringLiteral("DESK-1"), QStringLiteral("1"));
        if (kind.write == SweptWrite::Transition) {
            // The banner said it; the same transition picked again opens on its comment.
            ASSERT_TRUE(choose(QStringLiteral("Cancel request")));
            auto *comment = qobject_cast<Comment *>(details->navigationController()->topViewController());
            ASSERT_TRUE(comment);
            EXPECT_EQ(comment->textView()->toPlainText(), sent);
            return;
        }
        ASSERT_TRUE(waitForAlert());
        EXPECT_EQ(alert()->alertTitle(), text(unanswered ? "writeNoAnswer" : "commentNotSent"));
        if (!words.isEmpty()) {
            EXPECT_EQ(alert()->message(), words);
        }
        ASSERT_TRUE(details->viewComment);
        EXPECT_EQ(details->viewComment->commentTextView()->toPlainText(), sent);
        EXPECT_EQ(details->viewComment->addAttachmentView->collectionViewContentArray.size(),
                  kind.write == SweptWrite::CommentWithAFile ? 1 : 0);
    }

    bool showsDone(SweptWrite write, Details *screen, std::size_t loadsBefore) const
    {
        if (write == SweptWrite::Subscription)
            return offeredSubscription(screen) == QStringList{text("dontNotify")};
        return detailLoads() > loadsBefore;
    }
};

// The session's writes on one request, every kind walked across the ways a screen goes
// while the write is on its way, the site's answers and a second screen of the request open
// or not. One invariant holds in every case: the site receives the write once, the user is
// told how it ended (on the screen that shows the request then, else in the app's banner),
// typed text and files are never lost, and no write is left running.
TEST_P(RequestWritesKindSweepTest, EveryWriteEndsOnceAndIsToldWhicheverWayItsScreenGoes)
{
    const SweptWriteKind &kind = GetParam();
    const QString otherText = QStringLiteral("typed in the other box");
    const QString sent = QStringLiteral("sent from the first screen");
    const std::string siteWords = "Comments are closed";
    for (bool second : {false, true})
        for (Leave way : {Leave::Back, Leave::Escape, Leave::EdgeDrag, Leave::Rebuild})
            for (Answer answer : {Answer::Success, Answer::Refusal, Answer::Html, Answer::Cut, Answer::Hang}) {
                SCOPED_TRACE(std::string(kind.name) + ", " + nameOf(way) + ", " + nameOf(answer)
                             + (second ? ", a second screen open" : ""));
                startAfresh();
                ASSERT_FALSE(HasFatalFailure());
                Details *other = nullptr;
                if (second) {
                    other = load(QStringLiteral("DESK-1"), QStringLiteral("1"));
                    details = other;
                    ASSERT_TRUE(choose(text("addComment")));
                    ASSERT_TRUE(UiDriver::type(other->viewComment->commentTextView(), otherText));
                }
                QPointer<Details> keptOther(other);
                details = load(QStringLiteral("DESK-1"), QStringLiteral("1"), other ? other->navigationController() : nullptr);
                prepare(kind.write, sent);
                ASSERT_FALSE(HasFatalFailure());
                site.clearRequests();
                // A comment's file goes up first: the screen goes while it does.
                const bool upload = kind.write == SweptWrite::CommentWithAFile;
                const std::string heldMethod = upload ? "POST" : kind.method;
                const std::string heldPath = upload ? kUpload : kind.path;
                const auto scriptAnswer = [&] {
                    if (answer == Answer::Refusal)
                        site.script(kind.method, kind.path, Reply::json(R"({"errorMessage":")" + siteWords + R"("})", 400), 1);
                    if (answer == Answer::Html)
                        site.script(kind.method, kind.path, Reply::html("<html><body><p>Please sign in</p></body></html>"), 1);
                    if (answer == Answer::Cut) {
                        Reply cut = Reply::json(R"({"id":"20001","body":"sent from the first screen","public":true})", 201);
                        cut.cutBody = true;
                        site.script(kind.method, kind.path, cut, 1);
                    }
                };
                if (!upload)
                    scriptAnswer();
                site.hold(heldMethod, heldPath);
                send(kind.write);
                ASSERT_FALSE(HasFatalFailure());
                ASSERT_TRUE(QTest::qWaitFor([&] { return site.heldAnswers(heldMethod, heldPath) == 1; }, 5000));
                if (upload) {
                    scriptAnswer();
                    if (answer == Answer::Hang)
                        site.hold(kind.method, kind.path);
                }

                leaveBy(way);
                ASSERT_FALSE(HasFatalFailure());
                const bool otherShown = keptOther && way != Leave::Rebuild;
                if (!otherShown)
                    other = nullptr;
                const std::size_t loads = detailLoads();
                if (upload)
                    site.release(heldMethod, heldPath);
                if (answer == Answer::Hang) {
                    ASSERT_TRUE(QTest::qWaitFor([&] { return site.heldAnswers(kind.method, kind.path) == 1; }, 5000));
                    EXPECT_EQ(RequestWrites::session()->running(), 1) << "on its way while the site says nothing";
                    if (carriesText(kind.write)) {
                        EXPECT_TRUE(keptTexts(kind.kind).contains(sent)) << "the text waits with the session";
                    }
                }
                site.release(kind.method, kind.path);
                ASSERT_TRUE(QTest::qWaitFor([&] { return RequestWrites::session()->running() == 0; }, 10000))
                    << "no write is left running";
                EXPECT_EQ(site.requestsTo(kind.path).size(), 1u) << "the site receives it once";

                const bool done = answer == Answer::Success || answer == Answer::Hang;
                const bool unknown = answer == Answer::Cut;
                // Told: on the screen that shows the request, else in the banner.
                if (otherShown && done) {
                    EXPECT_TRUE(QTest::qWaitFor([&] { return showsDone(kind.write, other, loads); }, 5000))
                        << "the other screen shows it";
                    EXPECT_EQ(banner(), nullptr);
                } else if (otherShown) {
                    EXPECT_TRUE(waitForAlert()) << "said on the screen that shows the request";
                    EXPECT_EQ(alertTitle(), unknown ? text("writeNoAnswer") : text(kind.refusedTitle));
                    if (answer == Answer::Refusal && alert()) {
                        EXPECT_TRUE(alert()->message().contains(QString::fromStdString(siteWords))) << alert()->message().toStdString();
                    }
                    EXPECT_EQ(banner(), nullptr);
                } else {
                    ASSERT_TRUE(QTest::qWaitFor([&] { return banner() != nullptr; }, 5000)) << "said in the app's banner";
                    const QString expected = done ? text("writeDone") : unknown ? text("writeNoAnswer") : text("writeRefused");
                    EXPECT_EQ(banner()->title(), QStringLiteral("DESK-1: ") + expected);
                    if (answer == Answer::Refusal) {
                        EXPECT_EQ(banner()->subtitle(), QString::fromStdString(siteWords));
                    }
                }

                // Typed text is never lost; a sent one is nowhere to send again.
                if (carriesText(kind.write)) {
                    const QStringList kept = keptTexts(kind.kind);
                    EXPECT_EQ(kept.contains(sent), !done) << kept.join(u'|').toStdString();
                }
                if (keptOther && way != Leave::Rebuild) {
                    ASSERT_TRUE(keptOther->viewComment);
                    EXPECT_EQ(keptOther->viewComment->commentTextView()->toPlainText(), otherText) << "the other box stays";
                } else if (second) {
                    EXPECT_TRUE(keptTexts().contains(otherText)) << keptTexts().join(u'|').toStdString();
                }
                // Said only in the banner, an unsent comment comes back in the request's next
                // screen, which says again how it ended; a transition's, when it is picked again.
                if (!second && !done && carriesText(kind.write))
                    expectTheNextScreenGivesItBack(kind, sent, unknown,
                                                   answer == Answer::Refusal ? QString::fromStdString(siteWords) : QString());
            }
    startAfresh();
}

INSTANTIATE_TEST_SUITE_P(EveryKind, RequestWritesKindSweepTest, ::testing::ValuesIn(kSweptWriteKinds),
                         [](const ::testing::TestParamInfo<SweptWriteKind> &info) { return std::string(info.param.name); });

// An edit refused, or left without an answer, after its form went keeps what was typed: the
// request's next edit form opens with it, and the site had the edit once.
TEST_F(RequestWritesKindSweepTest, AnEditLeftBeforeItsAnswerKeepsWhatWasTypedForTheNextEdit)
{
    const std::string editPath = "/rest/jsdutils/1.0/issue/edit";
    const std::pair<Answer, Reply> answers[] = {
        {Answer::Refusal, Reply::json(R"({"errorMessage":"Summary is locked"})", 400)},
        {Answer::Cut, [] {
             Reply cut = Reply::json(R"({"issueKey":"DESK-1"})", 200);
             cut.cutBody = true;
             return cut;
         }()},
    };
    for (const auto &[answer, reply] : answers) {
        SCOPED_TRACE(nameOf(answer));
        startAfresh();
        ASSERT_FALSE(HasFatalFailure());
        details = load(QStringLiteral("DESK-1"), QStringLiteral("1"));
        prepare(SweptWrite::Edit, QStringLiteral("again after the update"));
        ASSERT_FALSE(HasFatalFailure());
        const QString typed = UiDriver::findByName<TextFieldWidget>(window.get(), QStringLiteral("summary"))->textView()->text();
        site.clearRequests();
        site.script("POST", editPath, reply, 1);
        site.hold("POST", editPath);
        send(SweptWrite::Edit);
        ASSERT_TRUE(QTest::qWaitFor([&] { return site.heldAnswers("POST", editPath) == 1; }, 5000));
        leaveBy(Leave::Back);
        ASSERT_FALSE(HasFatalFailure());
        site.release("POST", editPath);
        ASSERT_TRUE(QTest::qWaitFor([&] { return RequestWrites::session()->running() == 0; }, 10000));
        EXPECT_EQ(site.requestsTo(editPath).size(), 1u);
        ASSERT_TRUE(QTest::qWaitFor([&] { return banner() != nullptr; }, 5000)) << "said in the app's banner";
        EXPECT_EQ(banner()->title(),
                  QStringLiteral("DESK-1: ") + text(answer == Answer::Cut ? "writeNoAnswer" : "writeRefused"));

        for (platform::Banner *b : window->findChildren<platform::Banner *>())
            delete b;
        details = load(QStringLiteral("DESK-1"), QStringLiteral("1"));
        TextFieldWidget *summary = nullptr;
        openEditsSummary(summary);
        ASSERT_TRUE(summary);
        EXPECT_EQ(summary->textView()->text(), typed) << "the next edit form gives back what was typed";
    }
    startAfresh();
}

// Two screens of one request (a tablet's requests and notifications tabs) let go together,
// the first one's comment on its way with its file going up, the second's box holding typed
// text: both are kept, the comment reaches the site once, and the write ends.
TEST_F(RequestWritesSweepTest, TwoBoxesOfOneRequestLetGoTogetherKeepBothAndTheCommentLands)
{
    QPointer<Details> other = details;
    openASecondBoxOfTheRequest();
    ASSERT_FALSE(HasFatalFailure());
    site.clearRequests();
    site.hold("POST", kUpload);
    ASSERT_TRUE(UiDriver::click(box->submitButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.heldAnswers("POST", kUpload) == 1; }, 5000));
    leave(Way::Replaced);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(QTest::qWaitFor([&] { return other.isNull(); }, 5000));
    QStringList both = keptTexts();
    both.sort();
    EXPECT_EQ(both, (QStringList{QStringLiteral("Half a thought"), QStringLiteral("Still broken")}));

    site.release("POST", kUpload);
    ASSERT_TRUE(QTest::qWaitFor([&] { return RequestWrites::session()->running() == 0; }, 10000));
    ASSERT_EQ(site.requestsTo(kAttach).size(), 1u);
    EXPECT_EQ(bodyOf(site.requestsTo(kAttach)[0])["additionalComment"]["body"], "Still broken");
    EXPECT_EQ(keptTexts(), QStringList{QStringLiteral("Half a thought")}) << "only the sent one goes";
    ASSERT_TRUE(banner());
    EXPECT_EQ(banner()->title(), QStringLiteral("DESK-1: ") + text("writeDone"));
}

// A comment landing closes the box that sent it, not another screen's box of the request.
TEST_F(RequestWritesSweepTest, OnlyTheBoxThatSentClosesWhenItsCommentLands)
{
    QPointer<Details> other = details;
    openASecondBoxOfTheRequest();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(UiDriver::click(box->submitButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return box.isNull(); }, 10000)) << "the box that sent it closes";
    EXPECT_EQ(site.requestsTo(kAttach).size(), 1u);
    ASSERT_TRUE(other->isCommentBoxOpen());
    ASSERT_TRUE(other->viewComment);
    EXPECT_EQ(other->viewComment->commentTextView()->toPlainText(), QStringLiteral("Half a thought"));
}

// An answer cut after its status line says nothing of what the site did: the comment is not
// said to be unsent; the text and file stay, and the user is told to look at the request
// before sending it again, on the box's own screen or on the request's next one.
TEST_F(RequestWritesSweepTest, ACutAnswerIsNoAnswerAndTheTextStaysToLookBeforeSendingAgain)
{
    for (bool leaveFirst : {false, true}) {
        SCOPED_TRACE(leaveFirst ? "its screen left first" : "on its screen");
        if (!details) {
            details = load(QStringLiteral("DESK-1"), QStringLiteral("1"));
            ASSERT_TRUE(choose(text("addComment")));
            box = details->viewComment;
        }
        ASSERT_TRUE(attach(QStringLiteral("notes.txt")));
        ASSERT_TRUE(UiDriver::type(box->commentTextView(), QStringLiteral("Still broken")));
        site.clearRequests();
        Reply cut = Reply::json(R"({"id":"20001","body":"Still broken","public":true})", 201);
        cut.cutBody = true;
        site.script("POST", kAttach, cut, 1);
        site.hold("POST", kUpload);
        ASSERT_TRUE(UiDriver::click(box->submitButton()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return site.heldAnswers("POST", kUpload) == 1; }, 5000));
        if (leaveFirst) {
            leave(Way::EdgeDrag);
            ASSERT_FALSE(HasFatalFailure());
        }
        site.release("POST", kUpload);
        ASSERT_TRUE(QTest::qWaitFor([&] { return RequestWrites::session()->running() == 0; }, 10000));
        EXPECT_EQ(site.requestsTo(kAttach).size(), 1u);
        if (leaveFirst)
            details = load(QStringLiteral("DESK-1"), QStringLiteral("1"));
        ASSERT_TRUE(waitForAlert());
        EXPECT_EQ(alert()->alertTitle(), text("writeNoAnswer"));
        EXPECT_EQ(alert()->message(), text("writeNoAnswerLook"));
        ASSERT_TRUE(UiDriver::clickText(alert()->view(), text("ok")));
        ASSERT_TRUE(QTest::qWaitFor([this] { return alert() == nullptr; }));
        box = details->viewComment;
        ASSERT_TRUE(box);
        EXPECT_EQ(box->commentTextView()->toPlainText(), QStringLiteral("Still broken"));
        EXPECT_EQ(box->addAttachmentView->collectionViewContentArray.size(), 1);
        EXPECT_EQ(site.requestsTo(kAttach).size(), 1u) << "nothing is sent again by itself";
        leave(Way::Replaced);
        ASSERT_FALSE(HasFatalFailure());
        RequestWrites::endSession();
    }
}

} // namespace
