#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "ScreenRecorder.h"
#include "support/UiDriver.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/LinkLabel.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TappableImage.h"

using namespace platform;

namespace {
QAccessibleInterface *face(QWidget *w) { return QAccessible::queryAccessibleInterface(w); }

bool hasPress(QAccessibleInterface *iface)
{
    return iface && iface->actionInterface()
        && iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction());
}

// Counts the taps a widget receives as its watchers see them.
class TapCounter : public QObject {
public:
    int taps = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonRelease)
            ++taps;
        return false;
    }
};
} // namespace

class AccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Accessibility::install();
        host = std::make_unique<QWidget>();
        new QVBoxLayout(host.get());
        host->resize(320, 200);
    }
    template <typename T>
    T *add(T *w)
    {
        host->layout()->addWidget(w);
        return w;
    }
    std::unique_ptr<QWidget> host;
};

TEST_F(AccessibilityTest, ATappableTextIsALinkThatActsByKeyAndByItsPressAction)
{
    auto *link = add(new LinkLabel(QStringLiteral("Forgot your password?")));
    TapCounter counter;
    link->installEventFilter(&counter);
    host->show();
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));

    QAccessibleInterface *iface = face(link);
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->role(), QAccessible::Link);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Forgot your password?"));
    EXPECT_TRUE(iface->state().focusable);
    ASSERT_TRUE(hasPress(iface));

    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(counter.taps, 1) << "the press action arrives as a tap";
    link->setFocus(Qt::TabFocusReason);
    QTest::keyClick(link, Qt::Key_Return);
    QTest::keyClick(link, Qt::Key_Space);
    EXPECT_EQ(counter.taps, 3);

    link->setActive(false);
    EXPECT_EQ(face(link)->role(), QAccessible::StaticText);
    EXPECT_FALSE(hasPress(face(link)));
    EXPECT_EQ(link->focusPolicy(), Qt::NoFocus);
}

TEST_F(AccessibilityTest, AnIconIsANamedButtonOnlyWhileItActs)
{
    auto *icon = add(new TappableImage);
    icon->setAccessibleName(QStringLiteral("Show password"));
    TapCounter counter;
    icon->installEventFilter(&counter);
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));

    EXPECT_EQ(face(icon)->role(), QAccessible::Graphic);
    EXPECT_FALSE(hasPress(face(icon)));
    EXPECT_EQ(icon->focusPolicy(), Qt::NoFocus) << "a picture is no stop of the Tab key";

    icon->setTappable(true);
    QAccessibleInterface *iface = face(icon);
    EXPECT_EQ(iface->role(), QAccessible::Button);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Show password"));
    ASSERT_TRUE(hasPress(iface));
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    icon->setFocus(Qt::TabFocusReason);
    QTest::keyClick(icon, Qt::Key_Space);
    EXPECT_EQ(counter.taps, 2);
}

TEST_F(AccessibilityTest, TheTabsArePageTabsAndTheShownOneIsSelected)
{
    TabBar bar;
    bar.setCount(2);
    bar.setTab(0, QStringLiteral("Home"), QIcon(), QString());
    bar.setTab(1, QStringLiteral("Profile"), QIcon(), QString());
    bar.setCurrentIndex(1);
    bar.resize(320, TabBar::barHeight);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    QSignalSpy tapped(&bar, &TabBar::tabTapped);
    for (int i = 0; i < 2; ++i) {
        QAccessibleInterface *iface = face(bar.button(i));
        ASSERT_TRUE(iface);
        EXPECT_EQ(iface->role(), QAccessible::PageTab) << i;
        EXPECT_FALSE(iface->state().checkable) << "a tab is no check box";
        EXPECT_EQ(iface->state().selected, i == 1);
        EXPECT_EQ(iface->text(QAccessible::Name), i == 0 ? QStringLiteral("Home") : QStringLiteral("Profile"));
    }
    face(bar.button(0))->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(tapped.size(), 1);
    EXPECT_EQ(tapped.first().first().toInt(), 0);
}

class AlertAccessibilityTest : public ScreensFixture {};

TEST_F(AlertAccessibilityTest, AnAlertIsAnAlertDialogNamedByItsTitleOrElseItsMessage)
{
    Accessibility::install();
    auto *root = screen(QStringLiteral("root"));
    window->setRootViewController(root);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    struct Case {
        const char *title;
        const char *message;
        AlertController::Style style;
        const char *name;
    };
    for (const Case &c : {Case{"This site is not secure", "Over plain http...", AlertController::Style::Alert,
                               "This site is not secure"},
                          Case{"", "Choose an action", AlertController::Style::ActionSheet, "Choose an action"}}) {
        SCOPED_TRACE(c.name);
        auto *alert = new AlertController(QString::fromUtf8(c.title), QString::fromUtf8(c.message), c.style);
        alert->addAction(QStringLiteral("Cancel"), AlertAction::Style::Cancel);
        alert->addAction(QStringLiteral("Go on"));
        root->present(alert, false);
        ASSERT_TRUE(UiDriver::waitUntil([&] { return AlertController::topAlert(window.get()) == alert; }));
        QAccessibleInterface *iface = face(alert->card());
        ASSERT_TRUE(iface);
        EXPECT_EQ(iface->role(), QAccessible::AlertMessage);
        EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8(c.name));
        EXPECT_TRUE(alert->card()->isAncestorOf(QApplication::focusWidget()) || alert->card()->hasFocus())
            << "the keyboard is with the alert";
        ASSERT_TRUE(alert->triggerAction(QStringLiteral("Cancel")));
        ASSERT_TRUE(UiDriver::waitUntil([&] { return AlertController::topAlert(window.get()) == nullptr; }));
    }
}
