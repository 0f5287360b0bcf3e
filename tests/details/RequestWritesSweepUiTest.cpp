#include "DetailsCommentFixture.h"
#include "support/RequestWriteSteps.h"

#include "RequestRoutes.h"
#include "details/ApprovalAction.h"
#include "details/Comment.h"
#include "details/CommentDraft.h"
#include "details/DetailMultiItems.h"
#include "details/SharedWithActionSheet.h"
#include "details/TransitionDraft.h"
#include "form/fields/FieldChrome.h"
#include "form/fields/choice/LabelPicker.h"
#include "form/fields/choice/MultiSelect.h"
#include "form/fields/choice/SingleSelect.h"
#include "form/fields/people/SingleUserPicker.h"
#include "form/fields/people/UserPicker.h"
#include "form/fields/text/DatePicker.h"
#include "form/fields/text/TextFamilyField.h"
#include "site/DateFormatter.h"
#include "form/fields/text/TextFieldWidget.h"
#include "form/screen/CreateFields.h"
#include "platform/ui/Banner.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/SRCopyableLabel.h"
#include "session/RequestWrite.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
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

class RequestWritesKindSteps : public RequestWritesSweepTest, public RequestWriteSteps {
protected:
    bool chooseAction(Details *screen, const QString &title) override
    {
        details = screen;
        return choose(title);
    }
    platform::AlertController *shownAlert() const override { return alert(); }
    bool attachFile(CommentCreateView *into) override
    {
        box = into;
        return attach(QStringLiteral("notes.txt"));
    }
    TextFieldWidget *openEditForm(Details *screen) override
    {
        details = screen;
        TextFieldWidget *summary = nullptr;
        openEditsSummary(summary);
        return summary;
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
    void prepare(SweptWrite write, const QString &typed) { prepareWrite(write, details, typed); }
    // The tap that sends it.
    void send(SweptWrite write) { sendWrite(write, details); }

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

class RequestWritesKindSweepTest : public RequestWritesKindSteps, public ::testing::WithParamInterface<SweptWriteKind> {};

// A case for each kind, way of going and number of screens open, each a few seconds long.
class RequestWritesKindLeavingSweepTest : public RequestWritesKindSteps,
                                          public ::testing::WithParamInterface<std::tuple<SweptWriteKind, int, bool>> {
public:
    static constexpr int kWays = 4;
    static std::string caseName(const ::testing::TestParamInfo<std::tuple<SweptWriteKind, int, bool>> &info)
    {
        static const char *const ways[kWays] = {"Back", "Escape", "EdgeDrag", "Rebuild"};
        return std::string(std::get<0>(info.param).name) + "_" + ways[std::get<1>(info.param)] + "_"
               + (std::get<2>(info.param) ? "TwoScreens" : "OneScreen");
    }

protected:
    Leave leaving() const
    {
        static const Leave ways[kWays] = {Leave::Back, Leave::Escape, Leave::EdgeDrag, Leave::Rebuild};
        return ways[std::get<1>(GetParam())];
    }
};

// The session's writes on one request, every kind walked across the ways a screen goes
// while the write is on its way, the site's answers and a second screen of the request open
// or not. One invariant holds in every case: the site receives the write once, the user is
// told how it ended (on the screen that shows the request then, else in the app's banner),
// typed text and files are never lost, and no write is left running.
TEST_P(RequestWritesKindLeavingSweepTest, EveryWriteEndsOnceAndIsToldWhicheverWayItsScreenGoes)
{
    const SweptWriteKind &kind = std::get<0>(GetParam());
    const Leave way = leaving();
    const bool second = std::get<2>(GetParam());
    // Real text: an emoji joined of several, right-to-left words, a combining accent.
    const QString otherText = QStringLiteral("typed in the other box");
    const QString sent = QString::fromUtf8("sent from the first screen \xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB "
                                           "\xD7\x94\xD7\xA9\xD7\xA8\xD7\xAA \xD7\x9C\xD7\x90 \xD7\xA2\xD7\x95\xD7\xA0\xD7\x94 e\xCC\x81");
    const std::string siteWords = "Comments are closed \xE2\x80\x94 \xD7\x94\xD7\xAA\xD7\x92\xD7\x95\xD7\x91\xD7\x95\xD7\xAA "
                                  "\xD7\xA0\xD7\xA1\xD7\x92\xD7\xA8\xD7\x95 \xF0\x9F\x94\x92";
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

// An answer cut after its status line while the screen that asked shows: the site may have
// made the change, so the user is told so and asked to look, not that the app could not
// connect; nothing is sent again by itself.
TEST_P(RequestWritesKindSweepTest, AnAnswerCutWhileItsScreenShowsIsSaidAsNoAnswer)
{
    const SweptWriteKind &kind = GetParam();
    startAfresh();
    ASSERT_FALSE(HasFatalFailure());
    details = load(QStringLiteral("DESK-1"), QStringLiteral("1"));
    prepare(kind.write, QStringLiteral("sent from the first screen"));
    ASSERT_FALSE(HasFatalFailure());
    site.clearRequests();
    Reply cut = Reply::json(R"({"id":"20001","body":"sent from the first screen","public":true})", 201);
    cut.cutBody = true;
    site.script(kind.method, kind.path, cut, 1);
    send(kind.write);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(QTest::qWaitFor([&] { return RequestWrites::session()->running() == 0; }, 10000));
    EXPECT_EQ(site.requestsTo(kind.path).size(), 1u);
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertTitle(), text("writeNoAnswer"));
    EXPECT_EQ(alert()->message(), text("writeNoAnswerLook"));
    EXPECT_EQ(banner(), nullptr);
    startAfresh();
}

INSTANTIATE_TEST_SUITE_P(EveryKind, RequestWritesKindSweepTest, ::testing::ValuesIn(kSweptWriteKinds),
                         [](const ::testing::TestParamInfo<SweptWriteKind> &info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(EveryKind, RequestWritesKindLeavingSweepTest,
                         ::testing::Combine(::testing::ValuesIn(kSweptWriteKinds),
                                            ::testing::Range(0, RequestWritesKindLeavingSweepTest::kWays), ::testing::Bool()),
                         RequestWritesKindLeavingSweepTest::caseName);

// Each kind of field the edit form offers, as the request-editing add-on describes it for
// DESK-1 (the site's value, the definition), what the user does to its row, what the row
// shows then (for a row the user emptied: the site's value it no longer shows) and what the
// save sends for it; and the value the site gives it later while the user leaves it alone,
// what its row shows then (null: nothing to read) and the earlier value as a save would send
// it.
struct EditedKind {
    const char *fieldId;
    std::string configuration;
    std::string definition;
    std::function<void(FieldRecord &)> change;
    const char *shown;
    const char *sent;
    std::string later;
    const char *laterShown = nullptr;
    const char *earlierSent = nullptr;
    bool emptied = false;
};

const std::vector<EditedKind> &editedKinds()
{
    static const std::vector<EditedKind> kinds = [] {
        const auto as = [](FieldRecord &record, auto *kind) -> decltype(kind) {
            auto *found = dynamic_cast<decltype(kind)>(&record);
            if (!found)
                throw std::runtime_error("the row " + record.id().toStdString() + " is of another kind");
            return found;
        };
        std::vector<EditedKind> list;
        list.push_back({"summary",
                        R"({"id":"summary","name":"Summary","label":"Summary","required":true,"displayed":true,"value":"Laptop does not start"})",
                        R"({"fieldId":"summary","name":"Summary","required":true,"displayed":true})",
                        nullptr, "Laptop does not start again after the update",
                        R"("Laptop does not start again after the update")",
                        R"({"id":"summary","name":"Summary","label":"Summary","required":true,"displayed":true,"value":"Laptop starts, then dies"})",
                        "Laptop starts, then dies", R"("Laptop does not start")"});
        list.push_back({"description",
                        R"({"id":"description","name":"Description","label":"Description","required":false,"displayed":true,"value":"It beeps"})",
                        R"({"fieldId":"description","name":"Description","required":false,"displayed":true})",
                        [as](FieldRecord &r) {
                            auto *text = as(r, static_cast<TextFamilyField *>(nullptr));
                            text->userEdited(QStringLiteral("It beeps twice"));
                            text->editingEnded(QStringLiteral("It beeps twice"));
                        },
                        "It beeps twice", R"("It beeps twice")",
                        R"({"id":"description","name":"Description","label":"Description","required":false,"displayed":true,"value":"It blinks"})",
                        "It blinks", R"("It beeps")"});
        list.push_back({"components", R"({"id":"components","value":[{"id":"10500","name":"Hardware"}]})",
                        R"({"fieldId":"components","name":"Components","required":false,"displayed":true,)"
                        R"("allowedValues":[{"id":"10500","name":"Hardware"},{"id":"10501","name":"Software"}]})",
                        [as](FieldRecord &r) {
                            auto *select = as(r, static_cast<MultiSelect *>(nullptr));
                            select->applyPickedList(MultiSelect::Options{select->arrayValues.value(1)});
                        },
                        "Software", R"([{"id":"10501"}])",
                        R"({"id":"components","value":[{"id":"10501","name":"Software"}]})", "Software",
                        R"([{"id":"10500"}])"});
        list.push_back({"priority", R"({"id":"priority","value":"2"})",
                        R"({"fieldId":"priority","name":"Priority","required":false,"displayed":true,)"
                        R"("values":[{"value":"1","label":"Highest"},{"value":"2","label":"High"},{"value":"3","label":"Medium"}]})",
                        [as](FieldRecord &r) {
                            auto *select = as(r, static_cast<SingleSelect *>(nullptr));
                            select->optionChosen(select->arrayValues.value(2));
                        },
                        // The request type's own form lists no priority here: the row names
                        // it by the edit's definition.
                        "Medium", R"({"id":"3"})", R"({"id":"priority","value":"1"})", "Highest",
                        R"({"id":"2"})"});
        list.push_back({"reporter", R"({"id":"reporter","value":{"id":"jsmith","displayName":"John Smith"}})",
                        R"({"fieldId":"reporter","name":"Reporter","required":false,"displayed":true})",
                        [as](FieldRecord &r) {
                            UserPickerDataHolder person;
                            person.Id = QStringLiteral("mkay");
                            person.displayName = QStringLiteral("Mary Kay");
                            as(r, static_cast<SingleUserPicker *>(nullptr))->choose(person);
                        },
                        "Mary Kay", R"("mkay")",
                        R"({"id":"reporter","value":{"id":"rlee","displayName":"Robin Lee"}})", "Robin Lee",
                        R"("jsmith")"});
        list.push_back({"customfield_1", R"({"id":"customfield_1","value":[]})",
                        R"({"fieldId":"customfield_1","name":"Approvers","required":false,"displayed":true})",
                        [as](FieldRecord &r) {
                            UserPickerDataHolder person;
                            person.Id = QStringLiteral("jdoe");
                            person.displayName = QStringLiteral("Jane Doe");
                            as(r, static_cast<UserPicker *>(nullptr))->applyPopUpSelection(UserPicker::Records{person});
                        },
                        "Jane Doe", R"("jdoe")"});
        list.push_back({"labels", R"({"id":"labels","value":["laptop"]})",
                        R"({"fieldId":"labels","name":"Labels","required":false,"displayed":true})",
                        [as](FieldRecord &r) {
                            LabelPickerDataHolder label;
                            label.label = QStringLiteral("printer");
                            as(r, static_cast<LabelPicker *>(nullptr))->applyPickedList(LabelPicker::Labels{label});
                        },
                        "printer", R"(["printer"])", R"({"id":"labels","value":["laptop","urgent"]})",
                        "urgent", R"(["laptop"])"});
        list.push_back({"duedate", R"({"id":"duedate","value":1796774400000})",
                        R"({"fieldId":"duedate","name":"Due date","required":false,"displayed":true})",
                        [as](FieldRecord &r) {
                            as(r, static_cast<DatePicker *>(nullptr))
                                ->applyPickedDate(DateFormatter::moment(QDate(2027, 1, 5), QTime(0, 0), QTimeZone::utc()));
                        },
                        "05/Jan/2027", R"("2027-01-05")", R"({"id":"duedate","value":1799366400000})",
                        "08/Jan/2027", R"("2026-12-09")"});
        // Emptied, a field the request has a value in is named with null, to clear it.
        const auto emptiedRow = [&list](const EditedKind &kind, const char *siteShows,
                                        std::function<void(FieldRecord &)> empty) {
            EditedKind row = kind;
            row.change = std::move(empty);
            row.shown = siteShows;
            row.sent = "null";
            row.emptied = true;
            return row;
        };
        const auto rowOf = [&list](const char *id) {
            return *std::find_if(list.begin(), list.end(), [id](const EditedKind &k) { return qstrcmp(k.fieldId, id) == 0; });
        };
        std::vector<EditedKind> emptied;
        emptied.push_back(emptiedRow(rowOf("components"), "Hardware", [as](FieldRecord &r) {
            as(r, static_cast<MultiSelect *>(nullptr))->applyPickedList(MultiSelect::Options{});
        }));
        emptied.push_back(emptiedRow(rowOf("labels"), "laptop", [as](FieldRecord &r) {
            as(r, static_cast<LabelPicker *>(nullptr))->removeChip(0);
        }));
        emptied.push_back(emptiedRow(rowOf("duedate"), "09/Dec/2026", [as](FieldRecord &r) {
            as(r, static_cast<DatePicker *>(nullptr))->buttonRemovePressed();
        }));
        list.insert(list.end(), emptied.begin(), emptied.end());
        return list;
    }();
    return kinds;
}

// What a row of the edit form shows: the texts of its visible labels, fields and chips.
QStringList shownInRow(QWidget *row)
{
    QStringList shown;
    if (!row)
        return {QStringLiteral("<no row>")};
    for (QWidget *child : row->findChildren<QWidget *>()) {
        if (!child->isVisibleTo(row))
            continue;
        if (auto *label = qobject_cast<QLabel *>(child); label && !label->text().isEmpty())
            shown << label->text();
        if (auto *line = qobject_cast<QLineEdit *>(child); line && !line->text().isEmpty())
            shown << line->text();
        if (auto *button = qobject_cast<QAbstractButton *>(child); button && !button->text().isEmpty())
            shown << button->text();
    }
    return shown;
}

// An edit refused, or left without an answer, after its form went keeps what was typed and
// chosen, in every kind of field the edit form offers: the request's next edit form opens
// with it, its save sends it, and the site had the first edit once. It keeps nothing else:
// every field the user left alone, which the site changes meanwhile, shows the site's new
// value in the next form, and its save never sends the earlier one back.
// A case for each kind of field, each a few seconds long.
class RequestWritesEditLeftSweepTest : public RequestWritesKindSteps, public ::testing::WithParamInterface<int> {
public:
    static std::string caseName(const ::testing::TestParamInfo<int> &info)
    {
        const EditedKind &kind = editedKinds().at(std::size_t(info.param));
        return std::string(kind.fieldId) + (kind.emptied ? "_emptied" : "");
    }
};

TEST_P(RequestWritesEditLeftSweepTest, AnEditLeftBeforeItsAnswerKeepsWhatWasTypedForTheNextEdit)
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
    DatePicker::setDeviceCalendar(QLocale(QStringLiteral("en_US")), QTimeZone::utc());
    // DESK-1's edit form offers every kind the add-on edits; later, every field but the one
    // the user changed has another value on the site.
    std::string ids, configurations, definitions;
    for (const EditedKind &kind : editedKinds()) {
        if (kind.emptied)
            continue;
        const char *comma = ids.empty() ? "" : ",";
        ids += comma + (R"({"fieldId":")" + std::string(kind.fieldId) + R"("})");
        configurations += comma + kind.configuration;
        definitions += comma + kind.definition;
    }
    const auto changedMeanwhile = [](const EditedKind &kind, const EditedKind &changed) {
        return !kind.emptied && !kind.later.empty() && qstrcmp(kind.fieldId, changed.fieldId) != 0;
    };
    const auto configurationsLater = [&](const EditedKind &changed) {
        std::string later;
        for (const EditedKind &kind : editedKinds()) {
            if (kind.emptied)
                continue;
            later += (later.empty() ? "" : ",") + (changedMeanwhile(kind, changed) ? kind.later : kind.configuration);
        }
        return later;
    };
    const auto scriptTheEditForm = [&](const std::string &values) {
        site.script("GET", "/rest/jsdutils/1.0/request-edit-config/10000/25",
                    Reply::json(R"({"projectId":"10000","requestTypeId":"25","editable":true,"fields":[)" + ids + "]}"));
        site.script("POST", "/rest/jsdutils/1.0/issue", Reply::json("[" + values + "]"));
        site.script("GET", "/rest/jsdutils/1.0/issue/DESK-1/createmeta", Reply::json("[" + definitions + "]"));
    };
    const EditedKind &kind = editedKinds().at(std::size_t(GetParam()));
    for (const auto &[answer, reply] : answers) {
        SCOPED_TRACE(std::string(kind.fieldId) + (kind.emptied ? " emptied, " : ", ") + nameOf(answer));
        startAfresh();
        ASSERT_FALSE(HasFatalFailure());
        // The screens stand over a stack, as the app's tabs hold them.
        window->setRootViewController(new platform::NavigationController(new platform::ViewController));
        scriptTheEditForm(configurations);
        details = load(QStringLiteral("DESK-1"), QStringLiteral("1"));
        if (!kind.change) {
            prepare(SweptWrite::Edit, QStringLiteral("again after the update"));
        } else {
            TextFieldWidget *summary = nullptr;
            openEditsSummary(summary);
            auto *editor = qobject_cast<CreateFields *>(details->navigationController()->topViewController());
            ASSERT_TRUE(editor);
            try {
                kind.change(*editor->commonCreateFunc->fieldView(QString::fromLatin1(kind.fieldId)));
            } catch (const std::runtime_error &fault) {
                FAIL() << fault.what();
            }
        }
        ASSERT_FALSE(HasFatalFailure());
        auto *editor = qobject_cast<CreateFields *>(details->navigationController()->topViewController());
        ASSERT_TRUE(editor);
        const QString fieldId = QString::fromLatin1(kind.fieldId);
        EXPECT_NE(shownInRow(UiDriver::findByName<QWidget>(editor->scrollView->viewport(), fieldId))
                      .contains(QString::fromUtf8(kind.shown)),
                  kind.emptied)
            << "the row shows the change before the save";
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
        site.clearScripts();
        scriptTheEditForm(configurationsLater(kind));
        // The banner's button, reached from the keyboard, opens the request's edit form
        // again; so does the request's screen, as it opens it.
        QPushButton *again = banner()->action();
        ASSERT_TRUE(again) << "the banner offers the edit form again";
        EXPECT_TRUE(again->focusPolicy() & Qt::TabFocus);
        again->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(UiDriver::focusedButtonName(), text("openFormAgain")) << "named for a screen reader";
        CreateFields *next = nullptr;
        if (answer == Answer::Cut) {
            QTest::keyClick(again, Qt::Key_Space);
            ASSERT_TRUE(QTest::qWaitFor([&] {
                next = window->findChild<CreateFields *>();
                return next && next->view()->isVisible() && !next->isLoading()
                       && UiDriver::findByName<TextFieldWidget>(next->scrollView->viewport(), QStringLiteral("summary"));
            }, 10000)) << "the edit form opens again";
            EXPECT_TRUE(next->isEdit);
            EXPECT_EQ(next->issueKey, QStringLiteral("DESK-1"));
            EXPECT_EQ(next->navigationItem()->title(), text("editRequest"));
        } else {
            for (platform::Banner *b : window->findChildren<platform::Banner *>())
                delete b;
            details = load(QStringLiteral("DESK-1"), QStringLiteral("1"));
            TextFieldWidget *summary = nullptr;
            openEditsSummary(summary);
            ASSERT_TRUE(summary);
            next = qobject_cast<CreateFields *>(details->navigationController()->topViewController());
        }
        ASSERT_TRUE(next);
        const QStringList shown = shownInRow(UiDriver::findByName<QWidget>(next->scrollView->viewport(), fieldId));
        EXPECT_NE(shown.contains(QString::fromUtf8(kind.shown)), kind.emptied)
            << "the next edit form gives back what was given: " << shown.join(u'|').toStdString();
        for (const EditedKind &other : editedKinds()) {
            if (!changedMeanwhile(other, kind) || !other.laterShown)
                continue;
            const QStringList otherShown = shownInRow(
                UiDriver::findByName<QWidget>(next->scrollView->viewport(), QString::fromLatin1(other.fieldId)));
            EXPECT_TRUE(otherShown.contains(QString::fromUtf8(other.laterShown)))
                << other.fieldId << ", left alone, shows the site's value now: " << otherShown.join(u'|').toStdString();
        }
        site.clearRequests();
        next->navigationItem()->rightBarButtonItem()->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return site.requestsTo(editPath).size() == 1; }, 10000));
        const nlohmann::json saved = bodyOf(site.requestsTo(editPath)[0])["fields"];
        EXPECT_TRUE(saved.contains(kind.fieldId)) << "its save names it: " << saved.dump();
        EXPECT_EQ(saved.value(kind.fieldId, nlohmann::json()), nlohmann::json::parse(kind.sent))
            << "its save sends it: " << saved.dump();
        for (const EditedKind &other : editedKinds()) {
            if (changedMeanwhile(other, kind) && saved.contains(other.fieldId)) {
                EXPECT_NE(saved[other.fieldId], nlohmann::json::parse(other.earlierSent))
                    << other.fieldId << ", left alone, is not sent back as it was: " << saved.dump();
            }
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return RequestWrites::session()->running() == 0; }, 10000));
    }
    DatePicker::setDeviceCalendar(std::nullopt, std::nullopt);
    startAfresh();
}

