/*
 * Drives the whole app, on a tablet layout against a fake site, through one scenario at a time:
 * open a request or form, start a write whose answer the site holds back, leave it in some way,
 * let the site answer, then check the end. The base fixture supplies the steps and the probes
 * (what text and files are still held, which words are shown, how often the request was read),
 * while the walk classes combine them over kinds of write, answers and ways of leaving. The order
 * matters throughout: answers are scripted and held before the write is sent, and request counters
 * are cleared after the screens have loaded. State is shared through the fake site and the
 * session's registry of running and kept writes, so each scenario begins from a fresh launch. The
 * parameterised suites pick an answer and, where it applies, the number of open screens, and a few
 * plain tests cover rebuilds, list reloads, sharing and the language choice.
 */
#include "ShellFixture.h"
#include "support/QtPrinters.h"
#include "support/QueuedFilePicker.h"
#include "support/RequestWriteSteps.h"
#include "support/SiteTest.h"
#include "support/UiDriver.h"

#include "CompanionRoutes.h"
#include "RequestRoutes.h"
#include "app/MainViewController.h"
#include "details/Comment.h"
#include "details/CommentCreateView.h"
#include "details/CommentDraft.h"
#include "details/Details.h"
#include "details/DetailsNavigationController.h"
#include "details/SharedWithActionSheet.h"
#include "details/TransitionDraft.h"
#include "form/fields/FieldChrome.h"
#include "form/fields/text/TextFieldWidget.h"
#include "form/screen/CreateFields.h"
#include "form/screen/CreationDraft.h"
#include "attachments/AttachmentField.h"
#include "notifications/Notifications.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Banner.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Device.h"
#include "platform/ui/FilePicker.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SplitViewController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "portals/Portals.h"
#include "portals/RequestList.h"
#include "profile/LanguagesSuggestionViewController.h"
#include "profile/Profile.h"
#include "requests/Requests.h"
#include "session/RequestWrites.h"
#include "site/Branded.h"
#include "site/Bundle.h"
#include "site/CookieStore.h"
#include "site/UserDetails.h"
#include "ui/AttachmentPopUp.h"
#include "ui/DefaultPopUp.h"

#include <QFile>
#include <QNetworkCookie>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <string>

namespace {

using testsite::Reply;

// A comment with a file takes two calls: the upload to kLeavingUpload, then this one, which
// carries the comment itself. The walk holds the upload and counts this call, so the two paths
// must not be swapped.
const std::string kLeavingAttach = "/rest/servicedeskapi/request/10010/attachment";
const std::string kLeavingComment = "/rest/servicedeskapi/request/10010/comment";
const std::string kLeavingUpload = "/rest/servicedeskapi/servicedesk/1/attachTemporaryFile";
const std::string kLeavingTransition = "/rest/servicedeskapi/request/DESK-1/transition/";
const std::string kLeavingLanguage = "/rest/servicedesk/1/customer/user";
// The path the request details are read through. Other reads may go to the same path, which is why
// detailLoads looks into the body as well.
const char *kLeavingModels = "/rest/servicedesk/1/customer/models";
const std::string kLeavingEdit = "/rest/jsdutils/1.0/issue/edit";
// "Reset my password" of "IT Support": a form of its summary and a few optional fields.
const std::string kLeavingWebForm = "/servicedesk/customer/portal/1/create/4";
const std::string kLeavingRestCreate = "/rest/servicedeskapi/request";

// The whole app on a tablet, signed in to the fake site: DESK-1 stands beside the requests
// list and beside the notifications list, a write of the user's is started on one of them,
// and the user goes away from it in one of the ways the app offers while it is on its way.
// One invariant: the site receives the write once, or never when the user chose to drop it;
// the user is told how it ended; typed text and files are never lost; no write is left
// running.
class RequestWritesLeavingSweepTest : public SiteTest {
protected:
    // The first three kinds carry typed text and are started by startWrite itself. The others map
    // to a SweptWrite through sweptOf and are started through AppWriteSteps. A new kind needs a
    // place in nameOf and sweptOf, and in the list of some test, or it is not walked.
    enum class Kind { CommentWithFile, Comment, Transition, Approve, Decline, Subscription, Share, Removal };
    // Success and Hang both end with the write done; Hang differs in that the walk first checks
    // the state while the site is silent and then lets the answer go. Refusal, Html and Cut count
    // as not done, so what was typed must still be held afterwards.
    enum class Answer { Success, Refusal, Html, Cut, Hang };
    // The first three ways leave without a question. The last four raise an alert while a write is
    // running, and the walk's Choice says which of its two actions is tapped.
    enum class Way { TabSwitch, ListReload, Push, Language, Link, SignOut, CloseWindow };

    static const char *nameOf(Kind kind)
    {
        switch (kind) {
        case Kind::CommentWithFile: return "a comment with a file";
        case Kind::Comment: return "a comment";
        case Kind::Transition: return "a transition with a comment";
        case Kind::Approve: return "an approval";
        case Kind::Decline: return "a decline";
        case Kind::Subscription: return "a subscription";
        case Kind::Share: return "a share adding a participant";
        case Kind::Removal: return "a participant's removal";
        }
        return "";
    }
    static const char *nameOf(Answer answer)
    {
        switch (answer) {
        case Answer::Success: return "success";
        case Answer::Refusal: return "400 with the site's message";
        case Answer::Html: return "HTML for JSON";
        case Answer::Cut: return "a status line then a drop";
        case Answer::Hang: return "a hang";
        }
        return "";
    }
    static const char *nameOf(Way way)
    {
        switch (way) {
        case Way::TabSwitch: return "tab switch";
        case Way::ListReload: return "the requests list reloaded";
        case Way::Push: return "a push";
        case Way::Language: return "a language switch";
        case Way::Link: return "a link to the request";
        case Way::SignOut: return "sign-out";
        case Way::CloseWindow: return "the window closed";
        }
        return "";
    }

    void SetUp() override
    {
        // The base fixture is set up first, then the queued picker replaces the platform's, so a
        // tap on "document" takes the next queued path instead of opening a dialog that would
        // block the test.
        SiteTest::SetUp();
        platform::FilePicker::setShared(&picker);
    }
    void TearDown() override
    {
        // The app quits while the picker and the tablet idiom it ran with are still in place. The
        // shared picker is then reset because it points at a member of this fixture, which is
        // destroyed once the test ends.
        shell.quit();
        platform::FilePicker::setShared(nullptr);
        platform::Device::setIdiomOverride(std::nullopt);
        SiteTest::TearDown();
    }

    static QString text(const char *key) { return Bundle::localized(QString::fromUtf8(key)); }
    platform::Window *window() const { return shell.window(); }
    MainViewController *tabs() const { return shell.tabs(); }
    platform::AlertController *alert() const { return shell.alert(); }

    // The notifications of DESK-1 and another request, newest first as named.
    std::string history(const std::vector<std::string> &keys) const
    {
        std::string out = "[";
        // Times come from the services' clock, the one the app under test runs on. Entry i is
        // dated i + 1 hours before now, so two keys get one hour ago and two hours ago: the first
        // named is the newest and none lies in the future.
        const qint64 nowMs = services->clock().now().toMSecsSinceEpoch();
        for (std::size_t i = 0; i < keys.size(); ++i)
            out += (i ? "," : "") + std::string(R"({"issueKey":")") + keys[i]
                   + R"(","notificationTitle":"Laptop","notificationMessage":"Jane commented","portalId":1,"notificationDate":)"
                   + std::to_string(nowMs - qint64(i + 1) * 3600000) + "}";
        return out + "]";
    }

    // A fresh session of the app: new services, signed in, launched on a tablet with the
    // tab named first selected.
    void startAfresh()
    {
        // Several cases can run inside one test, so this undoes what the last one left: services,
        // scripted answers and changes made to the request. The idiom is set before the launch
        // because the tabs are expected to be split views, which splitOf casts to. The history is
        // also in place by then, with DESK-1 first so that it is the request beside the
        // notifications list.
        shell.restartServices(services, serverUrl());
        platform::Device::setIdiomOverride(platform::Device::Idiom::Tablet);
        site.clearScripts();
        testsite::RequestRoutes::forgetCustomerChanges(site);
        site.companion().setHistory("jane", history({"DESK-1", "DESK-16"}));
        ShellFixture::signInWithASession(site, serverUrl());
        // A failed assertion here returns from this function alone. Callers therefore check
        // HasFatalFailure right after the call, before they touch tabs() or window().
        ASSERT_TRUE(shell.launch(services->defaults()));
        ASSERT_TRUE(tabs());
        window()->resize(1180, 820);
        // Gives the language change a plain success, an empty 204. Cases that want another answer
        // script it over this route after the launch.
        site.route("PUT", kLeavingLanguage, [](const testsite::RecordedRequest &) { return Reply::empty(204); });
    }

    platform::SplitViewController *splitOf(const char *tab) const
    {
        // Null when the app has no tabs, as after its window has closed, or when the tab holds
        // something other than a split view.
        return tabs() ? qobject_cast<platform::SplitViewController *>(tabs()->tab(QString::fromLatin1(tab))) : nullptr;
    }
    // The request screen beside the tab's list, once it has loaded.
    Details *column(const char *tab) const
    {
        platform::SplitViewController *split = splitOf(tab);
        auto *navigation = split ? qobject_cast<platform::NavigationController *>(split->secondaryViewController()) : nullptr;
        // Takes the first controller of the column's stack, not the top one: a transition screen
        // or an edit form may be pushed over the request, and the request is still the one meant.
        return navigation && !navigation->viewControllers().isEmpty() ? qobject_cast<Details *>(navigation->viewControllers().first())
                                                                      : nullptr;
    }
    bool selectTab(int index)
    {
        platform::TabBar *bar = tabs() ? tabs()->tabBar() : nullptr;
        QToolButton *button = bar ? bar->button(index) : nullptr;
        // Succeeds once the tab bar's selection has followed the click. It says nothing about the
        // tab's content, so callers wait for that themselves.
        return button && UiDriver::click(button) && QTest::qWaitFor([&] { return tabs()->selectedIndex() == index; }, 5000);
    }
    static bool loaded(Details *details)
    {
        // Each condition rules out a half-built screen: more than two models with "edit" first
        // means the details have arrived, a still indicator means no read is under way, and the
        // visible view means the user could tap it now.
        return details && details->modelArray.size() > 2 && details->modelArray.first().key == QStringLiteral("edit")
               && !details->activityIndicatorView->isAnimating() && details->isViewLoaded() && details->view()->isVisible();
    }
    // The tab shows DESK-1 beside its list, loaded.
    Details *openBeside(int tab, const char *identifier)
    {
        if (!selectTab(tab))
            return nullptr;
        // The column is looked up again at each poll because the list may replace its screen while
        // it loads; a pointer kept from an earlier poll could be stale. The wait's own result is
        // dropped, since the return line tests the same conditions once more and gives null on a
        // timeout.
        Details *shown = nullptr;
        (void)QTest::qWaitFor([&] {
            shown = column(identifier);
            return shown && shown->issueKey == QStringLiteral("DESK-1") && loaded(shown);
        }, 10000);
        return shown && shown->issueKey == QStringLiteral("DESK-1") && loaded(shown) ? shown : nullptr;
    }

