// The data-feed add-on's table fields and the option tables the site pages, against the
// fake site's Monitors.
#include "ScreenTour.h"
#include "ScreenTourSupport.h"

#include "FakeSite.h"
#include "Reply.h"
#include "TourFieldsScreen.h"
#include "form/engine/FieldViewMakers.h"
#include "form/fields/datafeed/NFeedAutoCompleteAndtableViewMultiSelectField.h"
#include "form/fields/datafeed/TableViewMultiSelect.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

using namespace tour;

void ScreenTour::tableFeedFields(platform::ViewController *presenter)
{
    using platform::Json;
    auto *screen = new TourFieldsScreen(text("create"));
    auto *navigation = new platform::NavigationController(screen);
    presenter->present(navigation, false);
    screen->view();
    settle();
    const std::string options = "/rest/nfeed/3.0/nFeed/field/input/options";
    FieldViewMakers::Request r;
    r.fieldId = QStringLiteral("customfield_10322");
    r.mainController = screen;
    r.field = Json::parse(R"({"fieldId":"customfield_10322","label":"Monitors","projectId":"10000",)"
                          R"("requestTypeId":"67","nFeedData":{"widgetConfiguration":{"widgetType":"TABLE"},)"
                          R"("directParentIds":[]}})");
    auto monitors = std::make_shared<NFeedAutoCompleteAndtableViewMultiSelectField>(r);
    screen->records().append(monitors);
    monitors->installSelection([](const Json &) {});
    monitors->nFeedOptionApiWithNFeedStringFieldsValues(std::nullopt, [](bool) {});
    waitFor([&] { return !monitors->isLoading(); }, 5000);
    settle(300);
    shoot(QStringLiteral("Data-feed table fields"), QStringLiteral("filled"));

    const auto leave = [&] {
        navigation->popViewController(false);
        settle();
    };
    const auto push = [&](const NFeedChoicePopUp::Options &held, bool hasNext) {
        auto *list = new TableViewMultiSelect(held, monitors->columnNames, hasNext, monitors->popUpJson(),
                                              monitors->checkedValues, [](const NFeedChoicePopUp::Options &) {});
        navigation->pushViewController(list, false);
        return list;
    };
    const auto done = [&](NFeedChoicePopUp *list) {
        waitFor([list] { return !list->isLoading(); }, 5000);
        settle(300);
    };

    testsite::Reply late = testsite::Reply::json(R"({"options":[]})");
    late.delayMs = 1500;
    site_->script("POST", options, late, 1);
    TableViewMultiSelect *table = push({}, false);
    settle(300);
    shoot(QStringLiteral("Data-feed option table"), QStringLiteral("loading"));
    done(table);
    leave();

    table = push(monitors->arrayValues, monitors->hasNext);
    done(table);
    shoot(QStringLiteral("Data-feed option table"), QStringLiteral("several, first page"));
    site_->script("POST", options, late, 1);
    // Rows are measured as they show, so one scroll may fall short of the end.
    for (int tries = 0; tries < 10 && !table->loadMoreFooter()->isLoading(); ++tries) {
        table->tableView()->scrollToRow({0, table->tableView()->numberOfRows(0) - 1},
                                        platform::TableView::ScrollPosition::Bottom);
        settle(100);
    }
    settle(300);
    shoot(QStringLiteral("Data-feed option table"), QStringLiteral("next page loading"));
    done(table);
    leave();

    site_->script("POST", options, testsite::Reply::json(R"({"options":[]})"), 1);
    table = push({}, false);
    done(table);
    shoot(QStringLiteral("Data-feed option table"), QStringLiteral("no options"));
    leave();

    site_->script("POST", options, testsite::Reply::empty(500), 1);
    table = push({}, false);
    done(table);
    shoot(QStringLiteral("Data-feed option table"), QStringLiteral("failed"));
    leave();

    navigation->dismiss(false);
    settle();
}