INSTANTIATE_TEST_SUITE_P(EveryFieldKind, RequestWritesEditLeftSweepTest, ::testing::Range(0, int(editedKinds().size())),
                         RequestWritesEditLeftSweepTest::caseName);

// The edit form's reporter row opens on the request's own reporter, which a save leaves out
// unless the user chose another: sent back, it would write over whatever the site holds by
// then.
TEST_F(RequestWritesKindSweepTest, TheEditFormsReporterRowShowsTheRequestsReporterAndASaveSendsOnlyAnother)
{
    const std::string editPath = "/rest/jsdutils/1.0/issue/edit";
    const auto person = [](const char *id, const char *name) {
        UserPickerDataHolder user;
        user.Id = QString::fromLatin1(id);
        user.displayName = QString::fromLatin1(name);
        return user;
    };
    struct Case {
        const char *name;
        std::vector<UserPickerDataHolder> chosen;
        const char *shown;
        const char *sent; // null: the save names no reporter
    };
    const Case cases[] = {
        {"left as it opened", {}, "John Smith", nullptr},
        {"another chosen", {person("mkay", "Mary Kay")}, "Mary Kay", R"("mkay")"},
        {"another chosen, then the request's own again",
         {person("mkay", "Mary Kay"), person("jsmith", "John Smith")}, "John Smith", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        ASSERT_FALSE(HasFatalFailure());
        window->setRootViewController(new platform::NavigationController(new platform::ViewController));
        site.script("GET", "/rest/jsdutils/1.0/request-edit-config/10000/25",
                    Reply::json(R"({"projectId":"10000","requestTypeId":"25","editable":true,)"
                                R"("fields":[{"fieldId":"summary"},{"fieldId":"reporter"}]})"));
        site.script("POST", "/rest/jsdutils/1.0/issue",
                    Reply::json(R"([{"id":"summary","name":"Summary","label":"Summary","required":true,"displayed":true,)"
                                R"("value":"Laptop does not start"},)"
                                R"({"id":"reporter","value":{"id":"jsmith","displayName":"John Smith"}}])"));
        site.script("GET", "/rest/jsdutils/1.0/issue/DESK-1/createmeta",
                    Reply::json(R"([{"fieldId":"summary","name":"Summary","required":true,"displayed":true},)"
                                R"({"fieldId":"reporter","name":"Reporter","required":false,"displayed":true}])"));
        details = load(QStringLiteral("DESK-1"), QStringLiteral("1"));
        TextFieldWidget *summary = nullptr;
        openEditsSummary(summary);
        ASSERT_FALSE(HasFatalFailure());
        auto *editor = qobject_cast<CreateFields *>(details->navigationController()->topViewController());
        ASSERT_TRUE(editor);
        auto *reporter = dynamic_cast<SingleUserPicker *>(editor->commonCreateFunc->fieldView(QStringLiteral("reporter")).get());
        ASSERT_TRUE(reporter);
        for (const UserPickerDataHolder &user : c.chosen)
            reporter->choose(user);
        const QStringList shown =
            shownInRow(UiDriver::findByName<QWidget>(editor->scrollView->viewport(), QStringLiteral("reporter")));
        EXPECT_TRUE(shown.contains(QString::fromLatin1(c.shown))) << shown.join(u'|').toStdString();
        site.clearRequests();
        editor->navigationItem()->rightBarButtonItem()->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return site.requestsTo(editPath).size() == 1; }, 10000));
        const nlohmann::json saved = bodyOf(site.requestsTo(editPath)[0])["fields"];
        if (c.sent)
            EXPECT_EQ(saved.value("reporter", nlohmann::json()), nlohmann::json::parse(c.sent)) << saved.dump();
        else
            EXPECT_FALSE(saved.contains("reporter")) << saved.dump();
        ASSERT_TRUE(QTest::qWaitFor([&] { return RequestWrites::session()->running() == 0; }, 10000));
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
