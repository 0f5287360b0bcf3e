/*
 * Builds the list that a multiple-choice field opens, either a table with column titles and paging
 * or an autocomplete list, and takes its result back. Both lists get the same JSON from popUpJson
 * and the same callback, which records that the user has chosen before it passes the values on.
 */
#include "form/fields/datafeed/NFeedAutoCompleteAndtableViewMultiSelectField.h"

#include "form/fields/datafeed/AutoCompletenFeedMultiSelect.h"
#include "form/fields/datafeed/MultiSelectnFeedWidget.h"
#include "form/fields/datafeed/TableViewMultiSelect.h"

#include <QPointer>

using platform::Json;

NFeedAutoCompleteAndtableViewMultiSelectField::NFeedAutoCompleteAndtableViewMultiSelectField(
    const FieldViewMakers::Request &request)
    : MultiSelectnFeed(request), fieldData(request.field.isObject() ? request.field : Json::object())
{
    renderChips();
    if (userAssignedData && !userAssignedData->isEmpty())
        firstTimeViewLunched = false;
}

Json NFeedAutoCompleteAndtableViewMultiSelectField::popUpJson() const
{
    // The field's JSON goes in first, so the values set after it win over keys of the same name.
    Json json = fieldData;
    json.set("nFeedData", nFeedData);
    json.set("firstTimeViewLunched", Json(firstTimeViewLunched));
    // The list names the field by the form's id, whatever its JSON says.
    json.set("fieldId", Json(id()));
    if (projectId)
        json.set("projectId", Json(*projectId));
    if (requestTypeId)
        json.set("requestTypeId", Json(*requestTypeId));
    return json;
}

platform::ViewController *NFeedAutoCompleteAndtableViewMultiSelectField::makeOptionsList()
{
    // The list may call back after the field is gone; the guarded pointer then reads null and the
    // values are dropped.
    QPointer<NFeedAutoCompleteAndtableViewMultiSelectField> self(this);
    auto returned = [self](const QList<NFeedSelectDataHolder> &values) {
        if (!self)
            return;
        // Cleared before the values are handled, so a list's JSON built from then on already says
        // false.
        self->firstTimeViewLunched = false;
        self->popUpReturned(values);
    };
    if (showsTable())
        return new TableViewMultiSelect(arrayValues, columnNames, hasNext, popUpJson(), checkedValues, returned);
    return new AutoCompletenFeedMultiSelect(arrayValues, popUpJson(), checkedValues, returned);
}

QWidget *NFeedAutoCompleteAndtableViewMultiSelectField::makeWidget()
{
    ChipArea::Sizing sizing;
    sizing.emptyHeight = emptyChipsHeight;
    return new MultiSelectnFeedWidget(this, sizing);
}
