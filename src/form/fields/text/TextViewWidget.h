#pragma once

#include "form/fields/FieldWidgetOf.h"
#include "form/fields/text/TextViewView.h"

class QPlainTextEdit;

// The row of a multi-line text field: the field's chrome around a text edit whose height
// is always that of its text, so the list measures the row again whenever a line comes or
// goes.
class TextViewWidget : public FieldWidgetOf<TextViewView> {
    Q_OBJECT
public:
    explicit TextViewWidget(TextViewView *record, QWidget *parent = nullptr);

    QPlainTextEdit *textView() const { return edit_; }
    // The height the text edit is given: that of its text at its width.
    int fittedHeight() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showValue() override;
    void fitValue() override { applyFittedHeight(); }
    void accessoryPressed() override;
    void contentPressed() override;

private:
    void applyFittedHeight();

    QPlainTextEdit *edit_;
    bool editing_ = false;
};
