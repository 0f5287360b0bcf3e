/*
 * Checks screens presented over others: who ends up as the presenter, which screens beneath are
 * told that they leave or return, where the keys go, and who frees a screen that was dismissed,
 * refused or left waiting. The fixture shows a recording screen, home, as the root of a window,
 * and tests present over it or over a container put in its place. Appearance calls land in one log
 * in the order they happen, and take() is compared with the calls expected since the previous one.
 * Where presenting or deleting is put off to a later turn of the event loop, the tests wait or
 * send the pending events themselves.
 */
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QSignalSpy>
#include <QTest>

#include "ScreenRecorder.h"
#include "support/UiDriver.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TopLayerPresenter.h"
#include "platform/ui/VisualEffectView.h"

using namespace platform;
using PresentationStyle = ViewController::ModalPresentationStyle;

class PresentationTest : public ScreensFixture {
protected:
    void SetUp() override
    {
        ScreensFixture::SetUp();
        home = screen(QStringLiteral("home"));
        // Gives OverCurrentContext a context to cover. As home fills the window, that style covers
        // the whole window here, like the others in PresentationStyles.
        home->setDefinesPresentationContext(true);
        window->setRootViewController(home);
        window->show();
        // Discards home's own load and appearance, so that the lists below begin with the calls of
        // the presentation.
        take();
    }
    // A plain pointer that keeps nothing alive. It must not be used once a test has replaced the
    // root, since home may be deleted then.
    RecordingScreen *home = nullptr;
};

// One way of presenting with the exact log it must leave, first when the screen comes and then
// when it goes.
struct StyleCase {
    // Becomes the end of the test's name, so it has to be unique and made of letters, digits or
    // underscores, as GoogleTest demands.
    const char *name;
    PresentationStyle style;
    QStringList onPresent;
    QStringList onDismiss;
};

// Joins the fixture, which supplies the window and home, with the interface that supplies
// GetParam() to TEST_P.
class PresentationStyles : public PresentationTest, public ::testing::WithParamInterface<StyleCase> {};

TEST_P(PresentationStyles, CallTheScreensBeneathAsTheStyleCoversThem)
{
    const StyleCase &c = GetParam();
    auto *modal = screen(QStringLiteral("modal"));
    int presented = 0;
    // Animation is asked for, but the completion must have run exactly once by the time the call
    // returns, as must the one given to dismiss() below.
    home->present(modal, c.style, true, [&] { ++presented; });
    EXPECT_EQ(presented, 1);
    EXPECT_EQ(take(), c.onPresent);
    EXPECT_EQ(home->presentedViewController(), modal);
    EXPECT_EQ(modal->presentingViewController(), home);
    EXPECT_TRUE(modal->view()->isVisible());
    EXPECT_EQ(modal->view()->size(), window->size()) << "the presented screen covers the window";
    // Full screen hides what it covers. The other three styles leave home visible, which is why
    // home has no entries in their logs.
    EXPECT_EQ(home->view()->isVisible(), c.style != PresentationStyle::FullScreen);

    QPointer<ViewController> gone(modal);
    bool dismissingSeen = false;
    // Whether a screen is being dismissed has to be read while it is leaving, so it is noted from
    // the signal. With the modal as context the connection ends together with it.
    QObject::connect(modal, &ViewController::appearanceStateChanged, modal, [&](ViewController::AppearanceState s) {
        if (s == ViewController::AppearanceState::Disappearing)
            dismissingSeen = modal->isBeingDismissed();
    });
    int dismissed = 0;
    // The modal is asked itself, not its presenter, and has to find its own way out.
    modal->dismiss(true, [&] { ++dismissed; });
    EXPECT_EQ(dismissed, 1);
    EXPECT_TRUE(dismissingSeen);
    EXPECT_EQ(take(), c.onDismiss);
    EXPECT_EQ(home->presentedViewController(), nullptr);
    EXPECT_TRUE(home->view()->isVisible());
    EXPECT_TRUE(UiDriver::waitUntil([&] { return gone.isNull(); })) << "a dismissed screen nobody keeps is dropped";
}

// Shared by the three styles that leave home showing: the modal is the one screen that gets calls.
const QStringList over = {u"modal.didLoad"_qs, u"modal.willAppear"_qs, u"modal.didAppear"_qs};
const QStringList overGone = {u"modal.willDisappear"_qs, u"modal.didDisappear"_qs};

