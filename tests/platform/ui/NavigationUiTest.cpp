/*
 * Drives a NavigationController inside a shown window and checks it from the outside: the order of
 * appearance calls, the bar's title, back button and items, where the keys go, and which screens
 * live on after a pop. Recording screens write their name and the call they got into one shared
 * log, and a test compares what take() hands over with the calls it expects since the take()
 * before. Most tests start from a stack holding just the screen "list" and change it with push,
 * pop or a simulated click, key or drag. Deletions are watched through QPointer and may come a
 * turn of the event loop later, so those checks wait.
 */
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "ScreenRecorder.h"
#include "support/UiDriver.h"
#include "platform/core/PlatformTexts.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/Style.h"

#include <cstdlib>

using namespace platform;

class NavigationTest : public ScreensFixture {
protected:
    void SetUp() override
    {
        ScreensFixture::SetUp();
        root = screen(QStringLiteral("list"));
        nav = new NavigationController(root);
        window->setRootViewController(nav);
        window->show();
        // Showing the window makes the root load and appear, which is logged too. This throws
        // those entries away, so a test's first take() holds nothing but what the test itself
        // caused.
        take();
    }
    QString barTitle() { return nav->navigationBar()->titleLabel()->text(); }

    // Plain pointers that keep nothing alive. Once a test replaces the root, this one may point at
    // a deleted screen, so such a test watches it through a QPointer taken beforehand.
    RecordingScreen *root = nullptr;
    NavigationController *nav = nullptr;
};

TEST_F(NavigationTest, FirstShowLoadsAndShowsTheRoot)
{
    // A window and a log of its own, because the fixture's window is already on screen and its
    // first calls have been taken.
    Window other;
    QStringList first;
    auto *only = new RecordingScreen(QStringLiteral("only"), &first);
    // Becoming the root loads the view but does not make it appear: one entry now, and the two
    // appearance calls with show().
    other.setRootViewController(new NavigationController(only));
    EXPECT_EQ(first, QStringList{u"only.didLoad"_qs}) << "nothing appears before the window is shown";
    other.show();
    EXPECT_EQ(first, (QStringList{u"only.didLoad"_qs, u"only.willAppear"_qs, u"only.didAppear"_qs}));
}

TEST_F(NavigationTest, PushCoversTheTopAndPopBringsItBack)
{
    auto *details = screen(QStringLiteral("details"));
    // Animation is asked for, yet the full sequence is expected as soon as the call returns. With
    // animations switched on, as in AnimatedPushFinishesOnItsOwn, the two "did" calls come later.
    nav->pushViewController(details, true);
    // Both "will" calls come before both "did" calls, and in each pair the screen that leaves goes
    // first. The new screen loads before any of them.
    EXPECT_EQ(take(), (QStringList{u"details.didLoad"_qs, u"list.willDisappear"_qs, u"details.willAppear"_qs,
                                   u"list.didDisappear"_qs, u"details.didAppear"_qs}));
    EXPECT_EQ(nav->topViewController(), details);
    EXPECT_EQ(details->navigationController(), nav);
    EXPECT_EQ(barTitle(), u"details"_qs);
    QToolButton *back = nav->navigationBar()->backButton();
    ASSERT_TRUE(back->isVisible());
    EXPECT_EQ(back->text(), u"list"_qs) << "the back button is titled after the screen beneath";
    EXPECT_FALSE(root->view()->isVisible());

    // The pointer turns null when the screen is deleted. It is set before the click, as details
    // must not be touched after the pop.
    QPointer<ViewController> popped(details);
    ASSERT_TRUE(UiDriver::click(back));
    EXPECT_EQ(take(), (QStringList{u"details.willDisappear"_qs, u"list.willAppear"_qs, u"details.didDisappear"_qs,
                                   u"list.didAppear"_qs}));
    EXPECT_EQ(nav->viewControllers(), QList<ViewController *>{root});
    EXPECT_FALSE(back->isVisible());
    EXPECT_TRUE(UiDriver::waitUntil([&] { return popped.isNull(); })) << "a popped screen nobody keeps is dropped";
}

