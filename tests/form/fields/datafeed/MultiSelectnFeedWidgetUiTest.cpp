#include "session/RestSiteTest.h"
#include "support/JsonText.h"
#include "support/UiDriver.h"

#include "form/engine/FieldViewMakers.h"
#include "form/fields/FieldChrome.h"
#include "form/fields/choice/ChipArea.h"
#include "form/fields/datafeed/MultiSelectnFeed.h"
#include "form/fields/datafeed/MultiSelectnFeedWidget.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Fonts.h"
#include "ui/ChipCollectionViewCell.h"
#include "ui/HeightAnimation.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <memory>

namespace {

using platform::AttributedString;
using platform::Json;
using testsite::Reply;

constexpr const char *kMultiSelectnFeedWidgetOptionsPath = "/rest/nfeed/3.0/nFeed/field/input/options";

// A rich label in the system font of 16 whose lines are lineHeight high, as the add-on's
// rendered labels are drawn.
AttributedString rich(const QString &text, int lineHeight)
{
    QTextCharFormat format = AttributedString::attributes(platform::Fonts::systemFont(16), Qt::white);
    format.setProperty(AttributedString::LineHeight, qreal(lineHeight));
    return AttributedString(text, format);
}

int widthIn(const QFont &font, const QString &text) { return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text))); }

// Words until the text is wider than a line of 240 yet narrower than one of 300.
QString textBetween240And300(const QFont &font)
{
    QString text = QStringLiteral("Suite");
    while (widthIn(font, text) < 255)
        text += QStringLiteral(" suite");
    EXPECT_LT(widthIn(font, text), 290);
    return text;
}

TEST(MultiSelectnFeedChipSizeTest, ChipsAtWidth300FollowTheirLabelsOwnWidthAndTheWrappedHeightRule)
{
    const ChipArea::Sizing sizing; // the data-feed field's rule
    const QFont plainFont = platform::Fonts::systemFont(18);
    const QFont richFont = platform::Fonts::systemFont(16);
    const QString wide = textBetween240And300(richFont);
    const QString office = QStringLiteral("Office");
    const QString tags = QStringLiteral("Tags");
    struct Case {
        const char *name;
        ChipArea::Label label;
        QSize expected;
    };
    const Case cases[] = {
        {"short rich text at its own width, measured 20 high", {office, rich(office, 20)}, {widthIn(richFont, office) + 60, 34}},
        {"measured 34 high", {office, rich(office, 34)}, {widthIn(richFont, office) + 60, 54}},
        {"measured 40 high", {office, rich(office, 40)}, {widthIn(richFont, office) + 60, 60}},
        // Wrapped at 300 it would stay on one line (34 high); at 240 it takes two of 20.
        {"rich text too wide: the area's width, wrapped at 240", {wide, rich(wide, 20)}, {300, 60}},
        {"plain text in the system font of 18", {tags, std::nullopt}, {widthIn(plainFont, tags) + 60, 34}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChipArea::chipSize(sizing, c.label, 300), c.expected) << c.name;

    // Plain text is measured in 18 whatever its label shows: the same words wrap sooner.
    const QString plainWide = textBetween240And300(plainFont);
    const QSize plain = ChipArea::chipSize(sizing, ChipArea::Label{plainWide, std::nullopt}, 300);
    EXPECT_EQ(plain.width(), 300);
    EXPECT_GT(plain.height(), 34) << "wrapped at 240, two lines";
}

// The data-feed several-choice row on screen, loading from the fake site over loopback.
class MultiSelectnFeedWidgetUiTest : public RestSiteTest {
protected:
    void SetUp() override
    {
        RestSiteTest::SetUp();
        platform::Animations::setEnabled(false);
        storeSite(serverUrl());
    }

    void TearDown() override
    {
        widget.reset();
        record.reset();
        platform::Animations::setEnabled(false);
        RestSiteTest::TearDown();
    }

    void show(const char *widgetType, const char *reply)
    {
        FieldViewMakers::Request request;
        request.kind = QStringLiteral("nFeedmultiSelect");
        request.fieldId = QStringLiteral("customfield_1");
        request.field = parsed(std::string(R"({"fieldId":"customfield_1","label":"Software",)")
                               + R"("nFeedData":{"widgetConfiguration":{"widgetType":")" + widgetType
                               + R"("},"directParentIds":[]}})");
        record = std::make_unique<MultiSelectnFeed>(request);
        record->selection = [this](const Json &value) { reports.append(value); };
        widget.reset(qobject_cast<MultiSelectnFeedWidget *>(record->makeWidget()));
        widget->resize(390, 120);
        widget->show();
        site.script("POST", kMultiSelectnFeedWidgetOptionsPath, Reply::json(reply), 1);
        std::optional<bool> done;
        record->nFeedOptionApiWithNFeedStringFieldsValues(std::nullopt, [&done](bool ok) { done = ok; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return done.has_value(); }, 10000));
        ASSERT_TRUE(*done);
        QCoreApplication::processEvents();
    }

    std::unique_ptr<MultiSelectnFeed> record;
    std::unique_ptr<MultiSelectnFeedWidget> widget;
    QList<Json> reports;
};

