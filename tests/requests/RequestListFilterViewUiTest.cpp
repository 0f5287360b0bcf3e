#include "requests/RequestListFilterView.h"

#include "platform/ui/AlertController.h"
#include "platform/ui/Animations.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "site/Bundle.h"
#include "support/UiDriver.h"

#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {
QString requestListFilterViewText(const char *key) { return Bundle::localizedString(QString::fromLatin1(key)); }
} // namespace

TEST(RequestListFilterViewUiTest, TheButtonOffersTheListsAndTheTableItsThreeShortcuts)
{
    platform::Animations::setEnabled(false);
    platform::Window window;
    window.resize(390, 760);
    auto *screen = new platform::ViewController;
    window.setRootViewController(screen);
    window.show();
    RequestListFilterView panel;
    panel.resize(390, 300);
    panel.show();

    // Without a screen to present from, a touch opens nothing.
    panel.reporteritems.append(RquestListPickerData{});
    ASSERT_TRUE(UiDriver::click(panel.supportRequestTypes));
    EXPECT_TRUE(panel.reporteritems.isEmpty());
    EXPECT_FALSE(platform::AlertController::topAlert(&window));

    panel.currentVC = screen;
    panel.approvalExist = true;
    panel.organisations = {platform::Json::parse(R"({"name":"A"})"), platform::Json::parse(R"({"name":5})")};
    ASSERT_TRUE(UiDriver::click(panel.supportRequestTypes));
    ASSERT_TRUE(UiDriver::waitUntil([&] { return platform::AlertController::topAlert(&window) != nullptr; }));
    platform::AlertController *alert = platform::AlertController::topAlert(&window);
    EXPECT_EQ(alert->message(), requestListFilterViewText("selectOption"));
    QStringList titles;
    for (platform::AlertAction *action : alert->actions())
        titles << action->title();
    EXPECT_EQ(titles, (QStringList{requestListFilterViewText("myRequests"), requestListFilterViewText("allRequests"), requestListFilterViewText("approvals"), u"A"_qs, QString(), requestListFilterViewText("cancel")}));
    EXPECT_EQ(alert->actions().last()->style(), platform::AlertAction::Style::Cancel);
    alert->triggerAction(requestListFilterViewText("cancel"));

    ASSERT_EQ(panel.tableView->numberOfRows(0), 3);
    QStringList rows;
    for (int row = 0; row < 3; ++row) {
        auto *cell = qobject_cast<platform::TableViewCell *>(panel.tableView->cellForRow({0, row}));
        ASSERT_TRUE(cell);
        rows << cell->textLabel()->text();
        EXPECT_EQ(cell->accessoryType(), platform::TableViewCell::Accessory::DisclosureIndicator);
    }
    EXPECT_EQ(rows, (QStringList{requestListFilterViewText("notification"), requestListFilterViewText("notification"), requestListFilterViewText("contactSupport")}));
}
