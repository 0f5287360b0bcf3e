#include <QApplication>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <QTextBoundaryFinder>

#include <gtest/gtest.h>

#include "support/ScriptTexts.h"
#include "support/UiDriver.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/NamedColors.h"
#include "ui/ExpandableLabel.h"

using platform::AttributedString;
using platform::Fonts;

namespace {

// Texts of every script, at a phone's and a tablet's width, collapsed to three lines in
// both ways of cutting: the collapsed text ends between whole characters and holds nothing
// the cut broke, its link is reached by a tap on its words and by the keyboard either way,
// and the label in its holder is as high as what it shows.
TEST(ExpandableLabelScriptsTest, EveryScriptIsCutBetweenWholeCharactersAndItsLinkAnswersATapAndTheKeys)
{
    Fonts::overrideSystemFonts();
    using Mode = ExpandableLabel::TextReplacementType;
    const auto walk = [](const ScriptText &c, int width, Mode mode) {
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto *before = new QPushButton(u"Before"_qs, &window);
        column->addWidget(before);
        auto *label = new ExpandableLabel(&window);
        label->setFont(Fonts::systemFont(16));
        label->setNumberOfLines(3);
        label->setTextReplacementType(mode);
        label->setCollapsedAttributedLink(scriptTextToggle(u"Read more"_qs, Fonts::boldSystemFont(16)));
        label->setExpandedAttributedLink(scriptTextToggle(u"Read less"_qs, Fonts::boldSystemFont(16)));
        label->setShouldCollapse(true);
        label->setAnimationView(&window);
        column->addWidget(label);
        column->addStretch(1);
        window.resize(width, 8000);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        label->resize(width, label->height());
        label->setCollapsed(true);
        label->setText(c.text);
        column->activate();
        QCoreApplication::processEvents();

        const QString shown = label->text();
        ASSERT_TRUE(shown.endsWith(u"... Read more"_qs)) << "collapsed";
        const int cut = int(shown.size()) - 13;
        EXPECT_TRUE(c.text.startsWith(shown.left(cut))) << "the collapsed text is the text's start";
        EXPECT_FALSE(shown.contains(QChar::ReplacementCharacter));
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, c.text);
        graphemes.setPosition(cut);
        EXPECT_TRUE(graphemes.isAtBoundary()) << "cut inside a character at " << cut;
        EXPECT_EQ(label->visibleLineCount(), 3);
        EXPECT_EQ(label->height(), label->heightForWidth(label->width())) << "as high as the three lines";

        const auto tapLink = [label](const std::optional<ExpandableLabel::Range> &range) {
            if (!range)
                return false;
            // On its first letter: a link that wraps is drawn on two lines.
            const QRectF first = label->rectForRange({range->first, 1});
            const bool tapped = UiDriver::click(label, first.center().toPoint());
            QCoreApplication::processEvents();
            return tapped;
        };
        ASSERT_TRUE(tapLink(label->collapsedLinkTextRange())) << "the link is drawn";
        EXPECT_FALSE(label->collapsed()) << "a tap on Read more expands";
        EXPECT_TRUE(label->text().startsWith(c.text));
        EXPECT_EQ(label->height(), label->heightForWidth(label->width()));
        ASSERT_TRUE(tapLink(label->expandedLinkTextRange())) << "the less link is drawn";
        EXPECT_TRUE(label->collapsed()) << "a tap on Read less collapses";
        EXPECT_EQ(label->visibleLineCount(), 3);

        const auto press = [](Qt::Key key) {
            QWidget *focused = QApplication::focusWidget();
            if (focused)
                QTest::keyClick(focused, key);
            QCoreApplication::processEvents();
        };
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        before->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Tab);
        EXPECT_EQ(UiDriver::focusedButtonName(), u"Read more"_qs) << "Tab reaches the link, read as a button";
        QWidget *focused = QApplication::focusWidget();
        EXPECT_TRUE(focused && label->isAncestorOf(focused)
                    && UiDriver::drawsColor(label, focused->geometry(),
                                            platform::NamedColors::color(u"MainColor"_qs)))
            << "the focused link shows its focus";
        press(Qt::Key_Space);
        EXPECT_FALSE(label->collapsed()) << "Space on Read more expands";
        EXPECT_EQ(label->height(), label->heightForWidth(label->width()));
        EXPECT_EQ(UiDriver::focusedButtonName(), u"Read less"_qs) << "the focus stays on the link";
        press(Qt::Key_Return);
        EXPECT_TRUE(label->collapsed()) << "Enter on Read less collapses";
        EXPECT_EQ(label->visibleLineCount(), 3);
        EXPECT_EQ(label->height(), label->heightForWidth(label->width()));
    };
    for (const int width : {390, 768}) {
        for (const Mode mode : {Mode::word, Mode::character}) {
            for (const ScriptText &c : scriptTexts()) {
                SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(width)
                             + (mode == Mode::word ? " by words" : " by characters"));
                walk(c, width, mode);
            }
        }
    }
}

} // namespace
