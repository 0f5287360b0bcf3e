#pragma once

#include "form/fields/FieldWidgetOf.h"
#include "form/fields/choice/CascadingPicker.h"

class QLabel;

// The row of a cascading field while it is on screen: the field's chrome around the line
// that names the chosen parent and child. It draws its record and hands every tap to it;
// the record outlives it when the row scrolls away. The title stays the field's own, empty
// or not: no placeholder takes its place.
class CascadingPickerWidget : public FieldWidgetOf<CascadingPicker> {
    Q_OBJECT
public:
    explicit CascadingPickerWidget(CascadingPicker *record, QWidget *parent = nullptr);

    QLabel *labelValue() const { return value_; }

protected:
    void showValue() override;
    void accessoryPressed() override { record()->buttonRemovePressed(); }
    void contentPressed() override { record()->contentViewPressed(); }

private:
    QLabel *value_;
};
