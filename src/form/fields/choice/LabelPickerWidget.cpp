#include "form/fields/choice/LabelPickerWidget.h"

#include "form/fields/FieldChrome.h"
#include "form/fields/choice/ChoiceGlyphs.h"

#include <QLayout>

LabelPickerWidget::LabelPickerWidget(LabelPicker *record, QWidget *parent)
    : FieldWidgetOf(record, Remeasure::AnyChange, parent), collectionView_(new ChipArea(sizing, this))
{
    connect(collectionView_, &ChipArea::heightChanged, this, [this] {
        if (layout())
            layout()->activate();
        if (this->record())
            emit this->record()->layoutChanged();
    });
    connect(collectionView_, &ChipArea::chipRemoved, this, [this](int index) {
        if (this->record())
            this->record()->removeChip(index);
    });
    setValueWidget(collectionView_);
    setCursor(Qt::PointingHandCursor);
    showRecord();
}

void LabelPickerWidget::showValue()
{
    QStringList texts;
    for (const LabelPickerDataHolder &label : std::as_const(record()->labelPickerArrayDataHolder))
        texts.append(LabelPicker::chipText(label));
    collectionView_->showLabels(texts);
    // The accessory keeps its glyph: the field has no empty and filled glyphs of its own.
    const QString openList = ChoiceGlyphs::name(ChoiceGlyphs::Role::OpenList);
    if (record()->hasChoice())
        chrome()->showFilledStyle(openList);
    else
        chrome()->showEmptyStyle(openList);
    chrome()->setAccessoryShown(true);
}
