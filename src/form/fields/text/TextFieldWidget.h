#pragma once

#include "form/fields/FieldWidgetOf.h"
#include "form/fields/text/TextFieldView.h"

class QLineEdit;

// The row of a one-line text or number field: the field's chrome around a line edit. It
// shows its record and hands every edit to it.
class TextFieldWidget : public FieldWidgetOf<TextFieldView> {
    Q_OBJECT
public:
    explicit TextFieldWidget(TextFieldView *record, QWidget *parent = nullptr);

    QLineEdit *textView() const { return edit_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showValue() override;
    QList<platform::Json> shownResults() const override;
    void accessoryPressed() override;
    void contentPressed() override;

private:
    void endEditing();

    QLineEdit *edit_;
    // While the user edits, an emptied field keeps the look it had.
    bool editing_ = false;
};
