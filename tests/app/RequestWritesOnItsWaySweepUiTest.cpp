/*
 * Starts the whole app against a fake site, has the site hold back the answer to one write of
 * DESK-1, and checks how another place that offers the same write behaves until that write ends.
 * The tests share one path: start afresh, open the request beside the list, prepare the write, set
 * the hold, send, look, release, look again. The base fixture supplies the steps and lookups, and
 * two empty fixtures derived from it reuse them for the list's row. The hold must be set before
 * the write is sent, or the answer could arrive before the second look. The site's own log of
 * requests is what proves that taps on a waiting control sent nothing.
 */
#include "ShellFixture.h"
#include "support/QtPrinters.h"
#include "support/QueuedFilePicker.h"
#include "support/RequestWriteSteps.h"
#include "support/SiteTest.h"
#include "support/UiDriver.h"

#include "RequestRoutes.h"
#include "app/AppDelegate.h"
#include "app/MainViewController.h"
#include "details/ApprovalAction.h"
#include "details/Details.h"
#include "details/DetailsNavigationController.h"
#include "form/fields/FieldChrome.h"
#include "form/fields/text/TextFieldWidget.h"
#include "form/screen/CreateFields.h"
#include "attachments/AttachmentField.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Device.h"
#include "platform/ui/FilePicker.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SplitViewController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "requests/Requests.h"
#include "requests/RequestsCells.h"
#include "session/RequestWrites.h"
#include "site/Bundle.h"
#include "site/RequestActionList.h"
#include "ui/ActionItemView.h"
#include "ui/AttachmentPopUp.h"
#include "ui/SwipeableCellActionsView.h"

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <string>

namespace {

// When a screen of the request is opened, as to what the site has made of the write: it has
// not acted on it yet, or it has and only its answer is on its way.
enum class Held { Unapplied, Applied };
// How the screen opened while the write is on its way comes: a tap on the request's row in
// the requests list, the notifications tab's column shown for the first time, a push tapped,
// a link followed (the window rebuilt at once).
enum class Opening { FromTheList, TheTabletsColumn, APush, ALink };

// One point of the sweep, passed by value as the test parameter. The three fields are independent,
// so the full set of cases is their product; the narrower suites below list only the combinations
// they need.
struct OnItsWayCase {
    SweptWrite write;
    Held held;
    Opening opening;
};

// Builds the test's name from the three fields, joined with underscores because a parameter name
// may hold only letters, digits and underscores. A kind named X, held unapplied and opened by a
// push, gives X_Unapplied_APush. The names must differ from case to case, as GoogleTest refuses
// duplicates within a suite.
std::string onItsWayCaseName(const OnItsWayCase &c)
{
    std::string name = sweptWriteKind(c.write).name;
    name += c.held == Held::Unapplied ? "_Unapplied" : "_Applied";
    switch (c.opening) {
    case Opening::FromTheList: return name + "_FromTheList";
    case Opening::TheTabletsColumn: return name + "_TheTabletsColumn";
    case Opening::APush: return name + "_APush";
    case Opening::ALink: return name + "_ALink";
    }
    // Reached only by a value outside the enum. With no default in the switch, a compiler that
    // warns about unhandled enumerators can point at a newly added opening.
    return name;
}

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of the bytes of the struct. It has to stay in the namespace of OnItsWayCase to be found.
void PrintTo(const OnItsWayCase &c, std::ostream *out) { *out << onItsWayCaseName(c); }

// Crosses each kind of write with both holds and all four openings, so one kind adds 2 x 4 = 8
// cases. A kind added to kSweptWriteKinds is swept with no change here, but controlWorks needs a
// branch for it, or its control reads as absent.
std::vector<OnItsWayCase> onItsWayCases()
{
    std::vector<OnItsWayCase> cases;
    for (const SweptWriteKind &kind : kSweptWriteKinds)
        for (Held held : {Held::Unapplied, Held::Applied})
            for (Opening opening : {Opening::FromTheList, Opening::TheTabletsColumn, Opening::APush, Opening::ALink})
                cases.push_back({kind.write, held, opening});
    return cases;
}

// The whole app on a tablet, signed in to the fake site: a write of DESK-1 is started on the
// request beside the requests list, the site holds it, and another screen of DESK-1 opens
// meanwhile. One invariant: that screen shows the write as on its way (its spinner turns),
// the control of that kind of write waits (it cannot be used), and once the write ends the
// spinner stops, the control works again, and the screen shows the site's answer.
class RequestWritesOnItsWaySweep : public SiteTest, public ::testing::WithParamInterface<OnItsWayCase> {
protected:
    // The shared picker is a pointer to a member of this fixture, so it is good only while the
    // fixture lives. TearDown takes it back before the member is destroyed.
    void SetUp() override
    {
        SiteTest::SetUp();
        platform::FilePicker::setShared(&picker);
    }
    // The app quits first, while the picker it may still use is in place. The picker and the idiom
    // override are static state that outlives the test, so both are reset, or the next test would
    // start as a tablet with a dangling picker. The base class is torn down last, the reverse of
    // SetUp.
    void TearDown() override
    {
        shell.quit();
        platform::FilePicker::setShared(nullptr);
        platform::Device::setIdiomOverride(std::nullopt);
        SiteTest::TearDown();
    }

    static QString text(const char *key) { return Bundle::localized(QString::fromUtf8(key)); }
    platform::Window *window() const { return shell.window(); }
    MainViewController *tabs() const { return shell.tabs(); }
    platform::AlertController *alert() const { return shell.alert(); }

