// The asset-object fields: one object and several, empty and filled with their defaults,
// and the lists they search in.
#include "ScreenTour.h"
#include "ScreenTourSupport.h"

#include "TourFieldsScreen.h"
#include "form/fields/people/InsightMultiUserPicker.h"
#include "form/fields/people/InsightObjectDefaults.h"
#include "form/fields/people/InsightSingleUserPicker.h"
#include "form/fields/people/SingleUserPickerPopUp.h"
#include "form/fields/people/UserPickerPopUp.h"
#include "platform/ui/NavigationController.h"

using namespace tour;

// Shows two asset fields on one form screen, a single-object and a multi-object one, first empty,
// then filled with fetched defaults, then with their search lists open. The defaults are applied
// before either list opens, so that the lists have something to show as chosen. Each list is
// closed before the next is opened.
void ScreenTour::assetFields(platform::ViewController *presenter)
{
    using platform::Json;
    TourFieldsScreen *screen = TourFieldsScreen::presentOver(presenter, text("create"));
    // As the form hands them over: its ids and each field's Insight entry.
    auto field = [](const char *json) { return Json::parse(QByteArray(json)); };
    auto office = std::make_shared<InsightSingleUserPicker>(
        field(R"({"fieldId":"customfield_10060","label":"Office","required":true,"projectId":"10000",
            "portalId":"1","requestTypeId":"41","descriptionHtml":"<p>Where the equipment stands today.</p>",
            "insight":{"customFieldId":10060}})"),
        QStringLiteral("text"));
    auto affected = std::make_shared<InsightMultiUserPicker>(
        field(R"({"fieldId":"customfield_10062","label":"Also affected","projectId":"10000","portalId":"1",
            "requestTypeId":"41","insight":{"customFieldId":10062}})"),
        QStringLiteral("text"));
    screen->records().append(office);
    screen->records().append(affected);
    // The chosen values are of no use here, so both fields report their selections to an empty
    // callback.
    office->installSelection([](const Json &) {});
    affected->installSelection([](const Json &) {});
    // The actions are stored inside the fields themselves. Capturing the shared pointers there
    // would make each field own itself and never be freed; the raw pointers stay valid because an
    // action cannot outlive the field that holds it.
    InsightSingleUserPicker *one = office.get();
    InsightMultiUserPicker *many = affected.get();
    office->action = [one](bool) { one->searchObjects(std::nullopt); };
    affected->action = [many](bool) { many->searchObjects(std::nullopt); };
    settle(300);
    shoot(QStringLiteral("Form fields"), QStringLiteral("asset fields: empty"));

    office->applyDefaultValue();
    affected->applyDefaultValue();
    // Both fetches run side by side, so one wait covers the two. After five seconds the tour goes
    // on with whatever has arrived.
    waitFor([&] { return !office->defaults()->isFetching() && !affected->defaults()->isFetching(); }, 5000);
    settle(400);
    shoot(QStringLiteral("Form fields"), QStringLiteral("asset fields: filled with their defaults"));

    office->contentViewPressed();
    // Three conditions in this order: the list exists, its search has ended, and it has rows. The
    // first guards the other two against a null pointer, and the last keeps a list that is idle
    // but still empty from passing as ready.
    waitFor([&] { return office->popUp() && !office->popUp()->isSearching() && !office->popUp()->rows().isEmpty(); },
            5000);
    settle(400);
    shoot(QStringLiteral("Form fields"), QStringLiteral("one-object list: the default selected"));
    answerTopAlert();

    affected->contentViewPressed();
    waitFor([&] { return affected->popUp() && !affected->popUp()->isSearching() && !affected->popUp()->rows().isEmpty(); },
            5000);
    settle(400);
    shoot(QStringLiteral("Form fields"), QStringLiteral("objects list: the defaults ticked"));
    answerTopAlert();

    screen->navigationController()->dismiss(false);
    settle();
}