// Full screen is the case where home leaves and returns, its calls interleaved with the modal's.
// The other three must behave alike, so they share both lists.
INSTANTIATE_TEST_SUITE_P(
    Styles, PresentationStyles,
    ::testing::Values(
        StyleCase{"fullScreen", PresentationStyle::FullScreen,
                  {u"modal.didLoad"_qs, u"home.willDisappear"_qs, u"modal.willAppear"_qs, u"home.didDisappear"_qs,
                   u"modal.didAppear"_qs},
                  {u"modal.willDisappear"_qs, u"home.willAppear"_qs, u"modal.didDisappear"_qs, u"home.didAppear"_qs}},
        StyleCase{"overFullScreen", PresentationStyle::OverFullScreen, over, overGone},
        StyleCase{"overCurrentContext", PresentationStyle::OverCurrentContext, over, overGone},
        StyleCase{"slideIn", PresentationStyle::SlideIn, over, overGone}),
    [](const ::testing::TestParamInfo<StyleCase> &info) { return std::string(info.param.name); });

TEST_F(PresentationTest, DismissingFromBeneathTakesTheWholeChain)
{
    auto *a = screen(QStringLiteral("a"));
    auto *b = screen(QStringLiteral("b"));
    // Over full screen leaves home showing beneath a. When b then covers the window, two screens
    // disappear at once, the lowest first.
    home->present(a, PresentationStyle::OverFullScreen, false);
    a->present(b, PresentationStyle::FullScreen, false);
    EXPECT_EQ(take(), (QStringList{u"a.didLoad"_qs, u"a.willAppear"_qs, u"a.didAppear"_qs, u"b.didLoad"_qs,
                                   u"home.willDisappear"_qs, u"a.willDisappear"_qs, u"b.willAppear"_qs,
                                   u"home.didDisappear"_qs, u"a.didDisappear"_qs, u"b.didAppear"_qs}));
    // Called on the screen at the bottom, which nobody presented, so it takes away what stands
    // over it. a goes without a call, as b had hidden it already, and home returns in the same
    // change in which b leaves.
    home->dismiss(false);
    EXPECT_EQ(take(), (QStringList{u"b.willDisappear"_qs, u"home.willAppear"_qs, u"b.didDisappear"_qs,
                                   u"home.didAppear"_qs}));
    EXPECT_EQ(window->layers(), QList<ViewController *>{home});
}

TEST_F(PresentationTest, AScreenThatPresentsAlreadyRefusesASecondOne)
{
    auto *a = screen(QStringLiteral("a"));
    auto *b = screen(QStringLiteral("b"));
    EXPECT_TRUE(home->present(a, PresentationStyle::OverFullScreen, false));
    bool called = false;
    QPointer<ViewController> refused(b);
    // A refusal must leave no trace: it returns false, runs no completion, does not load the view
    // and keeps a as the presented screen.
    EXPECT_FALSE(home->present(b, PresentationStyle::OverFullScreen, false, [&] { called = true; }));
    EXPECT_FALSE(called);
    EXPECT_EQ(home->presentedViewController(), a);
    EXPECT_FALSE(b->isViewLoaded());
    // Handed over without an owner, a refused screen is freed rather than lost; one that
    // has an owner stays with it.
    QObject owner;
    QPointer<ViewController> owned(screen(QStringLiteral("c")));
    owned->setParent(&owner);
    EXPECT_FALSE(home->present(owned, PresentationStyle::OverFullScreen, false));
    // Carries out pending deletions now. Without this b could still exist merely because its turn
    // had not come, and the check on the owned screen would prove nothing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(refused.isNull());
    EXPECT_FALSE(owned.isNull());
}

TEST_F(PresentationTest, AChildPresentsThroughItsContainerAndCanDismissItself)
{
    auto *list = screen(QStringLiteral("list"));
    auto *nav = new NavigationController(list);
    window->setRootViewController(nav);
    take();
    auto *innerRoot = screen(QStringLiteral("form"));
    auto *modalNav = new NavigationController(innerRoot);
    // The list sits inside a stack, so the presentation passes to the stack. Both ends can be
    // asked: the stack is the presenter, and the list still reports the modal as presented.
    list->present(modalNav, PresentationStyle::FullScreen, false);
    EXPECT_EQ(modalNav->presentingViewController(), nav) << "the container presents for its child";
    EXPECT_EQ(list->presentedViewController(), modalNav);
    // The containers write nothing, so the log shows the calls they pass on to the screens inside
    // them.
    EXPECT_EQ(take(), (QStringList{u"form.didLoad"_qs, u"list.willDisappear"_qs, u"form.willAppear"_qs,
                                   u"list.didDisappear"_qs, u"form.didAppear"_qs}));
    // The form was not presented itself, its container was. Dismissing from inside has to take the
    // whole modal stack away.
    innerRoot->dismiss(false);
    EXPECT_EQ(take(), (QStringList{u"form.willDisappear"_qs, u"list.willAppear"_qs, u"form.didDisappear"_qs,
                                   u"list.didAppear"_qs}));
}

