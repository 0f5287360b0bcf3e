#include <gtest/gtest.h>

#include "support/QtPrinters.h"
#include "platform/ui/AttributedString.h"

using platform::AttributedString;

namespace {

QTextCharFormat colour(Qt::GlobalColor c)
{
    QTextCharFormat f;
    f.setForeground(QColor(c));
    return f;
}

// "plain " then "red" then " blue": the attributes of each character, as a letter.
QString shape(const AttributedString &s)
{
    QString out;
    for (int i = 0; i < s.length(); ++i) {
        const QTextCharFormat f = s.formatAt(i);
        out += !f.hasProperty(QTextFormat::ForegroundBrush) ? u'.'
             : f.foreground().color() == QColor(Qt::red)    ? u'r'
                                                            : u'b';
    }
    return out;
}

AttributedString sample()
{
    AttributedString s(u"plain "_qs);
    s.append(u"red"_qs, colour(Qt::red));
    s.append(u" blue"_qs, colour(Qt::blue));
    return s;
}

TEST(AttributedStringTest, EditsKeepEachCharactersAttributes)
{
    const AttributedString s = sample();
    EXPECT_EQ(shape(s), u"......rrrbbbbb"_qs);

    EXPECT_EQ(s.mid(4, 6).string(), u"n red "_qs);
    EXPECT_EQ(shape(s.mid(4, 6)), u"..rrrb"_qs);
    EXPECT_EQ(shape(s.mid(12)), u"bb"_qs);
    EXPECT_TRUE(s.mid(20).isEmpty()) << "a start past the end gives nothing";

    AttributedString cut = s;
    cut.replace(7, 100, AttributedString(u"... more"_qs, colour(Qt::blue)));
    EXPECT_EQ(cut.string(), u"plain r... more"_qs);
    EXPECT_EQ(shape(cut), u"......rbbbbbbbb"_qs);

    AttributedString merged = s;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    merged.mergeFormat(5, 3, bold);
    EXPECT_EQ(shape(merged), shape(s)) << "merging adds, it does not replace colours";
    EXPECT_EQ(merged.formatAt(6).fontWeight(), QFont::Bold);
    EXPECT_NE(merged.formatAt(8).fontWeight(), QFont::Bold);

    AttributedString set = s;
    set.setFormat(0, 100, colour(Qt::red));
    EXPECT_EQ(shape(set), u"rrrrrrrrrrrrrr"_qs);
    EXPECT_EQ(set.formats().size(), 1) << "equal neighbours make one run";
    EXPECT_EQ(set, AttributedString(s.string(), colour(Qt::red)));
}

TEST(AttributedStringTest, ATitlesLookIsItsFirstCharactersOrTheLabelsOwn)
{
    QFont bold;
    bold.setPointSize(17);
    bold.setBold(true);
    const QFont fallback;
    const AttributedString whole(u"Share"_qs, AttributedString::attributes(bold, Qt::red));
    AttributedString tail(u"plain "_qs);
    tail.append(u"red"_qs, AttributedString::attributes(bold, Qt::red));
    struct Case {
        const char *what;
        AttributedString title;
        QFont font;
        std::optional<QColor> color;
    };
    for (const Case &c : {Case{"one look for the whole text", whole, bold, QColor(Qt::red)},
                          Case{"a first character without attributes", tail, fallback, std::nullopt},
                          Case{"an empty text", AttributedString(QString(), AttributedString::attributes(bold, Qt::red)),
                               fallback, std::nullopt}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.title.font(fallback), c.font);
        EXPECT_EQ(c.title.hasColor(), c.color.has_value());
        EXPECT_EQ(c.title.color(Qt::green), c.color.value_or(QColor(Qt::green)));
    }
}

} // namespace
