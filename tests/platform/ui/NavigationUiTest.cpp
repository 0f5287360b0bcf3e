#include <QAccessible>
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
        take();
    }
    QString barTitle() { return nav->navigationBar()->titleLabel()->text(); }

    RecordingScreen *root = nullptr;
    NavigationController *nav = nullptr;
};

TEST_F(NavigationTest, FirstShowLoadsAndShowsTheRoot)
{
    Window other;
    QStringList first;
    auto *only = new RecordingScreen(QStringLiteral("only"), &first);
    other.setRootViewController(new NavigationController(only));
    EXPECT_EQ(first, QStringList{u"only.didLoad"_qs}) << "nothing appears before the window is shown";
    other.show();
    EXPECT_EQ(first, (QStringList{u"only.didLoad"_qs, u"only.willAppear"_qs, u"only.didAppear"_qs}));
}

TEST_F(NavigationTest, PushCoversTheTopAndPopBringsItBack)
{
    auto *details = screen(QStringLiteral("details"));
    nav->pushViewController(details, true);
    EXPECT_EQ(take(), (QStringList{u"details.didLoad"_qs, u"list.willDisappear"_qs, u"details.willAppear"_qs,
                                   u"list.didDisappear"_qs, u"details.didAppear"_qs}));
    EXPECT_EQ(nav->topViewController(), details);
    EXPECT_EQ(details->navigationController(), nav);
    EXPECT_EQ(barTitle(), u"details"_qs);
    QToolButton *back = nav->navigationBar()->backButton();
    ASSERT_TRUE(back->isVisible());
    EXPECT_EQ(back->text(), u"list"_qs) << "the back button is titled after the screen beneath";
    EXPECT_FALSE(root->view()->isVisible());

    QPointer<ViewController> popped(details);
    ASSERT_TRUE(UiDriver::click(back));
    EXPECT_EQ(take(), (QStringList{u"details.willDisappear"_qs, u"list.willAppear"_qs, u"details.didDisappear"_qs,
                                   u"list.didAppear"_qs}));
    EXPECT_EQ(nav->viewControllers(), QList<ViewController *>{root});
    EXPECT_FALSE(back->isVisible());
    EXPECT_TRUE(UiDriver::waitUntil([&] { return popped.isNull(); })) << "a popped screen nobody keeps is dropped";
}

namespace {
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

TEST_F(NavigationTest, PopToRootCallsOnlyTheVisibleScreens)
{
    auto *a = screen(QStringLiteral("a"));
    auto *b = screen(QStringLiteral("b"));
    nav->pushViewController(a, false);
    nav->pushViewController(b, false);
    take();
    const auto popped = nav->popToRootViewController(false);
    EXPECT_EQ(popped, (QList<ViewController *>{a, b}));
    EXPECT_EQ(take(), (QStringList{u"b.willDisappear"_qs, u"list.willAppear"_qs, u"b.didDisappear"_qs,
                                   u"list.didAppear"_qs}));
    EXPECT_EQ(nav->popViewController(false), nullptr) << "the root stays";
}

TEST_F(NavigationTest, PushingAScreenTwiceIsRefused)
{
    auto *a = screen(QStringLiteral("a"));
    nav->pushViewController(a, false);
    nav->pushViewController(a, false);
    EXPECT_EQ(nav->viewControllers().size(), 2);
}

TEST_F(NavigationTest, AScreenKeptByItsOwnerSurvivesThePop)
{
    QObject owner;
    auto *kept = new RecordingScreen(QStringLiteral("kept"), &log);
    kept->setParent(&owner);
    QPointer<ViewController> guard(kept);
    nav->pushViewController(kept, false);
    nav->popViewController(false);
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
    button = UiDriver::findByText(nav->navigationBar(), u"Done"_qs);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(taps, 1) << "a disabled item does nothing";

    done->setTitle(u"Save"_qs);
    EXPECT_NE(UiDriver::findByText(nav->navigationBar(), u"Save"_qs), nullptr);
    root->setTitle(u"Renamed"_qs);
    EXPECT_EQ(barTitle(), u"Renamed"_qs);
}

namespace {

int distance(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The colour of a bar button's title: its pixel farthest from the button's ground.
QColor titleColour(QWidget *button)
{
    QCoreApplication::processEvents();
    const QImage shot = button->grab().toImage();
    const QColor ground = shot.pixelColor(1, 1);
    QColor farthest = ground;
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
    EXPECT_LT(distance(enabled, main), 40) << enabled.name().toStdString();

    create->setEnabled(false);
    button = UiDriver::findByText(nav->navigationBar(), u"Create"_qs);
    ASSERT_NE(button, nullptr);
    const QColor disabled = titleColour(button);
    EXPECT_GT(distance(disabled, enabled), 80) << "a button that cannot be used does not look as if it could";
    EXPECT_GT(disabled.lightness(), enabled.lightness());
    EXPECT_LT(distance(disabled, Style::disabledLook(main)), 40) << disabled.name().toStdString();

    create->setEnabled(true);
    button = UiDriver::findByText(nav->navigationBar(), u"Create"_qs);
    EXPECT_LT(distance(titleColour(button), main), 40) << "and looks usable again once it is";
}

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

    root->navigationItem()->setBackButtonTitle(u"Requests"_qs);
    details->navigationItem()->setHidesBackButton(false);
    EXPECT_EQ(back->text(), u"Requests"_qs);
}

TEST_F(NavigationTest, AnimatedPushFinishesOnItsOwn)
{
    Animations::setEnabled(true);
    auto *details = screen(QStringLiteral("details"));
    nav->pushViewController(details, true);
    EXPECT_EQ(take(), (QStringList{u"details.didLoad"_qs, u"list.willDisappear"_qs, u"details.willAppear"_qs}));
    EXPECT_TRUE(UiDriver::waitUntil([&] { return details->isAppeared(); }));
    EXPECT_EQ(take(), (QStringList{u"list.didDisappear"_qs, u"details.didAppear"_qs}));
    EXPECT_EQ(details->view()->pos(), QPoint(0, 0));
}

TEST_F(NavigationTest, SetViewControllersReplacesTheStack)
{
    auto *a = screen(QStringLiteral("a"));
    auto *b = screen(QStringLiteral("b"));
    QPointer<ViewController> oldRoot(root);
    nav->setViewControllers({a, b});
    EXPECT_EQ(nav->topViewController(), b);
    EXPECT_EQ(take(), (QStringList{u"b.didLoad"_qs, u"list.willDisappear"_qs, u"b.willAppear"_qs,
                                   u"list.didDisappear"_qs, u"b.didAppear"_qs}));
    EXPECT_FALSE(a->isViewLoaded()) << "a screen beneath the top loads when it is shown";
    EXPECT_TRUE(UiDriver::waitUntil([&] { return oldRoot.isNull(); }));
}
