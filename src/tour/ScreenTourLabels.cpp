// The labels field: its chips and the site's suggestions.
#include "ScreenTour.h"
#include "ScreenTourSupport.h"

#include "FakeSite.h"
#include "Reply.h"
#include "TourFieldsScreen.h"
#include "form/engine/FieldRecordList.h"
#include "form/fields/choice/LabelPicker.h"
#include "form/fields/choice/LabelPickerPopUp.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "ui/SearchView.h"

using namespace tour;

// Puts two label fields on one form, one with values and one with none, then takes the filled
// one's list through its loading, answered and failing states. Each state comes from the reply
// scripted on the fake site just before the step that asks for it, so scripting, opening and
// typing must keep their order. Every shot follows a wait or a settle, and the form is dismissed
// at the end.
void ScreenTour::labelFields(platform::ViewController *presenter)
{
    using platform::Json;
    const char *suggest = "/servicedesk/customershim/rest/api/1.0/labels/suggest";
    TourFieldsScreen *screen = TourFieldsScreen::presentOver(presenter, text("create"));
    auto labels = std::make_shared<LabelPicker>(
        Json::parse(QByteArray(R"({"fieldId":"labels","label":"Labels","descriptionHtml":"Words the team files it under.",
            "defaultValue":[{"label":"vpn"},{"label":"network"}],
            "defaultList":["new-starter","access to the shared drive of the finance department from home"]})")),
        std::nullopt, std::nullopt);
    auto empty = std::make_shared<LabelPicker>(Json::parse(QByteArray(R"({"fieldId":"customfield_10100","label":"Tags"})")),
                                               std::nullopt, std::nullopt);
    for (const auto &row : {labels, empty}) {
        screen->records().append(row);
        row->installSelection([](const Json &) {});
    }
    settle(300);
    shoot(QStringLiteral("Form fields"), QStringLiteral("labels: chips wrapped"));

    // Has to come before the list is opened. The 1500 ms delay outlasts the short settle after the
    // pop-up appears, so the first shot falls while the answer is still due.
    site_->script("GET", suggest,
                  testsite::Reply::json(R"({"suggestions":[{"label":"vpn","html":"vpn"},
                      {"label":"network","html":"network"},{"label":"printer","html":"printer"},
                      {"label":"wifi","html":"wifi"}]})")
                      .withDelay(1500),
                  1);
    labels->presentOptionsPopUp();
    waitFor([&] { return labels->popUp() != nullptr; }, 3000);
    settle(300);
    shoot(QStringLiteral("Form fields"), QStringLiteral("labels list loading"));

    // Stays null if the wait above ran out, which is why the search helper and the next wait both
    // test it.
    LabelPickerPopUp *list = labels->popUp();
    // Typed as a user types, so the search field reports once the typing pauses.
    auto search = [&](const QString &typed) {
        if (!list)
            return;
        QLineEdit *bar = list->searchView()->searchBar();
        bar->setFocus(Qt::MouseFocusReason);
        // Selecting the old text makes the keys replace it; otherwise the second search would read
        // "neprinter".
        bar->selectAll();
        QTest::keyClicks(bar, typed);
        // Both tests are needed: just after typing nothing is loading yet, because the search
        // field still holds its report back.
        waitFor([&] { return !list->searchView()->hasPendingReport() && !list->isLoading(); }, 6000);
    };
    waitFor([&] { return list && !list->isLoading(); }, 6000);
    search(QStringLiteral("ne"));
    settle(300);
    shoot(QStringLiteral("Form fields"), QStringLiteral("labels list with ticks"));

    // Scripted between the two searches, so the 500 meets "printer" and not "ne".
    site_->script("GET", suggest, testsite::Reply::json(R"({"errorMessage":"broken"})", 500), 1);
    search(QStringLiteral("printer"));
    settle(300);
    shoot(QStringLiteral("Form fields"), QStringLiteral("labels list failing"));
    answerTopAlert();

    screen->navigationController()->dismiss(false);
    settle();
}
