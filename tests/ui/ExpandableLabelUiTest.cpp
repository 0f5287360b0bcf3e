#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "support/QtPrinters.h"
#include "support/UiDriver.h"
#include "platform/ui/AttributedTextLayout.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/NamedColors.h"
#include "ui/ExpandableLabel.h"
#include "ui/ExpandableLabelDelegate.h"

using platform::AttributedString;
using platform::AttributedTextLayout;
using platform::Fonts;

namespace {

// Six lines at 320 pixels in the app's regular 16.
const QString kWelcome = u"Welcome to the help centre of the facilities team. Here you can ask for repairs in "
                         u"the office, book rooms for meetings and events, order furniture, and report anything "
                         u"that is broken or unsafe."_qs;

QString expandableLabelShotPath(const QString &name)
{
    return QCoreApplication::applicationDirPath() + u"/ui-shots/"_qs + name + u".png"_qs;
}

QTextCharFormat linkAttributes()
{
    QTextCharFormat f;
    f.setFont(Fonts::named(u"Montserrat-Bold"_qs, 16), QTextCharFormat::FontPropertiesAll);
    f.setForeground(platform::NamedColors::color(u"DescriptionTextColor"_qs));
    return f;
}

class RecordingDelegate : public QObject, public ExpandableLabelDelegate {
public:
    QStringList calls;
    QStringList shownAtCall; // what the label showed when each call came

    void record(const char *call, ExpandableLabel *label)
    {
        calls << QString::fromLatin1(call);
        shownAtCall << (label->collapsed() ? u"collapsed"_qs : u"expanded"_qs);
    }
    void willExpandLabel(ExpandableLabel *l) override { record("willExpand", l); }
    void didExpandLabel(ExpandableLabel *l) override { record("didExpand", l); }
    void willCollapseLabel(ExpandableLabel *l) override { record("willCollapse", l); }
    void didCollapseLabel(ExpandableLabel *l) override { record("didCollapse", l); }
    void didSelectCellAtIndexPath(ExpandableLabel *l) override { record("didSelect", l); }
};

// Set up as the help-centre header does: three lines, the app's bold links, the text last.
class ExpandableLabelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Fonts::overrideSystemFonts();
        label = std::make_unique<ExpandableLabel>();
        label->setFont(Fonts::systemFont(16));
        label->resize(width, 200);
        label->setNumberOfLines(3);
        label->setCollapsedAttributedLink(AttributedString(u"Read more"_qs, linkAttributes()));
        label->setDelegate(&delegate);
    }

    void show(const QString &text)
    {
        label->setCollapsed(true);
        label->setText(text);
        label->resize(width, label->heightForWidth(width));
        label->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(label.get()));
    }

    int linesAtWidth(const QString &text) const
    {
        return AttributedTextLayout(AttributedString(text), label->font(), width).lineCount();
    }

    // Clicks the middle of a range of the shown text.
    bool clickRange(const std::optional<ExpandableLabel::Range> &range)
    {
        if (!range)
            return false;
        const QRectF r = label->rectForRange(*range);
        return UiDriver::click(label.get(), r.center().toPoint());
    }

    void relayout() { label->resize(width, label->heightForWidth(width)); }

    const int width = 320;
    RecordingDelegate delegate;
    std::unique_ptr<ExpandableLabel> label;
};

