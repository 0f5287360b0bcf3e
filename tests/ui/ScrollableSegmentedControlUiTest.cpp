/*
 * Tests a row of selectable segments from the outside: selection, widths, scrolling, text and
 * image styles, keyboard and screen reader. Most tests share a fixture that shows the control at
 * 320 by 44 and counts valueChanged signals in changes; a test adds titles, writes an index or
 * clicks a cell, then compares index, cells and counter. The keyboard test stands apart: it sets
 * the control between two line edits and sends each key to the widget that has focus. In both
 * set-ups the services are created before the control, so they outlive it.
 */
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QFontMetricsF>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include "ComponentGrab.h"
#include "platform/ui/AccessibilityAudit.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/VisualTabOrder.h"
#include "support/QtPrinters.h"
#include "support/TestServices.h"
#include "support/UiDriver.h"
#include "platform/ui/AttributedString.h"
#include "ui/ScrollableSegmentedControl.h"
#include "ui/TextOnlySegmentCollectionViewCell.h"

using namespace platform;

namespace {

// The bare text width in the default font. The control's own longestTextWidth() is expected to be
// 18 more than this.
qreal defaultWidth(const QString &title)
{
    return QFontMetricsF(BaseSegmentCollectionViewCell::segmentDefaultFont()).horizontalAdvance(title);
}

// Drawn in black, so another colour on screen has to come from the tint that the control applies.
QImage glyph(const QString &name) { return IconGlyphs::pixmap(name, QSize(20, 20), Qt::black).toImage(); }

class SegmentFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The width of 320 is what the expected cell widths and scroll offsets in the tests are
        // worked out from.
        control.resize(320, 44);
        QObject::connect(&control, &ScrollableSegmentedControl::valueChanged, &control, [this] { ++changes; });
        control.show();
        // Waits until the window is really on screen, so that cells have their geometry. A failure
        // here keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
    }
    void add(const QStringList &titles)
    {
        // The count is read again for each title, so new segments go behind the existing ones in
        // the order given.
        for (const QString &t : titles)
            control.insertSegment(t, control.numberOfSegments());
    }
    int cellWidth(int i) const { return control.cellForSegment(i)->width(); }

    // Declared before the control on purpose: members are destroyed in reverse order, so the
    // control goes first.
    TestServices services;
    ScrollableSegmentedControl control;
    int changes = 0;
};

TEST_F(SegmentFixture, SelectionIsClampedAndChangesAreReportedOnce)
{
    struct Step {
        int write;
        int expected;
        int changesAfter;
    };
    add({u"One"_qs, u"Two"_qs, u"Three"_qs});
    // Each row continues from the one before. With three segments, 5 is clamped to 2 and sends the
    // first signal, writing 2 again sends none, and -7 becomes -1, meaning no selection, which is
    // the second change.
    const Step steps[] = {{5, 2, 1}, {2, 2, 1}, {-7, -1, 2}, {-1, -1, 2}, {0, 0, 3}, {1, 1, 4}, {1, 1, 4}};
    for (const Step &s : steps) {
        control.setSelectedSegmentIndex(s.write);
        EXPECT_EQ(control.selectedSegmentIndex(), s.expected) << "writing " << s.write;
        EXPECT_EQ(changes, s.changesAfter) << "writing " << s.write;
    }
    EXPECT_TRUE(control.cellForSegment(1)->isSelected());
    control.setSelectedSegmentIndex(-3);
    EXPECT_FALSE(control.cellForSegment(1)->isSelected()) << "no selection deselects the item";
}

TEST_F(SegmentFixture, AScreenReaderMeetsNoRolelessStopAroundTheSegments)
{
    add({u"One"_qs, u"Two"_qs});
    auto *scroller = control.findChild<QScrollArea *>(u"collectionView"_qs);
    ASSERT_NE(scroller, nullptr);
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(scroller);
    ASSERT_NE(face, nullptr);
    EXPECT_FALSE(face->state().focusable);
    // Only complaints about the scroll area count here; the audit may list others without failing
    // this test.
    for (const QString &problem : platform::AccessibilityAudit::unnamed(&control))
        EXPECT_FALSE(problem.contains(u"QScrollArea"_qs)) << problem.toStdString();
}

