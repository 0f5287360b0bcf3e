/*
 * Drives a tab bar controller with three screens, the middle one inside a navigation controller,
 * by clicks, key presses and calls in code. The checks compare the selected index, the checked
 * buttons, the didSelect signal and the shared log of appearance moments. SetUp() already shows
 * the window, so the log starts with the first tab's moments, and a test that looks at later ones
 * calls take() first. Tab indices follow the order given to setViewControllers().
 */
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "ScreenRecorder.h"
#include "support/UiDriver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"

using namespace platform;

class TabBarTest : public ScreensFixture {
protected:
    void SetUp() override
    {
        // Has to come first: it makes the window used below and turns animations off.
        ScreensFixture::SetUp();
        home = screen(QStringLiteral("home"));
        requests = screen(QStringLiteral("requests"));
        requestsNav = new NavigationController(requests);
        requestsNav->tabBarItem()->setTitle(u"Requests"_qs);
        notifications = screen(QStringLiteral("notifications"));
        tabs = new TabBarController;
        tabs->setViewControllers({home, requestsNav, notifications});
        window->setRootViewController(tabs);
        window->show();
    }
    // Asks the bar on each call, so it stays right after the controllers are set again.
    QToolButton *tabButton(int i) { return tabs->tabBar()->button(i); }

    RecordingScreen *home = nullptr, *requests = nullptr, *notifications = nullptr;
    NavigationController *requestsNav = nullptr;
    TabBarController *tabs = nullptr;
};

TEST_F(TabBarTest, OnlyTheSelectedTabLoads)
{
    EXPECT_EQ(take(), (QStringList{u"home.didLoad"_qs, u"home.willAppear"_qs, u"home.didAppear"_qs}));
    EXPECT_FALSE(requests->isViewLoaded());
    EXPECT_EQ(tabs->selectedIndex(), 0);
    EXPECT_EQ(tabButton(0)->text(), u"home"_qs) << "a tab is titled after its screen";
    EXPECT_EQ(tabButton(1)->text(), u"Requests"_qs);
    EXPECT_EQ(home->tabBarController(), tabs);
    // The screen sits inside requestsNav, so the lookup has to climb past the navigation
    // controller to find the tabs.
    EXPECT_EQ(requests->tabBarController(), tabs);
}

TEST_F(TabBarTest, TappingATabSwitchesScreens)
{
    take();
    // Made after the window is shown, so it counts only the click below.
    QSignalSpy selected(tabs, &TabBarController::didSelect);
    UiDriver::click(tabButton(1));
    EXPECT_EQ(take(), (QStringList{u"requests.didLoad"_qs, u"home.willDisappear"_qs, u"requests.willAppear"_qs,
                                   u"home.didDisappear"_qs, u"requests.didAppear"_qs}));
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_EQ(selected.count(), 1);
    EXPECT_TRUE(tabButton(1)->isChecked());
    EXPECT_FALSE(tabButton(0)->isChecked());
    EXPECT_TRUE(requests->view()->isVisible());
    EXPECT_FALSE(home->view()->isVisible());

    tabs->setSelectedIndex(2);
    EXPECT_EQ(selected.count(), 1) << "choosing a tab in code is no tap";
    // The moments come in the same order as for a tap; only the signal is missing.
    EXPECT_EQ(take(), (QStringList{u"notifications.didLoad"_qs, u"requests.willDisappear"_qs,
                                   u"notifications.willAppear"_qs, u"requests.didDisappear"_qs,
                                   u"notifications.didAppear"_qs}));
}

TEST_F(TabBarTest, TappingTheSelectedTabReturnsItsStackToTheRoot)
{
    // Makes the click below hit a tab that is already selected; otherwise it would merely switch
    // tabs.
    tabs->setSelectedIndex(1);
    requestsNav->pushViewController(screen(QStringLiteral("details")), false);
    take();
    UiDriver::click(tabButton(1));
    EXPECT_EQ(requestsNav->topViewController(), requests);
    // There is no didLoad for the root: its view was kept while the other screen covered it.
    EXPECT_EQ(take(), (QStringList{u"details.willDisappear"_qs, u"requests.willAppear"_qs,
                                   u"details.didDisappear"_qs, u"requests.didAppear"_qs}));
}

TEST_F(TabBarTest, ARefusedTabStaysUnselected)
{
    tabs->setShouldSelect([this](ViewController *vc) { return vc != notifications; });
    UiDriver::click(tabButton(2));
    EXPECT_EQ(tabs->selectedIndex(), 0);
    // A click can check a button by itself, so the buttons are looked at as well as the index.
    EXPECT_TRUE(tabButton(0)->isChecked());
    EXPECT_FALSE(tabButton(2)->isChecked());
}