    // Brings up a signed-in app on a tablet with the site's scripts and earlier customer changes
    // cleared. The idiom and the session must be in place before the launch. The assertions here
    // return from this method only, not from the test, so a caller has to check HasFatalFailure
    // before it goes on.
    void startAfresh()
    {
        shell.restartServices(services, serverUrl());
        platform::Device::setIdiomOverride(platform::Device::Idiom::Tablet);
        site.clearScripts();
        testsite::RequestRoutes::forgetCustomerChanges(site);
        // Taken from the app's own clock rather than the system's, because the steps below move
        // that clock. Less 3600000 ms, the notification is dated one hour before the app's
        // present. Its issueKey is DESK-1, the request the TheTabletsColumn case waits for in the
        // notifications tab.
        const qint64 nowMs = services->clock().now().toMSecsSinceEpoch();
        site.companion().setHistory(
            "jane", R"([{"issueKey":"DESK-1","notificationTitle":"Laptop","notificationMessage":"Jane commented","portalId":1,"notificationDate":)"
                        + std::to_string(nowMs - 3600000) + "}]");
        ShellFixture::signInWithASession(site, serverUrl());
        ASSERT_TRUE(shell.launch(services->defaults()));
        ASSERT_TRUE(tabs());
        window()->resize(1180, 820);
    }

    // Null when there is no tab controller yet or the tab is not a split view. The lookups built
    // on it pass the null on, so they can be polled while the window is being rebuilt.
    platform::SplitViewController *splitOf(const char *tab) const
    {
        return tabs() ? qobject_cast<platform::SplitViewController *>(tabs()->tab(QString::fromLatin1(tab))) : nullptr;
    }
    // Reads the first controller of the column's stack, not the top one, so the request's screen
    // is still found when a form has been pushed over it. An empty stack gives null, as first()
    // may not be called on an empty list.
    Details *column(const char *tab) const
    {
        platform::SplitViewController *split = splitOf(tab);
        auto *navigation = split ? qobject_cast<platform::NavigationController *>(split->secondaryViewController()) : nullptr;
        return navigation && !navigation->viewControllers().isEmpty() ? qobject_cast<Details *>(navigation->viewControllers().first())
                                                                      : nullptr;
    }
    // Clicks the real tab button and waits for the selection to follow. For a tab that is already
    // selected the wait is met at once.
    bool selectTab(int index)
    {
        platform::TabBar *bar = tabs() ? tabs()->tabBar() : nullptr;
        QToolButton *button = bar ? bar->button(index) : nullptr;
        return button && UiDriver::click(button) && QTest::qWaitFor([&] { return tabs()->selectedIndex() == index; }, 5000);
    }
    // Read, built and shown: the screen a user can act on.
    static bool loaded(Details *details)
    {
        // The conditions have to hold together: a view can be visible while its rows are still
        // being read, and rows can be present while the spinner still turns. Null counts as not
        // loaded, so a lookup that has found nothing yet can be passed straight in.
        return details && details->issueKey == QStringLiteral("DESK-1") && details->modelArray.size() > 2
               && details->modelArray.first().key == QStringLiteral("edit") && details->isViewLoaded()
               && details->view()->isVisible() && !details->activityIndicatorView->isAnimating();
    }
    // Polls the given lookup afresh each time, since the screen may not exist at first or may be
    // replaced during the wait.
    Details *waitFor(const std::function<Details *()> &find) const
    {
        Details *found = nullptr;
        (void)QTest::qWaitFor([&] { return loaded(found = find()); }, 10000);
        // Asked once more after the wait, so a timeout yields null and not the last half-built
        // screen that was found.
        return loaded(found) ? found : nullptr;
    }
    // Null means either that the tab could not be selected or that its column did not finish
    // loading within waitFor's ten seconds.
    Details *openBeside(int tab, const char *name)
    {
        return selectTab(tab) ? waitFor([this, name] { return column(name); }) : nullptr;
    }
    // The primary side of the split holds the list, the secondary side the request. The list is
    // looked up anew at each call because a rebuilt window has another one; the lozenge test
    // compares the two pointers to tell them apart.
    Requests *requestsList() const
    {
        platform::SplitViewController *split = splitOf("requestsTab");
        auto *navigation = split ? qobject_cast<platform::NavigationController *>(split->primaryViewController()) : nullptr;
        return navigation ? qobject_cast<Requests *>(navigation->topViewController()) : nullptr;
    }

