#include "PeoplePickerFixture.h"

#include "form/fields/people/InsightMultiUserPicker.h"
#include "form/fields/people/InsightObjectDefaults.h"
#include "form/fields/people/InsightSingleUserPicker.h"
#include "form/fields/people/SingleUserPickerPopUp.h"
#include "form/fields/people/SingleUserPickerWidget.h"
#include "platform/ui/Fonts.h"
#include "ui/CustomImageView.h"
#include "ui/HeightAnimation.h"

#include <QFontMetricsF>

#include <cmath>

namespace {

using platform::Json;
using testsite::Reply;

constexpr const char *kDefault = "/rest/insight_servicedesk/1.0/servicedesk/10010/12/defaultValue";
constexpr const char *kObjects = "/rest/insight/1.0/servicedesk/12/objects";

// An asset field as the engine hands it over: the form's ids and the Insight entry.
const char *kAsset = R"({"fieldId":"customfield_10010","label":"Device","projectId":"10000","portalId":"2",
    "requestTypeId":"12","insight":{"customFieldId":10010}})";

const char *kTwoObjects = R"([{"id":1,"objectKey":"K1","name":"First laptop"},
    {"id":2,"objectKey":"K2","name":"","avatar":{"url48":"http://a/x"}}])";

class InsightUserPickerUiTest : public PeoplePickerFixture {
protected:
    template <typename R>
    std::shared_ptr<R> asset(const char *field, const std::optional<Json> &kept = std::nullopt)
    {
        auto record = std::make_shared<R>(parse(field), QStringLiteral("text"));
        record->userAssignedData = kept;
        // As the engine does for a field without a parent.
        R *raw = record.get();
        record->action = [raw](bool) { raw->searchObjects(std::nullopt); };
        return place(record);
    }

    // Waits until the field's default has settled.
    template <typename R>
    static bool defaultSettled(R *field)
    {
        return QTest::qWaitFor([&] { return !field->defaults()->isFetching(); }, 5000);
    }

    SingleUserPickerPopUp *openedSingleList()
    {
        platform::AlertController *alert = waitForAlert();
        auto *list = alert ? qobject_cast<SingleUserPickerPopUp *>(alert->contentViewController()) : nullptr;
        if (!list)
            return nullptr;
        (void)QTest::qWaitFor([&] { return list->tableView() && list->tableView()->isVisible(); }, 3000);
        (void)QTest::qWaitFor([&] { return !list->isSearching(); }, 5000);
        return list;
    }

    static QStringList keysOf(const Json &report)
    {
        QStringList keys;
        for (const Json &object : report.elements())
            keys.append(object["anyObject"].string().value_or(QStringLiteral("?")));
        return keys;
    }
};

TEST_F(InsightUserPickerUiTest, TheOneObjectFieldTakesTheLastDefaultAndShowsItsNameOrItsId)
{
    struct Case {
        const char *what;
        const char *answer;
        QString key;    // "" for no value
        QString shown;
    };
    const std::vector<Case> cases = {
        {"two objects: the second", kTwoObjects, u"K2"_qs, u"2"_qs},
        {"an empty answer leaves it empty", "[]", {}, {}},
        {"an answer of another shape changes nothing", R"({"objects":[]})", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        records.clear();
        reports.clear();
        site.clearRequests();
        site.script("GET", kDefault, Reply::json(c.answer), 1);
        auto field = asset<InsightSingleUserPicker>(kAsset);
        EXPECT_TRUE(reports.isEmpty()) << "nothing is shown or reported before the engine asks";
        field->applyDefaultValue();
        ASSERT_TRUE(defaultSettled(field.get()));
        ASSERT_EQ(site.requestsTo(kDefault).size(), 1u);
        ASSERT_EQ(reports.size(), 1) << "the default is announced, none too";
        auto *row = rowOf<SingleUserPickerWidget>(field.get());
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->labelValue()->text(), c.shown);
        if (c.key.isEmpty()) {
            EXPECT_TRUE(reports.first().isNull());
            EXPECT_FALSE(row->backgroundView()->isVisible());
        } else {
            EXPECT_EQ(reports.first()["anyObject"].stringValue(), c.key);
            EXPECT_EQ(row->imageView()->imageUrlString(),
                      CustomImageView::rewrittenAvatarAddress(u"http://a/x?format=png"_qs));
        }
    }
}

