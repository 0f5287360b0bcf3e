#include "PeoplePickerFixture.h"

#include "form/fields/FieldChrome.h"
#include "platform/ui/Fonts.h"
#include "ui/CustomImageView.h"

#include <QFontMetricsF>
#include <QToolButton>

#include <cmath>

namespace {

using platform::Json;

class UserPickerUiTest : public PeoplePickerFixture {};

TEST_F(UserPickerUiTest, TheFirstLoadShowsTheDefaultsOrTheKeptChoiceAndReportsOnlyAList)
{
    const char *twoDefaults = R"({"fieldId":"customfield_5","label":"Watchers","name":"watchers","defaultList":[
        {"id":"jsmith","displayName":"John Smith","avatar":"http://a/x.png","avatarUrls":{"24x24":"http://b/y"}},
        {"accountId":"acc-2","value":"Jane by value","avatarUrls":{"24x24":"http://b/y?size=small"}}]})";
    UserPickerDataHolder kept;
    kept.Id = u"rd.lab"_qs;
    kept.displayName = u"R&D Lab"_qs;
    struct Case {
        const char *what;
        const char *field;
        std::optional<UserPicker::Records> kept;
        bool isEdit;
        QStringList chips;
        QStringList checked;
    };
    const std::vector<Case> cases = {
        {"two user objects, one with only an account id", twoDefaults, std::nullopt, false,
         {u"John Smith"_qs, u"Jane by value"_qs}, {u"jsmith"_qs, u"acc-2"_qs}},
        {"a defaultValue that is one object adds nothing", R"({"fieldId":"f","defaultValue":{"id":"jsmith"}})",
         std::nullopt, false, {}, {}},
        {"a defaultList array goes before defaultValue",
         R"({"fieldId":"f","defaultList":[{"id":"a"}],"defaultValue":[{"id":"b"}]})", std::nullopt, false, {u"a"_qs},
         {u"a"_qs}},
        {"the edit form's defaults are ids", R"({"fieldId":"f","defaultList":["jsmith","cpp"]})", std::nullopt, true,
         {u"jsmith"_qs, u"cpp"_qs}, {u"jsmith"_qs, u"cpp"_qs}},
        {"a kept choice replaces the defaults", twoDefaults, UserPicker::Records{kept}, false, {u"R&D Lab"_qs},
         {u"rd.lab"_qs}},
        {"a kept empty choice replaces them too", twoDefaults, UserPicker::Records{}, false, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        records.clear();
        reports.clear();
        auto field = userPicker(c.field, c.kept, c.isEdit);
        auto *row = rowOf<UserPickerWidget>(field.get());
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(chipTitles(row), c.chips);
        EXPECT_EQ(texts(field->fieldValues()["checked"]), c.checked);
        if (c.chips.isEmpty()) {
            EXPECT_TRUE(reports.isEmpty()) << "an empty first load reports nothing";
        } else {
            ASSERT_EQ(reports.size(), 1);
            EXPECT_EQ(reportedIds(reports.first()), c.checked);
        }
    }
    // The label names the field before the name; the first avatar wins over avatarUrls and is
    // asked for in the site's format.
    records.clear();
    auto field = userPicker(twoDefaults);
    auto *row = rowOf<UserPickerWidget>(field.get());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->chrome()->labelTitle()->text(), u"Watchers"_qs);
    ASSERT_EQ(row->chips().size(), 2);
    EXPECT_EQ(row->chips().at(0)->imageView()->imageUrlString(), u"http://a/x.png?format=png"_qs);
    EXPECT_EQ(row->chips().at(1)->imageView()->imageUrlString(),
              CustomImageView::rewrittenAvatarAddress(u"http://b/y?size=small&size=xlarge&format=png"_qs));
}

