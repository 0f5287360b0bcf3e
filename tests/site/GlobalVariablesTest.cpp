#include "site/GlobalVariables.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using platform::AttributedString;

QColor colorAt(const AttributedString &text, int i) { return text.formatAt(i).foreground().color(); }

TEST(GlobalVariablesTest, HtmlBecomesGreyFourteenPixelTextUnlessItStylesItself)
{
    const AttributedString plain = GlobalVariables::htmlToAttributedString(QStringLiteral("abc"));
    EXPECT_EQ(plain.string(), QStringLiteral("abc"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(colorAt(plain, i), QColor(0x9E, 0x9D, 0x9E));
        EXPECT_EQ(plain.formatAt(i).font().pixelSize(), 14);
        EXPECT_TRUE(plain.formatAt(i).fontFamilies().toStringList().contains(QStringLiteral("Montserrat")));
        EXPECT_NE(plain.formatAt(i).fontWeight(), QFont::Bold);
    }

    const AttributedString bold = GlobalVariables::htmlToAttributedString(QStringLiteral("x <b>abc</b>"));
    EXPECT_EQ(bold.string(), QStringLiteral("x abc"));
    EXPECT_NE(bold.formatAt(0).fontWeight(), QFont::Bold);
    EXPECT_EQ(bold.formatAt(2).fontWeight(), QFont::Bold);
    EXPECT_EQ(bold.formatAt(4).fontWeight(), QFont::Bold);
    EXPECT_EQ(colorAt(bold, 3), QColor(0x9E, 0x9D, 0x9E));

    const AttributedString own = GlobalVariables::htmlToAttributedString(QStringLiteral("<span style=\"color:#ff0000\">r</span>"));
    EXPECT_EQ(colorAt(own, 0), QColor(Qt::red));

    EXPECT_TRUE(GlobalVariables::htmlToAttributedString(QString()).isEmpty());
}

TEST(GlobalVariablesTest, HtmlStructureBecomesLinesLinksAndNoPlaceholders)
{
    const AttributedString text = GlobalVariables::htmlToAttributedString(
        QStringLiteral("<p>one<br>two</p><p>5 &lt; 6 &amp; 100%1 <a href=\"https://desk.example.com/kb/1\">link</a>"
                       "<img src=\"/i.png\"></p><p align=\"center\">mid</p>"));
    // "%1" in the text is the text's own, not a place for anything.
    EXPECT_EQ(text.string(), QStringLiteral("one\ntwo\n5 < 6 & 100%1 link\nmid"));
    const int link = int(text.string().indexOf(QStringLiteral("link")));
    EXPECT_TRUE(text.formatAt(link).isAnchor());
    EXPECT_EQ(text.formatAt(link).anchorHref(), QStringLiteral("https://desk.example.com/kb/1"));
    EXPECT_FALSE(text.formatAt(0).isAnchor());
    const int mid = int(text.string().indexOf(QStringLiteral("mid")));
    EXPECT_EQ(text.formatAt(mid).property(AttributedString::ParagraphAlignment).toInt(), int(Qt::AlignHCenter));
    EXPECT_FALSE(text.formatAt(0).hasProperty(AttributedString::ParagraphAlignment));
}

TEST(GlobalVariablesTest, TextHeightIsWholeLinesRoundedUp)
{
    QFont font;
    font.setPixelSize(15);
    const QFontMetricsF metrics(font);
    const qreal one = GlobalVariables::textHeight(font, QStringLiteral("Short"), 300);
    EXPECT_EQ(one, std::ceil(metrics.lineSpacing()));
    EXPECT_EQ(one, std::ceil(one));

    const QString longer = QStringLiteral("A text long enough to wrap in a narrow box");
    const qreal narrow = GlobalVariables::textHeight(font, longer + u' ' + longer, 60);
    EXPECT_GE(narrow, 2 * metrics.height());
    // A single word wider than the box is broken, not left to overflow on one line.
    EXPECT_GE(GlobalVariables::textHeight(font, QStringLiteral("Supercalifragilisticexpialidocious"), 40),
              2 * metrics.height());
    EXPECT_GE(GlobalVariables::textHeight(font, QStringLiteral("one\ntwo"), 300), 2 * metrics.height());
    EXPECT_EQ(GlobalVariables::textHeight(font, QString(), 300), 0);
}

TEST(GlobalVariablesTest, ComposedCharactersCountOnceEach)
{
    struct Case {
        const char *what;
        QString text;
        int count;
    };
    const QList<Case> cases = {
        {"plain letters", QStringLiteral("abc"), 3},
        {"e with a combining accent", QString::fromUtf16(u"e\u0301"), 1},
        {"a flag of two regional indicators", QString::fromUtf16(u"\U0001F1EB\U0001F1F7"), 1},
        {"a surrogate pair", QString::fromUtf16(u"\U0001F600"), 1},
        {"a family joined by zero-width joiners", QString::fromUtf16(u"\U0001F468\u200D\U0001F469\u200D\U0001F467"), 1},
        {"mixed", QString::fromUtf16(u"a\U0001F600e\u0301!"), 4},
        {"empty", QString(), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GlobalVariables::composedCharacterCount(c.text), c.count) << c.what;
}

} // namespace
