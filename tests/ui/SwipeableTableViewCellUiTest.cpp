#include <QCoreApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <map>

#include "ComponentGrab.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/TableView.h"
#include "support/QtPrinters.h"
#include "support/TestServices.h"
#include "support/UiDriver.h"
#include "ui/ActionItemView.h"
#include "ui/SwipeableCellActionsView.h"
#include "ui/SwipeableTableViewCell.h"
#include "ui/SwipeableTableViewCellDelegate.h"

using namespace platform;

namespace {

QString swipeableTableViewCellRow(const IndexPath &p) { return QString::number(p.row); }

// A list of swipeable rows with a share and a more action each; logs what the table
// delegate and the swipe delegate hear.
class Rows : public TableViewDataSource, public TableViewDelegate, public SwipeableTableViewCellDelegate {
public:
    int count = 8;
    QStringList log;
    QStringList tapped;
    std::map<IndexPath, std::optional<IndexPath>> selectAnswer;
    bool swipes = true;
    bool multiple = false;

    static std::vector<SwipeableCellAction> actionsFor(int r, QStringList *tapped)
    {
        auto make = [&](const QString &name, const QString &back, const QString &text) {
            SwipeableCellAction a;
            a.title = AttributedString(name, AttributedString::attributes(Fonts::boldSystemFont(13),
                                                                          NamedColors::color(text)));
            a.backgroundColor = NamedColors::color(back);
            a.height = 100;
            a.action = [tapped, name, r] { tapped->append(name + u' ' + QString::number(r)); };
            return a;
        };
        return {make(u"Share"_qs, u"ShareLinkBackColor"_qs, u"ShareLinkTextColor"_qs),
                make(u"More"_qs, u"MoreActionBackColor"_qs, u"MoreActionTextColor"_qs)};
    }

    int numberOfRows(TableView *, int) override { return count; }
    QWidget *cellForRow(TableView *table, const IndexPath &p) override
    {
        auto *cell = qobject_cast<SwipeableTableViewCell *>(table->dequeueReusableCell(u"swipe"_qs));
        if (!cell)
            cell = new SwipeableTableViewCell(TableViewCell::Style::Subtitle, u"swipe"_qs);
        cell->textLabel()->setText(u"Request KV-"_qs + QString::number(100 + p.row));
        cell->detailTextLabel()->setText(u"Waiting for support"_qs);
        cell->setDelegate(this);
        cell->setActions(actionsFor(p.row, &tapped));
        return cell;
    }
    int heightForRow(TableView *, const IndexPath &) override { return 112; }
    std::optional<IndexPath> willSelectRow(TableView *, const IndexPath &p) override
    {
        log << u"willSelect "_qs + swipeableTableViewCellRow(p);
        const auto it = selectAnswer.find(p);
        return it == selectAnswer.end() ? std::optional<IndexPath>(p) : it->second;
    }
    void didSelectRow(TableView *, const IndexPath &p) override { log << u"didSelect "_qs + swipeableTableViewCellRow(p); }
    std::optional<IndexPath> willDeselectRow(TableView *, const IndexPath &p) override
    {
        log << u"willDeselect "_qs + swipeableTableViewCellRow(p);
        return p;
    }
    void didDeselectRow(TableView *, const IndexPath &p) override { log << u"didDeselect "_qs + swipeableTableViewCellRow(p); }

    void swipeableCell(SwipeableTableViewCell *, SwipeableCellState s) override
    {
        log << u"scrollingTo "_qs + swipeableCellStateName(s);
    }
    bool swipeableCellShouldSwipe(SwipeableTableViewCell *) override { return swipes; }
    bool allowsMultipleSwipedCells() const override { return multiple; }
    void swipeableCellDidEndScrolling(SwipeableTableViewCell *) override { log << u"endScrolling"_qs; }
};

class SwipeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Animations::setEnabled(false);
        host.resize(390, 560);
        auto *box = new QVBoxLayout(&host);
        box->setContentsMargins(0, 0, 0, 0);
        table = new TableView(&host);
        box->addWidget(table);
        table->setDataSource(&rows);
        table->setDelegate(&rows);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        table->reloadData();
        settle();
    }

    SwipeableTableViewCell *cell(int r) const
    {
        return qobject_cast<SwipeableTableViewCell *>(table->cellForRow({0, r}));
    }
    QWindow *window() const { return host.windowHandle(); }
    QPoint centreOf(int r) const
    {
        SwipeableTableViewCell *c = cell(r);
        return c->mapTo(&host, QPoint(c->width() / 2, c->height() / 2));
    }
    static void settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // A finger on the window: Qt finds the widget under it as it does for real input.
    void press(const QPoint &at)
    {
        pointer = at;
        QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, pointer);
    }
    void moveBy(int dx, int dy, qint64 afterMs = 0)
    {
        services.clock().advance(afterMs);
        pointer += QPoint(dx, dy);
        QTest::mouseMove(window(), pointer);
    }
    void release(qint64 afterMs = 0)
    {
        services.clock().advance(afterMs);
        QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, pointer);
        settle();
    }
    void tap(int r)
    {
        press(centreOf(r));
        release();
    }
    // Slides row r's content left by distance at a walking pace, holds still, lets go.
    void slowDrag(int r, int distance)
    {
        press(centreOf(r));
        const int step = distance > 0 ? -10 : 10;
        for (int moved = 0; std::abs(moved) < std::abs(distance) + 10; moved += step)
            moveBy(step, 0, 40);
        release(300);
    }
    void flick(int r, int dx)
    {
        press(centreOf(r));
        for (int i = 0; i < 3; ++i)
            moveBy(dx / 3, 0);
        release();
    }

    TestServices services;
    QWidget host;
    TableView *table = nullptr;
    Rows rows;
    QPoint pointer;
};

