#include "form/fields/datafeed/SingleSelectnFeed.h"

#include "form/engine/NFeedSelectionHandler.h"
#include "form/fields/datafeed/NFeedOptionLabel.h"
#include "form/fields/datafeed/NFeedOptionQuery.h"
#include "form/fields/datafeed/NFeedOptionReply.h"
#include "form/fields/datafeed/SingleSelectnFeedPopUp.h"
#include "form/fields/datafeed/SingleSelectnFeedWidget.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "site/Common.h"
#include "site/CommonLinks.h"

using platform::Json;

SingleSelectnFeed::SingleSelectnFeed(const FieldViewMakers::Request &request)
    : NFeedFieldRecord(request)
{
    const Json &field = request.field;
    widgetType = nFeedData["widgetConfiguration"]["widgetType"].stringValue();
    defaultObject = readDefaultObject(field);
    if (request.kept && request.kept->isObject()) {
        userAssignedData = NFeedSelectionHandler::optionRecordFromJson(*request.kept);
        singleSelectDataHolder = userAssignedData;
    }
    requiredField(requiredByField_);
}

std::optional<QStringList> SingleSelectnFeed::readDefaultObject(const Json &field)
{
    const std::optional<QString> text = field["defaultObject"].string();
    if (!text)
        return std::nullopt;
    bool ok = false;
    const Json parsed = Json::parse(text->toUtf8(), &ok);
    if (!ok || !parsed.isObject())
        return std::nullopt;
    QStringList keys;
    for (const Json &key : parsed["keys"].elements()) {
        if (const std::optional<QString> id = key.string())
            keys.append(*id);
    }
    if (!parsed["keys"].isArray() || keys.isEmpty())
        return std::nullopt;
    return keys;
}

bool SingleSelectnFeed::isCloud() const { return Common::isCloudSite(nFeedApi.siteAddress()); }

NFeedFieldRecord::Request SingleSelectnFeed::requestOptions(const std::optional<Json> &values)
{
    keepFormValues(values);
    if (isCloud())
        return {cloudOptions(values), &NFeedOptionReply::readCloud};
    NFeedOptionQuery::Input input = queryInput(values);
    input.start = defaultObject.value_or(QStringList());
    input.widgetType = widgetType;
    return {nFeedApi.nFeedOptionApi(this, NFeedOptionQuery::build(queryCaller(), input)),
            &NFeedOptionReply::readServer};
}

NFeedSelectDataHolder SingleSelectnFeed::optionRecord(NFeedSelectDataHolder option) const
{
    if (!keepsColumns())
        option.label.reset();
    if (!rendersLabels())
        option.singleLabel = option.labelHtml;
    return option;
}

void SingleSelectnFeed::applyOptions(const NFeedOptionPage &page)
{
    arrayValues.clear();
    hasNext = page.hasNext;
    columnNames = page.columnNames;
    std::optional<NFeedSelectDataHolder> marked;
    for (const NFeedSelectDataHolder &option : page.options) {
        arrayValues.append(optionRecord(option));
        if (!isCloud() && option.selected == true)
            marked = arrayValues.last();
    }
    if (emptiedByUser_)
        marked.reset();
    std::optional<NFeedSelectDataHolder> chosen = userAssignedData ? userAssignedData : marked;
    if (!chosen && !emptiedByUser_ && !isCloud() && defaultObject && !page.selected.isEmpty()) {
        const NFeedSelectDataHolder &first = page.selected.first();
        if (defaultObject->contains(first.id.value_or(QString()))) {
            NFeedSelectDataHolder option = first;
            option.selected = true;
            chosen = optionRecord(option);
        }
    }
    // A rule hid the field while its options were on their way: a hidden field sends
    // nothing, and shown again it shows what it sends.
    if (isHidden())
        chosen.reset();
    if (!isCloud())
        defaultObject.reset();
    userAssignedData.reset();
    emptiedByUser_ = false;
    loadedOnce_ = true;
    const bool stillEmpty = std::exchange(reloadAfterReset_, false) && !chosen && value().isNull();
    show(chosen);
    if (!stillEmpty)
        report();
}

void SingleSelectnFeed::applyFailure()
{
    // The options are gone with the connection; the choice is the user's and stays.
    arrayValues.clear();
    hasNext = false;
    columnNames.clear();
    show(singleSelectDataHolder ? singleSelectDataHolder : userAssignedData);
    userAssignedData.reset();
    loadedOnce_ = true;
    report();
}