    // An open actions sheet is an alert whose content is an AttachmentPopUp. A plain alert
    // therefore gives null here while alert() does not, which lets the waits tell a sheet from a
    // question or message.
    AttachmentPopUp *sheet() const { return alert() ? qobject_cast<AttachmentPopUp *>(alert()->contentViewController()) : nullptr; }
    // Searches section 0 only and returns the first row whose label equals the title exactly, or
    // -1. Callers must test for -1 before they ask the table for a cell.
    static int rowTitled(platform::TableView *table, const QString &title)
    {
        for (int r = 0; r < table->numberOfRows(0); ++r)
            if (auto *cell = qobject_cast<platform::TableViewCell *>(table->cellForRow({0, r})); cell && cell->textLabel()->text() == title)
                return r;
        return -1;
    }
    // The button is found by its accessible name among the navigation controller's whole view,
    // since it need not lie within the screen's own view. Hidden buttons are passed over because a
    // screen lower in the stack may have one of the same name. Success means the sheet is open,
    // not only that the click landed.
    bool openActions(Details *details)
    {
        QAbstractButton *actions = nullptr;
        for (QAbstractButton *button : details->navigationController()->view()->findChildren<QAbstractButton *>())
            if (button->isVisible() && button->accessibleName() == text("requestActions"))
                actions = button;
        return actions && UiDriver::click(actions) && QTest::qWaitFor([this] { return sheet() != nullptr; }, 5000);
    }
    // Waits for the sheet itself, so it can follow any click that opens one. The sheet's closing
    // is the sign that the choice was taken: a row that is disabled leaves it open, and this
    // returns false after five seconds.
    bool chooseInSheet(const QString &title)
    {
        if (!QTest::qWaitFor([this] { return sheet() != nullptr; }, 5000))
            return false;
        const int row = rowTitled(sheet()->tableView(), title);
        return row >= 0 && UiDriver::click(sheet()->tableView()->cellForRow({0, row}))
               && QTest::qWaitFor([this] { return sheet() == nullptr; }, 5000);
    }
    // Writes a real file and queues its path as the picker's answer before the click, since the
    // picker is asked as soon as the row is chosen. The final wait expects exactly one attachment,
    // so the box must hold none when this is called.
    bool attach(CommentCreateView *box)
    {
        QFile file(folder.filePath(QStringLiteral("notes.txt")));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write("notes");
        file.close();
        picker.answers.push_back({file.fileName()});
        return UiDriver::click(box->buttonAttachment()) && chooseInSheet(text("document"))
               && QTest::qWaitFor([&] { return box->addAttachmentView->collectionViewContentArray.size() == 1; }, 5000);
    }
    // Opens the edit form from the actions sheet and returns its summary field, ready to be typed
    // in, or null when a step fails.
    TextFieldWidget *openEdit(Details *details)
    {
        if (!openActions(details) || !chooseInSheet(text("editRequest")))
            return nullptr;
        // The form is pushed only after a delay on the app's clock. Moving that clock forward
        // makes it due now; the wait that follows runs on real time and would not move it.
        services->clock().advance(Details::editPushDelayMs);
        TextFieldWidget *summary = nullptr;
        (void)QTest::qWaitFor([&] {
            // The form is looked up on every poll, and the field is searched only once loading has
            // ended, so that a field built before then is not returned.
            auto *form = qobject_cast<CreateFields *>(details->navigationController()->topViewController());
            summary = form && form->isViewLoaded() && !form->isLoading()
                          ? UiDriver::findByName<TextFieldWidget>(form->scrollView->viewport(), QStringLiteral("summary"))
                          : nullptr;
            return summary != nullptr;
        }, 10000);
        // A summary whose text view is hidden is opened by a click on its title, as typing needs
        // the text view on screen.
        if (summary && !summary->textView()->isVisible() && !UiDriver::click(summary->chrome()->labelTitle()))
            return nullptr;
        return summary;
    }

    // Adapts this fixture to the shared write steps, which know how to make each kind of write but
    // not how to reach the app's sheets, alerts and forms. It holds a reference to the sweep that
    // owns it, so it must not outlive it.
    class AppWriteSteps : public RequestWriteSteps {
    public:
        explicit AppWriteSteps(RequestWritesOnItsWaySweep &sweep) : sweep_(sweep) {}

    protected:
        bool chooseAction(Details *screen, const QString &title) override
        {
            return sweep_.openActions(screen) && sweep_.chooseInSheet(title);
        }
        platform::AlertController *shownAlert() const override { return sweep_.alert(); }
        bool attachFile(CommentCreateView *box) override { return sweep_.attach(box); }
        TextFieldWidget *openEditForm(Details *screen) override { return sweep_.openEdit(screen); }

    private:
        RequestWritesOnItsWaySweep &sweep_;
    };

    // The other screen of DESK-1, opened the case's way while the write is on its way.
    Details *openAnother(Opening opening, Details *starter)
    {
        // Each branch must return a screen other than the starter, which is itself loaded and
        // shows the same request. A lookup that could match the starter would end the wait at once
        // and the test would check the wrong screen.
        switch (opening) {
        case Opening::FromTheList: {
            Requests *list = requestsList();
            if (!list)
                return nullptr;
            int row = -1;
            // Searches the list's data rather than its cells, then asks the table for the cell of
            // that index, so row numbers in the data and in section 0 have to agree.
            for (int r = 0; r < list->requestArrayDataHolder.size(); ++r)
                if (list->requestArrayDataHolder.at(r).issueKey == QStringLiteral("DESK-1"))
                    row = r;
            QWidget *cell = row >= 0 ? list->tableView->cellForRow({0, row}) : nullptr;
            if (!cell || !UiDriver::click(cell))
                return nullptr;
            // The tap puts a new screen in the same column the starter occupied. Until it is there
            // column() still gives the starter, so that one is turned into null to keep the wait
            // going. The starter is only compared, never read.
            return waitFor([this, starter] {
                Details *shown = column("requestsTab");
                return shown != starter ? shown : nullptr;
            });
        }
        case Opening::TheTabletsColumn:
            // This column belongs to another split view than the starter's, so no comparison with
            // the starter is needed.
            return openBeside(MainViewController::notificationsTab, "notificationsTab");
        case Opening::APush:
            shell.app->openNotification(platform::Json::object()
                                            .set("issueKey", platform::Json(QStringLiteral("DESK-1")))
                                            .set("portalId", platform::Json(QStringLiteral("1"))));
            // The push is opened after a delay on the app's clock, so the clock is moved past it
            // before waiting.
            services->clock().advance(AppDelegate::pushOpenDelayMs);
            // Only a request shown over the tabs counts here: with the tabs on top the cast fails,
            // and the starter beside the list cannot be taken for the pushed screen.
            return waitFor([this] {
                auto *navigation = qobject_cast<DetailsNavigationController *>(shell.top());
                return navigation ? qobject_cast<Details *>(navigation->topViewController()) : nullptr;
            });
        case Opening::ALink: {
            // Kept to recognise the rebuilt window by its new tab controller. Without the
            // comparison the old window's screens of DESK-1 would satisfy the wait before the
            // rebuild had happened.
            MainViewController *before = tabs();
            shell.app->openUrl(QUrl(QStringLiteral("kelvaron://open?baseurl=%1&issueKey=DESK-1&portalid=1").arg(serverUrl())));
            // The question a write on its way asks before the window is rebuilt, answered
            // to rebuild it now.
            if (!QTest::qWaitFor([&] { return alert() && alert()->message() == text("switchWhileSending"); }, 5000)
                || !UiDriver::clickText(alert()->view(), text("switchNow")))
                return nullptr;
            return waitFor([this, before] {
                if (!tabs() || tabs() == before)
                    return static_cast<Details *>(nullptr);
                // Takes any loaded screen below the window, so the lookup does not depend on where
                // the link places the request.
                for (Details *details : window()->findChildren<Details *>())
                    if (loaded(details))
                        return details;
                return static_cast<Details *>(nullptr);
            });
        }
        }
        return nullptr;
    }

