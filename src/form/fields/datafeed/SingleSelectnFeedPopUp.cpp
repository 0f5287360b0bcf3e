/*
 * Holds at most one choice over a list of options loaded from the site or the cloud service.
 * requestOptions() picks the source, and the page that comes back goes to applyOptions(), which
 * rebuilds tableValue and may move checkedValue. A tap on a cell's text changes checkedValue
 * through tapRow(), as choose() does; isChosenOption() compares options with it, and handBack()
 * passes it to the callback.
 */
#include "form/fields/datafeed/SingleSelectnFeedPopUp.h"

#include "form/fields/datafeed/NFeedOptionQuery.h"
#include "form/fields/datafeed/NFeedOptionReply.h"
#include "form/fields/datafeed/NFeedTextViewTableViewCell.h"
#include "site/Common.h"

#include <QPointer>

using platform::Json;

SingleSelectnFeedPopUp::SingleSelectnFeedPopUp(const Options &tableValue, const Json &json,
                                               const std::optional<NFeedSelectDataHolder> &checkedValue,
                                               Selection selection, QObject *parent)
    : SingleSelectnFeedPopUp(QStringLiteral("singleSelectnFeedPopUp"), tableValue, json, checkedValue,
                             std::move(selection), parent)
{
}

SingleSelectnFeedPopUp::SingleSelectnFeedPopUp(const QString &name, const Options &tableValue, const Json &json,
                                               const std::optional<NFeedSelectDataHolder> &checkedValue,
                                               Selection selection, QObject *parent, bool searchField)
    : NFeedChoicePopUp(name, Choice::Single, tableValue, json, parent, searchField), checkedValue(checkedValue), selection(std::move(selection)),
      projectId(json["projectId"].string().value_or(QString()))
{
}

bool SingleSelectnFeedPopUp::isCloud() const { return Common::isCloudSite(nFeedApi.siteAddress()); }

NFeedChoicePopUp::Request SingleSelectnFeedPopUp::requestOptions()
{
    if (!isCloud())
        return NFeedChoicePopUp::requestOptions();
    // The service is asked for the items; the search text only ever filters them here.
    const Json values = nFeedData["nFeedFieldsValues"];
    return {nFeedApi.nFeedOptionApiCloud(
                this, fieldId, projectId, data["requestTypeId"].stringValue(),
                NFeedOptionQuery::cloudDependencies(nFeedData["dependenciesResult"]["itemDependencies"], values),
                nFeedData["jwtToken"].stringValue()),
            &NFeedOptionReply::readCloud};
}

void SingleSelectnFeedPopUp::applyOptions(const NFeedOptionPage &page)
{
    const bool cloud = isCloud();
    const bool rendered = cloud || widgetType == QStringLiteral("RADIO");
    tableValue.clear();
    tableValue.reserve(page.options.size());
    for (const NFeedSelectDataHolder &option : page.options) {
        NFeedSelectDataHolder shown = listed(option, rendered);
        if (!cloud && !rendered)
            shown.selected.reset();
        tableValue.append(shown);
        // The reply's last marked option is the choice; the cloud service marks none.
        if (!cloud && option.selected == true) {
            // The mark is set again on the copy because a plain SELECT row has just lost its own
            // above.
            checkedValue = shown;
            checkedValue->selected = true;
        }
    }
}

bool SingleSelectnFeedPopUp::isChosenOption(const NFeedSelectDataHolder &option) const
{
    // Options are matched by sameOption(), not by their selected flag, so a choice made before a
    // load is still recognised among the new rows.
    return checkedValue && sameOption(option, *checkedValue);
}

void SingleSelectnFeedPopUp::choose(const platform::IndexPath &indexPath) { tapRow(indexPath.row); }

void SingleSelectnFeedPopUp::tapRow(int row)
{
    // Rows count within the shown list: with three shown, row 3 is refused. An option without an
    // id cannot be chosen.
    if (row < 0 || row >= shown().size() || !item(row).id)
        return;
    const NFeedSelectDataHolder option = item(row);
    // Set for a clearing as well as for a pick, since adoptsMarks() must refuse marks after
    // either.
    userDecided_ = true;
    if (checkedValue && sameOption(option, *checkedValue))
        checkedValue.reset();
    else
        checkedValue = option;
    reload();
}

void SingleSelectnFeedPopUp::prepareCell(NFeedTextViewTableViewCell *cell, int row)
{
    // The cell keeps this callback, so the pop-up is held weakly and checked. The row is fixed
    // here: a cell reused for another row must be prepared again.
    QPointer<SingleSelectnFeedPopUp> self(this);
    cell->textClicked = [self, row](bool) {
        if (self)
            self->tapRow(row);
    };
}

void SingleSelectnFeedPopUp::handBack()
{
    // Calling an empty std::function would throw. A cleared choice is passed on as std::nullopt.
    if (selection)
        selection(checkedValue);
}
