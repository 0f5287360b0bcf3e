#include "CreateScreenFixture.h"

#include "form/fields/people/InsightMultiUserPicker.h"
#include "form/fields/people/InsightSingleUserPicker.h"
#include "form/fields/people/SingleUserPickerWidget.h"
#include "form/fields/people/UserPickerPopUp.h"
#include "form/fields/people/UserPickerWidget.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/SRCopyableLabel.h"
#include "ui/ChipCollectionViewWithImage.h"
#include "ui/SearchView.h"
#include "UrlText.h"

namespace {

using platform::Json;

constexpr const char *kOffice = "customfield_10060";
constexpr const char *kEquipment = "customfield_10061";
constexpr const char *kAffected = "customfield_10062";

// The demo site's equipment moves: an office (one object, with a default), the equipment at
// that office (several, searched under the office) and other objects affected (several, with
// two defaults).
class CreateFieldsInsightUiTest : public CreateScreenFixture {
protected:
    void SetUp() override
    {
        CreateScreenFixture::SetUp();
        portal = QStringLiteral("1");
        requestType = QStringLiteral("41");
    }

    template <typename W>
    W *row(CreateFields *screen, const char *fieldId)
    {
        return UiDriver::findByName<W>(screen->scrollView->viewport(), QString::fromLatin1(fieldId));
    }

    UserPickerPopUp *openedList()
    {
        platform::AlertController *shown = nullptr;
        if (!QTest::qWaitFor([&] { return (shown = alert()) != nullptr; }))
            return nullptr;
        auto *list = qobject_cast<UserPickerPopUp *>(shown->contentViewController());
        if (list)
            (void)QTest::qWaitFor([&] { return list->tableView() && !list->isSearching(); }, 5000);
        return list;
    }

    // Lets the engine run what a change schedules.
    void runDependencies()
    {
        services->clock().advance(200);
        QCoreApplication::processEvents();
    }

    static QStringList chipTitles(UserPickerWidget *widget)
    {
        QStringList titles;
        for (ChipCollectionViewWithImage *chip : widget->chips())
            titles.append(chip->labelTitle()->accessibleName());
        return titles;
    }

    static std::string formValue(const testsite::RecordedRequest &request, const std::string &name)
    {
        for (const auto &[key, value] : testsite::UrlText::formFields(request.body))
            if (key == name)
                return value;
        return "<none>";
    }
};

TEST_F(CreateFieldsInsightUiTest, AssetFieldsFillWithTheirDefaultsSearchUnderTheirParentAndSendKeys)
{
    CreateFields *screen = open();
    countBuilds(screen);
    ASSERT_TRUE(waitBuilt(screen));
    const CreateFunc &engine = *screen->commonCreateFunc;
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.dictionary.contains(kOffice) && engine.dictionary.contains(kAffected); },
                                5000));
    runDependencies();
    // Each field without a parent asked for its default once; the dependent one asked nothing.
    EXPECT_EQ(site.requestsTo("/rest/insight_servicedesk/1.0/servicedesk/10060/41/defaultValue").size(), 1u);
    EXPECT_EQ(site.requestsTo("/rest/insight_servicedesk/1.0/servicedesk/10062/41/defaultValue").size(), 1u);
    EXPECT_TRUE(site.requestsTo("/rest/insight_servicedesk/1.0/servicedesk/10061/41/defaultValue").empty());
    EXPECT_EQ(engine.dictionary[kOffice], Json::parse(R"([{"key":"A-1"}])"));
    EXPECT_EQ(engine.paramArrayWithWebApi[kOffice], Json("A-1"));
    EXPECT_EQ(engine.dictionary[kAffected], Json::parse(R"([{"key":"A-18"},{"key":"B-2"}])"));
    EXPECT_EQ(engine.paramArrayWithWebApi[kAffected], Json("A-18,B-2"));

    auto *office = row<SingleUserPickerWidget>(screen, kOffice);
    ASSERT_NE(office, nullptr);
    EXPECT_EQ(office->labelValue()->text(), u"Head office"_qs);
    EXPECT_TRUE(office->chrome()->labelTitle()->text().contains(u'*')) << "the required mark shows at once";
    auto *affected = row<UserPickerWidget>(screen, kAffected);
    ASSERT_NE(affected, nullptr);
    EXPECT_EQ(chipTitles(affected), (QStringList{u"Meeting room printer"_qs, u"Branch office"_qs}));

    // The dependent field searches among the office's objects.
    auto *equipment = row<UserPickerWidget>(screen, kEquipment);
    ASSERT_NE(equipment, nullptr);
    site.clearRequests();
    ASSERT_TRUE(UiDriver::click(equipment->chrome()->labelTitle()));
    UserPickerPopUp *list = openedList();
    ASSERT_NE(list, nullptr);
    const auto searched = site.requestsTo("/rest/insight/1.0/servicedesk/41/referencedobjects");
    ASSERT_EQ(searched.size(), 1u);
    EXPECT_EQ(searched.front().query, "query=&parentKeys=A-1&customFieldId=10061");
    ASSERT_EQ(list->rows().size(), 2);
    EXPECT_EQ(list->rows().at(0).displayName, u"John Smith's laptop"_qs);
    ASSERT_TRUE(UiDriver::click(list->tableView()->cellForRow({0, 0})));
    ASSERT_TRUE(alert()->triggerAction(text("select")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return alert() == nullptr; }));
    EXPECT_EQ(engine.dictionary[kEquipment], Json::parse(R"([{"key":"A-17"}])"));
    EXPECT_EQ(chipTitles(equipment), QStringList{u"John Smith's laptop"_qs});

    // The form goes out with the objects' keys.
    ASSERT_TRUE(typeInto(screen, QStringLiteral("summary"), QStringLiteral("Move my laptop")));
    site.clearRequests();
    pressCreate(screen);
    const std::string webForm = "/servicedesk/customer/portal/1/create/41";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !site.requestsTo(webForm).empty(); }, 10000));
    const auto posted = site.requestsTo(webForm).front();
    EXPECT_EQ(formValue(posted, kOffice), "A-1");
    EXPECT_EQ(formValue(posted, kEquipment), "A-17");
    EXPECT_EQ(formValue(posted, kAffected), "A-18,B-2");
}

