#include "CreateScreenFixture.h"

#include "form/fields/FieldChrome.h"
#include "form/fields/choice/LabelPickerPopUp.h"
#include "form/fields/choice/LabelPickerWidget.h"
#include "ui/ChipCollectionViewCell.h"

#include <QLabel>

namespace {

using platform::Json;

// The demo site's room bookings carry a labels field with a default.
class CreateFieldsLabelsUiTest : public CreateScreenFixture {
protected:
    void SetUp() override
    {
        CreateScreenFixture::SetUp();
        portal = QStringLiteral("3");
        requestType = QStringLiteral("32");
    }

    // The field's list of suggestions, opened from its title and loaded, in the top alert.
    LabelPickerPopUp *openList(LabelPickerWidget *row)
    {
        if (!UiDriver::click(row->chrome()->labelTitle()) || !waitAlert())
            return nullptr;
        auto *list = qobject_cast<LabelPickerPopUp *>(alert()->contentViewController());
        if (!list || !QTest::qWaitFor([&] { return list->tableView() && !list->isLoading(); }))
            return nullptr;
        return list;
    }
};

TEST_F(CreateFieldsLabelsUiTest, TheFormsLabelsFieldSendsItsDefaultAndListsTheSitesSuggestions)
{
    CreateFields *screen = open();
    countBuilds(screen);
    ASSERT_TRUE(waitBuilt(screen));
    EXPECT_EQ(rowIds(screen), (QStringList{u"summary"_qs, u"labels"_qs, u"description"_qs}));
    const CreateFunc &engine = *screen->commonCreateFunc;
    // The default goes into both bodies before anyone touches the field.
    EXPECT_EQ(engine.dictionary["labels"], Json::parse(R"(["meeting-room"])"));
    EXPECT_EQ(engine.paramArrayWithWebApi["labels"], Json::parse(R"(["meeting-room"])"));

    auto *row = UiDriver::findByName<LabelPickerWidget>(screen->scrollView->viewport(), u"labels"_qs);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->chips().size(), 1);
    EXPECT_EQ(row->chips().at(0)->labelTitle()->text(), u"meeting-room"_qs);

    site.clearRequests();
    LabelPickerPopUp *list = openList(row);
    ASSERT_NE(list, nullptr);
    const auto asked = site.requestsTo("/servicedesk/customershim/rest/api/1.0/labels/suggest");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.front().query, "query=");
    EXPECT_EQ(list->tableView()->numberOfRows(0), 14);
    EXPECT_EQ(list->checkedValues.size(), 1) << "the chip opens ticked";
}

// A suggestion the site gives only as HTML is offered and sent by the text its row and chip
// show; one with no readable text is not offered at all.
TEST_F(CreateFieldsLabelsUiTest, ALabelKnownOnlyByItsHtmlIsSentAsItsChipShowsIt)
{
    site.script("GET", "/servicedesk/customershim/rest/api/1.0/labels/suggest",
                testsite::Reply::json(R"({"suggestions":[{"html":"<b>net</b>work"},{"html":"<b></b>","label":""}]})"), 1);
    CreateFields *screen = open();
    countBuilds(screen);
    ASSERT_TRUE(waitBuilt(screen));
    auto *row = UiDriver::findByName<LabelPickerWidget>(screen->scrollView->viewport(), u"labels"_qs);
    ASSERT_NE(row, nullptr);
    LabelPickerPopUp *list = openList(row);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->tableView()->numberOfRows(0), 1) << "the suggestion without any text is not offered";
    ASSERT_TRUE(UiDriver::click(list->tableView()->cellForRow({0, 0})));
    ASSERT_TRUE(alert()->triggerAction(text("select")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return alert() == nullptr; }));

    ASSERT_EQ(row->chips().size(), 2);
    EXPECT_EQ(row->chips().at(1)->labelTitle()->text(), u"network"_qs);
    const CreateFunc &engine = *screen->commonCreateFunc;
    EXPECT_EQ(engine.dictionary["labels"], Json::parse(R"(["meeting-room","network"])"));
    EXPECT_EQ(engine.paramArrayWithWebApi["labels"], Json::parse(R"(["meeting-room","network"])"));
}

} // namespace