namespace {
// Knows one key. Another key comes back marked, "done" as "?done", so a text asked for under the
// wrong key cannot pass for the right one.
QString dutchTexts(const QString &key) { return key == u"back"_qs ? u"Terug"_qs : u"?"_qs + key; }
} // namespace

// The back button shows where it leads, but a screen reader hears what it does: "Back" from
// the app's tables, with the screen it leads to after it.
TEST_F(NavigationTest, TheBackButtonIsNamedBackAndTellsWhereItLeads)
{
    PlatformTexts::setLookup(&dutchTexts);
    auto *details = screen(QStringLiteral("details"));
    nav->pushViewController(details, false);
    QToolButton *back = nav->navigationBar()->backButton();
    ASSERT_TRUE(back->isVisible());
    // Fetched once and read again after the title changes below, so name and description have to
    // follow the button's present state.
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(back);
    EXPECT_EQ(back->text(), u"list"_qs) << "the title stays shown";
    EXPECT_EQ(reader->text(QAccessible::Name), u"Terug"_qs);
    EXPECT_EQ(reader->text(QAccessible::Description), u"list"_qs);

    // Beneath a screen without a title the button shows "Back" itself: said once.
    root->setTitle(QString());
    EXPECT_EQ(back->text(), u"Terug"_qs);
    EXPECT_EQ(reader->text(QAccessible::Name), u"Terug"_qs);
    EXPECT_EQ(reader->text(QAccessible::Description), QString());
    PlatformTexts::setLookup(nullptr);
}

// With list, a and b stacked, a lies covered in the middle. Going straight from b to list neither
// shows nor hides it, so it must be missing from the log, though the returned list still names it,
// lowest screen first.
TEST_F(NavigationTest, PopToRootCallsOnlyTheVisibleScreens)
{
    auto *a = screen(QStringLiteral("a"));
    auto *b = screen(QStringLiteral("b"));
    nav->pushViewController(a, false);
    nav->pushViewController(b, false);
    // Drops the calls of the two pushes, among them the appearance a had before b covered it.
    take();
    const auto popped = nav->popToRootViewController(false);
    EXPECT_EQ(popped, (QList<ViewController *>{a, b}));
    EXPECT_EQ(take(), (QStringList{u"b.willDisappear"_qs, u"list.willAppear"_qs, u"b.didDisappear"_qs,
                                   u"list.didAppear"_qs}));
    EXPECT_EQ(nav->popViewController(false), nullptr) << "the root stays";
}

// The count stays at 2, list and a. A third entry would put the same screen in the stack twice,
// and one pop would then uncover the screen it had just taken away.
TEST_F(NavigationTest, PushingAScreenTwiceIsRefused)
{
    auto *a = screen(QStringLiteral("a"));
    nav->pushViewController(a, false);
    nav->pushViewController(a, false);
    EXPECT_EQ(nav->viewControllers().size(), 2);
}

TEST_F(NavigationTest, AScreenKeptByItsOwnerSurvivesThePop)
{
    // A QObject parent is what marks a screen as kept. The popped screen in
    // PushCoversTheTopAndPopBringsItBack has none and is deleted.
    QObject owner;
    auto *kept = new RecordingScreen(QStringLiteral("kept"), &log);
    kept->setParent(&owner);
    QPointer<ViewController> guard(kept);
    nav->pushViewController(kept, false);
    nav->popViewController(false);
    // Gives a deletion put off until later its chance to run. Without these turns the guard would
    // still be set even if the pop had scheduled the screen to go.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(guard.isNull());
    nav->pushViewController(kept, false);
    EXPECT_EQ(nav->topViewController(), kept) << "and can be pushed again";
}

