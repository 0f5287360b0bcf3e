// The data-feed add-on's fields of the create form, loading from the fake site.
#include "ScreenTour.h"
#include "ScreenTourSupport.h"

#include "FakeSite.h"
#include "Reply.h"
#include "TourFieldsScreen.h"
#include "form/engine/FieldViewMakers.h"
#include "form/fields/datafeed/SingleSelectnFeed.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

using namespace tour;

// Shows two data-feed rows on a create-form screen and shoots them empty, loading and with a
// picked option. The rows are built from small JSON descriptions, appended to the screen's records
// and then driven directly, without taps. A scripted late reply keeps both requests open long
// enough for the loading shot, and the wait after it lets them end before options are put in. The
// screen is dismissed at the end.
void ScreenTour::dataFeedFields(platform::ViewController *presenter)
{
    using platform::Json;
    TourFieldsScreen *screen = TourFieldsScreen::presentOver(presenter, text("create"));
    FieldRecordList &rows = screen->records();

    // The parents text is spliced into the JSON unquoted, so it must be an array literal: "[]"
    // ends the object with "directParentIds":[]}.
    const auto feedField = [](const char *id, const char *label, const char *widget, const char *parents,
                              const std::optional<Json> &kept = std::nullopt) {
        FieldViewMakers::Request request;
        request.kind = QStringLiteral("nFeedsingleSelect");
        request.fieldId = QString::fromLatin1(id);
        request.field = Json::object()
                            .set("fieldId", Json(QString::fromLatin1(id)))
                            .set("label", Json(QString::fromLatin1(label)))
                            .set("nFeedData", Json::parse(QByteArray(R"({"widgetConfiguration":{"widgetType":")")
                                                          + widget + R"("},"directParentIds":)" + parents + "}"));
        request.kept = kept;
        return std::make_shared<SingleSelectnFeed>(request);
    };
    auto country = feedField("customfield_10300", "Country", "SELECT", "[]");
    auto office = feedField("customfield_10301", "Office", "RADIO", R"(["customfield_10300"])");
    for (const auto &row : {country, office}) {
        rows.append(row);
        // Nothing here acts on a changed value, so the selection callback is empty.
        row->installSelection([](const Json &) {});
    }
    settle(300);
    shoot(QStringLiteral("Data-feed fields"), QStringLiteral("empty"));

    // The site answers late, so the rows are seen while they load.
    testsite::Reply late = testsite::Reply::json(R"({"options":[]})");
    // The delay outlasts the 300 ms settle before the loading shot, yet ends well within the 5000
    // ms wait after it.
    late.delayMs = 1500;
    // Scripted for two answers, one for each row's request.
    site_->script("POST", "/rest/nfeed/3.0/nFeed/field/input/options", late, 2);
    country->nFeedOptionApiWithNFeedStringFieldsValues(std::nullopt, [](bool) {});
    office->nFeedOptionApiWithNFeedStringFieldsValues(std::nullopt, [](bool) {});
    settle(300);
    shoot(QStringLiteral("Data-feed fields"), QStringLiteral("loading"));
    waitFor([&] { return !country->isLoading() && !office->isLoading(); }, 5000);

    // Country shows its option's text as it stands, Office its label rendered.
    const auto option = [](const char *id, const char *html) {
        NFeedSelectDataHolder picked;
        picked.id = QString::fromLatin1(id);
        picked.labelHtml = QString::fromUtf8(html);
        return picked;
    };
    NFeedSelectDataHolder france = option("FR", "France");
    // Country alone gets a singleLabel; Office's option carries its text, markup included, in
    // labelHtml only.
    france.singleLabel = france.labelHtml;
    country->optionPicked(france);
    office->optionPicked(option("PAR", "<b>Paris</b> head office"));
    settle(300);
    shoot(QStringLiteral("Data-feed fields"), QStringLiteral("plain and rich"));

    screen->navigationController()->dismiss(false);
    settle();
}