    // The request's actions and the choice of an attachment's source are both shown in this kind
    // of sheet, so chooseInSheet serves the two.
    AttachmentPopUp *sheet() const { return alert() ? qobject_cast<AttachmentPopUp *>(alert()->contentViewController()) : nullptr; }
    // The position of a title in this list is used by chooseInSheet as a row number, which relies
    // on each row of section 0 giving a table view cell.
    static QStringList titles(platform::TableView *table)
    {
        QStringList shown;
        for (int r = 0; r < table->numberOfRows(0); ++r)
            if (auto *cell = qobject_cast<platform::TableViewCell *>(table->cellForRow({0, r})))
                shown << cell->textLabel()->text();
        return shown;
    }
    // Waits for the sheet to come and, after the tap, to go. Without the second wait, a following
    // step that expects another alert or sheet could find the old one. An unknown title gives row
    // -1 and so false, without a click.
    bool chooseInSheet(const QString &title)
    {
        if (!QTest::qWaitFor([this] { return sheet() != nullptr; }, 5000))
            return false;
        const int row = int(titles(sheet()->tableView()).indexOf(title));
        return row >= 0 && UiDriver::click(sheet()->tableView()->cellForRow({0, row}))
               && QTest::qWaitFor([this] { return sheet() == nullptr; }, 5000);
    }
    // The request's actions, then its comment entry.
    bool openActions(Details *details)
    {
        QAbstractButton *actions = nullptr;
        // The search starts at the navigation controller's view because the button sits in its
        // bar, outside the request's own view. Hidden buttons with the same accessible name, such
        // as those of a covered screen, are passed over.
        for (QAbstractButton *button : details->navigationController()->view()->findChildren<QAbstractButton *>())
            if (button->isVisible() && button->accessibleName() == text("requestActions"))
                actions = button;
        return actions && UiDriver::click(actions);
    }
    CommentCreateView *openBox(Details *details)
    {
        // The box is read after the sheet has closed, as it is the tap in the sheet that opens it.
        // A failed step gives null, which callers assert on.
        return openActions(details) && chooseInSheet(text("addComment")) ? details->viewComment.data() : nullptr;
    }
    // A tap on the request's status, then on its second transition: the transition's screen.
    Comment *openTransition(Details *details)
    {
        // Goes from the status row to the popup with the transitions, then to the pushed screen.
        // Row index 1 is the second transition. The last wait also requires that no alert is left,
        // so that typing goes to the transition's screen and not to a popup still closing over it.
        QWidget *status = UiDriver::findByName<QWidget>(details->view(), QStringLiteral("statusRow"));
        QWidget *value = nullptr;
        // The row's value is what a tap opens the transitions from.
        for (QWidget *child : status ? status->findChildren<QWidget *>() : QList<QWidget *>())
            if (child->focusPolicy() == Qt::StrongFocus)
                value = child;
        DefaultPopUp *list = nullptr;
        if (!value || !UiDriver::click(value) || !QTest::qWaitFor([&] {
                list = alert() ? qobject_cast<DefaultPopUp *>(alert()->contentViewController()) : nullptr;
                return list != nullptr;
            }, 10000))
            return nullptr;
        Comment *screen = nullptr;
        if (!UiDriver::click(list->tableView()->cellForRow({0, 1})) || !QTest::qWaitFor([&] {
                screen = qobject_cast<Comment *>(details->navigationController()->topViewController());
                return screen && screen->isViewLoaded() && screen->view()->isVisible() && !alert();
            }, 5000))
            return nullptr;
        return screen;
    }

    bool attach(CommentCreateView *box)
    {
        // The picker's answer is queued before the tap on "document", since the tap is what
        // consumes it. The wait is for exactly one file, so the box must have had none before the
        // call.
        QFile file(folder.filePath(QStringLiteral("notes.txt")));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write("notes");
        file.close();
        picker.answers.push_back({file.fileName()});
        return UiDriver::click(box->buttonAttachment()) && chooseInSheet(text("document"))
               && QTest::qWaitFor([&] { return box->addAttachmentView->collectionViewContentArray.size() == 1; }, 5000);
    }

    static Reply replyFor(Kind kind, Answer answer)
    {
        // The swept kinds are settled first. For a refusal or an HTML page sweptReplyFor calls
        // back here with Kind::Comment, which is not a swept kind, so the second call goes on to
        // the switch and the recursion ends at depth one.
        if (std::optional<Reply> swept = sweptReplyFor(kind, answer))
            return *swept;
        switch (answer) {
        case Answer::Refusal: return Reply::json(R"({"errorMessage":"Comments are closed"})", 400);
        case Answer::Html: return Reply::html("<html><body>Sign in to continue</body></html>");
        case Answer::Cut: {
            // The status and headers say success, but the body breaks off. The app cannot tell
            // whether the write was taken, so the walk expects the "no answer" words and neither
            // success nor a refusal.
            Reply cut = kind == Kind::Transition ? Reply::json(R"({"status":"Resolved"})", 200)
                                                 : Reply::json(R"({"id":"20001","body":"sent","public":true})", 201);
            cut.cutBody = true;
            return cut;
        }
        case Answer::Success:
        case Answer::Hang:
            break;
        }
        // A transition's own answer would move the request on for every later case.
        return kind == Kind::Transition ? Reply::empty(204) : Reply::json(R"({"id":"20001","body":"sent","public":true})", 201);
    }
    static std::string lastCall(Kind kind)
    {
        // The call that carries the write itself: it gets the scripted answer and is the one
        // counted to prove that the site received the write once.
        if (std::optional<SweptWrite> write = sweptOf(kind))
            return sweptWriteKind(*write).path;
        return kind == Kind::CommentWithFile ? kLeavingAttach : kind == Kind::Comment ? kLeavingComment : kLeavingTransition;
    }
    // The first call the site holds while the user leaves.
    static std::string heldCall(Kind kind) { return kind == Kind::CommentWithFile ? kLeavingUpload : lastCall(kind); }

    // The write is started as a user starts it, and the site holds it on its way.
    void startWrite(Details *details, Kind kind, Answer answer, const QString &typed)
    {
        // Starts a write and returns with its answer held. The swept kinds go their own way
        // because their method may not be POST and because their screens need steps before the
        // hold is set.
        if (sweptOf(kind)) {
            startSweptWrite(details, kind, answer, typed);
            return;
        }
        // Script and hold must both be in place before the submit tap, or the site could answer at
        // once and the write would be over before the user leaves. Only the last call is scripted,
        // so a file's upload goes through whichever answer the case wants.
        site.script("POST", lastCall(kind), replyFor(kind, answer), 1);
        site.hold("POST", heldCall(kind));
        // With a hang, the second call is held too. When the walk releases the upload, the write
        // moves on and then stalls on the call that carries the comment, which is the silence the
        // case is about.
        if (kind == Kind::CommentWithFile && answer == Answer::Hang)
            site.hold("POST", lastCall(kind));
        if (kind == Kind::Transition) {
            Comment *screen = openTransition(details);
            ASSERT_TRUE(screen);
            ASSERT_TRUE(UiDriver::type(screen->textView(), typed));
            ASSERT_TRUE(UiDriver::clickText(screen->navigationController()->view(), text("done")));
        } else {
            CommentCreateView *box = openBox(details);
            ASSERT_TRUE(box);
            if (kind == Kind::CommentWithFile)
                ASSERT_TRUE(attach(box));
            ASSERT_TRUE(UiDriver::type(box->commentTextView(), typed));
            ASSERT_TRUE(UiDriver::click(box->submitButton()));
        }
        // One held answer proves that the request has reached the site, and one running write
        // proves that the session knows of it. The ways of leaving depend on the latter: their
        // questions are asked because something is running.
        ASSERT_TRUE(QTest::qWaitFor([&] { return site.heldAnswers("POST", heldCall(kind)) == 1; }, 10000));
        ASSERT_EQ(RequestWrites::session()->running(), 1);
    }

    // A pull past the requests list's top with the wheel, until the list has read again.
    void pullRequestsList()
    {
        // Relies on the requests tab showing its list on top of the primary column. The cast gives
        // null for another screen, and the assertion stops the step there.
        auto *navigation = qobject_cast<platform::NavigationController *>(splitOf("requestsTab")->primaryViewController());
        auto *list = navigation ? qobject_cast<Requests *>(navigation->topViewController()) : nullptr;
        ASSERT_TRUE(list);
        // The spy is made before the wheel event because the page might be applied while the event
        // is still being handled. For the same reason the count is tested before wait(), which
        // sees only signals emitted after it is called.
        QSignalSpy applied(list, &Requests::pageApplied);
        QWidget *viewport = list->tableView->viewport();
        const QPoint at(viewport->width() / 2, viewport->height() / 2);
        // An angle delta of 120 is one notch of a usual wheel, so this is two notches. A positive
        // y scrolls towards the top, and on a list already at its top that becomes the pull to
        // reload.
        QWheelEvent pull(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 2 * 120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &pull);
        ASSERT_TRUE(applied.count() > 0 || applied.wait(10000)) << "the list read again";
    }

    bool answerQuestion(const char *messageKey, const char *actionKey)
    {
        // The message is matched as well as the alert's presence, so another alert, such as one
        // telling a write's end, is not answered by mistake.
        if (!QTest::qWaitFor([&] { return alert() && alert()->message() == text(messageKey); }, 5000))
            return false;
        return UiDriver::clickText(alert()->view(), text(actionKey));
    }