    // A spinner of the screen turns where the user sees it.
    static bool spins(Details *screen)
    {
        // Both tests are needed: an animating spinner may sit in a hidden part of the screen,
        // which the user would not see, and a visible one may be still.
        for (platform::ActivityIndicator *spinner : screen->view()->findChildren<platform::ActivityIndicator *>())
            if (spinner->isAnimating() && spinner->isVisible())
                return true;
        return false;
    }

    // Whether the sheet's row titled so can be chosen; the sheet is closed again unchosen.
    // Absent: the site's answer offers it no more. While its write is on its way the user
    // taps it too.
    std::optional<bool> sheetRowWorks(Details *screen, const QString &title, bool tap)
    {
        // The result has three states: true or false for a row that is there, nullopt for a row
        // that is not, or for a sheet that did not open.
        if (!openActions(screen))
            return std::nullopt;
        // Looked up before any tap, while the sheet is certain to be open. A row of -1 leaves the
        // result empty, and only the closing steps run.
        const int row = rowTitled(sheet()->tableView(), title);
        std::optional<bool> works;
        if (row >= 0) {
            QWidget *cell = sheet()->tableView()->cellForRow({0, row});
            works = cell->isEnabled();
            if (tap) {
                // A waiting row leaves the sheet open.
                UiDriver::click(cell);
                // Lets events already queued run, so that a sheet the tap closes has the chance to
                // go before it is looked at.
                QTest::qWait(0);
                // The tap can only turn the result towards true. A row that looks disabled but
                // still closes the sheet gives false || true, so it counts as working and the
                // caller's check that it waits fails.
                works = *works || sheet() == nullptr;
            }
        }
        // A tap that was taken has already closed the sheet, hence the test. The wait after it
        // matters to the next step: while this sheet lingers, sheet() would find it and take it
        // for a newly opened one.
        if (sheet())
            alert()->triggerAction(text("cancel"));
        (void)QTest::qWaitFor([this] { return alert() == nullptr; }, 5000);
        return works;
    }

    // Whether the control of the write's kind works on the screen; nullopt where the screen
    // offers none (the write's change, already made, took it away) or the kind has none.
    std::optional<bool> controlWorks(SweptWrite write, Details *screen, bool tap)
    {
        // Two of the kinds are judged by the enabled state of a widget on the screen, or of its
        // buttons, and others need the actions sheet opened. Only the sheet's rows are tapped; for
        // the rest the tap flag has no effect.
        switch (write) {
        case SweptWrite::CommentWithAFile:
        case SweptWrite::Comment:
            // Another comment may go beside one on its way.
            return std::nullopt;
        case SweptWrite::Transition: {
            // The status row itself starts a transition, so its enabled state is the answer. It is
            // missing where the request offers no transition row.
            QWidget *status = UiDriver::findByName<QWidget>(screen->view(), QStringLiteral("statusRow"));
            return status ? std::optional<bool>(status->isEnabled()) : std::nullopt;
        }
        case SweptWrite::Approve:
        case SweptWrite::Decline: {
            auto *bar = RequestWriteSteps::rowOf<ApprovalAction>(screen);
            // Approving and declining are two answers to one question, so a write of either kind
            // must hold back both buttons. One button left enabled is not reported as working, and
            // the bar works again only when both do.
            return bar ? std::optional<bool>(bar->buttonApprove()->isEnabled() && bar->buttonDecline()->isEnabled())
                       : std::nullopt;
        }
        case SweptWrite::Subscription: {
            // The title depends on the current state, since the sheet offers either to subscribe
            // or to unsubscribe. It is read from the screen first, and an empty list means there
            // is no row to look for.
            const QStringList offered = RequestWriteSteps::offeredSubscription(screen);
            return offered.isEmpty() ? std::nullopt : sheetRowWorks(screen, offered.first(), tap);
        }
        case SweptWrite::Share:
            return sheetRowWorks(screen, QStringLiteral("Share"), tap);
        case SweptWrite::Edit:
            return sheetRowWorks(screen, text("editRequest"), tap);
        case SweptWrite::Removal: {
            // Looks at the first participant's remove button. Null at each stage, whether no
            // block, no cells or no button in the cell, becomes nullopt rather than false, so a
            // removed participant is not mistaken for a waiting control.
            DetailMultiItems *block = RequestWriteSteps::participants(screen);
            QToolButton *remove = block && !block->cells().isEmpty()
                                      ? block->cells().value(0)->findChild<QToolButton *>(QStringLiteral("buttonRemove"))
                                      : nullptr;
            return remove ? std::optional<bool>(remove->isEnabled()) : std::nullopt;
        }
        }
        return std::nullopt;
    }

