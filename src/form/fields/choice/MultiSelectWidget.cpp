#include "form/fields/choice/MultiSelectWidget.h"

#include "form/fields/choice/MultiSelect.h"

MultiSelectWidget::MultiSelectWidget(MultiSelect *record, QWidget *parent) : ChipFieldWidgetOf(record, sizing, parent)
{
    showRecord();
}

void MultiSelectWidget::showValue()
{
    QStringList labels;
    for (const MultiSingleSelectDataHolder &option : std::as_const(record()->multiSelectDataHolder))
        labels.append(option.label.value_or(QString()));
    showChips(labels);
}