TEST_F(NavigationTest, BarButtonsShowTheirItemAndRunTheirHandler)
{
    int taps = 0;
    auto *done = new BarButtonItem(u"Done"_qs, [&] { ++taps; });
    root->navigationItem()->setRightBarButtonItem(done);
    QWidget *button = UiDriver::findByText(nav->navigationBar(), u"Done"_qs);
    ASSERT_NE(button, nullptr);
    UiDriver::click(button);
    EXPECT_EQ(taps, 1);

    done->setEnabled(false);
    // Looked up again after each change to the item, so the test holds whether the bar updates the
    // widget it has or makes a new one.
    button = UiDriver::findByText(nav->navigationBar(), u"Done"_qs);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isEnabled());
    // The click above left taps at 1, so a disabled item that still ran its handler would show
    // here as 2.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(taps, 1) << "a disabled item does nothing";

    done->setTitle(u"Save"_qs);
    EXPECT_NE(UiDriver::findByText(nav->navigationBar(), u"Save"_qs), nullptr);
    root->setTitle(u"Renamed"_qs);
    EXPECT_EQ(barTitle(), u"Renamed"_qs);
}

namespace {

// Adds up the differences of the three channels and leaves alpha out: 0 for equal colours, 765
// between black and white. From (10, 20, 30) to (13, 18, 30) it is 3 + 2 + 0 = 5.
int distance(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The colour of a bar button's title: its pixel farthest from the button's ground.
QColor titleColour(QWidget *button)
{
    QCoreApplication::processEvents();
    const QImage shot = button->grab().toImage();
    // One pixel in from the corner is taken as ground, which holds as long as neither the frame
    // nor the title reaches it.
    const QColor ground = shot.pixelColor(1, 1);
    QColor farthest = ground;
    // Smoothed edges of the letters are blends with the ground and so lie nearer to it than a full
    // stroke, which is why the farthest pixel gives the title's colour. A button of one flat
    // colour returns the ground itself.
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (distance(shot.pixelColor(x, y), ground) > distance(farthest, ground))
                farthest = shot.pixelColor(x, y);
    return farthest;
}

} // namespace

TEST_F(NavigationTest, ADisabledBarButtonWearsTheStylesDisabledLook)
{
    auto *create = new BarButtonItem(u"Create"_qs, [] {});
    root->navigationItem()->setRightBarButtonItem(create);
    const QColor main = NamedColors::color(QStringLiteral("MainColor"));
    QWidget *button = UiDriver::findByText(nav->navigationBar(), u"Create"_qs);
    ASSERT_NE(button, nullptr);
    const QColor enabled = titleColour(button);
    // The limit leaves room for smoothing in the drawn text: 13 off in each channel makes 39 and
    // passes, 14 makes 42 and fails.
    EXPECT_LT(distance(enabled, main), 40) << enabled.name().toStdString();

    create->setEnabled(false);
    button = UiDriver::findByText(nav->navigationBar(), u"Create"_qs);
    ASSERT_NE(button, nullptr);
    const QColor disabled = titleColour(button);
    // Twice the limit used for a match, so the two looks cannot both count as the main colour:
    // each within 40 of it would put them less than 80 apart.
    EXPECT_GT(distance(disabled, enabled), 80) << "a button that cannot be used does not look as if it could";
    EXPECT_GT(disabled.lightness(), enabled.lightness());
    EXPECT_LT(distance(disabled, Style::disabledLook(main)), 40) << disabled.name().toStdString();

    create->setEnabled(true);
    button = UiDriver::findByText(nav->navigationBar(), u"Create"_qs);
    EXPECT_LT(distance(titleColour(button), main), 40) << "and looks usable again once it is";
}

// Goes through the settings that decide whether the back button shows. An own left item takes its
// place, supplementing brings it back beside "Close", and hiding it wins over supplementing.
TEST_F(NavigationTest, LeftItemsReplaceTheBackButtonUnlessTheySupplementIt)
{
    auto *details = screen(QStringLiteral("details"));
    details->navigationItem()->setLeftBarButtonItem(new BarButtonItem(u"Close"_qs, [] {}));
    nav->pushViewController(details, false);
    QToolButton *back = nav->navigationBar()->backButton();
    EXPECT_FALSE(back->isVisible());
    details->navigationItem()->setLeftItemsSupplementBackButton(true);
    EXPECT_TRUE(back->isVisible());
    EXPECT_NE(UiDriver::findByText(nav->navigationBar(), u"Close"_qs), nullptr);
    details->navigationItem()->setHidesBackButton(true);
    EXPECT_FALSE(back->isVisible());

    // Set on the screen beneath, as that is where the button leads, and it takes precedence over
    // that screen's title "list".
    root->navigationItem()->setBackButtonTitle(u"Requests"_qs);
    details->navigationItem()->setHidesBackButton(false);
    EXPECT_EQ(back->text(), u"Requests"_qs);
}

TEST_F(NavigationTest, AnimatedPushFinishesOnItsOwn)
{
    // Switched on before the push, which now returns midway: the "will" calls are in the log at
    // once, the "did" calls when the movement ends.
    Animations::setEnabled(true);
    auto *details = screen(QStringLiteral("details"));
    nav->pushViewController(details, true);
    EXPECT_EQ(take(), (QStringList{u"details.didLoad"_qs, u"list.willDisappear"_qs, u"details.willAppear"_qs}));
    EXPECT_TRUE(UiDriver::waitUntil([&] { return details->isAppeared(); }));
    EXPECT_EQ(take(), (QStringList{u"list.didDisappear"_qs, u"details.didAppear"_qs}));
    // The view must come to rest exactly in place, with no offset left from the movement.
    EXPECT_EQ(details->view()->pos(), QPoint(0, 0));
}

TEST_F(NavigationTest, SetViewControllersReplacesTheStack)
{
    auto *a = screen(QStringLiteral("a"));
    auto *b = screen(QStringLiteral("b"));
    QPointer<ViewController> oldRoot(root);
    // Just the new top takes part in the change. It loads and replaces list in the usual order,
    // while a goes in beneath it without a call.
    nav->setViewControllers({a, b});
    EXPECT_EQ(nav->topViewController(), b);
    EXPECT_EQ(take(), (QStringList{u"b.didLoad"_qs, u"list.willDisappear"_qs, u"b.willAppear"_qs,
                                   u"list.didDisappear"_qs, u"b.didAppear"_qs}));
    EXPECT_FALSE(a->isViewLoaded()) << "a screen beneath the top loads when it is shown";
    EXPECT_TRUE(UiDriver::waitUntil([&] { return oldRoot.isNull(); }));
}

namespace {

// A row that a release inside it taps, as a form's field opens its picker.
class NavigationTestTapRow : public QWidget {
public:
    // The height leaves room for the drag, which presses 100 pixels down.
    NavigationTestTapRow(QWidget *parent, int *taps) : QWidget(parent), taps_(taps) { setMinimumHeight(200); }

protected:
    // A plain QWidget ignores a press, which would then go on to its parent. Accepting it makes
    // this row the one that gets the release.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A release outside the row does not count. The edge drag ends at x = 70, still inside, so
        // it would tap here unless the stack took the gesture over.
        if (rect().contains(event->position().toPoint()))
            ++*taps_;
    }

private:
    int *taps_;
};

// A screen whose left edge is a row that taps and which holds a field, as a form does.
class NavigationTestFormScreen : public ViewController {
public:
    NavigationTestFormScreen(const QString &name, int *taps) : taps_(taps)
    {
        setObjectName(name);
        setTitle(name);
    }
    // Null until loadView() has run, as is the field, so both may be used once the screen has been
    // loaded by being shown.
    QWidget *row = nullptr;
    QLineEdit *field = nullptr;

protected:
    QWidget *loadView() override
    {
        auto *v = new QWidget;
        auto *column = new QVBoxLayout(v);
        // Without margins the row starts at the very left of the view, so a press 10 pixels in
        // lands on it.
        column->setContentsMargins(0, 0, 0, 0);
        row = new NavigationTestTapRow(v, taps_);
        field = new QLineEdit(v);
        column->addWidget(row);
        column->addWidget(field);
        return v;
    }

private:
    int *taps_;
};

} // namespace

