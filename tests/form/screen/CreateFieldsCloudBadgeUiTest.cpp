/*
 * Checks how a form on the cloud site handles items whose options depend on one another, and what
 * it sends for them. The first test sets values straight on the field records and follows the
 * chain from the building to the desk's request and on to the submitted web form. The second holds
 * back the building's options, picks or clears the building meanwhile, then releases them and
 * compares the row, the desk's query and the sent value. Both read the result from the web form's
 * request properties, where the items travel as JSON text within JSON.
 */
#include "CreateScreenFixture.h"

#include "AddonServiceRoutes.h"
#include "UrlText.h"
#include "form/engine/NFeedSelectionHandler.h"
#include "form/fields/datafeed/SingleSelectnFeed.h"
#include "form/fields/datafeed/SingleSelectnFeedWidget.h"

#include <vector>

namespace {

using platform::Json;

// Each item has its own options path, so the path of a recorded request tells which item asked.
const std::string kEntranceOptions = "/datafeed-service/api/items-options/v2/portal/item-badge-entrance";
const std::string kDeskOptions = "/datafeed-service/api/items-options/v2/portal/item-badge-desk";
const std::string kBuildingOptions = "/datafeed-service/api/items-options/v2/portal/item-badge-building";

// The cloud demo's access badge, as portal 3 lists it: the data-feed add-on's building,
// the entrance that depends on it and where the badge is collected, read-only.
class CreateFieldsCloudBadgeUiTest : public CreateScreenFixture {
protected:
    void SetUp() override
    {
        CreateScreenFixture::SetUp();
        useCloudSite();
        portal = QStringLiteral("3");
        requestType = QStringLiteral("31");
    }

    // Presses Create and answers the items' values the web form's property carried, as
    // "item=[values]" texts.
    QStringList sentItems(CreateFields *screen)
    {
        testsite::FakeSite &cloud = cloudSite();
        pressCreate(screen);
        // The path repeats the portal and request type chosen in SetUp, 3 and 31; they have to
        // change together.
        const std::string webForm = "/servicedesk/customer/portal/3/create/31";
        // Pressing Create only starts the sending, so the request is waited for; after ten seconds
        // a marker entry is returned in place of items.
        if (!QTest::qWaitFor([&] { return !cloud.requestsTo(webForm).empty(); }, 10000))
            return {u"<no web form>"_qs};
        Json properties;
        for (const auto &[key, value] : testsite::UrlText::formFields(cloud.requestsTo(webForm).back().body))
            if (key == "requestProperties")
                properties = Json::parse(QByteArray::fromStdString(value));
        // The property's value is a string that itself holds JSON, hence the second parse below. A
        // chosen building comes out as item-badge-building=["BER"]. With no such property the
        // string is empty, the parse is skipped and the list stays empty.
        const QString items = properties["com.elements.connect.jira.cloud.issue.property"].stringValue();
        QStringList sent;
        if (!items.isEmpty())
            for (const Json &value : Json::parse(items.toUtf8())["connectPropertyValues"].elements())
                sent.append(value["itemId"].stringValue() + u'=' + QString::fromUtf8(value["values"].dump()));
        return sent;
    }
};

TEST_F(CreateFieldsCloudBadgeUiTest, TheBuildingLeadsTheEntranceAndTheDeskAndTheChosenItemsGoOutAsRequestProperties)
{
    testsite::FakeSite &cloud = cloudSite();
    CreateFields *screen = open();
    countBuilds(screen);
    ASSERT_TRUE(waitBuilt(screen));
    const QStringList ids = rowIds(screen);
    for (const char *item : {"item-badge-building", "item-badge-entrance", "item-badge-desk"})
        EXPECT_TRUE(ids.contains(QString::fromLatin1(item))) << item << " among " << ids.join(u' ').toStdString();
    EXPECT_TRUE(cloud.requestsTo(kEntranceOptions).empty()) << "the entrance waits for its building";

    // Forgets the requests made while the form was built, so the wait below can only be met by one
    // the desk makes after the building is set.
    cloud.clearRequests();
    // The value is set on the field's record, without going through its list; the id is what the
    // desk's query and the web form must carry, not the label.
    screen->commonCreateFunc->fieldView(QStringLiteral("item-badge-building"))
        ->setValue(Json::object().set("id", Json("BER")).set("singleLabel", Json("Head office, Berlin")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cloud.requestsTo(kDeskOptions).empty(); }, 10000))
        << "the desk follows its building";
    EXPECT_EQ(cloud.requestsTo(kDeskOptions).back().queryValue("item-badge-building"), "BER");
    screen->commonCreateFunc->fieldView(QStringLiteral("item-badge-entrance"))
        ->setValue(Json::object().set("id", Json("BER-GARAGE")).set("singleLabel", Json("Underground car park")));