    Profile *openProfile()
    {
        if (!selectTab(MainViewController::profileTab))
            return nullptr;
        // Row taps need the profile to have appeared, not merely to be the selected tab, so the
        // wait is for isAppeared. Null means the tab, its stack or the screen was not as expected.
        auto *navigation = qobject_cast<platform::NavigationController *>(tabs()->tab(QStringLiteral("profileTab")));
        auto *profile = navigation ? qobject_cast<Profile *>(navigation->topViewController()) : nullptr;
        return profile && QTest::qWaitFor([&] { return profile->isAppeared(); }) ? profile : nullptr;
    }

    // The profile's language row, then English again: the texts a case reads stay those of
    // the first table.
    bool chooseALanguage()
    {
        Profile *profile = openProfile();
        if (!profile || !UiDriver::click(profile->tableView->cellForRow({0, Profile::LanguageRow})))
            return false;
        // Set inside the wait and used by the click after it; the && keeps the click from running
        // when the wait fails and the pointer may be null. The tapped row, index 1, counts in the
        // order of the languages the app supports.
        LanguagesSuggestionViewController *languages = nullptr;
        return QTest::qWaitFor([&] {
            auto *presented = qobject_cast<platform::NavigationController *>(profile->presentedViewController());
            languages = presented ? qobject_cast<LanguagesSuggestionViewController *>(presented->topViewController()) : nullptr;
            return languages && languages->isAppeared();
        }) && UiDriver::click(languages->tableView->cellForRow({0, 1}));
    }

    // Every text and file the user typed or picked that the app still holds: in a box or a
    // transition screen of any shown or hidden screen, or kept with the session.
    struct Held {
        QStringList texts;
        int files = 0;
    };
    Held held() const
    {
        Held found;
        // Reads one comment draft, wherever it was found. A null draft, an empty text and a draft
        // without an attachment field add nothing.
        const auto fromDraft = [&](CommentDraft *draft) {
            if (!draft)
                return;
            if (!draft->text.isEmpty())
                found.texts << draft->text;
            if (draft->field)
                found.files += int(draft->field->collectionViewContentArray.size());
        };
        // A closed window is no error here: the session's store is still read. findChildren also
        // returns boxes behind another tab, which is needed because text on a hidden screen counts
        // as held.
        if (window()) {
            for (CommentCreateView *box : window()->findChildren<CommentCreateView *>())
                fromDraft(box->draft());
            // A transition screen whose view has not been loaded has no text view to read, so it
            // is skipped before textView() is used.
            for (Comment *screen : window()->findChildren<Comment *>())
                if (screen->isViewLoaded() && !screen->textView()->toPlainText().isEmpty())
                    found.texts << screen->textView()->toPlainText();
        }
        // After a rebuild the old boxes are gone, so a text can live here alone until a screen
        // takes it up again. A comment may be kept as a bare draft or as a whole box, hence the
        // two casts.
        if (RequestWrites *writes = RequestWrites::session()) {
            for (QObject *thing : writes->keptAll(QStringLiteral("DESK-1"), RequestWrites::Kind::Comment)) {
                if (auto *draft = qobject_cast<CommentDraft *>(thing))
                    fromDraft(draft);
                else if (auto *box = qobject_cast<CommentCreateView *>(thing))
                    fromDraft(box->draft());
            }
            for (QObject *thing : writes->keptAll(QStringLiteral("DESK-1"), RequestWrites::Kind::Transition))
                if (auto *draft = qobject_cast<TransitionDraft *>(thing))
                    found.texts << draft->text;
        }
        // The same words may be found in a box and in the store. Merging them keeps the failure
        // messages short and does not change what contains() answers.
        found.texts.removeDuplicates();
        return found;
    }

    platform::Banner *banner() const
    {
        if (!window())
            return nullptr;
        // A banner may exist in the window without showing, so visibility decides; the first
        // visible one is taken.
        for (platform::Banner *b : window()->findChildren<platform::Banner *>())
            if (b->isVisible())
                return b;
        return nullptr;
    }

    std::size_t detailLoads() const
    {
        std::size_t loads = 0;
        // Counts reads of DESK-1's details by the exact fragment of the request body. The number
        // starts again at zero when the site's requests are cleared, so two values can be compared
        // only if no clearRequests lies between them.
        for (const auto &request : site.requestsTo(kLeavingModels))
            if (request.body.find("\"reqDetails\":{\"key\":\"DESK-1\"}") != std::string::npos)
                ++loads;
        return loads;
    }

    // What the user sees of the end: a banner's or an alert's words, else those of a request
    // screen of DESK-1 that shows and was read again after the end.
    QString toldWords() const
    {
        // Empty means that neither a banner nor an alert is showing, and callers rely on that.
        // When one shows, line breaks are added even if its words are empty, so a test for real
        // words must trim the result. The part played by a screen read again is judged by the
        // callers through detailLoads.
        QString words;
        if (platform::Banner *b = banner())
            words += b->title() + u'\n' + b->subtitle() + u'\n';
        if (platform::AlertController *a = alert())
            words += a->alertTitle() + u'\n' + a->message() + u'\n';
        return words;
    }

    // A request screen of DESK-1 the user sees now.
    Details *shownRequest() const { return shownScreenOf(QStringLiteral("DESK-1")); }

    // The picker and the folder are declared before the shell and so outlive it when the fixture
    // is destroyed: the app can still refer to the picker or to a picked file while it goes down.
    QueuedFilePicker picker;
    QTemporaryDir folder;
    ShellFixture shell;

    // The kinds a request's screen starts as every screen of it does, beside the comments and
    // the transition this sweep starts its own way.
    static std::optional<SweptWrite> sweptOf(Kind kind)
    {
        // The switch names each kind and has no default, so a compiler that warns about missing
        // cases points at a kind added later. An empty result means that startWrite handles the
        // kind itself.
        switch (kind) {
        case Kind::Approve: return SweptWrite::Approve;
        case Kind::Decline: return SweptWrite::Decline;
        case Kind::Subscription: return SweptWrite::Subscription;
        case Kind::Share: return SweptWrite::Share;
        case Kind::Removal: return SweptWrite::Removal;
        case Kind::CommentWithFile:
        case Kind::Comment:
        case Kind::Transition:
            break;
        }
        return std::nullopt;
    }
    // The walk looks for the typed text after the write only for these kinds. The swept ones are
    // handed the same text, for steps that have a use for it, but it is not searched for
    // afterwards.
    static bool carriesText(Kind kind) { return !sweptOf(kind); }
    // The method of the call the site holds and of the one that carries the write.
    static const char *methodOf(Kind kind)
    {
        // Hold, wait and release must name the same method, and a swept write is not bound to be a
        // POST. Hard-coding POST in the walk would leave such a write held.
        const std::optional<SweptWrite> write = sweptOf(kind);
        return write ? sweptWriteKind(*write).method : "POST";
    }
    // The site's own answer is the success: each case starts with the request as the sample has it.
    static std::optional<Reply> sweptReplyFor(Kind kind, Answer answer)
    {
        // An empty result has two meanings, and both say "script nothing": the kind is not a swept
        // one, or the site's own answer will do. replyFor depends on the first meaning to reach
        // its switch.
        if (!sweptOf(kind) || answer == Answer::Success || answer == Answer::Hang)
            return std::nullopt;
        if (answer == Answer::Cut) {
            Reply cut = Reply::json(R"({"id":"20001","body":"sent","public":true})", 201);
            cut.cutBody = true;
            return cut;
        }
        return replyFor(Kind::Comment, answer);
    }
    // A write that changes the request's actions rather than its activity shows in them.
    static bool showsItDone(Kind kind, Details *shown)
    {
        // After a successful subscription the only offer left is to stop notifying. That is proof
        // enough for the user when no banner came and the details were not read again.
        return kind == Kind::Subscription && shown
               && RequestWriteSteps::offeredSubscription(shown) == QStringList{text("dontNotify")};
    }

    // The request's own screen steps, taken on the whole app's tablet.
    class AppWriteSteps : public RequestWriteSteps {
    public:
        explicit AppWriteSteps(RequestWritesLeavingSweepTest &sweep) : sweep_(sweep) {}

    protected:
        bool chooseAction(Details *screen, const QString &title) override
        {
            return sweep_.openActions(screen) && sweep_.chooseInSheet(title);
        }
        platform::AlertController *shownAlert() const override { return sweep_.alert(); }
        bool attachFile(CommentCreateView *box) override { return sweep_.attach(box); }

    private:
        RequestWritesLeavingSweepTest &sweep_;
    };
    AppWriteSteps steps{*this};

    void startSweptWrite(Details *details, Kind kind, Answer answer, const QString &typed)
    {
        // The kind must be a swept one, because the optional is dereferenced without a test;
        // startWrite has checked it by then.
        const SweptWrite write = *sweptOf(kind);
        const SweptWriteKind &swept = sweptWriteKind(write);
        // The screens are opened before anything is held. A request these steps make to the same
        // path is thus answered normally, and the hold set below catches the write that sendWrite
        // starts.
        steps.prepareWrite(write, details, typed);
        // The steps live in another class and report through assertions that return only from
        // themselves. Without this check the case would go on to send a write that was never
        // prepared.
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        if (std::optional<Reply> reply = sweptReplyFor(kind, answer))
            site.script(swept.method, swept.path, *reply, 1);
        site.hold(swept.method, swept.path);
        steps.sendWrite(write, details);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        ASSERT_TRUE(QTest::qWaitFor([&] { return site.heldAnswers(swept.method, swept.path) == 1; }, 10000));
        ASSERT_EQ(RequestWrites::session()->running(), 1);
    }
    // The request's edit form and a request type's creation form, opened as a user opens
    // them: the edit from the request screen's actions, the creation from the home tab's
    // portal and its list of request types.
    enum class FormWrite { Edit, Creation };
    static const char *nameOf(FormWrite write) { return write == FormWrite::Edit ? "an edit saved" : "a creation"; }

