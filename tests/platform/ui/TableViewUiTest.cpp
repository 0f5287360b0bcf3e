/*
 * Drives a table view over an in-memory list and checks selection, cell reuse, scrolling, inserted
 * and deleted rows, focus, accessibility and what is painted. The model is data source and
 * delegate at once: a test changes its sections, announces the change to the table, and reads the
 * model's log to see which callbacks came in which order. The fixture's helpers look at the cells
 * in the viewport or at the window's pixels, so the table's own answers are compared with what a
 * user sees.
 */
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "support/PaintCount.h"
#include "support/QtPrinters.h"
#include "support/UiDriver.h"
#include "platform/ui/AccessibilityAudit.h"
#include "platform/ui/SRCopyableLabel.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

using namespace platform;

namespace {

QString pathText(const IndexPath &p) { return QStringLiteral("%1.%2").arg(p.section).arg(p.row); }

// A list of texts per section that logs every delegate call as "<call> <section>.<row>".
class ListModel : public TableViewDataSource, public TableViewDelegate {
public:
    std::vector<QStringList> sections;
    QStringList log;
    // A row without an entry is let through as asked. An entry with nullopt refuses it, and one
    // with another path sends the selection there.
    std::map<IndexPath, std::optional<IndexPath>> selectAnswer;   // willSelect answers
    std::map<IndexPath, std::optional<IndexPath>> deselectAnswer; // willDeselect answers
    std::function<int(const IndexPath &)> height;                 // unset: automatic
    std::function<int(const IndexPath &)> lines;                  // text lines of a row
    // Counts only cells made from new, not those that came back from the reuse queue.
    int cellsMade = 0;
    // Off by default, so that the exact logs the selection tests compare hold no display calls.
    bool logDisplay = false;

    int numberOfSections(TableView *) override { return int(sections.size()); }
    int numberOfRows(TableView *, int s) override { return int(sections[size_t(s)].size()); }
    // Takes a cell from the reuse queue and makes one only when there is none. The identifier must
    // be the same in both places for a cell to be found again, and the text is set either way,
    // because a reused cell still carries that of its former row.
    QWidget *cellForRow(TableView *table, const IndexPath &p) override
    {
        auto *cell = qobject_cast<TableViewCell *>(table->dequeueReusableCell(QStringLiteral("row")));
        if (!cell) {
            cell = new TableViewCell(TableViewCell::Style::Default, QStringLiteral("row"));
            ++cellsMade;
        }
        QString text = sections[size_t(p.section)][p.row];
        // Starts at 1 because the row's own text is the first line: lines(p) == 3 adds two more.
        // With no function set nothing is added.
        for (int i = 1; lines && i < lines(p); ++i)
            text += QStringLiteral("\nmore");
        cell->textLabel()->setText(text);
        return cell;
    }
    int heightForRow(TableView *, const IndexPath &p) override
    {
        return height ? height(p) : TableViewDelegate::automaticDimension;
    }
    void willDisplayCell(TableView *, QWidget *, const IndexPath &p) override
    {
        if (logDisplay)
            log << u"willDisplay "_qs + pathText(p);
    }
    std::optional<IndexPath> willSelectRow(TableView *, const IndexPath &p) override
    {
        // Logs the row asked about, not the answer: a row 1 redirected to row 4 gives "willSelect
        // 0.1" and then "didSelect 0.4".
        log << u"willSelect "_qs + pathText(p);
        const auto it = selectAnswer.find(p);
        return it == selectAnswer.end() ? std::optional<IndexPath>(p) : it->second;
    }
    void didSelectRow(TableView *, const IndexPath &p) override { log << u"didSelect "_qs + pathText(p); }
    std::optional<IndexPath> willDeselectRow(TableView *, const IndexPath &p) override
    {
        log << u"willDeselect "_qs + pathText(p);
        const auto it = deselectAnswer.find(p);
        return it == deselectAnswer.end() ? std::optional<IndexPath>(p) : it->second;
    }
    void didDeselectRow(TableView *, const IndexPath &p) override { log << u"didDeselect "_qs + pathText(p); }
};

// Numbered from 0, so the number in a text is the row it started at; the insertion test reads it
// back from there.
QStringList rowTexts(int n, const QString &prefix = u"Row "_qs)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << prefix + QString::number(i);
    return out;
}

class TableViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        table = new TableView;
        table->resize(320, 480);
    }
    void TearDown() override { delete table; }

    // Connects the model only now, so that a test can fill it before the table first asks for
    // rows.
    void show()
    {
        table->setDataSource(&model);
        table->setDelegate(&model);
        table->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(table));
    }
    // The row a user sees at a point of the list: the cell under it and the text on it.
    TableViewCell *cellAt(const QPoint &viewportPoint) const
    {
        // childAt() gives the deepest widget, which may be a label inside the cell, so the loop
        // climbs to the cell around it. The result is null where no cell lies.
        QWidget *w = table->viewport()->childAt(viewportPoint);
        while (w && !qobject_cast<TableViewCell *>(w))
            w = w->parentWidget();
        return qobject_cast<TableViewCell *>(w);
    }
    QString textAt(const QPoint &viewportPoint) const
    {
        TableViewCell *cell = cellAt(viewportPoint);
        // Only the first line counts, since rows of several lines carry "more" below it.
        return cell ? cell->textLabel()->text().section(u'\n', 0, 0) : QString();
    }
    // Texts of the rows on screen, top to bottom, as drawn.
    QStringList shownTexts() const
    {
        // The map sorts by top edge, so the order in which the table lists its cells does not
        // matter. Two cells at the same top would share one entry, and the overlap would show as a
        // missing text.
        std::map<int, QString> byTop;
        for (QWidget *w : table->visibleCells())
            byTop[w->geometry().top()] = qobject_cast<TableViewCell *>(w)->textLabel()->text();
        QStringList out;
        for (const auto &[top, text] : byTop)
            out << text;
        return out;
    }
    // A user's tap on the text of a row.
    void tap(const QString &text)
    {
        QWidget *label = UiDriver::findByText(table, text);
        ASSERT_NE(label, nullptr) << text.toStdString() << " is not on screen";
        ASSERT_TRUE(UiDriver::click(label));
    }
    // The rows on screen by text, each at its top in the viewport, as drawn.
    std::map<QString, int> shownTops() const
    {
        // Keyed by text, so the texts on screen have to differ from each other.
        std::map<QString, int> out;
        for (QWidget *w : table->visibleCells())
            out[qobject_cast<TableViewCell *>(w)->textLabel()->text()] = w->geometry().top();
        return out;
    }
    // What the window shows now: its backing store as last drawn, not drawn afresh.
    QImage onScreen() const
    {
        // Lets waiting paint events run; without this the picture could show the state before the
        // last change.
        QCoreApplication::processEvents();
        return table->screen()->grabWindow(table->winId()).toImage();
    }
    int cellWidgets() const
    {
        // A cell given up with deleteLater() remains a child until its deferred delete is handled,
        // so those are cleared first and not counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return int(table->viewport()->findChildren<TableViewCell *>().size());
    }

    ListModel model;
    TableView *table = nullptr;
};

// Rows are given by number alone, as all of them are in section 0.
struct SelectionCase {
    const char *name;
    bool multiple;
    std::vector<int> preselected; // set in code, no callbacks
    std::map<int, std::optional<int>> willSelect;
    std::vector<int> taps;
    QStringList expectedLog;
    std::vector<int> expectedSelected;
};

} // namespace