    ASSERT_TRUE(typeInto(screen, QStringLiteral("summary"), QStringLiteral("Badge for the garage")));
    pressCreate(screen);
    const std::string webForm = "/servicedesk/customer/portal/3/create/31";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cloud.requestsTo(webForm).empty(); }, 10000));
    Json properties;
    for (const auto &[key, value] : testsite::UrlText::formFields(cloud.requestsTo(webForm).back().body))
        if (key == "requestProperties")
            properties = Json::parse(QByteArray::fromStdString(value));
    const QString items = properties["com.elements.connect.jira.cloud.issue.property"].stringValue();
    // Stops here with the whole property object printed, as parsing an empty text below would tell
    // nothing about the cause.
    ASSERT_FALSE(items.isEmpty()) << properties.dump().toStdString();
    const Json values = Json::parse(items.toUtf8())["connectPropertyValues"];
    QStringList sent;
    for (const Json &value : values.elements())
        sent.append(value["itemId"].stringValue() + u'=' + QString::fromUtf8(value["values"].dump()));
    EXPECT_TRUE(sent.contains(uR"(item-badge-building=["BER"])"_qs)) << sent.join(u' ').toStdString();
    EXPECT_TRUE(sent.contains(uR"(item-badge-entrance=["BER-GARAGE"])"_qs)) << sent.join(u' ').toStdString();
}

// The building chosen while its first options are still on their way is the one the form
// keeps when they come: shown, sent, and what the desk below it is asked for.
TEST_F(CreateFieldsCloudBadgeUiTest, ABuildingChosenWhileItsFirstOptionsLoadIsOnItsWayStandsWhenTheyCome)
{
    // One run of the test: the picks are made in order while the options are held, and only the
    // last one counts. For BER then HAM the row must show "HAM building" and the form must send
    // ["HAM"]; for BER then a clearing the row is blank and nothing is sent for the building.
    struct Case {
        const char *what;
        std::vector<const char *> picks;  // the list's answers, "" clears
        const char *chosen;               // the building the form keeps; "" none
    };
    const Case cases[] = {
        {"picked", {"BER"}, "BER"},
        {"picked, then another", {"BER", "HAM"}, "HAM"},
        {"picked, then cleared", {"BER", ""}, ""},
    };
    testsite::FakeSite &cloud = cloudSite();
    const QString building = QStringLiteral("item-badge-building");
    // The label is derived from the id, so the text expected in the row can be worked out from the
    // case alone: BER gives "BER building".
    const auto label = [](const char *id) { return std::string(id) + " building"; };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The site is shared by all the cases, so the requests of the one before are dropped;
        // otherwise the waits and the desk's last query could be met by old ones.
        cloud.clearRequests();
        // Held before the form opens, or the options could arrive before the picks are made.
        cloud.hold("GET", kBuildingOptions);
        CreateFields *screen = openAnew(cloud);
        ASSERT_NE(screen, nullptr);
        auto *item = dynamic_cast<SingleSelectnFeed *>(screen->commonCreateFunc->fieldView(building).get());
        ASSERT_NE(item, nullptr);
        // The request must have reached the site and the item must still be loading; only then do
        // the picks below fall within the load this test is about.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !cloud.requestsTo(kBuildingOptions).empty(); }, 10000));
        ASSERT_TRUE(item->isLoading());
        // As the item's list answers a choice, or its clearing.
        for (const char *id : c.picks) {
            // Stays without a value when the id is "", which is how a clearing is handed to the
            // item.
            std::optional<NFeedSelectDataHolder> option;
            if (*id)
                option = NFeedSelectionHandler::optionRecordFromJson(
                    Json::object().set("id", Json(id)).set("singleLabel", Json(QString::fromStdString(label(id)))));
            item->optionPicked(option);
        }
        cloud.release("GET", kBuildingOptions);
        // Waits until the feeds are idle, so that the checks see the state after the late options
        // were taken in and not the one before.
        ASSERT_TRUE(QTest::qWaitFor([&] { return feedsIdle(screen); }, 10000));
        auto *row = UiDriver::findByName<SingleSelectnFeedWidget>(screen->scrollView->viewport(), building);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->textViewValue()->text().toStdString(), *c.chosen ? label(c.chosen) : std::string());
        // A cleared building gives the desk nothing to follow, so its query is checked only when a
        // building is kept.
        if (*c.chosen) {
            ASSERT_FALSE(cloud.requestsTo(kDeskOptions).empty()) << "the desk follows its building";
            EXPECT_EQ(cloud.requestsTo(kDeskOptions).back().queryValue("item-badge-building"), c.chosen);
        }
        ASSERT_TRUE(typeInto(screen, QStringLiteral("summary"), QStringLiteral("Badge for the garage")));
        const QStringList sent = sentItems(screen);
        std::string sentBuilding = "<none>";
        // The equals sign is part of the prefix, so an item whose id merely begins the same does
        // not match; skipping one character more than the id leaves just the values, such as
        // ["BER"].
        for (const QString &entry : sent)
            if (entry.startsWith(building + u'='))
                sentBuilding = entry.mid(building.size() + 1).toStdString();
        EXPECT_EQ(sentBuilding, *c.chosen ? "[\"" + std::string(c.chosen) + "\"]" : std::string("<none>"))
            << sent.join(u' ').toStdString();
        // Ends the case with its screens closed, as the next one opens a new form.
        ASSERT_TRUE(closeAll());
    }
}

} // namespace