TEST_F(SwipeFixture, DragReleasedPastHalfOpensAndShortOfItCloses)
{
    SwipeableTableViewCell *c = cell(0);
    const qreal open = c->openOffset();
    EXPECT_EQ(open, 148) << "two 70-point actions and the 8-point gap";

    slowDrag(0, 60);
    EXPECT_EQ(c->state(), SwipeableCellState::closed);
    EXPECT_EQ(c->scrollView()->contentOffset(), 0);
    EXPECT_FALSE(c->actionsView()->isVisible());

    rows.log.clear();
    slowDrag(0, 90);
    EXPECT_EQ(c->state(), SwipeableCellState::swiped);
    EXPECT_EQ(c->scrollView()->contentOffset(), open);
    EXPECT_EQ(c->containerView()->x(), -open) << "the content slid aside";
    EXPECT_TRUE(c->actionsView()->isVisible());
    EXPECT_EQ(rows.log, (QStringList{u"scrollingTo swiped"_qs, u"endScrolling"_qs}));
    EXPECT_TRUE(SwipeableTableViewCell::hasSwipedCell(table));
    EXPECT_TRUE(rows.log.filter(u"Select"_qs).isEmpty()) << "sliding selects nothing";
}

TEST_F(SwipeFixture, SpeedAtReleaseWinsOverDistance)
{
    SwipeableTableViewCell *c = cell(1);
    flick(1, -30);
    EXPECT_EQ(c->state(), SwipeableCellState::swiped) << "a short quick flick opens";
    EXPECT_EQ(c->scrollView()->contentOffset(), c->openOffset());

    // Back by most of the way, but a quick flick to the right closes.
    flick(1, 30);
    EXPECT_EQ(c->state(), SwipeableCellState::closed);
    EXPECT_EQ(c->scrollView()->contentOffset(), 0);
}

TEST_F(SwipeFixture, VerticalDragLeavesTheCellClosedAndSelectsNothing)
{
    press(centreOf(0));
    moveBy(2, -15);
    moveBy(2, -15);
    release();
    EXPECT_EQ(cell(0)->state(), SwipeableCellState::closed);
    EXPECT_EQ(cell(0)->scrollView()->contentOffset(), 0);
    EXPECT_TRUE(rows.log.isEmpty()) << rows.log.join(u", "_qs).toStdString();
}

TEST_F(SwipeFixture, OpeningOneCellClosesTheOther)
{
    flick(0, -30);
    ASSERT_EQ(cell(0)->state(), SwipeableCellState::swiped);
    flick(2, -30);
    EXPECT_EQ(cell(2)->state(), SwipeableCellState::swiped);
    EXPECT_EQ(cell(0)->state(), SwipeableCellState::closed);
    EXPECT_EQ(cell(0)->scrollView()->contentOffset(), 0);

    rows.multiple = true;
    flick(0, -30);
    EXPECT_EQ(cell(0)->state(), SwipeableCellState::swiped);
    EXPECT_EQ(cell(2)->state(), SwipeableCellState::swiped) << "the delegate allows several open cells";
}