    static TextFieldWidget *summaryOf(CreateFields *form)
    {
        // The view must be loaded before the scroll view is used. Null tells formReady that the
        // fields are not there yet.
        return form && form->isViewLoaded() ? UiDriver::findByName<TextFieldWidget>(form->scrollView->viewport(), QStringLiteral("summary"))
                                            : nullptr;
    }
    static bool formReady(CreateFields *form)
    {
        // A form that has stopped loading may still lack its fields or show its indicator, so the
        // three are asked together before anything is typed or sent.
        return form && !form->isLoading() && summaryOf(form) && !form->activityIndicatorView->isAnimating();
    }
    static bool typeSummary(CreateFields *form, const QString &typed)
    {
        TextFieldWidget *summary = summaryOf(form);
        // The summary may be shown as a title with its text editor hidden; a click on the title
        // then brings the editor up. When the editor is already visible the click is left out.
        if (!summary || (!summary->textView()->isVisible() && !UiDriver::click(summary->chrome()->labelTitle())))
            return false;
        return UiDriver::type(summary->textView(), typed);
    }

    CreateFields *openEdit(Details *details)
    {
        if (!openActions(details) || !chooseInSheet(text("editRequest")))
            return nullptr;
        // The form is pushed after a delay measured on the services' clock, which the test moves
        // by hand. Without this step the wait below would run out, as real time does not advance
        // that clock.
        services->clock().advance(Details::editPushDelayMs);
        CreateFields *form = nullptr;
        (void)QTest::qWaitFor([&] {
            form = qobject_cast<CreateFields *>(details->navigationController()->topViewController());
            return formReady(form);
        }, 10000);
        return formReady(form) ? form : nullptr;
    }

    CreateFields *openCreation()
    {
        if (!selectTab(MainViewController::homeTab))
            return nullptr;
        platform::ViewController *home = tabs()->tab(QStringLiteral("homeTab"));
        // The first load's delay starts with the list's view: moved on before that, the
        // clock would never start the load.
        auto *homeStack = qobject_cast<platform::NavigationController *>(home);
        auto *portals = homeStack ? qobject_cast<Portals *>(homeStack->viewControllers().value(0)) : nullptr;
        if (!portals || !QTest::qWaitFor([&] { return portals->isViewLoaded(); }, 10000))
            return nullptr;
        // Safe to move now that the list's view is loaded and its delay has begun. The portal's
        // name appears once this first load has been answered.
        services->clock().advance(Portals::firstLoadDelayMs);
        QWidget *portal = nullptr;
        // The assignment inside the condition hands the found widget on to the click below; the ||
        // order makes sure that a null portal is not clicked.
        if (!QTest::qWaitFor([&] { return (portal = UiDriver::findByText(home->view(), QStringLiteral("IT Support"))) != nullptr; }, 10000)
            || !UiDriver::click(portal))
            return nullptr;
        RequestList *list = nullptr;
        QWidget *row = nullptr;
        // The list and its row are looked up again at each poll, since the list may exist before
        // its view does and the row before it is visible. A click on a row not yet shown would not
        // open the form.
        if (!QTest::qWaitFor([&] {
                list = window()->findChild<RequestList *>();
                row = list && list->isViewLoaded() ? UiDriver::findByText(list->view(), QStringLiteral("Reset my password")) : nullptr;
                return row && row->isVisible();
            }, 10000)
            || !UiDriver::click(row))
            return nullptr;
        // The form is pushed on the stack the list stands on, so the list found above must still
        // be there. As in openEdit, the wait's result is dropped and the final test decides.
        CreateFields *form = nullptr;
        (void)QTest::qWaitFor([&] {
            form = list->navigationController() ? qobject_cast<CreateFields *>(list->navigationController()->topViewController()) : nullptr;
            return formReady(form);
        }, 10000);
        return formReady(form) ? form : nullptr;
    }

    // The site's answer to the edit, or to the creation's web form and, where that refuses
    // the form, to its REST post.
    void scriptForm(FormWrite write, Answer answer)
    {
        // Refusing a creation takes two answers. A web page in reply to the web form sends the app
        // on to the REST post, and it is this post that gets the 400 with the message the walk
        // looks for.
        const Reply refusal = Reply::json(R"({"errorMessage":"Summary is locked"})", 400);
        const Reply page = Reply::html("<html><body>Sign in to continue</body></html>");
        Reply cut = Reply::json(write == FormWrite::Edit ? R"({"issueKey":"DESK-1"})" : R"({"issueKey":"SD-7","issueId":"10107"})", 200);
        cut.cutBody = true;
        const std::string first = write == FormWrite::Edit ? kLeavingEdit : kLeavingWebForm;
        // Success and a hang script nothing and leave the site's own answer in place. A cut
        // creation gets one script alone: its outcome is unknown, and walkForm checks that no REST
        // post follows, since that could create the request twice.
        switch (answer) {
        case Answer::Success:
        case Answer::Hang:
            break;
        case Answer::Refusal:
            if (write == FormWrite::Creation) {
                site.script("POST", first, page, 1);
                site.script("POST", kLeavingRestCreate, refusal, 1);
            } else {
                site.script("POST", first, refusal, 1);
            }
            break;
        case Answer::Html:
            site.script("POST", first, page, 1);
            if (write == FormWrite::Creation)
                site.script("POST", kLeavingRestCreate, page, 1);
            break;
        case Answer::Cut:
            site.script("POST", first, cut, 1);
            break;
        }
        // Only the first call is held, for both forms. Once it is released, a REST post that
        // follows runs to its end without a further release.
        site.hold("POST", first);
    }

    // What the user typed into a form that the app still holds: in a form of any tab, or
    // kept with the session for the next form.
    QStringList heldFormTexts(FormWrite write) const
    {
        QStringList texts;
        // A form behind another tab holds it too, shown or not.
        if (window())
            for (CreateFields *form : window()->findChildren<CreateFields *>())
                if (form->isViewLoaded() && form->isEdit == (write == FormWrite::Edit))
                    for (TextFieldWidget *summary : form->scrollView->viewport()->findChildren<TextFieldWidget *>(QStringLiteral("summary")))
                        texts << summary->textView()->text();
        if (RequestWrites *writes = RequestWrites::session()) {
            // An edit is kept under its request's key and a creation under the portal and request
            // type, 1 and 4, the same two numbers as in the web form's path. If the path changes,
            // this key must follow.
            const QString key = write == FormWrite::Edit ? CreationDraft::keyOfEdit(QStringLiteral("DESK-1"))
                                                         : CreationDraft::keyOf(QStringLiteral("1"), QStringLiteral("4"));
            for (QObject *thing : writes->keptAll(key, write == FormWrite::Edit ? RequestWrites::Kind::Edit : RequestWrites::Kind::Creation))
                if (auto *draft = qobject_cast<CreationDraft *>(thing))
                    texts << draft->values["summary"].stringValue();
        }
        return texts;
    }

    // A screen of the request the user sees now: the sample's, or the one a creation made.
    Details *shownScreenOf(const QString &key) const
    {
        // Takes hidden screens out of account: the view has to be visible, so a request behind
        // another tab does not count as seen. After the window has closed the answer is null.
        if (window())
            for (Details *details : window()->findChildren<Details *>())
                if (details->issueKey == key && details->isViewLoaded() && details->view()->isVisible())
                    return details;
        return nullptr;
    }
    // SD-7 is the key a creation on the fake site ends with, and scriptForm's cut answer carries
    // the same one.
    Details *shownCreated() const { return shownScreenOf(QStringLiteral("SD-7")); }
};

} // namespace

class RequestWritesLeavingWalk : public RequestWritesLeavingSweepTest {
public:
    // The position in the table is the parameter that selects an answer, and the name becomes part
    // of the case's name, where GoogleTest allows letters, digits and underscores. Reordering the
    // rows changes which answer an index stands for.
    struct AnswerRow {
        const char *name;
        Answer answer;
    };
    static constexpr AnswerRow kAnswers[] = {
        {"Success", Answer::Success}, {"Refusal", Answer::Refusal}, {"Html", Answer::Html},
        {"Cut", Answer::Cut},         {"Hang", Answer::Hang},
    };
    static constexpr int kAnswerCount = int(std::size(kAnswers));
    static std::string screensName(bool second) { return second ? "TwoScreens" : "OneScreen"; }

protected:
    // Each answer to the question a way asks: its first action (rebuild now, sign out, close)
    // or its second (wait for it, cancel, stay).
    enum class Choice { None, First, Second };

    // What one test walks of a way: every answer, with and without a second screen, unless it
    // is one case of a parameterised sweep, which walks one answer (and one of the two) so that
    // each case stays a few seconds long and the cases run side by side.
    virtual std::vector<Answer> answersWalked() const
    {
        // The full list of five. With both settings of the second screen and three kinds, one call
        // of walk would run 3 * 5 * 2 = 30 cases; the parameterised suites override the two hooks
        // and bring that down to three.
        std::vector<Answer> all;
        for (const AnswerRow &row : kAnswers)
            all.push_back(row.answer);
        return all;
    }
    virtual std::vector<bool> secondScreensWalked() const { return {false, true}; }

    // The kinds of write walked: a way slow to walk takes them in two tests.
    void walk(Way way, Choice choice = Choice::None,
              const std::vector<Kind> &kinds = {Kind::CommentWithFile, Kind::Comment, Kind::Transition})
    {
        const bool asks = choice != Choice::None;
        const bool firstChoice = choice != Choice::Second;
        const QString sent = QStringLiteral("sent from the first box");
        const QString otherText = QStringLiteral("typed in the other box");
        // The cases run one after another in a single test, and walkOne starts each afresh. A
        // failed expectation lets the walk continue, while a fatal failure ends it, because the
        // app is then in an unknown state. The trace names the case in either event.
        for (Kind kind : kinds)
            for (Answer answer : answersWalked())
                for (bool second : secondScreensWalked()) {
                    SCOPED_TRACE(std::string(nameOf(kind)) + ", " + nameOf(way)
                                 + (asks ? firstChoice ? " (first answer)" : " (second answer)" : "") + ", " + nameOf(answer)
                                 + (second ? ", a second screen open" : ""));
                    walkOne(kind, answer, way, second, firstChoice, sent, otherText);
                    if (HasFatalFailure())
                        return;
                }
    }

