// The people fields: the users field with and without chips, the one-user field empty and
// filled, and their search lists.
#include "ScreenTour.h"
#include "ScreenTourSupport.h"

#include "FakeSite.h"
#include "Reply.h"
#include "TourFieldsScreen.h"
#include "form/fields/people/SingleUserPicker.h"
#include "form/fields/people/SingleUserPickerPopUp.h"
#include "form/fields/people/UserPicker.h"
#include "form/fields/people/UserPickerPopUp.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "ui/SearchView.h"

using namespace tour;

// Shows the people pickers on two forms in turn, first the ones for several users and then, over
// the same presenter, the ones for a single user. Empty and filled fields are shot side by side
// before a search list is opened from them. The replies scripted for the user search path decide
// whether a list is seen searching or failing, so each is set before the list opens or searches
// again.
void ScreenTour::peopleFields(platform::ViewController *presenter)
{
    using platform::Json;
    const std::string userSearch = "/rest/servicedesk/1/customer/user-search";
    TourFieldsScreen *screen = TourFieldsScreen::presentOver(presenter, text("create"));
    auto field = [](const char *json) { return Json::parse(QByteArray(json)); };
    auto watchers = std::make_shared<UserPicker>(
        field(R"({"fieldId":"customfield_10060","label":"Watchers","required":true,
            "descriptionHtml":"People who hear of every change."})"),
        std::nullopt, nullptr, std::nullopt, false);
    auto approvers = std::make_shared<UserPicker>(
        field(R"({"fieldId":"customfield_10061","label":"Approvers","defaultList":[
            {"id":"jsmith","displayName":"John Smith","emailAddress":"john.smith@example.com"},
            {"id":"jsmithers","displayName":"Jane Smithers"},
            {"id":"rd.lab","displayName":"Northern Regional Facilities and Workplace Services Department"}]})"),
        std::nullopt, nullptr, std::nullopt, false);
    for (const auto &row : {watchers, approvers}) {
        screen->records().append(row);
        row->installSelection([](const Json &) {});
        // The action is stored in the row itself, so capturing the shared pointer would make the
        // row own itself and never be freed. The raw pointer is enough, as the action belongs to
        // the row it points to.
        UserPicker *raw = row.get();
        row->action = [raw](bool) { raw->presentOptionsPopUp(); };
    }
    settle(300);
    shoot(QStringLiteral("Form fields"), QStringLiteral("users fields: empty and with chips"));

    // Opens the list through the field's own press handler. The result is null if no pop-up came
    // within the time, so callers must test it.
    const auto openList = [&]() -> UserPickerPopUp * {
        watchers->contentViewPressed();
        waitFor([&] { return watchers->popUp() != nullptr; }, 3000);
        return watchers->popUp();
    };
    // An answer that keeps the list searching while it is shown.
    site_->script("GET", userSearch, testsite::Reply::json("[]").withDelay(3000), 1);
    openList();
    // Well short of the 3000 ms the answer is held back, so the list is still searching when shot.
    settle(400);
    shoot(QStringLiteral("Form fields"), QStringLiteral("users list: searching"));
    answerTopAlert();

    UserPickerPopUp *list = openList();
    // Waits for rows as well as for the search to end, because a list that is idle but empty has
    // no row to tick. A null list never meets the condition, and the wait simply runs out.
    waitFor([&] { return list && !list->rows().isEmpty() && !list->isSearching(); }, 5000);
    // Ticked as a tap ticks it.
    if (list && list->tableView())
        list->tableView()->activateRow(platform::IndexPath{0, 1});
    settle(400);
    shoot(QStringLiteral("Form fields"), QStringLiteral("users list: found and ticked"));

    // Scripted only now, with the found rows already shot, so that the failure meets the new
    // search for "jo".
    site_->script("GET", userSearch, testsite::Reply::json(R"({"errorMessage":"boom"})", 500), 1);
    if (list) {
        list->searchView()->searchBar()->setText(QStringLiteral("jo"));
        // Called outright, so the search starts without depending on a pause in typing.
        list->loadResults();
        waitFor([&] { return !list->isSearching(); }, 5000);
    }
    settle(400);
    shoot(QStringLiteral("Form fields"), QStringLiteral("users list: search failed"));
    answerTopAlert();

    // The first form is gone and settled before the next method presents its own over the same
    // presenter.
    screen->navigationController()->dismiss(false);
    settle();
    singleUserFields(presenter);
}

// The two fields share the work: the filled one shows a list with its user already chosen, and the
// empty one is opened twice for the searching and failing states.
void ScreenTour::singleUserFields(platform::ViewController *presenter)
{
    using platform::Json;
    TourFieldsScreen *screen = TourFieldsScreen::presentOver(presenter, text("create"));
    auto field = [](const char *json) { return Json::parse(QByteArray(json)); };
    auto manager = std::make_shared<SingleUserPicker>(
        false, field(R"({"fieldId":"customfield_10062","label":"Line manager","fieldType":"userpicker"})"),
        std::nullopt, std::nullopt, nullptr, false);
    auto reporter = std::make_shared<SingleUserPicker>(
        true, field(R"({"fieldId":"reporter","label":"Raise this request on behalf of","required":true,
            "defaultObject":{"id":"jsmithers","displayName":"Jane Smithers"}})"),
        std::nullopt, std::nullopt, nullptr, false);
    for (const auto &row : {manager, reporter}) {
        screen->records().append(row);
        row->installSelection([](const Json &) {});
        // Raw for the same reason as in the users form: a shared pointer held by the row's own
        // action would keep the row alive for good.
        SingleUserPicker *raw = row.get();
        row->action = [raw](bool) { raw->presentOptionsPopUp(); };
    }
    settle(300);
    shoot(QStringLiteral("Form fields"), QStringLiteral("one-user fields: empty and filled"));

    reporter->presentOptionsPopUp();
    // The pop-up is tested first, as it may not exist yet when the wait begins.
    waitFor([&] { return reporter->popUp() && !reporter->popUp()->rows().isEmpty(); }, 5000);
    settle(400);
    shoot(QStringLiteral("Form fields"), QStringLiteral("one-user list: the chosen user selected"));
    answerTopAlert();

    const std::string userSearch = "/rest/servicedesk/1/customer/user-search";
    // Each entry pairs a reply with the name of its shot and says how long to wait, so a further
    // state needs only another entry.
    const struct {
        testsite::Reply reply;
        const char *state;
        // False when the shot must be taken before the answer comes, true when it needs the
        // failure to have been reported.
        bool settled;
    } stops[] = {
        {testsite::Reply::json("[]").withDelay(3000), "one-user list: searching", false},
        {testsite::Reply::json(R"({"errorMessage":"boom"})", 500), "one-user list: search failed", true},
    };
    for (const auto &stop : stops) {
        // Set anew on every turn before the list opens, since opening it is what starts the
        // search.
        site_->script("GET", userSearch, stop.reply, 1);
        manager->presentOptionsPopUp();
        // For the searching entry the second half holds at once, so the wait ends when the pop-up
        // exists. For the failed entry it goes on until the failure text is filled in.
        waitFor([&] { return manager->popUp() && (!stop.settled || !manager->popUp()->failureText().isEmpty()); }, 5000);
        settle(400);
        shoot(QStringLiteral("Form fields"), QString::fromLatin1(stop.state));
        // Answered inside the loop, so the next turn opens its list from the form and not over the
        // previous list.
        answerTopAlert();
    }

    screen->navigationController()->dismiss(false);
    settle();
}