TEST_F(SwipeFixture, TapsCloseOpenCellsBeforeTheySelect)
{
    flick(0, -30);
    rows.log.clear();

    tap(0);
    EXPECT_EQ(cell(0)->state(), SwipeableCellState::closed) << "a tap on the open cell closes it";
    EXPECT_EQ(rows.log, QStringList{u"scrollingTo closed"_qs});

    flick(0, -30);
    rows.log.clear();
    tap(1);
    EXPECT_EQ(cell(0)->state(), SwipeableCellState::closed) << "a tap elsewhere closes the open cell";
    EXPECT_EQ(rows.log, QStringList{u"scrollingTo closed"_qs});
    EXPECT_FALSE(table->isRowSelected({0, 1}));

    rows.log.clear();
    tap(1);
    EXPECT_EQ(rows.log, (QStringList{u"willSelect 1"_qs, u"didSelect 1"_qs}));
    EXPECT_TRUE(table->isRowSelected({0, 1}));
    EXPECT_TRUE(cell(1)->isSelected());

    rows.log.clear();
    tap(1);
    EXPECT_EQ(rows.log, (QStringList{u"willDeselect 1"_qs, u"didDeselect 1"_qs}));
    EXPECT_FALSE(table->isRowSelected({0, 1}));

    rows.selectAnswer[{0, 2}] = std::nullopt;
    tap(2);
    EXPECT_FALSE(table->isRowSelected({0, 2})) << "a will-select answer of none cancels";
}

TEST_F(SwipeFixture, SlidingASelectedCellDeselectsIt)
{
    tap(3);
    ASSERT_TRUE(table->isRowSelected({0, 3}));
    rows.log.clear();
    flick(3, -30);
    EXPECT_FALSE(table->isRowSelected({0, 3}));
    EXPECT_EQ(rows.log.mid(0, 2), (QStringList{u"willDeselect 3"_qs, u"didDeselect 3"_qs}));
}

TEST_F(SwipeFixture, LongPressHighlightsAndReleaseSelects)
{
    SwipeableTableViewCell *c = cell(2);
    press(centreOf(2));
    services.clock().advance(150);
    EXPECT_FALSE(c->isHighlighted()) << "not before 0.16 s";
    services.clock().advance(10);
    EXPECT_TRUE(c->isHighlighted());
    EXPECT_TRUE(UiDriver::grab(table, componentPicture(u"swipeable-cell-highlighted"_qs)));
    // A held press does not slide the content.
    moveBy(-40, 0);
    EXPECT_EQ(c->scrollView()->contentOffset(), 0);
    release(500);
    EXPECT_FALSE(c->isHighlighted());
    EXPECT_EQ(rows.log, (QStringList{u"willSelect 2"_qs, u"didSelect 2"_qs}));

    // The table scrolling under a held finger takes the highlight away.
    press(centreOf(1));
    services.clock().advance(200);
    ASSERT_TRUE(cell(1)->isHighlighted());
    table->setContentOffset(30);
    EXPECT_FALSE(cell(1)->isHighlighted());
    release();
    EXPECT_FALSE(table->isRowSelected({0, 1})) << "a release after the highlight went selects nothing";
}

TEST_F(SwipeFixture, ActionsSitFirstAtTheTrailingEdgeAndRunOncePerTap)
{
    flick(0, -30);
    SwipeableTableViewCell *c = cell(0);
    const auto &items = c->actionsView()->actionItemViews();
    ASSERT_EQ(items.size(), 2);
    EXPECT_GT(items[0]->x(), items[1]->x()) << "the first action is nearest the edge";
    EXPECT_EQ(items[0]->objectName(), u"actionItemView1"_qs);
    EXPECT_EQ(c->actionsView()->width(), 140);
    const QRect share = items[0]->geometry().translated(c->actionsView()->mapTo(c, QPoint()));
    EXPECT_EQ(share.right() + 1, c->width() - SwipeableTableViewCell::trailingInset);
    EXPECT_EQ(ActionItemView::tagOf(items[0]), ActionItemView::tag);
    EXPECT_TRUE(UiDriver::grab(table, componentPicture(u"swipeable-cell-open"_qs)));

    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, items[0]->mapTo(&host, items[0]->rect().center()));
    settle();
    EXPECT_EQ(rows.tapped, QStringList{u"Share 0"_qs});
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, items[1]->mapTo(&host, items[1]->rect().center()));
    settle();
    EXPECT_EQ(rows.tapped, (QStringList{u"Share 0"_qs, u"More 0"_qs}));
    EXPECT_EQ(c->state(), SwipeableCellState::swiped) << "the button itself leaves the cell open";
}

TEST_F(SwipeFixture, ButtonsKeepTheirColoursAcrossSelection)
{
    SwipeableTableViewCell *c = cell(1);
    const QColor share = c->actionsView()->actionItemViews()[0]->backgroundColor();
    tap(1);
    ASSERT_TRUE(c->isSelected());
    tap(1);
    ASSERT_FALSE(c->isSelected());
    EXPECT_EQ(c->actionsView()->actionItemViews()[0]->backgroundColor(), share);
    EXPECT_EQ(c->actionsView()->actionItemViews()[1]->backgroundColor(), NamedColors::color(u"MoreActionBackColor"_qs));
    EXPECT_EQ(c->actionsView()->storedColorCount(), 0);
}

