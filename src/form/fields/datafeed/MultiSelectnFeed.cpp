#include "form/fields/datafeed/MultiSelectnFeed.h"

#include "form/engine/NFeedSelectionHandler.h"
#include "form/fields/datafeed/MultiSelectnFeedPopUp.h"
#include "form/fields/datafeed/MultiSelectnFeedWidget.h"
#include "form/fields/datafeed/NFeedOptionLabel.h"
#include "form/fields/datafeed/NFeedOptionQuery.h"
#include "form/fields/datafeed/NFeedOptionReply.h"
#include "form/fields/datafeed/SingleSelectnFeed.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "site/CommonLinks.h"

#include <utility>
#include <algorithm>

using platform::Json;

MultiSelectnFeed::MultiSelectnFeed(const FieldViewMakers::Request &request)
    : NFeedFieldRecord(request)
{
    const Json &field = request.field;
    widgetType = nFeedData["widgetConfiguration"]["widgetType"].stringValue();
    portalId = field["portalId"].string();
    if (!portalId)
        portalId = request.portalId;
    defaultObject = SingleSelectnFeed::readDefaultObject(field);
    if (request.kept && request.kept->isArray()) {
        QList<NFeedSelectDataHolder> kept;
        for (const Json &record : request.kept->elements())
            kept.append(NFeedSelectionHandler::optionRecordFromJson(record));
        userAssignedData = kept;
        checkedValues = kept;
        renderChips();
    }
    requiredField(requiredByField_);
}

void MultiSelectnFeed::renderChips()
{
    if (!rendersLabels())
        return;
    // A kept or handed chip keeps its label's HTML: it shows rendered again.
    QList<QList<NFeedSelectDataHolder> *> lists{&checkedValues};
    if (userAssignedData)
        lists.append(&*userAssignedData);
    for (QList<NFeedSelectDataHolder> *list : lists) {
        for (NFeedSelectDataHolder &option : *list) {
            if (!option.singleLabel && option.labelHtml && !option.attributedString)
                option.attributedString = NFeedOptionLabel::rendered(*option.labelHtml, CommonLinks(nFeedApi.entityInfo));
        }
    }
}

NFeedFieldRecord::Request MultiSelectnFeed::requestOptions(const std::optional<Json> &values)
{
    keepFormValues(values);
    NFeedOptionQuery::Input input = queryInput(values);
    input.start = defaultObject.value_or(QStringList());
    input.widgetType = widgetType;
    return {nFeedApi.nFeedOptionApi(this, NFeedOptionQuery::build(queryCaller(), input)),
            &NFeedOptionReply::readServer};
}

bool MultiSelectnFeed::holds(const NFeedSelectDataHolder &option) const
{
    // Two options without an id stand for the same one here.
    return std::any_of(checkedValues.cbegin(), checkedValues.cend(),
                       [&option](const NFeedSelectDataHolder &checked) { return checked.id == option.id; });
}

NFeedSelectDataHolder MultiSelectnFeed::chip(const NFeedSelectDataHolder &option) const
{
    NFeedSelectDataHolder chip;
    chip.id = option.id;
    chip.labelHtml = option.labelHtml;
    chip.selected = true;
    if (rendersLabels() && option.labelHtml)
        chip.attributedString = NFeedOptionLabel::rendered(*option.labelHtml, CommonLinks(nFeedApi.entityInfo));
    else
        chip.singleLabel = option.labelHtml;
    return chip;
}

void MultiSelectnFeed::applyOptions(const NFeedOptionPage &page)
{
    arrayValues.clear();
    hasNext = page.hasNext;
    columnNames = page.columnNames;
    for (NFeedSelectDataHolder option : page.options) {
        if (!showsTable())
            option.label.reset();
        if (!rendersLabels())
            option.singleLabel = option.labelHtml;
        arrayValues.append(option);
    }
    if (userAssignedData) {
        // A kept choice stands through the first load, an empty one too.
        checkedValues = *userAssignedData;
    } else if (emptiedByUser_) {
        checkedValues.clear();
    } else {
        for (const NFeedSelectDataHolder &option : page.options) {
            if (option.selected == true && !holds(option) && !(option.id && takenOff.contains(*option.id)))
                checkedValues.append(chip(option));
        }
        for (const QString &id : defaultObject.value_or(QStringList())) {
            if (std::any_of(checkedValues.cbegin(), checkedValues.cend(),
                            [&id](const NFeedSelectDataHolder &c) { return c.id == id; }))
                continue;
            const auto entry = std::find_if(page.selected.cbegin(), page.selected.cend(),
                                            [&id](const NFeedSelectDataHolder &s) { return s.id == id; });
            if (entry != page.selected.cend())
                checkedValues.append(chip(*entry));
        }
    }
    // A rule hid the field while its options were on their way: a hidden field sends
    // nothing, and shown again it shows what it sends.
    if (isHidden())
        checkedValues.clear();
    defaultObject.reset();
    userAssignedData.reset();
    emptiedByUser_ = false;
    const bool stillEmpty = std::exchange(reloadAfterReset_, false) && checkedValues.isEmpty()
                            && (value().isNull() || value() == Json::array());
    changed(!stillEmpty);
}

