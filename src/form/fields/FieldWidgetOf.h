#pragma once

#include "form/fields/FieldWidget.h"

// A FieldWidget that reads its record as the kind's own class.
template <class Record>
class FieldWidgetOf : public FieldWidget {
protected:
    FieldWidgetOf(Record *record, Remeasure remeasure, QWidget *parent) : FieldWidget(record, remeasure, parent) {}

    // None once the record has gone.
    Record *record() const { return static_cast<Record *>(fieldRecord()); }
};
