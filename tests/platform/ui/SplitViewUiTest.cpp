/*
 * Puts a list, wrapped in a navigation controller, and a detail screen into a split view
 * controller and checks when both columns show and when they fold into one. Each test calls
 * build() with an idiom and a window size, then reads the controller's state and the shared log of
 * appearance moments. Where only later moments matter, take() is called first to drop what the
 * first showing logged.
 */
#include <QTest>

#include "ScreenRecorder.h"
#include "support/UiDriver.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SplitViewController.h"

using namespace platform;

class SplitViewTest : public ScreensFixture {
protected:
    // The idiom and the size are set before the split becomes the root, so the first layout
    // already has the wanted shape. The base TearDown() clears the override.
    void build(Device::Idiom idiom, QSize size)
    {
        Device::setIdiomOverride(idiom);
        window->resize(size);
        list = screen(QStringLiteral("list"));
        listNav = new NavigationController(list);
        detail = screen(QStringLiteral("detail"));
        split = new SplitViewController;
        split->setViewControllers({listNav, detail});
        window->setRootViewController(split);
        window->show();
    }
    // Null until build() has run.
    RecordingScreen *list = nullptr, *detail = nullptr;
    NavigationController *listNav = nullptr;
    SplitViewController *split = nullptr;
};

struct SplitCase {
    const char *name;
    Device::Idiom idiom;
    QSize size;
    bool collapsed;
};

// Keeps the parameter out of SplitViewTest, whose plain tests have none.
class SplitLayouts : public SplitViewTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(SplitLayouts, ShowOneOrTwoColumns)
{
    const SplitCase &c = GetParam();
    build(c.idiom, c.size);
    EXPECT_EQ(split->isCollapsed(), c.collapsed);
    EXPECT_TRUE(list->view()->isVisible());
    EXPECT_TRUE(list->isAppeared());
    EXPECT_EQ(detail->isAppeared(), !c.collapsed);
    // The loaded check comes first, so that asking for view() cannot itself load a hidden detail.
    EXPECT_EQ(detail->isViewLoaded() && detail->view()->isVisible(), !c.collapsed);
    if (c.collapsed) {
        EXPECT_EQ(list->view()->width(), window->width()) << "one column fills the window";
    } else {
        EXPECT_EQ(listNav->view()->width(), SplitViewController::primaryColumnWidth);
        EXPECT_GE(detail->view()->mapTo(window.get(), QPoint()).x(), SplitViewController::primaryColumnWidth);
    }
    // Holds when folded too, while the detail is off screen.
    EXPECT_EQ(detail->splitViewController(), split);
    UiDriver::grab(window.get(), QStringLiteral("%1/ui-shots/split-%2.png").arg(QDir::tempPath(), QString::fromLatin1(c.name)));
}

// The idiom counts before the width: a phone 1024 wide still folds, while a tablet folds at 500
// but not at 1024. The names end up in test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Devices, SplitLayouts,
                         ::testing::Values(SplitCase{"phone", Device::Idiom::Phone, QSize(390, 844), true},
                                           SplitCase{"phoneWide", Device::Idiom::Phone, QSize(1024, 768), true},
                                           SplitCase{"tablet", Device::Idiom::Tablet, QSize(1024, 768), false},
                                           SplitCase{"tabletNarrow", Device::Idiom::Tablet, QSize(500, 768), true}),
                         [](const ::testing::TestParamInfo<SplitCase> &info) { return std::string(info.param.name); });

TEST_F(SplitViewTest, ShowDetailReplacesTheDetailColumnOnATablet)
{
    build(Device::Idiom::Tablet, QSize(1024, 768));
    take();
    auto *other = screen(QStringLiteral("other"));
    split->showDetailViewController(other);
    EXPECT_EQ(split->secondaryViewController(), other);
    // The new screen loads before the old one hears that it will leave, and both "will" moments
    // come before either "did" moment.
    EXPECT_EQ(take(), (QStringList{u"other.didLoad"_qs, u"detail.willDisappear"_qs, u"other.willAppear"_qs,
                                   u"detail.didDisappear"_qs, u"other.didAppear"_qs}));
    EXPECT_EQ(listNav->viewControllers().size(), 1);
}

TEST_F(SplitViewTest, ShowDetailPushesOntoTheListWhenCollapsed)
{
    build(Device::Idiom::Phone, QSize(390, 844));
    auto *other = screen(QStringLiteral("other"));
    split->showDetailViewController(other);
    EXPECT_EQ(listNav->topViewController(), other);
    EXPECT_TRUE(other->isAppeared());
}

TEST_F(SplitViewTest, NarrowingATabletWindowCollapsesAndWideningRestores)
{
    build(Device::Idiom::Tablet, QSize(1024, 768));
    take();
    window->resize(500, 768);
    EXPECT_TRUE(split->isCollapsed());
    // The list logs nothing here or on widening, as it stays on screen throughout.
    EXPECT_EQ(take(), (QStringList{u"detail.willDisappear"_qs, u"detail.didDisappear"_qs}));
    window->resize(1024, 768);
    EXPECT_FALSE(split->isCollapsed());
    EXPECT_EQ(take(), (QStringList{u"detail.willAppear"_qs, u"detail.didAppear"_qs}))
        << "by default the detail is kept for the wide layout";
}

TEST_F(SplitViewTest, TheDisplayModeButtonHidesAndShowsTheList)
{
    build(Device::Idiom::Tablet, QSize(1024, 768));
    BarButtonItem *toggle = split->displayModeButtonItem();
    take();
    toggle->trigger();
    EXPECT_EQ(split->displayMode(), SplitViewController::DisplayMode::PrimaryHidden);
    EXPECT_FALSE(listNav->view()->isVisible());
    EXPECT_EQ(take(), (QStringList{u"list.willDisappear"_qs, u"list.didDisappear"_qs}));
    toggle->trigger();
    EXPECT_TRUE(listNav->view()->isVisible());
}