    // Counts reads of DESK-1's details by the request body, because the path serves other models
    // too. The test compares two counts and not a fixed number, as each screen that opens adds
    // reads of its own.
    std::size_t detailLoads() const
    {
        std::size_t loads = 0;
        for (const auto &request : site.requestsTo("/rest/servicedesk/1/customer/models"))
            if (request.body.find("\"reqDetails\":{\"key\":\"DESK-1\"}") != std::string::npos)
                ++loads;
        return loads;
    }

    // The requests list's row of DESK-1, swiped open and its "more" tapped, as a user does:
    // its actions sheet, once the site has said what the request offers.
    AttachmentPopUp *openRowsMore()
    {
        // Every step may fail with null: no list, no row of the request, a swipe that does not
        // settle, or a sheet that does not come.
        Requests *list = requestsList();
        if (!list)
            return nullptr;
        RequestsCells *row = nullptr;
        for (int r = 0; r < list->requestArrayDataHolder.size(); ++r)
            if (list->requestArrayDataHolder.at(r).issueKey == QStringLiteral("DESK-1"))
                row = qobject_cast<RequestsCells *>(list->tableView->cellForRow({0, r}));
        if (!row)
            return nullptr;
        row->showSwipeActions(false);
        // The action views are used only once the row has reached its swiped state, so the click
        // lands on an item in its final place. The first item is the one clicked.
        if (!QTest::qWaitFor([&] { return row->state() == SwipeableCellState::swiped; }, 5000))
            return nullptr;
        const auto items = row->actionsView()->actionItemViews();
        if (items.isEmpty() || !UiDriver::click(items.at(0)))
            return nullptr;
        // This wait is longer than the others for a sheet, as the site has to answer before the
        // sheet is shown.
        return QTest::qWaitFor([this] { return sheet() != nullptr; }, 10000) ? sheet() : nullptr;
    }

    // The row of the row's sheet that starts the write's kind: whether it works (a waiting
    // one is tapped and must leave the sheet open), and its key; nullopt where the sheet
    // offers none. The sheet is closed unchosen.
    std::optional<std::pair<bool, QString>> rowsMoreOffers(RequestWrites::Kind kind, bool tap)
    {
        AttachmentPopUp *shown = openRowsMore();
        if (!shown)
            return std::nullopt;
        // Recognises a row by its key and not its title. A subscription matches either of two keys
        // because the row changes once the write is applied; the key is returned so that the test
        // can tell which one was offered. Other kinds match nothing and give nullopt.
        const auto startsIt = [kind](const DefaultDataHolder &row) {
            // A row without a key becomes an empty string.
            const QString key = row.key.value_or(QString());
            switch (kind) {
            case RequestWrites::Kind::Subscription:
                return key == RequestActionList::subscribeKey() || key == RequestActionList::unsubscribeKey();
            case RequestWrites::Kind::Share: return key == RequestActionList::shareRequestKey();
            case RequestWrites::Kind::Transition: return key == RequestActionList::transitionKey();
            default: return false;
            }
        };
        std::optional<std::pair<bool, QString>> offered;
        // Stops at the first matching row. That also means at most one row is tapped, which
        // matters because a tap that is taken closes the sheet being walked.
        for (int r = 0; r < shown->tableValue().size() && !offered; ++r) {
            if (!startsIt(shown->tableValue().at(r)))
                continue;
            QWidget *cell = shown->tableView()->cellForRow({0, r});
            bool works = cell->isEnabled();
            if (tap) {
                UiDriver::click(cell);
                QTest::qWait(0);
                // As in sheetRowWorks, a sheet that closed after the tap proves the row was live,
                // whatever its enabled state said.
                works = works || sheet() == nullptr;
            }
            offered = std::make_pair(works, shown->tableValue().at(r).key.value_or(QString()));
        }
        // Leaves no alert behind, since rowsMoreOffers is called twice in a test and the second
        // call must open a sheet of its own.
        if (sheet())
            alert()->triggerAction(text("cancel"));
        (void)QTest::qWaitFor([this] { return alert() == nullptr; }, 5000);
        return offered;
    }

    // The requests list's row of DESK-1 as the window shows it now.
    RequestsCells *rowOfTheRequest() const
    {
        // A list that is not loaded or is hidden behind another tab gives null, so a wait on this
        // is met only by a row the user could tap.
        Requests *list = requestsList();
        if (!list || !list->isViewLoaded() || !list->view()->isVisible())
            return nullptr;
        for (int r = 0; r < list->requestArrayDataHolder.size(); ++r)
            if (list->requestArrayDataHolder.at(r).issueKey == QStringLiteral("DESK-1"))
                return qobject_cast<RequestsCells *>(list->tableView->cellForRow({0, r}));
        return nullptr;
    }
    // What the site was asked for the request's transitions (a lozenge's tap asks it).
    std::size_t transitionLoads() const
    {
        // The path is counted with and without its trailing slash, so either spelling is seen.
        // Only GET counts: sending a transition is a write and must not pass for a question about
        // which ones are offered.
        std::size_t loads = 0;
        for (const char *path : {"/rest/servicedeskapi/request/DESK-1/transition", "/rest/servicedeskapi/request/DESK-1/transition/"})
            for (const auto &request : site.requestsTo(path))
                if (request.method == "GET")
                    ++loads;
        return loads;
    }

