/*
 * Pairs the record's chip texts with its chosen options by position and shows them as chips.
 */
#include "form/fields/datafeed/MultiSelectnFeedWidget.h"

MultiSelectnFeedWidget::MultiSelectnFeedWidget(MultiSelectnFeed *record, const ChipArea::Sizing &sizing,
                                               QWidget *parent)
    : ChipFieldWidgetOf(record, sizing, parent)
{
    showRecord();
}

void MultiSelectnFeedWidget::showValue()
{
    const QStringList texts = record()->chipTexts();
    QList<ChipArea::Label> labels;
    // Stopping at the shorter list keeps both lookups in range when the counts differ.
    for (qsizetype i = 0; i < texts.size() && i < record()->checkedValues.size(); ++i)
        labels.append({texts.at(i), record()->checkedValues.at(i).attributedString});
    showChips(labels);
}