    void walkOne(Kind kind, Answer answer, Way way, bool second, bool firstChoice, const QString &sent, const QString &otherText)
    {
        // One full case: open the screens, start the write, leave, answer, then judge the count,
        // the words and the held text. The order cannot be changed freely, since each baseline
        // below is taken at the moment from which it is meant to count.
        startAfresh();
        ASSERT_FALSE(HasFatalFailure());
        // A push makes the notifications list read again, so for that way the write has to stand
        // beside that list to be at risk. For the other ways it stands beside the requests list,
        // and the second screen goes to whichever tab is left.
        const bool writeBesideNotifications = way == Way::Push;
        const int writeTab = writeBesideNotifications ? MainViewController::notificationsTab : MainViewController::requestsTab;
        const char *writeTabName = writeBesideNotifications ? "notificationsTab" : "requestsTab";
        const int otherTab = writeBesideNotifications ? MainViewController::requestsTab : MainViewController::notificationsTab;
        const char *otherTabName = writeBesideNotifications ? "requestsTab" : "notificationsTab";

        // A guarded pointer, like the one for the write's screen below: a rebuild of the window
        // destroys these screens, and the pointer then turns null instead of dangling.
        QPointer<Details> other;
        // The second screen is opened before the first, so that the write's tab is the selected
        // one when the write starts. Its text is typed and not sent; it must survive whatever
        // becomes of the write.
        if (second) {
            other = openBeside(otherTab, otherTabName);
            ASSERT_TRUE(other) << "DESK-1 beside the other list";
            CommentCreateView *box = openBox(other);
            ASSERT_TRUE(box);
            ASSERT_TRUE(UiDriver::type(box->commentTextView(), otherText));
        }
        QPointer<Details> details = openBeside(writeTab, writeTabName);
        ASSERT_TRUE(details);
        // Cleared after the screens have loaded and before the write starts, so that the count of
        // received writes below begins at zero.
        site.clearRequests();
        startWrite(details, kind, answer, sent);
        ASSERT_FALSE(HasFatalFailure());

        // The user's way of leaving, and whether the user chose to drop the write.
        const bool dropped = leaveBy(way, firstChoice);
        // The question about switching has to be gone before the site answers. Other alerts may
        // stay, for one of them may be telling the user the end.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !alert() || !alert()->message().contains(text("switchWhileSending")); }, 5000));
        if (way == Way::ListReload || way == Way::Push)
            EXPECT_FALSE(details.isNull()) << "a list read again leaves the screen beside it while its write is on its way";
        // With the first choice the old window goes while the write is still held. What follows
        // then checks that the write, its text and its words do not depend on the screen that
        // started it.
        if ((way == Way::Language || way == Way::Link) && firstChoice)
            ASSERT_TRUE(QTest::qWaitFor([&] { return details.isNull(); }, 5000)) << "the window is rebuilt at once";

        // The site answers.
        const std::size_t loadsBefore = detailLoads();
        // Lets the held call go, except for a hang that has just one call, which stays silent
        // until the checks below are made. For a comment with a file that hangs, the upload is
        // released here and the write moves on to its second held call.
        if (answer != Answer::Hang || heldCall(kind) != lastCall(kind))
            site.release(methodOf(kind), heldCall(kind));
        // The silent phase of a hang: the write must still run and its text must still be held
        // somewhere. If the user dropped the write there is nothing to check, and the answer is
        // released so that the hold does not stay on.
        if (answer == Answer::Hang && !dropped) {
            if (kind == Kind::CommentWithFile)
                ASSERT_TRUE(QTest::qWaitFor([&] { return site.heldAnswers("POST", lastCall(kind)) == 1; }, 5000));
            EXPECT_EQ(RequestWrites::session()->running(), 1) << "on its way while the site says nothing";
            if (carriesText(kind))
                EXPECT_TRUE(held().texts.contains(sent)) << "the text waits while the site says nothing";
            site.release(methodOf(kind), lastCall(kind));
        } else if (answer == Answer::Hang) {
            site.release(methodOf(kind), lastCall(kind));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return RequestWrites::session()->running() == 0; }, 10000)) << "no write is left running";
        // A short turn of the event loop after the registry has emptied, so that events already
        // queued, such as those showing a banner, are handled before the words are read.
        QTest::qWait(20);

        const std::size_t received = site.requestsTo(lastCall(kind)).size();
        // A dropped write may have reached the site or not. A plain comment was received before
        // its answer was held, which gives one; a comment with a file was left during its upload,
        // so its own call may never be sent, which gives zero.
        if (dropped)
            EXPECT_LE(received, 1u) << "the site receives it once at most";
        else
            EXPECT_EQ(received, 1u) << "the site receives it once";

        const bool done = answer == Answer::Success || answer == Answer::Hang;
        // After a sign-out the case ends here. The words and the kept texts belonged to the
        // session, and the one thing asked is that no banner about it appears over what comes
        // next.
        if (way == Way::SignOut && dropped) {
            EXPECT_EQ(banner(), nullptr) << "the session that sent it has ended";
            return;
        }
        // With the window closed there is nothing left to show words or to hold a box, so the
        // remaining checks do not apply.
        if (way == Way::CloseWindow && dropped)
            return;

        // Told how it ended, in the first table's words.
        const QString told = toldWords();
        // The words were read before this wait of up to three seconds, as a banner may vanish
        // meanwhile. A write that did not succeed skips the wait, because no new read is required
        // of it.
        const bool reread = done && QTest::qWaitFor([&] { return detailLoads() > loadsBefore; }, 3000);
        // With the request in view, silence is accepted if the screen itself shows the result, by
        // a new read or by its changed actions. With no such screen the words are required and
        // must name the request, since nothing else tells the user which write they are about.
        if (done && shownRequest()) {
            EXPECT_TRUE(told.contains(text("writeDone")) || (told.isEmpty() && (reread || showsItDone(kind, shownRequest()))))
                << "told: " << told.toStdString();
        } else if (done) {
            EXPECT_TRUE(told.contains(QStringLiteral("DESK-1: ") + text("writeDone")))
                << "no screen shows the request, told: " << told.toStdString();
        } else if (answer == Answer::Cut) {
            EXPECT_TRUE(told.contains(text("writeNoAnswer"))) << "told: " << told.toStdString();
        } else if (answer == Answer::Refusal) {
            EXPECT_TRUE(told.contains(QStringLiteral("Comments are closed"))) << "told: " << told.toStdString();
        } else {
            // Left for the HTML page: the exact words are not fixed, but something must be said
            // and it must not claim success.
            EXPECT_FALSE(told.isEmpty() || told.contains(text("writeDone"))) << "told: " << told.toStdString();
        }

        // Typed text and files are never lost; a write that went through is nowhere to send again.
        const Held kept = held();
        // An equivalence, tested both ways: the text is still held exactly when the write was not
        // done. Text left after a success would invite sending it twice, and text missing after a
        // failure would be lost.
        if (carriesText(kind))
            EXPECT_EQ(kept.texts.contains(sent), !done) << kept.texts.join(u'|').toStdString();
        // At least one, because the same file may be counted in a box and in the session's store.
        if (kind == Kind::CommentWithFile && !done)
            EXPECT_GE(kept.files, 1) << "the file stays";
        if (second)
            EXPECT_TRUE(kept.texts.contains(otherText)) << kept.texts.join(u'|').toStdString();
    }

    // The user's way of leaving a write on its way; whether the user chose to drop it.
    bool leaveBy(Way way, bool firstChoice)
    {
        // Uses expectations, not assertions, because a fatal assertion needs a function that
        // returns void. A failed step is recorded and the walk goes on. The result is true just
        // for a sign-out or a closing that the user confirmed, and it relaxes the later checks.
        switch (way) {
        case Way::TabSwitch:
            EXPECT_TRUE(selectTab(MainViewController::profileTab));
            return false;
        case Way::ListReload:
            // The tab is tapped only when another one is selected. The pull needs the list on
            // screen, as the wheel event is sent to its viewport.
            if (tabs()->selectedIndex() != MainViewController::requestsTab)
                EXPECT_TRUE(selectTab(MainViewController::requestsTab));
            pullRequestsList();
            return false;
        case Way::Push: {
            auto *navigation = qobject_cast<platform::NavigationController *>(splitOf("notificationsTab")->primaryViewController());
            auto *list = navigation ? qobject_cast<Notifications *>(navigation->topViewController()) : nullptr;
            EXPECT_TRUE(list);
            if (!list)
                return false;
            // The new order puts DESK-16 first. A list that put its first request beside itself
            // after the reload would therefore replace DESK-1's screen, which is what the walk
            // checks does not happen while a write is running.
            site.companion().setHistory("jane", history({"DESK-16", "DESK-1"}));
            QSignalSpy applied(list, &Notifications::pageApplied);
            // The push names DESK-16, not the request being written to. The spy above is made
            // first, so that a page applied during this call is still counted.
            shell.delegate->didReceiveRemoteNotification(
                *shell.app, platform::Json::object().set("issueKey", platform::Json(QStringLiteral("DESK-16"))));
            // The list reads again where it shows; behind another tab, when it shows next.
            if (tabs()->selectedIndex() == MainViewController::notificationsTab)
                EXPECT_TRUE(applied.wait(10000) || applied.count() > 0) << "the list read again";
            else
                QTest::qWait(50);
            // Nothing was dropped. When the list is behind another tab, as with a creation begun
            // on the home tab, its reload is not waited for, because it happens when the list
            // shows next.
            return false;
        }
        case Way::Language:
            // The language is chosen first and the question comes after. Either answer leads to a
            // rebuilt window, at once or after the write's end, so the write is not counted as
            // dropped.
            EXPECT_TRUE(chooseALanguage());
            EXPECT_TRUE(answerQuestion("switchWhileSending", firstChoice ? "switchNow" : "waitForIt"));
            return false;
        case Way::Link:
            // The link points at the same site and at the same request, so the rebuilt window may
            // show DESK-1 again. The walk therefore accepts a screen read anew as well as a
            // banner.
            shell.app->openUrl(QUrl(QStringLiteral("kelvaron://open?baseurl=%1&issueKey=DESK-1&portalid=1").arg(serverUrl())));
            EXPECT_TRUE(answerQuestion("switchWhileSending", firstChoice ? "switchNow" : "waitForIt"));
            return false;
        case Way::SignOut: {
            Profile *profile = openProfile();
            EXPECT_TRUE(profile);
            if (!profile)
                return false;
            // The sign-out row is tapped while the write is held, so the question must come.
            // Cancelling leaves the session and the write as they were, and the result says so.
            EXPECT_TRUE(UiDriver::click(profile->tableView->cellForRow({0, Profile::SignOutRow})));
            EXPECT_TRUE(answerQuestion("signOutWhileSending", firstChoice ? "signout" : "cancel"));
            return firstChoice;
        }
        case Way::CloseWindow:
            // close() returns false because the window refuses to close while it asks. The real
            // closing, if chosen, follows from the answer to the question and not from this call.
            EXPECT_FALSE(window()->close());
            EXPECT_TRUE(answerQuestion("closeWhileSending", firstChoice ? "close" : "stay"));
            return firstChoice;
        }
        return false;
    }

    // The edit and the creation, each under the way and every answer. The request types and
    // the creation's form stand over the tabs: the tab bar and the profile are out of the
    // user's reach while it shows, so a creation is left only by what comes from outside (a
    // push, a link) and by closing the window.
    void walkForms(Way way, Choice choice = Choice::None,
                   std::initializer_list<FormWrite> writes = {FormWrite::Edit, FormWrite::Creation})
    {
        // The way, the choice and the answers are combined as in walk, without the second screen,
        // which the forms do not use. The list of forms is a parameter because several ways can be
        // walked with the edit alone.
        for (FormWrite write : writes)
            for (Answer answer : answersWalked()) {
                SCOPED_TRACE(std::string(nameOf(write)) + ", " + nameOf(way)
                             + (choice == Choice::None ? "" : choice == Choice::First ? " (first answer)" : " (second answer)")
                             + ", " + nameOf(answer));
                walkForm(write, answer, way, choice != Choice::Second);
                if (HasFatalFailure())
                    return;
            }
    }

    void walkForm(FormWrite write, Answer answer, Way way, bool firstChoice)
    {
        // The same course as walkOne, for a form: open, type, submit with the first post held,
        // leave, answer, judge. What differs is where the text is looked for and that a creation
        // may go on to a second post.
        startAfresh();
        ASSERT_FALSE(HasFatalFailure());
        // Guarded, because a rebuild destroys the form, and the check for an immediate rebuild
        // waits for this pointer to turn null.
        QPointer<CreateFields> form;
        if (write == FormWrite::Edit) {
            const bool besideNotifications = way == Way::Push;
            QPointer<Details> details = openBeside(besideNotifications ? MainViewController::notificationsTab : MainViewController::requestsTab,
                                                   besideNotifications ? "notificationsTab" : "requestsTab");
            ASSERT_TRUE(details);
            form = openEdit(details);
        } else {
            form = openCreation();
        }
        ASSERT_TRUE(form) << "the form opens";
        ASSERT_TRUE(typeSummary(form, write == FormWrite::Edit ? QStringLiteral(" after the restart") : QStringLiteral("Printer jams")));
        // Read back from the field and not taken from the typed string: an edit opens with the
        // request's summary already filled in, so the whole content is what has to be found again
        // later.
        const QString sent = summaryOf(form)->textView()->text();
        const std::string first = write == FormWrite::Edit ? kLeavingEdit : kLeavingWebForm;
        site.clearRequests();
        scriptForm(write, answer);
        // The right bar button submits the form. By now the answer is scripted and held, so the
        // write cannot end before the user leaves.
        form->navigationItem()->rightBarButtonItem()->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return site.heldAnswers("POST", first) == 1; }, 10000));
        ASSERT_EQ(RequestWrites::session()->running(), 1);

        const bool dropped = leaveBy(way, firstChoice);
        // pullRequestsList, called on one of the ways, uses fatal assertions that end only that
        // function. This is where they stop the case.
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !alert() || !alert()->message().contains(text("switchWhileSending")); }, 5000));
        if ((way == Way::Language || way == Way::Link) && firstChoice)
            ASSERT_TRUE(QTest::qWaitFor([&] { return form.isNull(); }, 5000)) << "the window is rebuilt at once";

        // The site answers.
        const std::size_t loadsBefore = detailLoads();
        // A form's hang has a single held call, so the checks during the silence need no release
        // in between, unlike those for a comment with a file.
        if (answer == Answer::Hang && !dropped) {
            EXPECT_EQ(RequestWrites::session()->running(), 1) << "on its way while the site says nothing";
            EXPECT_TRUE(heldFormTexts(write).contains(sent)) << "what was typed waits while the site says nothing";
        }
        site.release("POST", first);
        ASSERT_TRUE(QTest::qWaitFor([&] { return RequestWrites::session()->running() == 0; }, 10000)) << "no write is left running";
        QTest::qWait(20);

        const std::size_t received = site.requestsTo(first).size();
        if (dropped)
            EXPECT_LE(received, 1u) << "the site receives it once at most";
        else
            EXPECT_EQ(received, 1u) << "the site receives it once";
        // The REST post belongs to a creation whose web form was answered with a page, as
        // scriptForm does for Refusal and Html. It must be sent once then and not at all
        // otherwise: after a success or a cut it could make a second request.
        const bool restFollows = write == FormWrite::Creation && (answer == Answer::Refusal || answer == Answer::Html);
        // Skipped for a dropped write, where the app may have stopped before or after the second
        // post.
        if (!dropped)
            EXPECT_EQ(site.requestsTo(kLeavingRestCreate).size(), restFollows ? 1u : 0u) << "the REST post only after a refused form";
        if (way == Way::SignOut && dropped) {
            EXPECT_EQ(banner(), nullptr) << "the session that sent it has ended";
            return;
        }
        if (way == Way::CloseWindow && dropped)
            return;

        // Told how it ended.
        const bool done = answer == Answer::Success || answer == Answer::Hang;
        const QString told = toldWords();
        // For an edit, silence is enough only if three things hold together: the details were read
        // again, a screen of the request shows, and no other words stand in the way.
        if (done && write == FormWrite::Edit) {
            const bool reread = QTest::qWaitFor([&] { return detailLoads() > loadsBefore; }, 3000);
            EXPECT_TRUE(told.contains(text("writeDone")) || (reread && shownRequest() && told.isEmpty()))
                << "told: " << told.toStdString();
        } else if (done) {
            // A finished creation may speak for itself by opening the new request, so the visible
            // screen of SD-7 counts as much as the words do.
            const bool opened = QTest::qWaitFor([&] { return shownCreated() != nullptr; }, 3000);
            EXPECT_TRUE(told.contains(text("writeDone")) || (opened && told.isEmpty())) << "told: " << told.toStdString();
        } else if (answer == Answer::Cut) {
            // Two wordings are accepted for an unknown outcome, the general one for writes and the
            // one made for creations.
            EXPECT_TRUE(told.contains(text("writeNoAnswer")) || told.contains(text("createOutcomeUnknown")))
                << "told: " << told.toStdString();
        } else if (answer == Answer::Refusal) {
            EXPECT_TRUE(told.contains(QStringLiteral("Summary is locked"))) << "told: " << told.toStdString();
        } else {
            EXPECT_FALSE(told.isEmpty() || told.contains(text("writeDone"))) << "told: " << told.toStdString();
        }

        // What was typed is never lost; a write that went through leaves nothing to send again.
        const QStringList kept = heldFormTexts(write);
        EXPECT_EQ(kept.contains(sent), !done) << kept.join(u'|').toStdString();
    }
};

