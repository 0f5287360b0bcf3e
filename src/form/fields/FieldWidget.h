#pragma once

#include "platform/core/Json.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class ChromeFieldRecord;
class FieldChrome;

// The row of a field drawn in a FieldChrome while it is on screen. It names itself as the
// field, lays the chrome out as the whole row, sends the description and rules buttons to
// the record, and redraws whenever the record says its presentation changed: the title
// with its required mark, the value (the kind's own), the error area, and a new
// measurement of the row when its height changed. The record outlives the widget when the
// row scrolls away; a widget whose record has gone does nothing.
//
// A kind states its value widget, how it shows the value, and what its accessory and a tap
// on the field do; it ends its constructor with showRecord().
class FieldWidget : public QWidget {
    Q_OBJECT
public:
    FieldChrome *chrome() const { return chrome_; }

protected:
    // When the row asks the list to measure it again: after any change of its height, or
    // only after the error area's (a kind whose look, once shown, keeps the row's height).
    enum class Remeasure { AnyChange, ErrorArea };

    FieldWidget(ChromeFieldRecord *record, Remeasure remeasure, QWidget *parent);

    ChromeFieldRecord *fieldRecord() const { return record_.data(); }
    // Puts the kind's value widget under the title.
    void setValueWidget(QWidget *value);

    void showRecord();
    // The title shown; the record's own by default.
    virtual QString shownTitle() const;
    // Shows the value and the chrome's empty or filled look.
    virtual void showValue() = 0;
    // The results the error area shows; the record's while its error area shows.
    virtual QList<platform::Json> shownResults() const;
    // Fits the value to its content once the error area is shown (a text that grows).
    virtual void fitValue() {}
    virtual void accessoryPressed() {}
    virtual void contentPressed() {}

private:
    QPointer<ChromeFieldRecord> record_;
    FieldChrome *chrome_;
    Remeasure remeasure_;
};
