#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "support/QtPrinters.h"
#include "support/TestServices.h"
#include "platform/core/PlatformTexts.h"
#include "platform/ui/PaddingLabel.h"
#include "platform/ui/SRCopyableLabel.h"
#include "platform/ui/TableViewCell.h"
#include "support/UiDriver.h"

using namespace platform;

namespace {

// The app's tables stand above this layer: a table of their own shows where the texts come from.
QString germanTexts(const QString &key)
{
    if (key == u"copy"_qs)
        return u"Kopieren"_qs;
    return u"?"_qs + key;
}

class TablesInstalled {
public:
    TablesInstalled() { PlatformTexts::setLookup(&germanTexts); }
    ~TablesInstalled() { PlatformTexts::setLookup(nullptr); }
};

// What a row that swipes sees of the mouse: the presses, moves and releases that reach it.
class DragSurface : public TableViewCell {
public:
    QStringList seen;
    QList<QPoint> at;

protected:
    void mousePressEvent(QMouseEvent *e) override { note(u"press"_qs, e); }
    void mouseMoveEvent(QMouseEvent *e) override { note(u"move"_qs, e); }
    void mouseReleaseEvent(QMouseEvent *e) override { note(u"release"_qs, e); }
    void addContextActions(QMenu *menu) override
    {
        menu->addAction(u"More"_qs);
        menu->addAction(u"Share"_qs);
    }

private:
    void note(const QString &what, QMouseEvent *e)
    {
        e->accept();
        if (seen.isEmpty() || seen.last() != what)
            seen << what;
        at << e->position().toPoint();
    }
};

QStringList titles(const QMenu *menu)
{
    QStringList out;
    for (const QAction *action : menu->actions())
        out << (action->isSeparator() ? u"|"_qs : action->text());
    return out;
}

} // namespace

TEST(CopyableLabelTest, LongPressOffersCopyAloneAndCopiesExactlyTheText)
{
    TestServices services;
    TablesInstalled tables;
    QApplication::clipboard()->setText(u"before"_qs);
    SRCopyableLabel label(u"REQ-42 Printer on floor 3"_qs);
    label.resize(240, 30);
    label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));

    // A short press is no long press.
    QTest::mousePress(&label, Qt::LeftButton);
    services.clock().advance(SRCopyableLabel::longPressMs - 1);
    QTest::mouseRelease(&label, Qt::LeftButton);
    services.clock().advance(1000);
    EXPECT_FALSE(label.isMenuVisible());

    QTest::mousePress(&label, Qt::LeftButton);
    services.clock().advance(SRCopyableLabel::longPressMs);
    ASSERT_TRUE(label.isMenuVisible());
    QMenu *menu = label.menu();
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), u"Kopieren"_qs) << "the text of the app's tables";
    QTest::mouseRelease(&label, Qt::LeftButton);

    const QPoint at = menu->pos();
    label.showMenu(); // another long press while the menu is open
    EXPECT_EQ(label.menu(), menu);
    EXPECT_EQ(menu->pos(), at);
    EXPECT_TRUE(label.isMenuVisible());

    menu->actions().first()->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), u"REQ-42 Printer on floor 3"_qs);
    EXPECT_FALSE(label.isMenuVisible());
}

// A press that moves is a drag of the row the label sits on: the row gets the press where
// it began and everything after it, and no menu opens. A still long press keeps the menu;
// the context menu offers the row's own actions after Copy.
TEST(CopyableLabelTest, APressThatMovesIsTheRowsDragAndTheContextMenuAddsTheRowsActions)
{
    TestServices services;
    TablesInstalled tables;
    DragSurface row;
    auto *column = new QVBoxLayout(row.contentView());
    column->setContentsMargins(20, 10, 20, 10);
    auto *label = new SRCopyableLabel(u"Printer on floor 3"_qs, row.contentView());
    column->addWidget(label);
    row.resize(300, 60);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));

    const QPoint from(20, label->height() / 2);
    UiDriver::swipe(label, from, from - QPoint(120, 0), 6);
    services.clock().advance(SRCopyableLabel::longPressMs * 2);
    EXPECT_EQ(row.seen, (QStringList{u"press"_qs, u"move"_qs, u"release"_qs}));
    ASSERT_FALSE(row.at.isEmpty());
    EXPECT_EQ(row.at.first(), row.mapFromGlobal(label->mapToGlobal(from))) << "the press where the finger went down";
    EXPECT_FALSE(label->isMenuVisible());

    // A slow drag that starts before the long press is due is a drag all the same.
    row.seen.clear();
    QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, from);
    services.clock().advance(SRCopyableLabel::longPressMs / 2);
    QTest::mouseMove(label, from - QPoint(40, 0));
    services.clock().advance(SRCopyableLabel::longPressMs);
    QTest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier, from - QPoint(40, 0));
    EXPECT_EQ(row.seen, (QStringList{u"press"_qs, u"move"_qs, u"release"_qs}));
    EXPECT_FALSE(label->isMenuVisible());

    // Still, it is the label's long press: the row has no press to drag with.
    row.seen.clear();
    QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(label, from + QPoint(1, 0));
    services.clock().advance(SRCopyableLabel::longPressMs);
    ASSERT_TRUE(label->isMenuVisible());
    EXPECT_EQ(titles(label->menu()), QStringList{u"Kopieren"_qs});
    QTest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier, from + QPoint(1, 0));
    EXPECT_FALSE(row.seen.contains(u"press"_qs)) << row.seen.join(u',').toStdString();
    label->menu()->hide();

    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, from, label->mapToGlobal(from));
    QApplication::sendEvent(label, &rightClick);
    ASSERT_TRUE(label->isMenuVisible());
    EXPECT_EQ(titles(label->menu()), (QStringList{u"Kopieren"_qs, u"|"_qs, u"More"_qs, u"Share"_qs}));
    label->menu()->hide();
}

TEST(PaddingLabelTest, InsetsGrowTheNaturalSizeAndNarrowTheWrapping)
{
    QLabel plain(u"Participants"_qs);
    PaddingLabel padded(u"Participants"_qs);
    EXPECT_EQ(padded.topInset(), 16);
    EXPECT_EQ(padded.sizeHint().height(), plain.sizeHint().height() + 16);
    EXPECT_EQ(padded.sizeHint().width(), plain.sizeHint().width());

    padded.setLeftInset(8);
    padded.setRightInset(8);
    padded.resize(200, 22);
    EXPECT_EQ(padded.preferredMaxLayoutWidth(), 184);
    EXPECT_EQ(padded.sizeHint().width(), plain.sizeHint().width() + 16);

    const QString words = u"A long section title that needs more than one line to be read"_qs;
    QLabel wrapped(words);
    wrapped.setWordWrap(true);
    padded.setText(words);
    padded.setWordWrap(true);
    EXPECT_EQ(padded.heightForWidth(200), wrapped.heightForWidth(184) + 16) << "wraps inside the insets";
}
