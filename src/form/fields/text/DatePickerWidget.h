#pragma once

#include "form/fields/FieldWidgetOf.h"
#include "form/fields/text/DatePicker.h"

class QLabel;

// The row of a date field: the field's chrome around the shown date. A tap anywhere opens
// the chooser; the accessory clears a chosen date or opens the chooser on an empty field.
class DatePickerWidget : public FieldWidgetOf<DatePicker> {
    Q_OBJECT
public:
    explicit DatePickerWidget(DatePicker *record, QWidget *parent = nullptr);

    QLabel *labelValue() const { return value_; }

protected:
    void showValue() override;
    void accessoryPressed() override { record()->buttonRemovePressed(); }
    void contentPressed() override { record()->presentDatePopUp(); }

private:
    QLabel *value_;
};
