#include "form/engine/OptionListSelectionHandler.h"

#include "form/engine/CreateFunc.h"

using platform::Json;

OptionListSelectionHandler::OptionListSelectionHandler(Row row, const Capture &capture)
    : SelectionHandler(capture), row_(row)
{
}

QString OptionListSelectionHandler::extenderFieldKind() const
{
    if (row_ == Row::CheckBoxes)
        return QStringLiteral("multicheckboxes");
    return fieldType() == QLatin1StringView("components") ? QStringLiteral("components")
                                                           : QStringLiteral("multiselect");
}

void OptionListSelectionHandler::report(const Json &value)
{
    if (!value.isArray()) {
        selected(std::nullopt);
        return;
    }
    QList<MultiSingleSelectDataHolder> options;
    for (const Json &record : value.elements())
        options.append(CreateFunc::optionRecordFromJson(record));
    selected(options);
}

void OptionListSelectionHandler::selected(const std::optional<QList<MultiSingleSelectDataHolder>> &options)
{
    CreateFunc *form = engine();
    if (!form)
        return;
    if (!options || options->isEmpty()) {
        clearExtenderValue();
        form->clearFieldValue(fieldId());
    } else if (!isExtenderForm()) {
        form->storeSelectedOptions(*options, fieldId());
    } else {
        Json extenderValue = Json::array();
        Json kept = Json::array();
        for (const MultiSingleSelectDataHolder &option : *options) {
            kept.append(CreateFunc::optionRecordJson(option));
            if (!option.value)
                continue;
            extenderValue.append(capture().bundleView ? wholeNumber(option.value)
                                                                      : Json(option.label.value_or(QString())));
        }
        recordExtenderValue(extenderValue, extenderFieldKind(), kept);
    }
    scheduleNFeedRefresh();
    refreshExtenderForm();
}
