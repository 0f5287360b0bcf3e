#include "session/RestSiteTest.h"
#include "support/UiDriver.h"

#include "form/engine/FieldViewMakers.h"
#include "form/fields/FieldChrome.h"
#include "form/fields/datafeed/SingleSelectnFeed.h"
#include "form/fields/datafeed/SingleSelectnFeedWidget.h"
#include "platform/ui/ActivityIndicator.h"

#include <QLabel>
#include <QPushButton>

#include <memory>

namespace {

using platform::Json;
using testsite::Reply;

// The row of a data-feed single-choice field as the user sees it while it loads and after.
class SingleSelectnFeedUiTest : public RestSiteTest {
protected:
    void SetUp() override
    {
        RestSiteTest::SetUp();
        storeSite(serverUrl());
        FieldViewMakers::Request request;
        request.kind = QStringLiteral("nFeedsingleSelect");
        request.fieldId = QStringLiteral("customfield_1");
        bool ok = false;
        request.field = Json::parse(R"({"fieldId":"customfield_1","label":"Country",
            "nFeedData":{"widgetConfiguration":{"widgetType":"SELECT"},"directParentIds":[]}})", &ok);
        record = std::make_unique<SingleSelectnFeed>(request);
        record->action = [this](bool) { ++opened; };
        widget.reset(qobject_cast<SingleSelectnFeedWidget *>(record->makeWidget()));
        widget->resize(390, 80);
        widget->show();
    }

    std::unique_ptr<SingleSelectnFeed> record;
    std::unique_ptr<SingleSelectnFeedWidget> widget;
    int opened = 0;
};

TEST_F(SingleSelectnFeedUiTest, WhileLoadingTheRowSpinsAndTakesNoTapsThenShowsTheChoice)
{
    Reply slow = Reply::json(R"({"options":[{"id":"FR","values":["France"],"isSelected":true}]})");
    slow.delayMs = 300;
    site.script("POST", "/rest/nfeed/3.0/nFeed/field/input/options", slow, 1);
    bool done = false;
    record->nFeedOptionApiWithNFeedStringFieldsValues(std::nullopt, [&done](bool) { done = true; });

    QPushButton *accessory = widget->chrome()->buttonAccessorie();
    EXPECT_TRUE(widget->loadingIndicator()->isAnimating());
    EXPECT_FALSE(accessory->isEnabled());
    UiDriver::click(widget.get());
    EXPECT_EQ(opened, 0);

    ASSERT_TRUE(UiDriver::waitUntil([&] { return done; }));
    EXPECT_FALSE(widget->loadingIndicator()->isAnimating());
    EXPECT_TRUE(accessory->isEnabled());
    EXPECT_EQ(widget->textViewValue()->text(), QStringLiteral("France"));
    EXPECT_TRUE(widget->chrome()->isFilledStyle());

    // A tap opens the list; the accessory of a filled field clears it.
    ASSERT_TRUE(UiDriver::click(widget->chrome()->labelTitle()));
    EXPECT_EQ(opened, 1);
    ASSERT_TRUE(UiDriver::click(accessory));
    EXPECT_FALSE(widget->chrome()->isFilledStyle());
    EXPECT_EQ(record->value(), Json());
}

} // namespace
