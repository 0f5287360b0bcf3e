#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "support/QtPrinters.h"
#include "support/UiDriver.h"
#include "platform/ui/AttributedTextLayout.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "ui/ReadMoreTextView.h"

using platform::AttributedString;
using platform::AttributedTextLayout;
using platform::Fonts;

namespace {

const QString kDescription = u"Ask for a new laptop, a second screen or any other piece of hardware you need for "
                             u"your work. Tell us what it is for and when you need it, and add the cost centre "
                             u"that pays for it. Orders placed by noon go out today."_qs;

QString readMoreTextViewShotPath(const QString &name)
{
    return QCoreApplication::applicationDirPath() + u"/ui-shots/"_qs + name + u".png"_qs;
}

AttributedString toggle(const QString &text)
{
    QTextCharFormat f;
    f.setFont(Fonts::named(u"Montserrat-Bold"_qs, 14), QTextCharFormat::FontPropertiesAll);
    f.setForeground(platform::NamedColors::color(u"DescriptionTextColor"_qs));
    return AttributedString(text, f);
}

// Set up as the request-type screens do: no insets, three lines, trimmed, the app's
// bold toggles, and a holder that counts the height changes it is told about.
class ReadMoreTextViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Fonts::overrideSystemFonts();
        view = std::make_unique<ReadMoreTextView>();
        view->setTextFont(Fonts::systemFont(14));
        view->setTextContainerInset({});
        view->setLineFragmentPadding(0);
        view->setMaximumNumberOfLines(3);
        view->setShouldTrim(true);
        view->setAttributedReadMoreText(toggle(u"... Read more"_qs));
        view->setAttributedReadLessText(toggle(u" Read less"_qs));
        view->setOnSizeChange([this](ReadMoreTextView *v) {
            ++sizeChanges;
            v->resize(v->width(), v->intrinsicHeight());
        });
        view->resize(width, 40);
    }

    void show(const QString &text)
    {
        view->setText(text);
        view->setNeedsUpdateTrim();
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        settle();
    }

    void settle()
    {
        QCoreApplication::processEvents();
        view->layoutIfNeeded();
    }

    int linesOfFullText(int atWidth) const
    {
        return AttributedTextLayout(*view->originalAttributedText(), view->textFont(), atWidth).lineCount();
    }

    QStringList fullLines(int atWidth) const
    {
        const AttributedTextLayout layout(*view->originalAttributedText(), view->textFont(), atWidth);
        QStringList out;
        for (const auto &l : layout.lines())
            out << view->originalAttributedText()->string().mid(l.start, l.length);
        return out;
    }

    int lineHeight() const { return qCeil(QFontMetricsF(view->textFont()).lineSpacing()); }

    const int width = 320;
    std::unique_ptr<ReadMoreTextView> view;
    int sizeChanges = 0;
};

TEST_F(ReadMoreTextViewTest, FiveLinesShowThreeWithTheToggleAtTheEndOfTheThird)
{
    show(kDescription);
    ASSERT_EQ(linesOfFullText(width), 5) << "the description is meant to wrap into five lines: "
                                         << fullLines(width).join(u'|').toStdString();

    EXPECT_TRUE(view->shouldTrim());
    EXPECT_EQ(view->visibleLineCount(), 3);
    EXPECT_TRUE(view->text().endsWith(u"... Read more"_qs)) << view->text().toStdString();
    EXPECT_TRUE(kDescription.startsWith(view->text().chopped(13))) << "the shown text is the start of the full one";
    EXPECT_EQ(view->height(), view->intrinsicHeight());

    const QRectF more = view->readMoreToggleRect();
    const qreal toggleWidth = AttributedTextLayout(toggle(u"... Read more"_qs), view->textFont(), width)
                                  .boundingRect(0, 13).width();
    EXPECT_GE(more.top(), 2 * lineHeight() - 1) << "on the third line";
    EXPECT_LT(more.bottom(), 3 * lineHeight() + 1);
    EXPECT_LE(more.right(), width) << "inside the line";
    EXPECT_GT(more.left(), width - toggleWidth - 3 * QFontMetricsF(view->textFont()).maxWidth())
        << "at the end of the line, not earlier";
    EXPECT_EQ(sizeChanges, 1) << "the first trim reports the trimmed height";
    UiDriver::grab(view.get(), readMoreTextViewShotPath(u"readmore-trimmed"_qs));
}