Json SingleSelectnFeed::popUpParameters() const
{
    Json data = nFeedData;
    // The list asks with the form's data-feed values as they are now.
    if (allFieldsValue.isObject() && allFieldsValue.size() > 0)
        data.set("nFeedFieldsValues", allFieldsValue);
    else
        data.remove(QStringLiteral("nFeedFieldsValues"));
    Json parameters = Json::object()
                          .set("nFeedData", data)
                          .set("fieldId", Json(id()))
                          .set("projectId", Json(projectId.value_or(QString())))
                          .set("label", Json(titleLabel.value_or(QString())));
    if (requestTypeId)
        parameters.set("requestTypeId", Json(*requestTypeId));
    return parameters;
}

void SingleSelectnFeed::presentOptions()
{
    // The choice list is pushed on the form's navigation; without one nothing shows.
    platform::NavigationController *navigation = mainController_ ? mainController_->navigationController() : nullptr;
    if (!navigation)
        return;
    navigation->pushViewController(makeOptionsList(), true);
}

platform::ViewController *SingleSelectnFeed::makeOptionsList()
{
    QPointer<SingleSelectnFeed> self(this);
    return new SingleSelectnFeedPopUp(arrayValues, popUpParameters(), singleSelectDataHolder,
                                      [self](const std::optional<NFeedSelectDataHolder> &option) {
                                          if (self)
                                              self->optionPicked(option);
                                      });
}

void SingleSelectnFeed::show(const std::optional<NFeedSelectDataHolder> &option)
{
    singleSelectDataHolder = option;
    emit presentationChanged();
}

void SingleSelectnFeed::report()
{
    setValue(singleSelectDataHolder ? NFeedSelectionHandler::optionRecordJson(*singleSelectDataHolder) : Json());
}

QString SingleSelectnFeed::shownValue() const
{
    if (!singleSelectDataHolder)
        return {};
    const NFeedSelectDataHolder &option = *singleSelectDataHolder;
    if (keepsColumns())
        return option.id.value_or(QString());
    if (option.singleLabel)
        return *option.singleLabel;
    if (option.labelHtml)
        return NFeedOptionLabel::linked(*option.labelHtml, CommonLinks(nFeedApi.entityInfo)).string();
    return option.id.value_or(QString());
}

bool SingleSelectnFeed::shownRestyled() const
{
    return singleSelectDataHolder && !singleSelectDataHolder->singleLabel && singleSelectDataHolder->labelHtml;
}

void SingleSelectnFeed::buttonRemovePressed()
{
    if (!hasChoice()) {
        contentViewPressed();
        return;
    }
    userAssignedData.reset();
    show(std::nullopt);
    report();
}

void SingleSelectnFeed::contentViewPressed()
{
    if (action && !isLoading())
        action(true);
}

void SingleSelectnFeed::optionPicked(const std::optional<NFeedSelectDataHolder> &option)
{
    std::optional<NFeedSelectDataHolder> picked = option;
    // A table row without an id is no value: nothing would be sent for it, so none shows.
    if (keepsColumns() && picked && !picked->id)
        picked.reset();
    // The list closed on the choice it opened with: nothing changed, so nothing is reported,
    // which would empty and reload the fields that follow this one.
    const bool unchanged = picked ? singleSelectDataHolder && picked->id && singleSelectDataHolder->id == picked->id
                                  : !singleSelectDataHolder;
    if (unchanged)
        return;
    // Picked while the first load is on its way: the user's choice, not the kept one nor
    // the load's mark or default, is what that load keeps.
    if (userAssignedData || (isLoading() && !loadedOnce_)) {
        userAssignedData = picked;
        emptiedByUser_ = !picked;
    }
    show(picked);
    report();
}

void SingleSelectnFeed::resetView()
{
    const QuietReports quiet(*this);
    userAssignedData.reset();
    // Shown and held empty; the engine that resets a field forgets its value itself.
    emptiedByUser_ = true;
    reloadAfterReset_ = true;
    show(std::nullopt);
    report();
    requiredField(requiredByField_);
    const Json parents = isCloud() ? nFeedData["dependenciesResult"]["itemDependencies"] : nFeedData["directParentIds"];
    if (parents.isArray() && parents.size() == 0)
        nFeedOptionApiWithNFeedStringFieldsValues(std::nullopt, [](bool) {});
}

void SingleSelectnFeed::forgetKeptNFeedValue() { userAssignedData.reset(); }

void SingleSelectnFeed::resetNFeedValues()
{
    show(userAssignedData);
    // The form holds what shows while the new options are on their way; an unchanged value
    // is not reported again, which would reload the fields that follow this one.
    const Json shown = singleSelectDataHolder ? NFeedSelectionHandler::optionRecordJson(*singleSelectDataHolder) : Json();
    if (shown != value())
        report();
}

void SingleSelectnFeed::requiredField(bool required)
{
    if (!required)
        return;
    setRequired(true);
    requiredMark_ = true;
    emit presentationChanged();
}

QWidget *SingleSelectnFeed::makeWidget() { return new SingleSelectnFeedWidget(this); }
