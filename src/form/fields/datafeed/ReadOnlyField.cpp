#include "form/fields/datafeed/ReadOnlyField.h"

#include "form/engine/NFeedSelectionHandler.h"

using platform::Json;

ReadOnlyField::ReadOnlyField(const FieldViewMakers::Request &request) : ReadOnlyNFeedField(request) {}

void ReadOnlyField::applyOptions(const NFeedOptionPage &page)
{
    if (isHidden()) {
        showNothing();
        return;
    }
    checkedValues.clear();
    if (page.listedAny) {
        for (const NFeedSelectDataHolder &chosen : page.selected) {
            NFeedSelectDataHolder record;
            record.id = chosen.id;
            checkedValues.append(record);
        }
    }
    showText(page.listedAny ? page.readonlyDisplay : QString(), false);
    report();
}

void ReadOnlyField::report()
{
    Json list = Json::array();
    for (const NFeedSelectDataHolder &record : checkedValues)
        list.append(NFeedSelectionHandler::optionRecordJson(record));
    setValue(list);
}
