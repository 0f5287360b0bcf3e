#include "form/fields/choice/LabelPickerWidget.h"

LabelPickerWidget::LabelPickerWidget(LabelPicker *record, QWidget *parent) : ChipFieldWidgetOf(record, sizing, parent)
{
    showRecord();
}

void LabelPickerWidget::showValue()
{
    QStringList texts;
    for (const LabelPickerDataHolder &label : std::as_const(record()->labelPickerArrayDataHolder))
        texts.append(LabelPicker::chipText(label));
    showChips(texts);
}
