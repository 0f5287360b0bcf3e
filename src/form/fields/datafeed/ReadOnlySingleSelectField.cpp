#include "form/fields/datafeed/ReadOnlySingleSelectField.h"

#include "form/engine/NFeedSelectionHandler.h"

using platform::Json;

ReadOnlySingleSelectField::ReadOnlySingleSelectField(const FieldViewMakers::Request &request)
    : ReadOnlyNFeedField(request)
{
}

void ReadOnlySingleSelectField::applyOptions(const NFeedOptionPage &page)
{
    if (isHidden()) {
        showNothing();
        return;
    }
    checkedItem.reset();
    QString text;
    if (isCloud()) {
        if (!page.options.isEmpty())
            text = page.options.first().labelHtml.value_or(QString());
        if (!page.selected.isEmpty()) {
            checkedItem.emplace();
            checkedItem->id = page.selected.first().id;
            checkedItem->singleLabel = text;
        }
    } else if (page.listedAny) {
        text = page.readonlyDisplay;
        checkedItem.emplace();
        if (!page.options.isEmpty())
            checkedItem->id = page.options.first().id;
        checkedItem->singleLabel = text;
    }
    showText(text, true);
    report();
}

void ReadOnlySingleSelectField::report()
{
    setValue(checkedItem ? NFeedSelectionHandler::optionRecordJson(*checkedItem) : Json());
}