TEST_F(TableViewTest, SelectionFollowsThePhoneSequence)
{
    const auto none = std::optional<int>();
    // In single selection the new row is asked first, then the old one is asked and told to leave,
    // and didSelect comes last. A refusal ends the sequence before the old row is touched, so row
    // 0 stays selected in that case. In multiple selection a tap on a selected row asks only about
    // deselecting it.
    const std::vector<SelectionCase> cases = {
        {"single: first tap", false, {}, {}, {1}, {u"willSelect 0.1"_qs, u"didSelect 0.1"_qs}, {1}},
        {"single: tap another row deselects the first",
         false,
         {1},
         {},
         {3},
         {u"willSelect 0.3"_qs, u"willDeselect 0.1"_qs, u"didDeselect 0.1"_qs, u"didSelect 0.3"_qs},
         {3}},
        {"single: tapping the selected row selects it again",
         false,
         {2},
         {},
         {2},
         {u"willSelect 0.2"_qs, u"didSelect 0.2"_qs},
         {2}},
        {"single: willSelect answers another row", false, {}, {{1, 4}}, {1}, {u"willSelect 0.1"_qs, u"didSelect 0.4"_qs}, {4}},
        {"single: willSelect answers none", false, {0}, {{1, none}}, {1}, {u"willSelect 0.1"_qs}, {0}},
        {"multiple: taps add rows",
         true,
         {},
         {},
         {0, 2},
         {u"willSelect 0.0"_qs, u"didSelect 0.0"_qs, u"willSelect 0.2"_qs, u"didSelect 0.2"_qs},
         {0, 2}},
        {"multiple: tapping a selected row toggles it off",
         true,
         {0, 2},
         {},
         {2},
         {u"willDeselect 0.2"_qs, u"didDeselect 0.2"_qs},
         {0}},
    };
    model.sections = {rowTexts(6)};
    show();
    for (const SelectionCase &c : cases) {
        SCOPED_TRACE(c.name);
        table->setAllowsMultipleSelection(c.multiple);
        // Clears the selection of the case before: the third case leaves row 2 selected, yet the
        // fourth expects no willDeselect.
        table->reloadData();
        model.selectAnswer.clear();
        for (const auto &[from, to] : c.willSelect)
            model.selectAnswer[{0, from}] = to ? std::optional<IndexPath>(IndexPath{0, *to}) : std::nullopt;
        for (int r : c.preselected)
            table->selectRow(IndexPath{0, r});
        // Cleared after the preselection, so that the log holds nothing but what the taps cause.
        model.log.clear();
        for (int r : c.taps)
            tap(u"Row "_qs + QString::number(r));
        EXPECT_EQ(model.log, c.expectedLog);
        QList<IndexPath> expected;
        for (int r : c.expectedSelected)
            expected << IndexPath{0, r};
        EXPECT_EQ(table->indexPathsForSelectedRows(), expected);
        // Looks at all six cells besides the table's list, so a row that stays highlighted after
        // losing its selection is caught.
        for (int r = 0; r < 6; ++r)
            EXPECT_EQ(qobject_cast<TableViewCell *>(table->cellForRow({0, r}))->isSelected(),
                      std::count(c.expectedSelected.begin(), c.expectedSelected.end(), r) > 0)
                << "row " << r << " shows the wrong state";
    }
}

TEST_F(TableViewTest, PressAndDragAwaySelectsNothing)
{
    model.sections = {rowTexts(6)};
    show();
    QWidget *label = UiDriver::findByText(table, u"Row 1"_qs);
    ASSERT_NE(label, nullptr);
    UiDriver::swipe(label, QPoint(10, 5), QPoint(10, 5 + 60));
    // Not even willSelect may come, as at the press it is still open whether the pointer will be
    // dragged away.
    EXPECT_TRUE(model.log.isEmpty()) << model.log.join(u", ").toStdString();
    EXPECT_TRUE(table->indexPathsForSelectedRows().isEmpty());
}

TEST_F(TableViewTest, LastRowIsAnnouncedWhenScrolledToTheBottom)
{
    model.sections = {rowTexts(40)};
    // 40 rows of 44 make 1760 pixels against a table 480 high, so the last row starts far below
    // the screen.
    model.height = [](const IndexPath &) { return 44; };
    model.logDisplay = true;
    show();
    EXPECT_TRUE(model.log.contains(u"willDisplay 0.0"_qs));
    EXPECT_FALSE(model.log.contains(u"willDisplay 0.39"_qs)) << "rows far below the screen are not shown yet";
    model.log.clear();
    QScrollBar *bar = table->verticalScrollBar();
    bar->setValue(bar->maximum());
    // Counted and not just looked for: a delegate that loads its next page on the last row would
    // do so twice if told twice.
    EXPECT_EQ(model.log.count(u"willDisplay 0.39"_qs), 1);
    EXPECT_EQ(textAt(QPoint(10, table->viewport()->height() - 5)), u"Row 39"_qs);
    EXPECT_FALSE(model.log.contains(u"willDisplay 0.0"_qs));

    // Coming back up shows the top rows again, and they are announced again.
    model.log.clear();
    bar->setValue(0);
    EXPECT_TRUE(model.log.contains(u"willDisplay 0.0"_qs));
}