// Back, Escape and the drag from the left edge take a pushed screen back alike: the drag taps
// nothing it starts on, the keys go into the pushed screen at once and come back to where they
// were in the screen beneath, and the root, with nothing beneath it, stays for Escape and the drag.
TEST_F(NavigationTest, EveryWayBackTakesThePushedScreenBackAndHandsTheKeysBelow)
{
    enum class Way { Back, Escape, EdgeDrag };
    const std::pair<const char *, Way> ways[] = {{"the bar's Back", Way::Back}, {"Escape", Way::Escape}, {"the edge drag", Way::EdgeDrag}};
    // Each way gets a window and stack of its own, so neither focus nor taps carry over from the
    // way before.
    for (const auto &[name, way] : ways) {
        SCOPED_TRACE(name);
        Window shown;
        shown.resize(390, 600);
        int taps = 0;
        auto *below = new NavigationTestFormScreen(QStringLiteral("below"), &taps);
        auto *stack = new NavigationController(below);
        shown.setRootViewController(stack);
        shown.show();
        shown.activateWindow();
        // QApplication::focusWidget() reports a widget of the active window, so the focus checks
        // mean nothing before this.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&shown));
        below->field->setFocus();
        auto *pushed = new NavigationTestFormScreen(QStringLiteral("pushed"), &taps);
        QPointer<ViewController> guard(pushed);
        stack->pushViewController(pushed, false);
        QWidget *focus = QApplication::focusWidget();
        EXPECT_TRUE(focus && (focus == pushed->view() || pushed->view()->isAncestorOf(focus))) << "the keys go into the pushed screen";
        // Makes the current way's gesture on the given screen. It is used twice, on the pushed
        // screen and then on the root, and Escape goes to whatever holds the focus, or to the
        // window if nothing does.
        const auto leave = [&](NavigationTestFormScreen *screen) {
            switch (way) {
            case Way::Back:
                UiDriver::click(stack->navigationBar()->backButton());
                break;
            case Way::Escape:
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget *>(&shown),
                                Qt::Key_Escape);
                break;
            case Way::EdgeDrag: {
                QWidget *view = screen->view();
                const QPoint from = screen->row->mapFrom(view, QPoint(10, 100));
                QTest::mousePress(screen->row, Qt::LeftButton, Qt::NoModifier, from);
                // Moves in steps, to x = 30, 50 and 70 counted from the view's edge, so there is a
                // path to follow and not one jump.
                for (int dx : {20, 40, 60})
                    QTest::mouseMove(screen->row, from + QPoint(dx, 0));
                QTest::mouseRelease(screen->row, Qt::LeftButton, Qt::NoModifier, from + QPoint(60, 0));
                break;
            }
            }
            QTest::qWait(0);
        };
        leave(pushed);
        EXPECT_TRUE(UiDriver::waitUntil([&] { return guard.isNull(); })) << "the pushed screen goes";
        EXPECT_EQ(stack->viewControllers(), QList<ViewController *>{below});
        EXPECT_EQ(taps, 0) << "the drag tapped what it started on";
        EXPECT_EQ(QApplication::focusWidget(), below->field) << "the keys are back where they were beneath";

        // The root shows no back button, so this way has nothing to click there.
        if (way == Way::Back)
            continue;
        leave(below);
        EXPECT_EQ(stack->viewControllers(), QList<ViewController *>{below}) << "the root stays";
        EXPECT_TRUE(below->view()->isVisible());
    }
}

// A screen that shows its own left item in the back button's place leaves its own way, which
// the stack does not second-guess.
TEST_F(NavigationTest, AScreenWithItsOwnLeftItemIsNotTakenBackByEscape)
{
    auto *pushed = screen(QStringLiteral("own"));
    // The item is given the screen as its parent.
    pushed->navigationItem()->setLeftBarButtonItem(new BarButtonItem(u"Close"_qs, [] {}, pushed));
    nav->pushViewController(pushed, false);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The key starts inside the screen, where Escape would otherwise lead back, as the test above
    // shows.
    pushed->view()->setFocus();
    QTest::keyClick(pushed->view(), Qt::Key_Escape);
    // A pop put off until the next turn would happen here and be caught below.
    QTest::qWait(0);
    EXPECT_EQ(nav->topViewController(), pushed);
}
