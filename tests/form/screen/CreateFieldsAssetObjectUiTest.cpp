/*
 * Drives the customer form of portal 1, request type 14, through one asset field, from opening its
 * list to the value the form keeps. The fixture's SetUp picks the form; the test opens it, scrolls
 * to the row and taps its title, then waits for the list that appears as an alert. It checks the
 * single autocomplete request that opening the list causes. Picking the option with id 302 must
 * close the list, show the option's name in the row and store only its id.
 */
#include "CreateScreenFixture.h"

#include "UrlText.h"
#include "form/fields/people/SingleUserPickerPopUp.h"
#include "form/fields/people/SingleUserPickerWidget.h"
#include "platform/ui/TableView.h"

namespace {

using platform::Json;

constexpr const char *kCreateFieldsAssetObjectLaptop = "customfield_10044";
const std::string kAutocomplete = "/rest/servicedesk/cmdb/1/customer/portal/1/request/14/field/customfield_10044/autocomplete";

// The demo site's VPN access, as IT Support lists it: the laptop that connects is one asset
// object, found by the site's autocomplete.
class CreateFieldsAssetObjectUiTest : public CreateScreenFixture {
protected:
    void SetUp() override
    {
        CreateScreenFixture::SetUp();
        portal = QStringLiteral("1");
        requestType = QStringLiteral("14");
    }
};

TEST_F(CreateFieldsAssetObjectUiTest, TheLaptopIsFoundByTheAutocompleteAndGoesOutAsItsId)
{
    CreateFields *screen = open();
    countBuilds(screen);
    ASSERT_TRUE(waitBuilt(screen));
    // The row's widget is looked up under the viewport below, so the row is brought into view
    // first.
    screen->scrollView->scrollToRow({0, int(rowIds(screen).indexOf(QString::fromLatin1(kCreateFieldsAssetObjectLaptop)))},
                                    platform::TableView::ScrollPosition::Middle);
    auto *row = UiDriver::findByName<SingleUserPickerWidget>(screen->scrollView->viewport(), QString::fromLatin1(kCreateFieldsAssetObjectLaptop));
    ASSERT_NE(row, nullptr);
    // Drops the requests made while the form was built, so the count of one below covers only what
    // opening the list asks.
    site.clearRequests();
    ASSERT_TRUE(UiDriver::click(row->chrome()->labelTitle()));
    ASSERT_TRUE(waitAlert());
    auto *list = qobject_cast<SingleUserPickerPopUp *>(alert()->contentViewController());
    ASSERT_NE(list, nullptr);
    // Both halves are needed: a list that has not begun to search is also "not searching", but has
    // no rows yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isSearching() && !list->rows().isEmpty(); }, 10000));
    const auto asked = site.requestsTo(kAutocomplete);
    ASSERT_EQ(asked.size(), 1u) << "the list opens with the site's autocomplete";
    EXPECT_EQ(asked.front().method, "POST");
    EXPECT_TRUE(bodyOf(asked.front())["fieldValueMap"].isObject()) << asked.front().body;
    int laptop = -1;
    for (int i = 0; i < list->rows().size(); ++i)
        if (list->rows().at(i).Id == u"302"_qs)
            laptop = i;
    ASSERT_GE(laptop, 0) << "John Smith's laptop is offered";
    // Copied before the tap, because the tap closes the list and the row is compared with this
    // text afterwards.
    const QString shown = list->rows().at(laptop).displayName.value_or(QString());
    EXPECT_TRUE(shown.contains(u"ThinkPad X1"_qs)) << shown.toStdString() << ": the object named by its attributes";
    ASSERT_TRUE(UiDriver::click(list->tableView()->cellForRow({0, laptop})));
    ASSERT_TRUE(QTest::qWaitFor([&] { return alert() == nullptr; }));
    EXPECT_EQ(row->labelValue()->text(), shown);
    EXPECT_EQ(screen->commonCreateFunc->paramArrayWithWebApi[QString::fromLatin1(kCreateFieldsAssetObjectLaptop)], Json("302"));
}

} // namespace
