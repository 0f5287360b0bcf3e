#include "form/fields/choice/MultiSelectWidget.h"

#include "form/fields/FieldChrome.h"
#include "form/fields/choice/ChoiceGlyphs.h"
#include "form/fields/choice/MultiSelect.h"

#include <QLayout>

MultiSelectWidget::MultiSelectWidget(MultiSelect *record, QWidget *parent)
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

void MultiSelectWidget::showValue()
{
    QStringList labels;
    for (const MultiSingleSelectDataHolder &option : std::as_const(record()->multiSelectDataHolder))
        labels.append(option.label.value_or(QString()));
    collectionView_->showLabels(labels);
    // The accessory keeps its glyph: it opens the options whether or not chips show.
    const QString openList = ChoiceGlyphs::name(ChoiceGlyphs::Role::OpenList);
    if (record()->hasChoice())
        chrome()->showFilledStyle(openList);
    else
        chrome()->showEmptyStyle(openList);
    chrome()->setAccessoryShown(true);
}