void MultiSelectnFeed::applyFailure()
{
    // The options are gone with the connection; the chips are the user's and stay.
    arrayValues.clear();
    changed();
}

void MultiSelectnFeed::presentOptions()
{
    // The list is pushed on the form's navigation; without one nothing shows.
    platform::NavigationController *navigation = mainController_ ? mainController_->navigationController() : nullptr;
    if (!navigation)
        return;
    if (allFieldsValue.isObject() && allFieldsValue.size() > 0)
        nFeedData.set("nFeedFieldsValues", allFieldsValue);
    navigation->pushViewController(makeOptionsList(), true);
}

platform::ViewController *MultiSelectnFeed::makeOptionsList()
{
    Json parameters = Json::object()
                          .set("nFeedData", nFeedData)
                          .set("fieldId", Json(id()))
                          .set("label", Json(titleLabel.value_or(QString())));
    if (projectId)
        parameters.set("projectId", Json(*projectId));
    if (portalId)
        parameters.set("portalId", Json(*portalId));
    if (requestTypeId)
        parameters.set("requestTypeId", Json(*requestTypeId));
    QPointer<MultiSelectnFeed> self(this);
    return new MultiSelectnFeedPopUp(arrayValues, parameters, checkedValues,
                                     [self](const QList<NFeedSelectDataHolder> &values) {
                                         if (self)
                                             self->popUpReturned(values);
                                     });
}

void MultiSelectnFeed::popUpReturned(const QList<NFeedSelectDataHolder> &values)
{
    for (const NFeedSelectDataHolder &option : std::as_const(checkedValues)) {
        const bool kept = std::any_of(values.cbegin(), values.cend(),
                                      [&option](const NFeedSelectDataHolder &v) { return v.id == option.id; });
        if (!kept && option.id && !takenOff.contains(*option.id))
            takenOff.append(*option.id);
    }
    for (const NFeedSelectDataHolder &option : values)
        if (option.id)
            takenOff.removeAll(*option.id);
    checkedValues = values;
    renderChips();
    changed();
}

void MultiSelectnFeed::removeChip(int index)
{
    if (index < 0 || index >= checkedValues.size())
        return;
    if (const std::optional<QString> id = checkedValues.at(index).id; id && !takenOff.contains(*id))
        takenOff.append(*id);
    checkedValues.removeAt(index);
    changed();
}

void MultiSelectnFeed::changed(bool notify)
{
    emit presentationChanged();
    Json records = Json::array();
    for (const NFeedSelectDataHolder &option : std::as_const(checkedValues))
        records.append(NFeedSelectionHandler::optionRecordJson(option));
    setValue(records, notify);
}

QStringList MultiSelectnFeed::chipTexts() const
{
    QStringList texts;
    for (const NFeedSelectDataHolder &option : checkedValues) {
        if (option.attributedString)
            texts.append(option.attributedString->string());
        else if (option.singleLabel)
            texts.append(*option.singleLabel);
        else if (option.labelHtml)
            texts.append(NFeedOptionLabel::linked(*option.labelHtml, CommonLinks(nFeedApi.entityInfo)).string());
        else
            texts.append(option.id.value_or(QString()));
    }
    return texts;
}

void MultiSelectnFeed::contentViewPressed()
{
    if (action && !isLoading())
        action(true);
}

void MultiSelectnFeed::resetView()
{
    const QuietReports quiet(*this);
    checkedValues.clear();
    userAssignedData.reset();
    emptiedByUser_ = true;
    reloadAfterReset_ = true;
    // Shown empty; the engine that resets a field forgets its value itself.
    changed(false);
    requiredField(requiredByField_);
    const Json parents = nFeedData["directParentIds"];
    if (nFeedData.size() > 0 && parents.isArray() && parents.size() == 0)
        nFeedOptionApiWithNFeedStringFieldsValues(std::nullopt, [](bool) {});
}

void MultiSelectnFeed::forgetKeptNFeedValue() { userAssignedData.reset(); }

void MultiSelectnFeed::resetNFeedValues()
{
    checkedValues = userAssignedData.value_or(QList<NFeedSelectDataHolder>());
    // The form holds what shows while the new options are on their way; an unchanged value
    // is not reported again, which would reload the fields that follow this one.
    Json shown = Json::array();
    for (const NFeedSelectDataHolder &option : std::as_const(checkedValues))
        shown.append(NFeedSelectionHandler::optionRecordJson(option));
    if (shown != value() && !(value().isNull() && shown.size() == 0))
        changed();
    else
        emit presentationChanged();
}

void MultiSelectnFeed::requiredField(bool required)
{
    if (!required)
        return;
    setRequired(true);
    requiredMark_ = true;
    emit presentationChanged();
}

QWidget *MultiSelectnFeed::makeWidget() { return new MultiSelectnFeedWidget(this); }
