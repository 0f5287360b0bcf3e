#include "ShellFixture.h"
#include "support/QtPrinters.h"
#include "support/SiteTest.h"
#include "support/UiDriver.h"

#include "app/MainViewController.h"
#include "details/Comment.h"
#include "details/Details.h"
#include "form/fields/FieldChrome.h"
#include "form/fields/text/TextFieldWidget.h"
#include "form/screen/CreateFields.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SplitViewController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "portals/Portals.h"
#include "portals/PortalTableCell.h"
#include "portals/RequestList.h"
#include "portals/RequestListCell.h"
#include "requests/Requests.h"
#include "session/RequestWrites.h"
#include "ui/AttachmentPopUp.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <string>

namespace {

// The whole app on a phone, signed in to the fake site, with each screen the app pushes (or
// slides in) on top of the one it is opened from. The screen is left by its Back, by Escape
// and by the drag from the left edge, with one invariant: it goes, what it held is kept or
// dropped exactly as Back keeps or drops it, and the keyboard focus is inside the screen
// beneath, so a second Escape takes that one back too at once.
class PushedScreensLeavingSweepTest : public SiteTest {
public:
    // Public, so that the cases' table can name the ways to open each screen.
    enum class Way { Back, Escape, EdgeDrag };
    static const char *nameOf(Way way)
    {
        switch (way) {
        case Way::Back: return "Back";
        case Way::Escape: return "Escape";
        case Way::EdgeDrag: return "the edge drag";
        }
        return "";
    }

    // What is on top and what it covers; belowEscapes: the one beneath goes by Escape too.
    struct Opened {
        QPointer<platform::ViewController> screen;
        QPointer<platform::ViewController> below;
        bool belowEscapes = false;
    };

protected:
    void TearDown() override
    {
        shell.quit();
        platform::Device::setIdiomOverride(std::nullopt);
        SiteTest::TearDown();
    }

    static QString text(const char *key) { return Bundle::localized(QString::fromUtf8(key)); }
    platform::Window *window() const { return shell.window(); }
    MainViewController *tabs() const { return shell.tabs(); }
    platform::AlertController *alert() const { return shell.alert(); }

public:
    // A fresh session of the app, signed in, launched on a phone.
    void startAfresh()
    {
        // The companion service offers the request's edit.
        shell.restartServices(services, serverUrl());
        platform::Device::setIdiomOverride(platform::Device::Idiom::Phone);
        site.clearScripts();
        ShellFixture::signInWithASession(site, serverUrl());
        ASSERT_TRUE(shell.launch(services->defaults()));
        ASSERT_TRUE(tabs());
        window()->resize(390, 844);
        window()->activateWindow();
        site.clearRequests();
    }

    bool selectTab(int index)
    {
        platform::TabBar *bar = tabs() ? tabs()->tabBar() : nullptr;
        QToolButton *button = bar ? bar->button(index) : nullptr;
        return button && UiDriver::click(button) && QTest::qWaitFor([&] { return tabs()->selectedIndex() == index; }, 5000);
    }
    platform::NavigationController *stackOf(const char *tab) const
    {
        platform::ViewController *shown = tabs() ? tabs()->tab(QString::fromLatin1(tab)) : nullptr;
        if (auto *split = qobject_cast<platform::SplitViewController *>(shown))
            shown = split->primaryViewController();
        return qobject_cast<platform::NavigationController *>(shown);
    }

    AttachmentPopUp *sheet() const { return alert() ? qobject_cast<AttachmentPopUp *>(alert()->contentViewController()) : nullptr; }
    bool chooseInSheet(const QString &title)
    {
        if (!QTest::qWaitFor([this] { return sheet() != nullptr; }, 5000))
            return false;
        platform::TableView *table = sheet()->tableView();
        for (int r = 0; r < table->numberOfRows(0); ++r) {
            auto *cell = qobject_cast<platform::TableViewCell *>(table->cellForRow({0, r}));
            if (cell && cell->textLabel()->text() == title)
                return UiDriver::click(cell) && QTest::qWaitFor([this] { return sheet() == nullptr; }, 5000);
        }
        return false;
    }