// The comments and the transition under every way of leaving: a case for each way, answer
// and number of screens open.
class RequestWritesLeavingSweep : public RequestWritesLeavingWalk, public ::testing::WithParamInterface<std::tuple<int, bool>> {
public:
    static std::string caseName(const ::testing::TestParamInfo<std::tuple<int, bool>> &info)
    {
        // For the parameter (1, true) this gives "Refusal_TwoScreens": index 1 is the second row
        // of kAnswers, and true asks for the second screen.
        return std::string(kAnswers[std::get<0>(info.param)].name) + "_" + screensName(std::get<1>(info.param));
    }

protected:
    // Each case walks a single answer, and the override below a single number of screens, so one
    // call of walk runs one case for each kind and no more.
    std::vector<Answer> answersWalked() const override { return {kAnswers[std::get<0>(GetParam())].answer}; }
    std::vector<bool> secondScreensWalked() const override { return {std::get<1>(GetParam())}; }
};

TEST_P(RequestWritesLeavingSweep, AWriteLeftByATabSwitchEndsOnceAndIsTold) { walk(Way::TabSwitch); }
TEST_P(RequestWritesLeavingSweep, AWriteBesideTheRequestsListOutlivesItsReload) { walk(Way::ListReload); }
TEST_P(RequestWritesLeavingSweep, AWriteBesideTheNotificationsOutlivesAPush) { walk(Way::Push); }
// The transition has a test of its own below; together the two cover the three default kinds.
TEST_P(RequestWritesLeavingSweep, ACommentUnderALanguageSwitchRebuiltAtOnceEndsOnceAndIsTold)
{
    walk(Way::Language, Choice::First, {Kind::CommentWithFile, Kind::Comment});
}
TEST_P(RequestWritesLeavingSweep, ATransitionUnderALanguageSwitchRebuiltAtOnceEndsOnceAndIsTold)
{
    walk(Way::Language, Choice::First, {Kind::Transition});
}
// The window stays until the write has ended and is rebuilt then, so the words about the end must
// appear over the new window and not vanish with the old one.
TEST_P(RequestWritesLeavingSweep, ALanguageSwitchThatWaitsForAWriteSaysItsEndOverTheNewWindow) { walk(Way::Language, Choice::Second); }
TEST_P(RequestWritesLeavingSweep, AWriteUnderALinkRebuiltAtOnceEndsOnceAndIsTold) { walk(Way::Link, Choice::First); }
TEST_P(RequestWritesLeavingSweep, ALinkThatWaitsForAWriteSaysItsEndOverTheNewWindow) { walk(Way::Link, Choice::Second); }
// The one check on words here is that no banner appears. The site may have received the write once
// or not at all.
TEST_P(RequestWritesLeavingSweep, ASignOutUnderAWriteDropsItOnceChosen) { walk(Way::SignOut, Choice::First); }
// Opening the question and cancelling it must leave no trace, so the full set of checks applies as
// for a tab switch: one write received, its end told, its text held if it failed.
TEST_P(RequestWritesLeavingSweep, ASignOutCancelledUnderAWriteKeepsItGoing) { walk(Way::SignOut, Choice::Second); }
TEST_P(RequestWritesLeavingSweep, ClosingTheWindowUnderAWriteClosesItOnceChosen) { walk(Way::CloseWindow, Choice::First); }
// Staying keeps the window and the write, so the walk goes on to check the words and the held
// text, which it cannot do once the window has closed.
TEST_P(RequestWritesLeavingSweep, ClosingTheWindowUnderAWriteCanStayForIt) { walk(Way::CloseWindow, Choice::Second); }

