#pragma once

#include "form/fields/FieldWidgetOf.h"
#include "form/fields/choice/SingleSelect.h"

class QLabel;

// The row of a single-choice field while it is on screen: the field's chrome around the
// chosen option's label (and, for the organisation field, its glyph). It draws its record
// and hands every tap to it; the record outlives it when the row scrolls away.
class SingleSelectWidget : public FieldWidgetOf<SingleSelect> {
    Q_OBJECT
public:
    static constexpr int glyphSide = 20;

    explicit SingleSelectWidget(SingleSelect *record, QWidget *parent = nullptr);

    QLabel *textViewValue() const { return value_; }
    QLabel *viewimage() const { return image_; }
    // The room left of the value (the organisation glyph's).
    int leadingSpaceFromLabelValueToView() const;

protected:
    QString shownTitle() const override { return record()->shownTitle(); }
    void showValue() override;
    void accessoryPressed() override { record()->buttonRemovePressed(); }
    void contentPressed() override { record()->contentViewPressed(); }

private:
    QWidget *valueRow_;
    QLabel *image_;
    QLabel *value_;
};
