#pragma once

#include <QPointer>
#include <QWidget>

class DatePicker;
class FieldChrome;
class QLabel;

// The row of a date field: the field's chrome around the shown date. A tap anywhere opens
// the chooser; the accessory clears a chosen date or opens the chooser on an empty field.
class DatePickerWidget : public QWidget {
    Q_OBJECT
public:
    explicit DatePickerWidget(DatePicker *record, QWidget *parent = nullptr);

    FieldChrome *chrome() const { return chrome_; }
    QLabel *labelValue() const { return value_; }

private:
    void showRecord();

    QPointer<DatePicker> record_;
    FieldChrome *chrome_;
    QLabel *value_;
};
