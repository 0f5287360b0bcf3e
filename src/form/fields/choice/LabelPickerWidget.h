#pragma once

#include "form/fields/choice/ChipArea.h"
#include "form/fields/choice/ChipFieldWidgetOf.h"
#include "form/fields/choice/LabelPicker.h"

#include <QWidget>

// The row of a labels field while it is on screen: the field's chrome with the labels as
// removable chips wrapping under the title. A tap on the field (or its accessory) opens the
// suggestions; a chip's remove button drops its label at once.
class LabelPickerWidget : public ChipFieldWidgetOf<LabelPicker> {
    Q_OBJECT
public:
    // Wide labels are wrapped at the area's width less the chip's own padding, and even a
    // wrapped chip may be as low as a chip of one line.
    static constexpr ChipArea::Sizing sizing{60, 34, 60, 34, 20};

    explicit LabelPickerWidget(LabelPicker *record, QWidget *parent = nullptr);

protected:
    QString shownTitle() const override { return record()->titleLabel.value_or(QString()); }
    void showValue() override;
    void accessoryPressed() override { record()->presentOptionsPopUp(); }
    void contentPressed() override { record()->presentOptionsPopUp(); }
};