// Five answers times two numbers of screens give ten cases for each test above. The range follows
// kAnswerCount, so a row added to the table is walked without a change here.
INSTANTIATE_TEST_SUITE_P(EveryAnswer, RequestWritesLeavingSweep,
                         ::testing::Combine(::testing::Range(0, RequestWritesLeavingSweep::kAnswerCount), ::testing::Bool()),
                         RequestWritesLeavingSweep::caseName);

// The edit and the creation under every way of leaving: a case for each way and answer.
class RequestWritesLeavingSweepForms : public RequestWritesLeavingWalk, public ::testing::WithParamInterface<int> {
public:
    static std::string caseName(const ::testing::TestParamInfo<int> &info) { return kAnswers[info.param].name; }

protected:
    // Narrows the walk to one answer. The hook for second screens is left alone, because walkForms
    // does not ask for it.
    std::vector<Answer> answersWalked() const override { return {kAnswers[GetParam()].answer}; }
};

TEST_P(RequestWritesLeavingSweepForms, AnEditLeftByATabSwitchEndsOnceAndIsTold)
{
    // Only the edit, since the tab bar cannot be reached while a creation's form stands over the
    // tabs. The reload, the language switch and the sign-out below are limited for the same
    // reason.
    walkForms(Way::TabSwitch, Choice::None, {FormWrite::Edit});
}
TEST_P(RequestWritesLeavingSweepForms, AnEditOutlivesTheRequestsListsReload)
{
    walkForms(Way::ListReload, Choice::None, {FormWrite::Edit});
}
// Walks both forms. The edit stands beside the notifications list and waits for its reload, while
// the creation stands on the home tab, where the list does not show.
TEST_P(RequestWritesLeavingSweepForms, AFormOutlivesAPush) { walkForms(Way::Push); }
TEST_P(RequestWritesLeavingSweepForms, AnEditUnderALanguageSwitchRebuiltAtOnceEndsOnceAndIsTold)
{
    walkForms(Way::Language, Choice::First, {FormWrite::Edit});
}
TEST_P(RequestWritesLeavingSweepForms, ALanguageSwitchThatWaitsForAnEditSaysItsEndOverTheNewWindow)
{
    walkForms(Way::Language, Choice::Second, {FormWrite::Edit});
}
TEST_P(RequestWritesLeavingSweepForms, AFormUnderALinkRebuiltAtOnceEndsOnceAndIsTold) { walkForms(Way::Link, Choice::First); }
TEST_P(RequestWritesLeavingSweepForms, ALinkThatWaitsForAFormSaysItsEndOverTheNewWindow) { walkForms(Way::Link, Choice::Second); }
TEST_P(RequestWritesLeavingSweepForms, ASignOutUnderAnEditDropsItOnceChosen)
{
    walkForms(Way::SignOut, Choice::First, {FormWrite::Edit});
}
TEST_P(RequestWritesLeavingSweepForms, ASignOutCancelledUnderAnEditKeepsItGoing)
{
    walkForms(Way::SignOut, Choice::Second, {FormWrite::Edit});
}
// The question has to come from the window, whichever screen stands in it, so both the edit and
// the creation are walked.
TEST_P(RequestWritesLeavingSweepForms, ClosingTheWindowUnderAFormClosesItOnceChosen) { walkForms(Way::CloseWindow, Choice::First); }
TEST_P(RequestWritesLeavingSweepForms, ClosingTheWindowUnderAFormCanStayForIt) { walkForms(Way::CloseWindow, Choice::Second); }
// One case for each answer, named by the answer alone, as in "Cut".
INSTANTIATE_TEST_SUITE_P(EveryAnswer, RequestWritesLeavingSweepForms, ::testing::Range(0, RequestWritesLeavingSweepForms::kAnswerCount),
                         RequestWritesLeavingSweepForms::caseName);

// A transition the site refused while its screen showed, the typed comment still there, and
// the window rebuilt under it by a language switch or a link (nothing is on its way, so
// nothing asks): choosing the same transition again opens on the comment.
TEST_F(RequestWritesLeavingSweepTest, ATransitionRefusedOnItsScreenKeepsItsCommentThroughARebuild)
{
    for (Way way : {Way::Language, Way::Link}) {
        SCOPED_TRACE(nameOf(way));
        startAfresh();
        ASSERT_FALSE(HasFatalFailure());
        QPointer<Details> details = openBeside(MainViewController::requestsTab, "requestsTab");
        ASSERT_TRUE(details);
        // The write is started with its refusal already scripted, then released without leaving,
        // so the user is still on the transition's screen when the message arrives.
        startWrite(details, Kind::Transition, Answer::Refusal, QStringLiteral("Fixed by a restart"));
        ASSERT_FALSE(HasFatalFailure());
        site.release("POST", kLeavingTransition);
        // Must be empty before the window is rebuilt. A running write would raise the question
        // about switching, and this test does not answer one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return RequestWrites::session()->running() == 0; }, 10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return alert() && alert()->message() == QStringLiteral("Comments are closed"); }, 5000));
        // The alert is dismissed first, because the steps that follow tap on the tabs and the
        // profile beneath it.
        ASSERT_TRUE(UiDriver::clickText(alert()->view(), text("ok")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return alert() == nullptr; }, 5000));

        // Kept to recognise the rebuild: new tabs must have taken the place of these, and the old
        // request screen must be gone, before the request is opened again.
        MainViewController *before = tabs();
        if (way == Way::Language) {
            ASSERT_TRUE(chooseALanguage());
        } else {
            // No request key in this link, so it rebuilds the window without asking for DESK-1.
            // The test then opens the request itself, the same way as after the language switch.
            shell.app->openUrl(QUrl(QStringLiteral("kelvaron://open?baseurl=%1").arg(serverUrl())));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return tabs() && tabs() != before && details.isNull(); }, 5000)) << "rebuilt";

        details = openBeside(MainViewController::requestsTab, "requestsTab");
        ASSERT_TRUE(details);
        site.clearScripts();
        // The same second transition as before the rebuild. The comment can have come only from
        // what the session kept, since the screen it was typed on has been destroyed.
        Comment *screen = openTransition(details);
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->textView()->toPlainText(), QStringLiteral("Fixed by a restart"));
    }
}

// The requests list read again on a tablet (a pull) puts its first request beside it, but
// never over a request screen holding typed text: a comment typed in the box, or a
// transition's comment typed on its screen.
TEST_F(RequestWritesLeavingSweepTest, ARequestsListReloadNeverReplacesTypedTextBesideIt)
{
    enum class Typed { Nothing, Comment, TransitionComment };
    // The case with nothing typed is the control: it proves that the reload does replace the
    // column, without which the other two would pass even if nothing had been protected.
    for (Typed typed : {Typed::Nothing, Typed::Comment, Typed::TransitionComment}) {
        SCOPED_TRACE(typed == Typed::Nothing ? "nothing typed" : typed == Typed::Comment ? "a comment typed" : "a transition's comment typed");
        startAfresh();
        ASSERT_FALSE(HasFatalFailure());
        QPointer<Details> details = openBeside(MainViewController::requestsTab, "requestsTab");
        ASSERT_TRUE(details);
        if (typed == Typed::Comment) {
            CommentCreateView *box = openBox(details);
            ASSERT_TRUE(box);
            ASSERT_TRUE(UiDriver::type(box->commentTextView(), QStringLiteral("Half a thought")));
        } else if (typed == Typed::TransitionComment) {
            Comment *screen = openTransition(details);
            ASSERT_TRUE(screen);
            ASSERT_TRUE(UiDriver::type(screen->textView(), QStringLiteral("Half a thought")));
        }
        // The whole column is compared by its pointer, not by the request's key: the reload may
        // bring up DESK-1 again in a new screen, and that would count as a replacement, with the
        // text gone.
        platform::ViewController *beside = splitOf("requestsTab")->secondaryViewController();
        // The first page is applied, and the column replaced or kept, before the list says so.
        pullRequestsList();
        ASSERT_FALSE(HasFatalFailure());
        // One comparison for both outcomes: the column must be the same when something was typed
        // and must differ when nothing was.
        EXPECT_EQ(splitOf("requestsTab")->secondaryViewController() == beside, typed != Typed::Nothing);
        if (typed != Typed::Nothing)
            EXPECT_TRUE(held().texts.contains(QStringLiteral("Half a thought")));
    }
}

// A share made from the request beside the requests list is heard by the request's other
// screen, beside the notifications list: it reads the request again when the user comes to it.
TEST_F(RequestWritesLeavingSweepTest, AShareIsHeardByTheRequestsOtherScreens)
{
    startAfresh();
    ASSERT_FALSE(HasFatalFailure());
    // Opened first, so that it is hidden behind the requests tab when the share is made. Both
    // screens have finished loading by then, which keeps their first reads out of the counts
    // below.
    QPointer<Details> other = openBeside(MainViewController::notificationsTab, "notificationsTab");
    ASSERT_TRUE(other);
    QPointer<Details> details = openBeside(MainViewController::requestsTab, "requestsTab");
    ASSERT_TRUE(details);
    const std::size_t before = detailLoads();
    ASSERT_TRUE(openActions(details) && chooseInSheet(QStringLiteral("Share")));
    // This local name hides the fixture's file picker inside the test; here it is the sheet that
    // lists whom to share with.
    SharedWithActionSheet *picker = nullptr;
    // Waits for a finished search with at least one row, since row 0 is tapped next.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        picker = alert() ? qobject_cast<SharedWithActionSheet *>(alert()->contentViewController()) : nullptr;
        return picker && !picker->isSearching() && !picker->rows().isEmpty();
    }, 10000));
    ASSERT_TRUE(UiDriver::click(picker->tableView()->cellForRow({0, 0})));
    ASSERT_TRUE(UiDriver::clickText(alert()->view(), text("submit")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return RequestWrites::session()->running() == 0; }, 10000));
    EXPECT_EQ(site.requestsTo("/rest/servicedesk/1/customer/participants/DESK-1/share").size(), 1u);
    // The screen the share was made on reads the request again at once.
    (void)QTest::qWaitFor([&] { return detailLoads() > before && loaded(details); }, 3000);
    // A new baseline, taken after the sharing screen's own read. Without it, that read could be
    // mistaken for the one the other screen has to make.
    const std::size_t shown = detailLoads();

    ASSERT_TRUE(selectTab(MainViewController::notificationsTab));
    EXPECT_TRUE(QTest::qWaitFor([&] { return detailLoads() > shown; }, 5000)) << "the other screen reads the request again";
    // The screen must be the one opened at the start, alive and loaded again, and not a
    // replacement built when the tab was selected.
    ASSERT_TRUE(other);
    EXPECT_TRUE(QTest::qWaitFor([&] { return loaded(other); }, 10000));
}

