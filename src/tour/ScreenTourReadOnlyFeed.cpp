// The read-only data-feed fields of the create form: the add-on's value as text, or as a
// page behind "view".
#include "ScreenTour.h"
#include "ScreenTourSupport.h"

#include "FakeSite.h"
#include "Reply.h"
#include "TourFieldsScreen.h"
#include "form/engine/FieldViewMakers.h"
#include "form/fields/datafeed/ReadOnlyField.h"
#include "form/fields/datafeed/ReadOnlySingleSelectField.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

using namespace tour;

void ScreenTour::readOnlyFeedFields(platform::ViewController *presenter)
{
    using platform::Json;
    const char *options = "/rest/nfeed/3.0/nFeed/field/input/options";
    TourFieldsScreen *screen = TourFieldsScreen::presentOver(presenter, text("create"));

    const auto request = [screen](const char *id, const char *label, const char *kind) {
        FieldViewMakers::Request r;
        r.kind = QString::fromLatin1(kind);
        r.fieldId = QString::fromLatin1(id);
        r.mainController = screen;
        r.field = Json::object()
                      .set("fieldId", Json(QString::fromLatin1(id)))
                      .set("label", Json(QString::fromLatin1(label)))
                      .set("nFeedData", Json::parse(QByteArray(R"({"directParentIds":[]})")));
        return r;
    };
    auto centre = std::make_shared<ReadOnlySingleSelectField>(request("customfield_10312", "Cost centre", "readonlysingleselect"));
    auto approvers = std::make_shared<ReadOnlyField>(request("customfield_10313", "Approvers", "readonly"));
    auto summary = std::make_shared<ReadOnlySingleSelectField>(request("customfield_10304", "Budget summary", "readonlysingleselect"));
    auto nothing = std::make_shared<ReadOnlyField>(request("customfield_10305", "Sign-off", "readonly"));
    const QList<std::shared_ptr<ReadOnlyNFeedField>> fields{centre, approvers, summary, nothing};
    for (const auto &row : fields) {
        screen->records().append(row);
        row->installSelection([](const Json &) {});
        // The engine's answer to a tap: open with the form's values.
        ReadOnlyNFeedField *field = row.get();
        row->action = [field](bool) { field->openOptions(Json::object()); };
    }

    // The add-on answers late, so the rows are seen while they load.
    const auto answer = [this, options](const char *body, int delayMs) {
        testsite::Reply reply = testsite::Reply::json(body);
        reply.delayMs = delayMs;
        site_->script("POST", options, reply, 1);
    };
    answer(R"({"options":[{"id":"CC-4100","values":["4100"]}],"readonlyDisplay":"4100 Paris finance"})", 1500);
    centre->nFeedOptionApiWithNFeedStringFieldsValues(std::nullopt, [](bool) {});
    // The first ask reaches the site before the second is sent, so each takes its answer.
    settle(150);
    answer(R"({"options":[{"id":"jsmith","values":["John Smith"]}],"selectedOptions":[{"id":"jsmith"},{"id":"alee"}],)"
           R"("readonlyDisplay":"<h3>Approvers</h3><ul><li><b>John Smith</b>, team lead</li><li><b>Ann Lee</b>, finance</li></ul>"})",
           1500);
    approvers->nFeedOptionApiWithNFeedStringFieldsValues(std::nullopt, [](bool) {});
    settle(300);
    shoot(QStringLiteral("Read-only data-feed fields"), QStringLiteral("loading"));
    waitFor([&] { return !centre->isLoading() && !approvers->isLoading(); }, 5000);

    answer(R"({"options":[{"id":"B1","values":["B1"]}],"readonlyDisplay":"<p>Budget <b>12,400 EUR</b> of 20,000 EUR</p>"})", 0);
    summary->nFeedOptionApiWithNFeedStringFieldsValues(std::nullopt, [](bool) {});
    // One at a time: the site hands its scripted answers out in the order the asks arrive.
    waitFor([&] { return !summary->isLoading(); }, 5000);
    answer(R"({"options":[],"readonlyDisplay":"<p>Nobody</p>"})", 0);
    nothing->nFeedOptionApiWithNFeedStringFieldsValues(std::nullopt, [](bool) {});
    waitFor([&] { return !nothing->isLoading(); }, 5000);
    settle(300);
    shoot(QStringLiteral("Read-only data-feed fields"), QStringLiteral("text and view"));

    approvers->containerViewPressed();
    settle(800);
    shoot(QStringLiteral("Read-only data-feed fields"), QStringLiteral("page"));
    screen->dismiss(false);
    settle();

    // Nothing has arrived for the last field: a tap asks once more, then says so.
    answer(R"({"options":[]})", 0);
    nothing->containerViewPressed();
    waitFor([&] { return !nothing->isLoading(); }, 5000);
    settle(300);
    shoot(QStringLiteral("Read-only data-feed fields"), QStringLiteral("no data"));
    answerTopAlert();

    screen->navigationController()->dismiss(false);
    settle();
}