    // DESK-1 tapped in the requests list: the request's screen slides in over it, loaded.
    Opened openRequest()
    {
        if (!selectTab(1))
            return {};
        platform::NavigationController *stack = stackOf("requestsTab");
        auto *list = stack ? qobject_cast<Requests *>(stack->topViewController()) : nullptr;
        if (!list || !QTest::qWaitFor([&] { return !list->requestArrayDataHolder.isEmpty() && !list->isLoading(); }, 10000)
            || list->requestArrayDataHolder.first().issueKey != QStringLiteral("DESK-1"))
            return {};
        if (!UiDriver::click(list->tableView->cellForRow({0, 0})))
            return {};
        Details *details = nullptr;
        (void)QTest::qWaitFor([&] {
            auto *navigation = qobject_cast<platform::NavigationController *>(list->presentedViewController());
            details = navigation ? qobject_cast<Details *>(navigation->topViewController()) : nullptr;
            return details && details->loadGeneration() > 0 && !details->activityIndicatorView->isAnimating()
                   && !details->addOnsLoading() && details->view()->isVisible();
        }, 10000);
        if (!details)
            return {};
        return {details, list, false};
    }
    bool openActions(Details *details)
    {
        for (QAbstractButton *button : details->navigationController()->view()->findChildren<QAbstractButton *>())
            if (button->isVisible() && button->accessibleName() == text("requestActions"))
                return UiDriver::click(button);
        return false;
    }
    // The request's transition "Cancel request", from its actions: its comment screen.
    Opened openTransition()
    {
        const Opened request = openRequest();
        auto *details = qobject_cast<Details *>(request.screen.data());
        if (!details || !openActions(details) || !chooseInSheet(QStringLiteral("Cancel request")))
            return {};
        Comment *comment = nullptr;
        (void)QTest::qWaitFor([&] {
            comment = qobject_cast<Comment *>(details->navigationController()->topViewController());
            return comment && comment->textView() && comment->textView()->isVisible();
        }, 5000);
        if (!comment || !UiDriver::type(comment->textView(), QStringLiteral("No longer needed")))
            return {};
        return {comment, details, true};
    }
    // A form's summary field, shown and typed into.
    static bool typeSummary(CreateFields *form, const QString &typed)
    {
        TextFieldWidget *summary = nullptr;
        if (!QTest::qWaitFor([&] {
                summary = UiDriver::findByName<TextFieldWidget>(form->scrollView->viewport(), QStringLiteral("summary"));
                return summary && !form->isLoading();
            }, 10000))
            return false;
        if (!summary->textView()->isVisible() && !UiDriver::click(summary->chrome()->labelTitle()))
            return false;
        return UiDriver::type(summary->textView(), typed);
    }
    // The request's edit form, from its actions.
    Opened openEdit()
    {
        const Opened request = openRequest();
        auto *details = qobject_cast<Details *>(request.screen.data());
        // The edit is offered once the request type's edit configuration is in.
        if (!details || !QTest::qWaitFor([&] { return !details->modelArray.isEmpty() && details->modelArray.first().key == QStringLiteral("edit"); }, 10000)
            || !openActions(details) || !chooseInSheet(text("editRequest")))
            return {};
        CreateFields *form = nullptr;
        // The form goes up once the sheet has gone and the push's delay has passed.
        (void)QTest::qWaitFor([&] {
            services->clock().advance(Details::editPushDelayMs);
            form = qobject_cast<CreateFields *>(details->navigationController()->topViewController());
            return form != nullptr;
        }, 5000);
        if (!form || !typeSummary(form, QStringLiteral(" again")))
            return {};
        return {form, details, true};
    }
    // IT Support's "VPN access" from the home tab: the request type's create form over the
    // portal's request types.
    Opened openCreate()
    {
        platform::NavigationController *home = stackOf("homeTab");
        auto *portals = home ? qobject_cast<Portals *>(home->viewControllers().value(0)) : nullptr;
        // The first load's delay starts with the list's view: moved on before that, the
        // clock would never start the load.
        if (!portals || !QTest::qWaitFor([&] { return portals->isViewLoaded(); }, 10000)) {
            ADD_FAILURE() << "the portals' list is not there";
            return {};
        }
        services->clock().advance(Portals::firstLoadDelayMs);
        PortalTableCell *portal = nullptr;
        (void)QTest::qWaitFor([&] {
            for (int row = 0; row < portals->tableViewList->numberOfRows(0) && !portal; ++row) {
                auto *cell = qobject_cast<PortalTableCell *>(portals->tableViewList->cellForRow({0, row}));
                if (cell && cell->portalName->text() == QStringLiteral("IT Support"))
                    portal = cell;
            }
            return portal != nullptr;
        }, 10000);
        if (!portal || !UiDriver::click(portal)) {
            ADD_FAILURE() << "no portal to tap: " << (portal ? "found" : "not listed");
            return {};
        }
        RequestList *types = nullptr;
        RequestListCell *vpn = nullptr;
        (void)QTest::qWaitFor([&] {
            auto *stack = qobject_cast<platform::NavigationController *>(portals->presentedViewController());
            types = stack ? qobject_cast<RequestList *>(stack->topViewController()) : nullptr;
            if (!types || !types->view()->isVisible())
                return false;
            // A row has a cell only near the visible part: the list is scrolled to it, as
            // the user scrolls to what is below.
            platform::TableView *table = types->tableView;
            for (int s = 0; s < table->numberOfSections() && !vpn; ++s)
                for (int r = 0; r < table->numberOfRows(s) && !vpn; ++r) {
                    if (!table->cellForRow({s, r}))
                        table->scrollToRow({s, r}, platform::TableView::ScrollPosition::Middle);
                    if (auto *cell = qobject_cast<RequestListCell *>(table->cellForRow({s, r})))
                        if (cell->labelTitleRequestList->text() == QStringLiteral("VPN access"))
                            vpn = cell;
                }
            return vpn != nullptr;
        }, 10000);
        if (!vpn || !UiDriver::click(vpn)) {
            ADD_FAILURE() << "no request type to tap: " << (vpn ? "found" : "not listed");
            return {};
        }
        CreateFields *form = nullptr;
        (void)QTest::qWaitFor([&] {
            form = qobject_cast<CreateFields *>(types->navigationController()->topViewController());
            return form != nullptr;
        }, 10000);
        if (!form || !typeSummary(form, QStringLiteral("VPN for the new laptop"))) {
            ADD_FAILURE() << (form ? "the form's summary takes no text" : "no form is pushed");
            return {};
        }
        return {form, types, true};
    }

