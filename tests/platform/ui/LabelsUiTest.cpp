#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include "support/QtPrinters.h"
#include "support/TestServices.h"
#include "platform/ui/PaddingLabel.h"
#include "platform/ui/SRCopyableLabel.h"

using namespace platform;

TEST(CopyableLabelTest, LongPressOffersCopyAloneAndCopiesExactlyTheText)
{
    TestServices services;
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
    EXPECT_EQ(menu->actions().first()->text(), u"Copy"_qs);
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
