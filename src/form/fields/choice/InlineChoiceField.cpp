#include "form/fields/choice/InlineChoiceField.h"

#include "form/fields/choice/InlineChoiceWidget.h"

using platform::Json;

InlineChoiceField::InlineChoiceField(const Json &field, const std::optional<Json> &qrCodeURL, const QString &kind)
    : ChoiceField(field, qrCodeURL, nullptr, false, kind)
{
}

void InlineChoiceField::setupField(const Json &field)
{
    readField(field);
    jsonValue = optionsOf(field);
    titleLabel = field["label"].string().value_or(field["name"].string().value_or(QString()));
}

bool InlineChoiceField::sameRow(const MultiSingleSelectDataHolder &a, const MultiSingleSelectDataHolder &b)
{
    return a.value == b.value && a.none == b.none;
}

void InlineChoiceField::applyInitialValue(bool notify)
{
    // Only the first load builds the rows; a form that installs its handler again keeps the
    // choice the user made since.
    if (loaded_)
        return;
    loaded_ = true;
    loadValues(true, notify);
}

QWidget *InlineChoiceField::makeWidget() { return new InlineChoiceWidget(this); }