TEST_F(PresentationTest, OverCurrentContextCoversOnlyTheContext)
{
    auto *tabs = new TabBarController;
    auto *first = screen(QStringLiteral("first"));
    auto *nav = new NavigationController(first);
    // Marks the stack, not the tabs, as the context. The sheet then goes into the stack's view and
    // takes its size, which is smaller than the window.
    nav->setDefinesPresentationContext(true);
    tabs->setViewControllers({nav, screen(QStringLiteral("second"))});
    window->setRootViewController(tabs);
    take();
    auto *sheet = screen(QStringLiteral("sheet"));
    first->present(sheet, PresentationStyle::OverCurrentContext, false);
    EXPECT_EQ(sheet->presentingViewController(), nav);
    EXPECT_EQ(sheet->view()->parentWidget(), nav->view());
    EXPECT_EQ(sheet->view()->size(), nav->view()->size());
    EXPECT_LT(sheet->view()->height(), window->height()) << "the tab bar stays uncovered";
    // Drops the calls of the presentation, so the next list holds those of the tab change alone.
    take();
    // The context takes its sheet along: both get their "will" call before the second tab appears,
    // and their "did" call before its appearance is complete.
    tabs->setSelectedIndex(1);
    EXPECT_EQ(take(), (QStringList{u"second.didLoad"_qs, u"first.willDisappear"_qs, u"sheet.willDisappear"_qs,
                                   u"second.willAppear"_qs, u"first.didDisappear"_qs, u"sheet.didDisappear"_qs,
                                   u"second.didAppear"_qs}))
        << "a screen over a tab's context leaves with the tab";
}

TEST_F(PresentationTest, ReplacingTheRootDropsItsPresentations)
{
    auto *a = screen(QStringLiteral("a"));
    // Both are watched from before the change, since the old root and the screen over it are to be
    // deleted with nobody else keeping them.
    QPointer<ViewController> oldHome(home), gone(a);
    home->present(a, PresentationStyle::FullScreen, false);
    take();
    window->setRootViewController(screen(QStringLiteral("next")));
    // Home is missing here because a had already covered it. The old screens are done leaving
    // before the new root is even loaded.
    EXPECT_EQ(take(), (QStringList{u"a.willDisappear"_qs, u"a.didDisappear"_qs, u"next.didLoad"_qs,
                                   u"next.willAppear"_qs, u"next.didAppear"_qs}));
    EXPECT_TRUE(UiDriver::waitUntil([&] { return oldHome.isNull() && gone.isNull(); }));
}

TEST_F(PresentationTest, SlideInDismissesOnATapOnItsBackdrop)
{
    auto *panel = screen(QStringLiteral("panel"));
    home->present(panel, PresentationStyle::SlideIn, false);
    QWidget *backdrop = UiDriver::findByName(window.get(), QStringLiteral("presentationBackdrop"));
    ASSERT_NE(backdrop, nullptr);
    // The panel covers the backdrop; make room as a narrower panel would.
    panel->view()->resize(200, window->height());
    // The panel now ends at x = 200, so a tap 10 pixels from the right edge meets the backdrop. In
    // a window 400 wide that would be x = 390.
    UiDriver::click(backdrop, QPoint(window->width() - 10, 10));
    EXPECT_EQ(home->presentedViewController(), nullptr);
}