TEST_F(SegmentFixture, WithoutSegmentsEveryWriteGivesNone)
{
    // With no segment to clamp to, even 0 ends as -1. The index never leaves its starting value,
    // so no signal is sent.
    for (int v : {0, 3, -5})
        control.setSelectedSegmentIndex(v);
    EXPECT_EQ(control.selectedSegmentIndex(), -1);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(control.titleForSegment(0), std::nullopt);
    EXPECT_EQ(control.segmentWidth(), 0) << "fixed widths with no segments divide nothing";
    // Nothing is compared after this: the point is that a layout with zero segments runs through.
    control.resize(200, 44);
    QCoreApplication::processEvents();
}

TEST_F(SegmentFixture, TheDetailsScreenSetUpSendsOneChange)
{
    control.setSegmentStyle(ScrollableSegmentedControlSegmentStyle::textOnly);
    add({u"Details"_qs, u"Activity"_qs});
    control.setUnderlineSelected(true);
    // The only step in this set-up that may send a signal. The title attributes set after it
    // restyle the cells and must leave the counter at 1.
    control.setSelectedSegmentIndex(0);
    const QFont font = Fonts::systemFont(16);
    control.setTitleTextAttributes(AttributedString::attributes(font, NamedColors::color(u"DescriptionTextColor"_qs)),
                                   ScrollableSegmentedControl::stateNormal);
    control.setTitleTextAttributes(AttributedString::attributes(font, NamedColors::color(u"MainColor"_qs)),
                                   ScrollableSegmentedControl::stateHighlighted);
    control.setTitleTextAttributes(
        AttributedString::attributes(font, NamedColors::color(u"DetailSelectedSegmentColor"_qs)),
        ScrollableSegmentedControl::stateSelected);
    EXPECT_EQ(changes, 1);
    // Two short titles share the 320 evenly, so each cell gets 160.
    EXPECT_EQ(cellWidth(0), 160);
    EXPECT_EQ(cellWidth(1), 160);
    QWidget *underline = control.cellForSegment(0)->underlineView();
    ASSERT_TRUE(underline);
    EXPECT_EQ(underline->height(), 4);
    EXPECT_EQ(underline->palette().color(QPalette::Window), control.tintColor());
    EXPECT_EQ(control.cellForSegment(1)->underlineView()->palette().color(QPalette::Window).alpha(), 0)
        << "an unselected segment's underline is clear";
    EXPECT_TRUE(UiDriver::grab(&control, componentPicture(u"segmented-details"_qs)));

    ASSERT_TRUE(UiDriver::click(control.cellForSegment(1)));
    EXPECT_EQ(control.selectedSegmentIndex(), 1);
    EXPECT_EQ(changes, 2);
    ASSERT_TRUE(UiDriver::click(control.cellForSegment(1)));
    EXPECT_EQ(changes, 2) << "tapping the selected segment changes nothing";
    // The cast also proves that the text-only style is built from this cell class.
    auto *cell = qobject_cast<TextOnlySegmentCollectionViewCell *>(control.cellForSegment(1));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->titleLabel()->palette().color(QPalette::WindowText),
              NamedColors::color(u"DetailSelectedSegmentColor"_qs));
    EXPECT_TRUE(UiDriver::grab(&control, componentPicture(u"segmented-details-second"_qs)));
}

TEST_F(SegmentFixture, FixedWidthsFillTheRowOrScroll)
{
    add({u"A"_qs, u"B"_qs, u"C"_qs});
    const qreal longest = control.longestTextWidth();
    // Guards the premise: three times the longest title has to fit into 320, or the even share of
    // 320 / 3 would not apply.
    ASSERT_LT(longest * 3, 320);
    EXPECT_NEAR(control.segmentWidth(), 320.0 / 3, 0.01);
    // Cells have whole pixel widths, so the fraction is allowed to round by up to one pixel.
    EXPECT_NEAR(cellWidth(0), 106.67, 1);

    add({u"Waiting for customer"_qs, u"E"_qs, u"F"_qs});
    const qreal wide = control.longestTextWidth();
    ASSERT_GT(wide * 6, 320);
    // Six even shares would be only 53.33 each, less than the longest title needs, so each segment
    // takes the longest width and the row grows past the view.
    EXPECT_EQ(control.segmentWidth(), wide);
    EXPECT_NEAR(cellWidth(5), wide, 1);
    EXPECT_GT(control.collectionView()->widget()->width(), 320) << "the row scrolls";

    control.setSegmentStyle(ScrollableSegmentedControlSegmentStyle::imageOnLeft);
    // An image beside the text adds 14 + 28 = 42 to the width of the longest title.
    EXPECT_EQ(control.segmentWidth(), wide + 14 + 28);
}