TEST_F(ExpandableLabelTest, SixLinesCollapseToThreeEndingInTheLinkAndATapOnItExpands)
{
    ASSERT_EQ(linesAtWidth(kWelcome), 6) << "the welcome text is meant to wrap into six lines";
    show(kWelcome);

    EXPECT_EQ(label->visibleLineCount(), 3);
    EXPECT_TRUE(label->text().endsWith(u"... Read more"_qs)) << label->text().toStdString();
    ASSERT_TRUE(label->collapsedLinkTextRange());
    EXPECT_EQ(*label->collapsedLinkTextRange(), ExpandableLabel::Range(label->text().size() - 9, 9));
    EXPECT_EQ(AttributedTextLayout(*label->collapsedText(), label->font(), width).lineCount(), 3)
        << "the link is on the third line, not pushed past it";
    UiDriver::grab(label.get(), expandableLabelShotPath(u"expandable-collapsed"_qs));

    ASSERT_TRUE(clickRange(label->collapsedLinkTextRange()));
    EXPECT_EQ(delegate.calls, (QStringList{u"willExpand"_qs, u"didExpand"_qs}));
    EXPECT_EQ(delegate.shownAtCall, (QStringList{u"collapsed"_qs, u"expanded"_qs}));
    EXPECT_FALSE(label->collapsed());
    EXPECT_EQ(label->text(), kWelcome);
    relayout();
    EXPECT_EQ(label->visibleLineCount(), 6);
    UiDriver::grab(label.get(), expandableLabelShotPath(u"expandable-expanded"_qs));

    // Without a less link the expanded form has no active link: taps do nothing.
    EXPECT_FALSE(label->expandedLinkTextRange());
    UiDriver::click(label.get(), QPoint(20, 10));
    EXPECT_EQ(delegate.calls.size(), 2);
}

TEST_F(ExpandableLabelTest, TheLessLinkCollapsesOnlyWhenCollapsingIsAllowed)
{
    label->setExpandedAttributedLink(AttributedString(u"Read less"_qs, linkAttributes()));
    show(kWelcome);
    label->setCollapsed(false);
    relayout();
    EXPECT_TRUE(label->text().endsWith(u"  Read less"_qs));
    const auto less = label->expandedLinkTextRange();
    ASSERT_TRUE(less);

    ASSERT_TRUE(clickRange(less));
    EXPECT_EQ(delegate.calls, QStringList{u"didSelect"_qs}) << "shouldCollapse is off by default";
    EXPECT_FALSE(label->collapsed());

    delegate.calls.clear();
    delegate.shownAtCall.clear();
    label->setShouldCollapse(true);
    ASSERT_TRUE(clickRange(less));
    EXPECT_EQ(delegate.calls, (QStringList{u"willCollapse"_qs, u"didCollapse"_qs}));
    EXPECT_EQ(delegate.shownAtCall, (QStringList{u"expanded"_qs, u"collapsed"_qs}));
    EXPECT_TRUE(label->collapsed());
    EXPECT_EQ(label->visibleLineCount(), 3);
    EXPECT_TRUE(label->text().endsWith(u"... Read more"_qs));
}

TEST_F(ExpandableLabelTest, ATapBesideTheLinkIsAPlainTap)
{
    show(kWelcome);
    UiDriver::click(label.get(), QPoint(10, 5));
    EXPECT_EQ(delegate.calls, QStringList{u"didSelect"_qs});
    EXPECT_TRUE(label->collapsed());

    label->setShouldExpand(false);
    clickRange(label->collapsedLinkTextRange());
    EXPECT_EQ(delegate.calls, (QStringList{u"didSelect"_qs, u"didSelect"_qs})) << "expanding is turned off";
    EXPECT_TRUE(label->collapsed());
}

TEST_F(ExpandableLabelTest, TheEdgesOfALineCountAsOnTheLine)
{
    show(kWelcome);
    const auto range = *label->collapsedLinkTextRange();
    const QRectF link = label->rectForRange(range);
    const qreal y = link.center().y();
    const auto atRightEdge = label->characterIndex(QPointF(link.right(), y));
    ASSERT_TRUE(atRightEdge);
    EXPECT_EQ(*atRightEdge, range.first + range.second - 1);
    EXPECT_FALSE(label->characterIndex(QPointF(link.right() + 1, y))) << "beside the line";
    EXPECT_EQ(label->characterIndex(QPointF(0, 5)), 0);
    EXPECT_FALSE(label->characterIndex(QPointF(10, label->heightForWidth(width) + 2))) << "below the text";
}

struct CutCase {
    const char *name;
    ExpandableLabel::TextReplacementType type;
};

class ExpandableLabelCutTest : public ExpandableLabelTest, public ::testing::WithParamInterface<CutCase> {};