    // Members are destroyed in reverse order, so the app's shell goes before the folder with the
    // attached file and before the picker. Keep these two declared ahead of the shell.
    QueuedFilePicker picker;
    QTemporaryDir folder;
    ShellFixture shell;
    // Takes a reference to the fixture while it is still being constructed, which is fine because
    // the steps only store it and use it once the test runs.
    AppWriteSteps steps{*this};
};

// Checks the second screen twice, once with the write held and once after its release. What it
// expects in between depends on the hold: an unapplied change has left every control in place,
// while an applied one may already have removed it.
TEST_P(RequestWritesOnItsWaySweep, AScreenOpenedWhileAWriteIsOnItsWayWaitsForItAndShowsItsEnd)
{
    const OnItsWayCase &c = GetParam();
    const SweptWriteKind &kind = sweptWriteKind(c.write);
    startAfresh();
    ASSERT_FALSE(HasFatalFailure());
    // A guarded pointer, because opening another screen in the same column or rebuilding the
    // window may destroy the starter.
    QPointer<Details> starter = openBeside(MainViewController::requestsTab, "requestsTab");
    ASSERT_TRUE(starter);
    steps.prepareWrite(c.write, starter, QStringLiteral("sent from the first screen"));
    ASSERT_FALSE(HasFatalFailure());
    // Set after the preparation and before the sending: the hold is in place when the write
    // leaves. The release further down must be of the same sort as the hold, so both branches test
    // the same field.
    if (c.held == Held::Unapplied)
        site.holdUnapplied(kind.method, kind.path);
    else
        site.hold(kind.method, kind.path);
    steps.sendWrite(c.write, starter);
    ASSERT_FALSE(HasFatalFailure());
    // Sending returns before the request reaches the site. Waiting for one held answer fixes the
    // moment: the site has the write, and the app cannot have seen its end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.heldAnswers(kind.method, kind.path) == 1; }, 10000));
    ASSERT_EQ(RequestWrites::session()->running(), 1);

    Details *other = openAnother(c.opening, starter);
    ASSERT_TRUE(other) << "the other screen of the request opens";
    // Guards the screen across the event loop runs that follow; if it is destroyed, the later
    // assertion fails instead of a dead pointer being read.
    QPointer<Details> shown(other);
    EXPECT_TRUE(spins(other)) << "the write shows as on its way";
    // Tapped as well as read, so that a row which looks disabled but still acts is caught, by the
    // sheet closing and by the count of requests below.
    const std::optional<bool> waiting = controlWorks(c.write, other, true);
    if (c.held == Held::Unapplied && c.write != SweptWrite::Comment && c.write != SweptWrite::CommentWithAFile)
        EXPECT_TRUE(waiting.has_value()) << "the site has not made the change: its control is there";
    // Passes for false and for nullopt, so only a control that works is a failure. Kinds without a
    // control, and controls that the applied change took away, are covered by nullopt.
    EXPECT_NE(waiting, std::optional<bool>(true)) << "its control waits";
    EXPECT_EQ(site.requestsTo(kind.path).size(), 1u) << "nothing more went to the site meanwhile";
    ASSERT_EQ(RequestWrites::session()->running(), 1);

    // Read before the release, so that a reload caused by the write's end is counted as new. Taken
    // afterwards, it could already include that reload and the wait below would run out.
    const std::size_t loadsBefore = detailLoads();
    if (c.held == Held::Unapplied)
        site.releaseUnapplied(kind.method, kind.path);
    else
        site.release(kind.method, kind.path);
    ASSERT_TRUE(QTest::qWaitFor([] { return RequestWrites::session()->running() == 0; }, 10000));
    ASSERT_TRUE(shown) << "the other screen stays";
    // The site's answer, as the other screen shows it.
    if (c.write == SweptWrite::Subscription) {
        // A subscription is judged by what the screen offers and not by a new read of the details:
        // after subscribing, the one choice left is to stop being notified.
        EXPECT_TRUE(QTest::qWaitFor([&] { return RequestWriteSteps::offeredSubscription(shown) == QStringList{text("dontNotify")}; }, 5000))
            << RequestWriteSteps::offeredSubscription(shown).join(u'|').toStdString();
    } else {
        // Both parts are needed. The count shows that a read was sent after the write ended, and
        // loaded() shows that its answer has been built into the screen.
        EXPECT_TRUE(QTest::qWaitFor([&] { return detailLoads() > loadsBefore && loaded(shown); }, 10000))
            << "the request is read again";
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown && !spins(shown); }, 5000)) << "nothing shows as on its way";
    // Said in an alert on the screen that shows it: closed, as the user does.
    if (alert())
        alert()->triggerAction(text("ok"));
    // Not tapped this time, because a tap on a working row would start a second write and break
    // the count below. A nullopt passes, as the answer may have taken the control away for good.
    EXPECT_NE(controlWorks(c.write, shown, false), std::optional<bool>(false)) << "its control works again";
    EXPECT_EQ(site.requestsTo(kind.path).size(), 1u) << "the site received the write once";
}

