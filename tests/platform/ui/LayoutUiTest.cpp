/*
 * Pins down where FlowLayout and StackView put their children and what size they ask for. Boxes of
 * fixed size turn each expected position into a plain sum of sizes and gaps. The stack's test is
 * one sequence, in which each part starts from the order the part before it left.
 */
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include "support/QtPrinters.h"
#include "platform/ui/FlowLayout.h"
#include "platform/ui/StackView.h"

using namespace platform;

namespace {
QWidget *fixedBox(int w, int h, QWidget *parent = nullptr)
{
    auto *box = new QWidget(parent);
    box->setFixedSize(w, h);
    return box;
}
} // namespace

TEST(FlowLayoutTest, ChipsWrapLeftAlignedAndHeightFollowsWidth)
{
    // Chips 60, 80, 50 and 100 wide, 30 high, 8 apart both ways.
    QWidget host;
    auto *flow = new FlowLayout(&host, 8, 8);
    QList<QWidget *> chips;
    for (int w : {60, 80, 50, 100}) {
        chips << fixedBox(w, 30, &host);
        flow->addWidget(chips.back());
    }
    ASSERT_TRUE(flow->hasHeightForWidth());
    struct Case {
        int width;
        int height;
        QList<QPoint> origins;
    };
    // The full line is 60 + 8 + 80 + 8 + 50 + 8 + 100 = 314. At 150 the first line holds 60 + 8 +
    // 80 = 148, and 50 + 8 + 100 = 158 sends the last chip to a third line: 3 * 30 + 2 * 8 = 106.
    const Case cases[] = {
        {400, 30, {{0, 0}, {68, 0}, {156, 0}, {214, 0}}},    // all on one line (314 wide)
        {314, 30, {{0, 0}, {68, 0}, {156, 0}, {214, 0}}},    // exactly fits
        {313, 68, {{0, 0}, {68, 0}, {156, 0}, {0, 38}}},     // last chip wraps
        {150, 106, {{0, 0}, {68, 0}, {0, 38}, {0, 76}}},     // two, one, one
        {40, 144, {{0, 0}, {0, 38}, {0, 76}, {0, 114}}},     // one a line, chips cut to the width
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(flow->heightForWidth(c.width), c.height);
        flow->setGeometry(QRect(0, 0, c.width, c.height));
        for (qsizetype i = 0; i < chips.size(); ++i)
            EXPECT_EQ(chips[i]->geometry().topLeft(), c.origins[i]) << "chip " << i;
    }

    // A hidden chip takes no room; margins count in the height.
    chips[1]->hide();
    flow->setContentsMargins(4, 5, 4, 6);
    EXPECT_EQ(flow->heightForWidth(150 + 8), 5 + 30 + 8 + 30 + 6) << "60+50 on the first line, 100 on the next";
}

TEST(StackViewTest, InsertIsClampedAndHiddenViewsTakeNoRoom)
{
    StackView stack(StackView::Axis::Vertical);
    stack.setSpacing(10);
    auto *a = fixedBox(100, 20), *b = fixedBox(100, 30), *c = fixedBox(100, 40);
    stack.addArrangedSubview(a);
    stack.addArrangedSubview(b);

    struct Case {
        int index;
        QList<QWidget *> order;
    };
    // c is taken out before each insertion, so the index counts within {a, b} and 2 already means
    // the end. The last case must leave a, b, c, as the positions below rely on that order.
    const Case cases[] = {
        {99, {a, b, c}},  // past the end appends
        {-5, {c, a, b}},  // below zero prepends
        {1, {a, c, b}},   // in the middle
        {2, {a, b, c}},   // at the end
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.index);
        // In the first round c is not in the stack yet, so removing an unlisted view must change
        // nothing.
        stack.removeArrangedSubview(c);
        stack.insertArrangedSubview(c, k.index);
        EXPECT_EQ(stack.arrangedSubviews(), k.order);
        EXPECT_FALSE(c->isHidden()) << "a view taken out and put back shows again";
    }

    stack.resize(100, stack.sizeHint().height());
    stack.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&stack));
    EXPECT_EQ(stack.sizeHint().height(), 20 + 10 + 30 + 10 + 40);
    EXPECT_EQ(b->y(), 30);
    EXPECT_EQ(c->y(), 70);

    b->hide();
    EXPECT_EQ(stack.sizeHint().height(), 20 + 10 + 40) << "neither the view nor its spacing";
    // Laid out by hand at the new height, since Qt only posts the relayout that follows a hide. c
    // then lands at 20 + 10 = 30.
    stack.layout()->setGeometry(QRect(0, 0, 100, 70));
    EXPECT_EQ(c->y(), 30);
    b->show();
    EXPECT_EQ(stack.arrangedSubviews(), (QList<QWidget *>{a, b, c})) << "a shown view comes back in its place";
    EXPECT_EQ(stack.sizeHint().height(), 20 + 10 + 30 + 10 + 40);

    // Putting a view in again moves it rather than listing it twice.
    stack.insertArrangedSubview(a, 3);
    EXPECT_EQ(stack.arrangedSubviews(), (QList<QWidget *>{b, c, a}));

    stack.removeArrangedSubview(c);
    EXPECT_EQ(stack.arrangedSubviews(), (QList<QWidget *>{b, a}));
    // c stays a child of the stack, which therefore still deletes it; hiding is what takes it off
    // the screen.
    EXPECT_EQ(c->parentWidget(), &stack);
    EXPECT_TRUE(c->isHidden()) << "a removed view does not linger where it was drawn";
}
