#include "site/GlobalVariables.h"

#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The character format of every run of text in a fragment, with the run's text.
QList<QPair<QString, QTextCharFormat>> runs(const QTextDocumentFragment &fragment)
{
    QTextDocument document;
    QTextCursor(&document).insertFragment(fragment);
    QList<QPair<QString, QTextCharFormat>> result;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            result.append({it.fragment().text(), it.fragment().charFormat()});
    return result;
}

TEST(GlobalVariablesTest, HtmlBecomesGreyFourteenPixelTextUnlessItStylesItself)
{
    const auto plain = runs(GlobalVariables::htmlToAttributedString(QStringLiteral("abc")));
    ASSERT_EQ(plain.size(), 1);
    EXPECT_EQ(plain[0].first, QStringLiteral("abc"));
    EXPECT_EQ(plain[0].second.foreground().color(), QColor(0x9E, 0x9D, 0x9E));
    EXPECT_EQ(plain[0].second.font().pixelSize(), 14);
    EXPECT_TRUE(plain[0].second.fontFamilies().toStringList().contains(QStringLiteral("Montserrat")));
    EXPECT_NE(plain[0].second.fontWeight(), QFont::Bold);

    const auto bold = runs(GlobalVariables::htmlToAttributedString(QStringLiteral("x <b>abc</b>")));
    ASSERT_EQ(bold.size(), 2);
    EXPECT_EQ(bold[1].first, QStringLiteral("abc"));
    EXPECT_EQ(bold[1].second.fontWeight(), QFont::Bold);
    EXPECT_EQ(bold[1].second.foreground().color(), QColor(0x9E, 0x9D, 0x9E));

    const auto own = runs(GlobalVariables::htmlToAttributedString(QStringLiteral("<span style=\"color:#ff0000\">r</span>")));
    ASSERT_EQ(own.size(), 1);
    EXPECT_EQ(own[0].second.foreground().color(), QColor(Qt::red));

    EXPECT_TRUE(GlobalVariables::htmlToAttributedString(QString()).toPlainText().isEmpty());
    EXPECT_TRUE(GlobalVariables::htmlToAttributedString(QString()).isEmpty());
}

TEST(GlobalVariablesTest, HtmlTextsKeepMarkupCharactersAndPercentSigns)
{
    // Entities decode; "%1" in the text is the text's own, not a place for anything.
    const QTextDocumentFragment fragment =
        GlobalVariables::htmlToAttributedString(QStringLiteral("5 &lt; 6 &amp; 100%1 %2"));
    EXPECT_EQ(fragment.toPlainText(), QStringLiteral("5 < 6 & 100%1 %2"));
}

TEST(GlobalVariablesTest, TextHeightIsWholeLinesRoundedUp)
{
    QFont font;
    font.setPixelSize(15);
    const QFontMetricsF metrics(font);
    const qreal one = GlobalVariables::textHeight(font, QStringLiteral("Short"), 300);
    EXPECT_EQ(one, std::ceil(metrics.height()));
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