TEST_F(MultiSelectnFeedWidgetUiTest, CheckBoxChipsShowTheirRenderedLabelAtItsOwnWidthAndSelectChipsStayPlain)
{
    show("CHECKBOX", R"({"options":[{"id":"A","values":["<a href=\"/kb/office\">Office</a> suite"],"isSelected":true}]})");
    ASSERT_EQ(widget->chips().size(), 1);
    ChipCollectionViewCell *chip = widget->chips().first();
    EXPECT_TRUE(chip->isAccented()) << "white text is drawn on the accent colour";
    EXPECT_EQ(chip->labelTitle()->textFormat(), Qt::RichText);
    const QString html = chip->labelTitle()->text();
    EXPECT_TRUE(html.contains(serverUrl() + QStringLiteral("/kb/office"))) << "the link stays: " << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("color:#ffffff"))) << html.toStdString();
    EXPECT_EQ(chip->buttonRemove()->accessibleDescription(), QStringLiteral("Office suite"));
    const AttributedString &shown = *record->checkedValues.first().attributedString;
    EXPECT_EQ(chip->size(), ChipArea::chipSize(ChipArea::Sizing{}, shown, widget->chipArea()->width()));
    EXPECT_NE(chip->width(), ChipArea::chipSize(ChipArea::Sizing{}, shown.string(), widget->chipArea()->width()).width())
        << "measured in its own fonts, not as plain text in 18";

    show("SELECT", R"({"options":[{"id":"A","values":["<b>Office</b>"],"isSelected":true}]})");
    ASSERT_EQ(widget->chips().size(), 1);
    EXPECT_FALSE(widget->chips().first()->isAccented());
    EXPECT_EQ(widget->chips().first()->labelTitle()->text(), QStringLiteral("<b>Office</b>"));
}

TEST_F(MultiSelectnFeedWidgetUiTest, RemovingTheLastChipShrinksTheAreaToNothingOverHalfASecondAndReportsNone)
{
    platform::Animations::setEnabled(true);
    show("SELECT", R"({"options":[{"id":"A","values":["Alpha"],"isSelected":true},)"
                   R"({"id":"B","values":["Beta"],"isSelected":true}]})");
    ChipArea *area = widget->chipArea();
    services->clock().advance(HeightAnimation::durationMs);
    const int tall = area->height();
    ASSERT_GE(tall, 34);
    EXPECT_EQ(widget->chrome()->labelTitleTop(), FieldChrome::filledTitleTop);

    reports.clear();
    while (!widget->chips().isEmpty())
        ASSERT_TRUE(UiDriver::click(widget->chips().first()->buttonRemove()));
    EXPECT_EQ(area->contentHeight(), 0);
    EXPECT_EQ(area->height(), tall) << "the area does not jump";
    services->clock().advance(HeightAnimation::durationMs / 2);
    EXPECT_LT(area->height(), tall);
    EXPECT_GT(area->height(), 0);
    services->clock().advance(HeightAnimation::durationMs / 2);
    EXPECT_EQ(area->height(), 0);
    EXPECT_FALSE(area->heightAnimation()->isRunning());
    EXPECT_FALSE(area->isVisible()) << "gone once shrunk away";
    EXPECT_EQ(widget->chrome()->labelTitleTop(), FieldChrome::emptyTitleTop);
    EXPECT_EQ(widget->chrome()->labelTitle()->font().pixelSize(), 16);
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_EQ(reports.last().toText(), QStringLiteral("[]"));
}

} // namespace
