#include "form/fields/datafeed/MultiSelectnFeedWidget.h"

MultiSelectnFeedWidget::MultiSelectnFeedWidget(MultiSelectnFeed *record, QWidget *parent)
    : ChipFieldWidgetOf(record, ChipArea::Sizing{}, parent)
{
    showRecord();
}

void MultiSelectnFeedWidget::showValue() { showChips(record()->chipTexts()); }