TEST_F(TableViewTest, TenThousandRowsStayLightAndShowTheRightRows)
{
    model.sections = {rowTexts(10000)};
    // Rows of differing, automatic heights: one, two or three lines.
    model.lines = [](const IndexPath &p) { return 1 + p.row % 3; };
    show();
    // Reckons with 20 pixels a row: a viewport of 480 gives 24, and the limit on cells below is
    // then 32.
    const int screenful = table->viewport()->height() / 20;
    QScrollBar *bar = table->verticalScrollBar();
    int steps = 0, most = 0;
    // The maximum is read again on each turn, in case it moves while rows of automatic height are
    // measured. The limit of 5000 steps ends the loop if the bottom is never reached.
    while (bar->value() < bar->maximum() && steps < 5000) {
        bar->setValue(bar->value() + bar->pageStep());
        most = std::max(most, cellWidgets());
        ++steps;
    }
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_GT(steps, 100) << "the list is long";
    EXPECT_LE(most, screenful + 8) << "only the rows on screen exist";
    EXPECT_LE(model.cellsMade, screenful + 8) << "rows are reused, not made anew";
    EXPECT_EQ(textAt(QPoint(10, table->viewport()->height() - 3)), u"Row 9999"_qs);

    // Jumps far up and down, so each row has to be placed correctly without scrolling through
    // those between.
    for (int row : {5000, 1, 7777, 9999, 0}) {
        SCOPED_TRACE(row);
        table->scrollToRow({0, row}, TableView::ScrollPosition::Top);
        // The last row cannot reach the top, as there is nothing below it to fill the screen, so
        // its place is worked out from the scroll position. The others land at 0.
        const int top = row == 9999 ? table->rectForRow({0, row}).top() - bar->value() : 0;
        TableViewCell *cell = cellAt(QPoint(10, top + 1));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->textLabel()->text().section(u'\n', 0, 0), u"Row "_qs + QString::number(row));
        EXPECT_EQ(cell->geometry().top(), top);
        EXPECT_EQ(cell->height() + 1, table->rectForRow({0, row}).height()) << "measured height plus separator";
        // Catches a reused cell that kept the line count of its former row: 5000 % 3 is 2, so row
        // 5000 must show three lines.
        EXPECT_EQ(cell->textLabel()->text().count(u'\n') + 1, 1 + row % 3);
    }
    table->scrollToRow({0, 5000}, TableView::ScrollPosition::Top);
    model.log.clear();
    // 5001 % 3 is 0, so this row has a single line and its label says just "Row 5001".
    tap(u"Row 5001"_qs);
    EXPECT_EQ(model.log, (QStringList{u"willSelect 0.5001"_qs, u"didSelect 0.5001"_qs}));
}

