#include "CreateScreenFixture.h"

#include "AddonServiceRoutes.h"
#include "UrlText.h"

namespace {

using platform::Json;

const std::string kEntranceOptions = "/datafeed-service/api/items-options/v2/portal/item-badge-entrance";
const std::string kDeskOptions = "/datafeed-service/api/items-options/v2/portal/item-badge-desk";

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

    cloud.clearRequests();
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
    ASSERT_FALSE(items.isEmpty()) << properties.dump().toStdString();
    const Json values = Json::parse(items.toUtf8())["connectPropertyValues"];
    QStringList sent;
    for (const Json &value : values.elements())
        sent.append(value["itemId"].stringValue() + u'=' + QString::fromUtf8(value["values"].dump()));
    EXPECT_TRUE(sent.contains(uR"(item-badge-building=["BER"])"_qs)) << sent.join(u' ').toStdString();
    EXPECT_TRUE(sent.contains(uR"(item-badge-entrance=["BER-GARAGE"])"_qs)) << sent.join(u' ').toStdString();
}

} // namespace
