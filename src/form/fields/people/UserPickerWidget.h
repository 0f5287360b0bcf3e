#pragma once

#include "form/fields/FieldWidgetOf.h"
#include "form/fields/people/AssetChipList.h"
#include "form/fields/people/UserPicker.h"

#include <QFont>
#include <QList>
#include <QSize>

// The row of a users or asset-objects field while it is on screen: the field's chrome with
// the chosen records as removable chips, avatar and name, wrapping under the title. It draws its record and hands every tap to it;
// the record outlives it when the row scrolls away.
class UserPickerWidget : public FieldWidgetOf<UserPicker> {
    Q_OBJECT
public:
    static constexpr int chipPadding = AssetChipList::chipPadding;

    // Chips are measured in chipFont (the 18-point system font unless given).
    explicit UserPickerWidget(UserPicker *record, QWidget *parent = nullptr, const QFont &chipFont = defaultChipFont());

    static QFont defaultChipFont();

    // A chip's size for a record in a list of the given width.
    static QSize chipSize(const UserPickerDataHolder &record, int areaWidth);

    AssetChipList *collectionView() const { return chipList_; }
    const QList<ChipCollectionViewWithImage *> &chips() const { return chipList_->chips(); }

protected:
    // No "pleaseSelect" placeholder: the title stays what the field calls itself.
    QString shownTitle() const override { return record()->titleLabel.value_or(QString()); }
    void showValue() override;
    void accessoryPressed() override { record()->contentViewPressed(); }
    void contentPressed() override { record()->contentViewPressed(); }

private:
    void chipsResized();

    AssetChipList *chipList_;
};