TEST_F(UserPickerUiTest, PickedUsersReachTheFieldOnSelectAndUntickingAllEmptiesIt)
{
    auto field = userPicker(R"({"fieldId":"customfield_5","label":"Watchers",
        "defaultList":[{"id":"jsmith","displayName":"John Smith"}]})");
    auto *row = rowOf<UserPickerWidget>(field.get());
    ASSERT_NE(row, nullptr);
    reports.clear();

    UserPickerPopUp *list = openList(field.get());
    ASSERT_NE(list, nullptr);
    platform::AlertController *alert = platform::AlertController::topAlert(window.get());
    EXPECT_EQ(alert->message(), text("selectOption"));
    ASSERT_EQ(alert->actions().size(), 2);
    EXPECT_EQ(alert->actions().at(1)->title(), text("cancel"));
    // The list searches with the field's JSON, the form's values added.
    EXPECT_EQ(list->search().fieldId, u"customfield_5"_qs);
    EXPECT_TRUE(ticked(list, 0)) << "the chosen user opens ticked";
    ASSERT_TRUE(tap(list, 1));
    EXPECT_TRUE(reports.isEmpty()) << "nothing reaches the field while the list is open";
    ASSERT_TRUE(alert->triggerAction(text("select")));
    ASSERT_TRUE(waitForNoAlert());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reportedIds(reports.last()), (QStringList{u"jsmith"_qs, u"jsmithers"_qs}));
    EXPECT_EQ(chipTitles(row), (QStringList{u"John Smith"_qs, u"Jane Smithers"_qs}));

    // "cancel" leaves the field as it was.
    list = openList(field.get());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(tap(list, 2));
    ASSERT_TRUE(platform::AlertController::topAlert(window.get())->triggerAction(text("cancel")));
    ASSERT_TRUE(waitForNoAlert());
    EXPECT_EQ(reports.size(), 1);

    list = openList(field.get());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(tap(list, 0));
    ASSERT_TRUE(tap(list, 1));
    ASSERT_TRUE(platform::AlertController::topAlert(window.get())->triggerAction(text("select")));
    ASSERT_TRUE(waitForNoAlert());
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports.last(), Json::array());
    EXPECT_TRUE(row->chips().isEmpty());
    EXPECT_EQ(field->fieldValues()["checked"], Json::array());
}

TEST_F(UserPickerUiTest, ChipsRemoveTheirUserAndAResetEmptiesTheFieldReportingNothing)
{
    auto field = userPicker(R"({"fieldId":"f","label":"Watchers",
        "defaultList":[{"id":"a","displayName":"Ann"},{"id":"b","displayName":""}]})");
    auto *row = rowOf<UserPickerWidget>(field.get());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(chipTitles(row), (QStringList{u"Ann"_qs, u"b"_qs})) << "an empty name shows the id";
    EXPECT_EQ(row->chrome()->labelTitleTop(), FieldChrome::filledTitleTop);
    reports.clear();
    ASSERT_TRUE(UiDriver::click(row->chips().at(1)->buttonRemove()));
    ASSERT_TRUE(UiDriver::click(row->chips().at(0)->buttonRemove()));
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reportedIds(reports.at(0)), QStringList{u"a"_qs});
    EXPECT_EQ(reports.at(1), Json::array()) << "removing the last chip reports an empty list";
    EXPECT_EQ(row->chrome()->labelTitleTop(), FieldChrome::emptyTitleTop);

    // A reset brings no default back and reports nothing: the engine that resets a field
    // (hiding it) forgets its value itself, and a reported default was sent from hiding.
    field->applyPopUpSelection(UserPicker::Records{field->defaultOf(Json::parse(R"({"id":"a","displayName":"Ann"})"), false)});
    ASSERT_EQ(reports.size(), 3);
    field->resetView();
    EXPECT_EQ(reports.size(), 3);
    EXPECT_TRUE(chipTitles(row).isEmpty());
    EXPECT_EQ(field->value(), Json::array());
}

TEST_F(UserPickerUiTest, AChipIsAsWideAsItsNameAndPaddingButNeverWiderThanTheArea)
{
    const QString name = u"Jane"_qs;
    auto field = userPicker(R"({"fieldId":"f","label":"Watchers","defaultList":[
        {"id":"a","displayName":"Jane"},
        {"id":"b","displayName":"Bartholomew Maximilian Fitzgerald-Worthington of the Northern Regional Facilities"}]})");
    auto *row = rowOf<UserPickerWidget>(field.get());
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->chips().size(), 2);
    const int area = row->collectionView()->width();
    ASSERT_GT(area, 100);
    const int nameWidth = int(std::ceil(QFontMetricsF(platform::Fonts::systemFont(18)).horizontalAdvance(name)));
    EXPECT_EQ(row->chips().at(0)->size(), QSize(nameWidth + UserPickerWidget::chipPadding, 34));
    EXPECT_EQ(row->chips().at(1)->size(), QSize(area, 34));
    EXPECT_LE(row->chips().at(1)->geometry().right(), row->collectionView()->rect().right());
    UserPickerDataHolder noId;
    EXPECT_EQ(UserPickerWidget::chipSize(noId, area), QSize(UserPickerWidget::chipPadding, 34));
}

} // namespace