TEST_F(SegmentFixture, LongestTitleWidthOnlyGrows)
{
    // The starting value before any title has been measured.
    EXPECT_EQ(control.longestTextWidth(), 10);
    const QString longTitle = u"Waiting for support"_qs;
    add({longTitle});
    const qreal expected = defaultWidth(longTitle) + 18;
    EXPECT_NEAR(control.longestTextWidth(), expected, 0.01);
    add({u"Open"_qs});
    // The shorter title is measured too, but the control keeps the larger of the two widths.
    EXPECT_NEAR(control.longestTextWidth(), expected, 0.01);
    control.removeSegment(0);
    EXPECT_NEAR(control.longestTextWidth(), expected, 0.01) << "removing never shrinks it";
}

TEST_F(SegmentFixture, SelectingAHalfHiddenSegmentScrollsItIntoView)
{
    add({u"Waiting for support"_qs, u"Waiting for customer"_qs, u"Escalated"_qs, u"Resolved"_qs, u"Closed"_qs});
    const int w = cellWidth(0);
    // Makes sure that the five cells overflow the view; otherwise there would be nothing to
    // scroll.
    ASSERT_GT(w * 5, 320);
    control.setSelectedSegmentIndex(2); // partly past the right edge
    // QRect::right() is one less than x plus width, hence the + 1. The row scrolls just far enough
    // to bring the segment's right edge to that of the view: with cells 150 wide, segment 2 ends
    // at 450 and the offset is 130.
    EXPECT_EQ(control.contentOffset(), control.cellForSegment(2)->geometry().right() + 1 - 320);
    control.setSelectedSegmentIndex(control.numberOfSegments() - 1);
    // Selecting the last segment scrolls to the very end, where offset plus view width equals the
    // width of the row.
    EXPECT_EQ(control.contentOffset() + 320, control.collectionView()->widget()->width());
    EXPECT_TRUE(UiDriver::grab(&control, componentPicture(u"segmented-scrolled"_qs)));
    control.setSelectedSegmentIndex(1); // partly past the left edge now
    // Going back, it is the left edge that is aligned, again with no more scrolling than needed.
    EXPECT_EQ(control.contentOffset(), control.cellForSegment(1)->x());
    const int before = control.contentOffset();
    control.setSelectedSegmentIndex(1);
    EXPECT_EQ(control.contentOffset(), before) << "a visible segment does not scroll";
}

