// The data-feed add-on's choice lists, pushed on the form's navigation, asking the fake
// site (and on a cloud site the add-on's service).
#include "ScreenTour.h"
#include "ScreenTourSupport.h"

#include "AddonServiceRoutes.h"
#include "FakeSite.h"
#include "Reply.h"
#include "TourFieldsScreen.h"
#include "form/engine/FieldViewMakers.h"
#include "form/fields/datafeed/MultiSelectnFeed.h"
#include "form/fields/datafeed/MultiSelectnFeedPopUp.h"
#include "form/fields/datafeed/SingleSelectnFeedPopUp.h"
#include "platform/ui/NavigationController.h"
#include "ui/SearchView.h"

#include <QLineEdit>
#include <QTest>

using namespace tour;

// Pushes the single-choice list again and again on the form's navigation, each time with other
// data or another scripted reply, and shoots it loading, filled, searched, rendered, empty, failed
// and on a cloud site. It then appends two multi-choice rows to the form, shoots their chips, and
// opens the multi-choice list from one row's values. Scripted replies are set just before the
// request that is to use them, and each list is popped before the next step, so the order of the
// steps matters.
void ScreenTour::dataFeedChoiceLists(platform::ViewController *presenter)
{
    using platform::Json;
    TourFieldsScreen *screen = TourFieldsScreen::presentOver(presenter, text("create"));
    settle();
    const QString options = QStringLiteral("/rest/nfeed/3.0/nFeed/field/input/options");

    // The extra text lands right after the widgetConfiguration object, so it must be empty or
    // begin with a comma. With ,"directParentIds":[] the data ends as
    // "nFeedData":{"widgetConfiguration":{"widgetType":"SELECT"},"directParentIds":[]}}.
    const auto fieldData = [](const char *id, const char *label, const char *widget, const char *extra) {
        return Json::parse(QByteArray(R"({"fieldId":")") + id + R"(","label":")" + label
                           + R"(","projectId":"10000","requestTypeId":"63","nFeedData":{"widgetConfiguration":)"
                           + R"({"widgetType":")" + widget + R"("})" + extra + "}}");
    };
    // Only the id is filled in; the label to show has to come from the options the list loads.
    const auto chosen = [](const char *id) {
        NFeedSelectDataHolder option;
        option.id = QString::fromLatin1(id);
        return std::optional<NFeedSelectDataHolder>(option);
    };
    // The list is returned so that the caller can wait on it and type into it; the pointer is used
    // only until leave() pops the list.
    const auto push = [&](const Json &json, const std::optional<NFeedSelectDataHolder> &checked) {
        auto *popUp = new SingleSelectnFeedPopUp({}, json, checked, [](const std::optional<NFeedSelectDataHolder> &) {});
        screen->navigationController()->pushViewController(popUp, false);
        return popUp;
    };
    // Waits for the request to end and then a little longer, so that the shot shows the laid-out
    // rows and not the last loading frame.
    const auto done = [&](SingleSelectnFeedPopUp *popUp) {
        waitFor([popUp] { return !popUp->isLoading(); }, 5000);
        settle(300);
    };
    const auto leave = [&] {
        screen->navigationController()->popViewController(false);
        settle();
    };

    // The site answers late, so the list is seen while it asks.
    testsite::Reply late = testsite::Reply::json(R"({"options":[]})");
    late.delayMs = 1500;
    // Good for one answer only: the first list uses it up, and the next one, with FR ticked, gets
    // the site's usual options.
    site_->script("POST", options.toStdString(), late, 1);
    const Json country = fieldData("customfield_10300", "Country", "SELECT", R"(,"directParentIds":[])");
    SingleSelectnFeedPopUp *list = push(country, std::nullopt);
    settle(300);
    shoot(QStringLiteral("Data-feed choice list"), QStringLiteral("loading"));
    done(list);
    leave();

    list = push(country, chosen("FR"));
    done(list);
    shoot(QStringLiteral("Data-feed choice list"), QStringLiteral("filled, one ticked"));
    QTest::keyClicks(list->searchView()->searchBar(), QStringLiteral("an"));
    // The search runs only after the typing has paused for debounceMs, so the wait has to be
    // longer than that; 300 ms more are left for the rows to redraw.
    settle(SearchView::debounceMs + 300);
    shoot(QStringLiteral("Data-feed choice list"), QStringLiteral("searched"));
    leave();

    // Office shows its labels rendered, in the lists' reading face.
    list = push(fieldData("customfield_10301", "Office", "RADIO",
                          R"(,"directParentIds":["customfield_10300"],"nFeedFieldsValues":{"customfield_10300":["FR"]})"),
                chosen("PAR"));
    done(list);
    shoot(QStringLiteral("Data-feed choice list"), QStringLiteral("rendered labels"));
    leave();

    // A successful answer with an empty list, unlike the 500 scripted further down, so the two
    // shots tell "nothing to choose" from "could not ask".
    site_->script("POST", options.toStdString(), testsite::Reply::json(R"({"options":[]})"), 1);
    list = push(country, std::nullopt);
    done(list);
    shoot(QStringLiteral("Data-feed choice list"), QStringLiteral("no options"));
    leave();

    site_->script("POST", options.toStdString(), testsite::Reply::empty(500), 1);
    list = push(country, std::nullopt);
    done(list);
    shoot(QStringLiteral("Data-feed choice list"), QStringLiteral("failed"));
    leave();

    {
        // On a cloud site the add-on's service gives the items, every label rendered.
        const AsCloudSite cloud(cloudUrl_);
        // The setting belongs to the session, which outlives this block, so the old address is
        // kept and put back after the last cloud shot.
        const QString dataFeed = session_->settings().value(QStringLiteral("nFeedCloudServiceURL"));
        session_->settings().set(QStringLiteral("nFeedCloudServiceURL"),
                               cloudUrl_ + QString::fromLatin1(testsite::AddonServiceRoutes::kDataFeedServicePath));
        list = push(Json::parse(R"({"fieldId":"item-country","label":"Country","projectId":"10000","requestTypeId":"5",)"
                                R"("nFeedData":{"jwtToken":"JWT tour","dependenciesResult":{"itemDependencies":[]}}})"),
                    chosen("DE"));
        done(list);
        shoot(QStringLiteral("Data-feed choice list"), QStringLiteral("cloud items"));
        leave();
        session_->settings().set(QStringLiteral("nFeedCloudServiceURL"), dataFeed);
    }

    // Several choices: chips under the title, empty, loading and on several lines.
    FieldRecordList &rows = screen->records();
    // Unlike fieldData, this builds a whole row: the request names the multi-select kind, and the
    // JSON has a fixed empty parent list.
    const auto multiField = [](const char *id, const char *label, const char *widget) {
        FieldViewMakers::Request request;
        request.kind = QStringLiteral("nFeedmultiSelect");
        request.fieldId = QString::fromLatin1(id);
        request.field = Json::parse(QByteArray(R"({"fieldId":")") + id + R"(","label":")" + label
                                    + R"(","projectId":"10000","nFeedData":{"widgetConfiguration":{"widgetType":")"
                                    + widget + R"("},"directParentIds":[]}})");
        return std::make_shared<MultiSelectnFeed>(request);
    };
    auto software = multiField("customfield_10302", "Software", "CHECKBOX");
    auto tags = multiField("customfield_10303", "Tags", "SELECT");
    for (const auto &row : {software, tags}) {
        rows.append(row);
        row->installSelection([](const Json &) {});
    }
    settle(300);
    shoot(QStringLiteral("Data-feed chips"), QStringLiteral("empty"));
    // The same late reply as for the first list, now for two answers, one for each row.
    site_->script("POST", options.toStdString(), late, 2);
    software->nFeedOptionApiWithNFeedStringFieldsValues(std::nullopt, [](bool) {});
    tags->nFeedOptionApiWithNFeedStringFieldsValues(std::nullopt, [](bool) {});
    settle(300);
    shoot(QStringLiteral("Data-feed chips"), QStringLiteral("loading"));
    waitFor([&] { return !software->isLoading() && !tags->isLoading(); }, 5000);
    // The late replies carried no options, so both rows ask once more and now get the site's own
    // choices; without this there would be nothing to pick below.
    software->nFeedOptionApiWithNFeedStringFieldsValues(std::nullopt, [](bool) {});
    tags->nFeedOptionApiWithNFeedStringFieldsValues(std::nullopt, [](bool) {});
    waitFor([&] { return !software->isLoading() && !tags->isLoading(); }, 5000);
    // Takes at most the first four choices, mid() giving fewer when the site has fewer. Tags takes
    // all of its choices, so that its chips need more than one line.
    software->popUpReturned(software->arrayValues.mid(0, 4));
    tags->popUpReturned(tags->arrayValues);
    settle(300);
    shoot(QStringLiteral("Data-feed chips"), QStringLiteral("on several lines"));

    // This list is handed the row's options and ticks directly, so a settle is enough and no
    // request is waited for.
    auto *several = new MultiSelectnFeedPopUp(software->arrayValues,
                                              fieldData("customfield_10302", "Software", "CHECKBOX", R"(,"directParentIds":[])"),
                                              software->checkedValues, [](const NFeedChoicePopUp::Options &) {});
    screen->navigationController()->pushViewController(several, false);
    settle(300);
    shoot(QStringLiteral("Data-feed choice list"), QStringLiteral("several, ticked"));
    QTest::keyClicks(several->searchView()->searchBar(), QStringLiteral("tool"));
    settle(SearchView::debounceMs + 300);
    shoot(QStringLiteral("Data-feed choice list"), QStringLiteral("several, searched"));
    leave();

    screen->navigationController()->dismiss(false);
    settle();
}
