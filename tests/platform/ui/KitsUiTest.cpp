/*
 * Drives ready-made widgets through shown windows and synthetic input: the empty-state page, the
 * tap that ends editing, banners, pull to refresh, load more, the busy indicator, the status
 * overlay, borders, the floating button and the image viewer. Rows feeds the tables and wheelUp
 * turns the wheel over them, while signal spies and plain counters record what the widgets report.
 * Where a timeout or a rest matters, the clock of TestServices is advanced by hand, so it passes
 * without waiting. Widgets that delete themselves go by deferred deletion, which the tests flush
 * before they expect a QPointer to be null.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "WindowClick.h"
#include "support/QtPrinters.h"
#include "support/TestServices.h"
#include "support/UiDriver.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Banner.h"
#include "platform/ui/EmptyStatePage.h"
#include "platform/ui/FloatingActionButton.h"
#include "platform/ui/ImageViewer.h"
#include "platform/ui/Images.h"
#include "platform/ui/KeyboardDismiss.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/StatusOverlay.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewBorder.h"

using namespace platform;

namespace {
// The table has to be told of a new count, so a test changes count first and then calls reloadData
// or insertRows.
class Rows : public TableViewDataSource {
public:
    int count = 0;
    int numberOfRows(TableView *, int) override { return count; }
    QWidget *cellForRow(TableView *, const IndexPath &p) override
    {
        auto *l = new QLabel(u"Row "_qs + QString::number(p.row));
        // 30 labels of 44 make 1320 pixels against a table 480 high, enough to scroll; 5 make only
        // 220.
        l->setFixedHeight(44);
        return l;
    }
};

// One notch is an angle delta of 120, Qt's usual wheel step, and a positive y scrolls towards the
// top. The pixel delta is empty, as with a plain mouse wheel. sendEvent delivers at once, so
// whatever the widget does in direct answer has happened on return.
void wheelUp(QWidget *w, int notches)
{
    for (int i = 0; i < notches; ++i) {
        QWheelEvent e(QPointF(10, 10), w->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
    }
}
} // namespace

TEST(EmptyStatePageTest, ShowsWhileTheListIsEmptyAndRoutesTaps)
{
    Rows rows;
    TableView table;
    table.resize(320, 480);
    table.setDataSource(&rows);
    // The page's callbacks are tied to this object's lifetime. It is held by a pointer so that the
    // test can destroy it while the table lives on.
    auto context = std::make_unique<QObject>();
    int configured = 0, buttonTaps = 0, contentTaps = 0;
    // The lambda runs anew each time the page appears: the counter reads 1 after the first show
    // and 2 after the list has filled and emptied again.
    EmptyStatePage::attach(&table, context.get(), [&](EmptyStatePage *page) {
        ++configured;
        page->setTitle(u"No requests"_qs);
        page->setDetail(u"Nothing here yet"_qs);
        page->setButtonTitle(u"Tap again"_qs, StatefulButton::State::Normal);
        page->onButtonTap(context.get(), [&] { ++buttonTaps; });
        page->onContentTap(context.get(), [&] { ++contentTaps; });
    });
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    ASSERT_EQ(configured, 1);
    EXPECT_NE(UiDriver::findByText(&table, u"No requests"_qs), nullptr);

    QWidget *button = UiDriver::findByName(&table, u"emptyStateButton"_qs);
    ASSERT_NE(button, nullptr);
    clickInWindow(button, button->rect().center());
    EXPECT_EQ(buttonTaps, 1);
    EXPECT_EQ(contentTaps, 0) << "the button's tap is the button's alone";
    clickInWindow(UiDriver::findByText(&table, u"Nothing here yet"_qs), QPoint(2, 2));
    EXPECT_EQ(contentTaps, 1);
    EXPECT_EQ(buttonTaps, 1);

    rows.count = 3;
    table.reloadData();
    EXPECT_EQ(UiDriver::findByText(&table, u"No requests"_qs), nullptr) << "rows replace the page";
    EXPECT_NE(UiDriver::findByText(&table, u"Row 0"_qs), nullptr);
    rows.count = 0;
    table.reloadData();
    EXPECT_EQ(configured, 2) << "filled afresh each time it shows";

    // Once its owner is gone the page is neither filled nor does it call back.
    context.reset();
    rows.count = 1;
    table.reloadData();
    rows.count = 0;
    table.reloadData();
    EXPECT_EQ(configured, 2);
    // The page's button is still there to be found and clicked; only the filling and the tap
    // handlers ended with the owner.
    button = UiDriver::findByName(&table, u"emptyStateButton"_qs);
    ASSERT_NE(button, nullptr);
    clickInWindow(button, button->rect().center());
    EXPECT_EQ(buttonTaps, 1);
}

TEST(KeyboardDismissTest, TapOutsideEndsEditingAndStillClicksTheButton)
{
    QWidget screen;
    auto *column = new QVBoxLayout(&screen);
    auto *field = new QLineEdit(&screen);
    auto *other = new QLineEdit(&screen);
    auto *signIn = new QPushButton(u"Sign in"_qs, &screen);
    signIn->setFocusPolicy(Qt::NoFocus); // like a phone's button, it never takes the keyboard
    auto *empty = new QWidget(&screen);
    empty->setMinimumHeight(100);
    column->addWidget(field);
    column->addWidget(other);
    column->addWidget(signIn);
    column->addWidget(empty);
    hideKeyboardWhenTappedAround(&screen);
    EXPECT_EQ(hideKeyboardWhenTappedAround(&screen), hideKeyboardWhenTappedAround(&screen)) << "installed once";
    screen.show();
    screen.activateWindow();
    // hasFocus is true only in the active window, so waiting for exposure alone would not be
    // enough here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));

    QSignalSpy finished(field, &QLineEdit::editingFinished);
    QSignalSpy clicked(signIn, &QPushButton::clicked);
    QString seenWhenClicked;
    // Reads the field at the moment of the click, which shows that the text is in place by the
    // time the button's handler runs.
    QObject::connect(signIn, &QPushButton::clicked, &screen, [&] { seenWhenClicked = field->text(); });
    field->setFocus();
    QTest::keyClicks(field, u"jane@example.com"_qs);
    ASSERT_TRUE(field->hasFocus());

    // The button takes no focus, so Qt alone would leave the field editing; it is the installed
    // handler that takes the focus away, and editingFinished follows from that loss.
    clickInWindow(signIn, signIn->rect().center());
    EXPECT_EQ(clicked.count(), 1) << "the tap still reaches the button";
    EXPECT_FALSE(field->hasFocus());
    EXPECT_EQ(finished.count(), 1) << "the field reported its text as it gave up the keyboard";
    EXPECT_EQ(seenWhenClicked, u"jane@example.com"_qs);

    field->setFocus();
    clickInWindow(field, QPoint(5, 5));
    EXPECT_TRUE(field->hasFocus()) << "a tap on the field keeps editing";
    clickInWindow(other, QPoint(5, 5));
    EXPECT_TRUE(other->hasFocus()) << "a tap on another field moves the editing there";
    clickInWindow(empty, QPoint(20, 20));
    EXPECT_FALSE(other->hasFocus());
    EXPECT_EQ(QApplication::focusWidget(), &screen) << "the keyboard stays with the screen, so its keys still reach it";
}

TEST(KitsTest, BannerHidesAfterItsTimeOrOnTap)
{
    TestServices services;
    QWidget window;
    window.resize(400, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QPointer<Banner> banner = new Banner(u"Request updated"_qs, u"REQ-7"_qs);
    banner->show(&window, 3000, &services.clock());
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(banner->width(), 400);
    // 2999 of the 3000 ms leave the banner showing; one more reaches the limit exactly.
    services.clock().advance(2999);
    EXPECT_TRUE(banner->isVisible());
    services.clock().advance(1);
    // A deferred delete acts only when its event is delivered, and no event loop is running here
    // to do that, hence the flush.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(banner.isNull());

    int taps = 0;
    banner = new Banner(u"New comment"_qs);
    banner->onTap(&window, [&] { ++taps; });
    banner->show(&window, 3000, &services.clock());
    UiDriver::click(banner);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(services.clock().pendingTimers(), 0) << "a tapped banner forgets its timer";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(banner.isNull());
}

// However many steps one flick of the wheel has, it pulls once; the wheel must rest before
// it pulls again, and a pull while the owner's own load runs does nothing.
TEST(KitsTest, OneFlickPullsOnceAndNeverWhileTheOwnerLoads)
{
    TestServices services;
    Rows rows;
    rows.count = 5;
    TableView table;
    table.resize(320, 480);
    table.setDataSource(&rows);
    RefreshControl refresh(&table);
    bool loading = false;
    refresh.ignorePullsWhile([&loading] { return loading; });
    int pulls = 0;
    QObject::connect(&refresh, &RefreshControl::valueChanged, &table, [&] {
        ++pulls;
        // Ending at once clears the refreshing state, so only the flick rule can hold back the
        // next pull.
        refresh.endRefreshing(); // a load that answers at once
    });
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));

    // pullsAfter is the running total, so the steps depend on their order. A rest of gestureGapMs
    // - 1 still belongs to the old flick, a rest of gestureGapMs begins a new one. A flick that
    // starts under a load is used up: 10 ms later, with the load over, its further notches still
    // pull nothing, and only after another full rest does the total reach 3.
    struct Step {
        const char *what;
        qint64 restMs; // before the flick
        bool loading;
        int notches;
        int pullsAfter;
    };
    const std::vector<Step> steps = {
        {"a flick of eight notches", 0, false, 8, 1},
        {"the same flick turning on", RefreshControl::gestureGapMs - 1, false, 4, 1},
        {"a new flick after a rest", RefreshControl::gestureGapMs, false, 2, 2},
        {"a flick while the owner loads", RefreshControl::gestureGapMs, true, 5, 2},
        {"that flick turning on after the load", 10, false, 5, 2},
        {"a new flick once the load is done", RefreshControl::gestureGapMs, false, 2, 3},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        // The clock moves only here, so all notches of one step fall at the same moment.
        services.clock().advance(step.restMs);
        loading = step.loading;
        wheelUp(table.viewport(), step.notches);
        EXPECT_EQ(pulls, step.pullsAfter);
    }
    loading = true;
    refresh.pull();
    EXPECT_EQ(pulls, 3) << "F5 while the owner loads";
}

TEST(KitsTest, PullToRefreshAndLoadMore)
{
    Rows rows;
    rows.count = 30;
    TableView table;
    table.resize(320, 480);
    table.setDataSource(&rows);
    RefreshControl refresh(&table);
    LoadMoreFooter more(&table);
    QSignalSpy pulled(&refresh, &RefreshControl::valueChanged);
    QSignalSpy wanted(&more, &LoadMoreFooter::loadMoreRequested);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));

    // A pull takes two notches: the first leaves the count at 0, the next makes it 1.
    wheelUp(table.viewport(), 1);
    EXPECT_EQ(pulled.count(), 0) << "one notch is not a pull";
    wheelUp(table.viewport(), 1);
    EXPECT_EQ(pulled.count(), 1);
    EXPECT_TRUE(refresh.isRefreshing());
    EXPECT_TRUE(refresh.isVisible());
    wheelUp(table.viewport(), 4);
    EXPECT_EQ(pulled.count(), 1) << "no second pull while refreshing";
    refresh.endRefreshing();
    EXPECT_FALSE(refresh.isVisible());

    EXPECT_EQ(wanted.count(), 0);
    // Reaching the bottom is what asks for the next page. Going to the top and back while that
    // load is still open must not ask again.
    table.verticalScrollBar()->setValue(table.verticalScrollBar()->maximum());
    EXPECT_EQ(wanted.count(), 1);
    ASSERT_NE(table.tableFooterView(), nullptr);
    EXPECT_TRUE(table.tableFooterView()->isVisible()) << "the footer spinner shows while the page loads";
    table.verticalScrollBar()->setValue(0);
    table.verticalScrollBar()->setValue(table.verticalScrollBar()->maximum());
    EXPECT_EQ(wanted.count(), 1) << "one load at a time";

    QList<IndexPath> added;
    for (int r = 30; r < 50; ++r)
        added << IndexPath{0, r};
    // The data source has to report 50 before insertRows announces rows 30 to 49, so that the
    // count and the announcement agree.
    rows.count = 50;
    table.insertRows(added);
    more.endLoading();
    EXPECT_EQ(table.tableFooterView(), nullptr);
    // With the load ended, the rule of one load at a time no longer applies; it is this flag that
    // keeps the count at 1.
    more.setHasMore(false);
    table.verticalScrollBar()->setValue(table.verticalScrollBar()->maximum());
    EXPECT_EQ(wanted.count(), 1) << "no load after the last page";
}

TEST(KitsTest, IndicatorOverlayAndBorder)
{
    QWidget screen;
    screen.resize(300, 200);
    auto *indicator = new ActivityIndicator(&screen);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    EXPECT_FALSE(indicator->isVisible());
    indicator->startAnimating();
    EXPECT_TRUE(indicator->isVisible());
    // Centred at 60 by 60: (300 - 60) / 2 = 120 and (200 - 60) / 2 = 70. After the resize the same
    // sums give 170 and 120.
    EXPECT_EQ(indicator->geometry(), QRect(120, 70, 60, 60));
    EXPECT_EQ(indicator->color(), NamedColors::color(u"HeaderTextColor"_qs));
    screen.resize(400, 300);
    EXPECT_EQ(indicator->geometry(), QRect(170, 120, 60, 60)) << "stays centred";
    indicator->stopAnimating();
    EXPECT_FALSE(indicator->isVisible());

    auto context = std::make_unique<QObject>();
    int retries = 0;
    StatusOverlay::show(&screen,
                        {false, QString(), u"Unable to connect"_qs, u"Refresh"_qs, QPixmap(), [&] { ++retries; }},
                        context.get());
    ASSERT_NE(StatusOverlay::current(&screen), nullptr);
    EXPECT_EQ(StatusOverlay::current(&screen)->geometry(), screen.rect());
    ASSERT_TRUE(UiDriver::clickText(&screen, u"Refresh"_qs));
    EXPECT_EQ(retries, 1);
    // The overlay outlives the owner of its action: its button can still be clicked, but the
    // action no longer runs.
    context.reset();
    ASSERT_TRUE(UiDriver::clickText(&screen, u"Refresh"_qs));
    EXPECT_EQ(retries, 1) << "the action dies with its owner";
    StatusOverlay::remove(&screen);
    EXPECT_EQ(StatusOverlay::current(&screen), nullptr);
    EXPECT_EQ(UiDriver::findByText(&screen, u"Refresh"_qs), nullptr);

    // A border colour alone draws nothing: the width stays as it was (0).
    auto *field = new QWidget(&screen);
    field->setGeometry(10, 10, 100, 40);
    field->show();
    const QColor main = NamedColors::color(u"MainColor"_qs);
    ViewBorder::setBorderColor(field, main);
    EXPECT_EQ(ViewBorder::borderWidth(field), 0);
    // Pixel (0, 20) is on the left edge, halfway down the 40 high field and clear of the corners,
    // so it shows the border's colour as soon as a border is drawn. That takes both a colour and a
    // width above 0.
    EXPECT_NE(field->grab().toImage().pixelColor(0, 20), main);
    ViewBorder::setBorderWidth(field, 2);
    EXPECT_EQ(field->grab().toImage().pixelColor(0, 20), main);
    ViewBorder::setBorderColor(field, std::nullopt);
    EXPECT_FALSE(ViewBorder::borderColor(field).has_value());
    EXPECT_EQ(ViewBorder::borderWidth(field), 2) << "clearing the colour keeps the width";
    EXPECT_NE(field->grab().toImage().pixelColor(0, 20), main);
}

TEST(KitsTest, FloatingButtonKeepsItsCornerAndViewerCloses)
{
    QWidget screen;
    screen.resize(400, 300);
    auto *fab = new FloatingActionButton(Images::icon(u"commentImage"_qs));
    // display puts the button into screen, 16 from the right and bottom edges. Being 56 wide and
    // high, it sits at (328, 228) in 400 by 300 and at (428, 328) in 500 by 400.
    fab->display(&screen, 16, 16, 0);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    EXPECT_EQ(fab->geometry(), QRect(400 - 16 - 56, 300 - 16 - 56, 56, 56));
    screen.resize(500, 400);
    EXPECT_EQ(fab->geometry().topLeft(), QPoint(500 - 16 - 56, 400 - 16 - 56));
    QSignalSpy clicked(fab, &QAbstractButton::clicked);
    clickInWindow(fab, QPoint(28, 28));
    EXPECT_EQ(clicked.count(), 1);

    // The button passed along only leads to its window: the viewer covers all of screen, not the
    // button.
    QPointer<ImageViewer> viewer = ImageViewer::show(Images::pixmap(u"defaultProject"_qs, QSize(48, 48)), fab);
    ASSERT_FALSE(viewer.isNull());
    EXPECT_EQ(viewer->geometry(), screen.rect()) << "covers the whole window";
    QSignalSpy closed(viewer.data(), &ImageViewer::closed);
    QTest::keyClick(viewer.data(), Qt::Key_Escape);
    EXPECT_EQ(closed.count(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(viewer.isNull());
}