// Runs the test over the full product of cases. The lambda makes the case's name the suffix of the
// test's name, so a single combination can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(EveryKindHoldAndOpening, RequestWritesOnItsWaySweep, ::testing::ValuesIn(onItsWayCases()),
                         [](const ::testing::TestParamInfo<OnItsWayCase> &info) { return onItsWayCaseName(info.param); });

// The requests list's row of the request: its "more" sheet, loaded from the site while a
// write of the request is on its way, offers that write's row waiting (a tap on it sends
// nothing), and once the write has ended offers it again, as the site's answer has it.
class RequestWritesOnItsWayRowSweep : public RequestWritesOnItsWaySweep {};

// Follows the path of the first sweep with the row's sheet in place of a second screen. The
// fixture has a type of its own because a TEST_P added to the base fixture would be run with all
// of the first suite's cases too.
TEST_P(RequestWritesOnItsWayRowSweep, TheRowsSheetOpenedWhileAWriteIsOnItsWayWaitsForItAndShowsItsEnd)
{
    const OnItsWayCase &c = GetParam();
    const SweptWriteKind &kind = sweptWriteKind(c.write);
    startAfresh();
    ASSERT_FALSE(HasFatalFailure());
    QPointer<Details> starter = openBeside(MainViewController::requestsTab, "requestsTab");
    ASSERT_TRUE(starter);
    steps.prepareWrite(c.write, starter, QStringLiteral("sent from the first screen"));
    ASSERT_FALSE(HasFatalFailure());
    if (c.held == Held::Unapplied)
        site.holdUnapplied(kind.method, kind.path);
    else
        site.hold(kind.method, kind.path);
    steps.sendWrite(c.write, starter);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.heldAnswers(kind.method, kind.path) == 1; }, 10000));

    // The sheet is opened after the write began, so its rows are built from what the site says at
    // that time. Under an applied hold the site may no longer offer the row, which is why only the
    // unapplied case insists on one.
    const std::optional<std::pair<bool, QString>> waiting = rowsMoreOffers(kind.kind, true);
    if (c.held == Held::Unapplied)
        ASSERT_TRUE(waiting.has_value()) << "the site has not made the change: its row is offered";
    if (waiting)
        EXPECT_FALSE(waiting->first) << "its row waits: " << waiting->second.toStdString();
    EXPECT_EQ(site.requestsTo(kind.path).size(), 1u) << "nothing more went to the site meanwhile";
    ASSERT_EQ(RequestWrites::session()->running(), 1);

    if (c.held == Held::Unapplied)
        site.releaseUnapplied(kind.method, kind.path);
    else
        site.release(kind.method, kind.path);
    ASSERT_TRUE(QTest::qWaitFor([] { return RequestWrites::session()->running() == 0; }, 10000));
    // An alert left by the write's end would stand in the way of the row's sheet, so it is closed
    // and seen to be gone before the second look.
    if (alert())
        alert()->triggerAction(text("ok"));
    (void)QTest::qWaitFor([this] { return alert() == nullptr; }, 5000);
    // Opened afresh and not tapped: the first sheet was closed, and a tap on a working row would
    // send another write.
    const std::optional<std::pair<bool, QString>> after = rowsMoreOffers(kind.kind, false);
    if (after)
        EXPECT_TRUE(after->first) << "its row works again: " << after->second.toStdString();
    // Subscribing must turn the row into its opposite, and sharing must still be offered. A
    // transition makes no such demand, since the new status may leave the request with no
    // transition row, or the list without the request.
    if (c.write == SweptWrite::Subscription) {
        ASSERT_TRUE(after.has_value());
        EXPECT_EQ(after->second, RequestActionList::unsubscribeKey()) << "as the site's answer has it";
    } else if (c.write == SweptWrite::Share) {
        EXPECT_TRUE(after.has_value());
    }
    EXPECT_EQ(site.requestsTo(kind.path).size(), 1u) << "the site received the write once";
}

// Only the kinds that rowsMoreOffers can recognise are listed. The test does not read the opening,
// so it is the same in all six cases.
INSTANTIATE_TEST_SUITE_P(EveryKindOfItsRowsAndHold, RequestWritesOnItsWayRowSweep,
                         ::testing::Values(OnItsWayCase{SweptWrite::Subscription, Held::Unapplied, Opening::FromTheList},
                                           OnItsWayCase{SweptWrite::Subscription, Held::Applied, Opening::FromTheList},
                                           OnItsWayCase{SweptWrite::Share, Held::Unapplied, Opening::FromTheList},
                                           OnItsWayCase{SweptWrite::Share, Held::Applied, Opening::FromTheList},
                                           OnItsWayCase{SweptWrite::Transition, Held::Unapplied, Opening::FromTheList},
                                           OnItsWayCase{SweptWrite::Transition, Held::Applied, Opening::FromTheList}),
                         [](const ::testing::TestParamInfo<OnItsWayCase> &info) {
                             // Leaves the opening out of the name, which stays unique because kind
                             // and hold alone tell these cases apart.
                             return std::string(sweptWriteKind(info.param.write).name)
                                    + (info.param.held == Held::Unapplied ? "_Unapplied" : "_Applied");
                         });

// The requests list's row of the request: its status lozenge, on the list the user had
// before the write began (it hears of it) and on one built after (a link rebuilt the window:
// it asks; a list built after the site applied the transition lists the request no more
// among the open ones), waits while a transition of the request is on its way (a tap on it asks the site
// for nothing), and works again once the write has ended.
class RequestWritesOnItsWayLozengeSweep : public RequestWritesOnItsWaySweep {};