    // Escape goes where the keyboard focus is; with none, to the window.
    void pressEscape()
    {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : static_cast<QWidget *>(window()), Qt::Key_Escape);
    }
    // The Back the user sees: the bar's back button, or the one a slid-in screen shows in its place.
    static QAbstractButton *backOf(platform::ViewController *screen)
    {
        platform::NavigationController *navigation = screen->navigationController();
        if (navigation->viewControllers().size() > 1)
            return navigation->navigationBar()->backButton();
        for (QAbstractButton *button : navigation->navigationBar()->findChildren<QAbstractButton *>())
            if (button->isVisible() && button->accessibleName() == text("back"))
                return button;
        return nullptr;
    }

    void leave(Way way, platform::ViewController *screen)
    {
        switch (way) {
        case Way::Back:
            ASSERT_TRUE(UiDriver::click(backOf(screen)));
            break;
        case Way::Escape:
            pressEscape();
            break;
        case Way::EdgeDrag:
            UiDriver::dragFromLeftEdge(screen->view());
            break;
        }
    }

    // What a screen's leaving keeps with the session, and what reached the site.
    std::string held() const
    {
        std::string out;
        RequestWrites *writes = RequestWrites::session();
        for (RequestWrites::Kind kind : {RequestWrites::Kind::Comment, RequestWrites::Kind::Transition,
                                         RequestWrites::Kind::Edit, RequestWrites::Kind::Creation})
            out += std::to_string(writes ? writes->keptAll(QStringLiteral("DESK-1"), kind).size() : 0) + ",";
        out += std::to_string(writes ? writes->running() : 0) + ";";
        for (const auto &request : site.requests())
            if (request.method != "GET" && request.target.rfind("/rest/", 0) == 0 && request.target.find("models") == std::string::npos)
                out += request.method + " " + request.target + ";";
        return out;
    }

