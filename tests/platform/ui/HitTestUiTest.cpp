/*
 * Checks that a child placed partly or wholly outside its container's rectangle still gets clicks
 * there, and that other points outside pass to the widget below. The tests start from the same
 * tree: a 300 by 300 host, a button filling it, and above that a container at (50, 50) whose
 * avatar sticks out at the bottom. Points are given in container coordinates, both to the clicks
 * and to hitTest.
 */
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "WindowClick.h"
#include "platform/ui/BoundingSubviewsViewExtension.h"

using namespace platform;

class HitTestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.resize(300, 300);
        underneath = new QPushButton(&host);
        underneath->setGeometry(0, 0, 300, 300);
        container = new BoundingSubviewsViewExtension(&host);
        container->setGeometry(50, 50, 200, 100);
        avatar = new QPushButton(container);
        // Half inside the container's bottom edge (y 100), half below it.
        container->addSubview(avatar, QRect(80, 70, 40, 60));
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    // The point is in container coordinates whichever button is watched, so (10, 120) lands at
    // (60, 170) in the host. The spy starts afresh on each call and counts this click alone.
    int clicksAt(QPushButton *button, const QPoint &inContainer)
    {
        QSignalSpy spy(button, &QPushButton::clicked);
        clickInWindow(container, inContainer);
        return int(spy.count());
    }

    QWidget host;
    QPushButton *underneath = nullptr;
    BoundingSubviewsViewExtension *container = nullptr;
    QPushButton *avatar = nullptr;
};

TEST_F(HitTestTest, SubviewSticksOutAndIsTouchedOnBothHalves)
{
    EXPECT_EQ(clicksAt(avatar, QPoint(100, 80)), 1) << "the half inside";
    EXPECT_EQ(clicksAt(avatar, QPoint(100, 120)), 1) << "the half outside";
    EXPECT_EQ(clicksAt(underneath, QPoint(10, 120)), 1) << "elsewhere outside, the touch goes through";
    EXPECT_EQ(container->hitTest(QPoint(100, 120)), avatar);
    EXPECT_EQ(container->hitTest(QPoint(10, 10)), container);
    EXPECT_EQ(container->hitTest(QPoint(10, 120)), nullptr);

    // The container moves: its subview goes with it.
    container->move(50, 20);
    EXPECT_EQ(clicksAt(avatar, QPoint(100, 120)), 1);
}

TEST_F(HitTestTest, FrontmostOverlappingSubviewWins)
{
    auto *back = new QPushButton;
    auto *front = new QPushButton;
    // Both buttons lie wholly below the container, which is 100 high. They share x 30 to 59, so x
    // 45 hits both and the one added later wins, while x 10 hits only back.
    container->addSubview(back, QRect(0, 110, 60, 30));
    container->addSubview(front, QRect(30, 110, 60, 30));
    EXPECT_EQ(container->hitTest(QPoint(45, 120)), front);
    EXPECT_EQ(container->hitTest(QPoint(10, 120)), back);
    EXPECT_EQ(clicksAt(front, QPoint(45, 120)), 1);
    EXPECT_EQ(clicksAt(back, QPoint(10, 120)), 1);
}

TEST_F(HitTestTest, HiddenTransparentOrInertContainerPassesOutsideTouchesOn)
{
    const struct {
        const char *name;
        std::function<void()> apply;
        std::function<void()> undo;
    } cases[] = {
        {"hidden", [this] { container->hide(); }, [this] { container->show(); }},
        {"transparent", [this] { container->setAlpha(0); }, [this] { container->setAlpha(1); }},
        {"no interaction", [this] { container->setUserInteractionEnabled(false); },
         [this] { container->setUserInteractionEnabled(true); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.apply();
        EXPECT_EQ(container->hitTest(QPoint(100, 120)), nullptr);
        EXPECT_EQ(clicksAt(avatar, QPoint(100, 120)), 0);
        EXPECT_EQ(clicksAt(underneath, QPoint(100, 120)), 1);
        // Undoing each state before the next case keeps the cases independent; the click after it
        // shows that the avatar answers again.
        c.undo();
        EXPECT_EQ(clicksAt(avatar, QPoint(100, 120)), 1);
    }
}