TEST_F(TableViewTest, InsertedAndDeletedRowsKeepContentAndSelection)
{
    model.sections = {{u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs, u"E"_qs}};
    show();
    tap(u"C"_qs);
    QWidget *cellC = table->cellForRow({0, 2});

    model.sections[0].insert(0, u"X"_qs);
    model.sections[0].insert(1, u"Y"_qs);
    // Insertions are given by their places in the new list: X is 0 and Y is 1, which moves the
    // selected C from 2 to 4.
    table->insertRows({{0, 0}, {0, 1}});
    EXPECT_EQ(shownTexts(), (QStringList{u"X"_qs, u"Y"_qs, u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs, u"E"_qs}));
    EXPECT_EQ(table->indexPathsForSelectedRows(), (QList<IndexPath>{IndexPath{0, 4}}));
    EXPECT_EQ(table->cellForRow({0, 4}), cellC) << "the row's widget moves with it";

    // The list is X Y A B C D E here. The model drops B at 3 before X at 0, since the other order
    // would shift B to 2. deleteRows() takes the places from before the deletion, so it gets 0 and
    // 3, and C moves from 4 to 2.
    model.sections[0].removeAt(3);
    model.sections[0].removeAt(0);
    table->deleteRows({{0, 0}, {0, 3}});
    EXPECT_EQ(shownTexts(), (QStringList{u"Y"_qs, u"A"_qs, u"C"_qs, u"D"_qs, u"E"_qs}));
    EXPECT_EQ(table->indexPathsForSelectedRows(), (QList<IndexPath>{IndexPath{0, 2}}));

    // Deleting the selected row drops the selection with it.
    model.sections[0].removeAt(2);
    table->deleteRows({{0, 2}});
    EXPECT_EQ(shownTexts(), (QStringList{u"Y"_qs, u"A"_qs, u"D"_qs, u"E"_qs}));
    EXPECT_TRUE(table->indexPathsForSelectedRows().isEmpty());

    // An announced change the data source does not reflect: the list shows what the
    // data source has instead of rows that do not exist.
    table->insertRows({{0, 0}});
    EXPECT_EQ(shownTexts(), (QStringList{u"Y"_qs, u"A"_qs, u"D"_qs, u"E"_qs}));
    EXPECT_EQ(table->numberOfRows(0), 4);
}

TEST_F(TableViewTest, SectionsHaveHeadersAndFootersInOrder)
{
    struct Titled : ListModel {
        QString titleForHeader(TableView *, int s) override { return u"Header "_qs + QString::number(s); }
    } titled;
    // The middle section has no rows, but its header is still expected.
    titled.sections = {{u"a0"_qs, u"a1"_qs}, {}, {u"c0"_qs}};
    table->setDataSource(&titled);
    table->setDelegate(&titled);
    table->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(table));
    QStringList order;
    std::map<int, QString> byTop;
    // The labels come in the order of the widget tree, so they are sorted by their place in the
    // viewport. Hidden and empty ones are left out.
    for (QLabel *l : table->viewport()->findChildren<QLabel *>())
        if (l->isVisible() && !l->text().isEmpty())
            byTop[l->mapTo(table->viewport(), QPoint(0, 0)).y()] = l->text();
    for (const auto &[y, text] : byTop)
        order << text;
    EXPECT_EQ(order, (QStringList{u"Header 0"_qs, u"a0"_qs, u"a1"_qs, u"Header 1"_qs, u"Header 2"_qs, u"c0"_qs}));
    // Two, none and one row; headers do not count.
    EXPECT_EQ(table->totalRows(), 3);
}