    static bool holdsFocus(platform::ViewController *screen)
    {
        QWidget *focus = QApplication::focusWidget();
        return screen && screen->isViewLoaded() && focus && (focus == screen->view() || screen->view()->isAncestorOf(focus));
    }
    static bool isGone(platform::ViewController *screen, const QPointer<platform::ViewController> &guard)
    {
        return guard.isNull() || !screen->isViewLoaded() || !screen->view()->isVisible();
    }

    ShellFixture shell;
};

using Opener = PushedScreensLeavingSweepTest::Opened (PushedScreensLeavingSweepTest::*)();
struct PushedScreen {
    const char *name;
    Opener open;
};

TEST_F(PushedScreensLeavingSweepTest, EveryPushedScreenLeavesByBackEscapeAndTheEdgeDragAlikeAndHandsTheKeysBelow)
{
    const PushedScreen screens[] = {
        {"the request's screen over the requests list", &PushedScreensLeavingSweepTest::openRequest},
        {"a transition's comment over the request's screen", &PushedScreensLeavingSweepTest::openTransition},
        {"the edit form over the request's screen", &PushedScreensLeavingSweepTest::openEdit},
        {"a create form over its portal's request types", &PushedScreensLeavingSweepTest::openCreate},
    };
    for (const PushedScreen &pushed : screens) {
        std::string heldByBack;
        for (Way way : {Way::Back, Way::Escape, Way::EdgeDrag}) {
            SCOPED_TRACE(std::string(pushed.name) + ", left by " + nameOf(way));
            startAfresh();
            ASSERT_FALSE(HasFatalFailure());
            const Opened opened = (this->*pushed.open)();
            ASSERT_TRUE(opened.screen) << "opened";
            ASSERT_TRUE(opened.below);
            QTest::qWait(0);
            platform::ViewController *screen = opened.screen;
            leave(way, screen);
            ASSERT_FALSE(HasFatalFailure());
            EXPECT_TRUE(QTest::qWaitFor([&] { return isGone(screen, opened.screen); }, 5000)) << "the screen goes";
            ASSERT_TRUE(opened.below) << "the screen beneath stays";
            EXPECT_TRUE(opened.below->view()->isVisible()) << "the screen beneath shows";
            QTest::qWait(0);
            const std::string kept = held();
            if (way == Way::Back)
                heldByBack = kept;
            else
                EXPECT_EQ(kept, heldByBack) << "kept and dropped as Back keeps and drops";
            QWidget *focus = QApplication::focusWidget();
            EXPECT_TRUE(holdsFocus(opened.below))
                << "the focus is inside the screen beneath, not in " << (focus ? focus->metaObject()->className() : "nothing")
                << " " << (focus ? focus->objectName().toStdString() : "");
            if (opened.belowEscapes) {
                platform::ViewController *below = opened.below;
                pressEscape();
                EXPECT_TRUE(QTest::qWaitFor([&] { return isGone(below, opened.below); }, 5000))
                    << "a second Escape takes the screen beneath back at once";
            }
        }
    }
}

} // namespace
