// The data-feed add-on's table fields and the option tables the site pages, against the
// fake site's Laptop (one value) and Monitors (several).
#include "ScreenTour.h"
#include "ScreenTourSupport.h"

#include "FakeSite.h"
#include "Reply.h"
#include "TourFieldsScreen.h"
#include "form/engine/FieldViewMakers.h"
#include "form/fields/datafeed/NFeedAutoCompleteAndtableViewMultiSelectField.h"
#include "form/fields/datafeed/NFeedAutoCompleteAndtableViewSingleSelectField.h"
#include "form/fields/datafeed/TableViewMultiSelect.h"
#include "form/fields/datafeed/TableViewnFeedSingleSelect.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

#include <QScrollBar>

using namespace tour;

// Shoots two data-feed fields and then, for each, the option table it opens in its various states.
// The fields are loaded first because the tables take their columns, parameters, selection and
// first page from them. Replies scripted on the fake site decide what a table shows next, so each
// must be in place before the push, scroll or pull that asks for it. The tables share one
// navigation controller, and each list is popped before another is pushed.
void ScreenTour::tableFeedFields(platform::ViewController *presenter)
{
    using platform::Json;
    TourFieldsScreen *screen = TourFieldsScreen::presentOver(presenter, text("create"));
    settle();
    const std::string options = "/rest/nfeed/3.0/nFeed/field/input/options";
    // Builds the smallest field description these fields are given here: the id fills %1 and the
    // label %2, as in customfield_10360 and Laptop. Both go in unescaped, so they must hold no
    // quotes or backslashes.
    const auto request = [screen](const char *id, const char *label) {
        FieldViewMakers::Request r;
        r.fieldId = QString::fromLatin1(id);
        r.mainController = screen;
        r.field = Json::parse(QStringLiteral(R"({"fieldId":"%1","label":"%2","projectId":"10000","requestTypeId":"67",)"
                                             R"("nFeedData":{"widgetConfiguration":{"widgetType":"TABLE"},)"
                                             R"("directParentIds":[]}})")
                                  .arg(QLatin1String(id), QLatin1String(label))
                                  .toUtf8());
        return r;
    };
    auto laptop = std::make_shared<NFeedAutoCompleteAndtableViewSingleSelectField>(request("customfield_10360", "Laptop"));
    auto monitors =
        std::make_shared<NFeedAutoCompleteAndtableViewMultiSelectField>(request("customfield_10322", "Monitors"));
    for (const std::shared_ptr<NFeedFieldRecord> &field : {std::shared_ptr<NFeedFieldRecord>(laptop),
                                                           std::shared_ptr<NFeedFieldRecord>(monitors)}) {
        screen->records().append(field);
        field->installSelection([](const Json &) {});
        field->nFeedOptionApiWithNFeedStringFieldsValues(std::nullopt, [](bool) {});
        // The fields load one after the other; a field still loading after five seconds no longer
        // holds up the tour.
        waitFor([&] { return !field->isLoading(); }, 5000);
    }
    settle(300);
    shoot(QStringLiteral("Data-feed table fields"), QStringLiteral("filled"));

    // Lets one loop serve both pop-up classes. With handed true the list starts with the options
    // its field already loaded, with false it starts empty.
    struct Table {
        QString screen;
        std::function<NFeedChoicePopUp *(bool handed)> open;
    };
    const QList<Table> tables = {
        {QStringLiteral("Data-feed option table, one choice"),
         [&](bool handed) -> NFeedChoicePopUp * {
             // An empty start also says that there is no next page, whatever the field knows, so
             // the list begins with a first load.
             return new TableViewnFeedSingleSelect(handed ? laptop->arrayValues : NFeedChoicePopUp::Options(),
                                                   laptop->columnNames, handed && laptop->hasNext,
                                                   laptop->popUpParameters(), laptop->singleSelectDataHolder,
                                                   [](const std::optional<NFeedSelectDataHolder> &) {});
         }},
        {QStringLiteral("Data-feed option table"),
         [&](bool handed) -> NFeedChoicePopUp * {
             return new TableViewMultiSelect(handed ? monitors->arrayValues : NFeedChoicePopUp::Options(),
                                             monitors->columnNames, handed && monitors->hasNext,
                                             monitors->popUpJson(), monitors->checkedValues,
                                             [](const NFeedChoicePopUp::Options &) {});
         }},
    };
    const auto push = [&](const Table &table, bool handed) {
        NFeedChoicePopUp *list = table.open(handed);
        screen->navigationController()->pushViewController(list, false);
        return list;
    };
    // Waits for the list to stop loading, then lets the layout settle. A timeout is not reported:
    // the picture then shows whatever is there.
    const auto done = [&](NFeedChoicePopUp *list) {
        waitFor([list] { return !list->isLoading(); }, 5000);
        settle(300);
    };
    const auto leave = [&] {
        screen->navigationController()->popViewController(false);
        settle();
    };
    for (const Table &table : tables) {
        testsite::Reply late = testsite::Reply::json(R"({"options":[]})");
        // Long enough to outlast the 300 ms settle before the loading picture, and well within the
        // five seconds that done() allows.
        late.delayMs = 1500;
        site_->script("POST", options, late, 1);
        NFeedChoicePopUp *list = push(table, false);
        settle(300);
        shoot(table.screen, QStringLiteral("loading"));
        done(list);
        leave();

        list = push(table, true);
        done(list);
        shoot(table.screen, QStringLiteral("first page"));
        // Scripted only after the first page is shot, so the slow, empty reply meets the request
        // for the next page.
        site_->script("POST", options, late, 1);
        // Rows are measured as they show, so one scroll may fall short of the end.
        platform::TableView *rows = list->tableView();
        // Stops as soon as the footer is loading, or after ten tries of 100 ms each, about a
        // second. With 25 rows the target is row 24, and the count is read again on each try.
        for (int tries = 0; tries < 10 && !list->loadMoreFooter()->isLoading(); ++tries) {
            rows->scrollToRow({0, rows->numberOfRows(0) - 1}, platform::TableView::ScrollPosition::Bottom);
            settle(100);
        }
        // The spinner sits below the last row.
        rows->verticalScrollBar()->setValue(rows->verticalScrollBar()->maximum());
        settle(300);
        shoot(table.screen, QStringLiteral("next page loading"));
        done(list);
        // A pull the site fails: the rows stay where they were and the user hears why.
        site_->script("POST", options, testsite::Reply::empty(500), 1);
        // The list was opened with its options handed over, so there are rows to keep when this
        // reload fails.
        list->refreshControl()->pull();
        done(list);
        shoot(table.screen, QStringLiteral("pull failed"));
        answerTopAlert();
        settle();
        leave();

        // Nothing after the push asks for options, so the reply has to be waiting before the list
        // opens. It has no delay, as only the end state is shot.
        site_->script("POST", options, testsite::Reply::json(R"({"options":[]})"), 1);
        list = push(table, false);
        done(list);
        shoot(table.screen, QStringLiteral("no options"));
        leave();

        site_->script("POST", options, testsite::Reply::empty(500), 1);
        list = push(table, false);
        done(list);
        shoot(table.screen, QStringLiteral("failed"));
        leave();
    }

    // Closes the whole navigation stack, and the fields screen with it.
    screen->navigationController()->dismiss(false);
    settle();
}
