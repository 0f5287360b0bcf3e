#include "CreateScreenFixture.h"

#include "UrlText.h"
#include "form/fields/datafeed/MultiSelectnFeed.h"
#include "form/fields/datafeed/MultiSelectnFeedWidget.h"
#include "form/fields/datafeed/SingleSelectnFeed.h"
#include "form/fields/datafeed/SingleSelectnFeedWidget.h"
#include "form/fields/datafeed/TableViewMultiSelect.h"
#include "form/fields/datafeed/TableViewnFeedSingleSelect.h"
#include "form/fields/datafeed/TablenFeedMainCell.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/LoadMoreFooter.h"

#include <string>

namespace {

using platform::Json;
using testsite::Reply;

constexpr const char *kCreateFieldsTableFeedOptionsPath = "/rest/nfeed/3.0/nFeed/field/input/options";
const QString kCreateFieldsTableFeedLaptop = QStringLiteral("customfield_10360");
const QString kMonitors = QStringLiteral("customfield_10322");

// The demo site's equipment order: a laptop from a table of 45 models, paged by the site,
// and monitors ticked in a table of their own.
class CreateFieldsTableFeedUiTest : public CreateScreenFixture {
protected:
    void SetUp() override
    {
        CreateScreenFixture::SetUp();
        portal = QStringLiteral("3");
        requestType = QStringLiteral("67");
        // The web form answers with a page, so the request goes by REST as well.
        site.script("POST", "/servicedesk/customer/portal/3/create/67",
                    Reply::html("<!DOCTYPE html><html><body>Please log in</body></html>"));
    }

    NFeedFieldRecord *record(CreateFields *screen, const QString &fieldId)
    {
        return dynamic_cast<NFeedFieldRecord *>(screen->commonCreateFunc->fieldView(fieldId).get());
    }

    // Taps the field and waits for its table, first page shown.
    template <class Table>
    Table *openTable(QWidget *row)
    {
        EXPECT_TRUE(UiDriver::click(row));
        Table *table = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            table = qobject_cast<Table *>(navigation->topViewController());
            return table && table->tableView() && table->tableView()->isVisible() && !table->isLoading();
        }));
        return table;
    }

    // Scrolls until the row is drawn, asking the site for pages on the way.
    static TablenFeedMainCell *scrollTo(NFeedChoicePopUp *table, int index)
    {
        platform::TableView *view = table->tableView();
        TablenFeedMainCell *cell = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                const int last = std::min(index, view->numberOfRows(0) - 1);
                view->scrollToRow({0, last}, platform::TableView::ScrollPosition::Bottom);
                cell = last == index ? qobject_cast<TablenFeedMainCell *>(view->cellForRow({0, index})) : nullptr;
                return cell && !table->isLoading();
            },
            10000);
        return cell;
    }

    QList<int> startsFor(const QString &fieldId) const
    {
        QList<int> starts;
        for (const auto &sent : site.requestsTo(kCreateFieldsTableFeedOptionsPath)) {
            const Json query = bodyOf(sent);
            if (query["customFieldId"].stringValue() == fieldId)
                starts.append(query["startIndex"].toText().toInt());
        }
        return starts;
    }
};

TEST_F(CreateFieldsTableFeedUiTest, ALaptopPickedPastTheFirstPageAndTickedMonitorsReachBothBodiesAsTheirIds)
{
    CreateFields *screen = open();
    countBuilds(screen);
    ASSERT_TRUE(waitBuilt(screen));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return record(screen, kCreateFieldsTableFeedLaptop) && !record(screen, kCreateFieldsTableFeedLaptop)->isLoading() && record(screen, kMonitors)
                   && !record(screen, kMonitors)->isLoading();
        },
        10000));
    auto *laptopRow = UiDriver::findByName<SingleSelectnFeedWidget>(screen->scrollView->viewport(), kCreateFieldsTableFeedLaptop);
    ASSERT_NE(laptopRow, nullptr);
    EXPECT_EQ(laptopRow->textViewValue()->text(), u"L03"_qs) << "the site's mark, shown as its id";

    site.clearRequests();
    auto *laptops = openTable<TableViewnFeedSingleSelect>(laptopRow->chrome()->labelTitle());
    ASSERT_NE(laptops, nullptr);
    EXPECT_EQ(laptops->tableView()->numberOfRows(0), 20) << "the field hands over the first page";
    TablenFeedMainCell *cell = scrollTo(laptops, 24);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(startsFor(kCreateFieldsTableFeedLaptop), QList<int>{20});
    EXPECT_EQ(cell->shownPairs(), (QStringList{u"Model: Swift Go 14 Gen 3"_qs, u"CPU: Core Ultra 7 155H"_qs,
                                               u"Price: 1830 EUR"_qs}));
    ASSERT_TRUE(UiDriver::click(cell));
    EXPECT_TRUE(cell->isChecked());
    laptops->addButton()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigation->topViewController() == screen; }));
    EXPECT_EQ(laptopRow->textViewValue()->text(), u"L25"_qs);

    auto *monitorsRow = UiDriver::findByName<MultiSelectnFeedWidget>(screen->scrollView->viewport(), kMonitors);
    ASSERT_NE(monitorsRow, nullptr);
    auto *monitors = openTable<TableViewMultiSelect>(monitorsRow->chrome()->labelTitle());
    ASSERT_NE(monitors, nullptr);
    TablenFeedMainCell *third = scrollTo(monitors, 2);
    ASSERT_NE(third, nullptr);
    ASSERT_TRUE(UiDriver::click(third));
    monitors->addButton()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigation->topViewController() == screen; }));
    auto *monitorsRecord = dynamic_cast<MultiSelectnFeed *>(record(screen, kMonitors));
    EXPECT_EQ(monitorsRecord->chipTexts(), (QStringList{u"LG 27-102"_qs, u"Samsung 32-103"_qs}))
        << "the site's mark and the ticked row, each its first column";

    ASSERT_TRUE(typeInto(screen, u"summary"_qs, u"New starter kit"_qs));
    pressCreate(screen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownDetails(screen) != nullptr; }, 10000));
    const auto web = site.requestsTo("/servicedesk/customer/portal/3/create/67");
    ASSERT_EQ(web.size(), 1u);
    std::string laptop = "<none>";
    QStringList monitorIds;
    for (const auto &[key, value] : testsite::UrlText::formFields(web[0].body)) {
        if (key == kCreateFieldsTableFeedLaptop.toStdString())
            laptop = value;
        if (key == kMonitors.toStdString())
            monitorIds.append(QString::fromStdString(value));
    }
    EXPECT_EQ(laptop, "L25");
    EXPECT_EQ(monitorIds, (QStringList{u"M2"_qs, u"M3"_qs}));
    const auto rest = site.requestsTo(kRestCreate);
    ASSERT_EQ(rest.size(), 1u);
    const Json values = bodyOf(rest[0])["requestFieldValues"];
    EXPECT_TRUE(values[kCreateFieldsTableFeedLaptop].toText().contains(u"L25"_qs)) << values.toText().toStdString();
    EXPECT_TRUE(values[kMonitors].toText().contains(u"M3"_qs)) << values.toText().toStdString();
}

} // namespace