TEST_F(CreateFieldsInsightUiTest, ADefaultArrivingAfterTheFieldWasEmptiedLeavesItEmpty)
{
    const std::string defaults = "/rest/insight_servicedesk/1.0/servicedesk/10062/41/defaultValue";
    site.hold("GET", defaults);
    CreateFields *screen = open();
    countBuilds(screen);
    ASSERT_TRUE(waitBuilt(screen));
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.heldAnswers("GET", defaults) == 1; }, 5000));
    // Emptied while its default is on the way, as a rule that hides it does.
    screen->commonCreateFunc->fieldView(QString::fromLatin1(kAffected))->resetView();
    site.release("GET", defaults);
    QTest::qWait(300);
    runDependencies();
    const CreateFunc &engine = *screen->commonCreateFunc;
    EXPECT_FALSE(engine.dictionary.contains(kAffected)) << engine.dictionary.toText().toStdString();
    EXPECT_FALSE(engine.paramArrayWithWebApi.contains(kAffected));
    auto *affected = row<UserPickerWidget>(screen, kAffected);
    ASSERT_NE(affected, nullptr);
    EXPECT_TRUE(chipTitles(affected).isEmpty());
}

TEST_F(CreateFieldsInsightUiTest, AnAssetFieldTheUserEmptiedStaysEmptyThroughAPull)
{
    CreateFields *screen = open();
    countBuilds(screen);
    ASSERT_TRUE(waitBuilt(screen));
    const std::string defaults = "/rest/insight_servicedesk/1.0/servicedesk/10062/41/defaultValue";
    auto *affected = row<UserPickerWidget>(screen, kAffected);
    ASSERT_NE(affected, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chipTitles(affected).size() == 2; }, 5000)) << "its two defaults";
    while (!affected->chips().isEmpty())
        ASSERT_TRUE(UiDriver::click(affected->chips().first()->buttonRemove()));
    runDependencies();
    ASSERT_FALSE(screen->commonCreateFunc->dictionary.contains(kAffected));

    screen->refreshController->pull();
    ASSERT_TRUE(waitBuilt(screen, 2));
    QTest::qWait(300);
    runDependencies();
    affected = row<UserPickerWidget>(screen, kAffected);
    ASSERT_NE(affected, nullptr);
    EXPECT_TRUE(chipTitles(affected).isEmpty()) << "the defaults do not come back";
    EXPECT_FALSE(screen->commonCreateFunc->dictionary.contains(kAffected))
        << screen->commonCreateFunc->dictionary.toText().toStdString();
    EXPECT_EQ(site.requestsTo(defaults).size(), 1u) << "nor are they asked for again";
    auto *office = row<SingleUserPickerWidget>(screen, kOffice);
    ASSERT_NE(office, nullptr);
    EXPECT_EQ(office->labelValue()->text(), u"Head office"_qs) << "a default the user left stays";
}