TEST_F(InsightUserPickerUiTest, APickOrAClearMadeWhileTheDefaultIsOnItsWayStays)
{
    for (const bool pick : {true, false}) {
        SCOPED_TRACE(pick ? "a pick" : "a clear");
        records.clear();
        reports.clear();
        site.script("GET", kDefault, Reply::json(kTwoObjects).withDelay(400), 1);
        site.script("GET", kObjects, Reply::json(R"([{"id":7,"objectKey":"K7","name":"Picked"}])"), 1);
        UserPickerDataHolder kept;
        kept.Id = u"9"_qs;
        kept.anyObject = u"K9"_qs;
        kept.displayName = u"Kept"_qs;
        auto field = asset<InsightSingleUserPicker>(kAsset);
        field->applyDefaultValue();
        auto *row = rowOf<SingleUserPickerWidget>(field.get());
        ASSERT_NE(row, nullptr);
        if (pick) {
            ASSERT_TRUE(UiDriver::click(row->chrome()->buttonAccessorie())) << "an empty field's accessory opens";
            SingleUserPickerPopUp *list = openedSingleList();
            ASSERT_NE(list, nullptr);
            ASSERT_TRUE(UiDriver::click(list->tableView()->cellForRow({0, 0})));
            ASSERT_TRUE(waitForNoAlert());
        } else {
            field->choose(kept);
            ASSERT_TRUE(UiDriver::click(row->chrome()->buttonAccessorie()));
        }
        ASSERT_TRUE(defaultSettled(field.get()));
        QCoreApplication::processEvents();
        EXPECT_EQ(row->labelValue()->text(), pick ? u"Picked"_qs : QString());
        ASSERT_FALSE(reports.isEmpty());
        EXPECT_EQ(reports.last()["anyObject"].string(), pick ? std::optional(u"K7"_qs) : std::nullopt)
            << "the late default is dropped";
    }
}

TEST_F(InsightUserPickerUiTest, AResetShowsTheKeptObjectOnceAndTheRequiredMarkShowsFromTheStart)
{
    const Json kept = parse(R"({"Id":"5","anyObject":"K5","displayName":"Kept one"})");
    auto field = asset<InsightSingleUserPicker>(R"({"fieldId":"customfield_10010","label":"Device","required":true,
        "requestTypeId":"12","insight":{"customFieldId":10010}})", kept);
    auto *row = rowOf<SingleUserPickerWidget>(field.get());
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(field->requiredMarkShown()) << "no rules needed for the mark";
    EXPECT_TRUE(row->chrome()->labelTitle()->text().contains(u'*'));

    // A reset reports nothing: whoever reset the field takes what it shows.
    field->resetView();
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_EQ(field->value()["anyObject"].stringValue(), u"K5"_qs);
    EXPECT_EQ(row->labelValue()->text(), u"Kept one"_qs);
    field->resetView();
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_TRUE(field->value().isNull());
    EXPECT_TRUE(site.requestsTo(kDefault).empty()) << "a reset asks for no default";

    // A kept object is what the default shows, without asking the site.
    auto again = asset<InsightSingleUserPicker>(kAsset, kept);
    again->applyDefaultValue();
    EXPECT_EQ(reports.last()["anyObject"].stringValue(), u"K5"_qs);
    EXPECT_TRUE(site.requestsTo(kDefault).empty());
}

// A kept object the user clears stays cleared when the form resets the field again, as a
// rebuilt form or a condition does; one left alone comes back once.
TEST_F(InsightUserPickerUiTest, AClearedKeptObjectStaysClearedThroughAReset)
{
    const Json kept = parse(R"({"Id":"5","anyObject":"K5","displayName":"Kept one"})");
    for (const bool cleared : {true, false}) {
        SCOPED_TRACE(cleared ? "cleared" : "left alone");
        records.clear();
        reports.clear();
        auto field = asset<InsightSingleUserPicker>(kAsset, kept);
        field->applyDefaultValue();
        auto *row = rowOf<SingleUserPickerWidget>(field.get());
        ASSERT_NE(row, nullptr);
        ASSERT_EQ(row->labelValue()->text(), u"Kept one"_qs);
        if (cleared) {
            ASSERT_TRUE(UiDriver::click(row->chrome()->buttonAccessorie())) << "a chosen object's accessory clears it";
            ASSERT_EQ(row->labelValue()->text(), QString());
        }
        field->resetView();
        EXPECT_EQ(row->labelValue()->text(), cleared ? QString() : u"Kept one"_qs);
        ASSERT_FALSE(reports.isEmpty());
        EXPECT_EQ(reports.last().isNull(), cleared);
    }
    EXPECT_TRUE(site.requestsTo(kDefault).empty()) << "a kept object needs no default from the site";
}

