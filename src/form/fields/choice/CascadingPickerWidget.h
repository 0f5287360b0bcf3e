#pragma once

#include <QPointer>
#include <QWidget>

class CascadingPicker;
class FieldChrome;
class QLabel;

// The row of a cascading field while it is on screen: the field's chrome around the line
// that names the chosen parent and child. It draws its record and hands every tap to it;
// the record outlives it when the row scrolls away.
class CascadingPickerWidget : public QWidget {
    Q_OBJECT
public:
    explicit CascadingPickerWidget(CascadingPicker *record, QWidget *parent = nullptr);

    FieldChrome *chrome() const { return chrome_; }
    QLabel *labelValue() const { return value_; }

private:
    void showRecord();

    QPointer<CascadingPicker> record_;
    FieldChrome *chrome_;
    QLabel *value_;
};