// Judges the lozenge by its enabled state and by the transition questions the site receives, first
// with the write held and then after it. The opening decides which list is examined: the one that
// was there before, or that of a rebuilt window.
TEST_P(RequestWritesOnItsWayLozengeSweep, TheRowsLozengeWaitsWhileATransitionIsOnItsWayAndWorksAfter)
{
    const OnItsWayCase &c = GetParam();
    const SweptWriteKind &kind = sweptWriteKind(c.write);
    startAfresh();
    ASSERT_FALSE(HasFatalFailure());
    QPointer<Details> starter = openBeside(MainViewController::requestsTab, "requestsTab");
    ASSERT_TRUE(starter);
    // The row has to be on show before the write begins; otherwise the case would not exercise a
    // list that existed beforehand.
    ASSERT_TRUE(QTest::qWaitFor([this] { return rowOfTheRequest() != nullptr; }, 10000));
    steps.prepareWrite(c.write, starter, QStringLiteral("sent from the first screen"));
    ASSERT_FALSE(HasFatalFailure());
    if (c.held == Held::Unapplied)
        site.holdUnapplied(kind.method, kind.path);
    else
        site.hold(kind.method, kind.path);
    steps.sendWrite(c.write, starter);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.heldAnswers(kind.method, kind.path) == 1; }, 10000));
    if (c.opening == Opening::ALink) {
        // Kept so that the rebuilt list can be told from this one by its pointer. It is not read
        // after the rebuild.
        Requests *before = requestsList();
        ASSERT_TRUE(openAnother(Opening::ALink, starter)) << "the window is rebuilt, the link's request shown over its tabs";
        // Closed with Escape, as the user does, and the rebuilt window's requests tab chosen.
        auto *over = qobject_cast<DetailsNavigationController *>(shell.top());
        auto *linked = over ? qobject_cast<Details *>(over->topViewController()) : nullptr;
        ASSERT_TRUE(linked);
        // Key events go to the widget that handles them, so the linked screen is given the focus
        // before Escape is sent to it.
        linked->view()->setFocus();
        QTest::keyClick(linked->view(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shell.top() == tabs(); }, 5000));
        ASSERT_TRUE(selectTab(MainViewController::requestsTab));
        // Three conditions in turn: a list exists, it is not the earlier one, and it shows the row
        // of DESK-1. The first guards the moments when the window has no list.
        ASSERT_TRUE(QTest::qWaitFor([&] { return requestsList() && requestsList() != before && rowOfTheRequest(); }, 10000))
            << "a list built after the write began shows the row";
    }

    QPointer<RequestsCells> row = rowOfTheRequest();
    ASSERT_TRUE(row);
    ASSERT_TRUE(row->transitionView->isVisible());
    EXPECT_FALSE(row->transitionView->isEnabled()) << "the lozenge waits";
    // Counted just before the tap, because preparing the write or building the list may already
    // have asked for transitions.
    const std::size_t asked = transitionLoads();
    UiDriver::click(row->transitionView);
    // Absence cannot be waited for, so the event loop runs for 50 ms to give a wrongly sent
    // question time to reach the site before the counts are compared.
    QTest::qWait(50);
    EXPECT_EQ(transitionLoads(), asked) << "a tap on the waiting lozenge asks the site for nothing";
    EXPECT_EQ(site.requestsTo(kind.path).size(), 1u) << "nothing more went to the site meanwhile";
    ASSERT_EQ(RequestWrites::session()->running(), 1);

    if (c.held == Held::Unapplied)
        site.releaseUnapplied(kind.method, kind.path);
    else
        site.release(kind.method, kind.path);
    ASSERT_TRUE(QTest::qWaitFor([] { return RequestWrites::session()->running() == 0; }, 10000));
    if (alert())
        alert()->triggerAction(text("ok"));
    (void)QTest::qWaitFor([this] { return alert() == nullptr; }, 5000);
    // The row is fetched again on each poll, not taken from the guarded pointer above, as the list
    // may have built a new cell after the write ended.
    ASSERT_TRUE(QTest::qWaitFor([this] { return rowOfTheRequest() && rowOfTheRequest()->transitionView->isEnabled(); }, 10000))
        << "the lozenge works again";
    ASSERT_TRUE(UiDriver::click(rowOfTheRequest()->transitionView));
    // Compared with the count from before the waiting tap, so the same figure serves both halves:
    // unchanged while the lozenge waits, greater once it works.
    EXPECT_TRUE(QTest::qWaitFor([&] { return transitionLoads() > asked; }, 5000)) << "a tap asks for the transitions";
    EXPECT_EQ(site.requestsTo(kind.path).size(), 1u) << "the site received the write once";
}

// The link is combined only with the unapplied hold, since that test needs the row on the rebuilt
// list. A link case with that hold is named Unapplied_OnAListBuiltAfter.
INSTANTIATE_TEST_SUITE_P(BothHoldsOnAListBuiltBeforeAndAfter, RequestWritesOnItsWayLozengeSweep,
                         ::testing::Values(OnItsWayCase{SweptWrite::Transition, Held::Unapplied, Opening::FromTheList},
                                           OnItsWayCase{SweptWrite::Transition, Held::Applied, Opening::FromTheList},
                                           OnItsWayCase{SweptWrite::Transition, Held::Unapplied, Opening::ALink}),
                         [](const ::testing::TestParamInfo<OnItsWayCase> &info) {
                             return std::string(info.param.held == Held::Unapplied ? "Unapplied" : "Applied")
                                    + (info.param.opening == Opening::ALink ? "_OnAListBuiltAfter" : "_OnTheListBuiltBefore");
                         });

} // namespace