TEST_F(InsightUserPickerUiTest, TheListSearchesUnderTheParentsObjectsOrThroughTheServiceDeskPath)
{
    auto field = asset<InsightSingleUserPicker>(kAsset);
    struct Case {
        const char *what;
        std::optional<QString> parent;
        Json insight;
        const char *method;
        std::string path;
        std::string query;  // of a GET; the body's keys of a POST
    };
    const Json requestFields = parse(R"([{"fieldId":"summary","value":"Move"}])");
    const std::vector<Case> cases = {
        {"no parent", std::nullopt, parse(R"({"customFieldId":10010})"), "GET", kObjects,
         "query=&customFieldId=10010"},
        {"a parent's keys", u"A-1"_qs, parse(R"({"customFieldId":10010})"), "GET",
         "/rest/insight/1.0/servicedesk/12/referencedobjects", "query=&parentKeys=A-1&customFieldId=10010"},
        {"the service-desk path", std::nullopt,
         parse(R"({"customFieldId":10010,"resourcePathServiceDesk":"sd"})").set("customFieldRequestFields", requestFields),
         "POST", "/rest/insight_servicedesk/1.0/sd/12/objects", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        site.clearRequests();
        field->insightData = c.insight;
        field->searchObjects(c.parent);
        SingleUserPickerPopUp *list = openedSingleList();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->search().parentRefVaule, c.parent);
        const auto asked = site.requestsTo(c.path);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked.front().method, c.method);
        if (std::string(c.method) == "GET") {
            EXPECT_EQ(asked.front().query, c.query);
        } else {
            const Json body = Json::parse(QByteArray::fromStdString(asked.front().body));
            EXPECT_EQ(body["customFieldRequestFields"], requestFields);
            EXPECT_EQ(body["customFieldId"].stringValue(), u"10010"_qs);
            EXPECT_FALSE(body.contains("parentKeys"));
        }
        ASSERT_TRUE(platform::AlertController::topAlert(window.get())->triggerAction(text("cancel")));
        ASSERT_TRUE(waitForNoAlert());
    }
}

TEST_F(InsightUserPickerUiTest, TheManyObjectsFieldAddsOnlyDefaultsNotChosenYetAndReportsTheWholeList)
{
    const char *threeObjects = R"([{"id":1,"objectKey":"K1","name":"One"},{"id":2,"objectKey":"K2","name":"Two"},
        {"id":3,"objectKey":"K3","name":"Three"}])";
    site.script("GET", kDefault, Reply::json(threeObjects), 1);
    auto field = asset<InsightMultiUserPicker>(kAsset);
    field->applyDefaultValue();
    ASSERT_TRUE(defaultSettled(field.get()));
    auto *row = rowOf<UserPickerWidget>(field.get());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(chipTitles(row), (QStringList{u"One"_qs, u"Two"_qs, u"Three"_qs}));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(keysOf(reports.first()), (QStringList{u"K1"_qs, u"K2"_qs, u"K3"_qs}));

    // A default arriving after the user chose one of its objects adds only the others.
    records.clear();
    reports.clear();
    site.script("GET", kDefault, Reply::json(kTwoObjects).withDelay(300), 1);
    auto late = asset<InsightMultiUserPicker>(kAsset);
    late->applyDefaultValue();
    UserPickerDataHolder picked;
    picked.Id = u"2"_qs;
    picked.anyObject = u"K2"_qs;
    picked.displayName = u"Picked two"_qs;
    late->applyPopUpSelection(UserPicker::Records{picked});
    ASSERT_TRUE(defaultSettled(late.get()));
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(keysOf(reports.last()), (QStringList{u"K2"_qs, u"K1"_qs}));
    row = rowOf<UserPickerWidget>(late.get());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(chipTitles(row), (QStringList{u"Picked two"_qs, u"First laptop"_qs}));

    // Chips are measured in the asset field's font; a removal reports the rest.
    const QFont font = platform::Fonts::named(QStringLiteral("Helvetica"), 16);
    EXPECT_EQ(row->chips().at(0)->width(),
              int(std::ceil(QFontMetricsF(font).horizontalAdvance(u"Picked two"_qs))) + AssetChipList::chipPadding);
    ASSERT_TRUE(UiDriver::click(row->chips().at(0)->buttonRemove()));
    EXPECT_EQ(keysOf(reports.last()), QStringList{u"K1"_qs});

    // A reset brings back the kept list once, then none.
    late->userAssignedData = parse(R"([{"Id":"9","anyObject":"K9","displayName":"Kept"}])");
    const qsizetype reported = reports.size();
    late->resetView();
    EXPECT_EQ(keysOf(late->value()), QStringList{u"K9"_qs});
    late->resetView();
    EXPECT_EQ(late->value(), Json::array());
    EXPECT_EQ(reports.size(), reported) << "a reset reports nothing";
    EXPECT_TRUE(row->chips().isEmpty());
}