TEST_F(SegmentFixture, AttributesOfTheSelectedStateAloneServeHighlightAndSelection)
{
    add({u"Details"_qs, u"Activity"_qs});
    const QTextCharFormat selected = AttributedString::attributes(Fonts::boldSystemFont(16), Qt::blue);
    control.setTitleTextAttributes(selected, ScrollableSegmentedControl::stateSelected);
    ASSERT_TRUE(control.titleTextAttributes(ScrollableSegmentedControl::stateSelected));
    EXPECT_FALSE(control.titleTextAttributes(ScrollableSegmentedControl::stateNormal));
    // This red must not show up in the cells: the checks below expect blue or the default colour.
    control.setTitleTextAttributes(AttributedString::attributes(Fonts::systemFont(9), Qt::red), 2);
    EXPECT_TRUE(control.titleTextAttributes(2)) << "other states are kept";

    control.setSelectedSegmentIndex(0);
    auto *on = qobject_cast<TextOnlySegmentCollectionViewCell *>(control.cellForSegment(0));
    auto *off = qobject_cast<TextOnlySegmentCollectionViewCell *>(control.cellForSegment(1));
    ASSERT_TRUE(on && off);
    EXPECT_EQ(on->titleLabel()->palette().color(QPalette::WindowText), QColor(Qt::blue));
    // An unselected cell does not borrow the selected attributes; with none set for the normal
    // state it falls back to the default colour.
    EXPECT_EQ(off->titleLabel()->palette().color(QPalette::WindowText),
              BaseSegmentCollectionViewCell::segmentDefaultColor()) << "no normal title";
    // Highlighting, unlike the normal state, does borrow them when it has no attributes of its
    // own.
    off->setHighlighted(true);
    EXPECT_EQ(off->titleLabel()->palette().color(QPalette::WindowText), QColor(Qt::blue));

    // Writing std::nullopt removes the entry, so reading it back gives nothing instead of an empty
    // format.
    control.setTitleTextAttributes(std::nullopt, ScrollableSegmentedControl::stateSelected);
    EXPECT_FALSE(control.titleTextAttributes(ScrollableSegmentedControl::stateSelected));
}

TEST_F(SegmentFixture, RemovingSegmentsMovesTheSelectionAsItMust)
{
    add({u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs});
    control.setSelectedSegmentIndex(0);
    // Reset so that the counter shows only what the removal itself sends.
    changes = 0;
    control.removeSegment(0);
    EXPECT_EQ(control.selectedSegmentIndex(), -1) << "removing the selected first segment";
    EXPECT_EQ(changes, 1);

    add({u"E"_qs}); // B C D E
    control.setSelectedSegmentIndex(2);
    changes = 0;
    // The control keeps the index, not the segment. Before this, index 2 of B C D E was D; without
    // B the same index names E, and since the number is unchanged no signal is sent.
    control.removeSegment(0);
    EXPECT_EQ(control.selectedSegmentIndex(), 2) << "now the former fourth";
    EXPECT_EQ(control.titleForSegment(2), u"E"_qs);
    EXPECT_EQ(changes, 0);

    control.removeSegment(0); // D E, index 2 no longer exists
    EXPECT_EQ(control.selectedSegmentIndex(), -1);
    EXPECT_EQ(changes, 1);
    // With D and E left, index 9 is clamped to 1. Only a control without segments gives no title
    // at all.
    EXPECT_EQ(control.titleForSegment(9), u"E"_qs) << "a title index is clamped";
}

TEST_F(SegmentFixture, ImageStylesTintTheirImages)
{
    control.setSegmentContentColor(NamedColors::color(u"DescriptionTextColor"_qs));
    control.setSelectedSegmentContentColor(NamedColors::color(u"MainColor"_qs));
    control.insertSegment(u"Requests"_qs, glyph(u"mode"_qs), 0);
    control.insertSegment(u"Approvals"_qs, glyph(u"check"_qs), 1);
    control.insertSegment(u"Alerts"_qs, glyph(u"failure"_qs), 2);
    control.setUnderlineSelected(true);
    control.setSelectedSegmentIndex(1);
    // All three styles are applied to the same control one after another, so the selection has to
    // survive each switch.
    for (auto style : {ScrollableSegmentedControlSegmentStyle::imageOnly, ScrollableSegmentedControlSegmentStyle::imageOnTop,
                       ScrollableSegmentedControlSegmentStyle::imageOnLeft}) {
        control.setSegmentStyle(style);
        // Moves the test's own clock forward, so the time passes without a real wait.
        services.clock().advance(50);
        EXPECT_TRUE(control.cellForSegment(1)->isSelected());
        // The size is not put back, so the style after this one is pictured at height 64 as well.
        if (style == ScrollableSegmentedControlSegmentStyle::imageOnTop)
            control.resize(320, 64);
        // Lets the new style and size settle before the picture is taken.
        QCoreApplication::processEvents();
        EXPECT_TRUE(UiDriver::grab(&control, componentPicture(u"segmented-style-"_qs + QString::number(int(style)))));
    }
    EXPECT_EQ(control.selectedSegmentIndex(), 1);
}

} // namespace

