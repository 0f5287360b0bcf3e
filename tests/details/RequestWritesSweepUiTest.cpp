#include "DetailsCommentFixture.h"

#include "details/CommentDraft.h"
#include "platform/ui/Banner.h"
#include "session/RequestWrite.h"

#include <QShortcut>

namespace {

using testsite::Reply;

// The session's writes on one request, walked across the ways a screen goes while a write is
// on its way, the site's answers and a second screen of the request open or not. One
// invariant holds in every case: the site receives the write once, the user is told how it
// ended (on the screen that shows the request then, else in the app's banner), typed text
// and files are never lost, and no write is left running.
class RequestWritesSweepTest : public DetailsCommentTest {
protected:
    enum class Leave { Back, Escape, EdgeDrag, Rebuild };
    enum class Answer { Success, Refusal, Cut, Hang };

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

    // Every screen, box, alert and banner goes, and the next case starts a session afresh.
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
        details = nullptr;
        box = nullptr;
    }

    // The screen goes with the write on its way: Back and Escape close the box first, the
    // screen after.
    void leaveBy(Leave way)
    {
        QPointer<Details> gone(details);
        switch (way) {
        case Leave::Back:
            for (int i = 0; i < 2 && gone; ++i)
                details->navigationItem()->leftBarButtonItem()->trigger();
            break;
        case Leave::Escape:
            for (int i = 0; i < 2 && gone; ++i)
                QTest::keyClick(details->segmentController, Qt::Key_Escape);
            break;
        case Leave::EdgeDrag:
            leave(Way::EdgeDrag);
            return;
        case Leave::Rebuild:
            leave(Way::Replaced);
            return;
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

    QStringList keptTexts() const
    {
        QStringList texts;
        for (QObject *thing : RequestWrites::session()->keptAll(QStringLiteral("DESK-1"), RequestWrites::Kind::Comment))
            if (auto *draft = qobject_cast<CommentDraft *>(thing))
                texts << draft->text;
        return texts;
    }
};

TEST_F(RequestWritesSweepTest, ACommentWithAFileEndsOnceAndIsToldWhicheverWayItsScreenGoes)
{
    const QString otherText = QStringLiteral("typed in the other box");
    const QString sent = QStringLiteral("sent from the first box");
    for (bool second : {false, true})
        for (Leave way : {Leave::Back, Leave::Escape, Leave::EdgeDrag, Leave::Rebuild})
            for (Answer answer : {Answer::Success, Answer::Refusal, Answer::Cut, Answer::Hang}) {
                SCOPED_TRACE(std::string(nameOf(way)) + ", " + nameOf(answer) + (second ? ", a second screen open" : ""));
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
                ASSERT_TRUE(choose(text("addComment")));
                box = details->viewComment;
                ASSERT_TRUE(attach(QStringLiteral("notes.txt")));
                ASSERT_TRUE(UiDriver::type(box->commentTextView(), sent));
                site.clearRequests();
                site.hold("POST", kUpload);
                ASSERT_TRUE(UiDriver::click(box->submitButton()));
                ASSERT_TRUE(QTest::qWaitFor([&] { return site.heldAnswers("POST", kUpload) == 1; }, 5000));
                if (answer == Answer::Refusal)
                    site.script("POST", kAttach, Reply::json(R"({"errorMessage":"Comments are closed"})", 400), 1);
                if (answer == Answer::Cut) {
                    Reply cut = Reply::json(R"({"id":"20001","body":"sent from the first box","public":true})", 201);
                    cut.cutBody = true;
                    site.script("POST", kAttach, cut, 1);
                }
                if (answer == Answer::Hang)
                    site.hold("POST", kAttach);

                leaveBy(way);
                ASSERT_FALSE(HasFatalFailure());
                const bool otherShown = keptOther && way != Leave::Rebuild;
                if (!otherShown)
                    other = nullptr;
                const std::size_t loads = detailLoads();
                site.release("POST", kUpload);
                if (answer == Answer::Hang) {
                    ASSERT_TRUE(QTest::qWaitFor([&] { return site.heldAnswers("POST", kAttach) == 1; }, 5000));
                    EXPECT_EQ(RequestWrites::session()->running(), 1) << "on its way while the site says nothing";
                    EXPECT_TRUE(keptTexts().contains(sent)) << "the text waits with the session";
                    site.release("POST", kAttach);
                }
                ASSERT_TRUE(QTest::qWaitFor([&] { return RequestWrites::session()->running() == 0; }, 10000))
                    << "no write is left running";
                EXPECT_EQ(site.requestsTo(kAttach).size(), 1u) << "the site receives it once";

                const bool done = answer == Answer::Success || answer == Answer::Hang;
                // Told: on the screen that shows the request, else in the banner.
                if (otherShown && done) {
                    EXPECT_TRUE(QTest::qWaitFor([&] { return detailLoads() > loads; }, 5000)) << "the stream shows it";
                    EXPECT_EQ(banner(), nullptr);
                } else if (otherShown) {
                    ASSERT_TRUE(waitForAlert());
                    EXPECT_EQ(alert()->alertTitle(), answer == Answer::Cut ? text("writeNoAnswer") : text("commentNotSent"));
                    EXPECT_EQ(banner(), nullptr);
                } else {
                    ASSERT_TRUE(QTest::qWaitFor([&] { return banner() != nullptr; }, 5000)) << "said in the app's banner";
                    const QString expected = done ? text("writeDone")
                                             : answer == Answer::Cut ? text("writeNoAnswer")
                                                                     : text("writeRefused");
                    EXPECT_TRUE(banner()->title().endsWith(expected)) << banner()->title().toStdString();
                    EXPECT_TRUE(banner()->title().startsWith(QStringLiteral("DESK-1")));
                }

                // Typed text is never lost; a sent comment is nowhere to send again.
                const QStringList kept = keptTexts();
                EXPECT_EQ(kept.contains(sent), !done) << kept.join(u'|').toStdString();
                if (keptOther && way != Leave::Rebuild) {
                    ASSERT_TRUE(keptOther->viewComment);
                    EXPECT_EQ(keptOther->viewComment->commentTextView()->toPlainText(), otherText) << "the other box stays";
                } else if (second) {
                    EXPECT_TRUE(kept.contains(otherText)) << kept.join(u'|').toStdString();
                }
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