// Word mode cuts between words, character mode anywhere; in both the last line keeps the link.
TEST_P(ExpandableLabelCutTest, TheLastLineMakesRoomForTheLink)
{
    label->setTextReplacementType(GetParam().type);
    show(kWelcome);
    const QString shown = label->text();
    ASSERT_TRUE(shown.endsWith(u"... Read more"_qs));
    const QString kept = shown.chopped(13);
    EXPECT_TRUE(kWelcome.startsWith(kept));
    EXPECT_EQ(AttributedTextLayout(*label->collapsedText(), label->font(), width).lineCount(), 3);
    const QChar next = kWelcome.at(kept.size());
    const bool cutInsideAWord = !kept.isEmpty() && kept.back().isLetter() && next.isLetter();
    if (GetParam().type == ExpandableLabel::TextReplacementType::word) {
        EXPECT_FALSE(cutInsideAWord) << kept.toStdString();
    }
    // The link needs more room than the ellipsis and blank it replaces: the line is cut
    // well before its end.
    EXPECT_LT(kept.size(), kWelcome.size());
}

INSTANTIATE_TEST_SUITE_P(Modes, ExpandableLabelCutTest,
                         ::testing::Values(CutCase{"word", ExpandableLabel::TextReplacementType::word},
                                           CutCase{"character", ExpandableLabel::TextReplacementType::character}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ExpandableLabelTest, CharacterModeMayCutInsideAWord)
{
    label->setTextReplacementType(ExpandableLabel::TextReplacementType::character);
    // One long word per line: only a cut inside it leaves room for the link.
    show(u"Supercalifragilisticexpialidocious\nAntidisestablishmentarianism\nPneumonoultramicroscopicsilicovolcano\n"
         u"Floccinaucinihilipilification\nHippopotomonstrosesquippedaliophobia"_qs);
    const QString shown = label->text();
    ASSERT_TRUE(shown.endsWith(u"... Read more"_qs));
    EXPECT_TRUE(shown.contains(u"\nPneumono"_qs));
    EXPECT_FALSE(shown.contains(u"silicovolcano"_qs));
    EXPECT_EQ(label->visibleLineCount(), 3);
    UiDriver::grab(label.get(), expandableLabelShotPath(u"expandable-character-cut"_qs));
}

TEST_F(ExpandableLabelTest, CharacterModeKeepsTheLinkVisibleAfterNarrowLetters)
{
    // The bold link is much wider than the narrow letters it takes the place of: cutting
    // as many letters as the link has would push it onto a fourth, hidden line.
    label->setTextReplacementType(ExpandableLabel::TextReplacementType::character);
    show(u"ill lil fill "_qs.repeated(40));
    ASSERT_TRUE(label->collapsedLinkTextRange());
    EXPECT_EQ(AttributedTextLayout(*label->collapsedText(), label->font(), width).lineCount(), 3);
    const QRectF link = label->rectForRange(*label->collapsedLinkTextRange());
    EXPECT_FALSE(link.isNull()) << "the link is drawn";
    EXPECT_LE(link.right(), width);
    ASSERT_TRUE(clickRange(label->collapsedLinkTextRange()));
    EXPECT_FALSE(label->collapsed());
}

TEST_F(ExpandableLabelTest, ASingleWordLastLineMovesTheLinkToTheLineBefore)
{
    show(u"Ask the facilities team\nfor repairs and rooms\nSupercalifragilistic\nFourth line\nFifth line"_qs);
    EXPECT_EQ(label->visibleLineCount(), 2);
    EXPECT_TRUE(label->text().startsWith(u"Ask the facilities team\nfor repairs and "_qs)) << label->text().toStdString();
    EXPECT_TRUE(label->text().endsWith(u"... Read more"_qs));
    EXPECT_FALSE(label->text().contains(u"Supercalifragilistic"_qs));
}

TEST_F(ExpandableLabelTest, APositionedLessLinkGoesOnALineOfItsOwn)
{
    label->setLessLinkWith(u"Read less"_qs, linkAttributes(), Qt::AlignRight);
    show(kWelcome);
    label->setCollapsed(false);
    relayout();
    EXPECT_TRUE(label->text().endsWith(u"\nRead less"_qs));
    EXPECT_EQ(label->visibleLineCount(), linesAtWidth(kWelcome) + 1);
    const QRectF less = label->rectForRange(*label->expandedLinkTextRange());
    EXPECT_NEAR(less.right(), width, 1.0) << "right-aligned";
    EXPECT_GE(less.top(), label->rectForRange({0, 1}).top() + 5.5 * QFontMetricsF(label->font()).lineSpacing());

    UiDriver::grab(label.get(), expandableLabelShotPath(u"expandable-expanded-less-link"_qs));

    label->setShouldCollapse(true);
    ASSERT_TRUE(clickRange(label->expandedLinkTextRange()));
    EXPECT_EQ(delegate.calls, (QStringList{u"willCollapse"_qs, u"didCollapse"_qs}));
}

TEST_F(ExpandableLabelTest, AShortTextHasNoLinkInEitherForm)
{
    label->setExpandedAttributedLink(AttributedString(u"Read less"_qs, linkAttributes()));
    show(u"Ask us for repairs."_qs);
    EXPECT_EQ(label->text(), u"Ask us for repairs."_qs);
    EXPECT_FALSE(label->collapsedLinkTextRange());
    EXPECT_FALSE(label->expandedLinkTextRange());
    EXPECT_EQ(label->expandedText()->string(), u"Ask us for repairs."_qs);

    UiDriver::click(label.get(), QPoint(10, 5));
    EXPECT_EQ(delegate.calls, QStringList{u"didSelect"_qs});
    label->setCollapsed(false);
    UiDriver::click(label.get(), QPoint(10, 5));
    EXPECT_EQ(delegate.calls, QStringList{u"didSelect"_qs}) << "the expanded form has no link to tap";
}

TEST_F(ExpandableLabelTest, AnEmptyTextEmptiesBothForms)
{
    show(kWelcome);
    label->setText(QString());
    EXPECT_FALSE(label->collapsedText());
    EXPECT_FALSE(label->expandedText());
    EXPECT_FALSE(label->collapsedLinkTextRange());
    EXPECT_EQ(label->text(), QString());
    label->setText(u""_qs);
    EXPECT_FALSE(label->attributedText());
    EXPECT_EQ(label->heightForWidth(width), 0);
}

TEST(ExpandableLabelDefaultsTest, TheDefaultLinkIsABoldMoreAfterAnEllipsis)
{
    Fonts::overrideSystemFonts();
    ExpandableLabel label;
    label.setFont(Fonts::systemFont(16));
    EXPECT_TRUE(label.collapsed());
    EXPECT_TRUE(label.shouldExpand());
    EXPECT_FALSE(label.shouldCollapse());
    EXPECT_EQ(label.textReplacementType(), ExpandableLabel::TextReplacementType::word);
    EXPECT_EQ(label.collapsedAttributedLink().string(), u"More"_qs);
    EXPECT_EQ(Fonts::faceName(label.collapsedAttributedLink().formatAt(0).font()), u"Montserrat-Bold"_qs);
    ASSERT_TRUE(label.ellipsis());
    EXPECT_EQ(label.ellipsis()->string(), u"..."_qs);
    EXPECT_FALSE(label.expandedAttributedLink());

    label.setCollapsedAttributedLink(AttributedString());
    EXPECT_EQ(label.collapsedAttributedLink().string(), u"More"_qs) << "a link is required";
}

TEST(ExpandableLabelDelegateTest, ADestroyedDelegateIsNotCalled)
{
    Fonts::overrideSystemFonts();
    ExpandableLabel label;
    auto delegate = std::make_unique<RecordingDelegate>();
    label.setDelegate(delegate.get());
    label.resize(200, 40);
    label.setText(u"Ask us."_qs);
    label.show();
    delegate.reset();
    EXPECT_EQ(label.delegate(), nullptr);
    UiDriver::click(&label, QPoint(5, 5)); // must not reach the destroyed delegate
}

} // namespace