// The segments are one Tab stop between the widgets around them; the arrows choose along
// them and a screen reader meets each as a named tab that says whether it is chosen.
TEST(SegmentKeyboard, TabReachesTheSegmentsAndTheArrowsChooseAlongThem)
{
    TestServices services;
    QWidget host;
    auto *before = new QLineEdit(&host);
    before->setObjectName(u"before"_qs);
    before->setAccessibleName(u"Before"_qs);
    auto *control = new ScrollableSegmentedControl(&host);
    auto *after = new QLineEdit(&host);
    after->setObjectName(u"after"_qs);
    after->setAccessibleName(u"After"_qs);
    auto *column = new QVBoxLayout(&host);
    column->addWidget(before);
    column->addWidget(control);
    column->addWidget(after);
    host.resize(320, 160);
    // As every screen under the tab bar: Tab goes in reading order, whenever a control was made.
    VisualTabOrder::install(&host);
    for (const QString &t : {u"Details"_qs, u"Activity"_qs, u"Approvals"_qs})
        control->insertSegment(t, control->numberOfSegments());
    int changes = 0;
    // Connected after the segments are in, so only signals caused by the key presses are counted.
    QObject::connect(control, &ScrollableSegmentedControl::valueChanged, control, [&changes] { ++changes; });
    host.show();
    // Keyboard focus needs an active window, so being visible is not enough here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    before->setFocus();

    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int focusedSegment; // -1: outside the segments
        const char *focusedWidget;
        int selected;
    };
    // These rows are one continuous walk, not separate cases: each starts from the focus and
    // selection that the row before left behind, so they cannot be reordered or dropped singly.
    const Step steps[] = {
        {Qt::Key_Tab, Qt::NoModifier, 0, "", -1},        // none chosen yet: the first is the stop
        {Qt::Key_Space, Qt::NoModifier, 0, "", 0},
        {Qt::Key_Left, Qt::NoModifier, 0, "", 0},        // nothing before the first
        {Qt::Key_Right, Qt::NoModifier, 1, "", 1},
        {Qt::Key_Right, Qt::NoModifier, 2, "", 2},
        {Qt::Key_Right, Qt::NoModifier, 2, "", 2},       // nothing after the last
        {Qt::Key_Left, Qt::NoModifier, 1, "", 1},
        {Qt::Key_Tab, Qt::NoModifier, -1, "after", 1},   // one stop: Tab leaves the row
        {Qt::Key_Backtab, Qt::ShiftModifier, 1, "", 1},  // and comes back to the chosen one
        {Qt::Key_Backtab, Qt::ShiftModifier, -1, "before", 1},
    };
    for (const Step &s : steps) {
        // The target is looked up anew for each key, because the key before may have moved the
        // focus.
        QTest::keyClick(QApplication::focusWidget(), s.key, s.modifiers);
        const QString why = u"after key "_qs + QKeySequence(s.key).toString();
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr) << why.toStdString();
        if (s.focusedSegment >= 0)
            EXPECT_EQ(focused, control->cellForSegment(s.focusedSegment)) << why.toStdString();
        else
            EXPECT_EQ(focused->objectName(), QString::fromLatin1(s.focusedWidget)) << why.toStdString();
        EXPECT_EQ(control->selectedSegmentIndex(), s.selected) << why.toStdString();
    }
    // Space chooses 0, two Rights choose 1 and 2, and one Left returns to 1. The arrows pressed at
    // either end and the Tab keys move no selection and add nothing.
    EXPECT_EQ(changes, 4) << "0, 1, 2 and back to 1";

    // Segment 1 is the one the walk ended on, so it has to report itself as selected and its
    // neighbour must not.
    QAccessibleInterface *tab = QAccessible::queryAccessibleInterface(control->cellForSegment(1));
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->role(), QAccessible::PageTab);
    EXPECT_EQ(tab->text(QAccessible::Name), u"Activity"_qs);
    EXPECT_TRUE(tab->state().selected);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(control->cellForSegment(2))->state().selected);
    // The audit covers the whole host, which is why both line edits were given accessible names
    // above.
    EXPECT_EQ(platform::AccessibilityAudit::unnamed(&host), QStringList());
}