// Escape that nothing inside takes closes a sheet or pop-up; a full-screen road stays.
TEST_F(PresentationTest, EscapeClosesASheetOrPopUpButNotAFullScreenScreen)
{
    struct Case {
        const char *what;
        PresentationStyle style;
        // Whether Escape is expected to take the screen away.
        bool closes;
    };
    for (const Case &c : {Case{"sheet", PresentationStyle::OverFullScreen, true}, Case{"side panel", PresentationStyle::SlideIn, true},
                          Case{"over the context", PresentationStyle::OverCurrentContext, true},
                          Case{"full screen", PresentationStyle::FullScreen, false}}) {
        SCOPED_TRACE(c.what);
        auto *panel = screen(QString::fromLatin1(c.what));
        ASSERT_TRUE(home->present(panel, c.style, false));
        // The key goes to a widget within the panel. A push button that is not held down ignores
        // Escape, so the key rises through its parents to the screen.
        auto *inside = new QPushButton(u"inside"_qs, panel->view());
        inside->show();
        QTest::keyClick(inside, Qt::Key_Escape);
        // For the full-screen case this is true from the start and ends at once. The extra turn
        // after it would let a late close happen before the check.
        ASSERT_TRUE(QTest::qWaitFor([&] { return (home->presentedViewController() == nullptr) == c.closes; }));
        QTest::qWait(0);
        EXPECT_EQ(home->presentedViewController() == nullptr, c.closes);
        // Each round has to end with home presenting nothing, or the next present() would be
        // refused.
        if (!c.closes)
            home->dismiss(false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return home->presentedViewController() == nullptr; }));
    }
}

// ---- presenting from the root, whatever is on screen ------------------------------------

TEST_F(PresentationTest, ShowPresentsFromTheRootOnTheNextTurnWithTheBlurApplied)
{
    auto *list = screen(QStringLiteral("list"));
    auto *nav = new NavigationController(list);
    window->setRootViewController(nav);
    // With a second screen on top, the check at the end can tell the root container apart from the
    // screen the user sees.
    nav->pushViewController(screen(QStringLiteral("deep")), false);

    auto *popup = screen(QStringLiteral("popup"));
    auto *outer = new VisualEffectView(VisualEffectView::BlurStyle::Light, popup->view());
    // Nested in the first one, so the style has to reach further down than the view's direct
    // children.
    auto *inner = new VisualEffectView(VisualEffectView::BlurStyle::Light, outer);
    bool completed = false;
    popup->show(true, false, VisualEffectView::BlurStyle::Dark, false, [&] { completed = true; });
    EXPECT_EQ(outer->blurStyle(), VisualEffectView::BlurStyle::Dark);
    EXPECT_EQ(inner->blurStyle(), VisualEffectView::BlurStyle::Dark);
    EXPECT_EQ(popup->presentingViewController(), nullptr) << "nothing is presented before the next turn";
    EXPECT_TRUE(UiDriver::waitUntil([&] { return completed; }));
    // The stack at the root presents, not the screen "deep" on top of it.
    EXPECT_EQ(popup->presentingViewController(), nav);
}

TEST_F(PresentationTest, ShowKeepsTheBlurWhenAsked)
{
    auto *popup = screen(QStringLiteral("popup"));
    auto *blur = new VisualEffectView(VisualEffectView::BlurStyle::Light, popup->view());
    // Passes Dark, but with the last flag true the view keeps the Light it was made with. The test
    // above passes false there and sees both views change.
    popup->show(false, false, VisualEffectView::BlurStyle::Dark, true);
    EXPECT_EQ(blur->blurStyle(), VisualEffectView::BlurStyle::Light);
    // Keeping the blur must not stop the screen from being presented, which again happens on a
    // later turn.
    EXPECT_TRUE(UiDriver::waitUntil([&] { return popup->presentingViewController() == home; }));
}

// A screen to be shown once the tap is over waits for the next turn of the event loop. When
// what was to present it goes first (the screen that asked, or the screen on top), a screen
// handed over without an owner is freed rather than lost; one that has an owner stays with it.
TEST_F(PresentationTest, AScreenLeftWaitingByWhatWentFirstIsFreedUnlessItHasAnOwner)
{
    window->makeKeyAndVisible();
    QObject owner;
    // fromRoot picks the call: presenting for a screen that asks, or over whatever is on top. The
    // rows cover both calls with and without an owner.
    struct Case {
        const char *what;
        bool owned;
        bool fromRoot;
    };
    for (const Case &c : {Case{"asked for by a screen that went", false, true}, Case{"owned", true, true},
                          Case{"over a top screen that went", false, false}, Case{"owned, over it", true, false}}) {
        SCOPED_TRACE(c.what);
        QPointer<ViewController> waiting(screen(QStringLiteral("waiting")));
        if (c.owned)
            waiting->setParent(&owner);
        QPointer<ViewController> gone;
        if (c.fromRoot) {
            gone = screen(QStringLiteral("asking"));
            TopLayerPresenter::presentFromRootAfterTap(gone, waiting);
        } else {
            gone = screen(QStringLiteral("top"));
            home->present(gone, false);
            // Makes sure that the screen deleted below is really the one the waiting screen would
            // go over.
            ASSERT_EQ(window->topLayer(), gone.data());
            TopLayerPresenter::presentAfterTap(waiting);
        }
        // Comes after the request and before any event is handled, so the presenter goes while the
        // other screen still waits.
        delete gone.data();
        // The order matters: the first call delivers the waiting request, which finds its
        // presenter gone, and the second carries out the deletion that may follow from it.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(waiting.isNull(), !c.owned);
        // The pointer is null in the two rows without an owner, so it is read just for the screens
        // that are left.
        if (waiting)
            EXPECT_EQ(waiting->presentingViewController(), nullptr);
        // Also what lets the next round present over home again.
        EXPECT_EQ(home->presentedViewController(), nullptr);
    }
}