TEST_F(CreateFieldsInsightUiTest, ClearingTheParentEmptiesTheDependentFieldWhichThenSearchesWithoutKeys)
{
    CreateFields *screen = open();
    countBuilds(screen);
    ASSERT_TRUE(waitBuilt(screen));
    const CreateFunc &engine = *screen->commonCreateFunc;
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.dictionary.contains(kOffice); }, 5000));
    runDependencies();
    auto *equipment = row<UserPickerWidget>(screen, kEquipment);
    ASSERT_NE(equipment, nullptr);
    ASSERT_TRUE(UiDriver::click(equipment->chrome()->buttonAccessorie())) << "the accessory opens the list too";
    UserPickerPopUp *list = openedList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(UiDriver::click(list->tableView()->cellForRow({0, 1})));
    ASSERT_TRUE(alert()->triggerAction(text("select")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return alert() == nullptr; }));
    runDependencies();
    ASSERT_EQ(engine.dictionary[kEquipment], Json::parse(R"([{"key":"A-18"}])"));

    auto *office = row<SingleUserPickerWidget>(screen, kOffice);
    ASSERT_NE(office, nullptr);
    ASSERT_TRUE(UiDriver::click(office->chrome()->buttonAccessorie()));
    EXPECT_FALSE(engine.dictionary.contains(kOffice));
    EXPECT_EQ(office->labelValue()->text(), QString());
    runDependencies();
    EXPECT_FALSE(engine.dictionary.contains(kEquipment)) << "the parent's change empties its dependant";
    EXPECT_TRUE(equipment->chips().isEmpty());

    // Without the parent's objects the search goes to the plain list, with a typed text
    // encoded as one value.
    site.clearRequests();
    ASSERT_TRUE(UiDriver::click(equipment->chrome()->labelTitle()));
    list = openedList();
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->search().parentRefVaule.has_value());
    ASSERT_EQ(site.requestsTo("/rest/insight/1.0/servicedesk/41/objects").size(), 1u);
    EXPECT_TRUE(site.requestsTo("/rest/insight/1.0/servicedesk/41/referencedobjects").empty());
}

TEST_F(CreateFieldsInsightUiTest, AFieldWhoseEntryNamesAServiceDeskPathSearchesThereByPost)
{
    CreateFields *screen = open();
    countBuilds(screen);
    ASSERT_TRUE(waitBuilt(screen));
    auto *affected = row<UserPickerWidget>(screen, kAffected);
    ASSERT_NE(affected, nullptr);
    site.clearRequests();
    ASSERT_TRUE(UiDriver::click(affected->chrome()->labelTitle()));
    UserPickerPopUp *list = openedList();
    ASSERT_NE(list, nullptr);
    const auto searched = site.requestsTo("/rest/insight_servicedesk/1.0/servicedesk/customfield_10062/41/objects");
    ASSERT_EQ(searched.size(), 1u);
    EXPECT_EQ(searched.front().method, "POST");
    const Json body = bodyOf(searched.front());
    EXPECT_EQ(body["currentProject"], Json("10000"));
    EXPECT_EQ(body["customFieldId"], Json("10062"));
    EXPECT_TRUE(site.requestsTo("/rest/insight/1.0/servicedesk/41/objects").empty());
    QStringList names;
    for (const auto &found : list->rows())
        names.append(found.displayName.value_or(QString()));
    EXPECT_EQ(names, (QStringList{u"Head office"_qs, u"John Smith's laptop"_qs, u"Meeting room printer"_qs,
                                  u"Branch office"_qs}));
}

} // namespace
