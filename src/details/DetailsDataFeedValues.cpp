// The data-feed add-on's values of a cloud request: the token is read from the page the
// add-on's panel names, then the values are asked of the add-on's service with it.

#include "details/Details.h"

#include "details/DetailSingleItem.h"
#include "details/DetailSingleItemWebView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/StackView.h"
#include "site/GlobalVariables.h"

using platform::Json;

void Details::loadDataFeedValues(const LoadTicket &load, const QString &pageURL)
{
    nFeedApi.nFeedTokenCloud(this, pageURL)
        .done(this, [this, load](const QString &token) { loadDataFeedValuesWithToken(load, token); })
        .catchError(this, [this, load](const HttpErrorHandler &) { endPanelChain(load); });
}

void Details::loadDataFeedValuesWithToken(const LoadTicket &load, const QString &token)
{
    // A newer load asks again itself; this one would only add its rows a second time.
    if (!isCurrentLoad(load) || token.isEmpty()) {
        endPanelChain(load);
        return;
    }
    requestApi.getDataFeedCloudValues(this, issueId, token)
        .done(this,
              [this, load](const Json &values) {
                  if (isCurrentLoad(load))
                      renderDataFeedValues(values);
                  endPanelChain(load);
              })
        .catchError(this, [this, load](const HttpErrorHandler &) { endPanelChain(load); });
}

void Details::renderDataFeedValues(const Json &reply)
{
    const Json items = reply["itemsValues"];
    if (!items.isArray())
        return;
    for (const Json &item : items.elements()) {
        const QString html = item["values"][0].string().value_or(QString());
        const std::optional<QString> title = item["name"].string();
        if (isWholeElement(html))
            detailStackView->addArrangedSubview(new DetailSingleItemWebView(title.value_or(QString()), html, this));
        else
            detailStackView->addArrangedSubview(new DetailSingleItem(
                std::nullopt, GlobalVariables::htmlToAttributedString(html), title, std::nullopt, false));
    }
}
