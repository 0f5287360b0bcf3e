#pragma once

#include <QPointer>
#include <QWidget>

class FieldChrome;
class QPlainTextEdit;
class TextViewView;

// The row of a multi-line text field: the field's chrome around a text edit whose height
// is always that of its text, so the list measures the row again whenever a line comes or
// goes.
class TextViewWidget : public QWidget {
    Q_OBJECT
public:
    explicit TextViewWidget(TextViewView *record, QWidget *parent = nullptr);

    FieldChrome *chrome() const { return chrome_; }
    QPlainTextEdit *textView() const { return edit_; }
    // The height the text edit is given: that of its text at its width.
    int fittedHeight() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showRecord();
    void applyFittedHeight();

    QPointer<TextViewView> record_;
    FieldChrome *chrome_;
    QPlainTextEdit *edit_;
    bool editing_ = false;
};