// A row is one list item named by what it shows; Enter, Space and a screen reader's press
// select it as a tap does, and a tap on a copyable text of the row reaches the row.
TEST_F(TableViewTest, ARowIsAListItemTheKeyboardAndAScreenReaderSelect)
{
    model.sections = {rowTexts(3)};
    show();
    table->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(table));
    auto *row = qobject_cast<TableViewCell *>(table->cellForRow({0, 1}));
    ASSERT_NE(row, nullptr);
    QAccessibleInterface *item = QAccessible::queryAccessibleInterface(row);
    EXPECT_EQ(item->role(), QAccessible::ListItem);
    EXPECT_EQ(item->text(QAccessible::Name), u"Row 1"_qs);
    EXPECT_TRUE(item->state().focusable);
    EXPECT_EQ(row->focusPolicy(), Qt::TabFocus);

    struct Case {
        const char *what;
        std::function<void()> act;
    };
    const std::vector<Case> cases = {
        {"Enter", [&] { QTest::keyClick(row, Qt::Key_Return); }},
        {"Space", [&] { QTest::keyClick(row, Qt::Key_Space); }},
        {"a screen reader's press",
         [&] { item->actionInterface()->doAction(QAccessibleActionInterface::pressAction()); }},
        {"a tap on a copyable text",
         [&] {
             // Laid over the row for this one click. Events the click left behind are handled
             // before the label is deleted.
             auto *copyable = new SRCopyableLabel(u"copy me"_qs, row->contentView());
             copyable->setGeometry(0, 0, 80, 20);
             copyable->show();
             UiDriver::click(copyable);
             QCoreApplication::processEvents();
             delete copyable;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the row would still be selected from the case before, and the selected
        // state checked below would prove nothing.
        table->deselectRow({0, 1});
        model.log.clear();
        row->setFocus(Qt::TabFocusReason);
        c.act();
        EXPECT_EQ(model.log, (QStringList{u"willSelect 0.1"_qs, u"didSelect 0.1"_qs}));
        EXPECT_TRUE(item->state().selected);
    }
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    row->imageView()->setPixmap(picture);
    EXPECT_EQ(AccessibilityAudit::unnamed(row), QStringList()) << "the row's picture goes with its title";

    table->setAllowsSelection(false);
    // The cell is fetched again after the reload, because the table may have given the old one to
    // another row or dropped it.
    table->reloadData();
    auto *still = qobject_cast<TableViewCell *>(table->cellForRow({0, 0}));
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->focusPolicy(), Qt::NoFocus) << "a list that selects nothing has no row stops";
}

TEST_F(TableViewTest, AReloadThatDropsTheFocusedRowKeepsTheFocusInTheList)
{
    model.sections = {rowTexts(40)};
    show();
    table->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(table));
    // The keyboard user is on the row above the one the bottom edge cuts, when the list
    // narrows to one row (a search).
    std::map<int, QWidget *> byTop;
    for (QWidget *w : table->visibleCells())
        byTop[w->geometry().top()] = w;
    ASSERT_GE(byTop.size(), 3u);
    // Two back from the end is the second lowest row: with tops 0, 44 and 88 it is the one at 44.
    QWidget *row = std::prev(byTop.end(), 2)->second;
    row->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(row->hasFocus());

    model.sections = {rowTexts(1, u"Match "_qs)};
    table->reloadData();
    QCoreApplication::processEvents();
    EXPECT_EQ(shownTexts(), QStringList{u"Match 0"_qs});
    QWidget *focus = QApplication::focusWidget();
    // Either the table itself or a widget inside it may hold the focus; which one is left open.
    EXPECT_TRUE(focus == table || table->isAncestorOf(focus)) << "the focus stays in the list";
}

struct InsertCase {
    const char *where;
    // Place of the first new row in the list after the insertion.
    int at;
    int count;
};