TEST_F(PresentationTest, WithoutAKeyWindowNothingIsPresentedButTheDeviceVibrates)
{
    Application app;
    QSignalSpy vibrated(&app, &Application::vibrated);
    // Leaves no shown window to present in, which is the state under test.
    window->hide();
    QPointer<ViewController> popup(screen(QStringLiteral("popup")));
    bool completed = false;
    ViewController::presentOnRootViewController(popup, true, [&] { completed = true; }, true);
    EXPECT_EQ(vibrated.count(), 1);
    EXPECT_FALSE(completed);
    // The screen must outlive the call itself, as its deletion is put off and carried out further
    // down.
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->presentingViewController(), nullptr);
    // Handed over without an owner, a screen nothing can present is freed rather than lost;
    // one that has an owner stays with it.
    QObject owner;
    // The counterpart to popup: the same failed call, but with a parent, so the deletions sent
    // below must pass it by.
    QPointer<ViewController> owned(screen(QStringLiteral("owned")));
    owned->setParent(&owner);
    ViewController::presentOnRootViewController(owned, true, {}, false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popup.isNull());
    EXPECT_FALSE(owned.isNull());
}

namespace {

// A screen holding a field between two buttons, as a request's screen holds its comment box.
class PresentationTestFieldScreen : public ViewController {
public:
    // Null until loadView() has run. The test uses it after the presentation has loaded the
    // screen.
    QLineEdit *field = nullptr;

protected:
    QWidget *loadView() override
    {
        auto *v = new QWidget;
        auto *column = new QVBoxLayout(v);
        // A button on either side keeps the field from being the first or last widget in the tab
        // order. Focus that merely falls back to an end of the screen would not land on it.
        column->addWidget(new QPushButton(QStringLiteral("before"), v));
        field = new QLineEdit(v);
        column->addWidget(field);
        column->addWidget(new QPushButton(QStringLiteral("after"), v));
        return v;
    }
};

} // namespace

// A stack presented hands the keys to its top screen, and a sheet over it gives them back to
// where they were once it goes, whichever way it goes, so the screen's keys reach it at once.
TEST_F(PresentationTest, TheKeysGoIntoWhatIsPresentedAndComeBackOnceItGoes)
{
    window->activateWindow();
    // The checks below read QApplication::focusWidget(), which needs an active window to report
    // anything.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto *request = new PresentationTestFieldScreen;
    auto *stack = new NavigationController(request);
    home->present(stack, PresentationStyle::FullScreen, false);
    QWidget *focus = QApplication::focusWidget();
    // The presented object is the stack, so the keys have to get past it into the screen it shows,
    // to the view or something inside it.
    EXPECT_TRUE(focus && (focus == request->view() || request->view()->isAncestorOf(focus)))
        << "the keys are with the stack's screen, not with " << (focus ? focus->objectName().toStdString() : "nothing");

    const std::pair<const char *, bool> ways[] = {{"dismissed by its owner", false}, {"closed by Escape", true}};
    for (const auto &[name, escape] : ways) {
        SCOPED_TRACE(name);
        // Set again in each round, so that both ways start from the same place.
        request->field->setFocus();
        auto *sheet = screen(QStringLiteral("sheet"));
        QPointer<ViewController> gone(sheet);
        request->present(sheet, PresentationStyle::OverFullScreen, false);
        // The sheet must have taken the keys away from the field, or finding them there at the end
        // would prove nothing. It also means that Escape is sent to the sheet's side.
        ASSERT_NE(QApplication::focusWidget(), request->field);
        if (escape)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            sheet->dismiss(false);
        // Closing by Escape may take another turn, so both ways wait for the sheet to be gone
        // before the focus is compared.
        ASSERT_TRUE(UiDriver::waitUntil([&] { return !request->presentedViewController(); }));
        EXPECT_EQ(QApplication::focusWidget(), request->field) << "the keys are back where they were";
    }
}
