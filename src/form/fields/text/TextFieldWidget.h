#pragma once

#include <QPointer>
#include <QWidget>

class FieldChrome;
class QLineEdit;
class TextFieldView;

// The row of a one-line text or number field: the field's chrome around a line edit. It
// shows its record and hands every edit to it.
class TextFieldWidget : public QWidget {
    Q_OBJECT
public:
    explicit TextFieldWidget(TextFieldView *record, QWidget *parent = nullptr);

    FieldChrome *chrome() const { return chrome_; }
    QLineEdit *textView() const { return edit_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showRecord();
    void textViewPressed();
    void endEditing();

    QPointer<TextFieldView> record_;
    FieldChrome *chrome_;
    QLineEdit *edit_;
    // While the user edits, an emptied field keeps the look it had.
    bool editing_ = false;
};