// Rows inserted above, at, on and below the screen of a long list scrolled to its middle:
// the scroll position stays, every row from the insertion on moves down by the new rows'
// height (on screen too), and the row with the keyboard focus keeps it. New rows that land
// on screen show at once; rows nobody sees are not built for the change.
TEST_F(TableViewTest, InsertedRowsKeepTheScrollPositionTheOffsetsAfterThemAndTheFocus)
{
    // Row 100 is scrolled to the top in each case. At 44 a row, a viewport of 480 shows about 11
    // rows, so 103 is on screen and 180 is well below it.
    const std::vector<InsertCase> cases = {
        {"above the screen", 10, 3},
        {"at the first row on screen", 100, 2},
        {"on screen", 103, 2},
        {"below the screen", 180, 20},
    };
    model.sections = {rowTexts(200)};
    model.height = [](const IndexPath &) { return 44; };
    show();
    table->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(table));
    for (const InsertCase &c : cases) {
        SCOPED_TRACE(c.where);
        model.sections = {rowTexts(200)};
        table->reloadData();
        table->scrollToRow({0, 100}, TableView::ScrollPosition::Top);
        QCoreApplication::processEvents();
        // Row 102 lies after the insertions at 10 and 100 but before those at 103 and 180, so the
        // focus is checked on a row that moves and on one that does not.
        QWidget *focused = table->cellForRow({0, 102});
        ASSERT_NE(focused, nullptr);
        focused->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(focused->hasFocus());
        const std::map<QString, int> before = shownTops();
        const int offset = table->contentOffset();
        // A row below the screen, whose place only rectForRow() can tell. It moves in the first
        // three cases and stays in the last.
        const int after = 150;
        const int afterTop = table->rectForRow({0, after}).top();

        QList<IndexPath> added;
        for (int i = 0; i < c.count; ++i) {
            // Going upwards, each new row is put straight at its final place, which is the place
            // insertRows() is given.
            model.sections[0].insert(c.at + i, u"New "_qs + QString::number(i));
            added << IndexPath{0, c.at + i};
        }
        table->insertRows(added);

        const int height = 44 * c.count;
        // With 11 rows shown the range is 100 to 110, so the cases at 100 and 103 land on screen
        // and those at 10 and 180 do not.
        const bool landsOnScreen = c.at >= 100 && c.at < 100 + int(before.size());
        // Checked right after the call, before any event has run, and again after painting, so
        // that the rows are neither late nor moved once more by later work.
        for (const bool drawn : {false, true}) {
            SCOPED_TRACE(drawn ? "once drawn" : "at once");
            if (drawn)
                QCoreApplication::processEvents();
            EXPECT_EQ(table->contentOffset(), offset);
            const std::map<QString, int> now = shownTops();
            for (const auto &[text, top] : before) {
                // mid(4) cuts off "Row ". Three rows put in at 10 give a shift of 132, so row 102
                // goes from 88 to 220 while the scroll position stays.
                const int shift = text.mid(4).toInt() >= c.at ? height : 0;
                // Rows pushed past the bottom edge need no cell and are left out. A row that
                // should show but is missing counts as -1 and fails.
                if (top + shift < table->viewport()->height())
                    EXPECT_EQ(now.count(text) ? now.at(text) : -1, top + shift) << text.toStdString();
            }
            const int moved = c.at <= after ? c.count : 0;
            EXPECT_EQ(table->rectForRow({0, after + moved}).top(), afterTop + (moved ? height : 0));
            EXPECT_TRUE(focused->hasFocus());
            // The focused widget must stand for the same content as before, so its row number
            // grows with insertions above it.
            EXPECT_EQ(table->indexPathForCell(focused), (IndexPath{0, 102 + (c.at <= 102 ? c.count : 0)}));
            if (landsOnScreen)
                EXPECT_EQ(now.count(u"New 0"_qs), 1u) << "a new row on screen shows";
            else
                EXPECT_EQ(table->cellForRow({0, c.at}), nullptr) << "a new row off screen is not built";
        }
    }
}

// A page appended below the last row on screen builds only the row that falls in the margin
// under the screen (ready for a short scroll, and announced, as paging needs) and draws
// nothing again on screen but the scroll bar; the rest of the page waits for the scroll.
TEST_F(TableViewTest, APageBelowTheScreenBuildsOnlyItsMarginAndLeavesTheScreenUndrawn)
{
    model.sections = {rowTexts(40)};
    model.logDisplay = true;
    show();
    table->scrollToRow({0, 39}, TableView::ScrollPosition::Bottom);
    QCoreApplication::processEvents();
    const QStringList shown = shownTexts();
    const int offset = table->contentOffset();
    model.log.clear();
    // Made after the scroll's own events have run, so that it sees only the paints that follow the
    // insertion.
    PaintCount paints(QCoreApplication::instance());

    model.sections[0] << rowTexts(20, u"Page "_qs);
    QList<IndexPath> page;
    for (int row = 40; row < 60; ++row)
        page << IndexPath{0, row};
    table->insertRows(page);
    ASSERT_NE(table->cellForRow({0, 40}), nullptr) << "the row just below the screen is ready for a short scroll";
    EXPECT_EQ(table->cellForRow({0, 59}), nullptr);
    EXPECT_EQ(model.log.count(u"willDisplay 0.40"_qs), 1);
    EXPECT_FALSE(model.log.contains(u"willDisplay 0.59"_qs));

    (void)onScreen();
    QWidget *rows = table->viewport();
    // Neither the viewport nor anything inside it may have been painted. The scroll bar is not a
    // child of the viewport, so it may be.
    for (const QObject *painted : paints.take())
        EXPECT_FALSE(painted == rows || rows->isAncestorOf(qobject_cast<const QWidget *>(painted)))
            << painted->metaObject()->className() << " was drawn again";
    EXPECT_EQ(shownTexts(), shown);
    EXPECT_EQ(table->contentOffset(), offset);

    model.log.clear();
    table->scrollToRow({0, 59}, TableView::ScrollPosition::Bottom);
    // This row was not built with the page, so its announcement comes only with the scroll that
    // reveals it.
    EXPECT_EQ(model.log.count(u"willDisplay 0.59"_qs), 1);
    EXPECT_EQ(textAt(QPoint(10, table->viewport()->height() - 5)), u"Page 19"_qs);
}