TEST_F(TabBarTest, BadgesShowTheirTextAndHideWhenEmpty)
{
    struct Case {
        QString badge;
        bool shown;
    };
    // The empty badge comes last, so it has to hide a label that "99+" has just shown.
    const QList<Case> cases = {{u"3"_qs, true}, {u"99+"_qs, true}, {QString(), false}};
    for (const Case &c : cases) {
        notifications->tabBarItem()->setBadgeValue(c.badge);
        // The label must exist for an empty badge too, where it is only hidden.
        QLabel *badge = tabs->tabBar()->badgeLabel(2);
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(badge->isVisible(), c.shown) << c.badge.toStdString();
        EXPECT_EQ(tabs->tabBar()->badgeText(2), c.badge);
        if (c.shown) {
            EXPECT_EQ(UiDriver::findByText(tabs->tabBar(), c.badge), badge);
            EXPECT_TRUE(tabButton(2)->geometry().contains(badge->mapTo(tabs->tabBar(), badge->rect().center())))
                << "the badge sits on its tab";
        }
    }
    EXPECT_FALSE(tabs->tabBar()->badgeLabel(0)->isVisible());
}

TEST_F(TabBarTest, TitlesFollowTheirItems)
{
    // The bar is already built and shown here, so it has to pick up a later change of the item.
    notifications->tabBarItem()->setTitle(u"Notifications"_qs);
    EXPECT_EQ(tabButton(2)->text(), u"Notifications"_qs);
}

namespace {
// What has the keyboard focus, for a failure to say.
QString focused()
{
    QWidget *w = QApplication::focusWidget();
    // The text is added for buttons because several of them share a class and may have no object
    // name.
    return w ? QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName() + u' '
                   + (qobject_cast<QAbstractButton *>(w) ? qobject_cast<QAbstractButton *>(w)->text() : QString())
             : u"nothing"_qs;
}
} // namespace

// Tab and Shift+Tab go through the shown tab's controls top to bottom and then to the
// selected tab, whatever order the controls were made in; the tabs are one stop, along which
// Left and Right move the focus, and Space selects the focused one.
TEST_F(TabBarTest, TheKeyboardGoesThroughEachTabInVisualOrderAndAlongTheTabs)
{
    RecordingScreen *profile = screen(QStringLiteral("profile"));
    tabs->setViewControllers({home, requestsNav, notifications, profile});
    // A widget holds the keyboard focus only while its window is active.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The requests screen stands here in place of its navigation controller, because the controls
    // go into the screen's own view.
    const QList<ViewController *> bodies = {home, requests, notifications, profile};
    for (int tab = 0; tab < 4; ++tab) {
        SCOPED_TRACE(tab);
        UiDriver::click(tabButton(tab));
        ASSERT_EQ(tabs->selectedIndex(), tab);
        // Made bottom first, as a screen that adds a control above its list later does.
        QWidget *body = bodies[tab]->view();
        auto *lower = new QPushButton(u"lower"_qs, body);
        lower->setGeometry(10, 200, 80, 30);
        lower->show();
        // Made second but placed higher, at 20 against 200. In the order of making, Tab from this
        // button would leave the body instead of reaching the lower one.
        auto *upper = new QPushButton(u"upper"_qs, body);
        upper->setGeometry(10, 20, 80, 30);
        upper->show();
        upper->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), upper) << focused().toStdString();
        const QList<QWidget *> forward = {lower, tabButton(tab)};
        for (QWidget *expected : forward) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), expected) << "Tab reached " << focused().toStdString();
        }
        // The focus is on the tab button when this starts, so two steps back end where the forward
        // run began.
        const QList<QWidget *> back = {lower, upper};
        for (QWidget *expected : back) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            EXPECT_EQ(QApplication::focusWidget(), expected) << "Shift+Tab reached " << focused().toStdString();
        }
    }

    // From tab 1 the focus goes 2, 3 and stays at 3, then 2, 1, 0 and stays at 0: the arrows stop
    // at the ends and do not wrap.
    tabButton(1)->setFocus(Qt::TabFocusReason);
    const struct {
        Qt::Key key;
        int focused;
    } arrows[] = {{Qt::Key_Right, 2}, {Qt::Key_Right, 3}, {Qt::Key_Right, 3}, {Qt::Key_Left, 2},
                  {Qt::Key_Left, 1}, {Qt::Key_Left, 0}, {Qt::Key_Left, 0}};
    for (const auto &arrow : arrows) {
        QTest::keyClick(QApplication::focusWidget(), arrow.key);
        EXPECT_EQ(QApplication::focusWidget(), tabButton(arrow.focused));
    }
    // The loop above ended with a click on tab 3, and the focus is on tab 0 by now.
    EXPECT_EQ(tabs->selectedIndex(), 3) << "moving along the tabs selects none";
    QTest::keyClick(tabButton(0), Qt::Key_Space);
    EXPECT_EQ(tabs->selectedIndex(), 0) << "Space on a tab selects it";
}
