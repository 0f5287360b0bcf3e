// The data-feed add-on's autocomplete fields and the lists that ask as the user types,
// against the fake site's City and Languages.
#include "ScreenTour.h"
#include "ScreenTourSupport.h"

#include "FakeSite.h"
#include "Reply.h"
#include "TourFieldsScreen.h"
#include "form/engine/FieldViewMakers.h"
#include "form/fields/datafeed/AutoCompletenFeedMultiSelect.h"
#include "form/fields/datafeed/AutoCompletenFeedSingleSelect.h"
#include "form/fields/datafeed/NFeedAutoCompleteAndtableViewMultiSelectField.h"
#include "form/fields/datafeed/NFeedAutoCompleteAndtableViewSingleSelectField.h"
#include "platform/ui/NavigationController.h"
#include "ui/SearchView.h"

#include <QLineEdit>
#include <QTest>

using namespace tour;

// Shows a City and a Languages field empty, loading and filled, then pushes their choice lists in
// turn: loading, first page, searched, ticked, without options and failed. Replies scripted on the
// fake site produce the slow, empty and failing cases. The fields are filled before the lists,
// because the lists take their parameters and held choices from them. Each list is popped before
// the next is pushed, and the city's link page comes last.
void ScreenTour::autocompleteFields(platform::ViewController *presenter)
{
    using platform::Json;
    TourFieldsScreen *screen = TourFieldsScreen::presentOver(presenter, text("create"));
    settle();
    const std::string options = "/rest/nfeed/3.0/nFeed/field/input/options";
    // Puts the field's JSON together from text. The parents argument is itself JSON, an array such
    // as [] or one with a quoted id, and is inserted unquoted; the two closing braces end the
    // add-on's data and then the field.
    const auto request = [screen](const char *id, const char *label, const char *parents) {
        FieldViewMakers::Request r;
        r.fieldId = QString::fromLatin1(id);
        r.mainController = screen;
        r.field = Json::parse(QByteArray(R"({"fieldId":")") + id + R"(","label":")" + label
                              + R"(","projectId":"10000","requestTypeId":"66","nFeedData":{"widgetConfiguration":)"
                              + R"({"widgetType":"AUTOCOMPLETE"},"directParentIds":)" + parents + "}}");
        return r;
    };
    auto city = std::make_shared<NFeedAutoCompleteAndtableViewSingleSelectField>(
        request("customfield_10320", "City", R"(["customfield_10300"])"));
    auto languages =
        std::make_shared<NFeedAutoCompleteAndtableViewMultiSelectField>(request("customfield_10321", "Languages", "[]"));
    FieldRecordList &rows = screen->records();
    // The two fields have different types, and a braced list needs one, so both are converted to
    // their common base.
    for (const std::shared_ptr<NFeedFieldRecord> &row : {std::shared_ptr<NFeedFieldRecord>(city),
                                                         std::shared_ptr<NFeedFieldRecord>(languages)}) {
        rows.append(row);
        row->installSelection([](const Json &) {});
    }
    settle(300);
    shoot(QStringLiteral("Data-feed autocomplete fields"), QStringLiteral("empty"));

    // The site answers late, so the fields and the lists are seen while they ask.
    testsite::Reply late = testsite::Reply::json(R"({"options":[]})");
    late.delayMs = 1500;
    // Two late replies, one for each field's request below.
    site_->script("POST", options, late, 2);
    // City names customfield_10300 as its parent, so its request carries a value for that field.
    // Languages has no parents and asks without values.
    const Json france = Json::object().set("customfield_10300", Json::fromStringList({QStringLiteral("FR")}));
    city->nFeedOptionApiWithNFeedStringFieldsValues(france, [](bool) {});
    languages->nFeedOptionApiWithNFeedStringFieldsValues(std::nullopt, [](bool) {});
    // Shorter than the 1500 ms delay, so the shot falls while both are still waiting.
    settle(300);
    shoot(QStringLiteral("Data-feed autocomplete fields"), QStringLiteral("loading"));
    waitFor([&] { return !city->isLoading() && !languages->isLoading(); }, 5000);

    // The late replies carried no options, so both fields ask again, now that the two scripted
    // replies are used up.
    city->nFeedOptionApiWithNFeedStringFieldsValues(france, [](bool) {});
    languages->nFeedOptionApiWithNFeedStringFieldsValues(std::nullopt, [](bool) {});
    waitFor([&] { return !city->isLoading() && !languages->isLoading(); }, 5000);
    if (!city->arrayValues.isEmpty())
        city->optionPicked(city->arrayValues.first());
    // Takes the first five options, or as many as there are if fewer came back.
    languages->popUpReturned(languages->arrayValues.mid(0, 5));
    settle(300);
    shoot(QStringLiteral("Data-feed autocomplete fields"), QStringLiteral("filled"));

    const auto leave = [&] {
        screen->navigationController()->popViewController(false);
        settle();
    };
    // Waits for the list to stop loading, then lets it draw. A failed list ends its loading too,
    // which is why the same helper serves the error shot.
    const auto done = [&](NFeedChoicePopUp *list) {
        waitFor([list] { return !list->isLoading(); }, 5000);
        settle(300);
    };
    const auto pushSingle = [&]() {
        auto *list = new AutoCompletenFeedSingleSelect({}, city->popUpParameters(), city->singleSelectDataHolder,
                                                       [](const std::optional<NFeedSelectDataHolder> &) {});
        screen->navigationController()->pushViewController(list, false);
        return list;
    };
    // The held choices are passed in, so a caller decides what is ticked: the field's own values
    // for one shot, nothing for the others.
    const auto pushMultiple = [&](const NFeedChoicePopUp::Options &held) {
        auto *list = new AutoCompletenFeedMultiSelect(held, languages->popUpJson(), languages->checkedValues,
                                                      [](const NFeedChoicePopUp::Options &) {});
        screen->navigationController()->pushViewController(list, false);
        return list;
    };

    // A single late reply this time, since only the one list asks. The shot after 300 ms comes
    // well before the reply's 1500.
    site_->script("POST", options, late, 1);
    AutoCompletenFeedSingleSelect *single = pushSingle();
    settle(300);
    shoot(QStringLiteral("Autocomplete list"), QStringLiteral("loading"));
    done(single);
    leave();

    single = pushSingle();
    done(single);
    shoot(QStringLiteral("Autocomplete list"), QStringLiteral("one choice, first page"));
    QTest::keyClicks(single->searchView()->searchBar(), QStringLiteral("ber"));
    // The search starts only once the typing has paused for the debounce time. Without this pause
    // the list could still be idle from its first page, and the wait below would end before the
    // search began.
    settle(SearchView::debounceMs);
    done(single);
    shoot(QStringLiteral("Autocomplete list"), QStringLiteral("one choice, searched"));
    leave();

    AutoCompletenFeedMultiSelect *several = pushMultiple(languages->arrayValues);
    done(several);
    shoot(QStringLiteral("Autocomplete list"), QStringLiteral("several, ticked"));
    leave();

    // Scripted before the push, so that the list's first request meets it. The count of 1 leaves
    // later requests to the site's usual answers.
    site_->script("POST", options, testsite::Reply::json(R"({"options":[]})"), 1);
    several = pushMultiple({});
    done(several);
    shoot(QStringLiteral("Autocomplete list"), QStringLiteral("no options"));
    leave();

    site_->script("POST", options, testsite::Reply::empty(500), 1);
    several = pushMultiple({});
    done(several);
    shoot(QStringLiteral("Autocomplete list"), QStringLiteral("failed"));
    leave();

    // A city's name links to its page on the site, shown in the in-app browser.
    if (city->singleSelectDataHolder && city->singleSelectDataHolder->id) {
        // Needs a picked city with an id, which is missing if the options never arrived; the shot
        // is then left out.
        city->openLink(QUrl(serverUrl_ + QStringLiteral("/kb/city-paris")));
        settle(1500);
        shoot(QStringLiteral("Autocomplete link page"), QStringLiteral("in-app browser"));
        // The page may not have opened, so it is dismissed only if something is presented over the
        // form.
        if (platform::ViewController *page = screen->presentedViewController())
            page->dismiss(false);
        settle();
    }

    screen->navigationController()->dismiss(false);
    settle();
}