struct MoveCase {
    const char *what;
    int rows;
    // Changes the model first and then tells the table, which reads the new rows from the model
    // during that call.
    std::function<void(ListModel &, TableView *)> change;
};

// After rows move on screen, the window shows each row's separator at its new place and
// none where a row has gone: the list draws again what moved, though it leaves alone what
// did not.
TEST_F(TableViewTest, RowsThatMoveOnScreenShowTheirSeparatorsWhereTheyAre)
{
    // In the pictures below a pixel of exactly this colour counts as a separator.
    const QColor line(255, 0, 0);
    const auto insertAt2 = [](ListModel &m, TableView *t) {
        m.sections[0].insert(2, u"New"_qs);
        t->insertRows({{0, 2}});
    };
    const auto deleteAt2 = [](ListModel &m, TableView *t) {
        m.sections[0].removeAt(2);
        t->deleteRows({{0, 2}});
    };
    const std::vector<MoveCase> cases = {
        {"a row inserted into a long list", 30, insertAt2},
        {"a row deleted from a long list", 30, deleteAt2},
        {"a row inserted into a short list", 5, insertAt2},
        {"a row deleted from a short list", 5, deleteAt2},
        {"a row grown",
         5,
         [](ListModel &m, TableView *t) {
             m.sections[0][1] += u"\nmore\nmore"_qs;
             t->reloadRows({{0, 1}});
         }},
    };
    table->setSeparatorColor(line);
    table->setSeparatorInset(0);
    model.sections = {rowTexts(1)};
    show();
    for (const MoveCase &c : cases) {
        SCOPED_TRACE(c.what);
        model.sections = {rowTexts(c.rows)};
        // The list is laid out and drawn once before the change. Otherwise everything would be
        // painted for the first time afterwards, and no stale separator could show.
        table->reloadData();
        (void)onScreen();
        c.change(model, table);
        const QImage shot = onScreen();
        // Reads the middle of the viewport at a given height. The point is mapped to the window,
        // which the picture shows, and scaled because the picture counts device pixels.
        const auto pixel = [&](int viewportY) {
            QWidget *rows = table->viewport();
            const QPoint at = rows->mapTo(table->window(), QPoint(rows->width() / 2, viewportY));
            return shot.pixelColor(at * shot.devicePixelRatio());
        };
        int lowest = -1;
        for (const IndexPath &p : table->indexPathsForVisibleRows()) {
            // Row places are in content coordinates, so the scroll offset is taken off. The
            // separator is the last pixel line of a row: one 44 high at 0 has it at 43.
            const QRect r = table->rectForRow(p).translated(0, -table->contentOffset());
            // A row cut by the bottom edge has its separator off screen.
            if (r.bottom() < table->viewport()->height())
                EXPECT_EQ(pixel(r.bottom()), line) << "row " << p.row;
            lowest = std::max(lowest, r.bottom());
        }
        // When the rows fill the viewport there is nothing left to scan. In a short list this
        // covers the empty space, where a deletion could leave the old last separator behind.
        for (int y = lowest + 1; y < table->viewport()->height(); ++y)
            ASSERT_NE(pixel(y), line) << "a separator left at " << y << " below the last row";
    }
}
