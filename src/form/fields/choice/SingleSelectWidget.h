#pragma once

#include <QPointer>
#include <QWidget>

class FieldChrome;
class QLabel;
class SingleSelect;

// The row of a single-choice field while it is on screen: the field's chrome around the
// chosen option's label (and, for the organisation field, its glyph). It draws its record
// and hands every tap to it; the record outlives it when the row scrolls away.
class SingleSelectWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int glyphSide = 20;

    explicit SingleSelectWidget(SingleSelect *record, QWidget *parent = nullptr);

    FieldChrome *chrome() const { return chrome_; }
    QLabel *textViewValue() const { return value_; }
    QLabel *viewimage() const { return image_; }
    // The room left of the value (the organisation glyph's).
    int leadingSpaceFromLabelValueToView() const;

private:
    void showRecord();

    QPointer<SingleSelect> record_;
    FieldChrome *chrome_;
    QWidget *valueRow_;
    QLabel *image_;
    QLabel *value_;
};
