// The data-feed field of several columns: one picker per column, each narrowed by the
// choices above it.
#include "ScreenTour.h"
#include "ScreenTourSupport.h"

#include "FakeSite.h"
#include "Reply.h"
#include "TourFieldsScreen.h"
#include "form/engine/FieldViewMakers.h"
#include "form/fields/choice/SingleSelect.h"
#include "form/fields/datafeed/NFeedMultiColumnsSingleSelectView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

using namespace tour;

// Takes one three-column field from loading to complete, with a shot at each stage. The options
// reply is delayed to hold the loading state, and the columns are then filled from index 0 to 2
// through a local helper that opens a column, finds an entry by its label and hands it to that
// column's picker. The order of the choices matters, since what a column offers depends on those
// before it.
void ScreenTour::multiColumnFeedFields(platform::ViewController *presenter)
{
    using platform::Json;
    TourFieldsScreen *screen = TourFieldsScreen::presentOver(presenter, text("create"));

    // The site answers late, so the field is seen while it loads.
    testsite::Reply late = testsite::Reply::json(site_->dataFor("datafeed/options-customfield_10340", {}));
    // Only the timing changes: the body is the site's own data for this field, so the same reply
    // serves the loading shot and then the ready one.
    late.delayMs = 1500;
    // In place before the field is built, so whichever later step asks for the options meets the
    // late answer.
    site_->script("POST", "/rest/nfeed/3.0/nFeed/field/input/options", late, 1);
    FieldViewMakers::Request request;
    request.kind = QStringLiteral("nFeedColumnsSingleSelect");
    request.fieldId = QStringLiteral("customfield_10340");
    // The three in nbColumns is what makes the column indexes 0, 1 and 2 used below valid.
    request.field = Json::parse(R"({"fieldId":"customfield_10340","label":"Site","projectId":"10000","requestTypeId":"68",
        "description":"<p>Where you <b>go</b>: region, building and floor.</p>",
        "nFeedData":{"customFieldId":"customfield_10340","widgetConfiguration":{"widgetType":"SELECT","nbColumns":3},
                     "isMultiple":false,"directParentIds":[]}})");
    auto field = std::make_shared<NFeedMultiColumnsSingleSelectView>(request);
    field->installSelection([](const Json &) {});
    screen->records().append(field);
    settle(300);
    shoot(QStringLiteral("Data-feed columns"), QStringLiteral("loading"));
    waitFor([&] { return !field->isLoading(); }, 5000);
    settle(300);
    shoot(QStringLiteral("Data-feed columns"), QStringLiteral("ready"));

    // Chooses the entry showing label in column, as a tap in its list does.
    const auto choose = [&](int column, const QString &label) {
        field->openColumn(column);
        settle(200);
        // An index past the end yields an empty pointer, which the cast passes on as null, so the
        // helper leaves without choosing.
        auto *picker = qobject_cast<SingleSelect *>(field->columns().value(column).get());
        if (!picker)
            return;
        // Labels must match exactly. The first match wins, and the loop stops at once, so it does
        // not go on reading the entries after the choice has been handled; with no match the
        // column keeps its value.
        for (const MultiSingleSelectDataHolder &entry : std::as_const(picker->arrayValues)) {
            if (entry.label == label) {
                picker->optionChosen(entry);
                break;
            }
        }
        answerTopAlert();
        settle(200);
    };
    choose(0, QStringLiteral("Europe"));
    shoot(QStringLiteral("Data-feed columns"), QStringLiteral("partly chosen"));

    // Opened without choosing, so that the list itself is in the shot. It is answered before the
    // helper opens the same column again.
    field->openColumn(1);
    settle(300);
    shoot(QStringLiteral("Data-feed columns"), QStringLiteral("a column's list"));
    answerTopAlert();
    settle(200);

    // The building goes before the floor: "Floor 2" is looked up among the entries the third
    // column has once Paris is chosen.
    choose(1, QStringLiteral("Paris head office"));
    choose(2, QStringLiteral("Floor 2"));
    shoot(QStringLiteral("Data-feed columns"), QStringLiteral("complete"));

    screen->navigationController()->dismiss(false);
    settle();
}
