#pragma once

#include "form/fields/FieldChrome.h"
#include "form/fields/FieldWidgetOf.h"
#include "form/fields/choice/ChipArea.h"
#include "form/fields/choice/ChoiceGlyphs.h"

#include <QLayout>
#include <QList>
#include <QStringList>

class ChipCollectionViewCell;

// The row of a field whose value shows as removable chips wrapping under the title: the
// chips' area grows the row, and a chip's remove button drops its entry from the record at
// once. The record offers removeChip(int) and hasChoice(); a widget states its sizing and
// what each chip says, and still ends its constructor with showRecord().
template <class Record>
class ChipFieldWidgetOf : public FieldWidgetOf<Record> {
public:
    QWidget *collectionView() const { return chipArea_; }
    ChipArea *chipArea() const { return chipArea_; }
    const QList<ChipCollectionViewCell *> &chips() const { return chipArea_->chips(); }

protected:
    ChipFieldWidgetOf(Record *record, const ChipArea::Sizing &sizing, QWidget *parent)
        : FieldWidgetOf<Record>(record, FieldWidget::Remeasure::AnyChange, parent), chipArea_(new ChipArea(sizing, this))
    {
        QObject::connect(chipArea_, &ChipArea::heightChanged, this, [this] {
            hideEmptyArea();
            if (this->layout())
                this->layout()->activate();
            if (this->record())
                emit this->record()->layoutChanged();
        });
        QObject::connect(chipArea_, &ChipArea::chipRemoved, this, [this](int index) {
            if (this->record())
                this->record()->removeChip(index);
        });
        this->setValueWidget(chipArea_);
        this->setCursor(Qt::PointingHandCursor);
    }

    // The accessory keeps its open-list glyph whether or not chips show: it opens the list
    // as a tap on the field does.
    void showChips(const QStringList &texts)
    {
        chipArea_->showLabels(texts);
        showChoiceStyle();
    }
    void showChips(const QList<ChipArea::Label> &labels)
    {
        chipArea_->showLabels(labels);
        showChoiceStyle();
    }

    void fitValue() override
    {
        chipArea_->fit();
        hideEmptyArea();
    }

private:
    // The last chip's area shrinks away on screen before it leaves the row.
    void hideEmptyArea()
    {
        if (this->record() && !this->record()->hasChoice() && chipArea_->height() == 0)
            chipArea_->hide();
    }

    void showChoiceStyle()
    {
        const QString openList = ChoiceGlyphs::name(ChoiceGlyphs::Role::OpenList);
        if (this->record()->hasChoice())
            this->chrome()->showFilledStyle(openList);
        else
            this->chrome()->showEmptyStyle(openList, false);
        this->chrome()->setAccessoryShown(true);
    }

    ChipArea *chipArea_;
};
