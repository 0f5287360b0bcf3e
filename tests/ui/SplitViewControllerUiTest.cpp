#include <QPointer>

#include <gtest/gtest.h>

#include "platform/ui/Animations.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"
#include "support/UiDriver.h"
#include "ui/SplitViewController.h"

using namespace platform;

namespace {
class SplitFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Animations::setEnabled(false);
        Device::setIdiomOverride(Device::Idiom::Tablet);
        window = std::make_unique<Window>();
        window->resize(1024, 768);
        list = new ViewController;
        detail = new ViewController;
        split = new ::SplitViewController;
        split->setViewControllers({new NavigationController(list), detail});
        window->setRootViewController(split);
        window->show();
    }
    void TearDown() override
    {
        window.reset();
        Device::setIdiomOverride(std::nullopt);
    }
    std::unique_ptr<Window> window;
    ViewController *list = nullptr;
    ViewController *detail = nullptr;
    ::SplitViewController *split = nullptr;
};
} // namespace

TEST_F(SplitFixture, ShowsBothColumnsWhereTheWidthAllows)
{
    EXPECT_EQ(split->preferredDisplayMode(), platform::SplitViewController::DisplayMode::AllVisible);
    EXPECT_FALSE(split->isCollapsed());
    EXPECT_TRUE(detail->isAppeared());
    EXPECT_EQ(split->navigationItem()->leftBarButtonItem(), nullptr) << "no outer split, no display-mode button";
    EXPECT_TRUE(split->navigationItem()->leftItemsSupplementBackButton());
}

TEST_F(SplitFixture, ACompactWidthKeepsTheListAndDropsTheDetail)
{
    QPointer<ViewController> gone(detail);
    window->resize(500, 768);
    EXPECT_TRUE(split->isCollapsed());
    EXPECT_EQ(split->secondaryViewController(), nullptr);
    EXPECT_TRUE(list->isAppeared());
    EXPECT_TRUE(UiDriver::waitUntil([&] { return gone.isNull(); }));
    window->resize(1024, 768);
    EXPECT_FALSE(split->isCollapsed());
    EXPECT_EQ(split->secondaryViewController(), nullptr) << "the dropped detail does not come back";
}

TEST_F(SplitFixture, InsideAnotherSplitItBorrowsItsDisplayModeButton)
{
    auto *outer = new platform::SplitViewController;
    auto *inner = new ::SplitViewController;
    outer->setViewControllers({inner, new ViewController});
    inner->loadViewIfNeeded();
    EXPECT_EQ(inner->navigationItem()->leftBarButtonItem(), outer->displayModeButtonItem());
    delete outer;
}
