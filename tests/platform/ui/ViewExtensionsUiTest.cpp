#include <QGraphicsDropShadowEffect>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "ScreenRecorder.h"
#include "WindowClick.h"
#include "platform/ui/Banner.h"
#include "platform/ui/CustomBannerColors.h"
#include "platform/ui/KeyboardDismiss.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewGeometry.h"
#include "platform/ui/ViewLayer.h"

using namespace platform;

namespace {

// One write to a view's corners.
struct CornerWrite {
    enum Kind { Circle, Radius } kind;
    qreal value;  // Circle: 1 for true, 0 for false
};

struct CornerCase {
    const char *what;
    QSize size;
    std::vector<CornerWrite> writes;
    qreal radius;
    bool circle;
};

TEST(ViewLayerTest, CornersFollowTheCircularRule)
{
    const std::vector<CornerCase> cases = {
        {"a 40 x 40 circle", {40, 40}, {{CornerWrite::Circle, 1}}, 20, true},
        {"a 100 x 40 circle takes the smaller side", {100, 40}, {{CornerWrite::Circle, 1}}, 20, true},
        {"a circle stays one whatever radius is written", {100, 40}, {{CornerWrite::Circle, 1}, {CornerWrite::Radius, 5}}, 20, true},
        {"writing false keeps the radius", {100, 40},
         {{CornerWrite::Circle, 1}, {CornerWrite::Radius, 5}, {CornerWrite::Circle, 0}}, 20, true},
        {"a plain radius is no circle", {100, 40}, {{CornerWrite::Radius, 8}}, 8, false},
        {"until the circle is asked for", {100, 40}, {{CornerWrite::Radius, 8}, {CornerWrite::Circle, 1}}, 20, true},
        {"false on a rounded view changes nothing", {100, 40}, {{CornerWrite::Radius, 8}, {CornerWrite::Circle, 0}}, 8, false},
        {"an empty view keeps the radius it is given", {0, 0}, {{CornerWrite::Radius, 8}}, 8, false},
    };
    for (const CornerCase &c : cases) {
        SCOPED_TRACE(c.what);
        QWidget view;
        view.resize(c.size);
        for (const CornerWrite &w : c.writes) {
            if (w.kind == CornerWrite::Circle)
                ViewLayer::setCircleCorner(&view, w.value != 0);
            else
                ViewLayer::setCornerRadius(&view, w.value);
        }
        EXPECT_DOUBLE_EQ(ViewLayer::cornerRadius(&view), c.radius);
        EXPECT_EQ(ViewLayer::circleCorner(&view), c.circle);
    }
}

TEST(ViewLayerTest, BorderAndShadowReadBackWhatWasWritten)
{
    QWidget view;
    view.resize(100, 40);
    EXPECT_EQ(ViewLayer::borderColor(&view), std::nullopt) << "no border colour until one is set";
    ViewLayer::setBorderColor(&view, QColor(Qt::red));
    ViewLayer::setBorderWidth(&view, 2);
    EXPECT_EQ(ViewLayer::borderColor(&view), QColor(Qt::red));
    EXPECT_DOUBLE_EQ(ViewLayer::borderWidth(&view), 2);
    ViewLayer::setBorderColor(&view, std::nullopt);
    EXPECT_EQ(ViewLayer::borderColor(&view), std::nullopt);

    // A layer's defaults: black, offset (0, -3), radius 3, no opacity, nothing drawn.
    EXPECT_EQ(ViewLayer::shadowColor(&view), QColor(Qt::black));
    EXPECT_EQ(ViewLayer::shadowOffset(&view), QSizeF(0, -3));
    EXPECT_DOUBLE_EQ(ViewLayer::shadowRadius(&view), 3);
    EXPECT_FLOAT_EQ(ViewLayer::shadowOpacity(&view), 0);
    EXPECT_EQ(ViewLayer::shadowPath(&view), std::nullopt);
    EXPECT_FALSE(ViewLayer::shadowShouldRasterize(&view));
    EXPECT_DOUBLE_EQ(ViewLayer::shadowRasterizationScale(&view), 1);
    EXPECT_EQ(view.graphicsEffect(), nullptr);

    ViewLayer::setShadowColor(&view, QColor(10, 20, 30));
    ViewLayer::setShadowOffset(&view, QSizeF(0, 2));
    ViewLayer::setShadowRadius(&view, 4);
    ViewLayer::setShadowOpacity(&view, 0.5f);
    QPainterPath path;
    path.addEllipse(QRectF(0, 0, 100, 40));
    ViewLayer::setShadowPath(&view, path);
    ViewLayer::setShadowShouldRasterize(&view, true);
    ViewLayer::setShadowRasterizationScale(&view, 2);
    EXPECT_EQ(ViewLayer::shadowColor(&view), QColor(10, 20, 30));
    EXPECT_EQ(ViewLayer::shadowOffset(&view), QSizeF(0, 2));
    EXPECT_DOUBLE_EQ(ViewLayer::shadowRadius(&view), 4);
    EXPECT_FLOAT_EQ(ViewLayer::shadowOpacity(&view), 0.5f);
    EXPECT_EQ(ViewLayer::shadowPath(&view), path);
    EXPECT_TRUE(ViewLayer::shadowShouldRasterize(&view));
    EXPECT_DOUBLE_EQ(ViewLayer::shadowRasterizationScale(&view), 2);
    auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(view.graphicsEffect());
    ASSERT_TRUE(shadow) << "an opaque shadow is drawn";
    EXPECT_EQ(shadow->offset(), QPointF(0, 2));
    EXPECT_NEAR(shadow->color().alphaF(), 0.5, 0.01);

    ViewLayer::setShadowColor(&view, std::nullopt);
    EXPECT_EQ(ViewLayer::shadowColor(&view), std::nullopt);
    EXPECT_EQ(view.graphicsEffect(), nullptr) << "no colour, no shadow";
}

TEST(ViewLayerTest, MaskToBoundsClipsToTheRoundedRectAsTheViewGrows)
{
    QWidget view;
    view.resize(100, 40);
    view.show();
    ViewLayer::setCornerRadius(&view, 20);
    EXPECT_FALSE(ViewLayer::maskToBounds(&view));
    EXPECT_TRUE(view.mask().isEmpty());

    ViewLayer::setMaskToBounds(&view, true);
    EXPECT_TRUE(ViewLayer::maskToBounds(&view));
    EXPECT_FALSE(view.mask().contains(QPoint(1, 1))) << "the corner is cut";
    EXPECT_TRUE(view.mask().contains(QPoint(50, 20)));
    view.resize(200, 40);
    EXPECT_TRUE(view.mask().contains(QPoint(180, 20))) << "the mask follows the size";
    EXPECT_FALSE(view.mask().contains(QPoint(198, 1)));

    ViewLayer::setMaskToBounds(&view, false);
    EXPECT_TRUE(view.mask().isEmpty());
}

TEST(ViewGeometryTest, FrameWritesKeepTheOriginAndTheOtherSide)
{
    struct Case {
        const char *what;
        std::function<void(QWidget *)> write;
        QRect frame;
    };
    const std::vector<Case> cases = {
        {"width", [](QWidget *v) { ViewGeometry::setFrameWidth(v, 50); }, QRect(10, 20, 50, 40)},
        {"height", [](QWidget *v) { ViewGeometry::setFrameHeight(v, 70); }, QRect(10, 20, 100, 70)},
        {"size", [](QWidget *v) { ViewGeometry::setFrameSize(v, QSize(30, 60)); }, QRect(10, 20, 30, 60)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QWidget parent;
        auto *view = new QWidget(&parent);
        view->setGeometry(10, 20, 100, 40);
        c.write(view);
        EXPECT_EQ(view->geometry(), c.frame);
        EXPECT_EQ(ViewGeometry::frameSize(view), c.frame.size());
        EXPECT_EQ(ViewGeometry::frameWidth(view), c.frame.width());
        EXPECT_EQ(ViewGeometry::frameHeight(view), c.frame.height());
    }
}

TEST(ViewGeometryTest, TheBottomBorderRunsAlongTheBottomShiftedByItsInset)
{
    struct Case {
        int inset;
        int left;
        int right;
    };
    for (const Case c : {Case{0, 0, 320}, Case{1, 1, 321}, Case{16, 16, 336}}) {
        SCOPED_TRACE(c.inset);
        QWidget view;
        view.resize(320, 44);
        view.show();
        QWidget *line = ViewGeometry::addBottomBorder(&view, QColor(Qt::gray), c.inset, 1);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->geometry(), QRect(c.left, 43, c.right - c.left, 1));
        EXPECT_EQ(line->palette().color(QPalette::Window), QColor(Qt::gray));
        view.resize(320, 60);
        EXPECT_EQ(line->geometry(), QRect(c.left, 59, c.right - c.left, 1)) << "it stays at the bottom";
        EXPECT_TRUE(line->testAttribute(Qt::WA_TransparentForMouseEvents));
        ViewGeometry::addBottomBorder(&view, QColor(Qt::gray), c.inset, 1);
        EXPECT_EQ(view.findChildren<QWidget *>(QStringLiteral("bottomBorder")).size(), 2) << "each call adds a line";
    }
}

TEST(ViewGeometryTest, RoundCornersRoundsOnlyTheCornersAskedFor)
{
    QWidget view;
    view.resize(100, 40);
    ViewGeometry::roundCorners(&view, ViewGeometry::TopLeft | ViewGeometry::BottomRight, 10);
    const QRegion mask = view.mask();
    EXPECT_FALSE(mask.contains(QPoint(1, 1)));
    EXPECT_FALSE(mask.contains(QPoint(98, 38)));
    EXPECT_TRUE(mask.contains(QPoint(98, 1)));
    EXPECT_TRUE(mask.contains(QPoint(1, 38)));
    EXPECT_TRUE(mask.contains(QPoint(50, 20)));
    view.resize(200, 40);
    EXPECT_FALSE(view.mask().contains(QPoint(150, 20))) << "the mask keeps the size it was made for";
}

TEST(CustomBannerColorsTest, EveryStyleGetsTheSameColour)
{
    const CustomBannerColors colors;
    for (int style : {int(Banner::Info), int(Banner::Success), int(Banner::Warning), int(Banner::Danger), 42})
        EXPECT_EQ(colors.colorFor(style), QColor(0xe2, 0xe9, 0xea)) << style;
    Banner banner(QStringLiteral("Saved"), {}, Banner::Danger);
    banner.setColorProvider(colors.provider());
    EXPECT_EQ(banner.backgroundColor(), QColor(0xe2, 0xe9, 0xea));
}

// A screen with a field and a button, inside a navigation controller.
class FormScreen : public ViewController {
public:
    QLineEdit *field = nullptr;
    QPushButton *button = nullptr;
    QWidget *empty = nullptr;

protected:
    QWidget *loadView() override
    {
        auto *v = new QWidget;
        auto *column = new QVBoxLayout(v);
        field = new QLineEdit(v);
        button = new QPushButton(QStringLiteral("Send"), v);
        button->setFocusPolicy(Qt::NoFocus);
        empty = new QWidget(v);
        empty->setMinimumHeight(200);
        column->addWidget(field);
        column->addWidget(button);
        column->addWidget(empty);
        return v;
    }
    void viewDidLoad() override { hideKeyboardWhenTappedAround(this); }
};

class KeyboardDismissNavigationTest : public ScreensFixture {};

TEST_F(KeyboardDismissNavigationTest, TapsOnTheContentAndOnTheNavigationBarCloseTheKeyboard)
{
    auto *form = new FormScreen;
    auto *navigation = new NavigationController(form);
    window->setRootViewController(navigation);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_TRUE(form->field);
    QSignalSpy clicked(form->button, &QPushButton::clicked);

    struct Tap {
        const char *where;
        std::function<QWidget *()> target;
    };
    const std::vector<Tap> taps = {
        {"empty content", [&] { return form->empty; }},
        {"the navigation bar", [&] { return static_cast<QWidget *>(navigation->navigationBar()); }},
        {"a button", [&] { return static_cast<QWidget *>(form->button); }},
    };
    for (const Tap &tap : taps) {
        SCOPED_TRACE(tap.where);
        form->field->setFocus();
        ASSERT_TRUE(form->field->hasFocus());
        QWidget *target = tap.target();
        clickInWindow(target, QPoint(target->width() / 2, target->height() - 4));
        EXPECT_FALSE(form->field->hasFocus());
    }
    EXPECT_EQ(clicked.count(), 1) << "the button still gets its tap";
}

} // namespace