TEST_F(SwipeFixture, ReplacingActionsLeavesOneSetAndNoActionsStillOpensByTheGap)
{
    SwipeableTableViewCell *c = cell(0);
    c->setActions(Rows::actionsFor(0, &rows.tapped));
    settle();
    EXPECT_EQ(c->actionsView()->findChildren<ActionItemView *>(Qt::FindDirectChildrenOnly).size(), 2);

    c->setActions(std::nullopt);
    settle();
    EXPECT_EQ(c->actionsView()->findChildren<ActionItemView *>(Qt::FindDirectChildrenOnly).size(), 0);
    EXPECT_EQ(c->actionsView()->sizeHint().width(), 0);
    flick(0, -30);
    EXPECT_EQ(c->state(), SwipeableCellState::swiped);
    EXPECT_EQ(c->scrollView()->contentOffset(), SwipeableTableViewCell::actionsGap);
}

TEST_F(SwipeFixture, ADelegateRefusingSwipesHoldsTheCellClosed)
{
    rows.swipes = false;
    slowDrag(0, 120);
    EXPECT_EQ(cell(0)->state(), SwipeableCellState::closed);
    EXPECT_EQ(cell(0)->scrollView()->contentOffset(), 0);
}

TEST_F(SwipeFixture, ProgrammaticShowAndHideTellTheDelegate)
{
    SwipeableTableViewCell *c = cell(0);
    c->showSwipeActions(false);
    EXPECT_EQ(c->state(), SwipeableCellState::closed) << "runs after the current event";
    settle();
    EXPECT_EQ(c->state(), SwipeableCellState::swiped);
    rows.log.clear();
    SwipeableTableViewCell::hideAllSwipeActions(table);
    settle();
    EXPECT_EQ(c->state(), SwipeableCellState::closed);
    EXPECT_EQ(rows.log.count(u"scrollingTo closed"_qs), SwipeableTableViewCell::swipeableCells(table).size())
        << "every visible cell hears its hide";
}

TEST_F(SwipeFixture, AReusedOpenCellShowsClosed)
{
    SwipeableTableViewCell *c = cell(0);
    flick(0, -30);
    ASSERT_EQ(c->state(), SwipeableCellState::swiped);
    c->prepareForReuse();
    EXPECT_EQ(c->state(), SwipeableCellState::closed);
    EXPECT_EQ(c->containerView()->x(), 0);
    EXPECT_FALSE(c->actionsView()->isVisible());
}

TEST_F(SwipeFixture, ASectionIndexMovesTheActionsInward)
{
    SwipeableTableViewCell *c = cell(0);
    c->setShowsSectionIndex(true);
    EXPECT_EQ(c->clipView()->geometry().right() + 1, c->width() - 30);
    EXPECT_EQ(c->containerView()->width(), c->width() - 30);
    c->setShowsSectionIndex(false);
    EXPECT_EQ(c->clipView()->geometry().right() + 1, c->width() - 16);
    EXPECT_EQ(c->containerView()->width(), c->width());
}

TEST_F(SwipeFixture, PicturesOfTheStates)
{
    EXPECT_TRUE(UiDriver::grab(table, componentPicture(u"swipeable-cell-closed"_qs)));
    press(centreOf(1));
    moveBy(-12, 0);
    moveBy(-50, 0, 40);
    EXPECT_TRUE(UiDriver::grab(table, componentPicture(u"swipeable-cell-sliding"_qs)));
    release(300);
}

TEST(ActionItemViewTest, ContentFollowsWhatTheActionHas)
{
    SwipeableCellAction both;
    both.title = AttributedString(u"Share"_qs);
    both.image = QPixmap(24, 24);
    both.verticalSpace = 6;
    std::unique_ptr<ActionItemView> full(ActionItemView::make(both, 0));
    full->show();
    ASSERT_TRUE(full->imageView() && full->titleLabel());
    EXPECT_LT(full->imageView()->geometry().bottom(), full->titleLabel()->geometry().top());
    EXPECT_EQ(full->titleLabel()->geometry().top() - full->imageView()->geometry().bottom() - 1, 6);
    EXPECT_EQ(full->titleLabel()->width(), full->width()) << "the title spans the button";
    EXPECT_EQ(full->size(), QSize(70, 113));

    SwipeableCellAction imageOnly;
    imageOnly.image = QPixmap(24, 24);
    std::unique_ptr<ActionItemView> icon(ActionItemView::make(imageOnly, 1));
    icon->show();
    ASSERT_TRUE(icon->imageView());
    EXPECT_EQ(icon->titleLabel(), nullptr);
    EXPECT_NEAR(icon->imageView()->geometry().center().y(), icon->rect().center().y(), 1);

    std::unique_ptr<ActionItemView> empty(ActionItemView::make(SwipeableCellAction{}, 2));
    EXPECT_EQ(empty->imageView(), nullptr);
    EXPECT_EQ(empty->titleLabel(), nullptr);
}

} // namespace