TEST_F(ReadMoreTextViewTest, TheTogglesSwitchBetweenThreeLinesAndTheWholeText)
{
    show(kDescription);
    const int trimmedHeight = view->height();
    sizeChanges = 0;

    ASSERT_TRUE(UiDriver::click(view.get(), view->readMoreToggleRect().center().toPoint()));
    settle();
    EXPECT_FALSE(view->shouldTrim());
    EXPECT_EQ(view->text(), kDescription + u" Read less"_qs);
    EXPECT_GE(view->visibleLineCount(), 5);
    EXPECT_EQ(sizeChanges, 1) << "one change of height, one call";
    EXPECT_GT(view->height(), trimmedHeight);
    UiDriver::grab(view.get(), readMoreTextViewShotPath(u"readmore-full"_qs));

    // Relayouts that keep the height stay quiet.
    view->setNeedsLayout();
    settle();
    view->resize(width, view->height());
    settle();
    EXPECT_EQ(sizeChanges, 1);

    // The read-less toggle is the last text of the view: its tap area reaches past the end.
    const QRectF less = view->readLessToggleRect();
    ASSERT_FALSE(less.isNull());
    ASSERT_TRUE(UiDriver::click(view.get(), QPointF(less.right() - 1, less.center().y()).toPoint()));
    settle();
    EXPECT_TRUE(view->shouldTrim());
    EXPECT_EQ(view->visibleLineCount(), 3);
    EXPECT_TRUE(view->text().endsWith(u"... Read more"_qs));
    EXPECT_EQ(view->height(), trimmedHeight);
    EXPECT_EQ(sizeChanges, 2);
}

TEST_F(ReadMoreTextViewTest, ATextThatFitsHasNoToggleAndTapsChangeNothing)
{
    show(u"Ask for a new laptop or a second screen."_qs);
    EXPECT_EQ(view->visibleLineCount(), 1);
    EXPECT_EQ(view->text(), u"Ask for a new laptop or a second screen."_qs);
    EXPECT_TRUE(view->readMoreToggleRect().isNull());
    EXPECT_EQ(sizeChanges, 0) << "no cut, no size notification";

    for (const QPoint at : {QPoint(10, 8), QPoint(width - 5, 8), QPoint(width / 2, view->height() - 1)}) {
        UiDriver::click(view.get(), at);
        settle();
        EXPECT_TRUE(view->shouldTrim());
        EXPECT_EQ(view->text(), u"Ask for a new laptop or a second screen."_qs);
    }
}

TEST_F(ReadMoreTextViewTest, PaddingWidensTheTapAreaOfAToggle)
{
    show(kDescription);
    const QRectF more = view->readMoreToggleRect();
    const QPoint below(qRound(more.center().x()), qCeil(more.bottom()) + 4);
    view->resize(width, view->height() + 20);
    settle();

    UiDriver::click(view.get(), below);
    settle();
    EXPECT_TRUE(view->shouldTrim()) << "below the toggle, without padding";

    view->setReadMoreTextPadding(QMarginsF(0, 3, 0, 3));
    UiDriver::click(view.get(), below);
    settle();
    EXPECT_FALSE(view->shouldTrim()) << "inside the padded area";
}

TEST_F(ReadMoreTextViewTest, TurningTrimmingOffAndOnRestoresTheLineLimit)
{
    show(kDescription);
    view->setShouldTrim(false);
    EXPECT_EQ(view->maximumNumberOfLines(), 0);
    settle();
    EXPECT_GE(view->visibleLineCount(), 5);
    view->setShouldTrim(true);
    EXPECT_EQ(view->maximumNumberOfLines(), 3);
    settle();
    EXPECT_EQ(view->visibleLineCount(), 3);
}

TEST_F(ReadMoreTextViewTest, TheCutIsStableForATextAndFollowsTheWidth)
{
    show(kDescription);
    const QString first = view->text();
    view->setText(kDescription);
    view->setNeedsUpdateTrim();
    settle();
    EXPECT_EQ(view->text(), first) << "the same text gives the same cut";

    view->resize(220, view->height());
    view->setNeedsUpdateTrim();
    settle();
    EXPECT_EQ(view->visibleLineCount(), 3);
    EXPECT_TRUE(view->text().endsWith(u"... Read more"_qs));
    EXPECT_LT(view->text().size(), first.size()) << "a narrower view cuts earlier";
    EXPECT_LE(view->readMoreToggleRect().right(), 220);
}

TEST_F(ReadMoreTextViewTest, WithoutAReadMoreToggleTheWholeTextShows)
{
    view->setAttributedReadMoreText(std::nullopt);
    show(kDescription);
    EXPECT_FALSE(view->shouldTrim());
    EXPECT_EQ(view->text(), kDescription + u" Read less"_qs);
}