// The writes that decide for the request or change who hears of it (an approval, a decline,
// a subscription, a share adding a participant, a participant's removal), walked under every
// way of leaving with the same invariant as the comments and the transition.
class RequestWritesOtherKindsLeavingSweep : public RequestWritesLeavingWalk,
                                            public ::testing::WithParamInterface<std::tuple<int, int, int, bool>> {
public:
    // Pairs a way with the answer to its question, so that one parameter selects both. The name
    // goes into the case's name.
    struct LeavingWay {
        const char *name;
        Way way;
        Choice choice;
    };
    // Eleven entries: three ways that ask nothing and four that ask, each of these four with both
    // choices. A way that asks must not be paired with Choice::None, which would walk its first
    // answer without saying so in the trace.
    static constexpr LeavingWay kWays[] = {
        {"TabSwitch", Way::TabSwitch, Choice::None},
        {"ListReload", Way::ListReload, Choice::None},
        {"Push", Way::Push, Choice::None},
        {"LanguageSwitchedAtOnce", Way::Language, Choice::First},
        {"LanguageSwitchWaiting", Way::Language, Choice::Second},
        {"LinkFollowedAtOnce", Way::Link, Choice::First},
        {"LinkWaiting", Way::Link, Choice::Second},
        {"SignOutChosen", Way::SignOut, Choice::First},
        {"SignOutCancelled", Way::SignOut, Choice::Second},
        {"WindowClosed", Way::CloseWindow, Choice::First},
        {"WindowKeptOpen", Way::CloseWindow, Choice::Second},
    };
    // Holds a vector and so cannot stand in a constexpr table like the one above. The groups live
    // in a function instead.
    struct KindGroup {
        const char *name;
        std::vector<Kind> kinds;
    };
    // Groups, so that each test stays well inside its time limit on a loaded machine.
    static const KindGroup &group(int index)
    {
        static const KindGroup groups[] = {
            {"ApprovalAndDecline", {Kind::Approve, Kind::Decline}},
            {"SubscriptionAndRemoval", {Kind::Subscription, Kind::Removal}},
            {"Share", {Kind::Share}},
        };
        return groups[index];
    }
    // Must equal the number of groups in the array above: a smaller value would leave a group out
    // of the walk, and a larger one would index past the end.
    static constexpr int kGroups = 3;
    static std::string caseName(const std::tuple<int, int, int, bool> &param)
    {
        // For (4, 0, 3, false) this gives
        // "LanguageSwitchWaiting_ApprovalAndDecline_Cut_OneScreen". All four parts are needed to
        // keep the names distinct, which GoogleTest requires within a suite.
        return std::string(kWays[std::get<0>(param)].name) + "_" + group(std::get<1>(param)).name + "_"
               + kAnswers[std::get<2>(param)].name + "_" + screensName(std::get<3>(param));
    }

protected:
    std::vector<Answer> answersWalked() const override { return {kAnswers[std::get<2>(GetParam())].answer}; }
    std::vector<bool> secondScreensWalked() const override { return {std::get<3>(GetParam())}; }
};

TEST_P(RequestWritesOtherKindsLeavingSweep, AWriteOfAnotherKindEndsOnceAndIsToldWhicheverWayTheUserLeaves)
{
    // Passes on the way, its choice and the kinds of one group; the answer and the number of
    // screens reach the walk through the two overrides.
    const LeavingWay &way = kWays[std::get<0>(GetParam())];
    walk(way.way, way.choice, group(std::get<1>(GetParam())).kinds);
}

// Eleven ways, three groups, five answers and two numbers of screens make 330 cases, each walking
// one or two kinds. The ways are counted with std::size, so a new row there is picked up by
// itself.
INSTANTIATE_TEST_SUITE_P(EveryWay, RequestWritesOtherKindsLeavingSweep,
                         ::testing::Combine(::testing::Range(0, int(std::size(RequestWritesOtherKindsLeavingSweep::kWays))),
                                            ::testing::Range(0, RequestWritesOtherKindsLeavingSweep::kGroups),
                                            ::testing::Range(0, RequestWritesOtherKindsLeavingSweep::kAnswerCount), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<int, int, int, bool>> &info) {
                             return RequestWritesOtherKindsLeavingSweep::caseName(info.param);
                         });
// The interface language chosen in the profile, then Back before the site has answered: the
// choice is the session's. Its end is the window rebuilt in the chosen language, or words
// that say the site refused it (in the site's words) or did not answer; the registry ends
// empty and the site had the choice once.
TEST_F(RequestWritesLeavingSweepTest, ALanguageChosenThenLeftEndsOnceAndIsTold)
{
    // A plain loop over the answers, not a parameterised suite: the write starts from the profile,
    // with no request screen or form, so neither walkOne nor walkForm fits it.
    for (Answer answer : {Answer::Success, Answer::Refusal, Answer::Html, Answer::Cut, Answer::Hang}) {
        SCOPED_TRACE(nameOf(answer));
        startAfresh();
        ASSERT_FALSE(HasFatalFailure());
        // Success and a hang keep the 204 that startAfresh has routed. The other three answers are
        // scripted here, before the hold and before the choice is made.
        if (answer == Answer::Refusal)
            site.script("PUT", kLeavingLanguage, Reply::json(R"({"errorMessage":"Language cannot be changed"})", 400), 1);
        if (answer == Answer::Html)
            site.script("PUT", kLeavingLanguage, Reply::html("<html><body>Sign in to continue</body></html>"), 1);
        if (answer == Answer::Cut) {
            Reply stalled = Reply::json(R"({"locale":"tr_TR"})", 200);
            stalled.cutBody = true;
            site.script("PUT", kLeavingLanguage, stalled, 1);
        }
        site.hold("PUT", kLeavingLanguage);
        site.clearRequests();
        // The tabs as they were before the choice. A successful end is recognised by other tabs
        // having replaced them.
        MainViewController *before = tabs();
        Profile *profile = openProfile();
        ASSERT_TRUE(profile);
        ASSERT_TRUE(UiDriver::click(profile->tableView->cellForRow({0, Profile::LanguageRow})));
        // Guarded, because going back may destroy the screen, and the wait below accepts either a
        // destroyed screen or one that no longer appears.
        QPointer<LanguagesSuggestionViewController> languages;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            auto *presented = qobject_cast<platform::NavigationController *>(profile->presentedViewController());
            languages = presented ? qobject_cast<LanguagesSuggestionViewController *>(presented->topViewController()) : nullptr;
            return languages && languages->isAppeared();
        }));
        // The rows follow the order of the supported codes, so the code's index is the row to tap.
        // The language differs from the one the other tests switch to, so that a rebuild in the
        // chosen language can be told apart.
        const int turkish = int(Branded::supportedLanguageCodes().indexOf(QStringLiteral("tr")));
        ASSERT_TRUE(UiDriver::click(languages->tableView->cellForRow({0, turkish})));
        ASSERT_TRUE(QTest::qWaitFor([&] { return site.heldAnswers("PUT", kLeavingLanguage) == 1; }, 10000));
        ASSERT_EQ(RequestWrites::session()->running(), 1);
        // Back is pressed while the answer is still held, so the end of the write arrives after
        // the screen that started it has gone.
        languages->navigationItem()->leftBarButtonItem()->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return languages.isNull() || !languages->isAppeared(); }, 5000)) << "the screen has gone";
        // The short wait gives a premature end or rebuild time to show itself; the write must
        // still be running and the tabs unchanged.
        if (answer == Answer::Hang) {
            QTest::qWait(50);
            EXPECT_EQ(RequestWrites::session()->running(), 1) << "on its way while the site says nothing";
            EXPECT_EQ(tabs(), before) << "nothing is rebuilt before the site answers";
        }
        site.release("PUT", kLeavingLanguage);
        ASSERT_TRUE(QTest::qWaitFor([&] { return RequestWrites::session()->running() == 0; }, 10000)) << "no write is left running";
        EXPECT_EQ(site.requestsTo(kLeavingLanguage).size(), 1u) << "the site receives it once";
        // The language belongs to no request, so it is looked up under an empty key. Nothing may
        // be kept there after the end, whichever answer came.
        EXPECT_TRUE(RequestWrites::session()->keptAll(QString(), RequestWrites::Kind::Language).isEmpty());

        const bool done = answer == Answer::Success || answer == Answer::Hang;
        if (done) {
            // Success is told by the new window and not by words, so the tabs must have changed
            // and the bundle must point at the chosen language's folder.
            ASSERT_TRUE(QTest::qWaitFor([&] { return tabs() && tabs() != before; }, 5000)) << "the window is rebuilt";
            EXPECT_TRUE(Bundle::languagePath().value_or(QString()).contains(QStringLiteral("tr.lproj")))
                << "in the chosen language";
            // Leaves time for a late alert or a banner to appear. A banner as such is allowed, as
            // long as its title does not speak of a refusal or of a missing answer.
            QTest::qWait(50);
            EXPECT_EQ(alert(), nullptr);
            if (platform::Banner *b = banner())
                EXPECT_FALSE(b->title().contains(text("writeRefused")) || b->title().contains(text("writeNoAnswer")));
            continue;
        }
        // The words are trimmed because toldWords adds line breaks even for a banner with empty
        // texts, and those alone do not tell the user anything.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !toldWords().trimmed().isEmpty(); }, 5000)) << "the user is told";
        const QString told = toldWords();
        if (answer == Answer::Refusal)
            EXPECT_TRUE(told.contains(QStringLiteral("Language cannot be changed"))) << "told: " << told.toStdString();
        if (answer == Answer::Cut)
            EXPECT_TRUE(told.contains(text("writeNoAnswer"))) << "told: " << told.toStdString();
        // No exact words are fixed for the HTML page. The wait above has shown that something was
        // said, and here it must not be that the write is done.
        if (answer == Answer::Html)
            EXPECT_FALSE(told.contains(text("writeDone"))) << "told: " << told.toStdString();
    }
}