TEST_F(InsightUserPickerUiTest, TheManyObjectsListOpensWithTheChosenObjectsAndItsNullsForWhatIsMissing)
{
    site.script("GET", kObjects, Reply::json(R"([{"id":1,"objectKey":"K1","name":"One"},
        {"id":2,"objectKey":"K2","name":"Two"}])"));
    auto field = asset<InsightMultiUserPicker>(R"({"fieldId":"customfield_10010","label":"Devices",
        "requestTypeId":"12","projectId":"10000","insight":{"customFieldId":10010}})");
    const Json parameters = field->popUpParameters();
    EXPECT_TRUE(parameters["portalId"].isNull());
    EXPECT_EQ(parameters["fieldConfigId"], Json(QString()));
    EXPECT_TRUE(parameters["parentRefVaule"].isNull());

    UserPickerPopUp *list = openList(field.get());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(tap(list, 0));
    ASSERT_TRUE(tap(list, 1));
    ASSERT_TRUE(platform::AlertController::topAlert(window.get())->triggerAction(text("select")));
    ASSERT_TRUE(waitForNoAlert());
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_EQ(keysOf(reports.last()), (QStringList{u"K1"_qs, u"K2"_qs}));
}

TEST_F(InsightUserPickerUiTest, ARemovedChipShrinksTheFieldOverHalfASecond)
{
    platform::Animations::setEnabled(true);
    site.script("GET", kDefault, Reply::json(R"([{"id":1,"objectKey":"K1","name":"First of many objects"},
        {"id":2,"objectKey":"K2","name":"Second of many objects"},{"id":3,"objectKey":"K3","name":"Third"}])"), 1);
    auto field = asset<InsightMultiUserPicker>(kAsset);
    field->applyDefaultValue();
    ASSERT_TRUE(defaultSettled(field.get()));
    auto *row = rowOf<UserPickerWidget>(field.get());
    ASSERT_NE(row, nullptr);
    AssetChipList *chips = row->collectionView();
    // The first chips came with the row; its growing ran to the end.
    services->clock().advance(HeightAnimation::durationMs);
    const int tall = chips->height();
    ASSERT_GE(tall, 2 * AssetChipList::chipHeight);

    while (chips->chips().size() > 1)
        ASSERT_TRUE(UiDriver::click(chips->chips().at(0)->buttonRemove()));
    const int low = chips->contentHeight();
    ASSERT_LT(low, tall);
    EXPECT_EQ(chips->height(), tall) << "the field does not jump";
    services->clock().advance(HeightAnimation::durationMs / 2);
    EXPECT_LT(chips->height(), tall);
    EXPECT_GT(chips->height(), low);
    services->clock().advance(HeightAnimation::durationMs / 2);
    EXPECT_EQ(chips->height(), low);
    EXPECT_FALSE(chips->heightAnimation()->isRunning());
    platform::Animations::setEnabled(false);
}

} // namespace