TEST(ReadMoreTextViewDefaultsTest, TheDefaultToggleIsAGreyMoreInTheViewsFont)
{
    Fonts::overrideSystemFonts();
    ReadMoreTextView view;
    EXPECT_FALSE(view.shouldTrim());
    EXPECT_EQ(view.maximumNumberOfLines(), 0);
    ASSERT_TRUE(view.attributedReadMoreText());
    EXPECT_EQ(view.readMoreText(), u"... more"_qs);
    EXPECT_FALSE(view.attributedReadLessText());
    const QTextCharFormat more = view.attributedReadMoreText()->formatAt(4);
    EXPECT_EQ(more.foreground().color(), QColor(Qt::lightGray));
    EXPECT_EQ(Fonts::faceName(more.font()), u"Montserrat-Regular"_qs);
    EXPECT_EQ(more.font().pixelSize(), 14);
}

// A row of a list whose description is a trimmed view.
class DescriptionRows : public platform::TableViewDataSource, public platform::TableViewDelegate {
public:
    QStringList log;
    QPointer<ReadMoreTextView> description;

    int numberOfRows(platform::TableView *, int) override { return 1; }
    QWidget *cellForRow(platform::TableView *, const platform::IndexPath &) override
    {
        auto *cell = new platform::TableViewCell;
        auto *layout = new QVBoxLayout(cell->contentView());
        layout->setContentsMargins(16, 8, 16, 8);
        description = new ReadMoreTextView;
        description->setTextContainerInset({});
        description->setLineFragmentPadding(0);
        description->setMaximumNumberOfLines(3);
        description->setShouldTrim(true);
        description->setAttributedReadMoreText(toggle(u"... Read more"_qs));
        AttributedString text(u"Read the "_qs);
        QTextCharFormat link;
        link.setAnchor(true);
        link.setAnchorHref(u"https://example.test/hardware"_qs);
        link.setForeground(platform::NamedColors::color(u"LinkColor"_qs));
        text.append(u"hardware policy"_qs, link);
        text.append(u" first. "_qs + kDescription);
        description->setAttributedText(text);
        description->setNeedsUpdateTrim();
        layout->addWidget(description);
        return cell;
    }
    void didSelectRow(platform::TableView *, const platform::IndexPath &p) override
    {
        log << u"didSelect %1"_qs.arg(p.row);
    }
};

TEST(ReadMoreTextViewInListTest, PlainTextPassesTheTapToTheRowAndALinkKeepsIt)
{
    Fonts::overrideSystemFonts();
    DescriptionRows rows;
    platform::TableView table;
    table.setDataSource(&rows);
    table.setDelegate(&rows);
    table.resize(360, 400);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    table.reloadData();
    ASSERT_TRUE(UiDriver::waitUntil([&] { return rows.description && rows.description->isVisible(); }));
    ReadMoreTextView *view = rows.description;
    QCoreApplication::processEvents();
    view->layoutIfNeeded();
    ASSERT_TRUE(view->text().endsWith(u"... Read more"_qs));
    QSignalSpy links(view, &ReadMoreTextView::linkActivated);

    // "Read the " is plain text.
    ASSERT_TRUE(UiDriver::click(view, QPoint(4, 6)));
    EXPECT_EQ(rows.log, QStringList{u"didSelect 0"_qs});
    EXPECT_TRUE(view->shouldTrim());

    // The link follows on the first line.
    const auto layout = std::make_unique<AttributedTextLayout>(view->attributedText(), view->textFont(),
                                                               view->width(), 3);
    const QRectF linkRect = layout->boundingRect(12, 1);
    ASSERT_FALSE(linkRect.isNull());
    ASSERT_TRUE(UiDriver::click(view, linkRect.center().toPoint()));
    ASSERT_EQ(links.count(), 1);
    EXPECT_EQ(links.first().first().toString(), u"https://example.test/hardware"_qs);
    EXPECT_EQ(rows.log.size(), 1) << "a tap on a link does not select the row";
    EXPECT_TRUE(view->shouldTrim());
    UiDriver::grab(&table, readMoreTextViewShotPath(u"readmore-in-list"_qs));
}

} // namespace

TEST_F(ReadMoreTextViewTest, ACutMadeAtAnotherWidthIsMadeAgainFromTheWholeText)
{
    // Cut first at the width of a view its holder has not laid out yet.
    view->resize(90, 40);
    show(kDescription);
    const QString narrow = view->text();
    ASSERT_TRUE(narrow.endsWith(u"... Read more"_qs));
    const int reportsBefore = sizeChanges;

    view->resize(width, view->height());
    settle();
    EXPECT_EQ(view->visibleLineCount(), 3);
    EXPECT_TRUE(view->text().endsWith(u"... Read more"_qs));
    EXPECT_GT(view->text().size(), narrow.size()) << "the wider cut shows more of the text";
    EXPECT_GT(sizeChanges, reportsBefore) << "the holder measures the new cut";

    // Wide enough for the whole text: no toggle, and the holder hears of it.
    view->resize(4000, view->height());
    settle();
    EXPECT_EQ(view->text(), kDescription);
}
